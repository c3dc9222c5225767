#pragma once

#include "platkit/XIViewController.h"

/// A controller of a view-system view, which it does not retain. Each
/// operation goes to the view; without one the answers are empty.
class XViewController : public XBaseViewController {
public:
    explicit XViewController(IView* view = nullptr) : mView(view) {}

    Quarn::CoordRect GetFrame() const override;
    void SetFrame(const Quarn::CoordRect& frame) override;
    Quarn::CoordRect GetBounds() const override;
    Quarn::CoordRect GetVisibleBounds() const override;
    void NeedsDisplay(bool flag) override;
    void NeedsDisplayInRect(const Quarn::CoordRect& rect) override;
    Quarn::CoordPoint GetLocalCoordinatesFromScreen(Quarn::CoordPoint point) const override;
    Quarn::CoordPoint GetScreenCoordinatesFromLocal(Quarn::CoordPoint point) const override;
    Quarn::CoordRect GetScreenBoundingRectFromLocal(const Quarn::CoordRect& rect) const override;
    Quarn::CoordRect GetWindowBoundingRectFromLocal(const Quarn::CoordRect& rect) const override;
    IView* GetView() const override { return mView; }
    void SetView(IView* view) { mView = view; }

private:
    IView* mView{nullptr};
};
