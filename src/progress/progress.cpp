#include "progress/progress.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "progress/reading_progress.h"

#include "progress/grouped_writes.h"

namespace sb {
namespace {

using K = Progress::Keys;

constexpr std::array kFixedKeys = {
    K::gems,           K::rated,         K::numberOfStarts, K::clickedFB,       K::clickedInsta,
    K::musicOn,        K::dayUnlock,     K::hourUnlock,     K::minuteUnlock,    K::secondUnlock,
    K::hasActiveTimer, K::lastUsedEyes,  K::lastUsedHair,   K::lastUsedLips,    K::lastUsedOutfit,
    K::UsedLanguage,   K::currentReward, K::lastCollect,    K::lastUsedEyeStyle};

constexpr std::array kChapterPrefixes = {K::chapterUnlocked,   K::chapterUnlockTime,
                                         K::chapterBought,     K::lastPlayedPassage,
                                         K::storyStateAtStart, K::storyStateAtResume};

SettingsStore& store() {
    return SettingsStore::Current();
}

std::string key(std::string_view name) {
    return std::string(name);
}

// The chapter's key, or empty (logged) for a negative index.
std::string chapterKey(std::string_view prefix, int chapter) {
    if (chapter < 0) {
        Log::Write("Progress: chapter index " + std::to_string(chapter) + " is not valid for " +
                   std::string(prefix));
        return {};
    }
    return Progress::ChapterKey(prefix, chapter);
}

// The stored value within [low, high]; one outside (an outside change to the store) is
// read as the nearest end, with a log line saying so.
int clampedInt(std::string_view name, int low, int high) {
    const int v = store().GetInt(key(name));
    const int c = std::clamp(v, low, high);
    if (c != v)
        Log::Warn("Progress: \"" + key(name) + "\" holds " + std::to_string(v) + ", outside " +
                  std::to_string(low) + " to " + std::to_string(high) + "; read as " +
                  std::to_string(c));
    return c;
}

int chapterInt(std::string_view prefix, int chapter) {
    std::string k = chapterKey(prefix, chapter);
    return k.empty() ? 0 : store().GetInt(k);
}

void setChapterInt(std::string_view prefix, int chapter, int value) {
    if (std::string k = chapterKey(prefix, chapter); !k.empty()) store().SetInt(k, value);
}

}  // namespace

std::string Progress::ChapterKey(std::string_view prefix, int chapter) {
    return std::string(prefix) + std::to_string(chapter);
}

bool Progress::IsProgressKey(std::string_view k) {
    if (ReadingProgress::IsReadingKey(k)) return true;
    if (std::find(kFixedKeys.begin(), kFixedKeys.end(), k) != kFixedKeys.end()) return true;
    if (k.substr(0, K::boughtOption.size()) == K::boughtOption) return true;
    return std::any_of(kChapterPrefixes.begin(), kChapterPrefixes.end(), [k](std::string_view p) {
        if (k.size() <= p.size() || k.substr(0, p.size()) != p) return false;
        std::string_view digits = k.substr(p.size());
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    });
}

int Progress::Gems() {
    return clampedInt(K::gems, 0, std::numeric_limits<int>::max());
}

int Progress::AddGems(int total, long long change) {
    constexpr long long kMax = std::numeric_limits<int>::max();
    // Both operands then fit in 32 bits, so their sum cannot overflow 64.
    const long long c = std::clamp(change, -kMax - 1, kMax);
    const long long wanted = static_cast<long long>(total) + c;
    const long long kept = std::clamp(wanted, 0LL, kMax);
    if (kept != wanted)
        Log::Warn("Gems: " + std::to_string(total) + (c < 0 ? " - " : " + ") +
                  std::to_string(c < 0 ? -c : c) + " is outside 0 to " + std::to_string(kMax) +
                  "; kept at " + std::to_string(kept));
    return static_cast<int>(kept);
}
void Progress::SetGems(int gems) {
    store().SetInt(key(K::gems), gems);
}
bool Progress::HasGems() {
    return store().HasKey(key(K::gems));
}

int Progress::Rated() {
    return store().GetInt(key(K::rated));
}
void Progress::SetRated(int rated) {
    store().SetInt(key(K::rated), rated);
}
int Progress::NumberOfStarts() {
    return clampedInt(K::numberOfStarts, 0, 2);
}
void Progress::SetNumberOfStarts(int starts) {
    store().SetInt(key(K::numberOfStarts), starts);
}
int Progress::ClickedFB() {
    return store().GetInt(key(K::clickedFB));
}
void Progress::SetClickedFB(int clicked) {
    store().SetInt(key(K::clickedFB), clicked);
}
int Progress::ClickedInsta() {
    return store().GetInt(key(K::clickedInsta));
}
void Progress::SetClickedInsta(int clicked) {
    store().SetInt(key(K::clickedInsta), clicked);
}
int Progress::MusicOn() {
    return store().GetInt(key(K::musicOn));
}
void Progress::SetMusicOn(int value) {
    store().SetInt(key(K::musicOn), value);
}

bool Progress::ChapterUnlocked(int chapter) {
    return chapterInt(K::chapterUnlocked, chapter) == 1;
}
void Progress::SetChapterUnlocked(int chapter) {
    setChapterInt(K::chapterUnlocked, chapter, 1);
}

std::optional<DateTime> Progress::ChapterUnlockTime(int chapter) {
    std::string k = chapterKey(K::chapterUnlockTime, chapter);
    if (k.empty() || !store().HasKey(k)) return std::nullopt;
    std::string text = store().GetString(k);
    std::optional<DateTime> moment = DateTime::FromBinaryText(text);
    if (!moment) Log::Write(k + " holds \"" + text + "\", which is not an unlock time");
    return moment;
}

bool Progress::HasChapterUnlockTime(int chapter) {
    std::string k = chapterKey(K::chapterUnlockTime, chapter);
    return !k.empty() && store().HasKey(k);
}

void Progress::SetChapterUnlockTime(int chapter, DateTime moment) {
    std::string k = chapterKey(K::chapterUnlockTime, chapter);
    if (!k.empty()) store().SetString(k, moment.ToBinaryText());
}

bool Progress::ChapterBought(int chapter) {
    return chapterInt(K::chapterBought, chapter) != 0;
}
void Progress::SetChapterBought(int chapter) {
    setChapterInt(K::chapterBought, chapter, 1);
}

std::string Progress::LastPlayedPassage(int chapter) {
    std::string k = chapterKey(K::lastPlayedPassage, chapter);
    return k.empty() ? std::string() : store().GetString(k);
}

void Progress::SetLastPlayedPassage(int chapter, const std::string& passage) {
    std::string k = chapterKey(K::lastPlayedPassage, chapter);
    if (!k.empty()) store().SetString(k, passage);
}

std::string Progress::StoryStateAtStart(int chapter) {
    std::string k = chapterKey(K::storyStateAtStart, chapter);
    return k.empty() ? std::string() : store().GetString(k);
}

void Progress::SetStoryStateAtStart(int chapter, const std::string& state) {
    std::string k = chapterKey(K::storyStateAtStart, chapter);
    if (!k.empty()) store().SetString(k, state);
}

std::string Progress::StoryStateAtResume(int chapter) {
    std::string k = chapterKey(K::storyStateAtResume, chapter);
    return k.empty() ? std::string() : store().GetString(k);
}

void Progress::SetStoryStateAtResume(int chapter, const std::string& state) {
    std::string k = chapterKey(K::storyStateAtResume, chapter);
    if (!k.empty()) store().SetString(k, state);
}

std::string Progress::DayUnlock() {
    return store().GetString(key(K::dayUnlock));
}
int Progress::HourUnlock() {
    return store().GetInt(key(K::hourUnlock));
}
int Progress::MinuteUnlock() {
    return store().GetInt(key(K::minuteUnlock));
}
int Progress::SecondUnlock() {
    return store().GetInt(key(K::secondUnlock));
}

void Progress::SetUnlockDayAndTime(DateTime moment) {
    store().SetString(key(K::dayUnlock), std::string(moment.DayOfWeekName()));
    store().SetInt(key(K::hourUnlock), moment.Hour());
    store().SetInt(key(K::minuteUnlock), moment.Minute());
    store().SetInt(key(K::secondUnlock), moment.Second());
}

int Progress::HasActiveTimer() {
    return store().GetInt(key(K::hasActiveTimer));
}
void Progress::SetHasActiveTimer(int value) {
    store().SetInt(key(K::hasActiveTimer), value);
}

int Progress::LastUsedEyes() {
    if (store().HasKey(key(K::lastUsedEyeStyle))) return store().GetInt(key(K::lastUsedEyeStyle));
    return store().GetInt(key(K::lastUsedEyes));
}
void Progress::SetLastUsedEyes(int index) {
    store().SetInt(key(K::lastUsedEyeStyle), index);
}
int Progress::LastUsedHair() {
    return store().GetInt(key(K::lastUsedHair));
}
void Progress::SetLastUsedHair(int index) {
    store().SetInt(key(K::lastUsedHair), index);
}
int Progress::LastUsedLips() {
    return store().GetInt(key(K::lastUsedLips));
}
void Progress::SetLastUsedLips(int index) {
    store().SetInt(key(K::lastUsedLips), index);
}
int Progress::LastUsedOutfit() {
    return store().GetInt(key(K::lastUsedOutfit));
}
void Progress::SetLastUsedOutfit(int index) {
    store().SetInt(key(K::lastUsedOutfit), index);
}

std::string Progress::UsedLanguage(const std::string& def) {
    return store().GetString(key(K::UsedLanguage), def);
}
void Progress::SetUsedLanguage(const std::string& catalogue) {
    store().SetString(key(K::UsedLanguage), catalogue);
}

int Progress::CurrentReward() {
    return store().GetInt(key(K::currentReward));
}
void Progress::SetCurrentReward(int index) {
    store().SetInt(key(K::currentReward), index);
}
std::string Progress::LastCollect() {
    return store().GetString(key(K::lastCollect));
}
void Progress::SetLastCollect(std::string_view day) {
    store().SetString(key(K::lastCollect), std::string(day));
}

bool Progress::OptionBought(const std::string& label) {
    return !IsProgressKey(label) && store().HasKey(label);
}

void Progress::SetOptionBought(const std::string& label) {
    if (IsProgressKey(label)) {
        Log::Write("Bought option not marked: its label \"" + label +
                   "\" is also the name of a progress key");
        return;
    }
    store().SetInt(label, 1);
}

bool Progress::Flush() {
    // Inside a group the flush is the group's own, at its end.
    if (GroupedWrites::Open()) return true;
    return store().Flush();
}

std::string Progress::BoughtOptionKey(int chapter, const std::string& passage, int slot) {
    return std::string(K::boughtOption) + std::to_string(chapter) + ":" + passage + ":" +
           std::to_string(slot);
}

bool Progress::OptionBought(int chapter, const std::string& passage, int slot) {
    return chapter >= 0 && store().HasKey(BoughtOptionKey(chapter, passage, slot));
}

void Progress::SetOptionBought(int chapter, const std::string& passage, int slot) {
    if (std::string k = chapterKey(K::boughtOption, chapter); !k.empty())
        store().SetInt(BoughtOptionKey(chapter, passage, slot), 1);
}

}  // namespace sb
