/*
 * Creates the storage engine on the first Start and publishes it through KTEngine::sEngine, while
 * a file-level pointer tracks the newest controller.
 */
#include "dbcore/DbcoreController.h"

#include "dbcore/KTEngine.h"

namespace Quarn {

namespace {
DbcoreController* sController = nullptr;
} // namespace

DbcoreController::DbcoreController() {
    sController = this;
}

DbcoreController::~DbcoreController() {
    // The static pointer is cleared before the mEngine member frees the engine, and only if it
    // still names this one, so it cannot dangle.
    if (KTEngine::sEngine == mEngine.get()) KTEngine::sEngine = nullptr;
    if (sController == this) sController = nullptr;
}

DbcoreController* DbcoreController::GetController() {
    return sController;
}

DBError DbcoreController::Start(bool, uint32_t cacheSize, const void*, bool) {
    if (mEngine) return DBError::kInvalidRequest;
    mCacheSize = cacheSize;
    mEngine = std::make_unique<KTEngine>(cacheSize);
    KTEngine::sEngine = mEngine.get();
    return DBError();
}

DBError DbcoreController::SetSSLContext(const UniversalPath& pemDirectory) {
    if (pemDirectory.IsEmpty()) return DBError::kInvalidRequest;
    mPemDirectory = pemDirectory;
    return DBError();
}

} // namespace Quarn
