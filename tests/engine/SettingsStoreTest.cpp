/*
 * Exercises a store of named integers that keeps changes readable in memory at once and commits
 * them to an SQLite file when a frame ends or the store is destroyed. A typical test opens a store
 * on a path in a fresh temporary directory, changes keys, closes it and opens a second one on the
 * same path to see what reached the disk. DiskWrites counts the commits, and the log lines
 * gathered in the fixture show what the store reported, so a test also fails on a missing or extra
 * message. Later tests damage the file or make the disk refuse writes, and tell apart the two
 * outcomes: setting the file aside, or leaving it in place and retrying.
 */
#include "platform/engine/SettingsStore.h"
#include "tests/engine/FaultVfs.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bd {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, int>>;

// Binary mode keeps the bytes exact for comparison. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, before a store opens the path.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything about a file that a disk write would change.
struct FileState {
    // The modification time is compared along with the bytes, so a rewrite with identical content
    // still counts as a change.
    bool exists = false;
    std::uintmax_t size = 0;
    fs::file_time_type mtime{};
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

// A missing file yields the default state, so two missing files compare equal; a caller who needs
// the file must check that it exists first.
FileState StateOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    return {true, fs::file_size(path), fs::last_write_time(path), ReadFile(path)};
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "settings-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it needs a writable string and why
        // pattern holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Runs after the test body has ended, so stores local to the test are closed before their
    // files go.
    void TearDown() override { fs::remove_all(dir_); }

    std::string DbPath() const { return (dir_ / "settings.db").string(); }
    // The callback keeps a pointer to the fixture, and stores made with it share one log. Counts
    // therefore add up across stores until a test clears log_.
    SettingsStore::LogFn Recorder() {
        return [this](const std::string& line) { log_.push_back(line); };
    }

    fs::path dir_;
    std::vector<std::string> log_;
};

TEST_F(SettingsStoreTest, ReadWriteDeleteBehaveAlikeInMemoryAndOnDisk) {
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "on disk" : "in memory");
        SettingsStore store = onDisk ? SettingsStore(DbPath(), Recorder()) : SettingsStore::InMemory(Recorder());
        EXPECT_EQ(store.Path(), onDisk ? DbPath() : "");

        EXPECT_FALSE(store.HasKey("level"));
        // The second argument is the answer for a missing key; without it the answer is 0.
        EXPECT_EQ(store.GetInt("level", 7), 7);
        EXPECT_EQ(store.GetInt("level"), 0);

        // Written values are readable at once, before any EndFrame.
        store.SetInt("level", 3);
        store.SetInt("cash", -250);
        store.SetInt("level", 4);
        EXPECT_TRUE(store.HasKey("level"));
        EXPECT_EQ(store.GetInt("level", 7), 4);
        // The pairs are compared in order: cash comes before level although level was written
        // first, and level appears once with its last value.
        EXPECT_EQ(store.All(), (Pairs{{"cash", -250}, {"level", 4}}));

        store.DeleteKey("level");
        store.DeleteKey("never-written");
        EXPECT_FALSE(store.HasKey("level"));
        EXPECT_EQ(store.GetInt("level", 7), 7);

        // Gives DeleteAll both an older key, cash, and a fresh one to remove, all still before the
        // first EndFrame.
        store.SetInt("outfit", 2);
        store.DeleteAll();
        EXPECT_TRUE(store.All().empty());
        store.EndFrame();
        EXPECT_TRUE(store.All().empty());
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
    {
        SettingsStore store(DbPath(), Recorder());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.EndFrame();
        EXPECT_EQ(store.DiskWrites(), 1) << "one transaction per frame, however many keys";
        store.DeleteKey("b");
        store.SetInt("c", 30);
        store.EndFrame();
        EXPECT_EQ(store.DiskWrites(), 2);
        // Left for the destructor to commit, through a move that must not lose or double it.
        store.SetInt("d", 4);
        // Both objects die at the closing brace, moved first and then the emptied store. The
        // pending d must go with the move, and the reopened store below shows that it was written.
        SettingsStore moved = std::move(store);
    }
    {
        SettingsStore store(DbPath(), Recorder());
        EXPECT_EQ(store.All(), (Pairs{{"a", 1}, {"c", 30}, {"d", 4}}));
        store.DeleteAll();
        store.EndFrame();
    }
    EXPECT_TRUE(SettingsStore(DbPath(), Recorder()).All().empty());
    EXPECT_TRUE(log_.empty());
}

// A frame's writes must be on disk when EndFrame returns, not when the store is destroyed.
TEST_F(SettingsStoreTest, EndedFrameSurvivesKillOfTheProcess) {
    // A separate process is needed because a store that goes out of scope commits in its
    // destructor, which would hide an EndFrame that had written nothing.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child has its own copy of log_, which the parent can't see, so its messages are
        // dropped.
        SettingsStore store(DbPath(), [](const std::string&) {});
        store.SetInt("unlocked", 5);
        store.EndFrame();
        raise(SIGKILL);
        // Reached only if raise returns; it keeps the child from running on into the rest of the
        // test program.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by exactly this signal shows that the child got past EndFrame and did not crash or
    // exit earlier.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    SettingsStore store(DbPath(), Recorder());
    EXPECT_EQ(store.GetInt("unlocked", -1), 5);
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, WritesThatChangeNothingTouchNoFile) {
    SettingsStore store(DbPath(), Recorder());
    store.SetInt("level", 3);
    store.SetInt("cash", 100);
    store.EndFrame();
    const std::string wal = DbPath() + "-wal";
    // Without this check, comparing a missing log with a missing log would pass and prove nothing.
    ASSERT_TRUE(fs::exists(wal)) << "the committed frame should sit in the write-ahead log";
    const int writes = store.DiskWrites();
    const FileState db = StateOf(DbPath());
    const FileState log = StateOf(wal);

    struct Case {
        const char* name;
        void (*frame)(SettingsStore&);
    };
    const Case cases[] = {
        {"same value again", [](SettingsStore& s) { s.SetInt("level", 3); }},
        {"changed and changed back", [](SettingsStore& s) { s.SetInt("level", 9); s.SetInt("level", 3); }},
        {"new key deleted again", [](SettingsStore& s) { s.SetInt("tmp", 1); s.DeleteKey("tmp"); }},
        {"deleted and rewritten", [](SettingsStore& s) { s.DeleteKey("cash"); s.SetInt("cash", 100); }},
        {"missing key deleted", [](SettingsStore& s) { s.DeleteKey("missing"); }},
    };
    // Every case ends with level 3 and cash 100 again, so one snapshot taken before the loop
    // serves them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.frame(store);
        store.EndFrame();
        EXPECT_EQ(store.DiskWrites(), writes);
        EXPECT_TRUE(StateOf(DbPath()) == db);
        EXPECT_TRUE(StateOf(wal) == log);
    }

    // The same check does see a real change.
    store.SetInt("level", 4);
    store.EndFrame();
    EXPECT_EQ(store.DiskWrites(), writes + 1);
    // In write-ahead mode a commit goes to the log and the main file may stay as it is until a
    // checkpoint, so the log is the one expected to differ.
    EXPECT_FALSE(StateOf(wal) == log);
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndAFreshStoreWorks) {
    // A healthy store's file, checkpointed on close, for the cases that break a real database.
    auto healthyFile = [this](const fs::path& path) {
        {
            SettingsStore store(path.string(), Recorder());
            store.SetInt("level", 8);
        }
        // The inner scope has closed the store by now. Reading earlier could miss the row, which
        // might still sit in the write-ahead log.
        return ReadFile(path);
    };
    struct Case {
        const char* name;
        // Takes the healthy bytes by value and returns the damaged ones. With 4096-byte pages,
        // page 2 covers offsets 4096 to 8191, the range the last case overwrites.
        std::string (*damage)(std::string healthy);
    };
    const Case cases[] = {
        {"not a database", [](std::string) { return std::string(3000, 'x') + "\n"; }},
        {"broken header", [](std::string bytes) { return bytes.replace(0, 16, "garbage-garbage!"); }},
        // Page 2 is the settings table's root: the header is fine, the content is not.
        {"broken table page", [](std::string bytes) { return bytes.replace(4096, 4096, 4096, '\xAB'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory per case lets the numbering of set-aside files start at 1 each time.
        const fs::path caseDir = dir_ / c.name;
        const std::string path = (caseDir / "settings.db").string();
        fs::create_directories(caseDir);
        const std::string damaged = c.damage(healthyFile(path));
        WriteFile(path, damaged);
        // Drops anything logged while the healthy file was made, so the count below covers the
        // damaged open alone.
        log_.clear();
        {
            SettingsStore store(path, Recorder());
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_NE(log_[0].find(path + ".damaged-1"), std::string::npos) << log_[0];
            EXPECT_EQ(ReadFile(path + ".damaged-1"), damaged) << "the old bytes are kept, untouched";
            EXPECT_EQ(store.Path(), path);
            EXPECT_FALSE(store.HasKey("level"));
            store.SetInt("level", 2);
            store.EndFrame();
            EXPECT_EQ(store.DiskWrites(), 1);
        }
        EXPECT_EQ(SettingsStore(path, Recorder()).GetInt("level"), 2);
        EXPECT_EQ(log_.size(), 1u) << "the fresh store opens cleanly";

        // Damaged again: the first set-aside copy is not overwritten.
        WriteFile(path, "still not a database");
        SettingsStore again(path, Recorder());
        EXPECT_EQ(ReadFile(path + ".damaged-2"), "still not a database");
        EXPECT_EQ(ReadFile(path + ".damaged-1"), damaged);
    }
}

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemory) {
    // A regular file in the middle of the path makes creating the folders fail whatever the user's
    // permissions, even for root.
    const fs::path blocker = dir_ / "blocker";
    WriteFile(blocker, "a file where a folder should be");
    SettingsStore store((blocker / "busyday" / "settings.db").string(), Recorder());
    EXPECT_EQ(log_.size(), 1u);
    // An empty path is also what a store made with InMemory reports.
    EXPECT_EQ(store.Path(), "");
    store.SetInt("level", 3);
    store.EndFrame();
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_EQ(store.DiskWrites(), 0);
    EXPECT_EQ(ReadFile(blocker), "a file where a folder should be") << "nothing is moved aside";
}

TEST_F(SettingsStoreTest, DefaultDataDirFollowsTheEnvironment) {
    // A null pointer stands for an unset variable. Unset, empty and relative values of
    // XDG_DATA_HOME all give way to the folder under HOME.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/busyday"},
        {nullptr, "/home/p", "/home/p/.local/share/busyday"},
        {"", "/home/p", "/home/p/.local/share/busyday"},
        {"relative/dir", "/home/p", "/home/p/.local/share/busyday"},
    };
    // Copies the value, since the pointer from getenv may not survive a later setenv, and keeps
    // unset apart from empty.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto put = [](const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(SettingsStore::DefaultDataDir(), c.expected);
    }
    // The environment belongs to the whole process, so later tests would see the changed values.
    // The loop uses EXPECT, which doesn't return early, so a mismatch still gets here.
    put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

} // namespace
} // namespace bd

namespace bd {
namespace {

// A full disk, an I/O error, a read-only file and folder, another writer holding the store: none of
// them is damage. The store is read as it stands, the game plays on it, changes wait in memory, and
// they reach the file once it can be written again. Nothing is ever moved aside.
TEST_F(SettingsStoreTest, FaultsOfTheDiskNeverMoveTheStoreAndLoseNothing) {
    // Declared ahead of the stores so that it outlives them.
    test::FaultVfs vfs;
    // Another writer is a real second connection in the middle of its transaction.
    sqlite3* holder = nullptr;
    // A failed ASSERT in here leaves the lambda, not the test. BEGIN IMMEDIATE takes the write
    // lock at once, while the open transaction keeps its row uncommitted.
    auto fault = [&](test::DiskFault f, const std::string& path) {
        if (f != test::DiskFault::Busy) return vfs.Set(f);
        ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('Other', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
    };
    // Also works when no second connection was opened, as closing a null handle does nothing.
    // Resetting holder keeps the next round from using a closed one.
    auto clear = [&] {
        vfs.Set(test::DiskFault::None);
        if (holder) sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        holder = nullptr;
    };
    for (test::DiskFault f : {test::DiskFault::Full, test::DiskFault::IoError, test::DiskFault::ReadOnly, test::DiskFault::Busy}) {
        for (bool atOpen : {true, false}) {
            SCOPED_TRACE(std::string(test::Name(f)) + (atOpen ? " at open" : " at commit"));
            const fs::path caseDir = dir_ / (std::string(test::Name(f)) + (atOpen ? "-open" : "-commit"));
            fs::create_directories(caseDir);
            const std::string path = (caseDir / "settings.db").string();
            {
                // Closed before the fault is set, so Consent and Cash are in the file whatever
                // happens next.
                SettingsStore healthy(path, Recorder());
                healthy.SetInt("Consent", 1);
                healthy.SetInt("Cash", 500);
            }
            log_.clear();
            if (atOpen) fault(f, path);
            {
                SettingsStore store(path, Recorder());
                if (!atOpen) fault(f, path);
                EXPECT_EQ(store.GetInt("Consent"), 1);
                EXPECT_EQ(store.GetInt("Cash"), 500);
                store.SetInt("Cash", 700);
                for (int frame = 0; frame < 3; ++frame) store.EndFrame();
                EXPECT_EQ(store.GetInt("Cash"), 700);
                // The one line comes from opening or from the first failed commit. With Busy at
                // open, opening succeeds silently and the first EndFrame reports; the other two
                // frames add nothing.
                ASSERT_EQ(log_.size(), 1u) << "said once, not every frame";
                EXPECT_EQ(log_[0].find("damaged"), std::string::npos) << log_[0];
                // Another writer does not keep the store from opening; the others do, and say so.
                if (atOpen && f != test::DiskFault::Busy) {
                    EXPECT_NE(log_[0].find("nothing was moved"), std::string::npos) << log_[0];
                }
                int before = store.DiskWrites();
                clear();
                // No key is set after the fault clears, so this commit can only carry the waiting
                // Cash of 700.
                store.EndFrame();
                EXPECT_EQ(store.DiskWrites(), before + 1) << "written as soon as the disk lets it";
                ASSERT_EQ(log_.size(), 2u);
                EXPECT_NE(log_[1].find("works again"), std::string::npos) << log_[1];
            }
            EXPECT_FALSE(fs::exists(path + ".damaged-1"));
            SettingsStore reopened(path, Recorder());
            EXPECT_EQ(reopened.GetInt("Consent"), 1);
            EXPECT_EQ(reopened.GetInt("Cash"), 700);
            // The other connection rolled its row back, so it must not turn up here.
            EXPECT_FALSE(reopened.HasKey("Other"));
        }
    }
}

// A damaged page costs what it held: the rows still readable in the damaged file are in the fresh one.
TEST_F(SettingsStoreTest, ADamagedFileGivesItsReadableRowsToTheFreshStore) {
    {
        SettingsStore store(DbPath(), Recorder());
        // With Cash this makes 401 rows, enough to spread the table over several pages. No
        // EndFrame follows, so the destructor commits them.
        for (int i = 0; i < 400; ++i) store.SetInt("Key" + std::to_string(i), i);
        store.SetInt("Cash", 1200);
    }
    std::string bytes = ReadFile(DbPath());
    // Makes sure that the fourth page, bytes 12288 to 16383, lies inside the file and not at its
    // end.
    ASSERT_GE(bytes.size(), 6u * 4096);
    // One leaf page of the table in the middle of the file: the rows on it are lost, the others are not.
    bytes.replace(3 * 4096, 4096, 4096, '\x5A');
    WriteFile(DbPath(), bytes);
    log_.clear();
    SettingsStore store(DbPath(), Recorder());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("damaged"), std::string::npos) << log_[0];
    EXPECT_TRUE(fs::exists(DbPath() + ".damaged-1"));
    size_t kept = store.All().size();
    // The two bounds belong together: over 100 rows shows that rows were rescued, and under 401
    // shows that the overwritten page really cost some.
    EXPECT_GT(kept, 100u) << log_[0];
    EXPECT_LT(kept, 401u);
    SettingsStore::LogFn quiet = [](const std::string&) {};
    // Opened while the first store is still alive, so its rows come from the file and not from
    // that store's memory.
    EXPECT_EQ(SettingsStore(DbPath(), quiet).All().size(), kept) << "the rows are in the fresh file, not only in memory";
}

// A folder where the store's file should be can never be opened: that is set aside like damage.
TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsSetAside) {
    // Creates a folder named settings.db, right where the database file belongs.
    fs::create_directories(DbPath());
    SettingsStore store(DbPath(), Recorder());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_TRUE(fs::is_directory(DbPath() + ".damaged-1")) << log_[0];
    store.SetInt("Level1", 1);
    store.EndFrame();
    // A count of 1 shows that the new store is on disk; one that had fallen back to memory would
    // stay at 0.
    EXPECT_EQ(store.DiskWrites(), 1);
}

}  // namespace
}  // namespace bd
