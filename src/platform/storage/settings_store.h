// platform/storage: where things are kept and found. Settings stores (SQLite, memory, the
// write-back cache), files, resources (folder, layered, memory) and the file fetcher.
//
// The engine's key-value settings store, where all of the player's progress lives: one flat
// namespace of case-sensitive keys, each holding a 32-bit integer or a string (writing the
// other type replaces it). Writes are visible at once; Flush makes them durable.
#pragma once

#include <string>

namespace sb {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // An absent key, or one holding the other type, reads as the default; text that is no
    // whole number under GetInt says so in a log line, and one that is reads as it.
    virtual int GetInt(const std::string& key, int def = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // True for a key holding either type.
    virtual bool HasKey(const std::string& key) const = 0;
    // Makes every write so far durable, all or nothing. False, with a log line, when they
    // could not be saved; they are then kept for the next flush.
    virtual bool Flush() = 0;

    // The store the game reads and writes. An in-memory store until one is installed, so
    // there is always a store.
    static SettingsStore& Current();
    // Installs a store the caller keeps alive; nullptr puts the in-memory store back. A
    // process reset (StaticState::ResetAll) also empties that in-memory store.
    static void Install(SettingsStore* store);
};

}  // namespace sb
