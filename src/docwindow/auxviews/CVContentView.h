#pragma once

#include "viewkit/CVComposite.h"

class OVContentViewController;
class OVDocWindowProxy;

/// The base of the document view and of every auxiliary view that shows layout
/// content: it draws through its controller and sends text input to the
/// window. Viewkit keeps no affine transform of its own here, so the view
/// keeps the scale and translation its controllers give it.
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

    Quarn::CoordPoint GetScale() const { return mScale; }
    void SetScale(Quarn::CoordPoint scale) { mScale = scale; }
    Quarn::CoordPoint GetTranslation() const { return mTranslation; }
    void SetTranslation(Quarn::CoordPoint translation) { mTranslation = translation; }

private:
    OVDocWindowProxy* mProxy{nullptr};
    OVContentViewController* mContentController{nullptr};
    Quarn::CoordPoint mScale{1, 1};
    Quarn::CoordPoint mTranslation;
    bool mInitFlag{false};
};

/// Replaces the view's horizontal and vertical scale and keeps the rest of its
/// transform; views without a transform of their own are left alone.
void SetViewScale(IView* view, double sx, double sy);
