#include "progress/reading_progress.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"

namespace sb {
namespace {

using K = ReadingProgress::Keys;

constexpr std::array kFixedKeys = {
    K::textSpeed,  K::autoForward,      K::skipRead,        K::highContrast, K::reducedMotion,
    K::captions,   K::selfVoicing,      K::textSize,        K::musicVolume,  K::soundVolume,
    K::skipUnread, K::skipAfterChoices, K::autoForwardDelay};
constexpr std::array kChapterPrefixes = {K::readPassages, K::chapterHistory};
constexpr std::array<std::string_view, 4> kSpeedNames = {"slow", "normal", "fast", "instant"};

SettingsStore& store() {
    return SettingsStore::Current();
}

bool flag(std::string_view k) {
    return store().GetInt(std::string(k)) != 0;
}
void setFlag(std::string_view k, bool on) {
    store().SetInt(std::string(k), on ? 1 : 0);
}

int percent(std::string_view k) {
    const std::string name(k);
    if (!store().HasKey(name)) return 100;
    return std::clamp(store().GetInt(name), 0, 100);
}

std::string chapterKey(std::string_view prefix, int chapter) {
    if (chapter < 0) {
        Log::Write("Reading: chapter index " + std::to_string(chapter) + " is not valid for " +
                   std::string(prefix));
        return {};
    }
    return std::string(prefix) + std::to_string(chapter);
}

std::vector<std::string> names(const std::string& key) {
    std::vector<std::string> out;
    if (key.empty()) return out;
    const std::string joined = store().GetString(key);
    std::size_t from = 0;
    while (from < joined.size()) {
        std::size_t end = joined.find('\n', from);
        if (end == std::string::npos) end = joined.size();
        if (end > from) out.push_back(joined.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

void storeNames(const std::string& key, const std::vector<std::string>& list) {
    if (key.empty()) return;
    std::string joined;
    for (const std::string& n : list) {
        if (!joined.empty()) joined += '\n';
        joined += n;
    }
    store().SetString(key, joined);
}

// True when `joined`, names one a line, holds `name` as a whole line; a passage is shown
// on every step of the story, so this reads the stored text as it is.
bool holdsLine(const std::string& joined, const std::string& name) {
    if (name.empty() || name.find('\n') != std::string::npos) return false;
    for (std::size_t at = joined.find(name); at != std::string::npos;
         at = joined.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || joined[at - 1] == '\n') && (end == joined.size() || joined[end] == '\n'))
            return true;
    }
    return false;
}

// The line feeds in `text`, eight bytes at a time: every shown passage counts the lines of
// the chapter's history, which holds hundreds.
std::size_t lineBreaks(const std::string& text) {
    constexpr std::uint64_t kFeeds = 0x0a0a0a0a0a0a0a0aull, kLow7 = 0x7f7f7f7f7f7f7f7full;
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ kFeeds;  // a zero byte where a line feed was
        const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += static_cast<std::size_t>(std::popcount(zero));
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
}

// A name with a line feed would split into two names; none of the story's has one.
bool storable(const std::string& passage) {
    return !passage.empty() && passage.find('\n') == std::string::npos;
}

}  // namespace

bool ReadingProgress::IsReadingKey(std::string_view k) {
    if (std::find(kFixedKeys.begin(), kFixedKeys.end(), k) != kFixedKeys.end()) return true;
    return std::any_of(kChapterPrefixes.begin(), kChapterPrefixes.end(), [k](std::string_view p) {
        if (k.size() <= p.size() || k.substr(0, p.size()) != p) return false;
        std::string_view digits = k.substr(p.size());
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    });
}

TextSpeed ReadingProgress::Speed() {
    TextSpeed s = TextSpeed::Normal;
    SpeedFromName(store().GetString(std::string(K::textSpeed)), s);
    return s;
}
void ReadingProgress::SetSpeed(TextSpeed speed) {
    store().SetString(std::string(K::textSpeed), std::string(SpeedName(speed)));
}
std::string_view ReadingProgress::SpeedName(TextSpeed speed) {
    return kSpeedNames[static_cast<std::size_t>(speed)];
}
bool ReadingProgress::SpeedFromName(std::string_view name, TextSpeed& speed) {
    for (std::size_t i = 0; i < kSpeedNames.size(); ++i)
        if (kSpeedNames[i] == name) {
            speed = static_cast<TextSpeed>(i);
            return true;
        }
    return false;
}

bool ReadingProgress::AutoForward() {
    return flag(K::autoForward);
}
void ReadingProgress::SetAutoForward(bool on) {
    setFlag(K::autoForward, on);
}
bool ReadingProgress::SkipRead() {
    return flag(K::skipRead);
}
void ReadingProgress::SetSkipRead(bool on) {
    setFlag(K::skipRead, on);
}
bool ReadingProgress::SkipUnread() {
    return flag(K::skipUnread);
}
void ReadingProgress::SetSkipUnread(bool on) {
    setFlag(K::skipUnread, on);
}
bool ReadingProgress::SkipAfterChoices() {
    return flag(K::skipAfterChoices);
}
void ReadingProgress::SetSkipAfterChoices(bool on) {
    setFlag(K::skipAfterChoices, on);
}
int ReadingProgress::AutoForwardDelay() {
    const std::string k(K::autoForwardDelay);
    if (!store().HasKey(k)) return kAutoDelayDefault;
    return std::clamp(store().GetInt(k), kAutoDelayMin, kAutoDelayMax);
}
std::string ReadingProgress::DelayText(int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
void ReadingProgress::SetAutoForwardDelay(int tenths) {
    store().SetInt(std::string(K::autoForwardDelay),
                   std::clamp(tenths, kAutoDelayMin, kAutoDelayMax));
}
bool ReadingProgress::HighContrast() {
    return flag(K::highContrast);
}
void ReadingProgress::SetHighContrast(bool on) {
    setFlag(K::highContrast, on);
}
bool ReadingProgress::ReducedMotion() {
    return flag(K::reducedMotion);
}
void ReadingProgress::SetReducedMotion(bool on) {
    setFlag(K::reducedMotion, on);
}
bool ReadingProgress::Captions() {
    return flag(K::captions);
}
void ReadingProgress::SetCaptions(bool on) {
    setFlag(K::captions, on);
}
bool ReadingProgress::SelfVoicing() {
    return flag(K::selfVoicing);
}
void ReadingProgress::SetSelfVoicing(bool on) {
    setFlag(K::selfVoicing, on);
}

int ReadingProgress::TextSize() {
    int v = store().GetInt(std::string(K::textSize));
    return v == 125 || v == 150 ? v : 100;
}
void ReadingProgress::SetTextSize(int percent) {
    if (percent != 100 && percent != 125 && percent != 150) {
        Log::Write("Reading: text size " + std::to_string(percent) + " % is not offered");
        return;
    }
    store().SetInt(std::string(K::textSize), percent);
}

int ReadingProgress::MusicVolume() {
    return percent(K::musicVolume);
}
void ReadingProgress::SetMusicVolume(int v) {
    store().SetInt(std::string(K::musicVolume), std::clamp(v, 0, 100));
}
int ReadingProgress::SoundVolume() {
    return percent(K::soundVolume);
}
void ReadingProgress::SetSoundVolume(int v) {
    store().SetInt(std::string(K::soundVolume), std::clamp(v, 0, 100));
}

bool ReadingProgress::IsRead(int chapter, const std::string& passage) {
    const std::string key = chapterKey(K::readPassages, chapter);
    return !key.empty() && holdsLine(store().GetString(key), passage);
}

bool ReadingProgress::MarkRead(int chapter, const std::string& passage) {
    const std::string key = chapterKey(K::readPassages, chapter);
    if (key.empty()) return false;
    std::string read = store().GetString(key);
    if (holdsLine(read, passage)) return true;
    if (!storable(passage)) return false;
    if (!read.empty()) read += '\n';
    store().SetString(key, read + passage);
    return false;
}

std::vector<std::string> ReadingProgress::History(int chapter) {
    return names(chapterKey(K::chapterHistory, chapter));
}

void ReadingProgress::AppendHistory(int chapter, const std::string& passage) {
    if (!storable(passage)) return;
    const std::string key = chapterKey(K::chapterHistory, chapter);
    if (key.empty()) return;
    std::string list = store().GetString(key);
    if (!list.empty()) list += '\n';
    list += passage;
    // The oldest lines go once there are more than the history keeps.
    std::size_t lines = lineBreaks(list) + 1;
    std::size_t cut = 0;
    for (; lines > kHistoryLimit; --lines) cut = list.find('\n', cut) + 1;
    store().SetString(key, cut ? list.substr(cut) : list);
}

void ReadingProgress::AppendChoice(int chapter, const std::string& passage, int slot) {
    if (slot < 0 || slot > 9 || passage.find('\t') != std::string::npos) return;
    AppendHistory(chapter, passage + '\t' + static_cast<char>('0' + slot));
}

bool ReadingProgress::IsChoice(const std::string& entry, std::string& passage, int& slot) {
    if (entry.size() < 3 || entry[entry.size() - 2] != '\t') return false;
    const char digit = entry.back();
    if (digit < '0' || digit > '9') return false;
    passage = entry.substr(0, entry.size() - 2);
    slot = digit - '0';
    return true;
}

void ReadingProgress::ClearHistory(int chapter) {
    if (std::string key = chapterKey(K::chapterHistory, chapter); !key.empty())
        store().SetString(key, "");
}

void ReadingProgress::RewindHistoryTo(int chapter, const std::string& passage) {
    const std::string key = chapterKey(K::chapterHistory, chapter);
    std::vector<std::string> list = names(key);
    auto last = std::find(list.rbegin(), list.rend(), passage);
    if (last == list.rend()) return;
    list.erase(std::prev(last.base()), list.end());
    storeNames(key, list);
}

}  // namespace sb
