#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bd {

// The player's durable key-value store: integer values under string keys.
//
// All rows are read into memory when the store opens, so reads never touch the disk. Writes change the
// in-memory value at once; EndFrame() commits every key changed since the previous EndFrame() in one
// transaction, so a change is durable once the frame in which it was written has ended, even if the
// process is killed right after. Keys written with the value they already hold on disk cost nothing.
//
// The store never stops the game, and only damage moves a file. A damaged file (not a database,
// malformed, a table of another shape, a folder in its place) is moved aside and a fresh one is used,
// holding every row that could still be read from the damaged one. A file that cannot be written for
// reasons of its surroundings (a full disk, an I/O error, a read-only file or folder, another process
// holding it) is read as it stands; the game runs on those values, keeps later changes in memory and
// each frame with changes tries to write again. If no file can be used at all it keeps working in
// memory. Each such event is one log line.
//
// Main thread only. A moved-from store may only be destroyed or assigned to.
class SettingsStore {
public:
    using LogFn = std::function<void(const std::string&)>;

    // Opens the store at `path` (a file, e.g. DIR/settings.db), creating its folders and the file as
    // needed. A damaged file is renamed to "<path>.damaged-<N>" (first free N), its readable rows kept. An empty `log` writes
    // to stderr so that no failure goes unseen.
    explicit SettingsStore(std::string path, LogFn log = {});
    // A store that never touches the disk (tests, and a fallback when the data folder is unusable).
    static SettingsStore InMemory(LogFn log = {});

    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Commits any change not yet committed.
    ~SettingsStore();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    // Visible to GetInt at once; on disk at the next EndFrame().
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, int>> All() const;

    // Called by the runtime once at the end of every frame. Writes one transaction holding every key
    // whose value differs from the disk, or nothing if none does. A failed commit is logged and the
    // changes are kept for the next frame.
    void EndFrame();
    // Transactions committed so far.
    int DiskWrites() const;
    // The database file, or "" when the store lives in memory only.
    const std::string& Path() const;

    // $XDG_DATA_HOME/busyday, else $HOME/.local/share/busyday.
    static std::string DefaultDataDir();

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace bd
