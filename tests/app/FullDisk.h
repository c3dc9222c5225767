/*
 * Registers a copy of SQLite's default VFS as the new default, with its own file opening and its
 * own table of file methods. Each file opened through it is a small wrapper with the real file's
 * storage right behind it, and the methods pass their calls on to that real file. Whether a file
 * counts as full is settled once, when it is opened, and only writing looks at it. Databases must
 * therefore be opened after the object is made to be affected.
 */
#pragma once

// A disk that is full under one folder, for as long as the object lives: the
// files SQLite opens there meanwhile take no write, each one failing as a full
// disk's does (SQLITE_FULL). Files opened before or elsewhere are untouched.
// Nothing of the program knows of it: it is SQLite's default file layer,
// wrapped.

#include <sqlite3.h>

#include <string>

// One object at a time: the state is static, and a second one made meanwhile would find this layer
// as the default and take it for the real one.
class FullDiskUnder {
public:
    /// `folder` as SQLite names the files in it: an absolute path.
    explicit FullDiskUnder(std::string folder) {
        sFolder = std::move(folder);
        // The closing slash keeps the match to whole folder names: "/tmp/a" becomes "/tmp/a/",
        // which "/tmp/ab/x.db" does not start with.
        if (sFolder.empty() || sFolder.back() != '/') sFolder += '/';
        sReal = sqlite3_vfs_find(nullptr);
        sVfs = *sReal;
        sVfs.zName = "full-disk";
        // SQLite allocates this many bytes for each file, so there must be room for the wrapper
        // and the real layer's own file after it.
        sVfs.szOsFile = static_cast<int>(sizeof(File)) + sReal->szOsFile;
        sVfs.xOpen = Open;
        // The 1 makes it the default, which connections that name no VFS use.
        sqlite3_vfs_register(&sVfs, 1);
    }
    ~FullDiskUnder() {
        sqlite3_vfs_unregister(&sVfs);
        sqlite3_vfs_register(sReal, 1);
    }
    FullDiskUnder(const FullDiskUnder&) = delete;
    FullDiskUnder& operator=(const FullDiskUnder&) = delete;

private:
    // SQLite sees only `base`, which must stay the first member for the casts between the two
    // pointer types to hold.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool full;
    };

    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        // A prefix test, so subfolders count too, as do journals beside a database. SQLite passes
        // a null name for some temporary files; those are never full.
        wrapped->full = name && std::string(name).rfind(sFolder, 0) == 0;
        const int result = sReal->xOpen(sReal, name, wrapped->real, flags, outFlags);
        // SQLite closes a file whose pMethods is set even if opening it failed, so the wrapper has
        // methods exactly when the real file does.
        wrapped->base.pMethods = wrapped->real->pMethods ? &kMethods : nullptr;
        return result;
    }

    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* to, int amount, sqlite3_int64 offset) {
        return Real(f)->pMethods->xRead(Real(f), to, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* from, int amount, sqlite3_int64 offset) {
        // Refused before the real file is touched, so nothing is written in part.
        if (reinterpret_cast<File*>(f)->full) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), from, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* at) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, at);
    }

    // The entries stand in the order of SQLite's struct; version 3 tells it that the shared-memory
    // and fetch methods are there.
    static constexpr sqlite3_io_methods kMethods{3,
                                                 Close,
                                                 Read,
                                                 Write,
                                                 Truncate,
                                                 Sync,
                                                 FileSize,
                                                 Lock,
                                                 Unlock,
                                                 CheckReservedLock,
                                                 FileControl,
                                                 SectorSize,
                                                 DeviceCharacteristics,
                                                 ShmMap,
                                                 ShmLock,
                                                 ShmBarrier,
                                                 ShmUnmap,
                                                 Fetch,
                                                 Unfetch};
    static inline std::string sFolder;
    static inline sqlite3_vfs* sReal{nullptr};
    static inline sqlite3_vfs sVfs{};
};
