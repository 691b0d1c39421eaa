// The progress store of the browser build: the SQLite store in the page's file system, whose
// save folder the page keeps in IndexedDB. Every successful flush asks the page to copy the
// folder into IndexedDB, so a reload or a closed tab finds what the last flush saved. A tab
// that does not own the save (another tab plays on it) reads it and never writes it back.
#pragma once

#include <filesystem>
#include <string>

#include "platform/storage/settings_store.h"
#include "platform/storage/sqlite_settings_store.h"

namespace sb::web {

class IndexedDbStore final : public SettingsStore {
  public:
    // `owned`: this tab owns the save and writes it back to IndexedDB.
    IndexedDbStore(const std::filesystem::path& file, bool owned);

    int GetInt(const std::string& key, int def = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    // The SQLite flush, then (when it succeeded and the tab owns the save) the copy into
    // IndexedDB, which the page finishes in the background.
    bool Flush() override;

    // Asks the page to copy the save folder into IndexedDB. The page runs one copy at a
    // time and one more after it when asked meanwhile.
    static void Persist();

  private:
    SqliteSettingsStore store_;
    bool owned_;
};

}  // namespace sb::web
