#include "platform/storage/sqlite_settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The value column has no declared type, so SQLite keeps integers and text as written.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// Why a file could not be used. Unusable files are moved aside; an unavailable one (held by
// another process, a full disk, a failing device) is left alone for a later run.
enum class Verdict { Ok, Unusable, Unavailable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
};

Outcome fromSqlite(int rc, sqlite3* db) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_INTERRUPT:
            return {Verdict::Unavailable, reason};
        default:
            return {Verdict::Unusable, reason};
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

// Creates the file ourselves so it is 0600 from the start (SQLite would follow the umask),
// and tightens an existing file's mode; SQLite gives its -wal and -shm files the same mode.
Outcome prepareFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            int e = errno;
            return {
                e == EACCES || e == EISDIR || e == EPERM ? Verdict::Unusable : Verdict::Unavailable,
                std::strerror(e)};
        }
    } else if (!created) {
        return {Verdict::Unavailable, std::strerror(errno)};
    }
    struct stat st {};
    Outcome outcome;
    if (::fstat(fd, &st) != 0) {
        outcome = {Verdict::Unavailable, std::strerror(errno)};
    } else if (!S_ISREG(st.st_mode)) {
        outcome = {Verdict::Unusable, "not a regular file"};
    } else if ((st.st_mode & 07777) != 0600) {
        ::fchmod(fd, 0600);
    }
    ::close(fd);
    if (created) syncFolder(path.parent_path());
    return outcome;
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

// A file with no tables at all is a fresh store still to be laid out.
Outcome checkSchema(sqlite3* db, bool& fresh) {
    std::vector<std::string> tables;
    {
        Statement s(db,
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) tables.push_back(s.Text(0));
        if (rc != SQLITE_DONE) return fromSqlite(rc, db);
    }
    fresh = tables.empty();
    if (fresh) return {};
    if (tables != std::vector<std::string>{"settings"})
        return {Verdict::Unusable, "unknown tables"};
    Statement info(db, "PRAGMA table_info(settings)");
    std::vector<std::pair<std::string, int>> columns;  // name, position in the primary key
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        columns.emplace_back(info.Text(1), sqlite3_column_int(info.get(), 5));
    }
    if (rc != SQLITE_DONE) return fromSqlite(rc, db);
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
    if (columns != expected) return {Verdict::Unusable, "unknown columns in table settings"};
    return {};
}

Outcome loadValues(sqlite3* db, const fs::path& path, SettingsCache& cache) {
    Statement s(db, "SELECT key, value FROM settings");
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::string key = s.Text(0);
        switch (sqlite3_column_type(s.get(), 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(s.get(), 1);
                if (v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max()) {
                    cache.Load(std::move(key), static_cast<std::int32_t>(v));
                    continue;
                }
                break;
            }
            case SQLITE_TEXT:
                cache.Load(std::move(key), s.Text(1));
                continue;
            default:
                break;
        }
        Log::Write("Progress store " + path.string() + ": ignored key \"" + key +
                   "\": its value is neither a 32-bit integer nor text");
    }
    return rc == SQLITE_DONE ? Outcome{} : fromSqlite(rc, db);
}

struct Opened {
    std::unique_ptr<SqliteConnection> db;
    Outcome outcome;
};

Opened openStore(const fs::path& path, std::chrono::milliseconds busyTimeout,
                 SettingsCache& cache) {
    Opened o;
    o.outcome = prepareFile(path);
    if (o.outcome.verdict != Verdict::Ok) return o;

    o.db = std::make_unique<SqliteConnection>();
    int rc = sqlite3_open_v2(path.c_str(), &o.db->handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3* db = o.db->handle;
    auto fail = [&](Outcome outcome) {
        o.outcome = std::move(outcome);
        o.db.reset();
        return std::move(o);
    };
    if (rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Until the file is known to be ours, closing must not fold a journal into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Everything that can show a file is not ours only reads, so a file moved aside is left
    // exactly as it was found. The first statement is where a non-database shows itself.
    {
        Statement check(db, "PRAGMA quick_check");
        rc = check.Step();
        if (rc != SQLITE_ROW) return fail(fromSqlite(rc, db));
        if (std::string result = check.Text(0); result != "ok") {
            return fail({Verdict::Unusable, "damaged: " + result});
        }
    }
    bool fresh = false;
    if (Outcome schema = checkSchema(db, fresh); schema.verdict != Verdict::Ok) return fail(schema);
    {
        Statement mode(db, "PRAGMA journal_mode = WAL");
        rc = mode.Step();
        if (rc != SQLITE_ROW) return fail(fromSqlite(rc, db));
        if (std::string m = mode.Text(0); m != "wal") {
            Log::Write("Progress store " + path.string() +
                       ": write-ahead journal unavailable, using journal mode " + m);
        }
    }
    if (rc = run(db, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) {
        return fail(fromSqlite(rc, db));
    }
    if (fresh) {
        if (rc = run(db, kCreateTable); rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    } else if (Outcome loaded = loadValues(db, path, cache); loaded.verdict != Verdict::Ok) {
        cache.Clear();
        return fail(loaded);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &o.db->upsert, nullptr);
    if (rc != SQLITE_OK) return fail(fromSqlite(rc, db));
    return o;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path path,
                                         std::chrono::milliseconds busyTimeout)
    : path_(std::move(path)) {
    const std::string where = "Progress store " + path_.string();
    const std::string notSaved = "; progress will not be saved this session";
    if (path_.empty()) {
        Log::Write("Progress store has no location" + notSaved);
        return;
    }
    Opened o = openStore(path_, busyTimeout, cache_);
    if (o.outcome.verdict == Verdict::Unusable) {
        std::string error;
        std::optional<fs::path> aside = moveAside(path_, error);
        if (!aside) {
            Log::Write(where + " could not be read (" + o.outcome.reason + ") nor moved aside (" +
                       error + ")" + notSaved);
            return;
        }
        Log::Write(where + " could not be read (" + o.outcome.reason + "); moved it aside to " +
                   aside->string() + " and started a fresh store");
        o = openStore(path_, busyTimeout, cache_);
    }
    if (o.outcome.verdict != Verdict::Ok) {
        Log::Write(where + " could not be opened (" + o.outcome.reason + ")" + notSaved);
        return;
    }
    db_ = std::move(o.db);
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
        Log::Write("Progress not saved: no store file is open (" + kept + " in memory)");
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
        Log::Write("Progress not saved to " + path_.string() + " (" + reason + "); " + kept +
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
            Log::Write("Progress store: no home folder and no XDG_DATA_HOME");
            return {};
        }
        base = home / ".local" / "share";
    }
    const fs::path folder = base / "stagebook";
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Write("Progress store: could not create " + partial.string() + " (" +
                       std::strerror(errno) + ")");
            break;
        }
    }
    return folder / "progress.db";
}

}  // namespace sb
