#pragma once

/// The link between one layout-object view and its window's render-proxy
/// manager: changes of the object reach the view through it. Data fetching
/// comes with the object views.
class LayoutObjectRenderProxy {
public:
    virtual ~LayoutObjectRenderProxy() = default;
};
