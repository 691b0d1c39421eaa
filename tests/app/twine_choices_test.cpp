// A Twine story file played on its own, in the real main scene through its controls: a
// choice of more than three options as a list that scrolls, and links to web addresses
// that open the browser and leave the story where it is.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/services/browser.h"
#include "platform/services/recording_browser.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

constexpr const char* kStory = R"(:: Start
Narrator: Twelve roads. Which way?

[[Road 1]]
[[Road 2]]
[[Road 3]]
[[Road 4]]
[[Road 5]]
[[Road 6]]
[[Road 7]]
[[Road 8]]
[[Road 9]]
[[Road 10]]
[[Road 11]]
[[Last road->Road 12]]
[[Read about Twine|https://twinery.org]]

:: Road 1
Narrator: Snow.

:: Road 2
Narrator: Sand.

:: Road 3
Narrator: Rain.

:: Road 4
Narrator: Fog.

:: Road 5
Narrator: Wind.

:: Road 6
Narrator: Hail.

:: Road 7
Narrator: Dust.

:: Road 8
Narrator: Mud.

:: Road 9
Narrator: Ice.

:: Road 10
Narrator: Heat.

:: Road 11
Narrator: Dark.

:: Road 12
Narrator: Home at last. Thanks for playing.

[[Credits->https://twinery.org/cookbook]]
)";

class TwineChoices : public sb::testing::OwnStoryTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open(kStory, /*fileAlone=*/true));
        Browser::Install(&browser);  // after the session, which resets what the game keeps
        IntoChapter();
        session->Wait(2.0);
    }
    void TearDown() override { Browser::Install(nullptr); }
    static std::string at() { return ChapterScript::currentPassage->gameObject()->name(); }
    RecordingBrowser browser;
};

TEST_F(TwineChoices, EveryOptionOfAListIsChosenByItsNumberAndAWebLinkOpensTheBrowser) {
    ASSERT_EQ(at(), "Start");
    const std::string screen = session->Describe();
    EXPECT_NE(screen.find("option 12: Last road\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("option 13: Read about Twine (opens https://twinery.org)"),
              std::string::npos)
        << screen;

    // The last options lie below the list's edge, where a press finds nothing hidden.
    SceneObject* last = ChapterScript::currentPassage->options[11]->gameObject()->parent();
    const Vec3 below = last->position();
    EXPECT_NE(session->engine().ObjectAt({below.x, below.y}), last);

    // The web link opens the browser; the choice stays on the screen.
    ASSERT_TRUE(run("option 13"));
    EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://twinery.org"});
    EXPECT_EQ(at(), "Start");

    // option N scrolls the list to its option first, as a player would.
    ASSERT_TRUE(run("option 12"));
    EXPECT_EQ(at(), "Road 12");

    // An ending with a web link: its button opens the browser, a tap ends the chapter.
    session->Wait(3.0);
    ASSERT_TRUE(run("option 1"));
    EXPECT_EQ(browser.opened().back(), "https://twinery.org/cookbook");
    EXPECT_EQ(at(), "Road 12");
    ASSERT_TRUE(run("advance 3"));
    EXPECT_NE(session->output().find("the chapter ended at 'Road 12'"), std::string::npos)
        << session->output();
}

TEST_F(TwineChoices, EachOptionOfAListPlaysFromItsOwnNumber) {
    for (int n : {1, 6, 11}) {
        ASSERT_TRUE(run("go Start"));
        session->Wait(1.0);
        ASSERT_TRUE(run("option " + std::to_string(n)));
        EXPECT_EQ(at(), "Road " + std::to_string(n));
    }
}

}  // namespace
