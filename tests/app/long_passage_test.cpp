// A passage too long for the text box, played in the real main scene through its
// controls: a page at a time, a tap for the next, a branch's options with its last page,
// and the whole text in the history.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

std::string longText(const std::string& word, int sentences) {
    std::string out;
    for (int i = 0; i < sentences; ++i)
        out += (i ? " " : "") + word + " " + std::to_string(i) +
               " walked along the river bank in the rain, counting the boats that broke loose.";
    return out;
}

class LongPassage : public sb::testing::OwnStoryTest {
  protected:
    void SetUp() override {
        story = ":: Start\nNarrator: " + longText("Anna", 30) + "\n\n[[Hall]]\n\n:: Hall\n" +
                "Narrator: " + longText("Ben", 20) + "\n\n[[Stay]]\n[[Leave]]\n\n" +
                ":: Stay\nNarrator: You stay.\n\n:: Leave\nNarrator: You leave.\n";
        ASSERT_NO_FATAL_FAILURE(Open(story));
        IntoChapter();
        session->Wait(2.0);
    }
    static PassagScript& node() { return *ChapterScript::currentPassage; }
    std::string story;
};

TEST_F(LongPassage, ATapTypesOutThePageThenTurnsToTheNextUntilTheLastMovesOn) {
    ASSERT_EQ(node().gameObject()->name(), "Start");
    const std::size_t pages = node().pages.size();
    ASSERT_GT(pages, 2u);
    std::string seen;
    for (std::size_t p = 0; p < pages; ++p) {
        EXPECT_EQ(node().page, p);
        EXPECT_NE(session->Describe().find("page: " + std::to_string(p + 1) + " of " +
                                           std::to_string(pages)),
                  std::string::npos)
            << session->Describe();
        ASSERT_TRUE(run("tap"));  // the page types out whole
        EXPECT_EQ(node().contentDisplay->text(), node().pages[p]);
        EXPECT_FALSE(node().animateText);
        seen += (seen.empty() ? "" : " ") + node().contentDisplay->text();
        ASSERT_TRUE(run("tap"));
    }
    EXPECT_EQ(seen, longText("Anna", 30)) << "every word shown once, in order";
    EXPECT_EQ(node().gameObject()->name(), "Hall");

    // A branch: its pages come at once, and its options only with the last one.
    ASSERT_GT(node().pages.size(), 1u);
    for (std::size_t p = 0; p + 1 < node().pages.size(); ++p) {
        EXPECT_EQ(session->Describe().find("option 1"), std::string::npos) << session->Describe();
        std::string error;
        EXPECT_FALSE(session->Run("option 1", error));
        ASSERT_TRUE(run("tap"));
    }
    EXPECT_NE(session->Describe().find("option 2: Leave"), std::string::npos)
        << session->Describe();

    // The history keeps each passage whole.
    ASSERT_TRUE(run("history"));
    EXPECT_NE(session->output().find(longText("Anna", 30)), std::string::npos) << session->output();
    EXPECT_NE(session->output().find(longText("Ben", 20)), std::string::npos);
    ASSERT_TRUE(run("option 2"));
    EXPECT_EQ(node().gameObject()->name(), "Leave");
}

TEST_F(LongPassage, AdvanceTurnsThePagesOnItsWayToTheEnd) {
    ASSERT_TRUE(run("advance 1000"));
    EXPECT_NE(session->output().find("the chapter ended at 'Stay'"), std::string::npos)
        << session->output();
}

}  // namespace
