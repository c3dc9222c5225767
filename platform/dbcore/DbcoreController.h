#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <memory>

namespace Quarn {

class KTEngine;

/// Starts and holds the database engine of the process. The program makes one
/// and keeps it to the end; GetController finds it.
class DbcoreController {
public:
    DbcoreController();
    ~DbcoreController();
    DbcoreController(const DbcoreController&) = delete;
    DbcoreController& operator=(const DbcoreController&) = delete;

    /// The controller made last that still exists; none before.
    static DbcoreController* GetController();

    /// Makes the storage engine with the cache size of the preferences and publishes it
    /// as KTEngine::sEngine. The desktop client starts with both options off;
    /// they and the encryption information belong to hosting builds and are
    /// not kept. A second start is refused with kInvalidRequest.
    DBError Start(bool optionA, uint32_t cacheSize, const void* encryptionInfo, bool optionB);
    bool IsStarted() const { return mEngine != nullptr; }
    uint32_t GetCacheSize() const { return mCacheSize; }

    /// The folder of trusted certificates for secure host connections. An
    /// empty path is refused with kInvalidRequest; the folder need not exist yet.
    DBError SetSSLContext(const UniversalPath& pemDirectory);
    const UniversalPath& GetSSLContext() const { return mPemDirectory; }

private:
    std::unique_ptr<KTEngine> mEngine;
    uint32_t mCacheSize{0};
    UniversalPath mPemDirectory;
};

} // namespace Quarn
