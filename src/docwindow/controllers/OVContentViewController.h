#pragma once

#include "docwindow/controllers/XViewController.h"

#include <cstdint>

class OVDocWindowProxy;
namespace Quarn {
class OVWindowModel;
}

/// A controller of a view that belongs to a document window, reached through
/// the window's proxy.
class OVContentViewController : public XViewController {
public:
    OVContentViewController(OVDocWindowProxy* proxy, IView* view) : XViewController(view), mProxy(proxy) {}

    /// The framework window (`CWnd*`) of the host the view is shown in; none
    /// when any link is missing.
    void* GetPlatformView() const override;
    virtual IView* GetContainerView() const { return nullptr; }
    virtual void SetZoom(float zoom);
    virtual int32_t GetViewPartKind() const = 0;
    virtual bool IsShown() const { return true; }
    /// Whether the view's visible bounds hold the screen point.
    virtual bool ContainsPoint(Quarn::CoordPoint screenPoint) const;
    virtual void DrawContent() = 0;

    OVDocWindowProxy* GetProxy() const { return mProxy; }
    /// The window model that owns the proxy; none without proxy.
    Quarn::OVWindowModel* GetWindowModel() const;
    /// Draws the content inside an update of the rectangle.
    void UpdateInRect(const Quarn::CoordRect& rect);

private:
    OVDocWindowProxy* mProxy{nullptr};
};
