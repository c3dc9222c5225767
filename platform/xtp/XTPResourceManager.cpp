/*
 * Keeps the installed manager in a function-local static, which starts with a plain one on first
 * use.
 */
#include "xtp/XTPResourceManager.h"

#include <memory>

namespace {

std::unique_ptr<CXTPResourceManager>& Installed() {
    static std::unique_ptr<CXTPResourceManager> installed = std::make_unique<CXTPResourceManager>();
    return installed;
}

} // namespace

void CXTPResourceManager::SetResourceManager(CXTPResourceManager* pResourceManager) {
    // Reinstalling the current manager must stop here, since reset would delete the very object it
    // keeps.
    if (pResourceManager && pResourceManager == Installed().get()) return;
    Installed().reset(pResourceManager ? pResourceManager : new CXTPResourceManager);
}

CXTPResourceManager* XTPResourceManager() {
    return Installed().get();
}
