// The settings store kept in one SQLite file (WAL journal, synchronous FULL): a flush is one
// transaction, so a flushed write survives a crash and a half-written flush is never seen.
// Writes not yet flushed live in memory and are lost when the store closes without a flush.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/settings_cache.h"
#include "platform/storage/settings_store.h"

namespace sb {

class FolderLock;
class SqliteConnection;  // the open file's SQLite handles, kept out of this header

class SqliteSettingsStore final : public SettingsStore {
  public:
    // Opens or creates the file (mode 0600), holding a lock on its folder while open: with
    // the folder held by another store (another game on the same save), the file is only
    // read and nothing is saved, with a log line. A file SQLite calls no database, or one that
    // fails its integrity check, is renamed to "<path>.corrupt-<UTC time>" with a log line,
    // and a fresh store begins. A file the game may only read is read and never written. A
    // symbolic link, another program's database or anything else that is no store of ours
    // is left as it is. Whenever no file can be written, the store works in memory and
    // every Flush fails (saying so once). A table without its primary key is laid out anew
    // with the newest row of each key. What can still be read of a file moved aside is
    // saved into the fresh store as `salvageRule` decides; without one, every key read
    // once (a key found twice is left out).
    // busyTimeout is how long a flush waits for another process holding the file.
    struct Salvage {
        // Each key read once, with its value; each key read more than once, with them all.
        std::map<std::string, SettingsCache::Value> once;
        std::map<std::string, std::vector<SettingsCache::Value>> twice;
    };
    // What of a damaged file's keys goes into the fresh store.
    using SalvageRule =
        std::function<std::map<std::string, SettingsCache::Value>(const Salvage& found)>;
    explicit SqliteSettingsStore(std::filesystem::path path,
                                 std::chrono::milliseconds busyTimeout = std::chrono::seconds(2),
                                 const SalvageRule& salvageRule = {});
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int GetInt(const std::string& key, int def = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    bool Flush() override;

    // False when no file could be opened for writing, so nothing will be saved.
    bool IsPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // $XDG_DATA_HOME/stagebook/progress.db, else ~/.local/share/stagebook/progress.db; the
    // folders are created (mode 0700) if missing. Empty, with a log line, without a home.
    static std::filesystem::path DefaultPath();

  private:
    void salvage(const std::filesystem::path& aside, const SalvageRule& rule);

    std::filesystem::path path_;
    std::unique_ptr<FolderLock> lock_;  // on the store's folder, while the store is open
    std::unique_ptr<SqliteConnection> db_;
    SettingsCache cache_;
    bool toldUnsaved_ = false;
};

}  // namespace sb
