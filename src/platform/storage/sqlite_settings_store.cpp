#include "platform/storage/sqlite_settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/folder_lock.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The value column has no declared type, so SQLite keeps integers and text as written.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// What opening found. Only a file SQLite calls no database, or one whose integrity check
// fails, is Damaged and moved aside. Anything else that keeps the file from use (another
// program's database, a folder, a link, no permission, a busy or failing disk) is left
// exactly as it is, and the session plays on without saving.
enum class Verdict { Ok, Damaged, Unavailable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    bool diskFull = false;  // what the player can act on, said in those words
};

constexpr const char* kDiskFull = "the disk is full";

Outcome fromSqlite(int rc, sqlite3* db) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A full disk shows itself in many ways (a journal or its index that cannot grow is
    // "disk I/O error"); the error of the system call under it says what it is.
    if ((rc & 0xff) == SQLITE_FULL || (db && sqlite3_system_errno(db) == ENOSPC))
        return {Verdict::Unavailable, kDiskFull, true};
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {Verdict::Damaged, reason};
        default:
            return {Verdict::Unavailable, reason};
    }
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql)
        : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
    sqlite3_stmt* get() const { return stmt_; }

    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// Runs a statement to its end; SQLITE_OK or the error code.
int run(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isLink(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Creates the file ourselves so it is 0600 from the start (SQLite would follow the umask).
// Links are never followed: one planted at the store's path (or its journal's) would have
// the game change the mode of, and write into, whatever file it names. A file the game may
// read but not write is opened read-only (`readOnly`), never taken for a damaged one.
Outcome prepareFile(const fs::path& path, bool& readOnly) {
    readOnly = false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (isLink(path.string() + suffix))
            return {Verdict::Unavailable,
                    path.string() + suffix + " is a symbolic link, which the store never follows"};
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            readOnly = fd >= 0;
        }
    }
    if (fd < 0) {
        const int e = errno;
        if (e == ENOSPC || e == EDQUOT) return {Verdict::Unavailable, kDiskFull, true};
        return {Verdict::Unavailable,
                e == ELOOP ? "a symbolic link, which the store never follows" : std::strerror(e)};
    }
    // The store's journal lives beside it: in a folder the game may not write, a file it
    // may write is of no more use than a read-only one.
    if (!readOnly) {
        const fs::path folder = path.parent_path();
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 &&
            (errno == EACCES || errno == EROFS || errno == EPERM))
            readOnly = true;
    }
    struct stat st {};
    Outcome outcome;
    if (::fstat(fd, &st) != 0) {
        outcome = {Verdict::Unavailable, std::strerror(errno)};
    } else if (!S_ISREG(st.st_mode)) {
        outcome = {Verdict::Unavailable, "not a regular file"};
    } else if (st.st_nlink > 1) {
        // Another name for the same file: saving would write into that other file too.
        outcome = {Verdict::Unavailable,
                   "a hard link to another file, which the store never writes through"};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        struct stat journal {};
        if (outcome.verdict == Verdict::Ok &&
            ::lstat((path.string() + suffix).c_str(), &journal) == 0 && S_ISREG(journal.st_mode) &&
            journal.st_nlink > 1)
            outcome = {Verdict::Unavailable, path.string() + suffix +
                                                 " is a hard link to another file, which the "
                                                 "store never writes through"};
    }
    ::close(fd);
    if (created) syncFolder(path.parent_path());
    return outcome;
}

// Tightens the mode of a file known to be ours; SQLite gives its -wal and -shm files the
// same mode as the store.
void tightenMode(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// True when no journal beside the store holds anything: the store file alone is whole.
bool journalEmpty(const fs::path& path) {
    struct stat st {};
    return ::lstat((path.string() + "-wal").c_str(), &st) != 0 ||
           (S_ISREG(st.st_mode) && st.st_size == 0);
}

// "file:" followed by the path, every byte outside the unreserved ones escaped, asking
// SQLite to take the file as one no one changes.
std::string immutableUri(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// Renames the file, and the journal files that belong to it, out of the way: the journal
// may hold the file's latest pages, so the two are only of use together.
std::optional<fs::path> moveAside(const fs::path& path, std::string& error) {
    const std::string base = path.string() + ".corrupt-" + utcStamp();
    std::string aside = base;
    for (int n = 1; pathExists(aside) || pathExists(aside + "-wal"); ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path journal = path.string() + suffix;
        if (!pathExists(journal)) continue;
        fs::rename(journal, aside + suffix, ec);
        if (ec) fs::remove(journal, ec);  // never leave it to be laid over the fresh store
    }
    syncFolder(path.parent_path());
    return fs::path(aside);
}

}  // namespace

class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection() {
        sqlite3_finalize(upsert);
        sqlite3_close_v2(handle);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

namespace {

// How the file's table is laid out.
enum class Shape {
    Fresh,  // no tables at all: a store still to be laid out
    Keyed,  // one row per key: the key is the primary key
    Rowid,  // key and value without a primary key, as another tool may have made it: a key
            // may have several rows, and the newest is the one inserted last (highest rowid)
};

Outcome checkSchema(sqlite3* db, Shape& shape) {
    std::vector<std::string> tables;
    {
        Statement s(db,
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) tables.push_back(s.Text(0));
        if (rc != SQLITE_DONE) return fromSqlite(rc, db);
    }
    if (tables.empty()) {
        shape = Shape::Fresh;
        return {};
    }
    if (tables != std::vector<std::string>{"settings"})
        return {Verdict::Unavailable, "unknown tables: not a progress store"};
    Statement info(db, "PRAGMA table_info(settings)");
    std::vector<std::pair<std::string, int>> columns;  // name, position in the primary key
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        columns.emplace_back(info.Text(1), sqlite3_column_int(info.get(), 5));
    }
    if (rc != SQLITE_DONE) return fromSqlite(rc, db);
    using Columns = std::vector<std::pair<std::string, int>>;
    if (columns == Columns{{"key", 1}, {"value", 0}}) {
        shape = Shape::Keyed;
        return {};
    }
    if (columns == Columns{{"key", 0}, {"value", 0}}) {
        shape = Shape::Rowid;
        return {};
    }
    return {Verdict::Unavailable, "unknown columns in table settings: not a progress store"};
}

// Lays a Rowid table out as ours, keeping the newest row of each key, in one transaction:
// an end of the process midway leaves the old table as it was.
Outcome migrate(sqlite3* db, const fs::path& path) {
    int dropped = 0;
    {
        Statement count(db,
                        "SELECT count(*) - count(DISTINCT CAST(key AS TEXT)) FROM settings "
                        "WHERE key IS NOT NULL");
        if (count.Step() == SQLITE_ROW) dropped = sqlite3_column_int(count.get(), 0);
    }
    int rc = run(db, "BEGIN IMMEDIATE");
    for (const char* sql :
         {"CREATE TABLE settings_keyed (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
          "INSERT INTO settings_keyed (key, value) SELECT CAST(key AS TEXT), value FROM settings "
          "WHERE rowid IN (SELECT max(rowid) FROM settings WHERE key IS NOT NULL "
          "GROUP BY CAST(key AS TEXT))",
          "DROP TABLE settings", "ALTER TABLE settings_keyed RENAME TO settings", "COMMIT"}) {
        if (rc != SQLITE_OK) break;
        rc = run(db, sql);
    }
    if (rc != SQLITE_OK) {
        Outcome failed = fromSqlite(rc, db);
        if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
        return failed;
    }
    Log::Warn("Progress store " + path.string() + ": laid out with one row per key (" +
              std::to_string(dropped) + " older duplicate rows dropped, the newest kept)");
    return {};
}

// A stored value as the store holds it: a 32-bit integer or text; nothing for any other.
std::optional<SettingsCache::Value> valueAt(const Statement& s, int column) {
    switch (sqlite3_column_type(s.get(), column)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(s.get(), column);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(v);
            return std::nullopt;
        }
        case SQLITE_TEXT:
            return s.Text(column);
        default:
            return std::nullopt;
    }
}

Outcome loadValues(sqlite3* db, const fs::path& path, Shape shape, SettingsCache& cache) {
    // In rowid order a later row of the same key overwrites an earlier one.
    Statement s(db, shape == Shape::Rowid
                        ? "SELECT key, value FROM settings WHERE key IS NOT NULL ORDER BY rowid"
                        : "SELECT key, value FROM settings");
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::string key = s.Text(0);
        if (std::optional<SettingsCache::Value> v = valueAt(s, 1)) {
            cache.Load(std::move(key), std::move(*v));
            continue;
        }
        Log::Warn("Progress store " + path.string() + ": ignored key \"" + key +
                  "\": its value is neither a 32-bit integer nor text");
    }
    return rc == SQLITE_DONE ? Outcome{} : fromSqlite(rc, db);
}

struct Opened {
    std::unique_ptr<SqliteConnection> db;
    Outcome outcome;
    bool readOnly = false;
};

// `onlyRead`: another game holds the save, so the file is read and never written.
// `readAlone`: the file is only read, as one no other process writes (a full disk).
Opened openStore(const fs::path& path, std::chrono::milliseconds busyTimeout, SettingsCache& cache,
                 bool onlyRead, bool readAlone = false) {
    Opened o;
    o.outcome = prepareFile(path, o.readOnly);
    if (readAlone) {
        if (o.outcome.diskFull && pathExists(path)) o.outcome = {};
        o.readOnly = true;
    }
    if (onlyRead) o.readOnly = true;
    if (o.outcome.verdict != Verdict::Ok) return o;

    o.db = std::make_unique<SqliteConnection>();
    int flags = (o.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
    std::string name = path.string();
    // A write-ahead store read in a folder the game may not write (or on a full disk) has
    // no shared-memory index to read through. With no journal beside it holding anything,
    // the file alone holds everything saved, and is read as a file that does not change.
    if (o.readOnly && !onlyRead && journalEmpty(path)) {
        name = immutableUri(path);
        flags |= SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.c_str(), &o.db->handle, flags, nullptr);
    sqlite3* db = o.db->handle;
    auto fail = [&](Outcome outcome) {
        o.outcome = std::move(outcome);
        o.db.reset();
        cache.Clear();
        return std::move(o);
    };
    if (rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Until the file is known to be ours, closing must not fold a journal into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Everything that can show a file is not ours only reads, so a file moved aside is left
    // exactly as it was found. The first statement is where a non-database shows itself.
    // The full check, not the quick one: only it sees keys out of order, where a save
    // would add a second row for a key and the older one could win at the next start.
    {
        Statement check(db, "PRAGMA integrity_check(1)");
        rc = check.Step();
        if (rc != SQLITE_ROW) return fail(fromSqlite(rc, db));
        if (std::string result = check.Text(0); result != "ok") {
            return fail({Verdict::Damaged, "damaged: " + result});
        }
    }
    Shape shape = Shape::Fresh;
    if (Outcome schema = checkSchema(db, shape); schema.verdict != Verdict::Ok) return fail(schema);
    if (!o.readOnly) tightenMode(path);
    if (o.readOnly) {
        // Read once; the values live in memory and the file is never written.
        if (Outcome loaded = loadValues(db, path, shape, cache); loaded.verdict != Verdict::Ok)
            return fail(loaded);
        o.db.reset();
        return o;
    }
    {
        Statement mode(db, "PRAGMA journal_mode = WAL");
        rc = mode.Step();
        if (rc != SQLITE_ROW) return fail(fromSqlite(rc, db));
        if (std::string m = mode.Text(0); m != "wal") {
            Log::Warn("Progress store " + path.string() +
                      ": write-ahead journal unavailable, using journal mode " + m);
        }
    }
    if (rc = run(db, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) {
        return fail(fromSqlite(rc, db));
    }
    if (shape == Shape::Fresh) {
        if (rc = run(db, kCreateTable); rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    } else {
        if (shape == Shape::Rowid) {
            if (Outcome m = migrate(db, path); m.verdict != Verdict::Ok) return fail(m);
            shape = Shape::Keyed;
        }
        if (Outcome loaded = loadValues(db, path, shape, cache); loaded.verdict != Verdict::Ok)
            return fail(loaded);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &o.db->upsert, nullptr);
    if (rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    return o;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path path,
                                         std::chrono::milliseconds busyTimeout,
                                         const SalvageRule& salvageRule)
    : path_(std::move(path)) {
    const std::string where = "Progress store " + path_.string();
    const std::string notSaved = "; progress will not be saved this session";
    if (path_.empty()) {
        Log::Warn("Progress store has no location" + notSaved);
        return;
    }
    // One game per save: a second one plays on what the first has saved, writing nothing,
    // for two games each saving from their own copy would undo each other's progress.
    lock_ = std::make_unique<FolderLock>(path_.parent_path());
    const bool anotherGame = lock_->busy();
    Opened o = openStore(path_, busyTimeout, cache_, anotherGame);
    if (anotherGame) {
        if (o.outcome.verdict == Verdict::Ok) {
            Log::Warn(where + ": another game is playing on this save; this one plays on the " +
                      "progress saved there" + notSaved);
            toldUnsaved_ = true;
        } else {
            Log::Warn(where + ": another game is playing on this save, and it could not be " +
                      "read (" + o.outcome.reason + ")" + notSaved);
            cache_.Clear();
        }
        return;
    }
    std::optional<fs::path> salvageFrom;
    if (o.outcome.verdict == Verdict::Damaged) {
        std::string error;
        std::optional<fs::path> aside = moveAside(path_, error);
        if (!aside) {
            Log::Warn(where + " could not be read (" + o.outcome.reason + ") nor moved aside (" +
                      error + ")" + notSaved);
            return;
        }
        Log::Warn(where + " could not be read (" + o.outcome.reason + "); moved it aside to " +
                  aside->string() + " and started a fresh store");
        o = openStore(path_, busyTimeout, cache_, false);
        salvageFrom = *aside;
    }
    if (o.outcome.diskFull && !salvageFrom) {
        // What is saved can still be read and played on.
        Opened read = openStore(path_, busyTimeout, cache_, false, true);
        Log::Warn(where + ": " + kDiskFull +
                  (read.outcome.verdict == Verdict::Ok ? "; the progress in it is played on"
                                                       : std::string()) +
                  notSaved);
        toldUnsaved_ = true;
        return;
    }
    if (o.outcome.verdict != Verdict::Ok) {
        Log::Warn(where + " could not be opened (" + o.outcome.reason + "); left as it is" +
                  notSaved);
        return;
    }
    if (o.readOnly) {
        Log::Warn(where + " is read-only (or its folder is): the progress in it is played on" +
                  notSaved);
        toldUnsaved_ = true;  // said once, here
        return;
    }
    db_ = std::move(o.db);
    if (salvageFrom) salvage(*salvageFrom, salvageRule);
}

// What can still be read of a damaged file goes into the fresh store, so one bad page or
// a key out of order costs the player that much and not the whole progress. Which of the
// keys found go is the rule's (the game keeps keys that belong together together); by
// default a key read twice is left out, since which of its values is the newer cannot be
// told.
void SqliteSettingsStore::salvage(const fs::path& aside, const SalvageRule& rule) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::map<std::string, std::vector<SettingsCache::Value>> rows;
    {
        Statement s(db, "SELECT key, value FROM settings");
        // A damaged page ends the reading early: what came before it is kept.
        while (s.Step() == SQLITE_ROW) {
            std::vector<SettingsCache::Value>& values = rows[s.Text(0)];
            if (std::optional<SettingsCache::Value> v = valueAt(s, 1)) values.push_back(*v);
        }
    }
    sqlite3_close(db);
    Salvage found;
    for (auto& [key, values] : rows) {
        if (values.size() == 1)
            found.once.emplace(key, values.front());
        else if (values.size() > 1)
            found.twice.emplace(key, std::move(values));
    }
    const std::map<std::string, SettingsCache::Value> kept = rule ? rule(found) : found.once;
    for (const auto& [key, value] : kept) cache_.Set(key, value);
    if (found.once.empty() && found.twice.empty()) return;
    std::size_t twiceLeft = 0, onceLeft = 0;
    for (const auto& [key, values] : found.twice) twiceLeft += kept.count(key) ? 0 : 1;
    for (const auto& [key, value] : found.once) onceLeft += kept.count(key) ? 0 : 1;
    Log::Warn("Progress store " + path_.string() + ": recovered " + std::to_string(kept.size()) +
              " keys from the damaged file" +
              (twiceLeft ? "; " + std::to_string(twiceLeft) + " keys found twice were left out"
                         : std::string()) +
              (onceLeft ? "; " + std::to_string(onceLeft) +
                              " keys were left out with what they belong with"
                        : std::string()));
    Flush();
}

// Closing without a flush drops the pending writes on purpose: that is the store's promise.
SqliteSettingsStore::~SqliteSettingsStore() = default;

int SqliteSettingsStore::GetInt(const std::string& key, int def) const {
    return cache_.GetInt(key, def);
}

void SqliteSettingsStore::SetInt(const std::string& key, int value) {
    cache_.Set(key, value);
}

std::string SqliteSettingsStore::GetString(const std::string& key, const std::string& def) const {
    return cache_.GetString(key, def);
}

void SqliteSettingsStore::SetString(const std::string& key, const std::string& value) {
    cache_.Set(key, value);
}

bool SqliteSettingsStore::HasKey(const std::string& key) const {
    return cache_.Has(key);
}

bool SqliteSettingsStore::Flush() {
    const std::string kept = std::to_string(cache_.Pending().size()) + " changes kept";
    if (!db_) {
        // Opening said why, once; a line at every flush would only bury it.
        if (!toldUnsaved_)
            Log::Warn("Progress not saved: no store file is open (" + kept + " in memory)");
        toldUnsaved_ = true;
        return false;
    }
    if (!cache_.HasPending()) return true;

    sqlite3* db = db_->handle;
    sqlite3_stmt* upsert = db_->upsert;
    int rc = run(db, "BEGIN IMMEDIATE");
    for (auto it = cache_.Pending().begin(); rc == SQLITE_OK && it != cache_.Pending().end();
         ++it) {
        const auto& [key, value] = *it;
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(upsert, 2, *i);
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        rc = sqlite3_step(upsert);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc == SQLITE_OK) rc = run(db, "COMMIT");
    if (rc != SQLITE_OK) {
        std::string reason = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
        Log::Warn("Progress not saved to " + path_.string() + " (" + reason + "); " + kept +
                  " for the next flush");
        return false;
    }
    cache_.CommitPending();
    return true;
}

std::filesystem::path SqliteSettingsStore::DefaultPath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules ask.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        fs::path home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else {
            std::vector<char> buf(16384);
            passwd pw{};
            passwd* found = nullptr;
            if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
                found->pw_dir && *found->pw_dir) {
                home = found->pw_dir;
            }
        }
        if (home.empty()) {
            Log::Warn("Progress store: no home folder and no XDG_DATA_HOME");
            return {};
        }
        base = home / ".local" / "share";
    }
    const fs::path folder = base / "stagebook";
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Warn("Progress store: could not create " + partial.string() + " (" +
                      std::strerror(errno) + ")");
            break;
        }
    }
    return folder / "progress.db";
}

}  // namespace sb
