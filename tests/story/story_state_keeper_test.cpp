// The story state kept by a chapter run: the state before the shown passage is had again
// exactly, with what the passage set taken back and its visit undone, also when the history
// is full and showing a passage pushed its oldest name out; the resume point saves that state.
#include <gtest/gtest.h>

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/progress.h"
#include "story/story_state_keeper.h"
#include "support/memory_store_test.h"

namespace sb {
namespace {

class StoryStateKeeperTest : public sb::testing::MemoryStoreTest {
  protected:
    void SetUp() override {
        MemoryStoreTest::SetUp();
        keeper.Begin(0);
    }
    StoryStateKeeper keeper;
};

TEST_F(StoryStateKeeperTest, GoingBackBeforeAPassageUndoesItsVisitAndWhatItSet) {
    struct Case {
        const char* name;
        std::size_t historyBefore;  // names already in the history
    };
    for (const Case& c : {Case{"a short history", 3},
                          Case{"a full history, whose oldest name the passage pushes out",
                               StoryState::kHistoryLimit}}) {
        SCOPED_TRACE(c.name);
        keeper.Begin(0);
        for (std::size_t i = 0; i < c.historyBefore; ++i) keeper.Shown("P" + std::to_string(i));
        keeper.Live().Set("gift", StoryValue::Text("scarf"));
        const StoryState before = keeper.Live();

        keeper.Shown("Again");
        keeper.Live().Set("gift", StoryValue::Text("ring"));
        keeper.Live().Set("met", StoryValue::Number(1));
        keeper.SaveWithResumePoint(0);
        std::string error;
        auto saved = StoryState::FromText(Progress::StoryStateAtResume(0), error);
        ASSERT_TRUE(saved) << error;
        EXPECT_TRUE(*saved == before);

        keeper.BackToBeforePassage();
        EXPECT_TRUE(keeper.Live() == before);
        // Going back twice is going back once.
        keeper.BackToBeforePassage();
        EXPECT_TRUE(keeper.Live() == before);
        EXPECT_EQ(keeper.Live().Visits("Again"), 0);
    }
}

}  // namespace
}  // namespace sb
