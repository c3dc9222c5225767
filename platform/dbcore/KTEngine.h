#pragma once

#include "basekit/unistring.h"
#include "dbcore/RCNetworkStack.h"

#include <cstdint>

namespace Quarn {

class KTFile;

/// The storage engine of the process, made when the engine controller starts
/// and reached through sEngine.
class KTEngine {
public:
    /// The started engine; none before DbcoreController::Start.
    inline static KTEngine* sEngine = nullptr;

    /// The cache size, in kilobytes, goes to the engine's cache (HCacheMgr).
    explicit KTEngine(uint32_t cacheSize);
    KTEngine(const KTEngine&) = delete;
    KTEngine& operator=(const KTEngine&) = delete;

    uint32_t GetCacheSize() const;
    /// The cache size from now on, for the files open and those opened later
    /// (the Preferences sheet changes it while the program runs).
    void SetCacheSize(uint32_t size);

    // Settings of the process that hold before and after the engine exists;
    // callers reach them through the class or through sEngine alike.

    /// The extension of database files as the resource module gives it, with its
    /// dot (".ovp12"): a file's name is its base name followed by this text.
    static void SetDefaultExtension(const unistring& extension);
    static const unistring& GetDefaultExtension();
    /// Client-only sharing serves no files to others, even where sharing is on.
    static void SetClientOnlySharing(bool on);
    static bool IsClientOnlySharing();

    /// The engine's scratch file for work that outlives a single open file;
    /// none until something makes one.
    KTFile* GetGlobalTempFile() const { return nullptr; }
    /// Closes the scratch file and deletes it from disk; nothing while there is none.
    void DeleteGlobalTempFile() {}

    RCNetworkStack& Network() { return mNetwork; }

private:
    RCNetworkStack mNetwork;
};

} // namespace Quarn
