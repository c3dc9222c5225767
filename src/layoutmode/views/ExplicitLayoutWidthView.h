#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"

#include <memory>

class OVDocWindow;
class SelectionViewManager;

/// Who the width handle reports its gesture to. Points are in the handle's
/// parent's coordinates.
class IExplicitLayoutWidthViewDelegate {
public:
    virtual ~IExplicitLayoutWidthViewDelegate() = default;
    /// Whether the layout may be changed now; asked before a press is taken.
    virtual bool ReloadLayout() = 0;
    virtual void BeginWidthDrag() = 0;
    /// The drag passed its first move: its undo step begins.
    virtual void BeginWidthTracking() = 0;
    /// The handle would stand at `origin` now.
    virtual void WidthDragged(Quarn::CoordPoint current, Quarn::CoordPoint origin) = 0;
    virtual void EndWidthTracking() = 0;
    /// The release: the layout takes the width the handle stands at.
    virtual void CommitWidth() = 0;
};

/// The area right of the layout's base width in layout mode; its left edge,
/// drawn as a dark line, is the handle that sets the width. Only the edge's
/// 4 points take the mouse.
class ExplicitLayoutWidthView : public BaseBackedView {
public:
    static constexpr double kGrip = 4;
    ExplicitLayoutWidthView();
    void SetWidthDelegate(IExplicitLayoutWidthViewDelegate* delegate) { mDelegate = delegate; }
    /// The handle and its own delegate, which sets the window's layout's width.
    static ExplicitLayoutWidthView* Make(OVDocWindow& window, SelectionViewManager& selection);

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;

private:
    IExplicitLayoutWidthViewDelegate* mDelegate{nullptr};
    std::unique_ptr<IExplicitLayoutWidthViewDelegate> mOwnDelegate;
    bool mTracking{false};
    bool mMoved{false};
    Quarn::CoordPoint mPress;
    Quarn::CoordPoint mStartOrigin;
};

/// The width a release of the handle gives the layout: whole points, from
/// 10 to 32000; 0 for a width refused (too narrow, or not a number).
double AcceptedLayoutWidth(double width);
