#include "platform/engine/SettingsStore.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <cstdio>
#include <strings.h>

namespace bd {

namespace fs = std::filesystem;

namespace {

// Why a file could not be used. Only `damage` (not a database, malformed, a table of another shape)
// lets the file be moved aside: a full disk, an I/O error, a read-only file or folder or another
// process holding the file say nothing about what the file holds, and moving it would lose it.
struct OpenFailure {
    std::string what;
    bool damage = false;
};

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// `path` as an SQLite URI, so that a file can be read with URI parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri;
}

bool SameType(const unsigned char* text, const char* expected) {
    return text != nullptr && strcasecmp(reinterpret_cast<const char*>(text), expected) == 0;
}

} // namespace

struct SettingsStore::Impl {
    std::string path;  // "" while the store lives in memory only
    LogFn log;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;

    std::map<std::string, int> values;  // what the game sees
    std::map<std::string, int> onDisk;  // what the last committed transaction left in the file
    std::set<std::string> dirty;        // keys touched since the last commit; may equal onDisk again
    int diskWrites = 0;
    bool commitFailing = false;         // logs a failing disk once, not every frame
    // The file could not be opened for writing when the store opened (full disk, read-only, busy, ...):
    // the values are what it held, read as it stood; each commit tries to open it for writing again.
    bool readOnlyFallback = false;

    ~Impl() {
        Commit();
        Close();
    }

    void Log(const std::string& line) const {
        if (log) {
            log(line);
        } else {
            std::cerr << line << '\n';
        }
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_close(db);
        upsert = erase = nullptr;
        db = nullptr;
    }

    void UseMemory() {
        Close();
        path.clear();
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    std::optional<OpenFailure> Fail(int rc) const { return OpenFailure{Error(), IsDamage(rc)}; }

    // Opens `path` for writing, checks it and loads every row into `rows`. On failure the connection is
    // left for Close().
    std::optional<OpenFailure> Open() { return Open(onDisk); }
    std::optional<OpenFailure> Open(std::map<std::string, int>& rows) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        // Another process holding the store is waited for briefly: a frame that retries a commit must
        // not stall the game.
        sqlite3_busy_timeout(db, 250);

        // A file that is not a database at all fails here with "file is not a database".
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) {
            sqlite3_finalize(stmt);
            return Fail(rc);
        }
        const unsigned char* verdict = sqlite3_column_text(stmt, 0);
        std::string check = verdict ? reinterpret_cast<const char*>(verdict) : "";
        sqlite3_finalize(stmt);
        // The report spans lines; a log line must not.
        for (char& ch : check) {
            if (ch == '\n') ch = ' ';
        }
        if (check != "ok") return OpenFailure{"integrity check: " + check, true};

        // WAL with FULL sync: a committed frame survives the process being killed, and power loss too.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
            !Exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")) {
            return Fail(sqlite3_errcode(db));
        }
        if (auto shape = CheckShape()) return shape;
        if (auto load = Load(rows)) return load;

        if (sqlite3_prepare_v3(db,
                               "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                               &erase, nullptr) != SQLITE_OK) {
            return Fail(sqlite3_errcode(db));
        }
        return std::nullopt;
    }

    // A settings table made by something else (other columns, no unique key) cannot hold our rows.
    std::optional<OpenFailure> CheckShape() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('settings')",
                               -1, &stmt, nullptr) != SQLITE_OK) {
            return Fail(sqlite3_errcode(db));
        }
        int columns = 0;
        bool keyOk = false;
        bool valueOk = false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++columns;
            const unsigned char* name = sqlite3_column_text(stmt, 0);
            const unsigned char* type = sqlite3_column_text(stmt, 1);
            if (SameType(name, "key")) {
                keyOk = SameType(type, "TEXT") && sqlite3_column_int(stmt, 3) == 1;
            } else if (SameType(name, "value")) {
                valueOk = SameType(type, "INTEGER") && sqlite3_column_int(stmt, 2) == 1;
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return Fail(rc);
        if (columns != 2 || !keyOk || !valueOk) return OpenFailure{"the settings table has the wrong columns", true};
        return std::nullopt;
    }

    std::optional<OpenFailure> Load(std::map<std::string, int>& rows) {
        rows.clear();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) != SQLITE_OK) {
            return Fail(sqlite3_errcode(db));
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(stmt, 0);
            sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
            // The column's affinity still lets text or huge numbers in; such a row reads as missing and
            // is overwritten by the next write of its key.
            if (key == nullptr || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER || value < INT32_MIN ||
                value > INT32_MAX) {
                Log("settings: ignoring a row of " + path + " whose value is not a 32-bit integer");
                continue;
            }
            rows.emplace(reinterpret_cast<const char*>(key), static_cast<int>(value));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return Fail(rc);
        return std::nullopt;
    }

    // Reads the rows of the file as it stands, without writing anything: first as a reader among
    // others, then (a read-only folder cannot hold the WAL's index) as an immutable file. Rows up to a
    // damaged page are kept, and with `backwards` the rows after it too. False when nothing could be read.
    bool ReadAsItStands(std::map<std::string, int>& rows, bool backwards) {
        bool any = false;
        for (int attempt = 0; attempt < 2 && !any; ++attempt) {
            sqlite3* reader = nullptr;
            std::string name = attempt == 0 ? path : FileUri(path) + "?immutable=1";
            int flags = SQLITE_OPEN_READONLY | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
            if (sqlite3_open_v2(name.c_str(), &reader, flags, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(reader, 200);
                for (const char* sql : {"SELECT key, value FROM settings ORDER BY rowid",
                                        "SELECT key, value FROM settings ORDER BY rowid DESC"}) {
                    sqlite3_stmt* stmt = nullptr;
                    if (sqlite3_prepare_v2(reader, sql, -1, &stmt, nullptr) != SQLITE_OK) break;
                    int rc;
                    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                        const unsigned char* key = sqlite3_column_text(stmt, 0);
                        sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
                        if (key && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER && value >= INT32_MIN && value <= INT32_MAX)
                            rows.emplace(reinterpret_cast<const char*>(key), static_cast<int>(value));
                    }
                    any = any || rc == SQLITE_DONE || !rows.empty();
                    sqlite3_finalize(stmt);
                    if (rc == SQLITE_DONE || !backwards) break;
                }
            }
            sqlite3_close(reader);
        }
        return any;
    }

    // Opens the file for writing again after it could not be at start; the rows it holds now become
    // what the next commit is measured against.
    bool Reopen() {
        std::map<std::string, int> rows;
        if (Open(rows)) {
            Close();
            return false;
        }
        onDisk = std::move(rows);
        readOnlyFallback = false;
        return true;
    }

    // Renames the file and its journals to the first free "<path>.damaged-<N>".
    std::optional<std::string> MoveAside() {
        std::error_code ec;
        std::string aside;
        for (int n = 1;; ++n) {
            aside = path + ".damaged-" + std::to_string(n);
            if (!fs::exists(fs::symlink_status(aside, ec))) break;
        }
        fs::rename(path, aside, ec);
        if (ec) return std::nullopt;
        // A journal left beside the fresh file would be replayed into it.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
        }
        fs::remove(path + "-shm", ec);
        return aside;
    }

    void OpenOrRecover() {
        std::error_code ec;
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::create_directories(parent, ec) && ec) {
            Log("settings: cannot create folder " + parent.string() + " (" + ec.message() +
                "); settings are kept in memory only");
            UseMemory();
            return;
        }
        // A folder where the file should be is damage too: nothing could ever open it.
        std::optional<OpenFailure> failure;
        if (fs::is_directory(path, ec)) failure = OpenFailure{"it is a folder", true};
        else failure = Open();
        if (!failure) {
            values = onDisk;
            return;
        }
        Close();
        if (!failure->damage) {
            // The environment, not the file: play on what it holds and keep trying to write.
            bool read = ReadAsItStands(onDisk, false);
            values = onDisk;
            readOnlyFallback = true;
            commitFailing = true;   // said here; the first commit that works says so
            Log("settings: cannot write " + path + " (" + failure->what + "); " +
                (read ? "playing on its " + std::to_string(values.size()) + " stored setting(s)"
                      : std::string(fs::exists(path, ec) ? "it cannot be read either; playing on defaults"
                                                         : "playing on defaults")) +
                ", keeping changes in memory and retrying each frame; nothing was moved");
            return;
        }
        // Damaged: what can still be read of it goes into the fresh store.
        std::map<std::string, int> saved;
        if (!fs::is_directory(path, ec)) ReadAsItStands(saved, true);
        auto aside = MoveAside();
        if (!aside) {
            Log("settings: " + path + " is damaged (" + failure->what +
                ") and cannot be moved aside; settings are kept in memory only");
            UseMemory();
            values = saved;
            return;
        }
        Log("settings: " + path + " is damaged (" + failure->what + "); moved to " + *aside +
            " and starting fresh" +
            (saved.empty() ? std::string() : " with the " + std::to_string(saved.size()) + " setting(s) still readable in it"));
        onDisk.clear();
        if (auto again = Open()) {
            Log("settings: cannot create " + path + " (" + again->what + "); settings are kept in memory only");
            UseMemory();
            values = saved;
            return;
        }
        values = onDisk;
        for (const auto& [key, value] : saved) {
            values[key] = value;
            dirty.insert(key);
        }
        Commit();
    }

    bool Step(sqlite3_stmt* stmt) {
        bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return done;
    }

    // Only keys whose value differs from the file: set-and-set-back within a frame writes nothing.
    std::vector<std::pair<const std::string*, std::optional<int>>> Changes() const {
        std::vector<std::pair<const std::string*, std::optional<int>>> changes;
        for (const std::string& key : dirty) {
            auto now = values.find(key);
            auto was = onDisk.find(key);
            std::optional<int> current = now == values.end() ? std::nullopt : std::optional<int>(now->second);
            std::optional<int> stored = was == onDisk.end() ? std::nullopt : std::optional<int>(was->second);
            if (current != stored) changes.emplace_back(&key, current);
        }
        return changes;
    }

    void Commit() {
        if (db == nullptr && !readOnlyFallback) {
            dirty.clear();
            return;
        }
        auto changes = Changes();
        if (changes.empty()) {
            dirty.clear();
            return;
        }
        if (db == nullptr) {
            if (!Reopen()) {
                commitFailing = true;   // the open already said what is wrong
                return;
            }
            changes = Changes();
            if (changes.empty()) {
                dirty.clear();
                return;
            }
        }

        bool ok = Exec("BEGIN IMMEDIATE");
        for (size_t i = 0; ok && i < changes.size(); ++i) {
            const auto& [key, value] = changes[i];
            sqlite3_stmt* stmt = value ? upsert : erase;
            sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
            if (value) sqlite3_bind_int(stmt, 2, *value);
            ok = Step(stmt);
        }
        ok = ok && Exec("COMMIT");
        if (!ok) {
            std::string why = Error();
            if (sqlite3_get_autocommit(db) == 0) Exec("ROLLBACK");
            if (!commitFailing) {
                Log("settings: cannot save to " + path + " (" + why + "); keeping changes and retrying");
            }
            commitFailing = true;
            return;
        }
        if (commitFailing) Log("settings: saving to " + path + " works again");
        commitFailing = false;
        for (const auto& [key, value] : changes) {
            if (value) {
                onDisk[*key] = *value;
            } else {
                onDisk.erase(*key);
            }
        }
        dirty.clear();
        ++diskWrites;
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::SettingsStore(std::string path, LogFn log) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->log = std::move(log);
    if (!impl_->path.empty()) impl_->OpenOrRecover();
}

SettingsStore SettingsStore::InMemory(LogFn log) {
    auto impl = std::make_unique<Impl>();
    impl->log = std::move(log);
    return SettingsStore(std::move(impl));
}

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? defaultValue : it->second;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    auto [it, inserted] = impl_->values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    impl_->dirty.insert(key);
}

bool SettingsStore::HasKey(const std::string& key) const { return impl_->values.count(key) != 0; }

void SettingsStore::DeleteKey(const std::string& key) {
    if (impl_->values.erase(key) != 0) impl_->dirty.insert(key);
}

void SettingsStore::DeleteAll() {
    for (const auto& [key, value] : impl_->values) impl_->dirty.insert(key);
    impl_->values.clear();
}

std::vector<std::pair<std::string, int>> SettingsStore::All() const {
    return {impl_->values.begin(), impl_->values.end()};
}

void SettingsStore::EndFrame() { impl_->Commit(); }

int SettingsStore::DiskWrites() const { return impl_->diskWrites; }

const std::string& SettingsStore::Path() const { return impl_->path; }

std::string SettingsStore::DefaultDataDir() {
    // Relative values of XDG_DATA_HOME are invalid by the XDG rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "busyday").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return (fs::path(home) / ".local/share/busyday").string();
    return "busyday";
}

} // namespace bd
