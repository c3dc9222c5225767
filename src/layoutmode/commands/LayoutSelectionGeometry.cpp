/*
 * Measures the selected objects, shifts them, and fits rectangles onto the layout, enlarging it if
 * the user agrees. RevealLayoutSelection is the widest path: it measures the selection, has
 * ClampRectToLayoutBounds test it, which calls FitNewObjectRect for a new place and
 * OffsetSelection to move the objects there, then measures again and scrolls. The functions share
 * no stored result; they read the selected flags and bounds from the layout's object store, so
 * bounds taken before a shift are out of date after it.
 */
#include "layoutmode/commands/LayoutSelectionGeometry.h"

#include "dbcore/DBError.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

// The popover object itself counts as well as anything nested in it at any depth.
bool SelectionGeometryInPopover(const LayoutObjectStore& store, const LayoutObject& object) {
    if (object.GetType() == LayoutObject::kPopoverObject) return true;
    const std::vector<LayoutObject*> above = store.GetAncestors(object);
    return std::any_of(above.begin(), above.end(),
                       [](const LayoutObject* up) { return up->GetType() == LayoutObject::kPopoverObject; });
}

bool SelectionGeometryMoves(const LayoutObject& object) {
    return object.IsSelected() && !object.IsLocked();
}

} // namespace

// With `allObjects` the `locked` argument has no effect; without it, an object counts when its
// lock state equals `locked`. No match, or no layout, gives a default rectangle.
Quarn::CoordRect GetSelectionBounds(OVDocWindow& window, bool allObjects, bool locked, bool includePopovers) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return {};
    const LayoutObjectStore& store = layout->GetObjectStore();
    // Stays unset until the first match, whose bounds then start the union, so the default
    // rectangle is never merged in.
    std::optional<Quarn::CoordRect> bounds;
    for (const auto& object : store) {
        if (!object->IsSelected() || (!allObjects && object->IsLocked() != locked)) continue;
        if (!includePopovers && SelectionGeometryInPopover(store, *object)) continue;
        bounds = bounds ? bounds->Union(object->GetBounds()) : object->GetBounds();
    }
    return bounds.value_or(Quarn::CoordRect{});
}

void OffsetSelection(OVDocWindow& window, Quarn::Coord dx, Quarn::Coord dy) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || (dx == 0 && dy == 0)) return;
    const LayoutObjectStore& store = layout->GetObjectStore();
    // An object with a moving ancestor is left to that ancestor's Offset, as listing both would
    // shift it twice. A locked ancestor does not move, so a selected, unlocked object inside it is
    // listed itself. The list is complete before anything shifts.
    std::vector<LayoutObject*> moving;
    for (const auto& object : store) {
        if (!SelectionGeometryMoves(*object)) continue;
        const std::vector<LayoutObject*> above = store.GetAncestors(*object);
        if (std::none_of(above.begin(), above.end(), [](const LayoutObject* up) { return SelectionGeometryMoves(*up); }))
            moving.push_back(object.get());
    }
    for (auto it = moving.rbegin(); it != moving.rend(); ++it)
        store.Offset(**it, dx, dy);
}

namespace {

// The largest object and the layout's width, in points.
constexpr double kSelectionGeometryExtent = 32000;
// "The layout must be enlarged to hold the objects." (OK = 1) and "The object is too large."
constexpr int32_t kEnlargeLayoutQuestion = 3415, kObjectTooLargeError = 3411;

// Width and height keep their fractions. Halves round away from zero, so 10.5 becomes 11.
void SelectionGeometryRoundOrigin(Quarn::CoordRect& rect) {
    rect.x = std::round(double(rect.x));
    rect.y = std::round(double(rect.y));
}

/// The part a rectangle's growth goes to: the body, unless the rectangle starts
/// below it; then the part under its top-left corner, or the last part.
int32_t SelectionGeometryPartToGrow(const Quarn::OVLayout& layout, const Quarn::CoordRect& rect) {
    const Quarn::LayoutPartList& parts = layout.GetPartList();
    int32_t index = parts.FindPart(Quarn::LayoutPart::kBodyPart);
    const Quarn::LayoutPart* body = parts.GetPart(index);
    // A layout without a body takes this branch too, through the null pointer. The fallback to the
    // last part needs a non-empty list, which FitNewObjectRect checks beforehand.
    if (!body || double(rect.y) >= double(body->GetBottom())) {
        index = parts.FindPartAt(rect.y);
        if (!parts.IsValidIndex(index)) index = int32_t(parts.GetCount()) - 1;
    }
    return index;
}

/// Raises the process's busy count while it lives: alerts shown meanwhile treat the
/// program as modal.
struct SelectionGeometryBusy {
    // A count rather than a flag lets these objects nest: ClampRectToLayoutBounds holds one while
    // FitNewObjectRect makes another. Copying is barred because a copy would lower the count
    // without having raised it.
    SelectionGeometryBusy() { ++sModalBusyCount; }
    ~SelectionGeometryBusy() { --sModalBusyCount; }
    SelectionGeometryBusy(const SelectionGeometryBusy&) = delete;
    SelectionGeometryBusy& operator=(const SelectionGeometryBusy&) = delete;
};

ProLayoutViewController* SelectionGeometryViews(OVDocWindow& window) {
    const DocViewController* controller = window.GetDocViewController();
    return controller ? controller->GetLayoutViewController() : nullptr;
}

} // namespace

// Rewrites `rect` to its final place. False does not mean that `rect` is unchanged: after a
// declined enlargement it is still placed, and after the size error its origin is rounded.
bool FitNewObjectRect(OVDocWindow& window, Quarn::CoordRect& rect, Quarn::CoordPoint point,
                      bool centreOnPoint, bool atPoint, bool keepInside) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || layout->GetPartList().GetCount() == 0) return false;
    const double width = rect.width, height = rect.height;
    if (width > kSelectionGeometryExtent || height > kSelectionGeometryExtent) {
        ReportError(Quarn::DBError(kObjectTooLargeError));
        SelectionGeometryRoundOrigin(rect);
        return false;
    }
    double layoutHeight = layout->GetLayoutHeight();
    // In the two point modes the height alone can ask for growth; an overhang caused by the point
    // is left to `keepInside`. Otherwise the rectangle's own bottom counts as well.
    double growth = std::max(0.0, height - layoutHeight);
    Quarn::CoordPoint target = rect.Origin();
    if (centreOnPoint)
        target = {double(point.x) - width / 2, double(point.y) - height / 2};
    else if (atPoint)
        target = point;
    else
        growth = std::max(growth, double(rect.Bottom()) - layoutHeight);
    // One point more than the overhang: a rectangle ending on the layout's bottom edge
    // asks for nothing.
    growth = std::min(growth + 1, kSelectionGeometryExtent - layoutHeight);
    bool placed = true;
    // On a layout 500 high, a rectangle at y 450 with height 100 overhangs by 50, so growth is 51
    // and the question appears. One ending at 500 gives exactly 1 and passes. A layout already
    // 32000 high gives 0 and is never asked about.
    if (growth > 1) {
        int answer = 0;
        {
            // The inner block ends the busy state before the layout is changed.
            SelectionGeometryBusy busy;
            answer = ShowCodeAlert(Quarn::DBError(kEnlargeLayoutQuestion));
        }
        // `rect` still has its original origin here, so that decides which part grows, not
        // `target`.
        if (answer == 1) {
            (void)ResizeLayoutPartByDelta(window, *layout, SelectionGeometryPartToGrow(*layout, rect), growth,
                                          false);
            // The height is read again because `keepInside` below must measure against the
            // enlarged layout.
            layoutHeight = layout->GetPartList().GetTotalHeight();
            layout->SetDirty(true);
            if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
        } else {
            placed = false;
            window.GetSelectionPropMgr().SetDirty(false);
        }
    }
    rect.x = target.x;
    rect.y = target.y;
    if (keepInside) {
        // After a declined enlargement, the rectangle at y 450 with height 100 on a layout of 500
        // is pulled up to 400.
        if (double(rect.Bottom()) > layoutHeight)
            rect.y = double(rect.y) - (double(rect.Bottom()) - layoutHeight);
        if (double(rect.Right()) > kSelectionGeometryExtent)
            rect.x = double(rect.x) - (double(rect.Right()) - kSelectionGeometryExtent);
    }
    // Runs after the pull back so that the top left wins: a rectangle 600 high on a layout of 500
    // would land at -100, and is set to 0 and overhangs the bottom instead.
    if (double(rect.x) < 0) rect.x = 0;
    if (double(rect.y) < 0) rect.y = 0;
    SelectionGeometryRoundOrigin(rect);
    return placed;
}

// Computes the shift without moving anything. Both outputs are zeroed first, so a false return
// leaves a shift of nothing.
bool PlacePastedRect(OVDocWindow& window, const Quarn::CoordRect& rect, Quarn::Coord& dx, Quarn::Coord& dy) {
    dx = dy = 0;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || layout->GetPartList().GetCount() == 0) return false;
    if (double(rect.width) > kSelectionGeometryExtent || double(rect.height) > kSelectionGeometryExtent) {
        ReportError(Quarn::DBError(kObjectTooLargeError));
        return false;
    }
    SelectionViewManager* selection = window.GetSelectionViewManager();
    if (!selection) return false;
    const Quarn::CoordPoint offset =
        selection->GetPastePlacement().ComputePasteOffset(rect, window.GetOperations().GetLastClickPoint());
    dx = offset.x;
    dy = offset.y;
    return true;
}

// "Last" means last in the store's order, not the one most recently clicked: the loop runs on and
// later matches replace earlier ones. With nothing selected, `object` is null and `point` is the
// origin.
bool LocateLastSelectedObject(OVDocWindow& window, LayoutObject*& object, Quarn::CoordPoint& point) {
    object = nullptr;
    point = {0, 0};
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    for (const auto& candidate : layout->GetObjectStore())
        if (candidate->IsSelected()) object = candidate.get();
    if (!object) return false;
    // Whole points, edges in order: a line drawn up or left has them reversed.
    const Quarn::CoordRect bounds = object->GetBounds();
    int64_t left = std::llround(double(bounds.x)), top = std::llround(double(bounds.y));
    int64_t right = std::llround(double(bounds.Right())), bottom = std::llround(double(bounds.Bottom()));
    // A line with x 50 and right edge 20 becomes left 20, right 50, with its centre at 35. Without
    // the swap, the rectangle to scroll to would have a negative width. Odd widths round the
    // centre down: 10 to 15 gives 12.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    point = {double(left + (right - left) / 2), double(top + (bottom - top) / 2)};
    const Quarn::CoordRect whole{double(left), double(top), double(right - left), double(bottom - top)};
    ProLayoutViewController* views = SelectionGeometryViews(window);
    const auto shown = [views](int64_t x, int64_t y) {
        return views->IsLayoutRectShown({double(x), double(y), 1, 1});
    };
    // Scrolls when neither the top-left nor the bottom-right point is visible, so a partly shown
    // object may stay put. The far corner steps back one point to lie inside the object, and max
    // keeps it valid at zero width. `views` is tested first because `shown` dereferences it.
    if (views && !shown(left, top) && !shown(std::max(left, right - 1), std::max(top, bottom - 1)))
        (void)views->ScrollLayoutRectIntoView(whole);
    return true;
}

// True means that the rectangle fits or that the selection was moved to fit. When `moveObjects` is
// false this is a pure test, and `rect` comes back as it was given.
bool ClampRectToLayoutBounds(OVDocWindow& window, Quarn::CoordRect& rect, bool moveObjects) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return true;
    const Quarn::Coord layoutHeight = layout->GetLayoutHeight();
    const Quarn::CoordRect was = rect;
    Quarn::CoordPoint origin = rect.Origin();
    if (ClampPointToLayout(layoutHeight, origin)) {
        rect.x = origin.x;
        rect.y = origin.y;
    }
    // Taken from the origin as already clamped, so a rectangle that starts left of the layout is
    // tested as if shifted in, not cut at its left side.
    Quarn::CoordPoint corner{rect.Right(), rect.Bottom()};
    if (ClampPointToLayout(layoutHeight, corner)) {
        rect.width = double(corner.x) - double(rect.x);
        rect.height = double(corner.y) - double(rect.y);
    }
    if (rect == was) return true;
    // The clamped values served only to detect a misfit. The original is restored because
    // FitNewObjectRect has to see the real size and overhang.
    rect = was;
    SelectionGeometryBusy busy;
    if (!moveObjects) return false;
    const Quarn::CoordPoint at{std::round(double(rect.x)), std::round(double(rect.y))};
    // With both point flags false, the rectangle's own origin is the target and `at` goes unused.
    // If the user declines to enlarge the layout, the objects stay where they are, though `rect`
    // has been changed.
    if (!FitNewObjectRect(window, rect, at, false, false, true)) return false;
    // Objects get the same shift as the rectangle, rounding included: from (-10, 20.4) to (0, 20)
    // is 10 across and -0.4 down. OffsetSelection leaves locked objects in place.
    if (!(rect == was))
        OffsetSelection(window, double(rect.x) - double(was.x), double(rect.y) - double(was.y));
    return true;
}

// Returns false when the selection could not be brought onto the layout; the bounds properties are
// then not updated and nothing scrolls. An empty selection counts as success.
bool RevealLayoutSelection(OVDocWindow& window, bool refreshViews, bool keepInLayout) {
    window.GetSelectionPropMgr().SetDirty(false);
    if (refreshViews)
        window.SetPendingUpdates(OVDocWindow::kPendingTextRuler | OVDocWindow::kPendingFormattingBar);
    const Quarn::OVLayout* layout = window.GetLayout();
    const bool anySelected =
        layout && std::any_of(layout->GetObjectStore().begin(), layout->GetObjectStore().end(),
                              [](const auto& object) { return object->IsSelected(); });
    if (!anySelected) return true;
    const Quarn::CoordRect all = GetSelectionBounds(window, true, false, true);
    // Objects in popovers are left out of the rectangle held to the layout's bounds, but count in
    // `all` and `shown`.
    Quarn::CoordRect outside = GetSelectionBounds(window, true, false, false);
    if (keepInLayout && !ClampRectToLayoutBounds(window, outside, true)) return false;
    // Moved back onto the layout, the selection covers other ground.
    const Quarn::CoordRect shown = GetSelectionBounds(window, true, false, true);
    // Set after any move, so that the properties carry the final place.
    window.GetSelectionPropMgr().SetObjectBoundsProps(shown);
    if (keepInLayout && !(shown == all || all.IsEmpty()))
        if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    if (ProLayoutViewController* views = SelectionGeometryViews(window);
        keepInLayout && views && !views->IsLayoutRectShown(shown))
        (void)views->ScrollLayoutRectIntoView(shown);
    return true;
}
