#pragma once
// An SQLite file system over the real one that fails the way a machine can: a full disk, an I/O
// error, a read-only file and folder. (Another process holding the store needs no shim: a second
// connection in a write transaction is the real thing.) While installed it is the
// default file system, so the store under test uses it without knowing; faults apply from the moment
// they are set (at open, or later at a commit) until they are cleared.
namespace bd::test {

// Busy is not injected here; it names the case of a second connection holding the store.
enum class DiskFault { None, Full, IoError, ReadOnly, Busy };

class FaultVfs {
public:
    FaultVfs();    // installs it as the default
    ~FaultVfs();   // puts the real one back
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    void Set(DiskFault fault);
    DiskFault Current() const;
};

const char* Name(DiskFault fault);

}  // namespace bd::test
