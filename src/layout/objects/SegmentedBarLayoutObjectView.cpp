/*
 * Lays out a bar's segments as equal parts of its content box, draws dividers between them and
 * tracks which segment is active. LayoutIfNeeded is the centre: it waits until the segments have
 * their views, sets their frames, places the dividers and applies mActiveKey to the checked
 * states. Changed checks arrive through OnSegmentCheckedChanged, which may store the key in the
 * bar object; data, press and bounds messages arrive through HandleViewMessage. mApplying and
 * mStoreActiveKey keep a key that is only being shown from being stored again. A drag in layout
 * mode shifts frames only, until EndSegmentDrag changes the order in the store.
 */
#include "layout/objects/SegmentedBarLayoutObjectView.h"

#include "dbcore/DBCursor.h"
#include "headless/Clock.h"
#include "layout/window/DSDocWindow.h"
#include "dbcore/DBResource.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/LayoutObjectAutomation.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "viewkit/ViewCast.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

/// "^1 of ^2": a segment's place among its bar's segments.
constexpr int32_t kSegmentPlaceGroup = 129, kSegmentPlaceText = 1325;
/// What kind of control a bar is to assistive tools.
constexpr int32_t kBarKindText = 1279;

// Start, End and Shift work along the bar's direction, so the code below serves both kinds: y and
// the bottom edge for a vertical bar, x and the right edge otherwise.
double Start(const CoordRect& r, bool vertical) { return vertical ? double(r.y) : double(r.x); }
double End(const CoordRect& r, bool vertical) { return vertical ? double(r.Bottom()) : double(r.Right()); }
void Shift(CoordRect& r, double by, bool vertical) {
    if (vertical)
        r.y = double(r.y) + by;
    else
        r.x = double(r.x) + by;
}

// False also for a view with no behavior or one of another kind, so after a true result
// GetBehavior() can be dereferenced, as the code that clears the state does.
bool IsChecked(LayoutObjectView& view) {
    const auto* segment = dynamic_cast<const BrowseSegmentLayoutObjectBehavior*>(view.GetBehavior().get());
    return segment && segment->IsChecked();
}

} // namespace

// The order of the result is the order along the bar; frames, position texts and drop indexes all
// rest on it. A bar object of another class gives its children as the store lists them.
std::vector<LayoutObject*> SegmentedBarLayoutObjectView::SegmentsOf(const Quarn::LayoutObjectStore& store,
                                                                   const LayoutObject& bar) {
    if (const auto* segmented = dynamic_cast<const Quarn::SegmentedBarLayoutObject*>(&bar))
        return segmented->GetSegments(store);
    return store.GetChildren(bar.GetKey());
}

// Dividers -----------------------------------------------------------------------

SegmentDividerLineView::SegmentDividerLineView(SegmentedBarLayoutObjectView& bar) : mBar(bar.ID()) {}

// The line holds its bar by ID and asks it for style and direction at each draw. The early returns
// all come before SaveState, so that each saved state is restored.
void SegmentDividerLineView::DrawView(IGraphics& graphics, const CoordRect&) {
    auto* bar = ViewCast<SegmentedBarLayoutObjectView>(ViewByIDIfExists(mBar));
    if (!bar) return;
    const StyleImagedBox* style = bar->GetStyleBox(bar->GetBlockRect(), OVStyle::kButtonBarDividers, OVStyle::kNormal);
    if (!style || style->borders.left.style == OVStyle::kBorderNone) return;
    const BorderSide& side = style->borders.left;
    const CoordRect bounds = GetBounds();
    const bool vertical = bar->IsVertical();
    graphics.SaveState();
    graphics.SetAntiAlias(false);
    graphics.SetStrokeColor(side.color);
    graphics.SetStrokeWidth(double(side.width));
    if (const auto dash = SegmentedBarLayoutObjectView::DividerDash(vertical ? bounds.width : bounds.height,
                                                                      side.width, side.style))
        graphics.SetLineDash(*dash);
    // The stroke runs through the middle of the view, whose thickness UpdateDividers took from the
    // same border width, so the stroke fills the view from side to side.
    if (vertical) {
        const double middle = double(bounds.y) + double(bounds.height) / 2;
        graphics.StrokeLine({bounds.x, middle}, {bounds.Right(), middle});
    } else {
        const double middle = double(bounds.x) + double(bounds.width) / 2;
        graphics.StrokeLine({middle, bounds.y}, {middle, bounds.Bottom()});
    }
    graphics.RestoreState();
}

// No value means a solid line: for other border styles, and for a width of zero, which would
// otherwise divide by zero below.
std::optional<igDashArray> SegmentedBarLayoutObjectView::DividerDash(Coord length, Coord width, int32_t style) {
    if (style != OVStyle::kBorderDashed && style != OVStyle::kBorderDotted) return std::nullopt;
    const double w = double(width);
    const double dash = style == OVStyle::kBorderDashed ? 3 * w : w;
    if (dash <= 0) return std::nullopt;
    // The added half makes the number of pieces odd, so a line has a dash at both ends. Dashed, 20
    // long and 1 wide: the dash is 3, floor(20 / 6) + 0.5 gives 3.5 pairs, thus 7 pieces of about
    // 2.86. The minimum of 1.5 pairs leaves dash, gap, dash on a short line.
    const double count = std::max(std::floor(double(length) / (2 * dash)) + 0.5, 1.5);
    const double piece = double(length) / count / 2;
    igDashArray pattern;
    pattern.lengths = {piece, piece};
    // Odd rounded widths and those below 1 start half a unit into the pattern: width 3 gives 0.5,
    // width 2 gives 0.
    pattern.phase = (w < 1 || (int64_t(std::lround(w)) % 2) != 0) ? 0.5 : 0;
    return pattern;
}

// Works in two steps: it picks a segment edge for each line, leaving out the dragged segment, then
// turns the edges into thin rectangles. With nothing dragged each segment but the first gets its
// leading edge, so 0-50, 50-100 and 100-150 give lines at 50 and 100.
std::vector<CoordRect> SegmentedBarLayoutObjectView::DividerRects(const std::vector<CoordRect>& rects,
                                                                  int32_t dragged, bool vertical, Coord thickness,
                                                                  Coord padStart, Coord padEnd) {
    // A line along an edge: the top (left) edge of a segment is its leading
    // edge, the bottom (right) its trailing one.
    struct Line {
        Quarn::CoordPoint a, b;
    };
    const auto leading = [&](const CoordRect& r) {
        return vertical ? Line{{r.x, r.y}, {r.Right(), r.y}} : Line{{r.x, r.y}, {r.x, r.Bottom()}};
    };
    const auto trailing = [&](const CoordRect& r) {
        return vertical ? Line{{r.x, r.Bottom()}, {r.Right(), r.Bottom()}} : Line{{r.Right(), r.y}, {r.Right(), r.Bottom()}};
    };
    // An index outside the list counts as no drag at all; callers pass -1 for that.
    const std::optional<CoordRect> moving =
        dragged >= 0 && size_t(dragged) < rects.size() ? std::optional<CoordRect>(rects[size_t(dragged)]) : std::nullopt;
    // The comparisons are strict, so segments that only touch, such as 0-50 and 50-100, do not
    // overlap.
    const auto overlaps = [&](const CoordRect& r) {
        return moving && Start(*moving, vertical) < End(r, vertical) && End(*moving, vertical) > Start(r, vertical);
    };
    std::vector<Line> lines;
    const CoordRect* previous = nullptr;
    const CoordRect* last = nullptr;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (int32_t(i) == dragged) continue;
        const CoordRect& r = rects[i];
        if (!previous) {
            // The first gets a line only when the dragged one lies wholly before it.
            if (moving && !overlaps(r) && End(*moving, vertical) <= Start(r, vertical)) lines.push_back(leading(r));
        } else if (!moving || Start(*moving, vertical) >= Start(r, vertical) || !overlaps(r)) {
            lines.push_back(leading(r));
        } else {
            // Here the dragged segment starts before this one and covers its leading edge, so the
            // line moves to the end of the previous one. With 60-110 dragged, 0-50 before and
            // 100-150 here, it stands at 50, not at 100.
            lines.push_back(trailing(*previous));
        }
        previous = last = &r;
    }
    // A dragged segment wholly behind the others needs a line before it: dragged to 100-150 past
    // 0-50 and 50-100, it gets one at 100 besides the one at 50.
    if (moving && last && !overlaps(*last) && Start(*moving, vertical) >= End(*last, vertical))
        lines.push_back(trailing(*last));

    std::vector<CoordRect> out;
    const double t = double(thickness), pad = double(padStart) + double(padEnd);
    for (const Line& line : lines) {
        const bool forward = vertical ? double(line.a.x) < double(line.b.x) : double(line.a.y) < double(line.b.y);
        if (!forward) continue;
        // The rectangle is centred on the edge and shortened by the padding at both ends:
        // thickness 2 at x 50 covers 49 to 51.
        CoordRect r = vertical ? CoordRect{double(line.a.x) + double(padStart), double(line.a.y) - t / 2,
                                           double(line.b.x) - double(line.a.x) - pad, t}
                               : CoordRect{double(line.a.x) - t / 2, double(line.a.y) + double(padStart), t,
                                           double(line.b.y) - double(line.a.y) - pad};
        r.width = std::max(0.0, double(r.width));
        r.height = std::max(0.0, double(r.height));
        // Padding longer than the line, or a thickness of zero, leaves nothing to draw, so no
        // divider view is made for it.
        if (r.width > 0 && r.height > 0) out.push_back(r);
    }
    return out;
}

// Geometry -----------------------------------------------------------------------

std::vector<CoordRect> SegmentedBarLayoutObjectView::EvenRects(const CoordRect& content, size_t count, bool vertical) {
    std::vector<CoordRect> rects;
    // LayoutIfNeeded does pass 0, when no segment is visible; the division below must not see it.
    if (count == 0) return rects;
    const double width = std::max(0.0, double(content.width)), height = std::max(0.0, double(content.height));
    // Three segments in a width of 100 from 0 get 33.33 each; the edges snap to 0, 33, 67 and 100,
    // so the widths are 33, 34 and 33 and still add up to 100.
    const double size = (vertical ? height : width) / double(count);
    const double origin = vertical ? double(content.y) : double(content.x);
    for (size_t i = 0; i < count; ++i) {
        // Each edge snapped on its own: the end of one is the start of the next.
        const double from = std::round(origin + size * double(i));
        const double to = std::round(origin + size * double(i + 1));
        rects.push_back(vertical ? CoordRect{std::round(double(content.x)), from, std::round(width), to - from}
                                 : CoordRect{from, std::round(double(content.y)), to - from, std::round(height)});
    }
    return rects;
}

// Makes room for the dragged segment: each segment whose middle its leading or trailing edge has
// passed moves by the dragged one's length into the space left behind. All tests use the rest
// position, so the rectangles must come fresh from EvenRects, not from an earlier drag step.
void SegmentedBarLayoutObjectView::ApplyDragOffset(std::vector<CoordRect>& rects, size_t dragged, Coord offset,
                                                   bool vertical, Coord rangeStart, Coord rangeEnd) {
    if (dragged >= rects.size()) return;
    const CoordRect rest = rects[dragged];
    const double d = double(offset), s = Start(rest, vertical), e = End(rest, vertical), length = e - s;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i == dragged) continue;
        const double middle = (Start(rects[i], vertical) + End(rects[i], vertical)) / 2;
        // With 0-50, 50-100 and 100-150 and the first dragged by 30, its end reaches 80 and passes
        // the middle 75, so the second moves to 0-50; the third, with its middle at 125, stays.
        if (s + d <= middle && middle < s)
            Shift(rects[i], length, vertical);
        else if (e < middle && middle <= e + d)
            Shift(rects[i], -length, vertical);
    }
    CoordRect& moved = rects[dragged];
    Shift(moved, d, vertical);
    // Only the dragged rectangle is held in the range; the tests above used the full offset. The
    // end is corrected last, so it wins if the segment is longer than the range.
    if (Start(moved, vertical) < double(rangeStart)) Shift(moved, double(rangeStart) - Start(moved, vertical), vertical);
    if (End(moved, vertical) > double(rangeEnd)) Shift(moved, double(rangeEnd) - End(moved, vertical), vertical);
}

// Counts the other segments that start before the dragged one, which gives its index in the new
// order. It expects rectangles already moved by ApplyDragOffset: dragged at 30-80 with the others
// at 0-50 and 100-150 gives 1.
size_t SegmentedBarLayoutObjectView::DropIndex(const std::vector<CoordRect>& rects, size_t dragged, bool vertical) {
    if (dragged >= rects.size()) return dragged;
    const double at = Start(rects[dragged], vertical);
    size_t index = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i == dragged) continue;
        if (Start(rects[i], vertical) >= at) break;
        ++index;
    }
    return std::min(index, rects.size() - 1);
}

// Computes the place from the layout alone, without views, so it counts hidden segments too and,
// unlike EvenRects, does not round. In a bar at x 10 and 90 wide, the second of three segments
// starts at 40 and is 30 wide. The result is empty when the parent is no button bar or does not
// list the segment.
CoordRect SegmentedBarLayoutObjectView::GetSegmentRect(const Quarn::OVLayout& layout, const LayoutObject& segment) {
    const LayoutObject* bar = layout.GetObjectStore().Get(segment.GetParentKey());
    if (!bar || bar->GetType() != LayoutObject::kButtonBarObject) return {};
    const std::vector<LayoutObject*> segments = SegmentsOf(layout.GetObjectStore(), *bar);
    const auto found = std::ranges::find(segments, &segment);
    if (found == segments.end()) return {};
    const auto index = double(found - segments.begin()), count = double(segments.size());
    const CoordRect box = layout.GetAutoresizedBounds(*bar);
    const auto* barObject = dynamic_cast<const Quarn::SegmentedBarLayoutObject*>(bar);
    const bool vertical = bar->HasFlag(kVerticalBarFlag) ||
                          (barObject && barObject->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kVerticalFlag));
    if (vertical) {
        const double height = double(box.height) / count;
        return {box.x, double(box.y) + index * height, box.width, height};
    }
    const double width = double(box.width) / count;
    return {double(box.x) + index * width, box.y, width, box.height};
}

// The bar ------------------------------------------------------------------------

SegmentedBarLayoutObjectView::~SegmentedBarLayoutObjectView() {
    // Dividers are held by ID, so one that is already gone is simply passed over.
    for (ViewID id : mDividers)
        if (IView* divider = ViewByIDIfExists(id)) divider->RemoveFromParent();
}

Quarn::SegmentedBarLayoutObject* SegmentedBarLayoutObjectView::GetBar() const {
    return dynamic_cast<Quarn::SegmentedBarLayoutObject*>(GetLayoutObject());
}

// Either flag is enough, the one on the layout object or the one on the bar itself; GetSegmentRect
// tests the same pair and must agree with this.
bool SegmentedBarLayoutObjectView::IsVertical() const {
    const LayoutObject* object = GetLayoutObject();
    const Quarn::SegmentedBarLayoutObject* bar = GetBar();
    return (object && object->HasFlag(kVerticalBarFlag)) ||
           (bar && bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kVerticalFlag));
}

// Noting the record before the key is read lets the next LayoutIfNeeded see no change unless the
// record really differs.
void SegmentedBarLayoutObjectView::InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior,
                                                    ILayoutObjectViewDelegate* delegate,
                                                    LayoutObjectRenderProxyManager* manager) {
    LayoutObjectView::InitWithBehavior(std::move(behavior), delegate, manager);
    (void)RecordContextChanged();
    ResetActiveKey();
}

void SegmentedBarLayoutObjectView::RefreshSegments(LayoutObjectView& checked) {
    OnSegmentCheckedChanged(checked);
}

// Walks the store's order and looks up the view for each segment. The children's own order will
// not do, since a drag brings a segment to the front. Outside layout mode hidden segments are left
// out, so the remaining ones share the whole box.
std::vector<LayoutObjectView*> SegmentedBarLayoutObjectView::GetMappedSegmentViews() {
    std::vector<LayoutObjectView*> mapped;
    const LayoutObject* bar = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!bar || !layout) return mapped;
    const bool layoutMode = IsLayoutModeWindow();
    for (const LayoutObject* segment : SegmentsOf(layout->GetObjectStore(), *bar))
        for (IView* child : GetChildren()) {
            auto* view = dynamic_cast<ButtonLayoutObjectView*>(child);
            if (!view || !(view->GetObjectKey() == segment->GetKey())) continue;
            if (layoutMode || view->IsVisible()) mapped.push_back(view);
            break;
        }
    return mapped;
}

// Places count from 1 among the mapped segments only: with the first of four hidden in browse use,
// the next one is 1 of 3. A segment that is not mapped gets an empty text.
Quarn::unistring SegmentedBarLayoutObjectView::GetSegmentPositionText(const LayoutObjectView& segment) {
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    const auto found = std::ranges::find(mapped, &segment);
    if (found == mapped.end()) return {};
    const size_t place = size_t(found - mapped.begin()) + 1;
    Quarn::unistring text = Quarn::DBResource::GetResourceString(kSegmentPlaceGroup, kSegmentPlaceText);
    Quarn::DBResource::SetParamText(text, std::vector<Quarn::unistring>{Quarn::unistring::FromNumber(
                                                                           static_cast<long long>(place)),
                                                                       Quarn::unistring::FromNumber(
                                                                           static_cast<long long>(mapped.size()))});
    return text;
}

std::string SegmentedBarLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() {
    const std::string title = LayoutObjectAutomation::GetTitle(*this);
    const std::string kind = Quarn::DBResource::GetResourceString(kSegmentPlaceGroup, kBarKindText).ToUTF8();
    // A bar without a title is named by its kind alone, with no leading space.
    return title.empty() ? kind : title + " " + kind;
}

// The call also stores the new record, so a change is reported once and the caller that gets true
// must act on it. No valid cursor counts as record 0.
bool SegmentedBarLayoutObjectView::RecordContextChanged() {
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    uint64_t record = 0;
    if (proxy && proxy->GetRecordCursor().IsValid()) record = proxy->GetRecordCursor().GetRowKey().GetValue();
    if (record == mLastRecord) return false;
    mLastRecord = record;
    return true;
}

// Starts afresh for a new record: presses and updates still waiting are dropped, then the key is
// calculated or read from the bar object. In layout mode the key stays as it was. Segments show
// the result only after ApplyActiveKey.
void SegmentedBarLayoutObjectView::ResetActiveKey() {
    mPressCount = 0;
    mUpdatePending = false;
    if (IsLayoutModeWindow()) return;
    const Quarn::SegmentedBarLayoutObject* bar = GetBar();
    if (!bar) return;
    if (bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kCalculatedActiveSegmentFlag))
        EvaluateActiveKey();
    else
        mActiveKey = bar->GetActiveSegmentKey();
}

// Sets mActiveKey only, and only for a calculated bar; for others it does nothing, so callers need
// not check first. ApplyActiveKey must follow for the segments to show it.
void SegmentedBarLayoutObjectView::EvaluateActiveKey() {
    const Quarn::SegmentedBarLayoutObject* bar = GetBar();
    DSDocWindow* window = GetWindow();
    if (IsLayoutModeWindow() || !bar || !window || !window->GetLayout() ||
        !bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kCalculatedActiveSegmentFlag))
        return;
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    mActiveKey = bar->EvaluateActiveSegment(*window, window->GetLayout()->GetObjectStore(),
                                            proxy ? &proxy->GetRecordCursor() : nullptr);
}

// True only when the active segment is a popover button with its popover visible. An active
// segment that is hidden or has no view counts as not open.
bool SegmentedBarLayoutObjectView::IsActivePopoverOpen() {
    if (mActiveKey == LayoutObject::kNoObjectKey) return false;
    for (LayoutObjectView* segment : GetMappedSegmentViews()) {
        if (!(segment->GetObjectKey() == mActiveKey)) continue;
        const LayoutObject* object = segment->GetLayoutObject();
        auto* button = dynamic_cast<ButtonLayoutObjectView*>(segment);
        if (!object || object->GetType() != LayoutObject::kPopoverButtonObject || !button) return false;
        IView* popover = button->GetPopoverView(false);
        return popover && popover->IsVisible();
    }
    return false;
}

void SegmentedBarLayoutObjectView::UncheckSegments() {
    for (LayoutObjectView* segment : GetMappedSegmentViews()) {
        if (!IsChecked(*segment)) continue;
        const LayoutObject* object = segment->GetLayoutObject();
        // The popover button that holds the active key keeps its check.
        if (object && object->GetType() == LayoutObject::kPopoverButtonObject && segment->GetObjectKey() == mActiveKey)
            continue;
        segment->GetBehavior()->SetState(OVStyle::kChecked, false);
        segment->NeedsDisplay(true);
    }
}

// Brings the checked states in line with mActiveKey. While mApplying is set, a check reported
// through OnSegmentCheckedChanged is not stored in the bar object. Only the active segment is
// checked here; clearing the others is the work of OnSegmentCheckedChanged.
void SegmentedBarLayoutObjectView::ApplyActiveKey() {
    if (IsLayoutModeWindow()) return;
    mApplying = true;
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    // Done once per request: a popover that is already open makes its button active, whatever key
    // was there before. If several are open, the last in bar order wins.
    if (mAdoptOpenPopover) {
        mAdoptOpenPopover = false;
        for (LayoutObjectView* segment : mapped) {
            auto* button = dynamic_cast<ButtonLayoutObjectView*>(segment);
            const LayoutObject* object = segment->GetLayoutObject();
            IView* popover = button && object && object->GetType() == LayoutObject::kPopoverButtonObject
                                 ? button->GetPopoverView(false)
                                 : nullptr;
            if (popover && popover->IsVisible()) mActiveKey = segment->GetObjectKey();
        }
    }
    LayoutObjectView* active = nullptr;
    for (LayoutObjectView* segment : mapped)
        if (segment->GetObjectKey() == mActiveKey) active = segment;
    // With no key, or a key whose segment is hidden or has no behavior, no segment can be shown as
    // active.
    if (mActiveKey == LayoutObject::kNoObjectKey || !active || !active->GetBehavior()) {
        UncheckSegments();
    } else if (!IsChecked(*active)) {
        active->GetBehavior()->SetState(OVStyle::kChecked, true);
        active->NeedsDisplay(true);
    }
    mApplying = false;
    NeedsDisplay(true);
}

void SegmentedBarLayoutObjectView::OnSegmentCheckedChanged(LayoutObjectView& segment) {
    const LayoutObject* object = segment.GetLayoutObject();
    Quarn::SegmentedBarLayoutObject* bar = GetBar();
    const bool calculated =
        bar && bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kCalculatedActiveSegmentFlag);
    const bool popover = object && object->GetType() == LayoutObject::kPopoverButtonObject;
    // In these cases the key is not written to the bar object: in layout mode, when a calculation
    // decides it, when it was just read from the object, and while ApplyActiveKey sets the states.
    const bool keepsNothing = IsLayoutModeWindow() || calculated || !mStoreActiveKey || mApplying;
    if (IsChecked(segment)) {
        // While the active segment's popover is open, a plain segment cannot take the key. The key
        // then stays, and the loop below clears the check that was just set; another popover
        // button does take it.
        if (popover || !IsActivePopoverOpen()) mActiveKey = segment.GetObjectKey();
        for (LayoutObjectView* other : GetMappedSegmentViews()) {
            if (other->GetObjectKey() == mActiveKey || !IsChecked(*other)) continue;
            other->GetBehavior()->SetState(OVStyle::kChecked, false);
            other->NeedsDisplay(true);
        }
        NeedsDisplay(true);
        if (keepsNothing) return;
    } else {
        const bool isActive = segment.GetObjectKey() == mActiveKey;
        if (keepsNothing || !isActive) {
            // Even when nothing is stored, an active popover button that loses its check gives up
            // the key, and an update put off until then is made now.
            if (!IsLayoutModeWindow() && isActive && popover) {
                mActiveKey = LayoutObject::kNoObjectKey;
                if (mUpdatePending) {
                    mUpdatePending = false;
                    if (!IsActivePopoverOpen()) {
                        EvaluateActiveKey();
                        ApplyActiveKey();
                    }
                }
            }
            return;
        }
        // The active segment was unchecked by itself, so the bar is stored with no active segment.
        // Segments cleared by the loop above are not active and have returned before this.
        mActiveKey = LayoutObject::kNoObjectKey;
    }
    if (!bar) return;
    // The key is stored before the notice goes out, because a view that gets kBoundsChangedMessage
    // compares its own key with the stored one and takes that over when they differ.
    bar->SetActiveSegmentKey(mActiveKey);
    if (LayoutObjectRenderProxyManager* manager = GetRenderProxyManager())
        manager->NotifyObjectBoundsChanged(bar->GetKey());
}

// The order matters: the record is checked first so that the right key is applied, frames are set
// before the dividers that lie on them, and the key is applied last, when the segments stand.
void SegmentedBarLayoutObjectView::LayoutIfNeeded(bool force) {
    LayoutObjectView::LayoutIfNeeded(force);
    if (RecordContextChanged()) ResetActiveKey();
    const LayoutObject* bar = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    if (!bar || !window || !window->GetLayout()) return;

    // Every segment's view must be there before the bar divides its box.
    size_t built = 0;
    // Dividers are children too but no button views, so they are not counted. While the numbers
    // differ, another layout is asked for and the frames stay as they are.
    for (IView* child : GetChildren())
        if (dynamic_cast<ButtonLayoutObjectView*>(child)) ++built;
    if (built != window->GetLayout()->GetObjectStore().GetChildren(bar->GetKey()).size()) {
        RequestBlockLayout(true, false);
        return;
    }
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    const bool vertical = IsVertical();
    CoordRect content = GetBounds();
    // The segments share the inner block's box, converted to this view's coordinates; without an
    // inner block they share the full bounds.
    if (CSSBlockView* inner = GetInnerBlockView())
        content = inner->GetBoundingRectOfRectInTermsOfView(inner->GetBounds(), this);
    std::vector<CoordRect> rects = EvenRects(content, mapped.size(), vertical);
    int32_t dragged = -1;
    for (size_t i = 0; i < mapped.size(); ++i)
        if (mapped[i]->ID() == mDragged) dragged = int32_t(i);
    if (dragged >= 0) {
        // Only movement along the bar counts: a horizontal bar dragged from x 20 to x 50 gives 30,
        // whatever y does.
        const double d = vertical ? double(mDragPoint.y) - double(mDragStart.y)
                                  : double(mDragPoint.x) - double(mDragStart.x);
        ApplyDragOffset(rects, size_t(dragged), d, vertical, mDragRangeStart, mDragRangeEnd);
    }
    for (size_t i = 0; i < mapped.size(); ++i) {
        if (!(mapped[i]->GetFrame() == rects[i])) mapped[i]->SetFrame(rects[i]);
        mapped[i]->LayoutIfNeeded(true);
    }
    UpdateDividers(mapped, rects);
    ApplyActiveKey();
    // A bar with nothing to show hides, as the engine hides an empty group,
    // and shows again once a segment does.
    if (mapped.empty() && IsVisible() && !IsLayoutModeWindow()) {
        SetVisible(false);
        // Remembers that the bar hid itself, so that only such a bar is shown again below; one
        // hidden for another reason stays hidden.
        mHiddenWhileEmpty = true;
    }
    if (mHiddenWhileEmpty && (!mapped.empty() || IsLayoutModeWindow())) {
        mHiddenWhileEmpty = false;
        SetVisible(true);
    }
}

// Works out where lines belong and fits the divider views to them, reusing old ones first. With
// three views and two places, two are moved and the third is removed. Fewer than two segments, or
// a border style of none, leave no places, so all dividers go.
void SegmentedBarLayoutObjectView::UpdateDividers(const std::vector<LayoutObjectView*>& mapped,
                                                  const std::vector<CoordRect>& rects) {
    std::vector<CoordRect> places;
    const StyleImagedBox* style = GetStyleBox(GetBlockRect(), OVStyle::kButtonBarDividers, OVStyle::kNormal);
    if (style && mapped.size() >= 2 && style->borders.left.style != OVStyle::kBorderNone) {
        int32_t dragged = -1;
        for (size_t i = 0; i < mapped.size(); ++i)
            if (mapped[i]->ID() == mDragged) dragged = int32_t(i);
        const CoordRect bounds = GetBounds();
        std::vector<CoordRect> clipped;
        for (const CoordRect& r : rects) clipped.push_back(r.Intersection(bounds));
        // Only absolute padding can shorten a line; any other unit counts as 0.
        const auto pad = [](const BoxLength& length) { return length.unit == BoxLength::kAbsolute ? length.value : Coord(0); };
        places = DividerRects(clipped, dragged, IsVertical(), style->borders.left.width, pad(style->paddingLeft),
                              pad(style->paddingRight));
    }
    std::vector<ViewID> kept;
    for (const CoordRect& place : places) {
        IView* divider = nullptr;
        // IDs whose view is gone are dropped on the way, until a living one turns up or none is
        // left.
        while (!divider && !mDividers.empty()) {
            divider = ViewByIDIfExists(mDividers.back());
            mDividers.pop_back();
        }
        if (!divider) {
            auto* line = new SegmentDividerLineView(*this);
            Viewkit::AutoReleaseView(line);
            AddChild(line);
            divider = line;
        }
        divider->SetFrame(place);
        // Needed each time, since a dragged segment was brought to the front and would cover the
        // lines.
        BringChildViewToFront(divider);
        divider->NeedsDisplay(true);
        kept.push_back(divider->ID());
    }
    // What is still in mDividers found no place and is removed before the list is replaced.
    for (ViewID left : mDividers)
        if (IView* divider = ViewByIDIfExists(left)) divider->RemoveFromParent();
    mDividers = std::move(kept);
}

// Starts a drag only in layout mode, with none running, for a selected and unlocked segment of a
// bar with at least two. False means that nothing was changed.
bool SegmentedBarLayoutObjectView::BeginSegmentDrag(LayoutObjectView& segment, Quarn::CoordPoint start,
                                                    int64_t pressedAtMs) {
    if (!IsLayoutModeWindow() || IsDraggingSegment()) return false;
    const LayoutObject* object = segment.GetLayoutObject();
    if (!object || !object->IsSelected() || object->IsLocked()) return false;
    // The press must have lasted longer than kDragDelayMs; exactly that long is still too short.
    if (Testing::Clock::GetMilliseconds() - pressedAtMs <= kDragDelayMs) return false;
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    if (mapped.size() < 2 || std::ranges::find(mapped, &segment) == mapped.end()) return false;
    const bool vertical = IsVertical();
    mDragged = segment.ID();
    mDragStart = mDragPoint = start;
    // The range runs from the start of the first segment to the end of the last, taken before
    // anything moves; ApplyDragOffset keeps the dragged one inside it.
    mDragRangeStart = Start(mapped.front()->GetFrame(), vertical);
    mDragRangeEnd = End(mapped.back()->GetFrame(), vertical);
    BringChildViewToFront(&segment);
    return true;
}

// Lays the bar out again from the even places with the whole offset since the start, so steps do
// not add up and the store is untouched.
void SegmentedBarLayoutObjectView::DragSegmentTo(Quarn::CoordPoint point) {
    if (!IsDraggingSegment()) return;
    mDragPoint = point;
    LayoutIfNeeded(true);
    NeedsDisplay(true);
}

void SegmentedBarLayoutObjectView::EndSegmentDrag() {
    if (!IsDraggingSegment()) return;
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    const LayoutObject* bar = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    std::optional<size_t> from;
    std::vector<CoordRect> rects;
    for (size_t i = 0; i < mapped.size(); ++i) {
        // The frames must be read while they still show the drag, as the drop index comes from the
        // shifted places.
        rects.push_back(mapped[i]->GetFrame());
        if (mapped[i]->ID() == mDragged) from = i;
    }
    // Cleared even if the segment's view has gone, so the drag always ends; the layout below then
    // puts the segments back in even places, in the new order if one was stored.
    mDragged = kNullViewID;
    if (from && bar && window && window->GetLayout()) {
        const size_t to = DropIndex(rects, *from, IsVertical());
        Quarn::SegmentedBarLayoutObject* barObject = GetBar();
        // Nothing is moved when the segment lands where it began.
        if (to != *from && to < mapped.size() && barObject)
            (void)barObject->MoveSegment(window->GetLayout()->GetObjectStore(), mapped[*from]->GetObjectKey(), to);
    }
    RequestBlockLayout(true, false);
    LayoutIfNeeded(true);
}

// Press messages are handled here alone and do not reach the base class; all others go to the base
// class first and are then acted on.
void SegmentedBarLayoutObjectView::HandleViewMessage(uint64_t message) {
    using Manager = LayoutObjectRenderProxyManager;
    switch (message) {
    case Manager::kPressedOnMessage:
        ++mPressCount;
        return;
    case Manager::kPressedOffMessage:
        // A press whose end came without its start changes nothing.
        if (mPressCount <= 0) return;
        // Presses may nest, so an update that waited is made only when the last one ends.
        if (--mPressCount == 0 && mUpdatePending) {
            mUpdatePending = false;
            if (!IsActivePopoverOpen()) {
                EvaluateActiveKey();
                ApplyActiveKey();
            }
        }
        return;
    default:
        break;
    }
    LayoutObjectView::HandleViewMessage(message);
    switch (message) {
    case Manager::kRecordDataChangedMessage:
    case Manager::kDataChangedMessage:
    case Manager::kContentsChangedMessage:
        // What a press is about to change is not shown before it ends.
        if (mPressCount > 0 || IsActivePopoverOpen()) {
            // Several changes during one press leave a single update, made when the last press
            // ends or when the active popover button loses its check.
            mUpdatePending = true;
        } else {
            // For a bar without a calculation this leaves the key alone, and ApplyActiveKey just
            // shows it again.
            EvaluateActiveKey();
            ApplyActiveKey();
        }
        if (message == Manager::kContentsChangedMessage)
            for (LayoutObjectView* segment : GetMappedSegmentViews())
                IView::SendMessage(segment->ID(), nullptr, message, 0);
        break;
    case Manager::kBoundsChangedMessage:
        if (const Quarn::SegmentedBarLayoutObject* bar = GetBar();
            bar && !IsLayoutModeWindow() &&
            !bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kCalculatedActiveSegmentFlag) &&
            !(bar->GetActiveSegmentKey() == mActiveKey)) {
            // The key comes from the bar object, so it must not be stored and announced again
            // while the checks change; the flag goes back on once it is applied.
            mStoreActiveKey = false;
            mActiveKey = bar->GetActiveSegmentKey();
            ApplyActiveKey();
            mStoreActiveKey = true;
        }
        break;
    case Manager::kNewFrameMessage:
        // The key is read again only for another record; a new layout is asked for either way.
        if (RecordContextChanged()) ResetActiveKey();
        RequestBlockLayout(true, false);
        break;
    case Manager::kVisibilityMessage:
        // A segment that was shown or hidden changes how many share the box, so the places must be
        // divided anew.
        RequestBlockLayout(true, false);
        break;
    default:
        break;
    }
}
