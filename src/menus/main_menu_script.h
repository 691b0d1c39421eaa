// The controller of the main scene's menus, reached through its Instance slot: the home
// screen and its panels, the back key, the return from a chapter, the splash, the chapter
// list, the chapters' unlock timers, and the gems with their shop and rewards.
// Its code is split by concern: main_menu.cpp, splash in main_menu_script.cpp,
// chapter_list.cpp, unlock_timer.cpp and gems.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/text/date_time.h"
#include "platform/text/time_span.h"

namespace sb {

class Animator;
class Image;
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
    SceneObject* rateMenu = nullptr;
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

    // Gems and rewards.
    SceneObject* shopPanel = nullptr;
    // The shop's line that says how many gems a purchase lacks, and the general text it
    // stands in for while it shows. Either may be missing.
    Text* shortOfGemsDisplay = nullptr;
    SceneObject* shopTextDisplay = nullptr;
    // Its designed texts, for one gem and for "{0}" gems, shown until a catalogue is chosen;
    // the catalogue key is "shortOfGems", with its plural forms.
    std::string shortOfGemText = "You need 1 more gem";
    std::string shortOfGemsText = "You need {0} more gems";
    SceneObject* watchVideoButtonShop = nullptr;
    SceneObject* askToWatchVideo = nullptr;
    SceneObject* videoFinished = nullptr;
    SceneObject* videoNotFinished = nullptr;
    SceneObject* afterRateOrLikeReward = nullptr;
    SceneObject* facebookGemIndicator = nullptr;
    SceneObject* instaGemIndicator = nullptr;
    Text* gemDisplay = nullptr;
    SceneObject* animatedGem = nullptr;  // carries MovingGemScript
    // The story screen's reward-video button; its fill amount animates it in and out.
    Image* watchVideoButton = nullptr;
    // The two social pages, settings of the scene. Only addresses a browser may open
    // (Browser::IsOpenable) are opened; any other is logged and earns nothing.
    std::string facebookPageUrl;
    std::string instagramPageUrl;

    // Chapter list: one button object per chapter index, optionally followed by a
    // placeholder named "ComingSoon". Each has the children "Lock", "Play" and "Timer".
    std::vector<SceneObject*> chapterButtons;
    SceneObject* chapterDoneMenu = nullptr;
    Image* chapIconDisplay = nullptr;

    // Unlock timer panel.
    SceneObject* timerPanel = nullptr;
    Image* timerPanelChapterDisplay = nullptr;
    Text* chapterPriceDisplay = nullptr;
    Text* chapterUnlockTimeDisplay = nullptr;

    // ---- Own state.
    static MainMenuScript* Instance;
    bool _isDebug = false;  // the scene's debug switch
    static bool isDebug;    // copied from _isDebug at creation
    // True until the sound setting has been applied once after the loading screen.
    static bool firstEntry;
    // True while the splash covers a location change and its interstitial, from
    // ShowSplashForAd until the DeactivateSplash 3 seconds later.
    static bool showingAd;
    WaitAwaiter oneSecond = Seconds(1.0);
    WaitAwaiter oneFrame = EndOfFrame();

    int currentChapterIndex = 0;

    // The wait before a newly unlocked chapter opens (two hours, whatever the name says).
    static TimeSpan fiveHours;
    static constexpr int kWaitHours = 2;
    // Gems of a fresh install, and the gem of each chapter's first finish.
    static constexpr int kFirstGems = 5;
    static constexpr int kChapterGems = 1;
    // Gems of a reward video watched to the end and of a first visit to a social page, and
    // the debug gift.
    static constexpr int kRewardGems = 1;
    static constexpr int kDebugGems = 100;
    DateTime unlockTime;
    TimeSpan tmpSpan;
    Text* timerDisplayToUpdate = nullptr;
    int chapterOnTimerId = 0;
    bool refresh = false;

    static int totalGems;
    SceneObject* videoButtonGO = nullptr;
    bool wasButtonActive = false;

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
    void CloseSettingsMenu();
    void DontRateEverEverEverAgain();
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

    // ---- Chapter list (chapter_list.cpp).
    // Shows chapter `index` and sets its button to open, waiting or locked.
    void ProcessChapterIndex(int index);
    // Refreshes the list on the highest unlocked chapter.
    void CheckUnlockedChapters();
    void NextChapter();
    void PreviousChapter();
    void ShowChaptersMenu();
    void CloseChaptersMenu();
    // The story screen replaces the menus.
    void StartStory();
    // The first finish of a chapter: one gem, and the popup 1.3 s later.
    void ShowChapterDoneMenu();
    void ShowChapterDoneDelay();
    // Debug: jumps to the current chapter's "chapterend" passage.
    void FinishChapter();

    // ---- Unlock timer (unlock_timer.cpp).
    // Sets chapter chapterID's unlock moment, once: now plus fiveHours.
    void SetChapterUnlockTime(int chapterID);
    // The countdown on the waiting chapter's button, one step a second.
    Routine RefreshTimer();
    void ShowTimerPanel(int price);
    Routine RefreshTimerPanel();
    // Opens the waiting chapter at once for the chapter price.
    void BuyChapter();
    // "HH:MM:SS" of a remaining span, hours modulo 24, each part truncated.
    static std::string FormatCountdown(TimeSpan remaining);

    // ---- Gems and rewards (gems.cpp).
    // Subtracts the amount (0 to save and show only), saves, flushes and shows the total.
    void RefreshGemDisplay(int amoutToDeduce);
    void AnimateGem();
    void ShowShopPanel();
    // The shop opened by a purchase the player cannot afford: it says how many more gems
    // are needed.
    void ShowShopPanelShortOf(int missingGems);
    void CloseShopPanel();
    void ActivateShopVideoButton();
    void AskToWatchViedeo();
    void ShowVideo();
    void AwardPlayerAfterVideo();
    void CheckForVideo();
    void CheckForVideoAndActivateButton();
    Routine ShowVideoButton();
    Routine HideVideoButton();
    void HideVideoButtonDelay();
    void EnableVideoButtonAgain();
    void DeactivateWatchVideoButtonAndStopAnims();
    void OpenFacebook();
    void OpenInstagram();
    void ShowAfterLikeOrRateReward();
    void ShowAfterInstaReward();
    void AddDebugGems();

  private:
    void playSplash(const std::string& state);
    void showGems();
    // Opens a social page; true when it was opened.
    bool openPage(const std::string& url, const char* what);
    void grantSocialGem(SceneObject* indicator);
    // The chapter button's child by name; null (logged) when missing.
    SceneObject* buttonPart(int index, const char* part) const;
};

}  // namespace sb
