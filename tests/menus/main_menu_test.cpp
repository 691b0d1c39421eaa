// The menus on the real main scene: the opening sequence, the rating prompt, the back key,
// the chapter list's states, the unlock timer and early opening, gems and rewards.
#include <limits>

#include "host/ad_manager.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_scene_fixture.h"
#include "menus/moving_gem_script.h"
#include "menus/rating_prompt.h"
#include "menus/social_rewards.h"
#include "progress/wallet.h"

namespace sb::testing {
namespace {

using MainMenu = MainSceneTest;

TEST_F(MainMenu, FreshInstallStartsWithFiveSavedGems) {
    MainMenuScript& m = build();
    EXPECT_EQ(Wallet::Current().Balance(), 5);
    EXPECT_EQ(m.shop->gemDisplay->text(), "5");
    store.DiscardPending();  // what a crash would lose
    EXPECT_EQ(Progress::Gems(), 5);
    // Every chapter but the first is locked on a fresh install.
    m.chapters->CheckUnlockedChapters();
    EXPECT_EQ(m.chapters->currentChapterIndex, 0);
    EXPECT_TRUE(partShown(0, "Play"));
    m.chapters->ProcessChapterIndex(1);
    EXPECT_TRUE(partShown(1, "Lock"));
}

TEST_F(MainMenu, SavedGemsAreRead) {
    Progress::SetGems(12);
    Progress::Flush();
    EXPECT_EQ(build().shop->gemDisplay->text(), "12");
}

// Values changed outside the game: read within their range, with a log line, and never
// wrapped around by the arithmetic that follows.
struct Tampered {
    int storedGems, storedStarts;
    int gemsShown;
    bool prompt;
};
void PrintTo(const Tampered& t, std::ostream* os) {
    *os << t.storedGems << " gems, " << t.storedStarts << " starts";
}
class TamperedValues : public MainSceneTest, public ::testing::WithParamInterface<Tampered> {};

TEST_P(TamperedValues, AreKeptInRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const Tampered& c = GetParam();
    store.SetInt("gems", c.storedGems);
    store.SetInt("numberOfStarts", c.storedStarts);
    LogCapture log;
    MainMenuScript& m = build();
    EXPECT_EQ(m.shop->gemDisplay->text(), std::to_string(c.gemsShown));
    if (c.storedGems < 0) {
        EXPECT_TRUE(log.ContainsText("\"gems\" holds -7"));
    }
    EXPECT_EQ(m.rating->rateMenu->activeSelf(), c.prompt);
    EXPECT_GE(Progress::NumberOfStarts(), 0);

    // A watched reward video at the limit keeps the balance there.
    AdManager::isVideoAvailable = true;
    m.shop->ShowVideo();
    AdManager::didFinishWatchingVideo = true;
    run(0.6);
    EXPECT_EQ(Wallet::Current().Balance(), c.gemsShown == kMax ? kMax : c.gemsShown + 1);
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), Wallet::Current().Balance());
    if (c.gemsShown == kMax) {
        EXPECT_TRUE(log.ContainsText("kept at 2147483647"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, TamperedValues,
    ::testing::Values(Tampered{-7, 0, 0, false},
                      Tampered{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                               std::numeric_limits<int>::max(), true},
                      Tampered{std::numeric_limits<int>::max(), -3, std::numeric_limits<int>::max(),
                               false}));

TEST_F(MainMenu, RatingPromptShowsOnEveryThirdStart) {
    MainMenuScript& m = build();  // start 1
    std::vector<bool> seen{m.rating->rateMenu->activeSelf()};
    for (int start = 2; start <= 7; ++start) {
        m.OpeningSequence();
        seen.push_back(m.rating->rateMenu->activeSelf());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, true, false}));

    m.rating->DontRateEverEverEverAgain();
    store.DiscardPending();
    EXPECT_EQ(Progress::Rated(), 1);
    const int starts = Progress::NumberOfStarts();
    for (int i = 0; i < 4; ++i) {
        m.OpeningSequence();
        EXPECT_FALSE(m.rating->rateMenu->activeSelf());
    }
    EXPECT_EQ(Progress::NumberOfStarts(), starts);
}

TEST_F(MainMenu, BackKeyActsOnTheFirstMatchingPanel) {
    MainMenuScript& m = build();
    struct Case {
        std::vector<SceneObject*> open;
        SceneObject* closes;           // hidden by the key (null: nothing is hidden)
        SceneObject* opens = nullptr;  // shown by the key
    };
    const std::vector<Case> cases = {
        {{m.dropdownMenu, m.shop->askToWatchVideo}, m.dropdownMenu},
        {{m.shop->askToWatchVideo, m.chapters->timerPanel}, m.shop->askToWatchVideo},
        {{m.social->afterRateOrLikeReward, m.chapters->timerPanel},
         m.social->afterRateOrLikeReward},
        {{m.chapters->timerPanel, m.shop->shopPanel}, m.chapters->timerPanel},
        {{m.shop->videoFinished, m.shop->shopPanel}, m.shop->videoFinished},
        {{m.shop->videoNotFinished, m.chapters->chapterDoneMenu}, m.shop->videoNotFinished},
        {{m.chapters->chapterDoneMenu, m.shop->shopPanel}, m.chapters->chapterDoneMenu},
        {{m.shop->shopPanel, m.chapterMenu}, m.shop->shopPanel},
        {{m.optionsPanel, m.chapterMenu}, m.optionsPanel},
        {{m.settingsMenu, m.languagesMenu}, m.languagesMenu},
        {{m.settingsMenu, m.infoMenu}, m.infoMenu},
        {{m.settingsMenu, m.chapterMenu}, m.settingsMenu},
        {{m.chapterMenu, m.rating->rateMenu}, m.chapterMenu, m.flareEffect},
        {{m.rating->rateMenu, m.exitMenu}, m.rating->rateMenu, m.flareEffect},
        {{m.exitMenu}, m.exitMenu},
        {{}, nullptr, m.exitMenu},
    };
    std::vector<SceneObject*> all = {m.dropdownMenu,
                                     m.shop->askToWatchVideo,
                                     m.social->afterRateOrLikeReward,
                                     m.chapters->timerPanel,
                                     m.shop->videoFinished,
                                     m.shop->videoNotFinished,
                                     m.chapters->chapterDoneMenu,
                                     m.shop->shopPanel,
                                     m.optionsPanel,
                                     m.settingsMenu,
                                     m.languagesMenu,
                                     m.infoMenu,
                                     m.chapterMenu,
                                     m.rating->rateMenu,
                                     m.exitMenu,
                                     m.flareEffect,
                                     m.gameMenu};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (SceneObject* o : all) o->SetActive(false);
        for (SceneObject* o : c.open) o->SetActive(true);
        engine.input().QueueBack();
        engine.Step(kFrame);
        for (SceneObject* o : c.open)
            EXPECT_EQ(o->activeSelf(), o != c.closes) << "case " << i << ": " << o->name();
        if (c.opens) {
            EXPECT_TRUE(c.opens->activeSelf()) << "case " << i;
        }
    }
}

TEST_F(MainMenu, BackKeyInTheStoryLeavesTheChapterUnlessTheChangeRoomIsOpen) {
    MainMenuScript& m = build();
    ChapterControl::Instance->StartChapter(0);
    run(1.6);
    ASSERT_TRUE(m.gameMenu->activeSelf());
    SceneObject* room = find("ChangeRoom");
    room->SetActive(true);
    engine.input().QueueBack();
    engine.Step(kFrame);
    EXPECT_FALSE(room->activeSelf());
    EXPECT_TRUE(m.gameMenu->activeSelf());

    engine.input().QueueBack();
    engine.Step(kFrame);
    EXPECT_FALSE(m.gameMenu->activeSelf());
    EXPECT_TRUE(m.chapterMenu->activeSelf());
    EXPECT_TRUE(m.mainMenu->activeSelf());
}

TEST_F(MainMenu, SoundSettingAppliesOnceAfterTheLoadingScreen) {
    MainMenuScript& m = build();
    LogCapture log;
    MainMenuScript::firstEntry = true;
    Progress::SetMusicOn(1);
    m.checkMusic();
    m.checkMusic();
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "audio OFF"), 1);
}

// ---- Chapter list.

TEST_F(MainMenu, ChapterButtonStatesFollowTheSavedProgress) {
    MainMenuScript& m = build();
    struct Case {
        const char* state;
        bool unlocked;
        TimeSpan fromNow;
        bool bought;
        bool lock, play, timer;
    };
    const TimeSpan hour = TimeSpan::FromHours(1);
    const Case cases[] = {
        {"locked", false, {}, false, true, true, false},
        {"waiting", true, hour, false, false, false, true},
        {"waiting at the exact moment", true, TimeSpan(), false, false, false, true},
        {"open", true, -TimeSpan::FromSeconds(1), false, false, true, false},
        {"bought early", true, hour, true, false, true, false},
    };
    int index = 1;
    for (const Case& c : cases) {
        if (c.unlocked) unlock(index, c.fromNow);
        if (c.bought) Progress::SetChapterBought(index);
        m.chapters->ProcessChapterIndex(index);
        EXPECT_EQ(partShown(index, "Lock"), c.lock) << c.state;
        EXPECT_EQ(partShown(index, "Play"), c.play) << c.state;
        EXPECT_EQ(partShown(index, "Timer"), c.timer) << c.state;
        EXPECT_EQ(ChapterControl::currentChapterID, index);
        ++index;
    }
    // The locked chapter's play button cannot be pressed.
    EXPECT_FALSE(chapterButton(1)->Find("Play")->GetComponent<Button>()->interactable);
}

TEST_F(MainMenu, DebugSwitchOpensLockedChapters) {
    MainMenuScript& m = build();
    m._isDebug = true;
    m.chapters->ProcessChapterIndex(4);
    EXPECT_FALSE(partShown(4, "Lock"));
    EXPECT_TRUE(chapterButton(4)->Find("Play")->GetComponent<Button>()->interactable);
}

TEST_F(MainMenu, TamperedUnlockMomentOpensTheChapter) {
    MainMenuScript& m = build();
    Progress::SetChapterUnlocked(2);
    store.SetString("chapterUnlockTime2", "next tuesday");
    LogCapture log;
    m.chapters->ProcessChapterIndex(2);
    EXPECT_TRUE(partShown(2, "Play"));
    EXPECT_FALSE(partShown(2, "Timer"));
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(MainMenu, ListStaysWithinItsButtons) {
    MainMenuScript& m = build();
    ASSERT_EQ(m.chapters->chapterButtons.size(), 15u);
    m.chapters->PreviousChapter();
    EXPECT_EQ(m.chapters->currentChapterIndex, 0);
    for (int i = 0; i < 20; ++i) m.chapters->NextChapter();
    EXPECT_EQ(m.chapters->currentChapterIndex, 14);
    EXPECT_EQ(chapterButton(14)->name(), "ComingSoon");
    EXPECT_TRUE(chapterButton(14)->activeSelf());
    EXPECT_FALSE(chapterButton(13)->activeSelf());
}

TEST_F(MainMenu, AfterTheLastChapterTheListOpensOnComingSoon) {
    MainMenuScript& m = build();
    for (int i = 1; i <= 14; ++i) unlock(i, -TimeSpan::FromHours(3));
    m.chapters->CheckUnlockedChapters();
    EXPECT_EQ(m.chapters->currentChapterIndex, 14);
    EXPECT_TRUE(chapterButton(14)->activeSelf());
    EXPECT_EQ(chapterButton(14)->Find("Lock"), nullptr);
}

TEST_F(MainMenu, FirstFinishPaysOneGemAndShowsThePopupLater) {
    MainMenuScript& m = build();
    m.chapters->ShowChapterDoneMenu();
    m.GoHome();
    EXPECT_EQ(Wallet::Current().Balance(), 6);
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), 6);
    run(1.2);
    EXPECT_FALSE(m.chapters->chapterDoneMenu->activeSelf());
    run(0.2);
    EXPECT_TRUE(m.chapters->chapterDoneMenu->activeSelf());
}

// ---- Unlock timer.

TEST_F(MainMenu, CountdownTextHasTwoDigitsPerPart) {
    struct Case {
        TimeSpan remaining;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan::FromHours(2) - TimeSpan(1), "01:59:59"},
        {TimeSpan::FromSeconds(59), "00:00:59"},
        {TimeSpan(), "00:00:00"},
        {TimeSpan::FromHours(25) + TimeSpan::FromMinutes(3), "01:03:00"},
        // A moment already passed: one sign, two digits in every part.
        {-TimeSpan::FromHours(3), "-03:00:00"},
        {-(TimeSpan::FromHours(3) - TimeSpan(1)), "-02:59:59"},
        {-TimeSpan::FromSeconds(61), "-00:01:01"},
        {-TimeSpan(1), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChapterList::FormatCountdown(c.remaining), c.text);
}

TEST_F(MainMenu, UnlockMomentIsSetOnceAndSaved) {
    MainMenuScript& m = build();
    m.chapters->SetChapterUnlockTime(3);
    store.DiscardPending();
    std::optional<DateTime> first = Progress::ChapterUnlockTime(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, DateTime::Now() + TimeSpan::FromHours(2));
    EXPECT_EQ(Progress::HasActiveTimer(), 1);
    EXPECT_EQ(Progress::DayUnlock(), std::string(first->DayOfWeekName()));
    EXPECT_EQ(Progress::HourUnlock(), first->Hour());

    clock.Advance(TimeSpan::FromMinutes(30));
    m.chapters->SetChapterUnlockTime(3);
    EXPECT_EQ(Progress::ChapterUnlockTime(3), first);
}

TEST_F(MainMenu, WaitingChapterCountsDownAndOpensWhenTheMomentPasses) {
    MainMenuScript& m = build();
    m.chapters->SetChapterUnlockTime(1);
    Progress::SetChapterUnlocked(1);
    clock.Advance(TimeSpan(10000));
    m.chapters->ShowChaptersMenu();
    m.chapters->CheckUnlockedChapters();
    EXPECT_EQ(m.chapters->currentChapterIndex, 1);
    EXPECT_EQ(chapterButton(1)->Find("Timer/TimerText")->GetComponent<Text>()->text(), "01:59:59");

    clock.Advance(TimeSpan::FromHours(2) - TimeSpan(10000));  // exactly the moment
    run(1.1);
    EXPECT_TRUE(partShown(1, "Timer"));
    clock.Advance(TimeSpan::FromSeconds(1));
    run(1.1);
    EXPECT_FALSE(partShown(1, "Timer"));
    EXPECT_TRUE(partShown(1, "Play"));
    EXPECT_EQ(Progress::HasActiveTimer(), 0);
}

// The home screen's Play button opens the list the way a player does: the countdown must
// run from the remaining time on every opening and turn into Play when the time is up.
TEST_F(MainMenu, ChapterListOpenedFromHomeCountsDownEveryTime) {
    MainMenuScript& m = build();
    run(1.6);
    m.rating->rateMenu->SetActive(false);
    m.chapters->SetChapterUnlockTime(1);
    Progress::SetChapterUnlocked(1);
    Text* countdown = chapterButton(1)->Find("Timer/TimerText")->GetComponent<Text>();

    ASSERT_TRUE(press("MainMenuPanel/PlayButton"));
    EXPECT_TRUE(partShown(1, "Timer"));
    EXPECT_EQ(countdown->text(), "02:00:00");
    clock.Advance(TimeSpan::FromMinutes(1));
    run(1.1);
    EXPECT_EQ(countdown->text(), "01:59:00");

    ASSERT_TRUE(press("ChapterMenu/CloseChaptersButton"));
    clock.Advance(TimeSpan::FromMinutes(30));
    ASSERT_TRUE(press("MainMenuPanel/PlayButton"));
    EXPECT_EQ(countdown->text(), "01:29:00");
    clock.Advance(TimeSpan::FromSeconds(10));
    run(1.1);
    EXPECT_EQ(countdown->text(), "01:28:50");

    clock.Advance(TimeSpan::FromHours(2));
    run(1.1);
    EXPECT_FALSE(partShown(1, "Timer"));
    EXPECT_TRUE(partShown(1, "Play"));
}

class BuyChapter : public MainSceneTest {
  protected:
    MainMenuScript& waitingChapterOne() {
        MainMenuScript& m = build();
        m.chapters->SetChapterUnlockTime(1);
        Progress::SetChapterUnlocked(1);
        m.chapters->ShowChaptersMenu();
        m.chapters->CheckUnlockedChapters();
        press(chapterButton(1)->Find("Timer"));
        return m;
    }
    int price() const { return ChapterControl::Instance->chapterGemPrice; }
};

TEST_F(BuyChapter, TimerPanelShowsThePriceAndCountdown) {
    MainMenuScript& m = waitingChapterOne();
    EXPECT_TRUE(m.chapters->timerPanel->activeSelf());
    EXPECT_EQ(m.chapters->chapterPriceDisplay->text(), std::to_string(price()));
    clock.Advance(TimeSpan::FromSeconds(61));
    run(1.1);
    EXPECT_EQ(m.chapters->chapterUnlockTimeDisplay->text(), "01:58:59");
}

TEST_F(BuyChapter, ExactlyThePriceLeavesNoGems) {
    MainMenuScript& m = waitingChapterOne();
    Wallet::Current().SetBalance(price());
    press("TimerPanel/Box/BuyButton");
    EXPECT_EQ(Wallet::Current().Balance(), 0);
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), 0);
    EXPECT_TRUE(Progress::ChapterBought(1));
    EXPECT_FALSE(m.chapters->timerPanel->activeSelf());
    EXPECT_NE(ChapterControl::Instance->currentChapter, nullptr);
}

// What a process ended at any moment would find: every flush of the purchase holds
// the lower balance and the bought mark together, or neither.
TEST_F(BuyChapter, EveryFlushHoldsThePaymentAndThePurchaseTogether) {
    waitingChapterOne();
    Wallet::Current().SetBalance(price() + 3);
    Progress::SetGems(price() + 3);
    Progress::Flush();
    std::vector<std::string> seen;
    store.SetAfterFlush([&](const MemorySettingsStore::SavedValues& saved) {
        auto get = [&](const char* key) {
            auto it = saved.find(key);
            return it == saved.end() ? 0 : std::get<std::int32_t>(it->second);
        };
        seen.push_back("gems " + std::to_string(get("gems")) + ", bought " +
                       std::to_string(get("chapterBought1")));
    });
    press("TimerPanel/Box/BuyButton");
    ASSERT_FALSE(seen.empty());
    for (const std::string& s : seen) EXPECT_EQ(s, "gems 3, bought 1");
    EXPECT_FALSE(store.HasPendingWrites());
}

TEST_F(BuyChapter, TooFewGemsOpensTheShopAndChargesNothing) {
    MainMenuScript& m = waitingChapterOne();
    Wallet::Current().SetBalance(price() - 1);
    press("TimerPanel/Box/BuyButton");
    EXPECT_EQ(Wallet::Current().Balance(), price() - 1);
    EXPECT_FALSE(Progress::ChapterBought(1));
    EXPECT_TRUE(m.shop->shopPanel->activeSelf());
    EXPECT_FALSE(m.chapters->timerPanel->activeSelf());
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
}

TEST_F(BuyChapter, AfterTheWaitEndedTheChapterOpensFree) {
    waitingChapterOne();
    Wallet::Current().SetBalance(10);
    clock.Advance(TimeSpan::FromHours(3));  // the panel stayed open past the moment
    press("TimerPanel/Box/BuyButton");
    EXPECT_EQ(Wallet::Current().Balance(), 10);
    EXPECT_FALSE(Progress::ChapterBought(1));
    EXPECT_NE(ChapterControl::Instance->currentChapter, nullptr);
}

// ---- Gems and rewards.

TEST_F(MainMenu, WatchedRewardVideoPaysOneGem) {
    MainMenuScript& m = build();
    const int before = Wallet::Current().Balance();
    AdManager::isVideoAvailable = true;
    m.shop->ShowVideo();
    EXPECT_FALSE(AdManager::isVideoAvailable);
    AdManager::didFinishWatchingVideo = true;  // the host's callback after the video
    run(0.6);
    EXPECT_EQ(Wallet::Current().Balance(), before + 1);
    EXPECT_TRUE(m.shop->videoFinished->activeSelf());
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), before + 1);
    // A second award check for the same video pays nothing.
    m.shop->AwardPlayerAfterVideo();
    EXPECT_EQ(Wallet::Current().Balance(), before + 1);
}

TEST_F(MainMenu, VideoClosedEarlyPaysNothing) {
    MainMenuScript& m = build();
    const int before = Wallet::Current().Balance();
    m.shop->ShowVideo();
    run(0.6);
    EXPECT_EQ(Wallet::Current().Balance(), before);
    EXPECT_TRUE(m.shop->videoNotFinished->activeSelf());
    EXPECT_FALSE(m.shop->videoFinished->activeSelf());
}

TEST_F(MainMenu, SocialPagePaysOnceAndOpensEveryTime) {
    MainMenuScript& m = build();
    const int before = Wallet::Current().Balance();
    ASSERT_TRUE(m.social->facebookGemIndicator->activeSelf());
    ASSERT_TRUE(press("FacebookButton"));
    run(0.6);
    EXPECT_FALSE(press("FacebookButton")) << "the thank-you popup covers the home screen";
    EXPECT_TRUE(m.social->afterRateOrLikeReward->activeSelf());
    ASSERT_TRUE(press("AfterRateOrLikeReward/Box/OkButton"));
    ASSERT_TRUE(press("FacebookButton"));
    run(0.6);
    EXPECT_EQ(browser.opened().size(), 2u);
    EXPECT_EQ(Wallet::Current().Balance(), before + 1);
    EXPECT_FALSE(m.social->facebookGemIndicator->activeSelf());
    EXPECT_FALSE(m.social->afterRateOrLikeReward->activeSelf()) << "no second thank-you";
    store.DiscardPending();
    EXPECT_EQ(Progress::ClickedFB(), 1);
    EXPECT_EQ(Progress::Gems(), before + 1);
    EXPECT_TRUE(m.social->instaGemIndicator->activeSelf());
}

TEST_F(MainMenu, SocialAddressThatIsNoWebPageIsNotOpened) {
    MainMenuScript& m = build();
    const int before = Wallet::Current().Balance();
    m.social->instagramPageUrl = "file:///etc/passwd";
    LogCapture log;
    m.social->OpenInstagram();
    run(0.6);
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_EQ(Wallet::Current().Balance(), before);
    EXPECT_EQ(Progress::ClickedInsta(), 0);
    EXPECT_TRUE(log.ContainsText("file:///etc/passwd"));
}

TEST_F(MainMenu, DebugGemsStayInMemory) {
    MainMenuScript& m = build();
    m.shop->AddDebugGems();
    EXPECT_EQ(m.shop->gemDisplay->text(), "105");
    EXPECT_EQ(Progress::Gems(), 5);
    Wallet::Current().Earn(0);  // the next change saves them
    EXPECT_EQ(Progress::Gems(), 105);
}

TEST_F(MainMenu, StoryVideoButtonRestsThenGrowsShowsAndShrinks) {
    MainMenuScript& m = build();
    AdManager::isVideoAvailable = true;
    m.shop->CheckForVideoAndActivateButton();  // still resting after the start
    EXPECT_FALSE(m.shop->videoButtonGO->activeSelf());
    run(5.1);
    m.shop->CheckForVideoAndActivateButton();
    EXPECT_TRUE(m.shop->videoButtonGO->activeSelf());
    run(1.2);
    EXPECT_FLOAT_EQ(m.shop->watchVideoButton->fillAmount, 1.0f);
    run(5.0 + 1.2);
    EXPECT_FALSE(m.shop->videoButtonGO->activeSelf());
    m.shop->CheckForVideoAndActivateButton();
    EXPECT_FALSE(m.shop->videoButtonGO->activeSelf());  // resting again
}

TEST_F(MainMenu, FlyingGemPreparesOnFirstShowingAndLandsOnTheCounter) {
    MainMenuScript& m = build();
    auto* gem = m.shop->animatedGem->GetComponent<MovingGemScript>();
    EXPECT_TRUE(gem->isInited);
    EXPECT_FALSE(m.shop->animatedGem->activeSelf());
    m.shop->AnimateGem();
    EXPECT_TRUE(m.shop->animatedGem->activeSelf());
    run(1.1);
    EXPECT_TRUE(gem->gotToTarget);
    EXPECT_NEAR(m.shop->animatedGem->position().y, gem->whereToMove->position().y, 0.11);
    run(1.1);
    EXPECT_FALSE(m.shop->animatedGem->activeSelf());
}

}  // namespace
}  // namespace sb::testing
