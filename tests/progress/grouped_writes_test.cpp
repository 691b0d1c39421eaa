// Grouped writes: the flushes asked for inside a group become one, at its end.
#include <gtest/gtest.h>

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "support/memory_store_test.h"

namespace sb {
namespace {

class GroupedWritesTest : public sb::testing::MemoryStoreTest {};

TEST_F(GroupedWritesTest, NestedGroupsSaveEverythingInOneFlushAtTheOutermostEnd) {
    {
        GroupedWrites outer;
        Progress::SetGems(4);
        Progress::Flush();
        {
            GroupedWrites inner;
            Progress::SetChapterUnlocked(2);
            Progress::Flush();
        }
        EXPECT_EQ(store.FlushCount(), 0);
        Progress::SetChapterBought(2);
        store.DiscardPending();  // an abrupt end inside the group: nothing of it is saved
        EXPECT_FALSE(Progress::HasGems());
        EXPECT_FALSE(Progress::ChapterUnlocked(2));
        Progress::SetGems(4);
        Progress::SetChapterUnlocked(2);
    }
    EXPECT_EQ(store.FlushCount(), 1);
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), 4);
    EXPECT_TRUE(Progress::ChapterUnlocked(2));
}

TEST_F(GroupedWritesTest, AGroupWhoseFlushFailsKeepsItsWritesForTheNextFlush) {
    store.SetFlushFails(true);
    {
        GroupedWrites group;
        Progress::SetGems(9);
        Progress::SetChapterBought(3);
    }
    EXPECT_TRUE(store.HasPendingWrites());
    store.SetFlushFails(false);
    EXPECT_TRUE(Progress::Flush());
    store.DiscardPending();
    EXPECT_EQ(Progress::Gems(), 9);
    EXPECT_TRUE(Progress::ChapterBought(3));
}

}  // namespace
}  // namespace sb
