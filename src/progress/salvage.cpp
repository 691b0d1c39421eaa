#include "progress/salvage.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <variant>

#include "platform/core/log.h"
#include "progress/progress.h"

namespace sb {
namespace {

using K = Progress::Keys;
using Values = std::map<std::string, SettingsCache::Value>;

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The chapter of a key `prefix` + decimal digits, if it is one.
std::optional<int> chapterOf(std::string_view key, std::string_view prefix) {
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 4 || !startsWith(key, prefix))
        return std::nullopt;
    int n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A mark of something paid for in gems: an option (under its label, which is no key of
// the game's own, or under its slot) or a chapter opened early.
bool isPurchase(const std::string& key) {
    return startsWith(key, K::boughtOption) || chapterOf(key, K::chapterBought) ||
           !Progress::IsProgressKey(key);
}

void warn(const std::string& line) {
    Log::Warn("Progress recovered from a damaged store: " + line);
}

}  // namespace

Values salvageProgress(const SqliteSettingsStore::Salvage& found) {
    Values kept = found.once;
    const std::string gems(K::gems);
    if (auto twice = found.twice.find(gems); twice != found.twice.end()) {
        std::optional<int> lowest;
        for (const SettingsCache::Value& v : twice->second)
            if (const auto* i = std::get_if<std::int32_t>(&v))
                lowest = std::min(lowest.value_or(*i), *i);
        if (lowest) {
            kept[gems] = *lowest;
            warn("the gem balance was found " + std::to_string(twice->second.size()) +
                 " times; the lowest, " + std::to_string(*lowest) + ", is kept");
        }
    }
    if (auto g = kept.find(gems);
        g != kept.end() && !std::holds_alternative<std::int32_t>(g->second))
        kept.erase(g);

    if (!kept.count(gems)) {
        int dropped = 0;
        for (auto it = kept.begin(); it != kept.end();) {
            if (isPurchase(it->first)) {
                it = kept.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        if (dropped)
            warn("the gem balance was lost, and so are the " + std::to_string(dropped) +
                 " purchases made with it");
    }

    std::set<int> chapters;
    for (const auto& [key, value] : kept)
        for (std::string_view prefix : {K::chapterUnlocked, K::chapterUnlockTime, K::chapterBought})
            if (std::optional<int> n = chapterOf(key, prefix)) chapters.insert(*n);
    for (int n : chapters) {
        const std::string unlocked = Progress::ChapterKey(K::chapterUnlocked, n);
        const std::string moment = Progress::ChapterKey(K::chapterUnlockTime, n);
        const std::string bought = Progress::ChapterKey(K::chapterBought, n);
        auto u = kept.find(unlocked);
        const bool isUnlocked = u != kept.end() && u->second == SettingsCache::Value(1);
        if (isUnlocked && kept.count(moment)) continue;
        std::string found;
        for (const std::string* k : {&unlocked, &moment, &bought})
            if (kept.erase(*k)) found += (found.empty() ? "" : ", ") + *k;
        warn("chapter " + std::to_string(n + 1) + " was found half saved (only " + found +
             "); it is left out whole");
    }
    return kept;
}

}  // namespace sb
