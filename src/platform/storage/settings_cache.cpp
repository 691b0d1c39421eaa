/*
 * Keeps two maps, saved and pending, and answers each read from the pending one first. Writes land
 * in the pending map and move to the saved one on commit, while values loaded from storage go
 * straight to the saved one.
 */
#include "platform/storage/settings_cache.h"

#include <charconv>
#include <utility>

#include "platform/core/log.h"

namespace sb {

const SettingsCache::Value* SettingsCache::Find(const std::string& key) const {
    // This order matters: the other way round, a changed key would read as its old value until the
    // next commit.
    if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
    if (auto it = saved_.find(key); it != saved_.end()) return &it->second;
    return nullptr;
}

int SettingsCache::GetInt(const std::string& key, int def) const {
    const Value* v = Find(key);
    if (!v) return def;
    if (const auto* i = std::get_if<std::int32_t>(v)) return *i;
    // Text, which only an outside change stores under a number's key: a whole number
    // written as text is that number; anything else reads as the default, said once.
    const std::string& text = std::get<std::string>(*v);
    std::int32_t n = 0;
    const char* end = text.data() + text.size();
    // The whole text must parse: "42" gives 42, while "42x", " 42" and "3000000000" (over 32 bits)
    // fall through to the default.
    if (auto [at, ec] = std::from_chars(text.data(), end, n);
        ec == std::errc() && at == end && !text.empty())
        return n;
    if (warned_.insert(key).second)
        Log::Warn("Stored value \"" + key + "\" holds \"" + text.substr(0, 40) +
                  "\", which is no number; read as " + std::to_string(def));
    return def;
}

std::string SettingsCache::GetString(const std::string& key, const std::string& def) const {
    const Value* v = Find(key);
    // Unlike GetInt, nothing is converted: a key holding an integer reads as the default.
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : def;
}

bool SettingsCache::Has(const std::string& key) const {
    return Find(key) != nullptr;
}

void SettingsCache::Set(const std::string& key, Value value) {
    pending_.insert_or_assign(key, std::move(value));
}

void SettingsCache::Load(std::string key, Value value) {
    saved_.insert_or_assign(std::move(key), std::move(value));
}

void SettingsCache::CommitPending() {
    // Values are moved out, so the clear that follows must not be skipped.
    for (auto& [key, value] : pending_) saved_.insert_or_assign(key, std::move(value));
    pending_.clear();
}

void SettingsCache::Clear() {
    saved_.clear();
    pending_.clear();
    warned_.clear();
}

}  // namespace sb
