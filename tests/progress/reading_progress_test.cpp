/*
 * Checks ReadingProgress, which keeps reading settings, read marks and passage history as plain
 * values in the installed settings store. Settings are tested by planting odd raw values and by
 * setting odd ones, since both directions are guarded. Read marks and history are lists per
 * chapter: marks keep one entry per passage name, while history keeps repeats and order up to a
 * limit. The last test ties these keys to Progress, whose option labels live in the same store.
 */
#include "progress/reading_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/progress.h"

namespace sb {
namespace {

class ReadingProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
    }
    void TearDown() override { SettingsStore::Install(nullptr); }

    MemorySettingsStore store;
    LogCapture log;
};

TEST_F(ReadingProgressTest, AFreshSaveReadsAsTheDefaults) {
    EXPECT_EQ(ReadingProgress::Speed(), TextSpeed::Normal);
    EXPECT_FALSE(ReadingProgress::AutoForward());
    EXPECT_FALSE(ReadingProgress::SkipRead());
    EXPECT_EQ(ReadingProgress::TextSize(), 100);
    EXPECT_EQ(ReadingProgress::MusicVolume(), 100) << "an absent volume is full, not silent";
    EXPECT_EQ(ReadingProgress::SoundVolume(), 100);
    EXPECT_TRUE(ReadingProgress::History(0).empty());
    EXPECT_FALSE(ReadingProgress::IsRead(0, "Start"));
}

// Two repairs are at work. Values picked from a list fall back to the default, so a size of 400
// reads as 100; volumes are clamped to the nearer end, so -20 reads as 0 and 900 as 100.
TEST_F(ReadingProgressTest, StoredValuesOutsideWhatIsOfferedReadAsSafeOnes) {
    // Planted directly in the store, because the setters would not let such numbers through.
    store.SetString("textSpeed", "warp");
    store.SetInt("textSize", 400);
    store.SetInt("musicVolume", -20);
    store.SetInt("soundVolume", 900);
    EXPECT_EQ(ReadingProgress::Speed(), TextSpeed::Normal);
    EXPECT_EQ(ReadingProgress::TextSize(), 100);
    EXPECT_EQ(ReadingProgress::MusicVolume(), 0);
    EXPECT_EQ(ReadingProgress::SoundVolume(), 100);

    ReadingProgress::SetTextSize(140);
    EXPECT_EQ(store.GetInt("textSize"), 400) << "an unoffered size is not written";
    EXPECT_TRUE(log.ContainsText("text size 140 % is not offered"));
    // Unlike a text size, a volume out of range is not refused: 250 is clamped and stored as 100.
    ReadingProgress::SetMusicVolume(250);
    EXPECT_EQ(store.GetInt("musicVolume"), 100);
}

// Marks are joined with a newline under one key per chapter. That is why a name containing a
// newline is rejected: it would read back as two passages.
TEST_F(ReadingProgressTest, ReadMarksArePerChapterAndKeptOnce) {
    ReadingProgress::MarkRead(0, "Start");
    ReadingProgress::MarkRead(0, "Hello");
    ReadingProgress::MarkRead(0, "Start");
    ReadingProgress::MarkRead(3, "Hello");
    EXPECT_EQ(store.GetString("readPassages0"), "Start\nHello");
    EXPECT_TRUE(ReadingProgress::IsRead(3, "Hello"));
    EXPECT_FALSE(ReadingProgress::IsRead(3, "Start"));
    // Names that would not survive the joined form, and bad chapters, are not kept.
    ReadingProgress::MarkRead(0, "Two\nLines");
    ReadingProgress::MarkRead(-1, "Start");
    EXPECT_EQ(store.GetString("readPassages0"), "Start\nHello");
    EXPECT_FALSE(store.HasKey("readPassages-1"));
    // A passage named like a part of another is not read by it.
    for (const char* part : {"Hell", "ello", "Start\nHello", "t\nH"})
        EXPECT_FALSE(ReadingProgress::IsRead(0, part)) << part;
}

// For A, B, A, C a rewind to A cuts at the last A, index 2, and leaves A, B. Cutting at the first
// one would empty the history.
TEST_F(ReadingProgressTest, HistoryKeepsOrderRepeatsAndOnlyTheNewestLines) {
    for (const char* p : {"A", "B", "A", "C"}) ReadingProgress::AppendHistory(1, p);
    EXPECT_EQ(ReadingProgress::History(1), (std::vector<std::string>{"A", "B", "A", "C"}));

    // Resuming at A shows it again: its last showing and what came after go.
    ReadingProgress::RewindHistoryTo(1, "A");
    EXPECT_EQ(ReadingProgress::History(1), (std::vector<std::string>{"A", "B"}));
    ReadingProgress::RewindHistoryTo(1, "Z");
    EXPECT_EQ(ReadingProgress::History(1).size(), 2u) << "an unknown resume point keeps all";

    ReadingProgress::ClearHistory(1);
    EXPECT_TRUE(ReadingProgress::History(1).empty());

    // Lines are counted whatever the bytes of the names (non-ASCII ones too).
    for (const std::string prefix : {"P", "\xc3\x9c\xc5\x8a", "\x8a\x0b"}) {
        ReadingProgress::ClearHistory(2);
        // Entries run from 0 to kHistoryLimit + 4, five too many, so 0 to 4 drop out and 5 becomes
        // the oldest one kept.
        for (std::size_t i = 0; i < ReadingProgress::kHistoryLimit + 5; ++i)
            ReadingProgress::AppendHistory(2, prefix + std::to_string(i));
        std::vector<std::string> kept = ReadingProgress::History(2);
        // Has to stop the test on a mismatch, since front() and back() below need a list that is
        // not empty.
        ASSERT_EQ(kept.size(), ReadingProgress::kHistoryLimit) << prefix;
        EXPECT_EQ(kept.front(), prefix + "5");
        EXPECT_EQ(kept.back(), prefix + std::to_string(ReadingProgress::kHistoryLimit + 4));
    }
}

TEST_F(ReadingProgressTest, AnOptionLabeledLikeAReadingKeyNeverOverwritesIt) {
    for (const char* key : {"textSpeed", "captions", "readPassages3", "chapterHistory12"})
        EXPECT_TRUE(Progress::IsProgressKey(key)) << key;
    EXPECT_FALSE(Progress::IsProgressKey("readPassages")) << "a prefix alone is a plain label";
    EXPECT_FALSE(Progress::IsProgressKey("Captions"));
    // The refusal in SetOptionBought covers these keys as well, because it relies on the same key
    // check as above.
    Progress::SetOptionBought("captions");
    EXPECT_FALSE(store.HasKey("captions")) << "buying it would have turned captions on";
    EXPECT_FALSE(Progress::OptionBought("captions"));
}

}  // namespace
}  // namespace sb
