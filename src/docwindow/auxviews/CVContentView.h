#pragma once

#include "basekit/unistring.h"
#include "viewkit/CVComposite.h"

class OVContentViewController;
class OVDocWindowProxy;

/// The base of the document view and of every auxiliary view that shows layout
/// content: it draws through its controller and sends text input to the
/// window. Its controllers zoom it and shift it through its affine transform.
class CVContentView : public CVComposite {
public:
    /// The composite is initialised without its flag whatever is passed.
    virtual void Init(bool flag);
    bool GetInitFlag() const { return mInitFlag; }

    void SetTextInputTarget(OVDocWindowProxy* proxy, OVContentViewController* controller);
    OVDocWindowProxy* GetProxy() const { return mProxy; }
    OVContentViewController* GetContentController() const { return mContentController; }

    /// Draws the controller's content inside an update of the rectangle.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    OVDocWindowProxy* mProxy{nullptr};
    OVContentViewController* mContentController{nullptr};
    bool mInitFlag{false};
};

/// Replaces the view's horizontal and vertical scale and keeps the rest of its
/// transform.
void SetViewScale(IView* view, double sx, double sy);

/// The tracking tip that follows a drag (guides, parts, the selection): the
/// text with its top-left at the point of the view, over its window. Nothing
/// shows for a view outside a window.
void ShowTrackingToolTip(const Quarn::unistring& text, IView* view, Quarn::CoordPoint point);
/// Hides the tracking tip; nothing happens when none shows.
void HideTrackingToolTip();
