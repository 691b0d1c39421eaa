#include "story/chapter_control.h"

#include "platform/static_state.h"

namespace sb {

ChapterControl* ChapterControl::Instance = nullptr;
int ChapterControl::currentChapterID = 0;

namespace {
const bool registered = StaticState::Register([] {
    ChapterControl::Instance = nullptr;
    ChapterControl::currentChapterID = 0;
});
}  // namespace

ChapterControl::~ChapterControl() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) Instance = nullptr;
}

void ChapterControl::Awake() {
    (void)registered;
    Instance = this;
}

void ChapterControl::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace sb
