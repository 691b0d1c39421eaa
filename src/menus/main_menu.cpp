// The menus' shell: the opening sequence, the back key, going home, the story screen, the
// settings menu's door, sound at first entry and quitting.
#include "changeroom/game_control.h"
#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "menus/rating_prompt.h"
#include "menus/social_rewards.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/passag_script.h"

namespace sb {

using panels::Hide;
using panels::SetShown;
using panels::Show;
using panels::Shown;

namespace {

// Operations of parts that join the scene later (native ads, text catalogues, the daily
// reward) are reached by name, so the menu works before they exist.
void tell(SceneObject* target, const char* operation) {
    // A missing target is skipped, so callers need no test of their own.
    if (target) target->SendMessage(operation);
}
// Searches depth first and compares addresses without reading through the wanted pointer, so it
// may be asked about an object that is already gone.
bool inTree(const SceneObject& root, const SceneObject* wanted) {
    if (&root == wanted) return true;
    for (const auto& c : root.children())
        if (inTree(*c, wanted)) return true;
    return false;
}

}  // namespace

// Tells whether the panel is still in the scene, not whether it is showing. Callers use this
// before sending it a message or showing it.
bool MainMenuScript::dailyRewardPanelExists() const {
    // The panel removes itself; its pointer is only compared, never followed, until it is
    // found in the live tree again.
    if (!dailyRewardPanel || !gameObject()) return false;
    Engine& e = engine();
    // A panel removing itself is still there until the frame ends, and the back key of that
    // frame still collects from it.
    return inTree(e.sceneRoot(), dailyRewardPanel) || inTree(e.persistentRoot(), dailyRewardPanel);
}

// Puts the home into a known state whatever the scene had switched on. Each neighbouring component
// may be missing, and its part is then skipped.
void MainMenuScript::OpeningSequence() {
    if (chapters) chapters->oneSecond = Seconds(1.0);
    if (shop) shop->oneFrame = EndOfFrame();
    ChapterList::fiveHours = TimeSpan::FromHours(kWaitHours);
    HostBridge::Ask("MainMenuScript.Start", &AdManager::ShowInterstitial);

    // Comes before ShowGems, so the counter's first text is the loaded balance.
    Wallet::Current().Load(kFirstGems);
    panels::Tell("TextManager", "Init");
    if (shop) shop->ShowGems();

    if (rating) Hide(rating->rateMenu);
    Hide(settingsMenu);
    Show(mainMenu);
    Hide(chapterMenu);
    Hide(gameMenu);
    Show(flareEffect);
    for (SceneObject* p : {optionsPanel, dropdownMenu, infoMenu}) Hide(p);
    if (shop)
        for (SceneObject* p :
             {shop->shopPanel, shop->videoFinished, shop->videoNotFinished, shop->askToWatchVideo})
            Hide(p);
    if (chapters) {
        Hide(chapters->chapterDoneMenu);
        Hide(chapters->timerPanel);
    }
    if (splashAnimator) Hide(splashAnimator->gameObject());
    tell(settingsMenu, "InitDropdownSoundIcons");

    if (rating) rating->CountStart();

    if (shop) {
        // Must be set before the next call, which hides the object through this pointer. That call
        // also starts the first rest period, so no story button is offered straight away.
        shop->videoButtonGO =
            shop->watchVideoButton ? shop->watchVideoButton->gameObject() : nullptr;
        shop->DeactivateWatchVideoButtonAndStopAnims();
        shop->CheckForVideo();
        // These statics are plain copies of the pointers, taken once here. A panel assigned to the
        // shop later would not reach them.
        PassagScript::shopPanel = shop->shopPanel;
        PassagScript::videoFinished = shop->videoFinished;
        PassagScript::videoNotFinished = shop->videoNotFinished;
        PassagScript::askTowatchVideo = shop->askToWatchVideo;
    }
    PassagScript::dropDownMenu = dropdownMenu;
    PassagScript::changeroom = GameControl::Instance ? GameControl::Instance->changeRoom : nullptr;

    if (social) social->ShowBadges();
    panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
    if (dailyRewardPanelExists()) Show(dailyRewardPanel);
    // The menu first shows now, so this is when the stored sound setting applies.
    checkMusic();
}

// One press acts on the first match only, so the order of the tests decides which layer closes
// when several are showing. Panels that can lie over others come first, and the exit menu is
// reached when nothing else applies. The chain relies on Shown treating a null panel as not shown.
void MainMenuScript::HandleBackKey() {
    SceneObject* changeRoom = GameControl::Instance ? GameControl::Instance->changeRoom : nullptr;
    // The panels of the components beside the home, each null without its component.
    SceneObject* askToWatchVideo = shop ? shop->askToWatchVideo : nullptr;
    SceneObject* videoFinished = shop ? shop->videoFinished : nullptr;
    SceneObject* videoNotFinished = shop ? shop->videoNotFinished : nullptr;
    SceneObject* shopPanel = shop ? shop->shopPanel : nullptr;
    SceneObject* afterRateOrLikeReward = social ? social->afterRateOrLikeReward : nullptr;
    SceneObject* timerPanel = chapters ? chapters->timerPanel : nullptr;
    SceneObject* chapterDoneMenu = chapters ? chapters->chapterDoneMenu : nullptr;
    SceneObject* rateMenu = rating ? rating->rateMenu : nullptr;
    if (Shown(historyPanel)) {
        // The history opens over the in-story menu, and closes back to it.
        Hide(historyPanel);
    } else if (Shown(dropdownMenu)) {
        Hide(dropdownMenu);
    } else if (Shown(askToWatchVideo)) {
        Hide(askToWatchVideo);
    } else if (dailyRewardPanelExists()) {
        // Tested by presence, not visibility: while the panel exists, back collects the reward.
        tell(dailyRewardPanel, "CollectReward");
    } else if (Shown(afterRateOrLikeReward)) {
        Hide(afterRateOrLikeReward);
    } else if (Shown(timerPanel)) {
        Hide(timerPanel);
    } else if (Shown(videoFinished)) {
        Hide(videoFinished);
    } else if (Shown(videoNotFinished)) {
        Hide(videoNotFinished);
    } else if (Shown(chapterDoneMenu)) {
        Hide(chapterDoneMenu);
    } else if (Shown(shopPanel)) {
        // Goes through the shop so that the effects and banner can come back. The pointer is valid
        // here, because shopPanel is non-null only when shop is.
        shop->CloseShopPanel();
    } else if (Shown(gameMenu) && Shown(settingsMenu)) {
        // The settings over the story close back to it, a page at a time.
        if (Shown(languagesMenu))
            Hide(languagesMenu);
        else
            CloseSettingsMenu();
    } else if (Shown(gameMenu)) {
        if (Shown(changeRoom)) {
            // A visible change room was reached through GameControl::Instance, so that pointer is
            // not null on this path.
            GameControl::Instance->ContinueStory();
            Show(changeroomButton);
        } else {
            GoHome();
        }
    } else if (Shown(optionsPanel)) {
        Hide(optionsPanel);
    } else if (Shown(settingsMenu)) {
        // Open pages close one per press, and only then does the settings menu itself. With the
        // languages page open, the first back closes that page and the second the settings.
        if (Shown(languagesMenu))
            Hide(languagesMenu);
        else if (Shown(readingMenu))
            Hide(readingMenu);
        else if (Shown(infoMenu))
            Hide(infoMenu);
        else
            CloseSettingsMenu();
    } else if (Shown(chapterMenu)) {
        Hide(chapterMenu);
        Show(mainMenuEffect);
        Show(flareEffect);
        if (chapters) chapters->CloseChaptersMenu();
    } else if (Shown(rateMenu)) {
        rating->Close();
    } else if (Shown(exitMenu)) {
        Hide(exitMenu);
    } else {
        // With nothing else open, back asks about leaving, and a second press takes the question
        // away again.
        Show(exitMenu);
    }
    // Reached from each branch, so back clicks whatever it closed or opened.
    PlayClickAudio();
}

// Leaves the story for the chapter list, with the main menu shown behind it. GoHomeScreen reuses
// this and then closes the list.
void MainMenuScript::GoHome() {
    if (shop) shop->DeactivateWatchVideoButtonAndStopAnims();
    Show(chapterMenu);
    if (chapters) chapters->CheckUnlockedChapters();
    Hide(gameMenu);
    Show(mainMenu);
    // The home effects stay off because the chapter list is in front. They return when the list is
    // closed with the back key.
    for (SceneObject* p :
         {settingsMenu, mainMenuEffect, flareEffect, shop ? shop->shopPanel : nullptr,
          chapters ? chapters->chapterDoneMenu : nullptr})
        Hide(p);
    if (GameControl::Instance) GameControl::Instance->HideChangeRoom();
    if (ChapterControl::Instance) ChapterControl::Instance->CloseChapter();
    if (AudioManager::Instance) AudioManager::Instance->PlayMainMenuMusic();
    // Forgets the story's background, so the name does not outlive the chapter just closed.
    RefScript::currentActiveBg = std::string();
    Progress::Flush();
    Hide(optionsPanel);
    ShowSplash(false);
    if (shop) shop->CheckForVideo();
    if (RefScript::Instance) {
        // Puts the camera back at the centre with z at -10, undoing any move made during the
        // story.
        if (RefScript::Instance->mainCam) RefScript::Instance->mainCam->SetPosition({0, 0, -10});
        RefScript::Instance->DeactivateAll();
    }
    HostBridge::Ask("MainMenuScript.GoHome", &AdManager::ShowBanner);
}

void MainMenuScript::ToggleDropdownMenu() {
    SetShown(dropdownMenu, !Shown(dropdownMenu));
}

void MainMenuScript::PlayClickAudio() {
    if (AudioManager::Instance) AudioManager::Instance->PlayClickSound();
}

// The effects and the banner switched off here are restored by CloseSettingsMenu when no story is
// open.
void MainMenuScript::ShowSettingsMenu() {
    Show(settingsMenu);
    Hide(flareEffect);
    Hide(mainMenuEffect);
    HostBridge::Ask("MainMenuScript.ShowSettingsMenu", &AdManager::HideBanner);
    panels::Tell("NativeADControl", "ShowSettingsMenuNativeAD");
}

// Opens the settings directly on the reading page. Unlike ShowSettingsMenu it leaves the effects
// and the banner alone.
void MainMenuScript::ShowReadingSettings() {
    Hide(dropdownMenu);
    Show(settingsMenu);
    Show(readingMenu);
    panels::Tell("NativeADControl", "ShowSettingsMenuNativeAD");
}

void MainMenuScript::GoHomeScreen() {
    Hide(dropdownMenu);
    GoHome();
    // GoHome has just opened the chapter list, so it must be hidden after that call, not before.
    Hide(chapterMenu);
    if (chapters) chapters->CloseChaptersMenu();
}

void MainMenuScript::CloseSettingsMenu() {
    if (Shown(gameMenu)) {
        // Over the story the pages are hidden with the menu, so the next opening starts at the top
        // level. The return below skips the effects, banner and main menu ad, which belong to the
        // home screen.
        for (SceneObject* page : {readingMenu, languagesMenu, infoMenu}) Hide(page);
        Hide(settingsMenu);
        return;
    }
    Hide(settingsMenu);
    Show(flareEffect);
    Show(mainMenuEffect);
    panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
    HostBridge::Ask("MainMenuScript.CloseSettingsMenu", &AdManager::ShowBanner);
}

// Hides the home's panels once the story screen is up. The story's video button then starts from
// its rest period, while a video is requested for later if none is ready.
void MainMenuScript::StartStory() {
    HostBridge::Ask("MainMenuScript.StartStory", &AdManager::HideBanner);
    Show(gameMenu);
    for (SceneObject* p : {chapterMenu, mainMenu, settingsMenu, shop ? shop->shopPanel : nullptr,
                           optionsPanel, chapters ? chapters->chapterDoneMenu : nullptr})
        Hide(p);
    if (shop) {
        shop->DeactivateWatchVideoButtonAndStopAnims();
        shop->CheckForVideo();
    }
}

void MainMenuScript::checkMusic() {
    // Applies the stored setting once per entry. LoadScene::showAd sets the flag and it is cleared
    // here, so further calls do not restart the music.
    if (!firstEntry) return;
    firstEntry = false;
    AudioManager* audio = AudioManager::Instance;
    // Despite the name, a nonzero value means the sound is off. The music is started only on the
    // other branch.
    if (Progress::MusicOn() != 0) {
        if (audio) audio->MuteAudio();
        Log::Write("audio OFF");
    } else {
        if (audio) {
            audio->EnableAudio();
            audio->PlayMainMenuMusic();
        }
        Log::Write("audio ON");
    }
}

void MainMenuScript::Quit() {
    Application::Quit();
}

}  // namespace sb
