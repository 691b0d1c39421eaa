#include "platform/storage/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Files in the folder whose name holds the fragment.
std::vector<fs::path> filesWith(const fs::path& folder, const std::string& fragment) {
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
    explicit RawDb(const fs::path& p) { sqlite3_open(p.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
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
    virtual SettingsStore& store() = 0;
    // Closes without flushing and opens again (the memory store drops its pending writes).
    virtual void Reopen() = 0;
};

class SqliteHarness final : public Harness {
  public:
    SqliteHarness() { Reopen(); }
    SettingsStore& store() override { return *store_; }
    void Reopen() override {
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
    void Reopen() override { store_.DiscardPending(); }

  private:
    MemorySettingsStore store_;
};

struct Backend {
    const char* name;
    std::function<std::unique_ptr<Harness>()> make;
};

class SettingsStoreContract : public ::testing::TestWithParam<Backend> {
  protected:
    std::unique_ptr<Harness> h = GetParam().make();
    SettingsStore& s() { return h->store(); }
};

TEST_P(SettingsStoreContract, FlushedWritesSurviveAndUnflushedOnesAreLost) {
    s().SetInt("gems", 7);
    s().SetString("UsedLanguage", "local_de");
    ASSERT_TRUE(s().Flush());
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
    s().SetString("nul", std::string("a\0b", 3));
    ASSERT_TRUE(s().Flush());
    h->Reopen();
    EXPECT_EQ(s().GetInt("min"), INT32_MIN);
    EXPECT_EQ(s().GetInt("max"), INT32_MAX);
    EXPECT_TRUE(s().HasKey("empty"));
    EXPECT_EQ(s().GetString("empty", "def"), "");
    EXPECT_EQ(s().GetString("nul"), std::string("a\0b", 3));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, SettingsStoreContract,
    ::testing::Values(Backend{"Sqlite", [] { return std::make_unique<SqliteHarness>(); }},
                      Backend{"Memory", [] { return std::make_unique<MemoryHarness>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The SQLite store's file. ----

class SqliteSettingsStoreTest : public ::testing::Test {
  protected:
    ScratchFolder folder;
    fs::path path = folder.path() / "progress.db";
    LogCapture log;

    // A store holding one flushed key, closed.
    void makeStoreWithGems(int gems) {
        SqliteSettingsStore s(path);
        s.SetInt("gems", gems);
        ASSERT_TRUE(s.Flush());
    }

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
        mode_t old = ::umask(022);
        ~UmaskGuard() { ::umask(old); }
    } umaskGuard;
    {
        SqliteSettingsStore s(path);
        s.SetInt("gems", 5);
        ASSERT_TRUE(s.Flush());
        EXPECT_EQ(modeOf(path), 0600u);
        ASSERT_TRUE(fs::exists(path.string() + "-wal"));
        EXPECT_EQ(modeOf(path.string() + "-wal"), 0600u);
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    SqliteSettingsStore reopened(path);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(reopened.GetInt("gems"), 5);
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    const char* reason;  // part of the log line
};

class SqliteDamagedFileTest : public SqliteSettingsStoreTest,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(SqliteDamagedFileTest, IsMovedAsideWithALogLineAndAFreshStoreBegins) {
    GetParam().apply(path);
    const bool isFile = fs::is_regular_file(path);
    const std::string before = isFile ? readBytes(path) : "";

    {
        SqliteSettingsStore s(path);
        EXPECT_TRUE(s.IsPersistent());
        EXPECT_FALSE(s.HasKey("gems"));
    }

    ASSERT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.ContainsText(GetParam().reason)) << ::testing::PrintToString(log.lines());
    const auto aside = filesWith(folder.path(), "progress.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    if (isFile) {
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
        Damage{"AnotherProgramsDatabase",
               [](const fs::path& p) { RawDb(p).Exec("CREATE TABLE scores (name, points)"); },
               "unknown tables"},
        Damage{"SettingsTableOfAnotherShape",
               [](const fs::path& p) {
                   RawDb(p).Exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value, extra)");
               },
               "unknown columns"},
        Damage{"DamagedPage",
               [](const fs::path& p) {
                   {
                       RawDb db(p);
                       db.Exec("PRAGMA journal_mode = DELETE");
                       db.Exec(
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) "
                           "WITHOUT ROWID");
                       for (int i = 0; i < 400; ++i) {
                           db.Exec("INSERT INTO settings VALUES ('key" + std::to_string(i) +
                                   "', '" + std::string(40, 'v') + "')");
                       }
                   }
                   // Scribble over the middle of the table's pages, keeping the header.
                   std::string bytes = readBytes(p);
                   ASSERT_GT(bytes.size(), 8192u);
                   for (std::size_t i = 4096 + 16; i < 4096 + 200; ++i) bytes[i] = '\xff';
                   writeBytes(p, bytes);
               },
               "could not be read"},
        Damage{"AFolderInItsPlace", [](const fs::path& p) { fs::create_directory(p); },
               "could not be read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteSettingsStoreTest, AJournalGoesAsideWithTheFileItBelongsTo) {
    // Another program's database whose last pages sit only in its write-ahead journal,
    // which a reader lays over the main file, whatever the main file holds.
    const fs::path other = folder.path() / "other.db";
    {
        RawDb db(other);
        db.Exec("PRAGMA journal_mode = WAL");
        db.Exec("CREATE TABLE scores (name, points)");
        fs::copy_file(other.string() + "-wal", path.string() + "-wal");
    }
    writeBytes(path, "garbage where the database was");

    SqliteSettingsStore s(path);

    EXPECT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(s.IsPersistent()) << ::testing::PrintToString(log.lines());
    // The file, untouched, with its journal (and the journal's index) beside it.
    std::vector<fs::path> aside = filesWith(folder.path(), ".corrupt-");
    std::erase_if(aside, [](const fs::path& p) {
        return p.string().ends_with("-wal") || p.string().ends_with("-shm");
    });
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), "garbage where the database was");
    EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
    expectFreshWorkingStore();
}

TEST_F(SqliteSettingsStoreTest, AFileTheUserCannotReadIsMovedAside) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    makeStoreWithGems(12);
    fs::permissions(path, fs::perms::none);

    SqliteSettingsStore s(path);

    EXPECT_TRUE(log.ContainsText("moved it aside"));
    EXPECT_FALSE(s.HasKey("gems"));
}

TEST_F(SqliteSettingsStoreTest, WithoutAUsableFolderItWorksInMemoryAndEveryFlushFails) {
    SqliteSettingsStore s(folder.path() / "missing" / "progress.db");

    EXPECT_FALSE(s.IsPersistent());
    EXPECT_TRUE(log.ContainsText("progress will not be saved"));
    s.SetInt("gems", 3);
    EXPECT_EQ(s.GetInt("gems"), 3);
    log.Clear();
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(log.ContainsText("Progress not saved"));
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST_F(SqliteSettingsStoreTest, AFailedFlushSavesNothingAndKeepsTheWritesForTheNextOne) {
    makeStoreWithGems(5);
    SqliteSettingsStore s(path, std::chrono::milliseconds(0));
    for (int i = 0; i < 20; ++i) s.SetInt("key" + std::to_string(i), i);
    s.SetInt("gems", 4);

    {
        RawDb other(path);  // another process holds the write lock
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_FALSE(s.Flush());
        EXPECT_TRUE(log.ContainsText("Progress not saved"));
        EXPECT_TRUE(log.ContainsText("21 changes kept"));
        EXPECT_EQ(s.GetInt("gems"), 4);
        SqliteSettingsStore reader(path);
        EXPECT_EQ(reader.GetInt("gems"), 5);
        EXPECT_FALSE(reader.HasKey("key0"));
        EXPECT_FALSE(reader.HasKey("key19"));
        other.Exec("ROLLBACK");
    }

    EXPECT_TRUE(s.Flush());
    SqliteSettingsStore reader(path);
    EXPECT_EQ(reader.GetInt("gems"), 4);
    EXPECT_EQ(reader.GetInt("key19"), 19);
}

TEST_F(SqliteSettingsStoreTest, StoredValuesTheStoreCannotHoldAreIgnoredWithALogLine) {
    makeStoreWithGems(5);
    RawDb(path).Exec(
        "INSERT INTO settings VALUES ('big', 1099511627776), ('real', 1.5), ('blob', x'00'), "
        "('none', NULL)");

    SqliteSettingsStore s(path);

    EXPECT_EQ(s.GetInt("gems"), 5);
    for (const char* key : {"big", "real", "blob", "none"}) {
        EXPECT_FALSE(s.HasKey(key)) << key;
        EXPECT_TRUE(log.ContainsText(std::string("ignored key \"") + key + "\"")) << key;
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(filesWith(folder.path(), ".corrupt-").empty());
}

// ---- Where the store lives. ----

TEST(SqliteSettingsStoreDefaultPath, FollowsXdgDataHomeElseTheHomeFolder) {
    ScratchFolder home;
    ScratchFolder xdg;
    ScopedEnv homeEnv("HOME", home.path().c_str());
    const fs::path underHome = home.path() / ".local/share/stagebook/progress.db";
    const fs::path underXdg = xdg.path() / "stagebook/progress.db";
    struct Case {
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
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
        EXPECT_EQ(SqliteSettingsStore::DefaultPath(), c.expected);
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
    s.SetFlushFails(true);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(log.ContainsText("Settings not saved"));
    EXPECT_EQ(s.FlushCount(), 0);
    EXPECT_TRUE(s.HasPendingWrites());
    s.SetFlushFails(false);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.FlushCount(), 1);
    s.DiscardPending();
    EXPECT_EQ(s.GetInt("gems"), 5);
}

TEST(SettingsStoreCurrent, IsAlwaysAStoreAndResetsWithTheProcessState) {
    StaticState::ResetAll();
    SettingsStore::Current().SetInt("gems", 5);  // the built-in memory store
    EXPECT_EQ(SettingsStore::Current().GetInt("gems"), 5);

    MemorySettingsStore mine;
    SettingsStore::Install(&mine);
    EXPECT_EQ(&SettingsStore::Current(), &mine);
    EXPECT_FALSE(SettingsStore::Current().HasKey("gems"));
    SettingsStore::Install(nullptr);
    EXPECT_EQ(SettingsStore::Current().GetInt("gems"), 5);

    SettingsStore::Install(&mine);
    StaticState::ResetAll();
    EXPECT_NE(&SettingsStore::Current(), &mine);
    EXPECT_FALSE(SettingsStore::Current().HasKey("gems"));
}

}  // namespace
}  // namespace sb
