/*
 * Turns drags on a layout's parts into edits of its part list and object positions, and builds the
 * labels and lines the user drags. A manager works either on a bare layout, where the rules run
 * without views, or on a window, whose layout is looked up at each call. A drag records its start
 * in BeginPartDrag, shows a clamped preview in PartDragged, and on release passes through
 * DecideRelease, which only reads, then Commit, which takes the undo snapshot, and Apply, which
 * changes the layout. Distances are measured in the parts view, so view points are converted
 * before a rule sees them. Part views are remembered by id and looked up again at each use.
 */
#include "layoutmode/views/PartManager.h"

#include "dbcore/DBFontManager.h"
#include "dbcore/DBResource.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/PartSetupDialog.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XFontMetric.h"
#include "platkit/XResource.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::LayoutObject;
using Quarn::LayoutPart;

namespace {

// Null counts as not shown, so callers can pass the result of GetPart without testing it first.
bool IsShownPart(const LayoutPart* part) { return part && !part->IsHidden(); }

// The object itself is tested before its ancestors, so a popover counts as lying in a popover too.
bool LiesInPopover(const Quarn::LayoutObjectStore& store, const LayoutObject& object) {
    if (object.GetType() == LayoutObject::kPopoverObject) return true;
    for (const LayoutObject* up : store.GetAncestors(object))
        if (up->GetType() == LayoutObject::kPopoverObject) return true;
    return false;
}

} // namespace

PartManager::~PartManager() {
    AdoptWidthHandle(nullptr);
}

// The handle is held by id, so one that has already been destroyed is simply not found here.
// Adopting the current handle again leaves it in place; null removes the old one and resets the id
// to 0, which is how the destructor uses it.
void PartManager::AdoptWidthHandle(IView* handle) {
    if (IView* old = IView::ViewByIDIfExists(mWidthHandle); old && old != handle && old->GetParent())
        old->RemoveFromParent();
    mWidthHandle = handle ? handle->ID() : 0;
}

// Dereferences without a test, so HasLayout must hold first. With a window the layout is fetched
// anew each time, so the manager follows the window when its layout changes; a reference taken
// from here should not be kept between events.
Quarn::OVLayout& PartManager::Layout() const {
    return mWindow ? *mWindow->GetLayout() : *mLayout;
}

bool PartManager::HasLayout() const {
    return mWindow ? mWindow->GetLayout() != nullptr : mLayout != nullptr;
}

// Feeds the least height in ComputeLimits. An object starting exactly at y belongs to what lies
// below and does not count. Rounding up keeps a fractional edge covered: a bottom at 160.2 gives
// 161.
double PartManager::LowestObjectBottomAbove(double y) const {
    const Quarn::LayoutObjectStore& store = Layout().GetObjectStore();
    double lowest = 0;
    for (size_t at = 0; at < store.GetCount(); ++at) {
        const LayoutObject* object = store.GetAt(at);
        // Only objects without a parent count; nested ones are left to the bounds of the object
        // that holds them.
        if (!object || !(object->GetParentKey() == LayoutObject::kNoObjectKey)) continue;
        if (LiesInPopover(store, *object)) continue;
        const Quarn::CoordRect& bounds = object->GetBounds();
        if (!(double(bounds.y) < y)) continue;
        lowest = std::max(lowest, double(bounds.y) + double(bounds.height));
    }
    return std::ceil(lowest);
}

// Skips hidden parts, so the result may be more than index + 1. Returns -1 when nothing shown
// follows, which callers must test before using it as an index.
int32_t PartManager::NextShownPart(int32_t index) const {
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    for (int32_t at = index + 1; parts.IsValidIndex(at); ++at)
        if (IsShownPart(parts.GetPart(at))) return at;
    return -1;
}

int32_t PartManager::LastShownPart() const {
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    for (int32_t at = int32_t(parts.GetCount()) - 1; at >= 0; --at)
        if (IsShownPart(parts.GetPart(at))) return at;
    return -1;
}

// Guards the rule that one shown part must remain; hidden parts do not help to satisfy it.
int32_t PartManager::CountShownParts() const {
    int32_t count = 0;
    for (const LayoutPart& part : Layout().GetPartList()) count += part.IsHidden() ? 0 : 1;
    return count;
}

// Works out the band from the layout as it is now, so it must run before anything is applied. An
// invalid index gives the default limits, all zero.
PartManager::Limits PartManager::ComputeLimits(int32_t index) const {
    Limits limits;
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    const LayoutPart* part = parts.GetPart(index);
    if (!part) return limits;
    limits.top = double(part->GetTop());
    // The shown parts below keep their heights as the boundary moves down, so their sum is taken
    // off the limit. With 300 points of parts below, the boundary stops at 31700 and the last part
    // ends at 32000.
    double below = 0;
    for (int32_t at = index + 1; parts.IsValidIndex(at); ++at)
        if (IsShownPart(parts.GetPart(at))) below += double(parts.GetPart(at)->GetHeight());
    limits.bandBottom = kLayoutLimit - below;
    const double bottom = double(part->GetBottom());
    double minimum = LowestObjectBottomAbove(bottom);
    // Turns the lowest object bottom from a layout position into a height within the part. For a
    // part from 100 to 200, an object ending at 160 gives 60, one ending at 80 lies wholly above
    // and gives 0, and one reaching 200 or beyond gives the full height of 100.
    if (minimum != 0) {
        if (minimum >= bottom)
            minimum = double(part->GetHeight());
        else if (minimum < limits.top)
            minimum = 0;
        else
            minimum -= limits.top;
    }
    limits.last = LastShownPart() == index;
    // The sign only marks the last part. ClampDelta and DecideRelease take the absolute value, so
    // code that reads this field must do the same.
    limits.minimum = limits.last ? -minimum : minimum;
    // The last part has no neighbour to trade height with, so its maximum stays 0 and must not be
    // used as a bound; the Alt branches test limits.last for that reason.
    if (!limits.last) {
        const int32_t next = NextShownPart(index);
        limits.maximum = double(part->GetHeight()) + (next >= 0 ? double(parts.GetPart(next)->GetHeight()) : 0);
    }
    return limits;
}

// Compares the boundary's new position, not the distance, with the band. For a part from 100 to
// 200 with a least height of 60, a drag of -60 would put the boundary at 140; the highest place
// allowed is 161, so -39 comes back.
double PartManager::ClampDelta(const Limits& limits, int32_t index, double dy, bool alt) const {
    const LayoutPart* part = Layout().GetPartList().GetPart(index);
    if (!part) return 0;
    const double bottom = double(part->GetBottom());
    double allowedTop = limits.top + std::fabs(limits.minimum);
    double allowedBottom = limits.bandBottom;
    // With Alt the next part gives up the height, so the boundary can go no farther than that
    // part's end: top 100 and heights of 100 and 50 allow 250 at most.
    if (alt && !limits.last) allowedBottom = limits.top + limits.maximum;
    // Keeps the band from turning inside out when the parts leave no room; the upper end then
    // wins.
    allowedBottom = std::max(allowedBottom, allowedTop + 1);
    const double newBottom = bottom + dy;
    if (newBottom < allowedTop + 1) return allowedTop + 1 - bottom;
    if (newBottom > allowedBottom) return allowedBottom - bottom;
    return dy;
}

// Reads the layout without changing it, so an outcome fits only the layout it was decided on and
// should be committed before anything else edits the parts.
PartManager::Outcome PartManager::DecideRelease(int32_t index, double pressY, double releaseY, bool shift,
                                                bool alt) const {
    Outcome outcome;
    const LayoutPart* part = Layout().GetPartList().GetPart(index);
    if (!part || !std::isfinite(pressY) || !std::isfinite(releaseY)) return outcome;
    // Both ends are rounded before subtracting, so the threshold is judged in whole points: 200.4
    // to 207.6 is 200 to 208, a distance of 8, and counts as a drag.
    const double raw = std::round(releaseY) - std::round(pressY);
    if (std::fabs(raw) < kDragThreshold) return outcome;
    // Shift on a part of another type falls through and resizes it as if Shift were up. A reorder
    // takes no notice of Alt or of the band.
    if (shift && IsReorderableType(part->GetType())) return DecideReorder(index, releaseY);
    const Limits limits = ComputeLimits(index);
    outcome.dy = ClampDelta(limits, index, raw, alt);
    if (outcome.dy == 0) return outcome;
    // A release far outside the band is a change of mind.
    const double allowedTop = limits.top + std::fabs(limits.minimum);
    const double allowedBottom = alt && !limits.last ? limits.top + limits.maximum : limits.bandBottom;
    // The pointer is tested here, not the clamped boundary. For an empty part from 100 to 200
    // pressed at 200, a release at 80 is within the slack and acts as if at 101, while a release
    // at 70 changes nothing.
    if (releaseY < allowedTop - kReleaseSlack || releaseY > allowedBottom + kReleaseSlack) {
        outcome.dy = 0;
        return outcome;
    }
    const double newBottom = double(part->GetBottom()) + outcome.dy;
    // The clamp stops 1 point under the top plus the least height, so this holds only when no
    // object keeps the part open. An empty part from 100 to 200 dragged up past its top gets dy
    // -99 and a new bottom of 101, which closes it.
    if (newBottom - 1 <= limits.top) {
        if (CountShownParts() < 2) {
            outcome.error = kLastPartError;
            return outcome;
        }
        // Alt with no part below has nothing to hand the height to.
        outcome.change = alt && !limits.last ? Change::kCloseKeepingHeight : Change::kClose;
        return outcome;
    }
    outcome.change = alt && !limits.last ? Change::kResizeKeepingHeight : Change::kResize;
    return outcome;
}

// Takes the part under the pointer as the target. A hidden part, or no part at all, becomes -1,
// which means the end of the list.
PartManager::Outcome PartManager::DecideReorder(int32_t index, double releaseY) const {
    Outcome outcome;
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    int32_t target = parts.FindPartAt(Quarn::Coord(releaseY));
    if (target >= 0 && !IsShownPart(parts.GetPart(target))) target = -1;
    if (target < 0 && LastShownPart() == index) return outcome;
    // Landing just above the next shown part is where the part already lies, so that drop is as
    // idle as a drop on itself.
    if (target == index || (target >= 0 && target == NextShownPart(index))) return outcome;
    if (target >= 0 && target < index) {
        // Moving up passes the target too, so the check includes it. One shown part of a fixed
        // type on the way refuses the whole move; hidden parts do not block it.
        for (int32_t at = target; at < index; ++at)
            if (IsShownPart(parts.GetPart(at)) && !IsReorderableType(parts.GetPart(at)->GetType())) {
                outcome.error = kReorderError;
                return outcome;
            }
        outcome.target = target;
    } else {
        // Moving down stops short of the target, so the target's own type is not checked. Taking
        // the part out shifts the later ones up by one, hence end - 1: part 2 dropped on part 5
        // passes 3 and 4 and ends at index 4.
        const int32_t end = target >= 0 ? target : int32_t(parts.GetCount());
        for (int32_t at = index + 1; at < end; ++at)
            if (IsShownPart(parts.GetPart(at)) && !IsReorderableType(parts.GetPart(at)->GetType())) {
                outcome.error = kReorderError;
                return outcome;
            }
        // The part lands just above the target, or last.
        outcome.target = end - 1;
    }
    outcome.change = Change::kReorder;
    return outcome;
}

// Each object in the store is tested by its own top. One starting exactly at y moves; one that
// starts above y and reaches past it stays. Apply therefore passes the old bottom of the part, not
// the new one.
void PartManager::MoveObjectsBelow(double y, double dy) {
    for (const auto& object : Layout().GetObjectStore()) {
        Quarn::CoordRect bounds = object->GetBounds();
        if (double(bounds.y) < y) continue;
        bounds.y += Quarn::Coord(dy);
        object->SetBounds(bounds);
    }
}

// Returns true only when the layout was changed and marked dirty; Commit and DeletePart rely on
// false to drop the undo step they have just pushed.
bool PartManager::Apply(int32_t index, const Outcome& outcome) {
    Quarn::LayoutPartList& parts = Layout().GetPartList();
    LayoutPart* part = parts.GetPart(index);
    if (!part || outcome.error != 0) return false;
    // Copied before the switch, since the cases change or remove the part these values come from.
    const double height = double(part->GetHeight());
    const double bottom = double(part->GetBottom());
    switch (outcome.change) {
    case Change::kNone:
        return false;
    case Change::kResize:
        MoveObjectsBelow(bottom, outcome.dy);
        parts.SetPartHeight(index, Quarn::Coord(height + outcome.dy));
        break;
    // The boundary moves between two parts whose total height stays the same, so nothing below
    // shifts and no object is moved. From heights of 100 and 50, a dy of 20 gives 120 and 30.
    case Change::kResizeKeepingHeight: {
        const int32_t next = NextShownPart(index);
        if (next < 0) return false;
        const double nextHeight = double(parts.GetPart(next)->GetHeight());
        parts.SetPartHeight(index, Quarn::Coord(height + outcome.dy));
        parts.SetPartHeight(next, Quarn::Coord(std::max(0.0, nextHeight - outcome.dy)));
        break;
    }
    case Change::kClose:
        // Objects below rise by the full height, not by outcome.dy, which the clamp left 1 point
        // short of the top.
        MoveObjectsBelow(bottom, -height);
        parts.RemovePart(index);
        break;
    case Change::kCloseKeepingHeight: {
        const int32_t next = NextShownPart(index);
        if (next < 0) return false;
        // The next part gets the height before the removal, because RemovePart shifts the indexes
        // after it. The total stays the same, so objects keep their places.
        parts.SetPartHeight(next, parts.GetPart(next)->GetHeight() + Quarn::Coord(height));
        parts.RemovePart(index);
        break;
    }
    case Change::kReorder:
        // The part takes its objects along; what it passes moves by its height.
        if (const Quarn::DBError error = MoveLayoutPartTo(Layout(), index, outcome.target); error.IsError()) {
            // Error 1 is passed over in silence and any other is shown. Both return false, so the
            // caller takes its undo step back.
            if (error.GetError() != 1) ReportError(error);
            return false;
        }
        break;
    }
    Layout().SetDirty(true);
    return true;
}

// Returns an error only for a refused outcome or a failed snapshot. When Apply changes nothing the
// result is still free of error, so a caller cannot tell from it that the layout changed.
Quarn::DBError PartManager::Commit(OVDocWindow& window, int32_t index, const Outcome& outcome) {
    if (outcome.error != 0) {
        const Quarn::DBError error(outcome.error);
        ReportError(error);
        return error;
    }
    if (outcome.change == Change::kNone) return {};
    int32_t kind = Quarn::kUndoResize;
    if (outcome.change == Change::kReorder) kind = Quarn::kUndoArrange;
    if (outcome.change == Change::kClose || outcome.change == Change::kCloseKeepingHeight) kind = Quarn::kUndoDelete;
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    // The snapshot has to come before Apply, as it holds the state that undo returns to. If it
    // fails, the layout is left untouched.
    if (manager.IsSnapshotEnabled())
        if (Quarn::DBError error = PushLayoutUndoSnapshot(window, kind); error.IsError()) return error;
    if (!Apply(index, outcome)) {
        // The step recorded nothing that happened.
        if (manager.IsSnapshotEnabled()) manager.DeleteLastCommand(true, true);
        return {};
    }
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    return {};
}

// With a printable height of 700 and a header and footer of 50 each, a page holds 600. A body
// starting at 50 and 1300 high then gets breaks at 650 and 1250.
std::vector<double> PartManager::ComputePageBreaks(double printableHeight) const {
    std::vector<double> breaks;
    if (!std::isfinite(printableHeight) || printableHeight <= 0) return breaks;
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    const double margins =
        double(parts.GetPartHeight(LayoutPart::kHeaderPart)) + double(parts.GetPartHeight(LayoutPart::kFooterPart));
    // Leaves page above zero for the division below.
    if (margins >= printableHeight) return breaks;
    const double page = printableHeight - margins;
    for (const LayoutPart& part : parts) {
        switch (part.GetType()) {
        case LayoutPart::kTitleHeaderPart:
        case LayoutPart::kHeaderPart:
        case LayoutPart::kFooterPart:
        case LayoutPart::kTitleFooterPart:
            continue;
        default:
            break;
        }
        const double height = double(part.GetHeight());
        if (height < page) continue;
        // The fraction is dropped, so only full pages give a break; a part exactly one page high
        // gets one at its bottom. The cap bounds the loop when the margins leave a tiny page.
        const auto count = static_cast<int64_t>(std::min(height / page, kLayoutLimit));
        for (int64_t at = 1; at <= count; ++at) breaks.push_back(double(part.GetTop()) + double(at) * page);
    }
    return breaks;
}

// An invalid index or an absent layout returns without an error and without a message. The shown
// parts are counted before the snapshot, so a refusal leaves no undo step behind.
Quarn::DBError PartManager::DeletePart(OVDocWindow& window, int32_t index) {
    if (!HasLayout() || !Layout().GetPartList().GetPart(index)) return {};
    if (CountShownParts() < 2) {
        const Quarn::DBError error(kLastPartError);
        ReportError(error);
        return error;
    }
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    // Read once, so that the step is taken back below only if it was pushed here.
    const bool recording = manager.IsSnapshotEnabled();
    if (recording)
        if (Quarn::DBError error = PushLayoutUndoSnapshot(window, Quarn::kUndoDelete); error.IsError()) return error;
    // What lies in the part goes with it; what lies below moves up into its place.
    DeleteObjectsInPart(Layout(), index);
    // A close needs no distance or target, since Apply works from the part's own height. For a
    // part from 100 to 180, an object at 200 ends at 120.
    Outcome close;
    close.change = Change::kClose;
    if (!Apply(index, close) && recording) manager.DeleteLastCommand(true, true);
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    return {};
}

// The part views of a window ------------------------------------------------------------

namespace {

constexpr int32_t kPartNameTexts = 329, kFirstPartName = 5961, kUnnamedLeadingSubSummary = 5972,
                  kUnnamedTrailingSubSummary = 5973, kTopNavigationName = 5970, kBottomNavigationName = 5971;

// Most names come from the resource whose id is the first name's id plus the part type. A
// sub-summary's text has the break field's name put in place of "^1"; without a file or a field
// name it uses a separate text that needs no field. A type outside the known range gives an empty
// name.
Quarn::unistring PartLabelNameOf(const LayoutPart& part, Quarn::OVFileUser* file) {
    const int32_t type = part.GetType();
    if (type == LayoutPart::kTopNavPart) return XGetResString(kPartNameTexts, kTopNavigationName);
    if (type == LayoutPart::kBottomNavPart) return XGetResString(kPartNameTexts, kBottomNavigationName);
    if (type < LayoutPart::kTitleHeaderPart || type > LayoutPart::kTitleFooterPart) return {};
    const bool subSummary = type == LayoutPart::kLeadingSubSummaryPart || type == LayoutPart::kTrailingSubSummaryPart;
    if (!subSummary) return XGetResString(kPartNameTexts, kFirstPartName + type);
    const Quarn::unistring field = file ? part.GetBreakField().GetName(*file) : Quarn::unistring();
    if (field.empty())
        return XGetResString(kPartNameTexts, type == LayoutPart::kLeadingSubSummaryPart ? kUnnamedLeadingSubSummary
                                                                                        : kUnnamedTrailingSubSummary);
    Quarn::unistring name = XGetResString(kPartNameTexts, kFirstPartName + type);
    if (const size_t at = name.find(u"^1"); at != Quarn::unistring::npos) name.replace(at, 2, field);
    return name;
}

// Ids whose view is gone, sits in an orphaned hierarchy or has another type are dropped, so the
// result may be shorter than the list and its positions do not match part indexes.
template <typename View> std::vector<View*> LivePartViews(const std::vector<ViewID>& ids) {
    std::vector<View*> views;
    for (ViewID id : ids)
        if (auto* view = dynamic_cast<View*>(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id)))
            views.push_back(view);
    return views;
}

} // namespace

// Null for a manager made from a bare layout, and whenever the window has no layout view
// controller; the view methods below use this as their test for having views at all.
IView* PartManager::GetLayoutView() const {
    const DocViewController* controller = mWindow ? mWindow->GetDocViewController() : nullptr;
    const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    return layout ? layout->GetLayoutView() : nullptr;
}

// Without a parts view the point comes back unconverted.
Quarn::CoordPoint PartManager::InPartsView(PartElementView& view, Quarn::CoordPoint point) const {
    auto* layoutView = dynamic_cast<LayoutView*>(GetLayoutView());
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    return partsView ? view.ConvertPointToView(point, partsView) : point;
}

// The parts view is reached only through mWindow, so once it is found the window can be used
// without a further test.
Quarn::CoordRect PartManager::GetPartLabelRect(int32_t index, bool column) const {
    auto* layoutView = dynamic_cast<LayoutView*>(GetLayoutView());
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    const LayoutPart* part = HasLayout() ? Layout().GetPartList().GetPart(index) : nullptr;
    if (!part || !partsView) return Quarn::CoordRect::kZero;
    const Quarn::CoordPoint top = partsView->ConvertPointToView({0, part->GetTop()}, layoutView);
    const Quarn::CoordPoint bottom = partsView->ConvertPointToView({0, part->GetBottom()}, layoutView);
    const double thickness = double(mWindow->GetChromeBarHeight());
    // The bar's height serves as the column's width here, and the label runs the full height of
    // its part.
    if (column) return {double(top.x) - thickness, double(top.y), thickness, double(bottom.y) - double(top.y)};
    XCharStyle style;
    style.fontName = Quarn::DBFontManager::ChromeFont();
    style.size = PartLabel::LabelFontSize();
    const double width = XFontMetric(XMetricsEmulation(), style)
                             .MeasureWidth(PartLabelNameOf(*part, &mWindow->GetFileUser())) + 20;
    return {double(bottom.x), double(bottom.y) - thickness, std::ceil(width), thickness};
}

// Forgets the ids of the earlier lines but does not remove their views. It builds nothing unless
// the parent is the layout view itself, because the frames are worked out in that view's
// coordinates.
void PartManager::CreatePartLines(IView& parent) {
    mLines.clear();
    auto* layoutView = dynamic_cast<LayoutView*>(GetLayoutView());
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    if (!HasLayout() || !partsView || &parent != layoutView) return;
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    const Quarn::CoordPoint origin = partsView->ConvertPointToView({0, 0}, layoutView);
    // Lines span the wider of the layout and the parts view, so they reach across the view even
    // over a narrow layout.
    const double width = std::max(double(Layout().GetLayoutWidth()), double(partsView->GetBounds().width));
    for (int32_t index = 0; parts.IsValidIndex(index); ++index) {
        const LayoutPart* part = parts.GetPart(index);
        if (!IsShownPart(part)) continue;
        const double y = double(partsView->ConvertPointToView({0, part->GetBottom()}, layoutView).y);
        auto* line = new PartLine;
        Viewkit::AutoReleaseView(line);
        line->InitPartElement(index, this);
        parent.AddChild(line);
        // Centred on the boundary, half the thickness to either side.
        line->SetFrame({double(origin.x), y - PartLine::kThickness / 2, width, PartLine::kThickness});
        mLines.push_back(line->ID());
    }
}

void PartManager::CreatePartLabels(IView& parent) {
    mLabels.clear();
    IView* layoutView = GetLayoutView();
    if (!HasLayout() || !layoutView) return;
    constexpr uint64_t kLabelColumnFlag = 0x800;
    const bool column = Layout().HasLayoutFlag(kLabelColumnFlag);
    const Quarn::LayoutPartList& parts = Layout().GetPartList();
    for (int32_t index = 0; parts.IsValidIndex(index); ++index) {
        const LayoutPart* part = parts.GetPart(index);
        if (!IsShownPart(part)) continue;
        const Quarn::CoordRect rect = GetPartLabelRect(index, column);
        if (rect.IsEmpty()) continue;
        auto* label = new PartLabel;
        Viewkit::AutoReleaseView(label);
        label->InitPartElement(index, this);
        label->SetLabelText(PartLabelNameOf(*part, &mWindow->GetFileUser()));
        label->SetColumnForm(column);
        label->SetHighlighted(index == mWindow->GetSelectedPartIndex());
        parent.AddChild(label);
        // The rectangle was measured in the layout view but the label lives in the parent, so it
        // is converted before use.
        label->SetFrame(layoutView->GetBoundingRectOfRectInTermsOfView(rect, &parent));
        mLabels[index] = label->ID();
    }
}

std::vector<PartLabel*> PartManager::GetPartLabels() const {
    std::vector<ViewID> ids;
    for (const auto& [index, id] : mLabels) ids.push_back(id);
    return LivePartViews<PartLabel>(ids);
}

std::vector<PartLine*> PartManager::GetPartLines() const {
    return LivePartViews<PartLine>(mLines);
}

// Objects and a part are not selected together: the object selection goes first, then the index is
// set and the labels follow it. The chosen label is brought to the front so that a neighbour on a
// short part does not cover it.
void PartManager::SelectPart(int32_t index) {
    if (!mWindow || !mSelection) return;
    // An object selected now would take the part's place in menus and the Inspector.
    mSelection->ClearSelection();
    mWindow->SetSelectedPartIndex(int16_t(index));
    for (PartLabel* label : GetPartLabels()) {
        label->SetHighlighted(label->GetPartIndex() == index);
        if (label->GetPartIndex() == index && label->GetParent()) label->GetParent()->BringChildViewToFront(label);
    }
    mWindow->GetSelectionPropMgr().SetDirty(false);
}

void PartManager::ClearPartSelection() {
    if (!mWindow) return;
    // Noted before the index is reset, so the property managers are marked dirty only when a
    // selection really went away.
    const bool selected = mWindow->GetSelectedPartIndex() >= 0;
    mWindow->SetSelectedPartIndex(-1);
    for (PartLabel* label : GetPartLabels()) label->SetHighlighted(false);
    if (selected) mWindow->GetSelectionPropMgr().SetDirty(false);
}

bool PartManager::IsInert() const {
    if (!mWindow) return true;
    const int32_t tool = mWindow->GetCurrentTool();
    return tool != ProLayoutViewController::kPointerTool && tool != ProLayoutViewController::kFormatPainterTool;
}

bool PartManager::CanEditLayout() {
    return mSelection && mSelection->ReloadLayout();
}

// Pressing a part that is already selected skips the work in SelectPart.
void PartManager::SelectPartOf(PartElementView& view) {
    if (mWindow && mWindow->GetSelectedPartIndex() != view.GetPartIndex()) SelectPart(view.GetPartIndex());
}

void PartManager::PartContextClick(PartElementView& view, Quarn::CoordPoint point) {
    IView* layoutView = GetLayoutView();
    if (!mWindow || !layoutView) return;
    // The key for no object makes this a request for the layout itself rather than for one of its
    // objects.
    ShowLayoutContextMenu(*mWindow, LayoutObject::kNoObjectKey, view.ConvertPointToView(point, layoutView));
}

void PartManager::PartDoubleClicked(PartLabel& label) {
    if (!mWindow) return;
    DoPartSetupCommand(*mWindow, label.GetPartIndex());
}

// The press is stored in parts view coordinates, rounded, as later moves are. Shift is fixed here
// for the whole drag, while Alt may still change through PartModifiersChanged.
void PartManager::BeginPartDrag(PartElementView& view, Quarn::CoordPoint point, bool shift, bool alt) {
    mDragIndex = view.GetPartIndex();
    mPressY = mCurrentY = std::round(double(InPartsView(view, point).y));
    mShift = shift;
    mAlt = alt;
    mDragging = false;
}

void PartManager::PartDragged(PartElementView& view, Quarn::CoordPoint point) {
    if (mDragIndex < 0 || !HasLayout()) return;
    mCurrentY = std::round(double(InPartsView(view, point).y));
    // The threshold applies only until the drag starts; after that the preview follows the pointer
    // even back near the press.
    if (!mDragging && std::fabs(mCurrentY - mPressY) < kDragThreshold) return;
    mDragging = true;
    ShowDragFeedback(mCurrentY - mPressY);
}

void PartManager::PartModifiersChanged(PartElementView&, bool alt) {
    mAlt = alt;
    if (mDragging) ShowDragFeedback(mCurrentY - mPressY);
}

void PartManager::PartReleased(PartElementView& view, Quarn::CoordPoint point) {
    // The drag state and its feedback are cleared before any early return, so no release leaves a
    // drag half open.
    const int32_t index = std::exchange(mDragIndex, -1);
    const bool dragged = std::exchange(mDragging, false);
    EndDragFeedback();
    if (index < 0 || !mWindow || !HasLayout()) return;
    const double releaseY = std::round(double(InPartsView(view, point).y));
    if (dragged) {
        const Outcome outcome = DecideRelease(index, mPressY, releaseY, mShift, mAlt);
        (void)Commit(*mWindow, index, outcome);
    }
    // A label pressed and let go keeps its part selected; a drag or a line does not.
    if (dragged || dynamic_cast<PartLine*>(&view)) ClearPartSelection();
}

void PartManager::ShowDragFeedback(double dy) {
    auto* layoutView = dynamic_cast<LayoutView*>(GetLayoutView());
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    const LayoutPart* part = HasLayout() ? Layout().GetPartList().GetPart(mDragIndex) : nullptr;
    if (!mSelection || !partsView || !part) return;
    // A reorder shows the raw distance, as it has no band; other drags use the same clamp as the
    // release, so the preview matches what will be applied.
    const double moved = mShift && IsReorderableType(part->GetType())
                             ? dy
                             : ClampDelta(ComputeLimits(mDragIndex), mDragIndex, dy, mAlt);
    const double width = std::max(double(Layout().GetLayoutWidth()), 1.0);
    const Quarn::CoordRect inParts{0, double(part->GetTop()), width,
                                   std::max(1.0, double(part->GetHeight()) + moved)};
    const Quarn::CoordRect rect = partsView->GetBoundingRectOfRectInTermsOfView(inParts, layoutView);
    constexpr int32_t kLeftRightBottom = 1 | 4 | 8;
    mSelection->GetSelectionLayer().SetEdgeFeedback(rect, rect, kLeftRightBottom);
    // The tip tells the part's new height, or with Alt where the boundary goes.
    constexpr int32_t kTipTexts = 129, kHeightTip = 1254, kTopTip = 1256;
    // For a part from 100 to 180 moved by 20, the tip shows 100 as the height, or with Alt 200 as
    // the boundary's position.
    const double value = mAlt ? double(part->GetBottom()) + moved : double(part->GetHeight()) + moved;
    Quarn::unistring tip = Quarn::DBResource::GetResourceString(kTipTexts, mAlt ? kTopTip : kHeightTip);
    Quarn::DBResource::SetParamText(tip, SelectionViewManager::FormatRulerValue(*mWindow, value, 0), 0);
    // The tip's offset is divided by the scale, so at a scale of 2 it is 3.5 units of the layout
    // view; a scale of 0 or less counts as 1.
    const double scale = mWindow->GetScaleFactor() > 0 ? mWindow->GetScaleFactor() : 1.0;
    ShowTrackingToolTip(tip, layoutView, {double(rect.Right()) + 7 / scale, double(rect.Bottom()) + 7 / scale});
}

void PartManager::EndDragFeedback() {
    constexpr int32_t kAllEdges = 15;
    if (mSelection) mSelection->GetSelectionLayer().SetEdgeFeedback({}, {}, kAllEdges);
    HideTrackingToolTip();
}

// Goes through the window's part manager when there is one, so the labels lose their highlight
// too; otherwise only the stored index is reset.
void ClearLayoutPartSelection(OVDocWindow& window) {
    if (SelectionViewManager* selection = window.GetSelectionViewManager())
        if (PartManager* parts = selection->GetPartManager()) return parts->ClearPartSelection();
    window.SetSelectedPartIndex(-1);
}

// True means the command was dealt with, not that a part went: a failed reload or a refused
// deletion also returns true, and the part then stays selected.
bool DeleteSelectedLayoutPart(OVDocWindow& window) {
    const int32_t index = window.GetSelectedPartIndex();
    Quarn::OVLayout* layout = window.GetLayout();
    SelectionViewManager* selection = window.GetSelectionViewManager();
    if (index < 0 || !layout || !layout->GetPartList().IsValidIndex(index)) return false;
    if (selection && !selection->ReloadLayout()) return true;
    // A manager for the layout alone is enough here, since DeletePart is handed the window for its
    // undo step.
    const Quarn::DBError error = PartManager(*layout).DeletePart(window, index);
    if (!error.IsError()) ClearLayoutPartSelection(window);
    return true;
}
