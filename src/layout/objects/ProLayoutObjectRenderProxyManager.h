#pragma once

#include "layout/render/LayoutObjectRenderProxyManager.h"

/// The program's render-proxy manager: what its proxies share (text buffers,
/// data, conditional formats) comes with the object views.
class ProLayoutObjectRenderProxyManager : public LayoutObjectRenderProxyManager {
public:
    using LayoutObjectRenderProxyManager::LayoutObjectRenderProxyManager;
};
