/*
 * Holds the SQLite and memory stores to one shared contract, through a harness that hides how each
 * ends a session, then checks how the SQLite store treats the file it finds. Those file tests
 * prepare bytes, tables or permissions at the fixture's path, open a store there, and judge it by
 * IsPersistent, the captured log and what is left in the folder. Inner scopes matter throughout: a
 * store or raw connection must close before the file is read or reopened, because closing folds
 * the journal in and gives up the lock.
 */
#include "platform/storage/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/sqlite_settings_store.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using sb::testing::ScopedEnv;
using sb::testing::ScratchFolder;

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the bytes are in the file before the next line runs.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the permission bits without the file type. stat follows links, so a link reports its
// target's mode; a failed stat gives 0, the same as a file with no permissions.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Files in the folder whose name holds the fragment.
std::vector<fs::path> filesWith(const fs::path& folder, const std::string& fragment) {
    // Directory order is unspecified, so callers may rely on the number of matches but not on
    // their order.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().find(fragment) != std::string::npos) {
            found.push_back(e.path());
        }
    }
    return found;
}

// Runs SQL straight on a file, as another program (or another copy of the game) would.
class RawDb {
  public:
    // The result is not checked: SQLite hands back a handle even for most failed opens, and a
    // later Exec then returns an error code.
    explicit RawDb(const fs::path& p) { sqlite3_open(p.c_str(), &db_); }
    // Closing the last connection to a database in WAL mode folds the journal into the main file
    // and deletes it, so the moment this runs decides which files a test finds.
    ~RawDb() { sqlite3_close(db_); }
    // A copy would close the same handle a second time.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // Returns SQLite's result code. Most callers only set a file up and ignore it; the test that
    // needs the write lock checks it.
    int Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }

  private:
    sqlite3* db_ = nullptr;
};

// ---- The contract both stores keep. ----

// A store under test, with the one step that differs: ending a session without a flush.
class Harness {
  public:
    virtual ~Harness() = default;
    // Fetch this anew after Reopen: the SQLite harness puts another store object in place, and an
    // older reference would dangle.
    virtual SettingsStore& store() = 0;
    // Closes without flushing and opens again (the memory store drops its pending writes).
    virtual void Reopen() = 0;
};

// The folder is declared before the store, so the store is destroyed first and has closed its file
// by the time the folder object goes.
class SqliteHarness final : public Harness {
  public:
    SqliteHarness() { Reopen(); }
    SettingsStore& store() override { return *store_; }
    void Reopen() override {
        // The old store must close before the new one opens. While it held the save, the new one
        // would find it taken and run without saving.
        store_.reset();
        store_ = std::make_unique<SqliteSettingsStore>(folder_.path() / "progress.db");
    }

  private:
    ScratchFolder folder_;
    std::unique_ptr<SqliteSettingsStore> store_;
};

class MemoryHarness final : public Harness {
  public:
    SettingsStore& store() override { return store_; }
    // The same object stays in use, so its flushed values play the part of the file.
    void Reopen() override { store_.DiscardPending(); }

  private:
    MemorySettingsStore store_;
};

// One row of the contract suite. It holds a factory, not a store, so each test starts with a store
// of its own.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Harness>()> make;
};

class SettingsStoreContract : public ::testing::TestWithParam<Backend> {
  protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works
    // in a member initializer.
    std::unique_ptr<Harness> h = GetParam().make();
    // Asks the harness on each use, so the same expression reaches the new store after a Reopen.
    SettingsStore& s() { return h->store(); }
};

TEST_P(SettingsStoreContract, FlushedWritesSurviveAndUnflushedOnesAreLost) {
    s().SetInt("gems", 7);
    s().SetString("UsedLanguage", "local_de");
    ASSERT_TRUE(s().Flush());
    // A pending change to a saved key and a pending new key: after reopening, the first must fall
    // back to 7 and the second must be gone.
    s().SetInt("gems", 6);
    s().SetInt("rated", 1);

    h->Reopen();

    EXPECT_EQ(s().GetInt("gems"), 7);
    EXPECT_EQ(s().GetString("UsedLanguage"), "local_de");
    EXPECT_FALSE(s().HasKey("rated"));
}

TEST_P(SettingsStoreContract, ReadsSeeWritesAtOnce) {
    EXPECT_FALSE(s().HasKey("gems"));
    EXPECT_EQ(s().GetInt("gems"), 0);
    // A missing key gives the caller's default and is not created by being read.
    EXPECT_EQ(s().GetInt("gems", 5), 5);
    EXPECT_EQ(s().GetString("UsedLanguage", "def"), "def");
    s().SetInt("gems", 5);
    ASSERT_TRUE(s().Flush());
    s().SetInt("gems", 4);  // pending over a saved value
    s().SetString("lastPlayedPassage3", "Kitchen");
    EXPECT_EQ(s().GetInt("gems"), 4);
    EXPECT_TRUE(s().HasKey("lastPlayedPassage3"));
    EXPECT_EQ(s().GetString("lastPlayedPassage3"), "Kitchen");
}

// A key holds one value of one type. Reading it as the other type gives the default, with no
// conversion, and no trace of the old value may come back.
TEST_P(SettingsStoreContract, WritingTheOtherTypeReplacesTheValue) {
    s().SetInt("a", 3);
    s().SetString("b", "text");
    ASSERT_TRUE(s().Flush());
    s().SetString("a", "now text");
    s().SetInt("b", 9);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(s().GetInt("a", -1), -1);
        EXPECT_EQ(s().GetString("a"), "now text");
        EXPECT_EQ(s().GetInt("b", -1), 9);
        EXPECT_EQ(s().GetString("b", "none"), "none");
    };
    // The same checks run twice because the values come from different places: first from pending
    // writes laid over saved ones, then from what the flush stored.
    check("pending");
    ASSERT_TRUE(s().Flush());
    h->Reopen();
    check("after reopening");
}

TEST_P(SettingsStoreContract, KeysAreCaseSensitiveAndHeldAsPlainText) {
    const std::vector<std::string> keys = {"gems",
                                           "Gems",
                                           "GEMS",
                                           "",
                                           "'; DROP TABLE settings; --",
                                           "key with \"quotes\"",
                                           "Купить платье",
                                           "اشتري الفستان",
                                           std::string(300, 'k')};
    // Values start at 1 because GetInt gives 0 for a missing key. Were letter case ignored,
    // "gems", "Gems" and "GEMS" would share one value and at least two of the reads would fail.
    for (std::size_t i = 0; i < keys.size(); ++i) s().SetInt(keys[i], static_cast<int>(i) + 1);
    ASSERT_TRUE(s().Flush());
    h->Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(s().GetInt(keys[i]), static_cast<int>(i) + 1) << keys[i];
    }
}

TEST_P(SettingsStoreContract, HoldsTheWholeIntegerRangeAndAnyText) {
    s().SetInt("min", INT32_MIN);
    s().SetInt("max", INT32_MAX);
    s().SetString("empty", "");
    // The length is given because a string built from the literal alone would end at the nul and
    // hold just "a". The stored text must keep all three characters.
    s().SetString("nul", std::string("a\0b", 3));
    ASSERT_TRUE(s().Flush());
    h->Reopen();
    EXPECT_EQ(s().GetInt("min"), INT32_MIN);
    EXPECT_EQ(s().GetInt("max"), INT32_MAX);
    EXPECT_TRUE(s().HasKey("empty"));
    EXPECT_EQ(s().GetString("empty", "def"), "");
    EXPECT_EQ(s().GetString("nul"), std::string("a\0b", 3));
}

// Runs each contract test once per store, with the store's name at the end of the test's name. A
// new kind of store joins by adding a harness and a line here.
INSTANTIATE_TEST_SUITE_P(
    Backends, SettingsStoreContract,
    ::testing::Values(Backend{"Sqlite", [] { return std::make_unique<SqliteHarness>(); }},
                      Backend{"Memory", [] { return std::make_unique<MemoryHarness>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The SQLite store's file. ----

class SqliteSettingsStoreTest : public ::testing::Test {
  protected:
    // Declared before path, which is built from it.
    ScratchFolder folder;
    fs::path path = folder.path() / "progress.db";
    // Captures from before any store is opened, as most of the messages under test are logged by
    // the store's constructor.
    LogCapture log;

    // A store holding one flushed key, closed.
    void makeStoreWithGems(int gems) {
        // Closes on return, so callers find the file complete and free for another store.
        SqliteSettingsStore s(path);
        s.SetInt("gems", gems);
        // An ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(s.Flush());
    }

    // Needs a path whose store has no "gems" and leaves one with 5 in it. The second opening shows
    // that the value came from the file, not from the first store's memory.
    void expectFreshWorkingStore() {
        {
            SqliteSettingsStore s(path);
            EXPECT_TRUE(s.IsPersistent());
            EXPECT_FALSE(s.HasKey("gems"));
            s.SetInt("gems", 5);
            EXPECT_TRUE(s.Flush());
        }
        SqliteSettingsStore again(path);
        EXPECT_EQ(again.GetInt("gems"), 5);
    }
};

TEST_F(SqliteSettingsStoreTest, FileAndJournalAreReadableByTheUserOnly) {
    // The usual umask, under which new files come out 0644.
    struct UmaskGuard {
        // Restored by a destructor, so an ASSERT that leaves the test early does not pass the
        // changed umask on to later tests in the process.
        mode_t old = ::umask(022);
        ~UmaskGuard() { ::umask(old); }
    } umaskGuard;
    {
        SqliteSettingsStore s(path);
        s.SetInt("gems", 5);
        ASSERT_TRUE(s.Flush());
        // Under this umask a plainly created file would be 0644, so 0600 shows that the store
        // narrows the mode itself. The journal is checked while the store is open, since closing
        // removes it.
        EXPECT_EQ(modeOf(path), 0600u);
        ASSERT_TRUE(fs::exists(path.string() + "-wal"));
        EXPECT_EQ(modeOf(path.string() + "-wal"), 0600u);
    }
    // Widens the closed file to 0644. Opening an existing store must narrow it again, not only
    // creating a new one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    SqliteSettingsStore reopened(path);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(reopened.GetInt("gems"), 5);
}

// One way to spoil a file: apply leaves the damaged file at the given path, and reason ties the
// log line to that damage, so a file moved aside for some other cause fails the case.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    const char* reason;  // part of the log line
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

// The fixture already derives from Test, so the parameter comes in through the interface class
// instead of TestWithParam.
class SqliteDamagedFileTest : public SqliteSettingsStoreTest,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(SqliteDamagedFileTest, IsMovedAsideWithALogLineAndAFreshStoreBegins) {
    GetParam().apply(path);
    const bool isFile = fs::is_regular_file(path);
    // Taken before the store opens, since by the time the store is closed the path holds a fresh
    // file.
    const std::string before = isFile ? readBytes(path) : "";

    {
        SqliteSettingsStore s(path);
        EXPECT_TRUE(s.IsPersistent());
        EXPECT_FALSE(s.HasKey("gems"));
    }

    ASSERT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.ContainsText(GetParam().reason)) << ::testing::PrintToString(log.lines());
    const auto aside = filesWith(folder.path(), "progress.db.corrupt-");
    // The fragment would also match a journal moved aside, so a count of 1 relies on the cases
    // leaving a single file.
    ASSERT_EQ(aside.size(), 1u);
    if (isFile) {
        // Compares inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(readBytes(aside[0]) == before) << "kept as it was, for inspection";
    }
    expectFreshWorkingStore();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SqliteDamagedFileTest,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const fs::path& p) { writeBytes(p, std::string(5000, '\x5a') + "not a db"); },
               "not a database"},
        Damage{"DamagedPage",
               [](const fs::path& p) {
                   {
                       RawDb db(p);
                       // Keeps all the data in the main file: with a write-ahead journal, some
                       // pages could sit beside it and escape the damage.
                       db.Exec("PRAGMA journal_mode = DELETE");
                       db.Exec(
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) "
                           "WITHOUT ROWID");
                       // 400 rows of about 50 bytes fill several pages, so there are table pages
                       // beyond the first, which holds the file header.
                       for (int i = 0; i < 400; ++i) {
                           db.Exec("INSERT INTO settings VALUES ('key" + std::to_string(i) +
                                   "', '" + std::string(40, 'v') + "')");
                       }
                   }
                   // Scribble over the middle of the table's pages, keeping the header.
                   std::string bytes = readBytes(p);
                   ASSERT_GT(bytes.size(), 8192u);
                   // With 4096-byte pages this hits the second page, leaving its first 16 bytes
                   // alone and overwriting the next 184. The header on page one stays good, so the
                   // file still opens as a database and the damage shows only when its pages are
                   // read.
                   for (std::size_t i = 4096 + 16; i < 4096 + 200; ++i) bytes[i] = '\xff';
                   writeBytes(p, bytes);
               },
               "could not be read"},
        // Keys out of order pass the quick check, and a save would add a second row for
        // a key, whose older value could win at the next start.
        Damage{"KeysOutOfOrder",
               [](const fs::path& p) {
                   {
                       RawDb db(p);
                       db.Exec("PRAGMA journal_mode = DELETE");
                       db.Exec(
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) "
                           "WITHOUT ROWID");
                       db.Exec("INSERT INTO settings VALUES ('gemsA', 5), ('gemsB', 6)");
                   }
                   std::string bytes = readBytes(p);
                   std::size_t at = bytes.find("gemsA");
                   ASSERT_NE(at, std::string::npos);
                   // One byte replaces one byte, so record lengths and offsets still fit and only
                   // the order of the keys is wrong.
                   bytes[at + 4] = 'Z';  // "gemsZ" now sits before "gemsB"
                   writeBytes(p, bytes);
               },
               "PRIMARY KEY order"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose keys fell out of order, then saved to by a store that trusted it, holds one
// key twice. It goes aside, and the fresh store keeps every key that can be read once;
// the doubled one is left out, for which of its values is the newer cannot be told.
TEST_F(SqliteSettingsStoreTest, WhatCanBeReadOfADamagedFileIsKeptButForKeysFoundTwice) {
    {
        RawDb db(path);
        db.Exec("PRAGMA journal_mode = DELETE");
        db.Exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        db.Exec(
            "INSERT INTO settings VALUES ('gemsA', 5), ('gemsB', 6), ('gemsC', 'seven'), "
            "('musicOn', 1)");
    }
    std::string bytes = readBytes(path);
    std::size_t at = bytes.find("gemsA");
    ASSERT_NE(at, std::string::npos);
    // The stored order is now gemsZ, gemsB, gemsC, musicOn, with the first key out of its place.
    bytes[at + 4] = 'Z';
    writeBytes(path, bytes);
    // The search for gemsZ compares it with the keys in the middle, goes right past gemsC and
    // never meets the row at the front. It finds no conflict and adds a second gemsZ with 9 before
    // musicOn.
    RawDb(path).Exec(
        "INSERT INTO settings VALUES ('gemsZ', 9) ON CONFLICT (key) DO UPDATE SET value = 9");

    {
        SqliteSettingsStore s(path);
        EXPECT_TRUE(s.IsPersistent());
        EXPECT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
        // Five rows hold four different keys. Three of them occur once and are carried over;
        // gemsZ, with 5 and 9, is the one left out.
        EXPECT_TRUE(log.ContainsText("recovered 3 keys")) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.ContainsText("1 keys found twice were left out"));
    }
    // Reads from a new opening, so the recovered keys must have been saved, not just held in
    // memory by the store that recovered them.
    SqliteSettingsStore again(path);
    EXPECT_EQ(again.GetInt("gemsB"), 6);
    EXPECT_EQ(again.GetInt("musicOn"), 1);
    EXPECT_EQ(again.GetString("gemsC"), "seven");
    // Neither 5 nor 9 is picked: the key is absent, so the game sees its default.
    EXPECT_FALSE(again.HasKey("gemsZ"));
    EXPECT_EQ(filesWith(folder.path(), ".corrupt-").size(), 1u);
}

// A damaged store's journal files go aside with it: a journal may hold the file's latest
// pages, so the two are only of use together, and one left behind would be laid over the
// fresh store.
TEST_F(SqliteSettingsStoreTest, AJournalGoesAsideWithTheFileItBelongsTo) {
    writeBytes(path, std::string(5000, '\x5a') + "not a db");
    // Plain text, not a real journal: it only has to be recognisable after the move.
    writeBytes(path.string() + "-wal", "the journal of the damaged file");
    writeBytes(path.string() + "-shm", std::string(32768, '\0'));

    {
        SqliteSettingsStore s(path);
        EXPECT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(s.IsPersistent()) << ::testing::PrintToString(log.lines());
    }  // closed, as the next start finds it
    std::vector<fs::path> aside = filesWith(folder.path(), ".corrupt-");
    // Drops the journal files from the matches, leaving the main file, whose new name is needed to
    // look for the other two.
    std::erase_if(aside, [](const fs::path& p) {
        return p.string().ends_with("-wal") || p.string().ends_with("-shm");
    });
    ASSERT_EQ(aside.size(), 1u);
    // The suffix must follow the complete new name, because SQLite finds a journal by adding
    // "-wal" to the database's own file name.
    EXPECT_EQ(readBytes(aside[0].string() + "-wal"), "the journal of the damaged file");
    EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
    expectFreshWorkingStore();
}

// Another program's database whose pages sit only in its write-ahead journal, which a
// reader lays over the main file: not ours, so both stay where they are.
TEST_F(SqliteSettingsStoreTest, AJournalThatMakesTheFileAnotherProgramsIsLeftWithIt) {
    const fs::path other = folder.path() / "other.db";
    {
        RawDb db(other);
        db.Exec("PRAGMA journal_mode = WAL");
        db.Exec("CREATE TABLE scores (name, points)");
        // Copied while the connection is open: closing it would fold the journal into other.db and
        // delete it.
        fs::copy_file(other.string() + "-wal", path.string() + "-wal");
    }
    // The main file alone looks damaged and would be moved aside. Read together with its journal
    // it is a sound database with a "scores" table, and that reading has to win.
    writeBytes(path, "garbage where the database was");

    SqliteSettingsStore s(path);

    EXPECT_FALSE(s.IsPersistent());
    EXPECT_TRUE(log.ContainsText("left as it is")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(readBytes(path), "garbage where the database was");
    EXPECT_TRUE(fs::exists(path.string() + "-wal"));
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
}

// What is no store of ours, or what the game may not use, stays exactly as it was: the
// session plays on in memory and says once that nothing will be saved.
struct Foreign {
    const char* name;
    // The folder is passed as well for the cases that need a second file, such as the target of a
    // link.
    std::function<void(const fs::path& store, const fs::path& folder)> apply;
    // Matched against the log, so a case passes only when the file was refused for the expected
    // cause.
    const char* reason;             // part of the log line
    bool needsPermissions = false;  // the case means nothing to root
};

void PrintTo(const Foreign& f, std::ostream* os) {
    *os << f.name;
}

class SqliteForeignFileTest : public SqliteSettingsStoreTest,
                              public ::testing::WithParamInterface<Foreign> {};

TEST_P(SqliteForeignFileTest, IsLeftAsItIsAndNothingIsSaved) {
    // Root may read a file whatever its mode, so the case would find a usable store and fail.
    if (GetParam().needsPermissions && ::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    GetParam().apply(path, folder.path());
    // Describes each entry by name, size, hash of its content and mode, so an added, removed,
    // rewritten or re-moded file shows up as a difference. Sorting makes two listings comparable.
    auto snapshot = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            // Looks at the entry itself, not through a link. A link is listed without content,
            // while a target inside the folder has a line of its own.
            const bool file = fs::is_regular_file(fs::symlink_status(e.path()));
            // Content is read only where the owner's read bit is set; an unreadable file counts as
            // 0 bytes both times, so its mode is what is compared.
            const std::string bytes = file && modeOf(e.path()) & 0400 ? readBytes(e.path()) : "";
            all.push_back(e.path().filename().string() + ", " + std::to_string(bytes.size()) +
                          " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes)) +
                          ", mode " + std::to_string(modeOf(e.path())));
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = snapshot();
    {
        SqliteSettingsStore s(path);
        EXPECT_FALSE(s.IsPersistent());
        EXPECT_TRUE(log.ContainsText(GetParam().reason)) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.ContainsText("progress will not be saved"));
        s.SetInt("gems", 3);
        EXPECT_EQ(s.GetInt("gems"), 3);
        // Drops the lines from opening, so the count below covers the two flushes alone.
        log.Clear();
        EXPECT_FALSE(s.Flush());
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(log.lines().size(), 1u) << "one line, not one per flush";
    }
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
    // Compared after the store has closed, so a journal or other helper file left behind would
    // also show.
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SqliteForeignFileTest,
    ::testing::Values(Foreign{"AnotherProgramsDatabase",
                              [](const fs::path& p, const fs::path&) {
                                  // The temporary connection closes at the end of the statement,
                                  // before the store under test opens the file.
                                  RawDb(p).Exec("CREATE TABLE scores (name, points)");
                              },
                              "unknown tables"},
                      Foreign{"SettingsTableOfAnotherShape",
                              [](const fs::path& p, const fs::path&) {
                                  // It has the right table name and both expected columns, so only
                                  // the extra column tells it from a store.
                                  RawDb(p).Exec(
                                      "CREATE TABLE settings (key TEXT PRIMARY KEY, value, extra)");
                              },
                              "unknown columns"},
                      Foreign{"AFolderInItsPlace",
                              [](const fs::path& p, const fs::path&) { fs::create_directory(p); },
                              "could not be opened"},
                      Foreign{"ALinkToAnotherFile",
                              [](const fs::path& p, const fs::path& folder) {
                                  writeBytes(folder / "elsewhere.txt", "the link's target");
                                  // Mode 0644 makes a mistake visible: a store that followed the
                                  // link to narrow the permissions would leave its target at 0600,
                                  // and the snapshots would differ.
                                  fs::permissions(folder / "elsewhere.txt",
                                                  fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read |
                                                      fs::perms::others_read);
                                  fs::create_symlink(folder / "elsewhere.txt", p);
                              },
                              "symbolic link"},
                      Foreign{"ALinkToAnotherStore",
                              [](const fs::path& p, const fs::path& folder) {
                                  {
                                      // The target is a sound store, so nothing but the link
                                      // itself can be the reason to refuse it.
                                      SqliteSettingsStore other(folder / "other.db");
                                      other.SetInt("gems", 1);
                                      other.Flush();
                                  }
                                  fs::create_symlink(folder / "other.db", p);
                              },
                              "symbolic link"},
                      Foreign{"ALinkInPlaceOfTheJournal",
                              [](const fs::path& p, const fs::path& folder) {
                                  writeBytes(folder / "elsewhere.txt", "the link's target");
                                  // The main file does not exist here, only a link under the name
                                  // its journal would get. Writing a journal through it would
                                  // overwrite the target.
                                  fs::create_symlink(folder / "elsewhere.txt", p.string() + "-wal");
                              },
                              "symbolic link"},
                      Foreign{"AFileTheUserCannotRead",
                              [](const fs::path& p, const fs::path&) {
                                  {
                                      SqliteSettingsStore s(p);
                                      s.SetInt("gems", 12);
                                      s.Flush();
                                  }
                                  // The content is a good store, so the case also shows that one
                                  // that cannot be read is not taken for a damaged one and moved
                                  // aside.
                                  fs::permissions(p, fs::perms::none);
                              },
                              "Permission denied", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A store the game may read but not write: its progress is played on, the file is never
// taken for a damaged one, and one line says that nothing will be saved.
TEST_F(SqliteSettingsStoreTest, AReadOnlyFileIsReadAndNeverWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    makeStoreWithGems(12);
    // Set only after the helper has closed its store, since from here on the file cannot be
    // written.
    fs::permissions(path, fs::perms::owner_read);
    const std::string before = readBytes(path);
    {
        SqliteSettingsStore s(path);
        EXPECT_EQ(s.GetInt("gems"), 12);
        EXPECT_FALSE(s.IsPersistent());
        EXPECT_TRUE(log.ContainsText("read-only")) << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(log.ContainsText("moved it aside"));
        s.SetInt("gems", 11);
        EXPECT_FALSE(s.Flush());
        // The failed flush does not undo the write: the session plays on with 11 while the file
        // keeps 12.
        EXPECT_EQ(s.GetInt("gems"), 11);
    }
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
    EXPECT_EQ(readBytes(path), before);
    // The mode must stay 0400, not become the 0600 that a writable store is given.
    EXPECT_EQ(modeOf(path), 0400u);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    SqliteSettingsStore writable(path);
    EXPECT_EQ(writable.GetInt("gems"), 12);
}

// A table made without its primary key (by hand, or by another tool) may hold several rows
// for one key. It is laid out anew with one row per key, the newest: the row inserted last.
// In a folder the game may not write, the store's journal cannot be made beside it: the
// stored progress is played on, with one line that nothing will be saved, and not taken
// for a store that cannot be opened (which would start a fresh game).
TEST_F(SqliteSettingsStoreTest, AReadOnlyFolderIsPlayedOnWithoutSaving) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    makeStoreWithGems(12);
    // What a closed store leaves: the file alone, its journal folded into it.
    ASSERT_FALSE(fs::exists(path.string() + "-wal"));
    const std::string before = readBytes(path);
    // Read and execute let the folder be listed and entered, but no file can be made in it. The
    // file's own mode still allows writing, so it is the folder that stops the store.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        SqliteSettingsStore s(path);
        EXPECT_EQ(s.GetInt("gems"), 12) << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(s.IsPersistent());
        // Counts lines, not mere presence: opening may meet several obstacles here, but the player
        // is told once.
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& l) {
                                    return l.find("will not be saved") != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(log.lines());
        s.SetInt("gems", 11);
        EXPECT_FALSE(s.Flush());
    }
    // Write permission returns before the folder is cleaned up. The block above uses EXPECT and
    // not ASSERT, so a failed check cannot leave the test before this line.
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
}

TEST_F(SqliteSettingsStoreTest, ATableWithoutItsKeyIsLaidOutAnewKeepingTheNewestRows) {
    {
        RawDb db(path);
        db.Exec("CREATE TABLE settings (key TEXT, value)");
        // Inserted in this order: the later row of a key is the newer. Key order and value
        // order both disagree with it, so neither can pass for "newest".
        db.Exec(
            "INSERT INTO settings VALUES ('gems', 9), ('musicOn', 1), ('gems', 4), "
            "('UsedLanguage', 'local_fr'), ('UsedLanguage', 'local_de'), ('gems', 7), "
            "(NULL, 3)");
        // Removes the row ('gems', 4). The rows left for "gems" are 9 in row 1 and 7 in row 6, so
        // the newest is 7 although 9 is the larger.
        db.Exec("DELETE FROM settings WHERE rowid = 3");  // rowids need not be dense
    }
    {
        SqliteSettingsStore s(path);
        EXPECT_TRUE(s.IsPersistent());
        EXPECT_EQ(s.GetInt("gems"), 7);
        EXPECT_EQ(s.GetString("UsedLanguage"), "local_de");
        EXPECT_EQ(s.GetInt("musicOn"), 1);
        EXPECT_TRUE(log.ContainsText("one row per key")) << ::testing::PrintToString(log.lines());
        // A save after the new layout must replace the row for "gems", not add one; the counts
        // below would show a second row.
        s.SetInt("gems", 8);
        ASSERT_TRUE(s.Flush());
    }
    // The file is now an ordinary store, readable by the sqlite3 tool and by older builds.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // count(*) takes in every row, while count(DISTINCT key) leaves out NULL and repeats. Both
    // being 3 means one row each for gems, musicOn and UsedLanguage, with the NULL row dropped.
    sqlite3_prepare_v2(db, "SELECT count(*), count(DISTINCT key) FROM settings", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    EXPECT_EQ(sqlite3_column_int(st, 1), 3);
    // Has to come before the close: sqlite3_close refuses to close a connection that still has a
    // statement open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Without this the line from the first opening would still be there, and the check that the
    // table is laid out only once would fail.
    log.Clear();
    SqliteSettingsStore again(path);
    EXPECT_EQ(again.GetInt("gems"), 8);
    EXPECT_FALSE(log.ContainsText("one row per key")) << "laid out once";
}

TEST_F(SqliteSettingsStoreTest, WithoutAUsableFolderItWorksInMemoryAndEveryFlushFails) {
    // The parent folder does not exist. The store does not create it, as the last check shows, and
    // holds its values in memory.
    SqliteSettingsStore s(folder.path() / "missing" / "progress.db");

    EXPECT_FALSE(s.IsPersistent());
    EXPECT_TRUE(log.ContainsText("progress will not be saved"));
    s.SetInt("gems", 3);
    EXPECT_EQ(s.GetInt("gems"), 3);
    log.Clear();
    EXPECT_FALSE(s.Flush());
    // The log was cleared after opening, so this line comes from the flush itself.
    EXPECT_TRUE(log.ContainsText("Progress not saved"));
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST_F(SqliteSettingsStoreTest, AFailedFlushSavesNothingAndKeepsTheWritesForTheNextOne) {
    makeStoreWithGems(5);
    // With no time to wait for a lock, the flush below fails at once instead of holding the test
    // up.
    SqliteSettingsStore s(path, std::chrono::milliseconds(0));
    for (int i = 0; i < 20; ++i) s.SetInt("key" + std::to_string(i), i);
    s.SetInt("gems", 4);

    {
        RawDb other(path);  // another process holds the write lock
        // BEGIN IMMEDIATE takes the write lock without writing anything, so others can still read
        // but not save.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_FALSE(s.Flush());
        EXPECT_TRUE(log.ContainsText("Progress not saved"));
        // The 20 numbered keys and "gems" make 21. They must all stay pending, as the later flush
        // is not given them again.
        EXPECT_TRUE(log.ContainsText("21 changes kept"));
        EXPECT_EQ(s.GetInt("gems"), 4);
        // Looks at the file from outside: the old 5 and neither the first nor the last new key, so
        // the failed flush left no part of its changes.
        SqliteSettingsStore reader(path);
        EXPECT_EQ(reader.GetInt("gems"), 5);
        EXPECT_FALSE(reader.HasKey("key0"));
        EXPECT_FALSE(reader.HasKey("key19"));
        other.Exec("ROLLBACK");
    }

    // The lock is gone and the same 21 changes go through together.
    EXPECT_TRUE(s.Flush());
    SqliteSettingsStore reader(path);
    EXPECT_EQ(reader.GetInt("gems"), 4);
    EXPECT_EQ(reader.GetInt("key19"), 19);
}

TEST_F(SqliteSettingsStoreTest, StoredValuesTheStoreCannotHoldAreIgnoredWithALogLine) {
    makeStoreWithGems(5);
    // One row for each kind of value that does not fit: 1099511627776 is 2 to the power of 40,
    // beyond a 32-bit int, and the others are a fraction, a blob and a NULL.
    RawDb(path).Exec(
        "INSERT INTO settings VALUES ('big', 1099511627776), ('real', 1.5), ('blob', x'00'), "
        "('none', NULL)");

    SqliteSettingsStore s(path);

    EXPECT_EQ(s.GetInt("gems"), 5);
    for (const char* key : {"big", "real", "blob", "none"}) {
        EXPECT_FALSE(s.HasKey(key)) << key;
        // Each bad row is named by its own line and skipped alone; "gems" still reads 5 and the
        // file is not taken for damaged.
        EXPECT_TRUE(log.ContainsText(std::string("ignored key \"") + key + "\"")) << key;
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
}

// ---- Where the store lives. ----

TEST(SqliteSettingsStoreDefaultPath, FollowsXdgDataHomeElseTheHomeFolder) {
    ScratchFolder home;
    ScratchFolder xdg;
    // Set for the whole test so that the fallback path lands in a scratch folder and not in the
    // real home of whoever runs it.
    ScopedEnv homeEnv("HOME", home.path().c_str());
    const fs::path underHome = home.path() / ".local/share/stagebook/progress.db";
    const fs::path underXdg = xdg.path() / "stagebook/progress.db";
    struct Case {
        // A null pointer means the variable is unset, as the trace text below spells out.
        const char* xdgValue;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {xdg.path().c_str(), underXdg},
        {nullptr, underHome},
        {"", underHome},
        {"relative/data", underHome},  // a relative XDG_DATA_HOME does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgValue ? c.xdgValue : "(unset)");
        // Lasts for one round of the loop, so a value does not carry over into the next case.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
        EXPECT_EQ(SqliteSettingsStore::DefaultPath(), c.expected);
        // Asking for the path also creates its folder, open to the user alone, so a store can be
        // opened there straight away.
        EXPECT_TRUE(fs::is_directory(c.expected.parent_path()));
        EXPECT_EQ(modeOf(c.expected.parent_path()), 0700u);
    }
}

// ---- The memory store's extras and the installed store. ----

TEST(MemorySettingsStore, CountsFlushesAndCanBeMadeToFailThem) {
    LogCapture log;
    MemorySettingsStore s;
    s.SetInt("gems", 5);
    EXPECT_TRUE(s.HasPendingWrites());
    // A failed flush is not counted and keeps its writes pending, as the SQLite store does, so
    // callers can test their handling of a failed save without a file.
    s.SetFlushFails(true);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(log.ContainsText("Settings not saved"));
    EXPECT_EQ(s.FlushCount(), 0);
    EXPECT_TRUE(s.HasPendingWrites());
    s.SetFlushFails(false);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.FlushCount(), 1);
    // The flush has already taken the write over, so there is nothing pending to drop and 5
    // remains.
    s.DiscardPending();
    EXPECT_EQ(s.GetInt("gems"), 5);
}

TEST(SettingsStoreCurrent, IsAlwaysAStoreAndResetsWithTheProcessState) {
    // The current store belongs to the whole process, so whatever earlier tests left in it has to
    // go first.
    StaticState::ResetAll();
    SettingsStore::Current().SetInt("gems", 5);  // the built-in memory store
    EXPECT_EQ(SettingsStore::Current().GetInt("gems"), 5);

    MemorySettingsStore mine;
    // Install is given a plain pointer to a local, so the caller keeps ownership and the store
    // must be uninstalled before it goes out of scope.
    SettingsStore::Install(&mine);
    EXPECT_EQ(&SettingsStore::Current(), &mine);
    EXPECT_FALSE(SettingsStore::Current().HasKey("gems"));
    // A null pointer brings the built-in store back with its content: the 5 written before the
    // other store was installed is still there.
    SettingsStore::Install(nullptr);
    EXPECT_EQ(SettingsStore::Current().GetInt("gems"), 5);

    SettingsStore::Install(&mine);
    // The reset does two things: it takes out the installed store, before the local is destroyed,
    // and it empties the built-in one, so the earlier 5 is gone.
    StaticState::ResetAll();
    EXPECT_NE(&SettingsStore::Current(), &mine);
    EXPECT_FALSE(SettingsStore::Current().HasKey("gems"));
}

}  // namespace
}  // namespace sb
