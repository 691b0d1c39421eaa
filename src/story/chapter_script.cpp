#include "story/chapter_script.h"

#include "platform/scene_object.h"
#include "platform/static_state.h"
#include "story/passag_script.h"

namespace sb {

ChapterScript* ChapterScript::Instance = nullptr;
PassagScript* ChapterScript::currentPassage = nullptr;

namespace {
const bool kRegistered = StaticState::Register([] {
    ChapterScript::Instance = nullptr;
    ChapterScript::currentPassage = nullptr;
});
}  // namespace

void ChapterScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    // The nodes go with the chapter; nothing may keep pointing at one of them.
    if (currentPassage && currentPassage->gameObject() &&
        currentPassage->gameObject()->IsChildOf(gameObject()))
        currentPassage = nullptr;
}

}  // namespace sb
