// The wallet: what a fresh install starts with, spending only what it holds, earning within
// the int's range, and every change saved inside the grouped writes around it.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "support/memory_store_test.h"

namespace sb {
namespace {

// Checks a wallet against the in-memory store its base fixture supplies. A test sets a balance, or
// loads one, and then spends or earns. The outcome is read from the wallet, from the gems Progress
// reads back, and from the store's flush count, which tells one grouped save from several.
class WalletTest : public sb::testing::MemoryStoreTest {
  protected:
    Wallet wallet;
};

TEST_F(WalletTest, AFreshInstallStartsWithItsGemsSavedAndASaveKeepsItsOwn) {
    wallet.Load(5);
    EXPECT_EQ(wallet.Balance(), 5);
    EXPECT_EQ(store.FlushCount(), 1);
    // Changes the saved amount behind the wallet, so the second Load must take 12 from the save
    // and not the 5 offered to a fresh install.
    Progress::SetGems(12);
    wallet.Load(5);
    EXPECT_EQ(wallet.Balance(), 12);
}

TEST_F(WalletTest, SpendsOnlyWhatItHolds) {
    struct Case {
        int balance, price;
        bool spent;
        int after, shortOf;
    };
    for (const Case c : {Case{3, 3, true, 0, 0}, Case{5, 2, true, 3, 0}, Case{2, 3, false, 2, 1},
                         Case{0, 1, false, 0, 1}, Case{4, -1, false, 4, 0}}) {
        // Drops the gems an earlier row saved; HasGems() below then speaks for this row's Spend
        // alone. It also relies on SetBalance not saving.
        store.Clear();
        wallet.SetBalance(c.balance);
        EXPECT_EQ(wallet.ShortOf(c.price), c.shortOf) << c.balance << " " << c.price;
        EXPECT_EQ(wallet.Spend(c.price), c.spent) << c.balance << " " << c.price;
        EXPECT_EQ(wallet.Balance(), c.after);
        EXPECT_EQ(Progress::HasGems(), c.spent) << "saved only when spent";
        if (c.spent) {
            EXPECT_EQ(Progress::Gems(), c.after);
        }
    }
}

TEST_F(WalletTest, EarningStopsAtTheLargestIntAndTellsTheCounter) {
    int told = -1;
    wallet.changed = [&told](int balance) { told = balance; };
    // One below the limit: adding 5 plainly would overflow, so Earn has to stop 4 short of the
    // full amount.
    wallet.SetBalance(std::numeric_limits<int>::max() - 1);
    wallet.Earn(5);
    EXPECT_EQ(wallet.Balance(), std::numeric_limits<int>::max());
    EXPECT_EQ(told, std::numeric_limits<int>::max());
    EXPECT_EQ(Progress::Gems(), std::numeric_limits<int>::max());
}

TEST_F(WalletTest, AChangeInsideAGroupIsSavedWithTheGroup) {
    wallet.SetBalance(4);
    {
        // The group saves when it goes out of scope, hence no flush inside the braces and one
        // after them.
        GroupedWrites purchase;
        ASSERT_TRUE(wallet.Spend(3));
        Progress::SetChapterBought(2);
        EXPECT_EQ(store.FlushCount(), 0);
    }
    EXPECT_EQ(store.FlushCount(), 1);
    EXPECT_EQ(Progress::Gems(), 1);
    EXPECT_TRUE(Progress::ChapterBought(2));
}

}  // namespace
}  // namespace sb
