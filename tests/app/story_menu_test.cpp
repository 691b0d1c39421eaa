// The in-story menu and the marker of a line that waits, played through the story
// screen's own controls.
#include <gtest/gtest.h>

#include <string>

#include "app/story_walk.h"
#include "menus/main_menu_script.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "playback/reading_screen.h"
#include "progress/reading_progress.h"

using namespace sb;

namespace {

class StoryMenu : public sb::testing::PlayedSceneTest {
  protected:
    // Chapter 1 started, its first line typed out.
    void SetUp() override {
        PlayedSceneTest::SetUp();
        run("press Play");
        run("press Play");
        s.Wait(4);
        ASSERT_EQ(s.ScreenName(), "story") << s.Describe();
        settleLine();
    }
    void settleLine() {
        for (int i = 0; i < 400 && !ReadingScreen::LineWaitsForTap(); ++i) s.Wait(0.05);
        s.Wait(0.05);  // the screen's next frame shows what the line does now
    }
    SceneObject* marker() { return ReadingScreen::Instance->waitMarker; }
};

TEST_F(StoryMenu, SettingsOpenOnTheReadingPageOverTheStoryAndCloseBackToIt) {
    const std::string before = s.Describe();
    struct Step {
        const char* command;
        const char* screen;
    };
    // Each way back: the page's back control, the back key, the panel's close control.
    for (const char* close : {"press BackButton", "back", "press CloseButton"}) {
        SCOPED_TRACE(close);
        run("press MenuButton");
        EXPECT_EQ(s.ScreenName(), "story menu");
        run("press SettingsButton");
        EXPECT_EQ(s.ScreenName(), "settings: reading");
        EXPECT_TRUE(Reading::StoryWaits()) << "the story waits under the settings";
        // A setting changed there is in force at once.
        run("press Value_captions");
        EXPECT_TRUE(ReadingProgress::Captions());
        ReadingProgress::SetCaptions(false);
        s.Wait(2);
        run(close);
        EXPECT_EQ(s.ScreenName(), "story");
        EXPECT_FALSE(Reading::StoryWaits());
        EXPECT_EQ(s.Describe().find("banner"), std::string::npos);
    }
    EXPECT_EQ(s.Describe(), before) << "the story is where it was";
}

TEST_F(StoryMenu, HomeGoesToTheHomeScreen) {
    run("press MenuButton");
    run("press HomeButton");
    s.Wait(2);
    EXPECT_EQ(s.ScreenName(), "home");
    MainMenuScript* m = MainMenuScript::Instance;
    EXPECT_FALSE(m->chapterMenu->activeSelf());
    EXPECT_TRUE(m->flareEffect->activeSelf());
    EXPECT_TRUE(m->mainMenuEffect->activeSelf());
    // Play opens the list on the chapter, as from any home screen.
    run("press Play");
    EXPECT_EQ(s.ScreenName(), "chapters");
}

TEST_F(StoryMenu, AMarkerShowsWhenALineWaitsForATap) {
    ASSERT_TRUE(ReadingScreen::LineWaitsForTap());
    EXPECT_TRUE(marker()->activeInHierarchy());
    // Over the text box, at its end corner.
    PassagScript* node = ChapterScript::currentPassage;
    SceneObject* box = node->contentDisplay->gameObject()->parent();
    EXPECT_GT(marker()->position().x, box->position().x);
    EXPECT_LT(marker()->position().y, box->position().y);

    run("tap");
    EXPECT_FALSE(marker()->activeInHierarchy()) << "hidden while the next line types";
    settleLine();
    EXPECT_TRUE(marker()->activeInHierarchy());
    run("press MenuButton");
    EXPECT_FALSE(marker()->activeInHierarchy()) << "the menu covers the story";
    run("press CloseButton");
    EXPECT_TRUE(marker()->activeInHierarchy());
}

TEST_F(StoryMenu, TheMarkerBobsUnlessMotionIsReduced) {
    for (bool reduced : {false, true}) {
        run(std::string("set reduced-motion ") + (reduced ? "on" : "off"));
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 40; ++i) {
            s.Wait(1.0 / 30);
            const float y = marker()->position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        if (reduced)
            EXPECT_EQ(high - low, 0.0f) << "still with reduced motion";
        else
            EXPECT_GT(high - low, 4.0f) << "a gentle bob";
    }
}

}  // namespace
