// The player's saved progress: every key the game keeps in the settings store, declared once
// here with its type, its value when absent and its meaning, and read and written through
// SettingsStore::Current(). Nothing here flushes on its own; callers flush where they must.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/date_time.h"

namespace sb {

class Progress {
  public:
    // The key names, as saved. Integer keys read 0 when absent, string keys "".
    struct Keys {
        // int: the gem balance, the saved copy of the wallet's balance (Wallet). Presence tested.
        static constexpr std::string_view gems = "gems";
        // int: 1 once the player rated the game or declined the rating prompt for good.
        static constexpr std::string_view rated = "rated";
        // int: main-menu starts since the rating prompt last showed (0, 1, 2).
        static constexpr std::string_view numberOfStarts = "numberOfStarts";
        // int: 1 once the first social page was opened (and its gem earned).
        static constexpr std::string_view clickedFB = "clickedFB";
        // int: 1 once the second social page was opened.
        static constexpr std::string_view clickedInsta = "clickedInsta";
        // int: despite the name, non-zero means music and sounds are switched OFF.
        static constexpr std::string_view musicOn = "musicOn";
        // string: English day name ("Sunday".."Saturday") of the latest unlock moment set.
        static constexpr std::string_view dayUnlock = "dayUnlock";
        // int: local hour (0-23), minute and second (0-59) of that moment.
        static constexpr std::string_view hourUnlock = "hourUnlock";
        static constexpr std::string_view minuteUnlock = "minuteUnlock";
        static constexpr std::string_view secondUnlock = "secondUnlock";
        // int: 1 from setting a new unlock moment until that chapter is seen open or bought.
        static constexpr std::string_view hasActiveTimer = "hasActiveTimer";
        // int: style indexes of the main character. "lastUsedEyes" is read but never
        // written; the eyes confirmed in the change room go to "lastUsedEyeStyle", and a save
        // without it keeps the first eyes.
        static constexpr std::string_view lastUsedEyes = "lastUsedEyes";
        static constexpr std::string_view lastUsedEyeStyle = "lastUsedEyeStyle";
        static constexpr std::string_view lastUsedHair = "lastUsedHair";
        static constexpr std::string_view lastUsedLips = "lastUsedLips";
        static constexpr std::string_view lastUsedOutfit = "lastUsedOutfit";
        // string: catalogue name of the interface language, "local_" + code, e.g. "local_en".
        static constexpr std::string_view UsedLanguage = "UsedLanguage";
        // int: index of the next daily reward; may equal the table length after the last one.
        static constexpr std::string_view currentReward = "currentReward";
        // string: the local day of the last daily-reward collection, "YYYY-MM-DD" (older
        // saves hold an English day name, which matches no day: the reward is due).
        static constexpr std::string_view lastCollect = "lastCollect";

        // Per-chapter keys: the prefix followed by the chapter index (0 = first chapter; 14
        // appears after the last one is finished) in plain decimal, with no separator.
        // int: equals 1 once chapter N is unlocked; never written for chapter 0.
        static constexpr std::string_view chapterUnlocked = "chapterUnlocked";
        // string: encoded moment at which chapter N opens; written once, never overwritten.
        static constexpr std::string_view chapterUnlockTime = "chapterUnlockTime";
        // int: non-zero once the player paid gems to skip chapter N's wait.
        static constexpr std::string_view chapterBought = "chapterBought";
        // string: resume point of chapter N, a passage node name or "Start".
        static constexpr std::string_view lastPlayedPassage = "lastPlayedPassage";
        // string: the story state (variables and visits, as text) chapter N begins with:
        // what the last finish of chapter N - 1 left. Absent or "": a fresh state.
        static constexpr std::string_view storyStateAtStart = "storyStateAtStart";
        // string: the story state at chapter N's resume point, written with it.
        static constexpr std::string_view storyStateAtResume = "storyStateAtResume";

        // A paid story option's mark is stored under its label text, value 1, presence tested.
        // A second mark, the same in every language, is the prefix, the chapter in decimal,
        // ":", the passage name, ":" and the option slot (0-2): "boughtOption0:GuitarCast:1".
        static constexpr std::string_view boughtOption = "boughtOption";
    };

    // prefix + chapter in decimal, e.g. ("chapterUnlocked", 3) -> "chapterUnlocked3".
    static std::string ChapterKey(std::string_view prefix, int chapter);
    // True for every name above, for a chapter prefix followed by decimal digits, and for
    // the reading settings and read marks (ReadingProgress).
    static bool IsProgressKey(std::string_view key);

    // A stored balance below 0 (only an outside change makes one) reads as 0, with a log line.
    static int Gems();
    static void SetGems(int gems);
    // The total after a change of `change` gems, kept within 0 and the largest int: a
    // balance at its limit stays there, with a log line, instead of wrapping around.
    static int AddGems(int total, long long change);
    static bool HasGems();

    static int Rated();
    static void SetRated(int rated);
    // Cycles 0, 1, 2; a stored value outside that reads as the nearest end, with a log line.
    static int NumberOfStarts();
    static void SetNumberOfStarts(int starts);
    static int ClickedFB();
    static void SetClickedFB(int clicked);
    static int ClickedInsta();
    static void SetClickedInsta(int clicked);
    // Non-zero means muted.
    static int MusicOn();
    static void SetMusicOn(int value);

    // A negative chapter index is a caller's mistake: it is logged, reads give the value
    // of an absent key and writes are dropped.
    static bool ChapterUnlocked(int chapter);  // only the value 1 counts
    static void SetChapterUnlocked(int chapter);
    // Empty when absent, or (with a log line) when the stored text is not an unlock moment.
    static std::optional<DateTime> ChapterUnlockTime(int chapter);
    static bool HasChapterUnlockTime(int chapter);
    // Overwrites; keeping the first moment is the caller's test (HasChapterUnlockTime).
    static void SetChapterUnlockTime(int chapter, DateTime moment);
    static bool ChapterBought(int chapter);  // any non-zero value counts
    static void SetChapterBought(int chapter);
    static std::string LastPlayedPassage(int chapter);
    static void SetLastPlayedPassage(int chapter, const std::string& passage);
    static std::string StoryStateAtStart(int chapter);
    static void SetStoryStateAtStart(int chapter, const std::string& state);
    static std::string StoryStateAtResume(int chapter);
    static void SetStoryStateAtResume(int chapter, const std::string& state);

    static std::string DayUnlock();
    static int HourUnlock();
    static int MinuteUnlock();
    static int SecondUnlock();
    // Writes the moment's local day name, hour, minute and second.
    static void SetUnlockDayAndTime(DateTime moment);
    // The value of "hasActiveTimer", not a presence test.
    static int HasActiveTimer();
    static void SetHasActiveTimer(int value);

    // The confirmed eyes when stored, else "lastUsedEyes".
    static int LastUsedEyes();
    static void SetLastUsedEyes(int index);
    static int LastUsedHair();
    static void SetLastUsedHair(int index);
    static int LastUsedLips();
    static void SetLastUsedLips(int index);
    static int LastUsedOutfit();
    static void SetLastUsedOutfit(int index);

    static std::string UsedLanguage(const std::string& def = "");
    static void SetUsedLanguage(const std::string& catalogue);

    static int CurrentReward();
    static void SetCurrentReward(int index);
    static std::string LastCollect();
    static void SetLastCollect(std::string_view day);

    // Bought-option marks, keyed by the label text as shown. A label that is itself a
    // progress key is never stored (it would overwrite that key): logged, reads as unbought.
    static bool OptionBought(const std::string& label);
    static void SetOptionBought(const std::string& label);
    // The language-independent mark of option `slot` of passage `passage` in `chapter`.
    static std::string BoughtOptionKey(int chapter, const std::string& passage, int slot);
    static bool OptionBought(int chapter, const std::string& passage, int slot);
    static void SetOptionBought(int chapter, const std::string& passage, int slot);

    // Flushes the store; false (logged by the store) when the writes could not be saved.
    // Inside GroupedWrites it waits for the group's end and answers true.
    static bool Flush();
};

}  // namespace sb
