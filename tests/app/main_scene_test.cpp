// The assembled main scene played through its controls: every panel the menus name is
// there, a chapter starts, continues and restarts from its template, and going home
// returns to the chapter list.
#include <set>

#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_scene_fixture.h"
#include "menus/rating_prompt.h"
#include "menus/social_rewards.h"
#include "story/chapter_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"

namespace sb::testing {
namespace {

using MainScene = MainSceneTest;

TEST_F(MainScene, EveryPanelTheMenuNamesIsInTheScene) {
    Progress::SetLastCollect("2024-05-13");  // a daily reward is due: its panel stays
    MainMenuScript& m = build();
    for (SceneObject* o : {m.mainMenu,
                           m.settingsMenu,
                           m.languagesMenu,
                           m.infoMenu,
                           m.chapterMenu,
                           m.gameMenu,
                           m.optionsPanel,
                           m.rating->rateMenu,
                           m.exitMenu,
                           m.dropdownMenu,
                           m.changeroomButton,
                           m.mainMenuEffect,
                           m.flareEffect,
                           m.debugMenu,
                           m.shop->shopPanel,
                           m.shop->watchVideoButtonShop,
                           m.shop->askToWatchVideo,
                           m.shop->videoFinished,
                           m.shop->videoNotFinished,
                           m.social->afterRateOrLikeReward,
                           m.social->facebookGemIndicator,
                           m.social->instaGemIndicator,
                           m.shop->animatedGem,
                           m.chapters->chapterDoneMenu,
                           m.chapters->timerPanel})
        EXPECT_NE(o, nullptr);
    EXPECT_NE(m.shop->gemDisplay, nullptr);
    EXPECT_NE(m.shop->watchVideoButton, nullptr);
    EXPECT_NE(m.splashAnimator, nullptr);
    EXPECT_NE(m.chapters->chapIconDisplay, nullptr);
    EXPECT_NE(m.chapters->timerPanelChapterDisplay, nullptr);
    EXPECT_NE(m.chapters->chapterPriceDisplay, nullptr);
    EXPECT_NE(m.chapters->chapterUnlockTimeDisplay, nullptr);
    EXPECT_NE(m.debugText, nullptr);
    ASSERT_EQ(m.chapters->chapterButtons.size(), 15u);
    for (int i = 0; i < 14; ++i) {
        SceneObject* b = m.chapters->chapterButtons[i];
        EXPECT_EQ(b->name(), "Chapter" + std::to_string(i + 1));
        for (const char* part : {"Lock", "Play", "Timer"})
            EXPECT_NE(b->Find(part), nullptr) << part;
        EXPECT_NE(b->Find("Timer")->GetChild(0)->GetComponent<Text>(), nullptr);
    }
    EXPECT_EQ(m.chapters->chapterButtons[14]->name(), "ComingSoon");
    for (const char* name : {"ChangeRoom", "DailyRewardPanel", "MainMenuNativeAd",
                             "SettingsNativeAd", "ShopNativeAd", "NotAvailablePanel"})
        EXPECT_NE(find(name), nullptr) << name;
    EXPECT_EQ(ChapterControl::Instance->chapterIcons.size(), 14u);
    EXPECT_GT(ChapterControl::Instance->chapterGemPrice, 0);
    // The home screen shows; the debug menu does not.
    EXPECT_TRUE(m.mainMenu->activeSelf());
    EXPECT_FALSE(m.debugMenu->activeSelf());
}

TEST_F(MainScene, StartsWithoutMissingResources) {
    LogCapture log;
    build();
    run(2);
    EXPECT_FALSE(log.ContainsText("missing resource"));
}

// What the chapter list reads, in every language: a title of its own for each chapter, and
// a lock that says what opens it.
TEST_F(MainScene, EveryChapterHasItsOwnTitleInEveryLanguage) {
    MainMenuScript& m = build();
    run(1.6);
    m.rating->rateMenu->SetActive(false);
    ASSERT_TRUE(press("MainMenuPanel/PlayButton"));
    EXPECT_EQ(chapterButton(0)->Find("Title")->GetComponent<Text>()->text(), "Welcome to Boston");
    ASSERT_TRUE(press("ChapterMenu/NextButton"));
    EXPECT_EQ(chapterButton(1)->Find("Lock/HintBox/Hint")->GetComponent<Text>()->text(),
              "Finish the previous chapter to open this one");
    ASSERT_TRUE(press("ChapterMenu/CloseChaptersButton"));
    for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(press("MainMenuPanel/SettingsButton"));
        ASSERT_TRUE(press("SettingsMenu/Box/LanguageButton"));
        // The list shows five rows at a time: it is scrolled to the row, as a player would.
        const std::string row = std::string("Language_local_") + code;
        for (int i = 0; i < 6; ++i) {
            press("ListUp");
            run(1);
        }
        bool chosen = press(row);
        for (int i = 0; i < 6 && !chosen; ++i) {
            press("ListDown");
            run(1);
            chosen = press(row);
        }
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(press("SettingsMenu/Box/CloseButton"));
        ASSERT_TRUE(press("MainMenuPanel/PlayButton"));
        std::set<std::string> titles;
        for (int i = 0; i < 14; ++i) {
            if (i > 0) {
                ASSERT_TRUE(press("ChapterMenu/NextButton"));
            }
            const std::string title = chapterButton(i)->Find("Title")->GetComponent<Text>()->text();
            EXPECT_TRUE(titles.insert(title).second) << "chapter " << i + 1 << ": " << title;
        }
        for (int i = 0; i < 14; ++i) ASSERT_TRUE(press("ChapterMenu/PreviousButton"));
        ASSERT_TRUE(press("ChapterMenu/CloseChaptersButton"));
    }
}

TEST_F(MainScene, IsRegisteredUnderItsName) {
    RegisterMainScene(engine);
    ASSERT_TRUE(engine.LoadScene(kMainSceneName));
    engine.Step(kFrame);
    ASSERT_NE(MainMenuScript::Instance, nullptr);
    EXPECT_EQ(engine.sceneName(), "mainScene");
}

TEST_F(MainScene, PlayingTheFirstChapterFromItsButton) {
    MainMenuScript& m = build();
    ASSERT_TRUE(press("PlayButton"));
    EXPECT_TRUE(m.chapterMenu->activeSelf());
    ASSERT_TRUE(press(chapterButton(0)->Find("Play")));
    SceneObject* chapter = ChapterControl::Instance->currentChapter;
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->name(), "enChapter1");
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
    // The first passage has begun to play.
    ASSERT_NE(ChapterScript::Instance, nullptr);
    EXPECT_NE(ChapterScript::currentPassage, nullptr);
    run(1.4);
    EXPECT_FALSE(m.gameMenu->activeSelf());
    run(0.2);
    EXPECT_TRUE(m.gameMenu->activeSelf());
    EXPECT_FALSE(m.mainMenu->activeSelf());
    EXPECT_FALSE(m.chapterMenu->activeSelf());

    m.GoHome();
    engine.Step(kFrame);
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
    EXPECT_EQ(ChapterScript::Instance, nullptr);
    EXPECT_TRUE(m.chapterMenu->activeSelf());
    EXPECT_FALSE(m.gameMenu->activeSelf());
}

TEST_F(MainScene, ResumePointDecidesBetweenStartingOverAndTheContinuePanel) {
    MainMenuScript& m = build();
    for (const char* none : {"", "Start", "start", "chapterend"}) {
        Progress::SetLastPlayedPassage(0, none);
        ChapterControl::Instance->StartChapter(0);
        EXPECT_FALSE(m.optionsPanel->activeSelf()) << none;
        EXPECT_NE(ChapterControl::Instance->currentChapter, nullptr) << none;
        ChapterControl::Instance->CloseChapter();
        engine.Step(kFrame);
    }
    ChapterControl::Instance->StartChapter(0);
    SceneObject* second = ChapterControl::Instance->currentChapter;
    ASSERT_NE(second, nullptr);
    const std::string passage = second->GetChild(second->childCount() / 2)->name();
    ChapterControl::Instance->CloseChapter();
    engine.Step(kFrame);

    run(3.5);  // the splash of the start before is gone

    Progress::SetLastPlayedPassage(0, passage);
    ChapterControl::Instance->StartChapter(0);
    EXPECT_TRUE(m.optionsPanel->activeSelf());
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
    ASSERT_TRUE(press("OptionsPanel/Box/ContinueButton"));
    SceneObject* live = ChapterControl::Instance->currentChapter;
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->Find(passage)->activeSelf());
    EXPECT_EQ(Progress::LastPlayedPassage(0), passage);
}

TEST_F(MainScene, ResumePointTheChapterLacksStartsItOver) {
    build();
    Progress::SetLastPlayedPassage(0, "NoSuchPassage");
    LogCapture log;
    ChapterControl::Instance->StartChapter(0);
    ChapterControl::Instance->ContinueChapter();
    ASSERT_NE(ChapterScript::Instance, nullptr);
    EXPECT_TRUE(log.Contains("calling startover"));
    EXPECT_NE(ChapterScript::currentPassage, nullptr);
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
    EXPECT_TRUE(log.ContainsText("NoSuchPassage"));
}

TEST_F(MainScene, FirstChapterNeverWaits) {
    build();
    chapterButton(0)->Find("Timer")->SetActive(true);
    ChapterControl::Instance->StartChapter(0);
    EXPECT_FALSE(shown("TimerPanel"));
    EXPECT_NE(ChapterControl::Instance->currentChapter, nullptr);
}

TEST_F(MainScene, TemplatePathsFollowTheStoredLanguage) {
    struct Case {
        const char* stored;
        int index;
        const char* path;
    };
    const Case cases[] = {{"local_en", 0, "Chapters/local_en/enChapter1"},
                          {"local_de", 13, "Chapters/local_de/deChapter14"},
                          {"xx", 0, "Chapters/xx/xxChapter1"}};
    for (const Case& c : cases) EXPECT_EQ(ChapterControl::ChapterPath(c.stored, c.index), c.path);
}

TEST_F(MainScene, LanguageSwapLoadsTheOtherTemplatesOnce) {
    build();
    ChapterControl& cc = *ChapterControl::Instance;
    EXPECT_EQ(cc.currentLngForChapters, "local_en");
    Progress::SetUsedLanguage("local_de");
    cc.SwapChapters();
    EXPECT_EQ(cc.currentLngForChapters, "local_de");
    auto first = cc.importedChapters.chapters[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "deChapter1");
    cc.SwapChapters();  // same language: nothing reloaded
    EXPECT_EQ(cc.importedChapters.chapters[0], first);
}

TEST_F(MainScene, ChapterWithoutTemplateSaysSoAndStartsNothing) {
    build();
    Progress::SetUsedLanguage("local_xx");
    ChapterControl::Instance->StartChapter(0);
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
    EXPECT_TRUE(shown("NotAvailablePanel"));
    run(2.0);
    EXPECT_FALSE(MainMenuScript::Instance->gameMenu->activeSelf());
}

TEST_F(MainScene, ChapterIndexOutOfRangeIsLogged) {
    build();
    LogCapture log;
    ChapterControl::Instance->StartChapter(14);
    ChapterControl::Instance->StartChapter(-1);
    MainMenuScript::Instance->chapters->ProcessChapterIndex(99);
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
    EXPECT_GE(log.lines().size(), 3u);
}

TEST_F(MainScene, DebugJumpPlaysThePassageNamedChapterend) {
    build();
    ChapterControl::Instance->StartChapter(0);
    SceneObject* chapter = ChapterControl::Instance->currentChapter;
    SceneObject* end = chapter->GetChild(chapter->childCount() - 1);
    end->SetName("chapterend");
    MainMenuScript::Instance->chapters->FinishChapter();
    EXPECT_TRUE(end->activeSelf() ||
                ChapterScript::currentPassage == end->GetComponent<PassagScript>());

    ChapterControl::Instance->CloseChapter();
    engine.Step(kFrame);
    LogCapture log;
    MainMenuScript::Instance->chapters->FinishChapter();
    EXPECT_TRUE(log.ContainsText("FinishChapter"));
}

}  // namespace
}  // namespace sb::testing
