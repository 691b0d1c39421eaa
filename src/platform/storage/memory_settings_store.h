// A settings store held in memory, for tests and as the default before a real store is
// installed. It keeps flushed and pending writes apart like the file store does:
// DiscardPending is what closing without a flush would lose, and flushes are counted.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/storage/settings_cache.h"
#include "platform/storage/settings_store.h"

namespace sb {

class MemorySettingsStore final : public SettingsStore {
  public:
    int GetInt(const std::string& key, int def = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    bool Flush() override;

    // Loses the writes since the last flush, as an abrupt end of the application would.
    void DiscardPending() { cache_.DiscardPending(); }
    bool HasPendingWrites() const { return cache_.HasPending(); }
    // Successful flushes so far.
    int FlushCount() const { return flushCount_; }
    // While set, Flush fails the way a full disk would: false, a log line, writes kept.
    void SetFlushFails(bool fails) { flushFails_ = fails; }
    // Called after every successful flush with what storage then holds: what a process
    // ended abruptly at that moment would find on its next start.
    using SavedValues = std::map<std::string, SettingsCache::Value>;
    void SetAfterFlush(std::function<void(const SavedValues&)> hook) { afterFlush_ = std::move(hook); }
    // Forgets every key and the counters: a fresh install.
    void Clear();

  private:
    SettingsCache cache_;
    int flushCount_ = 0;
    bool flushFails_ = false;
    std::function<void(const SavedValues&)> afterFlush_;
};

}  // namespace sb
