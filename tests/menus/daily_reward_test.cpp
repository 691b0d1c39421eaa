// The daily reward panel: filling it from the stored day, collecting once per run, the
// wrap after the last day, and its removal.
#include "menus/daily_challange_script.h"
#include "progress/wallet.h"

#include <gtest/gtest.h>

#include "menus/main_menu_script.h"
#include "menus/main_scene_fixture.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/layered_resources.h"
#include "platform/ui/animator.h"
#include "progress/progress.h"
#include "support/scratch_folder.h"

namespace sb::testing {
namespace {

// A panel of seven days, built inactive so that its component has not started.
class DailyReward : public MainSceneTest {
  protected:
    // The scene data's switch turned off: the panel removes itself as it starts.
    void switchOff() {
        overrides.Write("scene/daily_reward.json",
                        R"({"enabled": false, "rewards": [1, 1, 2, 2, 3, 3, 5]})");
        Resources::Install(&withOverrides);
    }
    ScratchFolder overrides;
    FolderResources overrideLayer{overrides.str()};
    LayeredResources withOverrides{{&overrideLayer, &generated, &content}};

    DailyChallangeScript& panel(SceneObject& parent) {
        SceneObject* p = parent.AddChild("DailyRewardPanel", false);
        auto* d = p->AddComponent<DailyChallangeScript>();
        d->rewards = {1, 1, 2, 2, 3, 3, 5};
        d->rewardDisplay = p->AddChild("Amount")->AddComponent<Text>();
        for (std::size_t i = 0; i < d->rewards.size(); ++i) {
            SceneObject* day = p->AddChild("Day" + std::to_string(i + 1));
            SceneObject* check = day->AddChild("Check", false);
            check->AddComponent<Image>();
            d->checkmarks.push_back(check);
            d->locks.push_back(day->AddChild("Lock"));
            d->dailyButtonAnimators.push_back(
                day->AddChild("Glow", false)->AddComponent<Animator>());
        }
        return *d;
    }
};

TEST_F(DailyReward, ThePanelFillsFromTheStoredDay) {
    DailyChallangeScript& d = panel(engine.sceneRoot());
    Progress::SetCurrentReward(3);
    d.ShowPanel(false);
    EXPECT_EQ(d.currentReward, 3);
    EXPECT_EQ(d.rewardDisplay->text(), "x2");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(d.checkmarks[i]->activeSelf(), i < 3) << i;
        EXPECT_EQ(d.locks[i]->activeSelf(), i > 3) << i;
    }
    EXPECT_EQ(d.checkmarks[3]->GetComponent<Image>()->fillAmount, 0.0f);

    d.ShowPanel(true);
    EXPECT_EQ(d.currentReward, 0);
    EXPECT_EQ(Progress::CurrentReward(), 0);
    EXPECT_EQ(d.rewardDisplay->text(), "x1");
}

TEST_F(DailyReward, TheLastDayWrapsToTheFirstWhileTheStoreKeepsItsValue) {
    struct Case {
        int stored, shownIndex;
    };
    for (Case k : {Case{6, 6}, Case{7, 0}, Case{12, 0}, Case{-3, 0}}) {
        StaticState::ResetAll();
        DailyChallangeScript& d = panel(engine.sceneRoot());
        Progress::SetCurrentReward(k.stored);
        d.ShowPanel(false);
        EXPECT_EQ(d.currentReward, k.shownIndex) << k.stored;
        EXPECT_EQ(Progress::CurrentReward(), k.stored) << k.stored;
    }

    StaticState::ResetAll();
    DailyChallangeScript& d = panel(engine.sceneRoot());
    Wallet::Current().SetBalance(10);
    Progress::SetCurrentReward(6);
    d.ShowPanel(false);
    d.CollectReward();
    EXPECT_EQ(Wallet::Current().Balance(), 15);
    EXPECT_EQ(Progress::CurrentReward(), 7);
    d.ShowPanel(false);
    EXPECT_EQ(d.rewardDisplay->text(), "x1");
    EXPECT_EQ(Progress::CurrentReward(), 7);
}

TEST_F(DailyReward, TheBackKeyCollectsFromAPanelStillPresentOncePerRun) {
    MainMenuScript& m = build();
    DailyChallangeScript& d = panel(engine.sceneRoot());
    m.dailyRewardPanel = d.gameObject();
    const int before = Wallet::Current().Balance();
    Progress::SetCurrentReward(2);
    d.ShowPanel(false);

    m.HandleBackKey();
    EXPECT_EQ(Wallet::Current().Balance(), before + 2);
    EXPECT_EQ(Progress::Gems(), before + 2);
    EXPECT_EQ(Progress::CurrentReward(), 3);
    EXPECT_EQ(Progress::LastCollect(), "2024-05-14") << "the local day of the collection";
    EXPECT_TRUE(d.dailyButtonAnimators[2]->gameObject()->activeSelf());
    EXPECT_TRUE(DailyChallangeScript::didCollect);

    m.HandleBackKey();
    EXPECT_EQ(Wallet::Current().Balance(), before + 2);
    EXPECT_EQ(Progress::CurrentReward(), 3);

    // Two seconds later the panel is gone, and the back key no longer reaches it.
    run(2.1);
    EXPECT_FALSE(m.dailyRewardPanelExists());
}

TEST_F(DailyReward, SwitchedOffThePanelRemovesItselfWhenItsComponentStarts) {
    // The menu shows the panel in its opening sequence; the component starts in the next
    // start phase and the panel is gone at the end of that frame, unseen.
    switchOff();
    Progress::SetLastCollect("2024-05-13");
    MainMenuScript& m = build();
    EXPECT_NE(m.dailyRewardPanel, nullptr);
    engine.Step(kFrame);
    EXPECT_EQ(engine.FindObjectIncludingInactive("DailyRewardPanel"), nullptr);
    EXPECT_FALSE(m.dailyRewardPanelExists());
    const int gems = Wallet::Current().Balance();
    m.HandleBackKey();
    EXPECT_EQ(Wallet::Current().Balance(), gems);
    EXPECT_FALSE(DailyChallangeScript::didCollect);
}

// The frame in which the panel removes itself still holds it: the back key collects then,
// and does not ask whether to quit.
TEST_F(DailyReward, SwitchedOffTheBackKeyInThePanelsLastFrameCollects) {
    switchOff();
    MainMenuScript& m = build();
    auto* d = m.dailyRewardPanel->GetComponent<DailyChallangeScript>();
    ASSERT_NE(d, nullptr);
    const int reward = d->rewards.at(0);
    const int gems = Wallet::Current().Balance();
    engine.input().QueueBack();
    engine.Step(kFrame);
    EXPECT_FALSE(m.exitMenu->activeSelf());
    EXPECT_TRUE(DailyChallangeScript::didCollect);
    EXPECT_EQ(Wallet::Current().Balance(), gems + reward);
    EXPECT_EQ(Progress::Gems(), gems + reward);
    EXPECT_EQ(engine.FindObjectIncludingInactive("DailyRewardPanel"), nullptr);
    // The panel is gone; so is its effect, and the next back key asks whether to quit.
    run(2.5);
    SceneObject* effect = engine.FindObjectIncludingInactive("DailyGemWonEffect");
    EXPECT_TRUE(!effect || !effect->activeInHierarchy());
    engine.input().QueueBack();
    engine.Step(kFrame);
    EXPECT_TRUE(m.exitMenu->activeSelf());
    EXPECT_EQ(Wallet::Current().Balance(), gems + reward);
}

// The reward as the player meets it: on home once a local day, from the day after the
// first start, paid from the table through its collect button. The fixture's clock reads
// 2024-05-14, 09:30 UTC.
class DailyRewardOnHome : public DailyReward {
  protected:
    // Starts the game on a save whose last collection was `lastCollect` ("" for none).
    MainMenuScript& startWith(const char* lastCollect, int currentReward = 0) {
        if (*lastCollect) Progress::SetLastCollect(lastCollect);
        Progress::SetCurrentReward(currentReward);
        MainMenuScript& m = build();
        run(0.2);
        return m;
    }
    std::string offered() {
        SceneObject* amount = find("DailyRewardPanel/Box/RewardDisplay");
        return shown("DailyRewardPanel") && amount ? amount->GetComponent<Text>()->text() : "";
    }
};

TEST_F(DailyRewardOnHome, AFreshSavesFirstDayHasNoneAndTheNextDayHasOne) {
    MainMenuScript& m = startWith("");
    EXPECT_EQ(offered(), "") << "the first start's five gems are the day's gift";
    EXPECT_FALSE(m.dailyRewardPanelExists());
    EXPECT_EQ(Progress::LastCollect(), DailyChallangeScript::Today());
    EXPECT_FALSE(DailyChallangeScript::DueToday());
    clock.Advance(TimeSpan::FromHours(24));
    EXPECT_TRUE(DailyChallangeScript::DueToday());
}

TEST_F(DailyRewardOnHome, ADayAlreadyCollectedShowsNone) {
    MainMenuScript& m = startWith("2024-05-14", 3);
    EXPECT_EQ(offered(), "");
    EXPECT_FALSE(m.dailyRewardPanelExists());
    const int gems = Wallet::Current().Balance();
    m.HandleBackKey();
    EXPECT_EQ(Wallet::Current().Balance(), gems) << "the back key asks whether to quit instead";
    EXPECT_TRUE(m.exitMenu->activeSelf());
}

TEST_F(DailyRewardOnHome, TheNextDaysRewardIsCollectedWithItsButton) {
    // The table is 1, 1, 2, 2, 3, 3, 5: the third day pays 2.
    MainMenuScript& m = startWith("2024-05-13", 2);
    EXPECT_EQ(offered(), "x2");
    const int before = Wallet::Current().Balance();
    ASSERT_TRUE(press("DailyRewardPanel/Box/CollectButton"));
    EXPECT_EQ(Wallet::Current().Balance(), before + 2);
    EXPECT_EQ(Progress::Gems(), before + 2) << "saved at once";
    EXPECT_EQ(Progress::CurrentReward(), 3);
    EXPECT_EQ(Progress::LastCollect(), "2024-05-14");
    EXPECT_FALSE(DailyChallangeScript::DueToday());
    ASSERT_FALSE(press("DailyRewardPanel/Box/CollectButton") &&
                 Wallet::Current().Balance() != before + 2)
        << "a second press pays nothing";
    run(2.2);
    EXPECT_FALSE(m.dailyRewardPanelExists()) << "gone after its effect";
    EXPECT_TRUE(m.mainMenu->activeInHierarchy());
}

TEST_F(DailyRewardOnHome, AnOlderSavesDayNameLeavesTheRewardDue) {
    startWith("Tuesday");
    EXPECT_EQ(offered(), "x1");
}

}  // namespace
}  // namespace sb::testing
