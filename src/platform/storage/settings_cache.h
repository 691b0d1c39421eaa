// The values a settings store serves: the ones already saved, with the writes not yet
// flushed laid over them, so reads see every write at once. Shared by the store backends.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace sb {

class SettingsCache {
  public:
    using Value = std::variant<std::int32_t, std::string>;

    // A key holding text reads as the whole number it writes, else as `def` with a log
    // line (once a key).
    int GetInt(const std::string& key, int def) const;
    std::string GetString(const std::string& key, const std::string& def) const;
    bool Has(const std::string& key) const;

    // A write by the game: pending until CommitPending.
    void Set(const std::string& key, Value value);
    // A value read back from storage: already saved.
    void Load(std::string key, Value value);

    // Ordered by key, so a flush writes them in a repeatable order.
    const std::map<std::string, Value>& Pending() const { return pending_; }
    bool HasPending() const { return !pending_.empty(); }
    // What storage holds, without the pending writes.
    const std::map<std::string, Value>& Saved() const { return saved_; }
    // The pending writes were saved: they become the saved values.
    void CommitPending();
    // The pending writes are lost, as when a store closes without a flush.
    void DiscardPending() { pending_.clear(); }
    void Clear();

  private:
    const Value* Find(const std::string& key) const;

    std::map<std::string, Value> saved_;
    std::map<std::string, Value> pending_;
    mutable std::set<std::string> warned_;  // keys whose text was said to be no number
};

}  // namespace sb
