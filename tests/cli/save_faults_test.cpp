// What a save folder may hold that the game did not put there, met by `stagebook play` as
// a player meets it: each case ends with a line saying what is wrong, the game plays on,
// and no progress is lost, invented, or written where it does not belong.
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/folder_lock.h"
#include "support/command_run.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using sb::testing::ScratchFolder;

void exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A store laid out as the game's, holding a balance of 2 gems.
void writeStore(const fs::path& file, const std::string& gems = "2") {
    exec(file,
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "INSERT INTO settings VALUES ('gems', " +
             gems + "), ('numberOfStarts', 1), ('UsedLanguage', 'local_en');");
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Fault {
    const char* name;
    // Lays the fault out in the save folder (and beside it, in `outside`); what it returns
    // lives while the game runs.
    std::function<std::shared_ptr<void>(const fs::path& save, const fs::path& outside)> make;
    const char* said;  // part of what the game says
    const char* gems;  // the balance the game plays with
    // What must hold afterwards, beyond the stored balance being kept.
    std::function<void(const fs::path& save, const fs::path& outside)> after;
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class SaveFolderFault : public ::testing::TestWithParam<Fault> {};

TEST_P(SaveFolderFault, IsSaidAndThePlayGoesOnWithoutLosingProgress) {
    ScratchFolder save, outside, script;
    const Fault& f = GetParam();
    std::shared_ptr<void> held = f.make(save.path(), outside.path());
    const fs::path commands = script.Write("play.txt", "press X\n");
    // A game that waited on the fault would never end: the time limit makes it a failure.
    if (std::string(f.name) == "AReadOnlySaveFolder" && ::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    const sb::testing::CommandRun r = sb::testing::RunStagebook(
        "play --headless --script '" + commands.string() + "' --save '" + save.str() + "'", 60);
    held.reset();
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(f.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string("gems: ") + f.gems + "\n"), std::string::npos) << r.output;
    if (f.after) f.after(save.path(), outside.path());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFolderFault,
    ::testing::Values(
        Fault{"AnotherGameOnTheSave",
              [](const fs::path& save, const fs::path&) -> std::shared_ptr<void> {
                  writeStore(save / "progress.db");
                  std::ofstream(save / "stagebook.log") << "the other game's log\n";
                  return std::make_shared<sb::FolderLock>(save);
              },
              "another game is playing on this save", "2",
              [](const fs::path& save, const fs::path&) {
                  EXPECT_EQ(readBytes(save / "stagebook.log"), "the other game's log\n");
                  EXPECT_FALSE(fs::exists(save / "stagebook.log.1"));
              }},
        Fault{"AHardLinkAtTheStore",
              [](const fs::path& save, const fs::path& outside) -> std::shared_ptr<void> {
                  writeStore(outside / "other.db");
                  ::chmod((outside / "other.db").c_str(), 0644);
                  fs::create_hard_link(outside / "other.db", save / "progress.db");
                  return nullptr;
              },
              "a hard link to another file, which the store never writes through", "5",
              [](const fs::path&, const fs::path& outside) {
                  struct stat st {};
                  ::stat((outside / "other.db").c_str(), &st);
                  EXPECT_EQ(st.st_mode & 07777, 0644u) << "the other file's mode is its own";
                  EXPECT_FALSE(fs::exists(outside / "other.db-wal"));
              }},
        Fault{"AHardLinkAtTheLog",
              [](const fs::path& save, const fs::path& outside) -> std::shared_ptr<void> {
                  std::ofstream(outside / "notes.txt") << "someone's notes\n";
                  fs::create_hard_link(outside / "notes.txt", save / "stagebook.log");
                  // The last run's log cannot be replaced, so the link stays in place.
                  fs::create_directories(save / "stagebook.log.1" / "full");
                  return nullptr;
              },
              "a hard link to another file, which the log never writes through", "5",
              [](const fs::path&, const fs::path& outside) {
                  EXPECT_EQ(readBytes(outside / "notes.txt"), "someone's notes\n");
              }},
        Fault{"AFifoAtTheLog",
              [](const fs::path& save, const fs::path&) -> std::shared_ptr<void> {
                  ::mkfifo((save / "stagebook.log").c_str(), 0600);
                  fs::create_directories(save / "stagebook.log.1" / "full");
                  return nullptr;
              },
              "not a regular file",
              "5",
              {}},
        Fault{"TextWhereTheBalanceIsKept",
              [](const fs::path& save, const fs::path&) -> std::shared_ptr<void> {
                  writeStore(save / "progress.db", "'abc'");
                  return nullptr;
              },
              "\"gems\" holds \"abc\", which is no number; read as 0",
              "0",
              {}},
        Fault{"AReadOnlySaveFolder",
              [](const fs::path& save, const fs::path&) -> std::shared_ptr<void> {
                  writeStore(save / "progress.db");
                  ::chmod(save.c_str(), 0500);
                  return std::shared_ptr<void>(nullptr,
                                               [save](void*) { ::chmod(save.c_str(), 0700); });
              },
              "is read-only (or its folder is): the progress in it is played on; progress will "
              "not be saved",
              "2",
              [](const fs::path& save, const fs::path&) {
                  ::chmod(save.c_str(), 0700);
                  EXPECT_FALSE(fs::exists(save / "progress.db-wal"));
              }}),
    [](const auto& info) { return std::string(info.param.name); });

// The commands that only read the story (check, explore, map) never open a save: they run
// while a game holds the player's own.
TEST(SaveFolderHeldByAGame, CommandsThatOnlyReadRunAsUsual) {
    ScratchFolder data, out;
    sb::testing::ScopedEnv xdg("XDG_DATA_HOME", data.str().c_str());
    fs::create_directories(data.path() / "stagebook");
    writeStore(data.path() / "stagebook" / "progress.db");
    sb::FolderLock game(data.path() / "stagebook");
    ASSERT_TRUE(game.held());
    const std::string chapter = std::string(STAGEBOOK_CONTENT_DIR) + "/stories/en/CHAPTER1.txt";
    for (const std::string& args : {"check '" + chapter + "'", std::string("explore"),
                                    "map --chapter 1 --out '" + out.str() + "/map.svg'"}) {
        const sb::testing::CommandRun r = sb::testing::RunStagebook(args, 120);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.output;
        EXPECT_EQ(r.output.find("another game"), std::string::npos) << args << "\n" << r.output;
    }
}

// A full disk at start: the game says so in those words and plays on what is saved,
// saving nothing. The disk is a small memory file system of the test's own, filled up,
// mounted where no other process sees it; where that cannot be made the test is skipped.
TEST(SaveFolderOnAFullDisk, IsSaidInThoseWordsAndPlaysOnWhatIsSaved) {
    ScratchFolder disk, script;
    const fs::path commands = script.Write("play.txt", "press X\n");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(77);
        const fs::path save = disk.path() / "save";
        fs::create_directories(save);
        writeStore(save / "progress.db");
        {
            std::ofstream fill(disk.path() / "fill", std::ios::binary);
            const std::string block(4096, 'x');
            for (int i = 0; i < 100 && fill; ++i) fill << block;
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::execl(STAGEBOOK_BINARY, STAGEBOOK_BINARY, "play", "--headless", "--script",
                commands.c_str(), "--save", save.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("the disk is full; the progress in it is played on"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("disk I/O error"), std::string::npos) << output;
    EXPECT_NE(output.find("gems: 2\n"), std::string::npos) << output;
}

}  // namespace
