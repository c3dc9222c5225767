#pragma once

#include "layout/render/LayoutObjectRenderProxyManager.h"

/// The program's render-proxy manager: it makes the proxies' text proxies and
/// keeps the window-wide text buffer that proxies without their own share.
class ProLayoutObjectRenderProxyManager : public LayoutObjectRenderProxyManager {
public:
    explicit ProLayoutObjectRenderProxyManager(Quarn::OVWindowModel* window = nullptr);
    ~ProLayoutObjectRenderProxyManager() override;

    std::unique_ptr<ITextProxy> MakeTextProxy(LayoutObjectRenderProxy& proxy) override;
    Quarn::DBData& GetSharedData() override;
    ProxyText& GetSharedText() override;
    std::vector<int32_t>& GetSharedConditionalFormats() override;
    uint64_t GetSharedBufferOwner() const override { return mSharedOwner; }
    void SetSharedBufferOwner(uint64_t serial) override { mSharedOwner = serial; }

private:
    struct SharedBuffer;
    SharedBuffer& Shared();

    std::unique_ptr<SharedBuffer> mShared;
    uint64_t mSharedOwner{0};
};
