// A damaged progress store carried into a fresh one: what belongs together comes over
// together or not at all, so no spent gem comes back and no chapter is found half saved.
#include "progress/salvage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/sqlite_settings_store.h"
#include "support/scratch_folder.h"

using namespace sb;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, SettingsCache::Value>;
using Twice = std::map<std::string, std::vector<SettingsCache::Value>>;

// A save after chapter 1 was finished, its paid option bought and chapter 2 opened early.
const Values kWholeSave = {
    {"gems", 1},
    {"Ask for a song just for you", 1},
    {"boughtOption0:GuitarChoice:2", 1},
    {"chapterUnlocked1", 1},
    {"chapterUnlockTime1", "-8584315541297246720"},
    {"chapterBought1", 1},
    {"lastPlayedPassage0", "Start"},
    {"UsedLanguage", "local_en"},
};

Values without(Values v, std::initializer_list<const char*> keys) {
    for (const char* k : keys) v.erase(k);
    return v;
}

struct Case {
    const char* name;
    Values once;
    Twice twice;
    Values kept;
    const char* logged;  // part of a log line, or ""
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SalvageRule : public ::testing::TestWithParam<Case> {};

TEST_P(SalvageRule, KeepsWhatBelongsTogetherTogether) {
    LogCapture log;
    const Case& c = GetParam();
    EXPECT_EQ(salvageProgress({c.once, c.twice}), c.kept);
    if (*c.logged) {
        EXPECT_TRUE(log.ContainsText(c.logged)) << ::testing::PrintToString(log.lines());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SalvageRule,
    ::testing::Values(
        Case{"AWholeSaveComesOverWhole", kWholeSave, {}, kWholeSave, ""},
        Case{"WithoutTheBalanceNoPurchaseIsKept",
             without(kWholeSave, {"gems"}),
             {},
             without(kWholeSave, {"gems", "Ask for a song just for you",
                                  "boughtOption0:GuitarChoice:2", "chapterBought1"}),
             "the gem balance was lost, and so are the 3 purchases"},
        Case{"ABalanceOfTheWrongKindIsNoBalance",
             [] {
                 Values v = kWholeSave;
                 v["gems"] = std::string("abc");
                 return v;
             }(),
             {},
             without(kWholeSave, {"gems", "Ask for a song just for you",
                                  "boughtOption0:GuitarChoice:2", "chapterBought1"}),
             "purchases made with it"},
        Case{"ABalanceFoundTwiceKeepsItsLowestValue",
             without(kWholeSave, {"gems"}),
             {{"gems", {SettingsCache::Value(4), SettingsCache::Value(1)}}},
             kWholeSave,
             "the lowest, 1, is kept"},
        Case{"AChapterBoughtWithoutItsUnlockGoesWhole",
             without(kWholeSave, {"chapterUnlocked1"}),
             {},
             without(kWholeSave, {"chapterUnlocked1", "chapterUnlockTime1", "chapterBought1"}),
             "chapter 2 was found half saved"},
        Case{"AnUnlockWithoutItsMomentGoesWhole",
             without(kWholeSave, {"chapterUnlockTime1"}),
             {},
             without(kWholeSave, {"chapterUnlocked1", "chapterUnlockTime1", "chapterBought1"}),
             "chapter 2 was found half saved"},
        Case{"AMomentWithoutItsUnlockGoes",
             without(kWholeSave, {"chapterUnlocked1", "chapterBought1"}),
             {},
             without(kWholeSave, {"chapterUnlocked1", "chapterUnlockTime1", "chapterBought1"}),
             "half saved"},
        Case{"AnotherKeyFoundTwiceIsLeftOut",
             without(kWholeSave, {"UsedLanguage"}),
             {{"UsedLanguage",
               {SettingsCache::Value("local_de"), SettingsCache::Value("local_en")}}},
             without(kWholeSave, {"UsedLanguage"}),
             ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The same on damaged files, as the game opens them. ----

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

std::string sqlValue(const SettingsCache::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    return "'" + std::get<std::string>(v) + "'";
}

// The whole save written as the store lays it out, with rows of filler around it so that
// the balance has a page of its own to damage.
void writeSave(const fs::path& file) {
    std::string sql =
        "PRAGMA journal_mode = DELETE; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
        "value) WITHOUT ROWID;";
    for (const auto& [key, value] : kWholeSave)
        sql += "INSERT INTO settings VALUES ('" + key + "', " + sqlValue(value) + ");";
    for (int i = 0; i < 200; ++i)
        for (const char* prefix : {"f", "h"})
            sql += "INSERT INTO settings VALUES ('" + std::string(prefix) +
                   std::to_string(1000 + i) + "', '" + std::string(60, 'v') + "');";
    exec(file, sql);
}

TEST(SalvageOfADamagedFile, APageLostWithTheBalanceTakesThePurchasesWithIt) {
    sb::testing::ScratchFolder folder;
    const fs::path file = folder.path() / "progress.db";
    writeSave(file);
    std::string bytes = readBytes(file);
    // The balance's own row: its key's text followed by its value, on a leaf page.
    const std::size_t at = bytes.find("gems");
    ASSERT_NE(at, std::string::npos);
    const std::size_t page = at / 4096 * 4096;
    ASSERT_GT(page, 0u);
    for (std::size_t i = page + 8; i < page + 4096; ++i) bytes[i] = '\xff';
    writeBytes(file, bytes);

    LogCapture log;
    {
        SqliteSettingsStore store(file, std::chrono::seconds(0), salvageProgress);
        ASSERT_TRUE(log.ContainsText("moved it aside")) << ::testing::PrintToString(log.lines());
        // The marks before the damaged page could be read: they were left out on purpose.
        EXPECT_TRUE(log.ContainsText("purchases made with it"))
            << ::testing::PrintToString(log.lines());
    }
    SqliteSettingsStore again(file);
    EXPECT_FALSE(again.HasKey("gems"));
    EXPECT_FALSE(again.HasKey("Ask for a song just for you"));
    EXPECT_FALSE(again.HasKey("boughtOption0:GuitarChoice:2"));
    EXPECT_FALSE(again.HasKey("chapterBought1"));
    // Whatever else came over of the chapter came over whole.
    EXPECT_EQ(again.HasKey("chapterUnlocked1"), again.HasKey("chapterUnlockTime1"));
}

TEST(SalvageOfADamagedFile, ABalanceFoundTwiceComesBackNoHigherThanEither) {
    sb::testing::ScratchFolder folder;
    const fs::path file = folder.path() / "progress.db";
    // "gemsA" renamed in place to "gemt" ... a key out of order, then saved to again by a
    // program that trusted the order: the balance is found twice.
    exec(file,
         "PRAGMA journal_mode = DELETE; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
         "value) WITHOUT ROWID; INSERT INTO settings VALUES ('Ask for a song just for you', 1), "
         "('gemr', 1), ('gems', 5), ('musicOn', 1);");
    std::string bytes = readBytes(file);
    const std::size_t at = bytes.find("gemr");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = 's';  // a second "gems", before the first: keys out of order
    writeBytes(file, bytes);

    LogCapture log;
    { SqliteSettingsStore store(file, std::chrono::seconds(0), salvageProgress); }
    EXPECT_TRUE(log.ContainsText("the lowest, 1, is kept"))
        << ::testing::PrintToString(log.lines());
    SqliteSettingsStore again(file);
    EXPECT_EQ(again.GetInt("gems"), 1);
    EXPECT_TRUE(again.HasKey("Ask for a song just for you"));
    EXPECT_EQ(again.GetInt("musicOn"), 1);
}

}  // namespace
