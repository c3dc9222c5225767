// The field and part tools of the layout bar, dragged onto the layout: the
// pointer is followed from where it left the bar until the button is let go,
// the new field moving with it (snapping as a moved field does), or a line
// and tag showing where the new part would end; held near the window's edge,
// the layout scrolls. Let go on the layout, the field or part stays as one
// undo step.
#include "layoutmode/views/ProLayoutViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "layoutmode/commands/PartSetupDialog.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LayoutUnits.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutPart;
using Quarn::LayoutPartList;

namespace {

/// "There is no room for a new part here.": the place asked for takes no part.
constexpr int32_t kNoPlaceForPartError = 3752;
/// A field dragged from the tool is this wide, as high as the layout's fields.
constexpr double kTrackedFieldWidth = 79;
/// A part dragged from the tool starts as a header this high, before Part Setup.
constexpr double kTrackedPartHeight = 40;
/// The tag that stands for the dragged part's label, at the line's left.
constexpr double kPartTagWidth = 50, kPartTagHeight = 16;

bool InLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

bool IsLivePart(const LayoutPart& part) {
    return !part.HasOptions(LayoutPart::kHiddenPartOption);
}

bool HasLivePartOfType(const LayoutPartList& parts, int32_t type) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const LayoutPart& part) { return IsLivePart(part) && part.GetType() == type; });
}

/// The part kind whose presence keeps a new part out of a part of this
/// type; -1 for none, -2 when no new part goes there at all.
int32_t BlockingKindFor(int32_t type) {
    switch (type) {
    case LayoutPart::kTitleHeaderPart: return LayoutPart::kTopNavPart;
    case LayoutPart::kHeaderPart: return LayoutPart::kTitleHeaderPart;
    case LayoutPart::kLeadingGrandSummaryPart: return LayoutPart::kHeaderPart;
    case LayoutPart::kFooterPart: return LayoutPart::kTrailingGrandSummaryPart;
    case LayoutPart::kTitleFooterPart: return LayoutPart::kFooterPart;
    case LayoutPart::kBottomNavPart: return LayoutPart::kTitleFooterPart;
    case LayoutPart::kTopNavPart: return -2;
    default: return -1;
    }
}

/// The line and tag of a part being dragged from the tool. The layout view
/// ends at the layout's end, and a part is most often added below it: the
/// feedback lies over the whole document view for the drag's length, so it
/// shows wherever the pointer is held. It takes no click.
class PartToolFeedbackView : public BaseView {
public:
    PartToolFeedbackView() { SetDoesDrawContent(true); }
    IView* HitTest(CoordPoint) override { return nullptr; }
    /// The band's bottom edge and the tag's outline, in this view's points;
    /// zero rectangles show nothing.
    void Show(const CoordRect& band, const CoordRect& tag) {
        const auto whole = [](const CoordRect& r) {
            return CoordRect{std::round(double(r.x)), std::round(double(r.y)), std::round(double(r.width)),
                             std::round(double(r.height))};
        };
        const CoordRect old = Extent();
        mBand = whole(band);
        mTag = whole(tag);
        const CoordRect now = Extent();
        const CoordRect damage = old.IsEmpty() ? now : now.IsEmpty() ? old : old.Union(now);
        if (!damage.IsEmpty()) NeedsDisplayInRect(damage.Inset(-2, -2));
    }
    const CoordRect& GetBand() const { return mBand; }
    const CoordRect& GetTag() const { return mTag; }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SetStrokeWidth(1);
        graphics.SetStrokeColor(igColor::kBlack);
        if (!mBand.IsEmpty()) graphics.StrokeLine({mBand.x, mBand.Bottom()}, {mBand.Right(), mBand.Bottom()});
        if (!mTag.IsEmpty()) graphics.StrokeRect(mTag);
    }

private:
    // What is drawn: the band's bottom line and the tag.
    CoordRect Extent() const {
        const CoordRect line = mBand.IsEmpty() ? CoordRect{} : CoordRect{mBand.x, mBand.Bottom() - 1, mBand.width, 2};
        if (line.IsEmpty()) return mTag;
        return mTag.IsEmpty() ? line : line.Union(mTag);
    }
    CoordRect mBand, mTag;
};

} // namespace

int32_t ProLayoutViewController::FindPartIndexAtY(const LayoutPartList& parts, Coord y) {
    for (int32_t index = 0; index < int32_t(parts.GetCount()); ++index) {
        const LayoutPart* part = parts.GetPart(index);
        if (!IsLivePart(*part)) continue;
        if (double(y) >= double(part->GetTop()) && double(y) <= double(part->GetBottom())) return index;
    }
    return -1;
}

bool ProLayoutViewController::ResolveNewPartPlacement(const LayoutPartList& parts, Coord boundary, int32_t& index,
                                                      Coord& size) {
    index = -1;
    size = 0;
    if (!std::isfinite(double(boundary))) return false;
    boundary = std::round(double(boundary));
    const int32_t found = FindPartIndexAtY(parts, boundary);
    if (found < 0) {
        // Below every part: nothing goes under a bottom navigation part.
        if (HasLivePartOfType(parts, LayoutPart::kBottomNavPart)) return false;
        double base = 0;
        for (const LayoutPart& part : parts)
            if (IsLivePart(part)) base = std::max(base, double(part.GetBottom()));
        size = boundary - base;
        return double(size) >= 1;
    }
    const LayoutPart& part = *parts.GetPart(found);
    if (std::abs(double(boundary) - double(part.GetBottom())) < 1) return false;
    const int32_t blocking = BlockingKindFor(part.GetType());
    if (blocking == -2 || (blocking >= 0 && HasLivePartOfType(parts, blocking))) return false;
    size = boundary - part.GetTop();
    // A boundary on a part's top would make a part of no height.
    if (double(size) < 1) return false;
    index = found;
    return true;
}

bool ProLayoutViewController::ScreenToLayoutView(CoordPoint screen, CoordPoint& point, bool* inWindow) const {
    LayoutView* layoutView = GetLayoutView();
    const auto* root = layoutView ? dynamic_cast<const TopLevelViewWin32*>(layoutView->GetTopLevelView()) : nullptr;
    if (!root) return false;
    const CoordPoint local = root->GetLocalCoordinatesFromScreen(screen);
    point = layoutView->ConvertPointFromView(local, root);
    if (inWindow) *inWindow = root->GetBounds().Contains(local);
    return true;
}

ProLayoutViewController::ToolDragEnd ProLayoutViewController::RunToolDragLoop(
    CoordPoint& point, bool& inWindow, int64_t timerKind, const std::function<void(CoordPoint, bool)>& step) {
    const HWND host = mWindow.GetInputMethodWindow();
    LayoutView* layoutView = GetLayoutView();
    if (!host || !::IsWindow(host) || !layoutView) return ToolDragEnd::kAbandoned;
    ::SetCapture(host);
    mToolDragKind = timerKind;
    mToolDragEntered = false;
    mToolDragStep = step;
    layoutView->StartDragTimer(LayoutView::kDragTimerInterval, timerKind);
    ToolDragEnd end = ToolDragEnd::kAbandoned;
    for (;;) {
        MSG msg{};
        // Waits for the next message: a held tool costs no time between moves.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is quitting: the drag ends as let go off the layout,
            // and the request stays for the main loop.
            if (got == 0 && msg.message == WM_QUIT) ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_CLOSE) {
            // The window closes once the drag is over, with nothing made.
            ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        // Keys do nothing while a tool is held, Escape too.
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
            msg.message == WM_SYSKEYUP || msg.message == WM_CHAR)
            continue;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            POINT at{int16_t(LOWORD(msg.lParam)), int16_t(HIWORD(msg.lParam))};
            if (msg.hwnd) ::ClientToScreen(msg.hwnd, &at);
            if (!ScreenToLayoutView({double(at.x), double(at.y)}, point, &inWindow)) break;
            mToolDragScreen = {double(at.x), double(at.y)};
            CoordPoint inContent;
            CoordRect shown;
            if (!mToolDragEntered && AutoscrollArea(point, inContent, shown)) mToolDragEntered = shown.Contains(inContent);
            if (msg.message == WM_LBUTTONUP) {
                end = ToolDragEnd::kReleased;
                break;
            }
            // The button went up where this window did not see it.
            if (!(msg.wParam & MK_LBUTTON)) break;
            step(point, inWindow);
            // The outline is drawn at once: the loop holds the idle time
            // in which the window would draw it otherwise.
            mWindow.UpdateViewsNow(true);
        } else {
            ::DispatchMessageW(&msg);
        }
        if (!::IsWindow(host)) return ToolDragEnd::kWindowGone;
        // The views' own messages and timers go on while the tool is held:
        // the drag timer's ticks scroll the layout near the window's edge.
        Viewkit::DeliverPostedMessages();
        Viewkit::DeliverDueTimers();
        if (!::IsWindow(host)) return ToolDragEnd::kWindowGone;
        // Another window took the mouse: the drag is over.
        if (::GetCapture() != host) break;
    }
    if (::GetCapture() == host) ::ReleaseCapture();
    if (LayoutView* view = GetLayoutView()) view->StopDragTimer();
    mToolDragKind = 0;
    mToolDragEntered = false;
    mToolDragStep = nullptr;
    return end;
}

bool ProLayoutViewController::TrackNewField(CoordPoint screenPoint) {
    SelectionViewManager* selection = GetSelectionViewManager();
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    Quarn::OVLayout* layout = mWindow.GetLayout();
    CoordPoint point;
    bool inWindow = false;
    if (!InLayoutMode(mWindow) || !selection || !partsView || !layout || IsCreatingObject() ||
        !ScreenToLayoutView(screenPoint, point, &inWindow) || !selection->ReloadLayout())
        return false;
    selection->ClearSelection();
    const double fieldHeight = std::max(1.0, double(ReadFieldPlacementMetrics(*layout).fieldHeight));
    // Whether a field let go at the pointer (layout view coordinates) stays:
    // the pointer is over the layout, above its end.
    const auto onLayout = [&](CoordPoint at, bool shown) {
        // The views may be built again while the tool is held: read afresh.
        LayoutView* nowLayout = GetLayoutView();
        PartsView* nowParts = nowLayout ? nowLayout->GetPartsView() : nullptr;
        if (!nowParts) return false;
        const CoordPoint inParts = nowParts->ConvertPointFromView(at, nowLayout);
        return shown && nowLayout->GetBounds().Contains(at) && double(inParts.x) >= 0 && double(inParts.y) >= 0 &&
               double(inParts.y) < double(layout->GetLayoutHeight()) && double(inParts.x) < kMaxLayoutExtent;
    };
    // The field is made at once, at the layout's top under the pointer, and
    // follows the pointer as a moved selection does: it snaps to the grid,
    // the guides and the other objects, the marks showing what it lines up
    // with. The whole drag is one undo step.
    const bool wasDirty = layout->IsDirty();
    Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
    const size_t steps = undo.GetUndoCount();
    (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoNewObject, 0, true, true);
    const bool recorded = undo.GetUndoCount() > steps;
    undo.SetEnableSnapshot(false);
    // Reloading the layout or taking its snapshot may have built its views
    // again: those read at the start may be gone.
    layoutView = GetLayoutView();
    partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    if (!partsView) {
        if (recorded) undo.DeleteLastCommand(true, true);
        undo.SetEnableSnapshot(true);
        layout->SetDirty(wasDirty);
        return false;
    }
    const CoordPoint origin = partsView->ConvertPointToView({0, 0}, layoutView);
    const CoordPoint anchor{std::max(double(point.x), double(origin.x)), origin.y};
    LayoutObjectView* made =
        CreateNewLayoutObject(Quarn::LayoutObject::kFieldObject, {anchor.x, anchor.y, kTrackedFieldWidth, fieldHeight});
    // Nothing made leaves the layout as changed as it was.
    const auto giveUp = [&] {
        if (recorded) undo.DeleteLastCommand(true, true);
        undo.SetEnableSnapshot(true);
        layout->SetDirty(wasDirty);
    };
    if (!made) {
        giveUp();
        return false;
    }
    const Quarn::KTSerialKey<9> key = mNewObjectKey;
    (void)selection->SelectView(*made, true, true);
    selection->SetMoveReference(anchor, true);
    selection->BeginMove(anchor);
    const auto step = [&](CoordPoint at, bool shown) {
        // Off the layout the field waits where it was.
        if (!onLayout(at, shown)) return;
        uint64_t modifiers = 0;
        if (::GetKeyState(VK_SHIFT) < 0) modifiers |= SelectionViewManager::kShiftModifier;
        if (::GetKeyState(VK_MENU) < 0) modifiers |= SelectionViewManager::kAltModifier;
        selection->TrackMove(anchor, at, modifiers);
    };
    const ToolDragEnd end = RunToolDragLoop(point, inWindow, LayoutView::kNewFieldTimer, step);
    if (end == ToolDragEnd::kWindowGone) return false;
    const bool stays = end == ToolDragEnd::kReleased && onLayout(point, inWindow) && InLayoutMode(mWindow) &&
                       mWindow.GetLayout() == layout && layout->GetObjectStore().Get(key);
    if (!stays) {
        // Let go off the layout: the field goes with its step.
        selection->ClearSelection();
        selection->EndMove();
        selection->SetMoveReference(anchor, false);
        (void)layout->GetObjectStore().Remove(key);
        if (auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView)))
            view->RemoveFromParent();
        ForgetNewObject();
        giveUp();
        if (DocViewController* controller = mWindow.GetDocViewController()) controller->SetNeedsUpdate(1);
        return false;
    }
    // The release point is the field's last place.
    step(point, inWindow);
    // Into the portal or panel it was let go over, in the same step.
    selection->EndMove();
    selection->SetMoveReference(anchor, false);
    undo.SetEnableSnapshot(true);
    // Specify Field asks which field it shows; cancelled, the field goes with its step.
    FinishNewObject();
    if (!layout->GetObjectStore().Get(key)) {
        layout->SetDirty(wasDirty);
        return false;
    }
    (void)RevealLayoutSelection(mWindow, true, false);
    return true;
}

bool ProLayoutViewController::TrackNewPart(CoordPoint screenPoint) {
    SelectionViewManager* selection = GetSelectionViewManager();
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    Quarn::OVLayout* layout = mWindow.GetLayout();
    CoordPoint point;
    bool inWindow = false;
    if (!InLayoutMode(mWindow) || !selection || !partsView || !layout || IsCreatingObject() ||
        !ScreenToLayoutView(screenPoint, point, &inWindow) || !selection->ReloadLayout())
        return false;
    // The boundary the new part would end at, in the layout's points; none
    // while the pointer is off the layout.
    const auto boundaryFor = [&](CoordPoint at, bool shown, double& boundary) {
        // Below the layout's end the window still shows where a part would go.
        // The views may be built again while the tool is held: read afresh.
        LayoutView* nowLayout = GetLayoutView();
        PartsView* nowParts = nowLayout ? nowLayout->GetPartsView() : nullptr;
        if (!nowParts) return false;
        const CoordPoint inParts = nowParts->ConvertPointFromView(at, nowLayout);
        if (!shown || double(inParts.x) < 0 || double(inParts.y) < 0 || double(inParts.x) > kMaxLayoutExtent ||
            double(inParts.y) > kMaxLayoutExtent)
            return false;
        boundary = std::round(double(inParts.y));
        return true;
    };
    // Drawn over the document view, not the layout view, which would clip
    // the line once it is held below the layout's end.
    IView* documentView = layoutView->GetParent();
    if (!documentView) return false;
    auto* feedback = new PartToolFeedbackView;
    Viewkit::AutoReleaseView(feedback);
    // Kept until the drag is over, whatever becomes of the views around it.
    const Quarn::RefCountedObjPtr<IView> keepFeedback(feedback);
    documentView->AddChild(feedback);
    feedback->SetFrame(documentView->GetBounds());
    const auto step = [&](CoordPoint at, bool shown) {
        double boundary = 0;
        if (!boundaryFor(at, shown, boundary)) {
            feedback->Show({}, {});
            return;
        }
        // The band from the layout's top to the new boundary, its bottom
        // edge shown, and the tag of the new part's label above that edge.
        const double width = std::max(double(layout->GetLayoutWidth()), 1.0);
        const CoordRect band{0, 0, width, std::max(boundary, 1.0)};
        const CoordRect tag{0, std::max(0.0, boundary - kPartTagHeight), kPartTagWidth, kPartTagHeight};
        LayoutView* nowLayout = GetLayoutView();
        PartsView* nowParts = nowLayout ? nowLayout->GetPartsView() : nullptr;
        if (!nowParts) return;
        feedback->Show(nowParts->GetBoundingRectOfRectInTermsOfView(band, feedback),
                       nowParts->GetBoundingRectOfRectInTermsOfView(tag, feedback));
    };
    step(point, inWindow);
    const ToolDragEnd end = RunToolDragLoop(point, inWindow, LayoutView::kNewPartTimer, step);
    if (end == ToolDragEnd::kWindowGone) return false;
    feedback->Show({}, {});
    if (feedback->GetParent()) feedback->RemoveFromParent();
    double boundary = 0;
    if (end != ToolDragEnd::kReleased || !boundaryFor(point, inWindow, boundary) || !InLayoutMode(mWindow) ||
        mWindow.GetLayout() != layout || !selection->ReloadLayout())
        return false;
    int32_t index = -1;
    Coord size = 0;
    if (!ResolveNewPartPlacement(layout->GetPartList(), boundary, index, size)) {
        ReportError(Quarn::DBError(kNoPlaceForPartError));
        return false;
    }
    const LayoutPart* found = layout->GetPartList().GetPart(index);
    const int32_t foundType = found ? found->GetType() : -1;
    const bool wasDirty = layout->IsDirty();
    Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
    const bool snapshotsWereOn = undo.IsSnapshotEnabled();
    const size_t steps = undo.GetUndoCount();
    (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoNewObject, 0, true, true);
    const bool recorded = undo.GetUndoCount() > steps;
    undo.SetEnableSnapshot(false);
    // Part Setup offers the kinds that fit before the part found (after the
    // last one below them all); its kind decides where the part stands.
    LayoutPart part(LayoutPart::kHeaderPart, kTrackedPartHeight);
    bool added = false;
    if (OpenPartSetupDialog(mWindow, PartSetup::kDraggedPart, part, index, false)) {
        part.SetHeight(size);
        int32_t placed = -1;
        const Quarn::DBError error = layout->GetPartList().AddPart(part, &placed);
        if (error.IsError()) {
            ReportError(error);
        } else {
            added = true;
            // The part it was let go in gives up the room the new one takes,
            // so that nothing below moves.
            const LayoutPart* below = layout->GetPartList().GetPart(placed + 1);
            if (index >= 0 && below && below->GetType() == foundType) ResizeLayoutPart(*layout, placed + 1, -size, false);
            layout->SetDirty(true);
        }
    }
    if (!added && recorded) undo.DeleteLastCommand(true, true);
    // Nothing added leaves the layout as changed as it was.
    if (!added) layout->SetDirty(wasDirty);
    undo.SetEnableSnapshot(snapshotsWereOn);
    if (added) {
        mWindow.GetSelectionPropMgr().SetDirty(false);
        mWindow.InvalidateRecordDisplay();
        if (DocViewController* controller = mWindow.GetDocViewController()) controller->SetNeedsUpdate(1);
    }
    return added;
}
