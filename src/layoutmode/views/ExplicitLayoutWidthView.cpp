/*
 * Lets the user drag the right edge of the layout to set its base width. The view turns mouse
 * events into a gesture in its parent's coordinates, and the delegate turns that into a width. A
 * press calls ReloadLayout and BeginWidthDrag, the first move BeginWidthTracking, each move
 * WidthDragged, and the release EndWidthTracking (if it moved) and then CommitWidth. During the
 * drag only the handle's frame and mWidth change; the layout itself is written on commit.
 */
#include "layoutmode/views/ExplicitLayoutWidthView.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;

// Rounding comes before the lower limit: 9.5 becomes 10 and is accepted, 9.4 becomes 9 and gives
// 0. Too wide is capped rather than refused, so 40000 gives 32000, but infinity gives 0.
double AcceptedLayoutWidth(double width) {
    constexpr double kNarrowest = 10, kWidest = 32000;
    if (!std::isfinite(width)) return 0;
    width = std::round(width);
    if (width < kNarrowest) return 0;
    return std::min(width, kWidest);
}

namespace {

/// Sets the window's layout's base width from the handle, as one undo step.
class LayoutWidthDelegate : public IExplicitLayoutWidthViewDelegate {
public:
    LayoutWidthDelegate(OVDocWindow& window, SelectionViewManager& selection, ExplicitLayoutWidthView& handle)
        : mWindow(window), mSelection(selection), mHandle(handle) {}

    bool ReloadLayout() override { return mSelection.ReloadLayout(); }
    void BeginWidthDrag() override {
        const Quarn::OVLayout* layout = mWindow.GetLayout();
        // Starting from the current width makes a click without a move commit nothing. 0 stands
        // for no layout, and CommitWidth ignores it too.
        mWidth = layout ? double(layout->GetBaseWidth()) : 0;
        mRecorded = false;
    }
    void BeginWidthTracking() override {
        Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
        // Comparing the count before and after the push shows whether a step was really added, so
        // that CommitWidth deletes this drag's step and not an earlier one. Snapshots then stay
        // off until EndWidthTracking, which keeps the drag to one step.
        const size_t steps = undo.GetUndoCount();
        (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoResize, 0, true, true);
        mRecorded = undo.GetUndoCount() > steps;
        undo.SetEnableSnapshot(false);
    }
    void WidthDragged(CoordPoint, CoordPoint origin) override {
        LayoutView* layoutView = GetLayoutView();
        PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
        IView* parent = mHandle.GetParent();
        if (!partsView || !parent) return;
        const double wanted = double(parent->ConvertPointToView(origin, partsView).x);
        // A width the layout cannot take leaves the handle where it was.
        const double accepted = AcceptedLayoutWidth(wanted);
        // mWidth keeps the last accepted value as well, and a release here commits that one.
        if (accepted == 0) return;
        mWidth = accepted;
        CoordRect frame = mHandle.GetFrame();
        // Converted back from the accepted width, not taken from `origin`, so the handle stands
        // where the rounded and capped width really ends.
        frame.x = partsView->ConvertPointToView({mWidth, 0}, parent).x;
        mHandle.SetFrame(frame);
        ShowTrackingToolTip(SelectionViewManager::FormatRulerValue(mWindow, mWidth, 0), parent,
                            {double(frame.x) + 10, double(origin.y)});
    }
    void EndWidthTracking() override {
        HideTrackingToolTip();
        mWindow.GetLayoutUndoManager().SetEnableSnapshot(true);
    }
    void CommitWidth() override {
        Quarn::OVLayout* layout = mWindow.GetLayout();
        if (!layout) return;
        // Compared with the layout's present width, so dragging away and back also counts as no
        // change.
        if (mWidth == 0 || mWidth == double(layout->GetBaseWidth())) {
            // A release where the drag began changed nothing: no step to undo.
            if (mRecorded) mWindow.GetLayoutUndoManager().DeleteLastCommand(true, true);
            mRecorded = false;
            return;
        }
        layout->SetBaseWidth(mWidth);
        layout->SetDirty(true);
        mRecorded = false;
        if (DocViewController* controller = mWindow.GetDocViewController()) controller->SetNeedsUpdate(1);
    }

private:
    // Null when any link of the chain from the window is absent; WidthDragged then does nothing.
    LayoutView* GetLayoutView() const {
        const DocViewController* controller = mWindow.GetDocViewController();
        const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
        return layout ? layout->GetLayoutView() : nullptr;
    }

    OVDocWindow& mWindow;
    SelectionViewManager& mSelection;
    ExplicitLayoutWidthView& mHandle;
    double mWidth{0};
    bool mRecorded{false};
};

} // namespace

ExplicitLayoutWidthView::ExplicitLayoutWidthView() {
    SetDoesDrawContent(true);
}

// The view owns the delegate, which refers back to the view, so the two end together. The window
// and the selection manager are held by reference and must outlive the handle.
ExplicitLayoutWidthView* ExplicitLayoutWidthView::Make(OVDocWindow& window, SelectionViewManager& selection) {
    auto* view = new ExplicitLayoutWidthView;
    Viewkit::AutoReleaseView(view);
    view->mOwnDelegate = std::make_unique<LayoutWidthDelegate>(window, selection, *view);
    view->mDelegate = view->mOwnDelegate.get();
    return view;
}

IView* ExplicitLayoutWidthView::HitTest(CoordPoint point) {
    const CoordRect bounds = GetBounds();
    if (!IsVisible() || !bounds.Contains(point)) return nullptr;
    // The range is half open: with bounds starting at 0, x = 3.9 hits and x = 4 falls through to
    // what lies below.
    return double(point.x) < double(bounds.x) + kGrip ? this : nullptr;
}

void ExplicitLayoutWidthView::DrawView(IGraphics& graphics, const CoordRect&) {
    // The edge alone: beside the layout, layout mode shows the layout's own
    // background, which a veil would hide.
    CoordRect bounds = GetBounds();
    bounds.width = 1;
    graphics.SetFillColor({0.39f, 0.39f, 0.39f, 1});
    graphics.FillRect(bounds);
}

bool ExplicitLayoutWidthView::OnMouseDown(const ViewEvent& event) {
    if (event.button != ViewEvent::kLeftButton || !HitTest(event.location) || !mDelegate || !GetParent()) return false;
    // A refused layout still consumes the press, but mTracking stays false, so the drag and
    // release that follow are not handled.
    if (!mDelegate->ReloadLayout()) return true;
    mTracking = true;
    mMoved = false;
    mPress = ConvertPointToView(event.location, GetParent());
    mStartOrigin = {GetFrame().x, GetFrame().y};
    mDelegate->BeginWidthDrag();
    return true;
}

bool ExplicitLayoutWidthView::OnMouseDrag(const ViewEvent& event) {
    if (!mTracking || !GetParent()) return mTracking;
    // Measured in the parent: the handle moves under the pointer.
    const CoordPoint current = ConvertPointToView(event.location, GetParent());
    if (!mMoved) {
        mMoved = true;
        mDelegate->BeginWidthTracking();
    }
    // Computed from the press and not from the previous event, so rounding errors do not add up.
    // With a start of 500, a press at 502 and the pointer at 530.4, the handle goes to 528. The y
    // never changes.
    const CoordPoint origin{std::round(double(mStartOrigin.x) + double(current.x) - double(mPress.x)),
                            double(mStartOrigin.y)};
    mDelegate->WidthDragged(current, origin);
    return true;
}

bool ExplicitLayoutWidthView::OnMouseUp(const ViewEvent&) {
    const bool tracking = mTracking;
    if (mTracking) {
        mTracking = false;
        // Called only when BeginWidthTracking was, and before CommitWidth, so snapshots are on
        // again by the time the width is committed or the unused step deleted.
        if (mMoved) mDelegate->EndWidthTracking();
        mDelegate->CommitWidth();
    }
    HideTrackingToolTip();
    return tracking;
}
