// One game per save: a second store on a save folder that a first one holds reads what is
// saved there and writes nothing, saying so; the lock goes with the process that held it,
// however that process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/sqlite_settings_store.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

TEST(OneGamePerSave, ASecondStoreOnTheSameSavePlaysOnItsProgressAndSavesNothing) {
    sb::testing::ScratchFolder folder;
    const auto path = folder.path() / "progress.db";
    SqliteSettingsStore first(path);
    first.SetInt("gems", 3);
    ASSERT_TRUE(first.Flush());

    LogCapture log;
    {
        SqliteSettingsStore second(path);
        EXPECT_TRUE(log.ContainsText("another game is playing on this save"))
            << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.ContainsText("progress will not be saved"));
        EXPECT_FALSE(second.IsPersistent());
        EXPECT_EQ(second.GetInt("gems"), 3) << "it plays on the saved progress";
        second.SetInt("gems", 0);
        EXPECT_FALSE(second.Flush());
    }
    first.SetInt("gems", 2);
    EXPECT_TRUE(first.Flush()) << "the first game goes on saving";
    EXPECT_TRUE(first.IsPersistent());
}

// A game killed (as a phone kills an app, or kill -9) leaves no lock behind.
TEST(OneGamePerSave, TheLockGoesWithAKilledGame) {
    sb::testing::ScratchFolder folder;
    const auto path = folder.path() / "progress.db";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        SqliteSettingsStore store(path);
        store.SetInt("gems", 4);
        const char ok = store.Flush() ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) _exit(1);
        for (;;) ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    {
        LogCapture log;
        SqliteSettingsStore meanwhile(path);
        EXPECT_FALSE(meanwhile.IsPersistent()) << "held by the other process";
        EXPECT_EQ(meanwhile.GetInt("gems"), 4);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    SqliteSettingsStore after(path);
    EXPECT_TRUE(after.IsPersistent());
    EXPECT_EQ(after.GetInt("gems"), 4);
    EXPECT_TRUE(FolderLock(folder.path()).busy()) << "now this store holds it";
}

}  // namespace
