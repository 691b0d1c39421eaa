// The controller of the main scene's home, reached through its Instance slot: the home
// screen and its panels, the back key, the return from a chapter and the splash. The gem
// shop, the chapter list with its unlock timer, the social rewards and the rating prompt are
// components of their own beside it on the same scene object (GemShop, ChapterList,
// SocialRewards, RatingPrompt). Its code: main_menu.cpp, the splash in main_menu_script.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sb {

class Animator;
class ChapterList;
class GemShop;
class RatingPrompt;
class SocialRewards;
class Text;

class MainMenuScript : public Component {
  public:
    // ---- Scene data: panels, shown by activating them and hidden by deactivating them.
    SceneObject* mainMenu = nullptr;
    SceneObject* settingsMenu = nullptr;
    SceneObject* languagesMenu = nullptr;
    SceneObject* readingMenu = nullptr;   // the settings panel's Reading page
    SceneObject* historyPanel = nullptr;  // the history, over the in-story menu
    SceneObject* infoMenu = nullptr;
    SceneObject* chapterMenu = nullptr;
    SceneObject* gameMenu = nullptr;
    SceneObject* optionsPanel = nullptr;
    SceneObject* exitMenu = nullptr;
    SceneObject* dropdownMenu = nullptr;
    // May be missing: the daily reward panel removes itself. Every use asks
    // dailyRewardPanelExists() first.
    SceneObject* dailyRewardPanel = nullptr;
    SceneObject* changeroomButton = nullptr;
    // Decorations of the home screen, hidden while a full panel covers it.
    SceneObject* mainMenuEffect = nullptr;
    SceneObject* flareEffect = nullptr;
    // The splash: an animated object with the states "LogoDemoStart" (it covers the
    // screen) and "LogoDemoEnd" (it uncovers it).
    Animator* splashAnimator = nullptr;
    SceneObject* debugMenu = nullptr;
    // Names the current passage while the debug switch is on.
    Text* debugText = nullptr;

    // The components beside it, found on its scene object when it wakes.
    GemShop* shop = nullptr;
    ChapterList* chapters = nullptr;
    SocialRewards* social = nullptr;
    RatingPrompt* rating = nullptr;

    // ---- Own state.
    static MainMenuScript* Instance;
    bool _isDebug = false;  // the scene's debug switch
    static bool isDebug;    // copied from _isDebug at creation
    // True until the sound setting has been applied once after the loading screen.
    static bool firstEntry;
    // True while the splash covers a location change and its interstitial, from
    // ShowSplashForAd until the DeactivateSplash 3 seconds later.
    static bool showingAd;

    // The wait before a newly unlocked chapter opens, in hours.
    static constexpr int kWaitHours = 2;
    // Gems of a fresh install, and the gem of each chapter's first finish.
    static constexpr int kFirstGems = 5;
    static constexpr int kChapterGems = 1;
    // Gems of a reward video watched to the end and of a first visit to a social page, and
    // the debug gift.
    static constexpr int kRewardGems = 1;
    static constexpr int kDebugGems = 100;

    MainMenuScript();
    ~MainMenuScript() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Shell (main_menu.cpp).
    void OpeningSequence();
    // The hardware back key: the first matching case of a fixed priority list acts.
    void HandleBackKey();
    // From a chapter back to the menu, with the chapter list open on the newest chapter.
    void GoHome();
    void ToggleDropdownMenu();
    void PlayClickAudio();
    void ShowSettingsMenu();
    // Closing over the story gives the story back as it was: no banner, no home effects.
    void CloseSettingsMenu();
    // The in-story menu's Settings: the settings panel open on its Reading page over the
    // story, which waits until it closes.
    void ShowReadingSettings();
    // The in-story menu's Home: the chapter closes and the home screen shows (the end of a
    // chapter opens the chapter list instead, GoHome).
    void GoHomeScreen();
    // Applies the stored sound setting once after the loading screen.
    void checkMusic();
    void Quit();
    // True while the daily reward panel has not removed itself.
    bool dailyRewardPanelExists() const;

    // ---- Splash (main_menu_script.cpp). Every delay counts from the call that schedules it.
    // Shows the splash playing its entry (fromStart) or its exit; hidden 1.5 s later.
    void ShowSplash(bool fromStart);
    // A location change: the current passage is hidden and the splash covers the stage;
    // the interstitial is asked for at 1.4 s and the change applied at 1.5 s.
    void ShowSplashForAd();
    void ShowAd();
    // Applies the stage's pending change under the splash and plays its exit; the story
    // goes on 1.5 s later.
    void HideSplashForAd();
    // Clears the ad mark, shows the current passage's first link target and hides the
    // splash. A passage or link that no longer exists is skipped.
    void DeactivateSplash();

    // The story screen replaces the menus.
    void StartStory();

  private:
    void playSplash(const std::string& state);
};

}  // namespace sb
