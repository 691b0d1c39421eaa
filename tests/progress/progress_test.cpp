/*
 * Checks the static Progress accessors against an in-memory settings store installed beneath them.
 * Most tests cross the boundary once: a Progress setter followed by a look at the raw key, or a
 * raw value planted in the store followed by a Progress getter, which pins both the spelling of
 * the keys and the decoding of the values. The accessors take no store argument, so the fixture
 * has to install one before a test body runs. A log capture next to the store shows which bad
 * inputs are reported and which read quietly as defaults.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/text/date_time.h"
#include "support/scoped_time_zone.h"

namespace sb {
namespace {

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the install, so nothing it clears can take the new store with it.
        StaticState::ResetAll();
        SettingsStore::Install(&store);
    }
    // The store is a member of the fixture and dies right after this; left installed, its pointer
    // would dangle into the next test.
    void TearDown() override { SettingsStore::Install(nullptr); }

    MemorySettingsStore store;
    LogCapture log;
};

// 2026-12-23 10:00:00 UTC and its stored text.
DateTime knownMoment() {
    return DateTime::FromUtc(2026, 12, 23, 10).value();
}
// Spelled out instead of computed from the DateTime, so a changed encoding fails here rather than
// agreeing with itself.
constexpr const char* kKnownText = "-8584035868854775808";

// Each case writes through a setter and then reads the raw key. Renaming a key would pass a plain
// round trip through Progress, yet lose what players have already saved.
TEST_F(ProgressTest, KeysAreSpelledAsSaved) {
    struct Case {
        std::function<void()> write;
        std::string key;
        int intValue;      // when the key holds an integer
        const char* text;  // when it holds a string
    };
    const std::vector<Case> cases = {
        {[] { Progress::SetGems(7); }, "gems", 7, nullptr},
        {[] { Progress::SetRated(1); }, "rated", 1, nullptr},
        {[] { Progress::SetNumberOfStarts(2); }, "numberOfStarts", 2, nullptr},
        {[] { Progress::SetClickedFB(1); }, "clickedFB", 1, nullptr},
        {[] { Progress::SetClickedInsta(1); }, "clickedInsta", 1, nullptr},
        {[] { Progress::SetMusicOn(1); }, "musicOn", 1, nullptr},
        {[] { Progress::SetHasActiveTimer(1); }, "hasActiveTimer", 1, nullptr},
        {[] { Progress::SetLastUsedHair(3); }, "lastUsedHair", 3, nullptr},
        {[] { Progress::SetLastUsedLips(4); }, "lastUsedLips", 4, nullptr},
        {[] { Progress::SetLastUsedOutfit(5); }, "lastUsedOutfit", 5, nullptr},
        {[] { Progress::SetCurrentReward(6); }, "currentReward", 6, nullptr},
        {[] { Progress::SetUsedLanguage("local_tr"); }, "UsedLanguage", 0, "local_tr"},
        {[] { Progress::SetLastCollect("Friday"); }, "lastCollect", 0, "Friday"},
        // Per-chapter keys: prefix and plain decimal index, no separator, no padding.
        {[] { Progress::SetChapterUnlocked(1); }, "chapterUnlocked1", 1, nullptr},
        {[] { Progress::SetChapterUnlocked(10); }, "chapterUnlocked10", 1, nullptr},
        {[] { Progress::SetChapterUnlocked(14); }, "chapterUnlocked14", 1, nullptr},
        {[] { Progress::SetChapterBought(3); }, "chapterBought3", 1, nullptr},
        {[] { Progress::SetChapterUnlockTime(0, knownMoment()); }, "chapterUnlockTime0", 0,
         kKnownText},
        {[] { Progress::SetLastPlayedPassage(12, "Classroom"); }, "lastPlayedPassage12", 0,
         "Classroom"},
        {[] { Progress::SetOptionBought("Kiss him"); }, "Kiss him", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        // A missing key ends the whole test here, so the cases after it do not run.
        ASSERT_TRUE(store.HasKey(c.key));
        if (c.text) {
            EXPECT_EQ(store.GetString(c.key, "not a string"), c.text);
        } else {
            // No case stores -999, so a getter that has to fall back cannot match the expected
            // value by accident.
            EXPECT_EQ(store.GetInt(c.key, -999), c.intValue);
        }
    }
    EXPECT_EQ(Progress::ChapterKey("chapterUnlockTime", 13), "chapterUnlockTime13");
}

TEST_F(ProgressTest, AFreshStoreReadsTheDefaults) {
    EXPECT_FALSE(Progress::HasGems());
    EXPECT_EQ(Progress::Gems(), 0);
    EXPECT_EQ(Progress::MusicOn(), 0);
    EXPECT_EQ(Progress::UsedLanguage(), "");
    EXPECT_EQ(Progress::UsedLanguage("def"), "def");
    EXPECT_FALSE(Progress::ChapterUnlocked(1));
    EXPECT_FALSE(Progress::HasChapterUnlockTime(1));
    EXPECT_FALSE(Progress::ChapterUnlockTime(1));
    EXPECT_EQ(Progress::LastPlayedPassage(0), "");
    EXPECT_EQ(Progress::DayUnlock(), "");
    EXPECT_FALSE(Progress::OptionBought("Kiss him"));
    EXPECT_TRUE(log.lines().empty());  // absence is never an error
}

// One stored value drives both flags: 2 leaves the chapter locked, because unlocking compares with
// exactly 1, yet it counts as bought, because buying only asks for something other than 0.
TEST_F(ProgressTest, UnlockedCountsOnlyTheValueOneAndBoughtAnyNonZero) {
    struct Case {
        int stored;
        bool unlocked, bought;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true},
                         Case{-1, false, true}}) {
        SCOPED_TRACE(c.stored);
        store.SetInt("chapterUnlocked4", c.stored);
        store.SetInt("chapterBought4", c.stored);
        EXPECT_EQ(Progress::ChapterUnlocked(4), c.unlocked);
        EXPECT_EQ(Progress::ChapterBought(4), c.bought);
    }
}

// The first chapter goes through the setter and the getter; the second starts from literal text,
// so reading is also checked without help from the writer.
TEST_F(ProgressTest, UnlockTimeIsStoredAsItsEncodedTextAndReadBack) {
    Progress::SetChapterUnlockTime(2, knownMoment());
    EXPECT_TRUE(Progress::HasChapterUnlockTime(2));
    EXPECT_EQ(Progress::ChapterUnlockTime(2), knownMoment());
    store.SetString("chapterUnlockTime3", kKnownText);  // as an earlier run left it
    EXPECT_EQ(Progress::ChapterUnlockTime(3), knownMoment());
}

// HasChapterUnlockTime only reports that the key is there, so it stays true while the decoded time
// is empty. The last text has twenty digits and exceeds the largest signed 64-bit integer,
// 9223372036854775807, so it covers overflow.
TEST_F(ProgressTest, AnUndecodableUnlockTimeReadsEmptyWithALogLine) {
    for (const char* text : {"abc", "", "12x", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        // Cleared per text, so a line logged for an earlier case cannot satisfy this one.
        log.Clear();
        store.SetString("chapterUnlockTime5", text);
        EXPECT_TRUE(Progress::HasChapterUnlockTime(5));
        EXPECT_FALSE(Progress::ChapterUnlockTime(5));
        EXPECT_TRUE(log.Contains("chapterUnlockTime5 holds \"" + std::string(text) +
                                 "\", which is not an unlock time"));
    }
    store.SetInt("chapterUnlockTime6", 17);  // the wrong type reads as absent text
    EXPECT_FALSE(Progress::ChapterUnlockTime(6));
}

TEST_F(ProgressTest, UnlockDayAndTimeAreTheMomentsLocalClock) {
    // POSIX zone strings count hours west of Greenwich, so JST-9 lies nine hours east: 20:30:15
    // UTC on the 23rd becomes 05:30:15 on the 24th.
    sb::testing::ScopedTimeZone zone("JST-9");
    Progress::SetUnlockDayAndTime(DateTime::FromUtc(2026, 12, 23, 20, 30, 15).value());
    EXPECT_EQ(Progress::DayUnlock(), "Thursday");  // already the next day in Tokyo
    EXPECT_EQ(Progress::HourUnlock(), 5);
    EXPECT_EQ(Progress::MinuteUnlock(), 30);
    EXPECT_EQ(Progress::SecondUnlock(), 15);
}

TEST_F(ProgressTest, NegativeChapterIndexIsLoggedAndNeverWritten) {
    Progress::SetChapterUnlocked(-1);
    Progress::SetLastPlayedPassage(-1, "Start");
    EXPECT_FALSE(store.HasKey("chapterUnlocked-1"));
    EXPECT_FALSE(store.HasKey("lastPlayedPassage-1"));
    // Looks beyond the two keys above: a write under some other spelling would leave the store
    // with something pending.
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_FALSE(Progress::ChapterUnlocked(-1));
    EXPECT_TRUE(log.ContainsText("chapter index -1 is not valid for chapterUnlocked"));
}

// Bought options use their bare label as the key, in the same flat space as the progress keys.
// Without the refusal, buying an option labeled "gems" would replace the 7 gems with 1.
TEST_F(ProgressTest, AnOptionLabelThatNamesAProgressKeyIsNotMarked) {
    Progress::SetGems(7);
    Progress::SetUsedLanguage("local_fr");
    for (const char* label : {"gems", "UsedLanguage", "chapterBought3", "lastPlayedPassage0"}) {
        SCOPED_TRACE(label);
        log.Clear();
        Progress::SetOptionBought(label);
        EXPECT_FALSE(Progress::OptionBought(label));
        EXPECT_TRUE(log.ContainsText("Bought option not marked"));
    }
    EXPECT_EQ(Progress::Gems(), 7);
    EXPECT_EQ(Progress::UsedLanguage(), "local_fr");
    // The refused label "chapterBought3" would otherwise have bought chapter 3.
    EXPECT_FALSE(Progress::ChapterBought(3));
    // Labels that only look alike are ordinary labels; case counts.
    for (const char* label : {"Gems", "chapterBought", "chapterBought3x", "kiss him"}) {
        Progress::SetOptionBought(label);
        EXPECT_TRUE(Progress::OptionBought(label)) << label;
    }
    EXPECT_FALSE(Progress::OptionBought("Kiss him"));
}

// Setters only change the store in memory; writing it out is left to an explicit Flush, so a run
// of seven writes costs one flush.
TEST_F(ProgressTest, WritesNeverFlushOnTheirOwn) {
    Progress::SetGems(5);
    Progress::SetChapterUnlocked(1);
    Progress::SetChapterUnlockTime(1, knownMoment());
    Progress::SetUnlockDayAndTime(knownMoment());
    Progress::SetHasActiveTimer(1);
    Progress::SetLastPlayedPassage(0, "Start");
    Progress::SetOptionBought("Kiss him");
    EXPECT_EQ(store.FlushCount(), 0);
    EXPECT_TRUE(Progress::Flush());
    EXPECT_EQ(store.FlushCount(), 1);
    EXPECT_FALSE(store.HasPendingWrites());
}

}  // namespace
}  // namespace sb
