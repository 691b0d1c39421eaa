#include "story/chapter_script.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/text/unicode.h"
#include "progress/progress.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/location_table.h"
#include "story/passag_script.h"
#include "story/story_script.h"

namespace sb {

ChapterScript* ChapterScript::Instance = nullptr;
PassagScript* ChapterScript::currentPassage = nullptr;

namespace {
const bool kRegistered = StaticState::Register([] {
    ChapterScript::Instance = nullptr;
    ChapterScript::currentPassage = nullptr;
});

// A scene change that names a place sets its own stage; any other passage would play in
// front of whatever the stage showed last, or of nothing at all.
void setStageFor(const SceneObject& passage) {
    auto* node = passage.GetComponent<PassagScript>();
    if (!node || !RefScript::Instance) return;
    if (node->isChangeScene)
        for (const std::string& item : node->itemsToActivate)
            if (FindLocation(Unicode::ToUpper(item))) return;
    RefScript::Instance->OpenDefaultStage();
}
}  // namespace

void ChapterScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    // The nodes go with the chapter; nothing may keep pointing at one of them.
    if (currentPassage && currentPassage->gameObject() &&
        currentPassage->gameObject()->IsChildOf(gameObject()))
        currentPassage = nullptr;
}

void ChapterScript::StartOver() {
    Log::Write("calling startover");
    if (RefScript::Instance) RefScript::Instance->ResetAllCharsClothes();
    if (run)
        run->StartOver();
    else
        Progress::SetLastPlayedPassage(ChapterControl::currentChapterID, "Start");
    if (firstPassage) {
        setStageFor(*firstPassage);
        firstPassage->SetActive(true);
    } else
        Log::Write("Chapter " + gameObject()->name() + " has no first passage");
}

void ChapterScript::ContinueChapter(const std::string& passageName) {
    const std::string resume = run ? run->Resume(passageName) : passageName;
    for (const auto& child : gameObject()->children()) {
        if (resume.empty()) break;
        if (child->name() == passageName) {
            if (RefScript::Instance) RefScript::Instance->ResetAllCharsClothes();
            setStageFor(*child);
            child->SetActive(true);
            return;
        }
    }
    Log::Write("Chapter " + gameObject()->name() + " has no passage \"" + passageName +
               "\"; starting it over");
    StartOver();
}

}  // namespace sb
