/*
 * Wraps the process's default SQLite file layer so that calls on files under one watched directory
 * can be counted, failed once, refused as a full disk, or turned into an immediate process exit.
 * install() builds and registers the wrapper as the new default. Each wrapped file is one block:
 * the FaultyFile header, then the real file's own structure at realOffset. xOpen fixes the watched
 * flag from the path, so watch() only affects files opened after it. Every I/O method forwards to
 * the real file's methods. Read, write, sync and truncate on watched files, and deletes of watched
 * paths, first pass through failsNow(). All fault and counter state is process-wide atomics, so
 * any thread may arm or read it.
 */
#include "faultyvfs.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

// Set once by install(); every forwarding function dereferences it, so none may run before
// install().
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs faultyVfs;

// Indexed by Kind and counted only for watched files; reset() zeroes them, and failAt/dieAt
// numbers count from there.
std::array<std::atomic<int>, FaultyVfs::KindCount> counts{};
// -1 means no failure is armed.
std::atomic<int> armedKind{-1};
std::atomic<int> armedAt{0};
// Set by the call that gives out the armed failure; failAt() and reset() clear it.
std::atomic<bool> firedFlag{false};
std::atomic<int> deathKind{-1};
std::atomic<int> deathAt{0};
// 0 means no limit.
std::atomic<qint64> sizeLimit{0};
std::atomic<int> fulls{0};
std::atomic<bool> deviceSyncs{true};

QMutex watchMutex;
QList<QByteArray> watchedPrefixes;  // the directory as given and as the file system resolves it

// A byte-prefix match: each prefix ends in '/', so watching "/tmp/a" matches "/tmp/a/x.sqlite" but
// not "/tmp/ab/x.sqlite". SQLite opens temporary files with a null name, and those are never
// watched.
bool isWatched(const char *path)
{
    if (!path)
        return false;
    QMutexLocker lock(&watchMutex);
    for (const QByteArray &prefix : watchedPrefixes)
        if (std::strncmp(path, prefix.constData(), size_t(prefix.size())) == 0)
            return true;
    return false;
}

// Counts one call of `kind`; true when it is the one that fails.
bool failsNow(FaultyVfs::Kind kind)
{
    // Death is checked before the armed failure, so a death on the same kind and count wins. _Exit
    // runs no destructors and flushes nothing, so nothing after this call reaches the file. For
    // example, dieAt(Write, 3) exits with DeathExitCode on the third watched write, before the
    // real xWrite.
    const int n = ++counts[size_t(kind)];
    if (deathKind.load() == kind && deathAt.load() == n)
        std::_Exit(FaultyVfs::DeathExitCode);
    if (armedKind.load() != kind || armedAt.load() != n)
        return false;
    bool expected = false;
    return firedFlag.compare_exchange_strong(expected, true);
}

struct FaultyFile {
    sqlite3_file base;
    sqlite3_file *real;
    bool watched;
};

// Rounds the header up to 16 bytes so the real file that follows it is aligned; a 24-byte header
// gives (24+15)&~15 = 32.
constexpr int realOffset = int((sizeof(FaultyFile) + 15) & ~size_t(15));

FaultyFile *self(sqlite3_file *f)
{
    return reinterpret_cast<FaultyFile *>(f);
}

sqlite3_file *real(sqlite3_file *f)
{
    return self(f)->real;
}

int xClose(sqlite3_file *f)
{
    // Clearing pMethods marks the wrapper closed, so it is not closed twice.
    const int rc = real(f)->pMethods->xClose(real(f));
    f->pMethods = nullptr;
    return rc;
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    if (self(f)->watched && failsNow(FaultyVfs::Read))
        return SQLITE_IOERR_READ;
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}

int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (self(f)->watched) {
        if (failsNow(FaultyVfs::Write))
            return SQLITE_IOERR_WRITE;
        const qint64 limit = sizeLimit.load();
        // The injected write error is checked first, so such a write counts as a write call and
        // not as a full answer. With a limit of 4096, a 1024-byte write at offset 3584 reaches
        // 4608, which is past the limit, so it gets SQLITE_FULL.
        if (limit > 0 && offset + amount > limit) {
            ++fulls;
            return SQLITE_FULL;
        }
    }
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (self(f)->watched && failsNow(FaultyVfs::Truncate))
        return SQLITE_IOERR_TRUNCATE;
    return real(f)->pMethods->xTruncate(real(f), size);
}

int xSync(sqlite3_file *f, int flags)
{
    if (self(f)->watched && failsNow(FaultyVfs::Sync))
        return SQLITE_IOERR_FSYNC;
    // A sync is counted, and may fail, before it is skipped.
    if (!deviceSyncs.load())
        return SQLITE_OK;
    return real(f)->pMethods->xSync(real(f), flags);
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}

int xLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}

int xUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // No memory-mapped reads: every page read goes through xRead and is counted.
        if (arg)
            *static_cast<sqlite3_int64 *>(arg) = 0;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    const sqlite3_io_methods *m = real(f)->pMethods;
    // Shared-memory calls are forwarded only when the real methods are version 2 or newer;
    // otherwise they get the error code.
    return m->iVersion >= 2 && m->xShmMap ? m->xShmMap(real(f), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    const sqlite3_io_methods *m = real(f)->pMethods;
    return m->iVersion >= 2 && m->xShmLock ? m->xShmLock(real(f), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void xShmBarrier(sqlite3_file *f)
{
    const sqlite3_io_methods *m = real(f)->pMethods;
    if (m->iVersion >= 2 && m->xShmBarrier)
        m->xShmBarrier(real(f));
}

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    const sqlite3_io_methods *m = real(f)->pMethods;
    return m->iVersion >= 2 && m->xShmUnmap ? m->xShmUnmap(real(f), deleteFlag) : SQLITE_OK;
}

// A null page pointer makes SQLite fall back to xRead for that page.
int xFetch(sqlite3_file *, sqlite3_int64, int, void **out)
{
    *out = nullptr;
    return SQLITE_OK;
}

int xUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// Version 3, so SQLite takes xFetch/xUnfetch from here instead of from the real file.
const sqlite3_io_methods faultyMethods = {
    3,           xClose,     xRead,       xWrite,    xTruncate,   xSync,       xFileSize, xLock,
    xUnlock,     xCheckReservedLock,     xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,     xShmLock,   xShmBarrier, xShmUnmap, xFetch,      xUnfetch,
};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    FaultyFile *ff = self(f);
    ff->base.pMethods = nullptr;
    // The real file lives inside the same allocation, right after the header; install() sized
    // szOsFile to hold both.
    ff->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + realOffset);
    ff->watched = isWatched(name);
    // Zeroing leaves pMethods null unless the real open sets it, and that is what the check below
    // relies on.
    std::memset(ff->real, 0, size_t(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, ff->real, flags, outFlags);
    // The real file must be closed through us whenever it has methods, even after a failure.
    if (ff->real->pMethods)
        ff->base.pMethods = &faultyMethods;
    return rc;
}

int xDelete(sqlite3_vfs *, const char *path, int syncDir)
{
    if (isWatched(path) && failsNow(FaultyVfs::Delete))
        return SQLITE_IOERR_DELETE;
    // The directory sync after a deletion is a device sync as well.
    return realVfs->xDelete(realVfs, path, deviceSyncs.load() ? syncDir : 0);
}

int xAccess(sqlite3_vfs *, const char *path, int flags, int *out)
{
    return realVfs->xAccess(realVfs, path, flags, out);
}

int xFullPathname(sqlite3_vfs *, const char *path, int size, char *out)
{
    return realVfs->xFullPathname(realVfs, path, size, out);
}

void *xDlOpen(sqlite3_vfs *, const char *path)
{
    return realVfs->xDlOpen(realVfs, path);
}

void xDlError(sqlite3_vfs *, int size, char *out)
{
    realVfs->xDlError(realVfs, size, out);
}

void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return realVfs->xDlSym(realVfs, handle, symbol);
}

void xDlClose(sqlite3_vfs *, void *handle)
{
    realVfs->xDlClose(realVfs, handle);
}

int xRandomness(sqlite3_vfs *, int size, char *out)
{
    return realVfs->xRandomness(realVfs, size, out);
}

int xSleep(sqlite3_vfs *, int microseconds)
{
    return realVfs->xSleep(realVfs, microseconds);
}

int xCurrentTime(sqlite3_vfs *, double *out)
{
    return realVfs->xCurrentTime(realVfs, out);
}

int xGetLastError(sqlite3_vfs *, int size, char *out)
{
    return realVfs->xGetLastError ? realVfs->xGetLastError(realVfs, size, out) : 0;
}

int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

} // namespace

FaultyVfs &FaultyVfs::install()
{
    static FaultyVfs instance;
    // The static initialiser runs this once per process; the second argument to
    // sqlite3_vfs_register makes this layer the default.
    static const bool registered = [] {
        sqlite3_initialize();
        realVfs = sqlite3_vfs_find(nullptr);
        std::memset(&faultyVfs, 0, sizeof faultyVfs);
        // Version 2 includes xCurrentTimeInt64 but none of the version 3 system-call hooks, which
        // stay zero from the memset.
        faultyVfs.iVersion = 2;
        faultyVfs.szOsFile = realOffset + realVfs->szOsFile;
        faultyVfs.mxPathname = realVfs->mxPathname;
        faultyVfs.zName = "halvane-faulty";
        faultyVfs.xOpen = xOpen;
        faultyVfs.xDelete = xDelete;
        faultyVfs.xAccess = xAccess;
        faultyVfs.xFullPathname = xFullPathname;
        faultyVfs.xDlOpen = xDlOpen;
        faultyVfs.xDlError = xDlError;
        faultyVfs.xDlSym = xDlSym;
        faultyVfs.xDlClose = xDlClose;
        faultyVfs.xRandomness = xRandomness;
        faultyVfs.xSleep = xSleep;
        faultyVfs.xCurrentTime = xCurrentTime;
        faultyVfs.xGetLastError = xGetLastError;
        faultyVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        return sqlite3_vfs_register(&faultyVfs, 1) == SQLITE_OK;
    }();
    Q_ASSERT(registered);
    (void)registered;
    return instance;
}

void FaultyVfs::watch(const QString &directory)
{
    QList<QByteArray> prefixes;
    if (!directory.isEmpty()) {
        // Both the absolute and the canonical path are watched, because SQLite may be given
        // either. The canonical form is empty for a directory that does not exist and is then
        // skipped, and duplicate forms are added once.
        for (const QString &form : {QDir(directory).absolutePath(), QFileInfo(directory).canonicalFilePath()}) {
            if (form.isEmpty())
                continue;
            const QByteArray prefix = QFile::encodeName(form) + '/';
            if (!prefixes.contains(prefix))
                prefixes << prefix;
        }
    }
    QMutexLocker lock(&watchMutex);
    // Replaces the whole list; files already open keep the watched flag they got at open.
    watchedPrefixes = prefixes;
}

void FaultyVfs::reset()
{
    disarm();
    firedFlag = false;
    for (auto &c : counts)
        c = 0;
    sizeLimit = 0;
    fulls = 0;
}

int FaultyVfs::calls(Kind kind) const
{
    return counts[size_t(kind)].load();
}

void FaultyVfs::failAt(Kind kind, int n)
{
    // The kind is cleared first and set last, so a concurrent failsNow() never matches the new
    // kind against the old number.
    armedKind = -1;
    firedFlag = false;
    armedAt = n;
    armedKind = kind;
}

void FaultyVfs::dieAt(Kind kind, int n)
{
    // The number is stored before the kind, for the same reason as in failAt().
    deathAt = n;
    deathKind = kind;
}

void FaultyVfs::disarm()
{
    armedKind = -1;
    armedAt = 0;
    deathKind = -1;
    deathAt = 0;
}

bool FaultyVfs::fired() const
{
    return firedFlag.load();
}

void FaultyVfs::setSizeLimit(qint64 bytes)
{
    sizeLimit = bytes;
}

void FaultyVfs::setDeviceSyncs(bool passOn)
{
    deviceSyncs = passOn;
}

int FaultyVfs::fullAnswers() const
{
    return fulls.load();
}

const char *FaultyVfs::kindName(Kind kind)
{
    static const char *names[KindCount] = {"read", "write", "sync", "truncate", "delete"};
    return names[kind];
}

int FaultyVfs::errorCode(Kind kind)
{
    static const int codes[KindCount] = {SQLITE_IOERR_READ, SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC,
                                         SQLITE_IOERR_TRUNCATE, SQLITE_IOERR_DELETE};
    return codes[kind];
}
