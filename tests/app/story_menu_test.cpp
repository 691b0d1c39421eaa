// The in-story menu and the marker of a line that waits, played through the story
// screen's own controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/story_walk.h"
#include "menus/main_menu_script.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "playback/reading_screen.h"
#include "progress/reading_progress.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

// Plays chapter 1 up to its first waiting line and works the story menu, the settings, the history
// panel and the wait marker from there. Commands go through run, and results are read from the
// session's description and from ReadingScreen's statics. Lines take time to type, so settleLine
// comes before steps that need a line waiting for its tap. The history fixture adds opening the
// panel through the menu.
class StoryMenu : public sb::testing::PlayedSceneTest {
  protected:
    // Chapter 1 started, its first line typed out.
    void SetUp() override {
        PlayedSceneTest::SetUp();
        run("press Play");
        run("press Play");
        // Long enough for the splash between places to pass before the story screen is expected.
        s.Wait(4);
        // A fatal failure in SetUp keeps the test body from running on the wrong screen.
        ASSERT_EQ(s.ScreenName(), "story") << s.Describe();
        settleLine();
    }
    // Polls for up to 400 * 0.05 = 20 seconds of game time. It reports nothing when the time runs
    // out, so a test that depends on the waiting line asserts it.
    void settleLine() {
        for (int i = 0; i < 400 && !ReadingScreen::LineWaitsForTap(); ++i) s.Wait(0.05);
        s.Wait(0.05);  // the screen's next frame shows what the line does now
    }
    SceneObject* marker() { return ReadingScreen::Instance->waitMarker; }
};

TEST_F(StoryMenu, SettingsOpenOnTheReadingPageOverTheStoryAndCloseBackToIt) {
    // The full description is kept, so the comparison at the end also notices a changed line or
    // control.
    const std::string before = s.Describe();
    struct Step {
        const char* command;
        const char* screen;
    };
    // Each way back: the page's back control, the back key, the panel's close control.
    for (const char* close : {"press BackButton", "back", "press CloseButton"}) {
        // Adds the way back being tried to the message of any failure in this round.
        SCOPED_TRACE(close);
        run("press MenuButton");
        EXPECT_EQ(s.ScreenName(), "story menu");
        run("press SettingsButton");
        EXPECT_EQ(s.ScreenName(), "settings: reading");
        EXPECT_TRUE(Reading::StoryWaits()) << "the story waits under the settings";
        // A setting changed there is in force at once.
        run("press Value_captions");
        EXPECT_TRUE(ReadingProgress::Captions());
        // Switched off again so that the next round also sees the press turn captions on.
        ReadingProgress::SetCaptions(false);
        // Gives a story that did not really wait the time to move on, which the final comparison
        // would show.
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
    // The screen's name would not tell whether the chapter list or an effect was left in the wrong
    // state, so they are checked directly.
    EXPECT_FALSE(m->chapterMenu->activeSelf());
    EXPECT_TRUE(m->flareEffect->activeSelf());
    EXPECT_TRUE(m->mainMenuEffect->activeSelf());
    // Play opens the list on the chapter, as from any home screen.
    run("press Play");
    EXPECT_EQ(s.ScreenName(), "chapters");
}

TEST_F(StoryMenu, AMarkerShowsWhenALineWaitsForATap) {
    // settleLine may have given up, so the starting point is confirmed first.
    ASSERT_TRUE(ReadingScreen::LineWaitsForTap());
    EXPECT_TRUE(marker()->activeInHierarchy());
    // Over the text box, at its end corner.
    PassagScript* node = ChapterScript::currentPassage;
    SceneObject* box = node->contentDisplay->gameObject()->parent();
    // Positions are centres and y grows upwards, so the marker must be right of the box's middle
    // and below it.
    EXPECT_GT(marker()->position().x, box->position().x);
    EXPECT_LT(marker()->position().y, box->position().y);

    run("tap");
    // Checked straight after the tap, with no settling, because the marker returns once the new
    // line is typed out.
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
        // Start values beyond any real position, so the first sample sets both.
        float low = 1e9f, high = -1e9f;
        // 40 steps of 1/30 second watch the marker for about 1.3 seconds.
        for (int i = 0; i < 40; ++i) {
            s.Wait(1.0 / 30);
            const float y = marker()->position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // With reduced motion the height must not change at all, so no tolerance is given;
        // otherwise the range must exceed 4 units.
        if (reduced)
            EXPECT_EQ(high - low, 0.0f) << "still with reduced motion";
        else
            EXPECT_GT(high - low, 4.0f) << "a gentle bob";
    }
}

}  // namespace

namespace {

class StoryHistory : public StoryMenu {
  protected:
    ScrollRect* view() { return ReadingScreen::Instance->historyView; }
    void openHistory() {
        run("press MenuButton");
        run("press HistoryButton");
        s.Wait(0.1);
    }
};

}  // namespace

TEST_F(StoryHistory, AChosenOptionIsListedAsTheHeroinesOwnLine) {
    run("go CrashCold");
    settleLine();
    run("tap");
    settleLine();
    PassagScript* branch = ChapterScript::currentPassage;
    ASSERT_TRUE(branch->optionsHolder && branch->optionsHolder->activeInHierarchy())
        << s.Describe();
    // Read before the option is taken, since the story then moves on to another passage.
    const std::string label = branch->options[0]->text();
    run("option 1");
    s.Wait(1);
    const std::vector<ReadingScreen::Line> lines = ReadingScreen::HistoryLines();
    auto chosen = std::find_if(lines.begin(), lines.end(),
                               [](const ReadingScreen::Line& l) { return l.chosen; });
    ASSERT_NE(chosen, lines.end());
    EXPECT_EQ(chosen->speaker, "Emma");
    EXPECT_EQ(chosen->text, label);
    // Yields an empty string when the chosen line is the last one, which fails the comparison; any
    // later line gives "after".
    EXPECT_EQ(chosen + 1 == lines.end() ? std::string() : std::string("after"), "after")
        << "the lines that followed the choice come after it";
    std::string error;
    // The command writes the history to the session's output as "speaker: text".
    ASSERT_TRUE(s.Run("history", error));
    EXPECT_NE(s.output().find("Emma: " + label), std::string::npos) << s.output();
}

TEST_F(StoryHistory, TheWheelAndTheKeysScrollItAndTheBarShowsWhere) {
    // Read on until the lines are more than the view holds.
    for (int i = 0; i < 400 && ReadingScreen::HistoryLines().size() < 9; ++i) {
        sb::testing::closeAds(s);
        if (ReadingScreen::LineWaitsForTap())
            run("tap");
        else
            s.Wait(0.1);
    }
    settleLine();
    openHistory();
    ASSERT_TRUE(ReadingScreen::Instance->historyPanel->activeInHierarchy());
    SceneObject* bar = ReadingScreen::Instance->historyBar;
    SceneObject* thumb = ReadingScreen::Instance->historyThumb;
    // The premise of all the scrolling below: with content no taller than the view there would be
    // nowhere to move.
    ASSERT_GT(view()->content->size().y, view()->gameObject()->size().y) << "more than fits";
    EXPECT_TRUE(bar->activeInHierarchy());
    // Position 0 is the bottom, with the newest line, and 1 is the top, with the oldest.
    EXPECT_FLOAT_EQ(view()->verticalNormalizedPosition(), 0) << "it opens on the newest";
    EXPECT_LT(thumb->localPosition().y, 0) << "the thumb at the bottom";

    struct Step {
        const char* command;
        const char* expect;  // "up", "top", "down", "bottom"
    };
    float last = 0;
    // Run in order, each compared with the position before it: from 0 up a little, to 1, just
    // below 1, and back to 0. The steps of 1000 go far past the ends to show that the position
    // stops there.
    for (Step step : {Step{"scroll 3", "up"}, Step{"scroll 1000", "top"}, Step{"scroll -1", "down"},
                      Step{"scroll -1000", "bottom"}}) {
        run(step.command);
        const float at = view()->verticalNormalizedPosition();
        const std::string e = step.expect;
        if (e == "up") {
            EXPECT_GT(at, last) << step.command;
        }
        if (e == "down") {
            EXPECT_LT(at, last) << step.command;
        }
        if (e == "top") {
            EXPECT_FLOAT_EQ(at, 1) << step.command;
            EXPECT_GT(thumb->localPosition().y, 0) << "the thumb at the top";
            // The first entry whole: its top at the view's top, under the title's cover.
            SceneObject* first = view()->content->Find("Line0");
            ASSERT_NE(first, nullptr);
            // A position is the object's centre, so half the height is added: a centre at 900 with
            // height 600 has its top at 1200.
            const float viewTop =
                view()->gameObject()->position().y + view()->gameObject()->size().y / 2;
            EXPECT_NEAR(first->position().y + first->size().y / 2, viewTop, 1.0f);
        }
        if (e == "bottom") {
            EXPECT_FLOAT_EQ(at, 0) << step.command;
        }
        last = at;
    }
}

TEST_F(StoryHistory, ABarOnlyWhenTheLinesDoNotFit) {
    openHistory();
    EXPECT_FALSE(ReadingScreen::Instance->historyBar->activeInHierarchy());
    // With nothing to scroll, the wheel must leave the position at 0.
    run("scroll 5");
    EXPECT_FLOAT_EQ(view()->verticalNormalizedPosition(), 0);
}
