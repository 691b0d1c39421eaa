// The chapter list: one chapter shown at a time, each button open, waiting or locked as
// the saved progress says; the switch to the story screen; the first-finish reward.
#include <exception>
#include <stdexcept>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"

namespace sb {

using panels::Hide;
using panels::Show;

namespace {

constexpr double kChapterDoneDelay = 1.3;
constexpr double kGemFlightDelay = 0.5;
constexpr const char* kComingSoon = "ComingSoon";

}  // namespace

SceneObject* MainMenuScript::buttonPart(int index, const char* part) const {
    if (index < 0 || index >= static_cast<int>(chapterButtons.size()) || !chapterButtons[index])
        return nullptr;
    SceneObject* o = chapterButtons[index]->Find(part);
    if (!o) Log::Write("Chapter button " + std::to_string(index) + " has no \"" + part + "\"");
    return o;
}

void MainMenuScript::ProcessChapterIndex(int index) {
    if (index < 0 || index >= static_cast<int>(chapterButtons.size())) {
        Log::Write("ProcessChapterIndex: no chapter button " + std::to_string(index));
        return;
    }
    ChapterControl::currentChapterID = index;
    for (SceneObject* b : chapterButtons) Hide(b);
    SceneObject* button = chapterButtons[index];
    if (!button) return;
    Show(button);
    if (button->name() == kComingSoon) return;

    SceneObject* lock = buttonPart(index, "Lock");
    SceneObject* play = buttonPart(index, "Play");
    SceneObject* timer = buttonPart(index, "Timer");
    if (index == 0) {
        Hide(lock);
        Show(play);
        Hide(timer);
        return;
    }
    if (Progress::ChapterUnlocked(index)) {
        Hide(lock);
        // A chapter unlocked without a readable moment (the store was changed from
        // outside) is treated as open: the player never loses a chapter they reached.
        std::optional<DateTime> moment = Progress::ChapterUnlockTime(index);
        unlockTime = moment.value_or(DateTime());
        if (DateTime::Now() > unlockTime) {
            Hide(timer);
            Show(play);
            Progress::SetHasActiveTimer(0);
            return;
        }
        if (!Progress::ChapterBought(index)) {
            Show(timer);
            Hide(play);
            timerDisplayToUpdate = nullptr;
            if (timer && timer->childCount() > 0)
                timerDisplayToUpdate = timer->GetChild(0)->GetComponent<Text>();
            chapterOnTimerId = index;
            StartRoutine(RefreshTimer());
            return;
        }
        Show(play);
        Hide(lock);
        Hide(timer);
        return;
    }
    if (play)
        if (auto* b = play->GetComponent<Button>()) b->interactable = _isDebug;
    panels::SetShown(lock, !_isDebug);
    Hide(timer);
}

void MainMenuScript::CheckUnlockedChapters() {
    panels::Tell("NativeADControl", "HideMainMenuNativeAD");
    currentChapterIndex = 0;
    for (int i = 1; i < static_cast<int>(chapterButtons.size()); ++i)
        if (Progress::ChapterUnlocked(i)) currentChapterIndex = i;
    ProcessChapterIndex(currentChapterIndex);
}

void MainMenuScript::NextChapter() {
    if (currentChapterIndex + 1 < static_cast<int>(chapterButtons.size())) {
        ++currentChapterIndex;
        ProcessChapterIndex(currentChapterIndex);
    }
}

void MainMenuScript::PreviousChapter() {
    if (currentChapterIndex - 1 >= 0) {
        --currentChapterIndex;
        ProcessChapterIndex(currentChapterIndex);
    }
}

void MainMenuScript::ShowChaptersMenu() {
    Show(chapterMenu);
    Hide(flareEffect);
    Hide(mainMenuEffect);
}

void MainMenuScript::CloseChaptersMenu() {
    Hide(chapterMenu);
    Show(flareEffect);
    Show(mainMenuEffect);
    panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
}

void MainMenuScript::StartStory() {
    HostBridge::Ask("MainMenuScript.StartStory", &AdManager::HideBanner);
    Show(gameMenu);
    for (SceneObject* p :
         {chapterMenu, mainMenu, settingsMenu, shopPanel, optionsPanel, chapterDoneMenu})
        Hide(p);
    DeactivateWatchVideoButtonAndStopAnims();
    CheckForVideo();
}

void MainMenuScript::ShowChapterDoneMenu() {
    Wallet::Current().Earn(kChapterGems);
    Invoke("ShowChapterDoneDelay", kChapterDoneDelay, [this] { ShowChapterDoneDelay(); });
    CheckForVideo();
}

void MainMenuScript::ShowChapterDoneDelay() {
    Show(chapterDoneMenu);
    Invoke("AnimateGem", kGemFlightDelay, [this] { AnimateGem(); });
}

void MainMenuScript::FinishChapter() {
    try {
        ChapterScript* chapter = ChapterScript::Instance;
        if (!chapter || !chapter->gameObject()) throw std::runtime_error("no chapter is playing");
        for (const auto& child : chapter->gameObject()->children()) {
            if (child->name() == "chapterend") {
                child->SetActive(true);
                return;
            }
        }
        throw std::runtime_error("the chapter has no passage \"chapterend\"");
    } catch (const std::exception& e) {
        Log::Write(std::string("FinishChapter: ") + e.what());
    }
}

}  // namespace sb
