/*
 * Keeps saved and pending values in two maps. Set writes to pending, Load to saved, and reads go
 * through Find, which looks in pending first. CommitPending merges the two.
 */
#include "platform/storage/settings_cache.h"

#include <utility>

namespace sb {

const SettingsCache::Value* SettingsCache::Find(const std::string& key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
    if (auto it = saved_.find(key); it != saved_.end()) return &it->second;
    return nullptr;
}

int SettingsCache::GetInt(const std::string& key, int def) const {
    const Value* v = Find(key);
    // get_if gives null for the other type, so a key holding the text 5 reads as def here, though
    // Has is true.
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : def;
}

std::string SettingsCache::GetString(const std::string& key, const std::string& def) const {
    const Value* v = Find(key);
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
    // Pending values overwrite saved ones; keys without a pending write stay. The moved-from
    // values are dropped by the clear that follows.
    for (auto& [key, value] : pending_) saved_.insert_or_assign(key, std::move(value));
    pending_.clear();
}

void SettingsCache::Clear() {
    saved_.clear();
    pending_.clear();
}

}  // namespace sb
