/*
 * Passes reads and writes to a SettingsCache and imitates saving: a successful Flush moves the
 * pending writes to the saved values, counts itself and calls the hook. A failing one leaves all
 * three untouched.
 */
#include "platform/storage/memory_settings_store.h"

#include "platform/core/log.h"

namespace sb {

int MemorySettingsStore::GetInt(const std::string& key, int def) const {
    return cache_.GetInt(key, def);
}

void MemorySettingsStore::SetInt(const std::string& key, int value) {
    cache_.Set(key, value);
}

std::string MemorySettingsStore::GetString(const std::string& key, const std::string& def) const {
    return cache_.GetString(key, def);
}

void MemorySettingsStore::SetString(const std::string& key, const std::string& value) {
    cache_.Set(key, value);
}

bool MemorySettingsStore::HasKey(const std::string& key) const {
    return cache_.Has(key);
}

bool MemorySettingsStore::Flush() {
    if (flushFails_) {
        Log::Write("Settings not saved: the memory store is set to fail its flushes (" +
                   std::to_string(cache_.Pending().size()) + " changes kept)");
        return false;
    }
    // Committing comes first, so the hook sees the values just flushed. A flush with nothing
    // pending also counts and calls it.
    cache_.CommitPending();
    ++flushCount_;
    if (afterFlush_) afterFlush_(cache_.Saved());
    return true;
}

void MemorySettingsStore::Clear() {
    cache_.Clear();
    flushCount_ = 0;
    flushFails_ = false;
    // The hook goes too, so a test that clears the store must set it again.
    afterFlush_ = nullptr;
}

}  // namespace sb
