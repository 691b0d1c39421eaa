// The player's reading settings (text speed, auto-forward, skipping, text size, contrast,
// motion, volumes, captions, self-voicing) and what this save has read: the passages each
// chapter has shown, and the lines of the chapter's current play in the order they showed.
// All of it lives in the settings store with the rest of the progress and stays on this
// device. Nothing here flushes on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class TextSpeed { Slow, Normal, Fast, Instant };

class ReadingProgress {
  public:
    struct Keys {
        // string: "slow", "normal", "fast" or "instant"; absent or unknown reads "normal".
        static constexpr std::string_view textSpeed = "textSpeed";
        // int: non-zero once the player turned the setting on (all absent: off).
        static constexpr std::string_view autoForward = "autoForward";
        static constexpr std::string_view skipRead = "skipRead";
        // Skipping goes on over passages not read before, and on after a choice.
        static constexpr std::string_view skipUnread = "skipUnread";
        static constexpr std::string_view skipAfterChoices = "skipAfterChoices";
        static constexpr std::string_view highContrast = "highContrast";
        static constexpr std::string_view reducedMotion = "reducedMotion";
        static constexpr std::string_view captions = "captions";
        static constexpr std::string_view selfVoicing = "selfVoicing";
        // int: the text size in percent, 100, 125 or 150; absent or any other value reads 100.
        static constexpr std::string_view textSize = "textSize";
        // int: auto-forward's pause once a line has typed, in tenths of a second, 5 to 50
        // (the pause grows with the line's length); absent reads 15.
        static constexpr std::string_view autoForwardDelay = "autoForwardDelay";
        // int: volumes in percent, 0 to 100; absent reads 100 (presence tested).
        static constexpr std::string_view musicVolume = "musicVolume";
        static constexpr std::string_view soundVolume = "soundVolume";
        // Per chapter, prefix + chapter index in decimal. string: passage names joined by
        // line feeds. The passages the chapter has ever shown on this save, and the passages
        // of its current play in the order they showed (emptied when it starts over).
        static constexpr std::string_view readPassages = "readPassages";
        static constexpr std::string_view chapterHistory = "chapterHistory";
    };
    // The longest history kept per chapter: the oldest lines go first.
    static constexpr std::size_t kHistoryLimit = 400;

    // True for every key above, and a chapter prefix followed by decimal digits.
    static bool IsReadingKey(std::string_view key);

    static TextSpeed Speed();
    static void SetSpeed(TextSpeed speed);
    static std::string_view SpeedName(TextSpeed speed);
    // False for a word that names no speed.
    static bool SpeedFromName(std::string_view name, TextSpeed& speed);

    static bool AutoForward();
    static void SetAutoForward(bool on);
    static bool SkipRead();
    static void SetSkipRead(bool on);
    static bool SkipUnread();
    static void SetSkipUnread(bool on);
    static bool SkipAfterChoices();
    static void SetSkipAfterChoices(bool on);
    static constexpr int kAutoDelayDefault = 15, kAutoDelayMin = 5, kAutoDelayMax = 50;
    static int AutoForwardDelay();                // tenths of a second
    static void SetAutoForwardDelay(int tenths);  // clamped to 5..50
    // Tenths of a second as seconds with one decimal, "1.5".
    static std::string DelayText(int tenths);
    static bool HighContrast();
    static void SetHighContrast(bool on);
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    static bool Captions();
    static void SetCaptions(bool on);
    static bool SelfVoicing();
    static void SetSelfVoicing(bool on);
    static int TextSize();
    // Sizes other than 100, 125 and 150 are dropped with a log line.
    static void SetTextSize(int percent);
    static int MusicVolume();
    static void SetMusicVolume(int percent);  // clamped to 0..100
    static int SoundVolume();
    static void SetSoundVolume(int percent);

    // Read marks, by the passage's name (the same in every language).
    static bool IsRead(int chapter, const std::string& passage);
    // Marks the passage read; true when it was read before.
    static bool MarkRead(int chapter, const std::string& passage);
    // The current play's passages, oldest first.
    static std::vector<std::string> History(int chapter);
    static void AppendHistory(int chapter, const std::string& passage);
    // The option the player chose at `passage` (its slot from 0), kept in the history as
    // the passage's name, a tab and the slot, so the history lists the player's own lines.
    static void AppendChoice(int chapter, const std::string& passage, int slot);
    // True for a history entry that AppendChoice wrote, with its passage and slot.
    static bool IsChoice(const std::string& entry, std::string& passage, int& slot);
    static void ClearHistory(int chapter);
    // Resuming at `passage` shows it again: what the history holds from its last showing
    // on goes, so the lines are not listed twice.
    static void RewindHistoryTo(int chapter, const std::string& passage);
};

}  // namespace sb
