/*
 * Registers a SQLite VFS that wraps the default one and can make writes and syncs fail on demand.
 * Opening a file builds a small wrapper with the system layer's file object behind it, and each
 * file method then forwards to that inner object. Only writes and syncs first consult the
 * process-wide fault switches, so a fault set at run time also reaches files that are already
 * open. Registration has to come first, because it finds the real layer that the callbacks forward
 * to.
 */
#include "platform/prefs/DiskFaults.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace bl::diskfaults {
namespace {

// Relaxed order is enough for these switches, since no other data is published through them.
std::atomic<bool> g_full{false};
std::atomic<int> g_failAt{0}; // the step that fails, counted from failNthStep; 0 = none
std::atomic<int> g_steps{0};

// One more write or sync: whether it is the one that fails.
bool failsNow() {
    // fetch_add returns the old count, so adding 1 numbers steps from 1 and a g_failAt of 0
    // matches none. Testing for equality makes a single step fail, not all later ones.
    const int step = g_steps.fetch_add(1, std::memory_order_relaxed) + 1;
    return step == g_failAt.load(std::memory_order_relaxed);
}

// Our file: SQLite allocates szOsFile bytes for it; the system layer's own file
// object follows right behind ours.
struct File {
    // Must stay the first member: SQLite passes a sqlite3_file pointer, which the callbacks cast
    // to File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_vfs* g_real = nullptr;
// SQLite keeps pointers to this object and to the method table, so both live as long as the
// process.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) {
    int rc = SQLITE_OK;
    // Null methods mean the inner file never opened, so there is nothing to close.
    if (real(f)->pMethods) rc = real(f)->pMethods->xClose(real(f));
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), buf, n, off); }
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Comes before the step count, so writes refused by a full disk do not use up steps.
    if (g_full.load(std::memory_order_relaxed)) return SQLITE_FULL;
    if (failsNow()) return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) {
    // The real sync is skipped when this step fails. The full-disk switch has no effect on syncs.
    if (failsNow()) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// A file of an older method version has no memory-mapped reads: "no mapping" sends
// SQLite to xRead instead.
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) {
    // Our method table claims version 3 for every file, so the inner file's own version has to be
    // checked before its version 3 methods are called.
    if (real(f)->pMethods->iVersion < 3) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFetch(real(f), off, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    // Matches xFetch, which handed out no mapping for such a file, so there is none to release.
    if (real(f)->pMethods->iVersion < 3) return SQLITE_OK;
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* ours = reinterpret_cast<File*>(f);
    // The inner object starts one File past ours, inside the same block that SQLite allocated, so
    // it needs no allocation or release of its own.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    // Cleared before the call, so that an open failing early leaves null here instead of leftover
    // bytes that would look like an open file.
    ours->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, ours->real, flags, outFlags);
    // SQLite calls xClose on a file whose open failed only if pMethods is set.
    ours->base.pMethods = ours->real->pMethods ? &g_methods : nullptr;
    return rc;
}
// Here and in the calls below, the real layer gets its own g_real pointer, not ours, because it
// may read its own fields through it.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) { return g_real->xGetLastError(g_real, n, msg); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

const char* registerVfs() {
    g_real = sqlite3_vfs_find(nullptr);
    // The system layer of every SQLite we build against is version 2 or later (it has
    // xCurrentTimeInt64); its files are version 3 (memory-mapped reads), which we pass on.
    if (!g_real || g_real->iVersion < 2) return nullptr;
    // Zeroing leaves the fields not set below, such as the list link and the app data, null.
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 covers xCurrentTimeInt64. Version 3 would promise the system call override
    // methods, which are not forwarded.
    g_vfs.iVersion = 2;
    // Room for both objects in one block: with 8-byte pointers File takes 16 bytes, so a real
    // layer asking for 120 gives 136.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    // Path buffers sized from this value are handed straight to the real layer, so it must be the
    // same limit.
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "bayline-disk";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;

    std::memset(&g_methods, 0, sizeof g_methods);
    g_methods.iVersion = 3;
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_methods.xShmMap = xShmMap;
    g_methods.xShmLock = xShmLock;
    g_methods.xShmBarrier = xShmBarrier;
    g_methods.xShmUnmap = xShmUnmap;
    g_methods.xFetch = xFetch;
    g_methods.xUnfetch = xUnfetch;
    // The 0 leaves the default VFS as it was. The returned name is a string literal, so callers
    // may keep the pointer.
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK ? g_vfs.zName : nullptr;
}

} // namespace

const char* vfsName() {
    // The static runs registration once, even if several threads make the first call together. A
    // null result is remembered as well, so a failed registration is not tried again.
    static const char* name = registerVfs();
    return name;
}

void setDiskFull(bool full) { g_full.store(full, std::memory_order_relaxed); }
bool diskFull() { return g_full.load(std::memory_order_relaxed); }

// With n = 3 the next two writes or syncs go through, the third fails and the fourth goes through
// again. Each call restarts the count, even when n is 0.
void failNthStep(int n) {
    g_steps.store(0, std::memory_order_relaxed);
    g_failAt.store(n, std::memory_order_relaxed);
}
// Counting goes on with no failure armed, so a run after failNthStep(0) shows how many steps an
// operation takes.
int stepsSeen() {
    return g_steps.load(std::memory_order_relaxed);
}

} // namespace bl::diskfaults
