/*
 * Gives render proxies their text proxies and lends them one buffer of text, data and formats. The
 * getters neither clear it nor check the recorded owner serial, so contents left by an earlier
 * user remain.
 */
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"

#include "dbcore/DBData.h"
#include "layout/render/RenderProxyTextProxy.h"

struct ProLayoutObjectRenderProxyManager::SharedBuffer {
    ProxyText text;
    Quarn::DBData data;
    std::vector<int32_t> formats;
};

ProLayoutObjectRenderProxyManager::ProLayoutObjectRenderProxyManager(Quarn::OVWindowModel* window)
    : LayoutObjectRenderProxyManager(window) {}

// Defined here because destroying mShared needs the complete SharedBuffer, which the header only
// declares.
ProLayoutObjectRenderProxyManager::~ProLayoutObjectRenderProxyManager() = default;

ProLayoutObjectRenderProxyManager::SharedBuffer& ProLayoutObjectRenderProxyManager::Shared() {
    // Whichever getter runs first allocates all three parts; later calls reuse them, so returned
    // references last as long as the manager.
    if (!mShared) mShared = std::make_unique<SharedBuffer>();
    return *mShared;
}

std::unique_ptr<ITextProxy> ProLayoutObjectRenderProxyManager::MakeTextProxy(LayoutObjectRenderProxy& proxy) {
    return std::make_unique<RenderProxyTextProxy>(*this, proxy);
}

Quarn::DBData& ProLayoutObjectRenderProxyManager::GetSharedData() {
    return Shared().data;
}

ProxyText& ProLayoutObjectRenderProxyManager::GetSharedText() {
    return Shared().text;
}

std::vector<int32_t>& ProLayoutObjectRenderProxyManager::GetSharedConditionalFormats() {
    return Shared().formats;
}
