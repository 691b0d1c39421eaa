// The loading screen: the count, the continue button, the start-up interstitial and the
// held-back switch to the main scene.
#include "menus/load_scene.h"

#include <gtest/gtest.h>

#include "app/loading_scene.h"
#include "app/play_session.h"
#include "menus/main_menu_script.h"
#include "menus/main_scene_fixture.h"

namespace sb::testing {
namespace {

class LoadingScreen : public MainSceneTest {
  protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        HostChannel::Install(&host);
        RegisterLoadingScene(engine);
    }
    LoadScene& open() {
        EXPECT_TRUE(engine.LoadScene(kLoadingSceneName));
        return *engine.FindObject("LoadScene")->GetComponent<LoadScene>();
    }
    bool continueShown() const { return shown("ContinueBtn"); }
    RecordingHostChannel host;
};

TEST(LoadScenePercent, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float counter;
        const char* label;
    };
    const Case cases[] = {{1.5f, "2%"}, {2.0f, "2%"},   {2.5f, "2%"},   {3.0f, "3%"},
                          {3.5f, "4%"}, {4.0f, "4%"},   {4.5f, "4%"},   {5.0f, "5%"},
                          {0.5f, "0%"}, {98.5f, "98%"}, {99.5f, "100%"}};
    for (const Case& k : cases) EXPECT_EQ(LoadScene::PercentLabel(k.counter), k.label) << k.counter;
}

TEST_F(LoadingScreen, CountsFrameByFrameAndShowsContinueInThe198thFrame) {
    LoadScene& load = open();
    EXPECT_EQ(host.methods().front(), "HideBanner");
    std::vector<std::string> labels;
    for (int frame = 1; frame <= 197; ++frame) {
        engine.Step(kFrame);
        labels.push_back(load.text->text());
        ASSERT_FALSE(continueShown()) << "frame " << frame;
    }
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 8),
              (std::vector<std::string>{"2%", "2%", "2%", "3%", "4%", "4%", "4%", "5%"}));
    EXPECT_EQ(labels.back(), "100%");
    EXPECT_FALSE(load.AdOk);
    engine.Step(kFrame);
    EXPECT_TRUE(continueShown());
    EXPECT_TRUE(load.AdOk);
    EXPECT_FALSE(shown("LoadingBar"));
    EXPECT_FALSE(shown("Percentage"));
    EXPECT_EQ(engine.sceneName(), kLoadingSceneName);
}

TEST_F(LoadingScreen, ContinueLetsTheMainSceneIn0Point6SecondsLater) {
    LogCapture log;
    open();
    for (int frame = 0; frame < 198; ++frame) engine.Step(kFrame);
    EXPECT_TRUE(log.Contains("Ienumerator"));
    EXPECT_TRUE(log.Contains("Ucitana scena"));
    // The main scene is loaded but held back however long the count takes.
    EXPECT_EQ(engine.sceneName(), kLoadingSceneName);
    MainMenuScript::firstEntry = false;
    host.Clear();

    ASSERT_TRUE(press("ContinueBtn"));
    EXPECT_EQ(host.methods(), std::vector<std::string>{"Corvina_Reklame_Start"});
    EXPECT_EQ(host.calls()[0].args, std::vector<std::string>{""});
    EXPECT_TRUE(MainMenuScript::firstEntry);
    EXPECT_TRUE(log.Contains("How many times"));
    EXPECT_TRUE(shown("BlackScreen"));
    EXPECT_FALSE(continueShown());

    // 0.5 s: still the loading screen; 0.65 s: the main scene.
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    EXPECT_EQ(engine.sceneName(), kLoadingSceneName);
    EXPECT_FALSE(log.Contains("Scene loaded"));
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    EXPECT_TRUE(log.Contains("Scene loaded"));
    EXPECT_EQ(engine.sceneName(), kMainSceneName);
    engine.Step(kFrame);
    ASSERT_NE(MainMenuScript::Instance, nullptr);
    EXPECT_TRUE(shown("MainMenuPanel"));
}

TEST_F(LoadingScreen, ARejectedInterstitialDoesNotStopTheSwitch) {
    open();
    for (int frame = 0; frame < 198; ++frame) engine.Step(kFrame);
    host.FailMethod("Corvina_Reklame_Start");
    ASSERT_TRUE(press("ContinueBtn"));
    run(1.0);
    EXPECT_EQ(engine.sceneName(), kMainSceneName);
}

// A session that opens on the loading screen, as the game does, goes on into the main
// scene through the player's commands.
TEST(LoadingScreenSession, ContinueAndWaitReachTheMainMenu) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.startOnLoadingScreen = true;
    PlaySession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(session.engine().sceneName(), kLoadingSceneName);
    std::string error;
    EXPECT_FALSE(session.Run("press Continue", error));
    ASSERT_TRUE(session.Run("wait 3", error)) << error;
    ASSERT_TRUE(session.Run("press Continue", error)) << error;
    // The start-up interstitial pauses the game; its close control is "X".
    ASSERT_TRUE(session.Run("press X", error)) << error;
    ASSERT_TRUE(session.Run("wait 1", error)) << error;
    EXPECT_EQ(session.engine().sceneName(), kMainSceneName);
    // The main menu's own interstitial would come back to back with the start-up one: it
    // is dropped, so the home screen shows at once.
    EXPECT_EQ(session.ScreenName(), "home");
    EXPECT_NE(session.Describe().find("Play"), std::string::npos) << session.Describe();
}

}  // namespace
}  // namespace sb::testing
