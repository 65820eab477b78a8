/*
 * Puts a layer between SQLite and the platform's default file system. The constructor registers a
 * table of functions that forward to the real one, and Open wraps the real file in a File, so that
 * later reads, writes and locks on it pass through here too. The functions that can fail look at
 * gFault when they are called, so a fault also reaches files that are already open. The state is
 * global, so just one FaultVfs may exist at a time: a second would find this layer as the default
 * and forward to itself.
 */
#include "tests/engine/FaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace bd::test {
namespace {

// Atomic, so a test can change the fault while another thread is inside SQLite.
std::atomic<DiskFault> gFault{DiskFault::None};
sqlite3_vfs* gReal = nullptr;
// SQLite keeps the pointer it is given at registration and makes no copy, so this needs static
// lifetime.
sqlite3_vfs gVfs;

// Our file: the real file's struct follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite hands out a sqlite3_file pointer, and Real and Open cast
    // it to File.
    sqlite3_file base;
    sqlite3_file* real;
};
// Shared by the files opened through this layer, which hold a pointer to it, so it must outlive
// them.
sqlite3_io_methods gMethods;

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Gives the error code for a write under the current fault. SQLITE_OK is 0, so callers can test
// the result directly; None and Busy both end there.
int WriteFault() {
    switch (gFault.load()) {
        case DiskFault::Full: return SQLITE_FULL;
        case DiskFault::IoError: return SQLITE_IOERR_WRITE;
        case DiskFault::ReadOnly: return SQLITE_READONLY;
        default: return SQLITE_OK;
    }
}

// Ignores the fault, so handles are released even on a failing disk. The real method table is null
// if the real open did not get far enough to set it, and then there is nothing to close.
int Close(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // Returns before the real file is touched, so a failed write leaves no partial data.
    if (int rc = WriteFault()) return rc;
    return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    // An I/O error gets the code that belongs to truncation; a full disk and a read-only file keep
    // theirs.
    if (int rc = WriteFault()) return rc == SQLITE_IOERR_WRITE ? SQLITE_IOERR_TRUNCATE : rc;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // Of the faults, just the I/O error fails here. Under the others the real sync runs.
    if (gFault == DiskFault::IoError) return SQLITE_IOERR_FSYNC;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
// Locks are taken on the real file, so a second connection contends for them in earnest. Busy
// changes nothing here.
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// Without extend SQLite asks just for a region that exists already, so the call goes through
// whatever the fault.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // Growing the WAL's index needs disk space like any write.
    if (extend && (gFault == DiskFault::Full || gFault == DiskFault::IoError)) return SQLITE_IOERR_SHMSIZE;
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // The real file's struct starts right behind ours. The room for it comes from szOsFile, set in
    // the constructor.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Zeroed so that a null method table reliably means that the real file was not opened.
    std::memset(file->real, 0, gReal->szOsFile);
    // SQLite does not call xClose on a file whose method table is null, so this must hold on the
    // early return below as well.
    f->pMethods = nullptr;
    if (gFault == DiskFault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
        // A read-only file in a read-only folder: it opens for reading only, nothing new is created.
        int exists = 0;
        // A null name means a temporary file, for which there is nothing to look up, so the check
        // is skipped.
        if (name && gReal->xAccess(gReal, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists)
            return SQLITE_CANTOPEN;
        // Read-write and create become read-only, while the flags for the kind of file stay. The
        // real open then reports read-only through outFlags, which is how SQLite learns of it.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    // Tests the method table and not rc: a failed open may still set it, and SQLite must then be
    // able to close the file through us.
    if (file->real->pMethods) {
        // SQLite looks at the version before it uses the shared-memory and fetch methods, so
        // passing on the real one keeps it from calling functions the real file lacks.
        gMethods.iVersion = file->real->pMethods->iVersion;
        f->pMethods = &gMethods;
    }
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // Just the read-only fault blocks a delete; on a full or failing disk it goes through.
    if (int rc = WriteFault(); rc == SQLITE_READONLY) return SQLITE_IOERR_DELETE;
    return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    int rc = gReal->xAccess(gReal, name, flags, out);
    // The answer changes for the question whether the file is writable. Whether it exists is still
    // answered truthfully.
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && gFault == DiskFault::ReadOnly) *out = 0;
    return rc;
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gReal->xFullPathname(gReal, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gReal->xDlSym(gReal, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int Sleep(sqlite3_vfs*, int us) { return gReal->xSleep(gReal, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError ? gReal->xGetLastError(gReal, n, out) : 0; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

}  // namespace

FaultVfs::FaultVfs() {
    sqlite3_initialize();
    // Must come before the registration below, after which the default would be this layer itself.
    gReal = sqlite3_vfs_find(nullptr);
    // The entries are positional and must follow the order of SQLite's struct. The 3 covers the
    // fetch methods and is replaced by the real file's version in Open.
    gMethods = sqlite3_io_methods{3,        Close,      Read,     Write,        Truncate,   Sync,
                                  FileSize, Lock,       Unlock,   CheckReservedLock, FileControl, SectorSize,
                                  DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};
    gVfs = sqlite3_vfs{};
    // Version 2 is the first with xCurrentTimeInt64.
    gVfs.iVersion = 2;
    // SQLite allocates this many bytes per file: our struct plus whatever the real file system
    // needs behind it.
    gVfs.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
    gVfs.mxPathname = gReal->mxPathname;
    gVfs.zName = "busyday-faults";
    gVfs.xOpen = Open;
    gVfs.xDelete = Delete;
    gVfs.xAccess = Access;
    gVfs.xFullPathname = FullPathname;
    gVfs.xDlOpen = DlOpen;
    gVfs.xDlError = DlError;
    gVfs.xDlSym = DlSym;
    gVfs.xDlClose = DlClose;
    gVfs.xRandomness = Randomness;
    gVfs.xSleep = Sleep;
    gVfs.xCurrentTime = CurrentTime;
    gVfs.xGetLastError = GetLastError;
    gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    gFault = DiskFault::None;
    // The 1 makes it the default, so connections that name no file system go through it.
    sqlite3_vfs_register(&gVfs, 1);
}

FaultVfs::~FaultVfs() {
    // Cleared first, so the fault does not outlast the object.
    gFault = DiskFault::None;
    sqlite3_vfs_unregister(&gVfs);
    // Registering it again with 1 is what makes the real one the default once more.
    sqlite3_vfs_register(gReal, 1);
}

void FaultVfs::Set(DiskFault fault) { gFault = fault; }
DiskFault FaultVfs::Current() const { return gFault; }

const char* Name(DiskFault fault) {
    switch (fault) {
        case DiskFault::None: return "none";
        case DiskFault::Full: return "disk full";
        case DiskFault::IoError: return "I/O error";
        case DiskFault::ReadOnly: return "read-only";
        case DiskFault::Busy: return "busy";
    }
    // Reached just for a value outside the enum. With no default label, a compiler can warn when
    // an enumerator is added but not named.
    return "?";
}

}  // namespace bd::test
