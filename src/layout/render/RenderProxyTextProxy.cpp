/*
 * Decides where a render proxy's text, data and conditional formats live. All three getters make
 * the same choice, so they refer either to the proxy's own buffer or to the manager's shared one.
 */
#include "layout/render/RenderProxyTextProxy.h"

#include "dbcore/DBData.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"

struct RenderProxyTextProxy::OwnBuffer {
    ProxyText text{Quarn::unistring(kWaitingText)};
    Quarn::DBData data;
    std::vector<int32_t> formats;
};

// Ownership is read once, here; a later change in the proxy does not move the text.
RenderProxyTextProxy::RenderProxyTextProxy(LayoutObjectRenderProxyManager& manager,
                                           LayoutObjectRenderProxy& proxy)
    : mManager(manager), mOwnsBuffer(proxy.OwnsTextBuffer()) {}

RenderProxyTextProxy::~RenderProxyTextProxy() = default;

RenderProxyTextProxy::OwnBuffer& RenderProxyTextProxy::Own() {
    // Made at first use, so proxies on the shared buffer allocate none.
    if (!mOwn) mOwn = std::make_unique<OwnBuffer>();
    return *mOwn;
}

ProxyText& RenderProxyTextProxy::GetText() {
    return mOwnsBuffer ? Own().text : mManager.GetSharedText();
}

Quarn::DBData& RenderProxyTextProxy::GetData() {
    return mOwnsBuffer ? Own().data : mManager.GetSharedData();
}

std::vector<int32_t>& RenderProxyTextProxy::GetConditionalFormats() {
    return mOwnsBuffer ? Own().formats : mManager.GetSharedConditionalFormats();
}
