#pragma once

#include "dbcore/DBError.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class KTFile;

/// The engine's cache over the files open for writing: how much of each
/// file's pages it keeps in memory, and when the changes committed to a
/// file are saved from its write-ahead log into the file itself.
///
/// A commit is durable the moment it returns (the log is synced with it);
/// what waits is only the copying of the log's pages into the file, which
/// runs at idle time, or once the oldest change waiting is as old as the
/// flush delay, or when the log grows to the cache size, whichever comes
/// first. A file that closes saves its log then.
///
/// Files are worked on the program's main thread only, and so is this.
class HCacheMgr {
public:
    /// The cache size, in kilobytes, while nothing set one (the engine
    /// sets the preferences' size when it starts).
    static constexpr uint32_t kDefaultCacheSize = 32768;

    static HCacheMgr* theHCacheMgr();

    /// Kilobytes each open file may keep of its pages in memory, and the
    /// most a file's log grows before it is saved whatever the delay.
    uint32_t GetCacheSize() const { return mCacheSize; }
    /// Applies at once to every open file and to those opened later.
    void SetCacheSize(uint32_t kilobytes);

    /// Seconds a committed change waits in the log before it is saved;
    /// 0 saves it at the next idle time.
    int32_t GetFlushDelay() const { return mFlushDelay; }
    void SetFlushDelay(int32_t seconds);

    /// Idle time of the program: saves the logs that are due.
    void OnIdle();
    /// Saves the logs of every open file now. The first error, after every
    /// file was tried; a file in the middle of a transaction is left for later.
    DBError FlushEntireCache();

    // The files' side.
    void AddFile(KTFile& file);
    void RemoveFile(KTFile& file);

private:
    HCacheMgr() = default;

    uint32_t mCacheSize{kDefaultCacheSize};
    int32_t mFlushDelay{0};
    std::vector<KTFile*> mFiles;
};

} // namespace Quarn
