/*
 * Forwards the cache size to the shared HCacheMgr, so the engine holds no copy of its own, and
 * keeps two process-wide settings in file-level variables.
 */
#include "dbcore/KTEngine.h"

#include "dbcore/HCacheMgr.h"

namespace Quarn {

namespace {
unistring sDefaultExtension;
bool sClientOnlySharing = false;
} // namespace

KTEngine::KTEngine(uint32_t cacheSize) {
    SetCacheSize(cacheSize);
}

uint32_t KTEngine::GetCacheSize() const {
    return HCacheMgr::theHCacheMgr()->GetCacheSize();
}

void KTEngine::SetCacheSize(uint32_t size) {
    // The manager raises 0 to 1, so GetCacheSize can differ from the value passed here.
    HCacheMgr::theHCacheMgr()->SetCacheSize(size);
}

void KTEngine::SetDefaultExtension(const unistring& extension) {
    sDefaultExtension = extension;
}

const unistring& KTEngine::GetDefaultExtension() {
    return sDefaultExtension;
}

void KTEngine::SetClientOnlySharing(bool on) {
    sClientOnlySharing = on;
}

bool KTEngine::IsClientOnlySharing() {
    return sClientOnlySharing;
}

} // namespace Quarn
