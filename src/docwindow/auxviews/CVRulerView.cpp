/*
 * Draws a ruler beside the window's content and turns presses on it into drags of guides or of the
 * active text area's markers. GetScale builds a RulerScale from the controller's current state at
 * each call, and ticks, marker rectangles, hit tests and drags are worked out from it, so they
 * agree on where a position lies. DrawView stores the dirty part in mDrawRect before it runs the
 * drawing steps, which rely on it. A press sets mGuideDrag or mMarkerDrag, and the drag and
 * release handlers act on whichever is set. A marker drag changes just mDragged and mCompanion;
 * the controller is told of the result at the release. When the pointer passes the ruler's end, a
 * timer scrolls the content and runs the same marker step as a drag event.
 */
#include "docwindow/auxviews/CVRulerView.h"

#include "dbcore/DBResource.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

/// The drag line: grey, and never in the way of a click.
class RulerDragLineView : public IView {
public:
    RulerDragLineView() = default;
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SetFillColor({0.404f, 0.404f, 0.404f, 1.0f});
        graphics.FillRect(GetBounds());
    }
    IView* HitTest(CoordPoint) override { return nullptr; }
};

const igColor kBackgroundColor{0.796f, 0.796f, 0.796f, 1.0f};
const igColor kScaleColor{0.317f, 0.317f, 0.317f, 1.0f};
// Serves both as the size labels are drawn at and as the factor that turns a measured label into
// its width, so the two stay in step.
constexpr double kLabelFontSize = 10;
// Two less than kScaleBandHeight, so a unit's mark stays within the band of a text ruler.
constexpr int32_t kUnitMarkLength = 14;
} // namespace

// The window's numbers are not those of RulerScale::Unit: 1 means centimetres here but kPointUnit
// there, so the value must go through this switch and not be cast. Any other number keeps the
// defaults, 100 points with 10 marks.
RulerScale RulerScale::ForWindowUnits(int32_t windowUnits, double pointsPerInch) {
    RulerScale scale;
    switch (windowUnits) {
    case 0:
        scale.unit = kInchUnit;
        scale.unitLength = pointsPerInch;
        scale.subdivisions = 8;
        break;
    case 1:
        scale.unit = kCentimeterUnit;
        // An inch fraction per centimetre: at 72 points to the inch a unit would be about 28.35
        // long, with marks about 7.09 apart.
        scale.unitLength = pointsPerInch * 0.393701;
        scale.subdivisions = 4;
        break;
    default:
        break;
    }
    return scale;
}

// The longest mark after the unit's own stands at the half: mark 4 of 8 for inches, mark 2 of 4
// for centimetres. Inch quarters (2 and 6) get 5 and the odd eighths 3. Points have equal marks of
// 7.
int32_t RulerScale::TickLength(int32_t i) const {
    if (i == 0) return kUnitMarkLength;
    switch (unit) {
    case kInchUnit:
        return i == 4 ? 7 : (i == 2 || i == 6) ? 5 : 3;
    case kCentimeterUnit:
        return i == 2 ? 7 : 5;
    default:
        return 7;
    }
}

// Point units are 100 long, so unit 3 reads 300; units before the origin have a negative index and
// label, as -1 gives -100.
int64_t RulerScale::Label(int64_t unitIndex) const {
    return unit == kPointUnit ? unitIndex * 100 : unitIndex;
}

// Walks whole units and then their subdivisions, dropping marks outside the clip. With 100-point
// units, zoom 1.5, origin 0 and a visible start of 400, a unit spans 150, so the walk starts at
// unit floor(400 / 150) = 2, at 300. Its marks are 15 apart, and with the clip also starting at
// 400 the first one kept is mark 7, at 405.
std::vector<RulerTick> ComputeRulerTicks(const RulerScale& scale, double visibleStart, double visibleEnd,
                                         double clipStart, double clipEnd) {
    std::vector<RulerTick> ticks;
    const double unitSpan = scale.zoom * scale.unitLength;
    // Written as a negated comparison so that a NaN span is refused along with zero and negative
    // ones; the divisions below need a positive span.
    if (!(unitSpan > 0) || scale.subdivisions < 1) return ticks;
    // Rounding down starts at the unit that contains the visible start, whose own mark may lie
    // before it. A text ruler counts from its left edge instead, whatever is visible.
    const double first = scale.textRuler ? 0 : std::floor((visibleStart - scale.zoom * scale.origin) / unitSpan);
    // textWidth already includes the zoom, as unitSpan does, so their quotient is a count of
    // units.
    const double last = scale.textRuler ? std::floor(scale.textWidth / unitSpan)
                                        : std::floor((visibleEnd - scale.zoom * scale.origin) / unitSpan);
    const double step = scale.unitLength / scale.subdivisions * scale.zoom;
    for (double k = first; k <= last; ++k) {
        const auto unitIndex = int64_t(k);
        const double start = scale.UnitPosition(unitIndex);
        for (int32_t i = 0; i < scale.subdivisions; ++i) {
            const double at = start + i * step;
            if (at < clipStart) continue;
            // Positions grow with i, so the rest of this unit lies beyond the clip too.
            if (at > clipEnd) break;
            ticks.push_back({at, scale.TickLength(i), i == 0, i == 0 ? scale.Label(unitIndex) : 0});
        }
    }
    return ticks;
}

void CVRulerView::InitRuler(bool vertical, double textHeight) {
    Init(true);
    // A composite view draws nothing of its own unless told to.
    SetDoesDrawContent(true);
    mVertical = vertical;
    mTextHeight = textHeight;
}

// Built afresh at each call and never cached, so a change of units, zoom or scroll position shows
// at once, even in the middle of a drag.
RulerScale CVRulerView::GetScale() const {
    RulerScale scale;
    scale.zoom = mZoom;
    if (!mRuler) return scale;
    scale = RulerScale::ForWindowUnits(mRuler->GetWindowRulerUnits(), RulerViewController::kPointsPerInch);
    // ForWindowUnits returns a new scale with zoom 1, so the zoom set above has to be set again.
    scale.zoom = mZoom;
    if (IsTextRuler()) {
        // The point is a pair of different things: x is the text area's left edge in the ruler's
        // coordinates, y its width before zoom. A width of 300 at zoom 2 gives a textWidth of 600.
        const CoordPoint area = mRuler->GetTextAreaOrigin();
        scale.textRuler = true;
        scale.zoom = mRuler->GetTextZoom();
        scale.textLeft = area.x;
        scale.textWidth = area.y * scale.zoom;
    } else {
        scale.origin = mRuler->GetOriginOffset();
    }
    return scale;
}

bool CVRulerView::IsTextRuler() const {
    return mRuler && mRuler->IsTextRuler();
}

// The line the marks start from. The half pixel centres a line one unit wide on a pixel row or
// column. A text ruler measures from the bottom because its marks and markers stand above the
// line; the other rulers have their marks running down or to the right from it.
double CVRulerView::Baseline() const {
    const CoordRect visible = GetVisibleBounds();
    if (mVertical) return visible.x + 0.5;
    return IsTextRuler() ? visible.Bottom() - 3.5 : visible.y + 0.5;
}

CoordRect CVRulerView::GetTextArea() const {
    if (!IsTextRuler()) return GetVisibleBounds();
    const RulerScale scale = GetScale();
    return {scale.textLeft, Baseline() - kScaleBandHeight, scale.textWidth, kScaleBandHeight};
}

// The steps paint over one another, so their order matters: background, text area, scale, markers,
// and the pointer's line on top.
void CVRulerView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    // The drawing steps read this member for their clip, so it has to be set before any of them
    // runs.
    mDrawRect = GetBounds().Intersection(dirty);
    if (mDrawRect.IsEmpty()) return;
    graphics.SaveState();
    graphics.SetAntiAlias(false);
    DrawBackground(graphics);
    DrawTextArea(graphics);
    DrawScale(graphics);
    DrawMarkers(graphics);
    // A negative position means there is no line: it starts at -1, and the pointer may also lie
    // before the ruler's start.
    if (PointerLineApplies() && mPointerLine >= 0) {
        const CoordRect bounds = GetBounds();
        graphics.SaveState();
        graphics.SetStrokeColor(igColor::kBlack);
        graphics.SetStrokeWidth(1);
        graphics.SetLineDash({3, 2}, 0);
        if (mVertical)
            graphics.StrokeLine({bounds.x, mPointerLine}, {bounds.Right(), mPointerLine});
        else
            graphics.StrokeLine({mPointerLine, bounds.y}, {mPointerLine, bounds.Bottom()});
        graphics.RestoreState();
    }
    graphics.RestoreState();
}

void CVRulerView::DrawBackground(IGraphics& graphics) {
    graphics.SetFillColor(kBackgroundColor);
    graphics.FillRect(mDrawRect);
    if (!mRuler || !mRuler->ShowsTrackingMarks()) return;
    const CoordRect bounds = GetBounds();
    // Both the start and the origin are in layout units, so each is scaled: start 30 and origin 10
    // at zoom 2 put the band's edge at 80. The band is painted before the scale, so the marks stay
    // visible on it.
    const double start = mRuler->GetTrackingStart() * mZoom + GetScale().origin * mZoom;
    const double length = mRuler->GetTrackingLength() * mZoom;
    graphics.SaveState();
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect(mVertical ? CoordRect{bounds.x, start, bounds.width, length}
                                : CoordRect{start, bounds.y, length, bounds.height});
    graphics.RestoreState();
}

void CVRulerView::DrawTextArea(IGraphics& graphics) {
    if (IsTextRuler()) {
        const CoordRect area = GetTextArea();
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect(area);
        graphics.SetStrokeColor(kScaleColor);
        graphics.SetStrokeWidth(1);
        // Grown by one on each side so that the outline runs around the white area and not over
        // it.
        graphics.StrokeRect({area.x - 1, area.y - 1, area.width + 2, area.height + 2});
    }
    // A subclass can suppress the line between ruler and content through this hook.
    if (!DrawsEdgeLine()) return;
    const CoordRect visible = GetVisibleBounds();
    graphics.SetStrokeColor(kScaleColor);
    // No state is saved in this method, so the width stays in force for the baseline and marks
    // drawn next, which set a colour but no width.
    graphics.SetStrokeWidth(1);
    if (mVertical)
        graphics.StrokeLine({visible.Right() - 0.5, visible.y}, {visible.Right() - 0.5, visible.Bottom()});
    else
        graphics.StrokeLine({visible.x, visible.Bottom() - 0.5}, {visible.Right(), visible.Bottom() - 0.5});
}

void CVRulerView::DrawScale(IGraphics& graphics) {
    graphics.SetStrokeColor(kScaleColor);
    DrawBaseline(graphics);
    if (mVertical)
        DrawVerticalTicks(graphics);
    else
        DrawHorizontalTicks(graphics);
}

void CVRulerView::DrawBaseline(IGraphics& graphics) {
    const CoordRect visible = GetVisibleBounds();
    const double b = Baseline();
    if (mVertical)
        graphics.StrokeLine({b, visible.y}, {b, visible.Bottom()});
    else
        graphics.StrokeLine({visible.x, b}, {visible.Right(), b});
}

void CVRulerView::DrawHorizontalTicks(IGraphics& graphics) {
    DrawTicks(graphics, false);
}

void CVRulerView::DrawVerticalTicks(IGraphics& graphics) {
    DrawTicks(graphics, true);
}

// Draws the marks and labels for either direction. Marks run right from the baseline on a vertical
// ruler, up from it on a text ruler and down from it on any other horizontal one.
void CVRulerView::DrawTicks(IGraphics& graphics, bool vertical) {
    const CoordRect visible = GetVisibleBounds();
    const bool textRuler = !vertical && IsTextRuler();
    // Limits the marks to what is being redrawn and, on a text ruler, to the width of the text
    // area.
    const CoordRect clip = GetTextArea().Intersection(mDrawRect);
    if (clip.IsEmpty()) return;
    const CoordRect bounds = GetBounds();
    const double b = Baseline();
    const std::vector<RulerTick> ticks =
        vertical ? ComputeRulerTicks(GetScale(), visible.y, visible.Bottom(), clip.y, clip.Bottom())
                 : ComputeRulerTicks(GetScale(), visible.x, visible.Right(), clip.x, clip.Right());
    for (const RulerTick& tick : ticks) {
        if (vertical)
            graphics.StrokeLine({b, tick.position}, {b + tick.length, tick.position});
        else if (textRuler)
            graphics.StrokeLine({tick.position, b - tick.length}, {tick.position, b});
        else
            graphics.StrokeLine({tick.position, b}, {tick.position, b + tick.length});
        if (!tick.labelled) continue;
        // Keeps at most nine characters, a minus sign included.
        const std::string digits = std::to_string(tick.label).substr(0, 9);
        const Quarn::unistring label(digits.begin(), digits.end());
        // Saved for each label, as the rotation of a vertical label and the smoothing must not
        // carry over to the next mark.
        graphics.SaveState();
        graphics.SetAntiAlias(true);
        graphics.SetFillColor(igColor::kBlack);
        if (vertical) {
            // Reading upwards along the ruler's right edge, ending just below its mark.
            const double width = igFontModel::Measure(label) * kLabelFontSize;
            // The text runs upwards from this point, so its width is added to make it end 2 below
            // the mark: for a mark at 100 and a label 15 wide the text starts at 117 and ends at
            // 102.
            graphics.Translate(bounds.Right() - 2, tick.position + 2 + width);
            graphics.ConcatenateAffineTransform(Quarn::Coord3x3Matrix::Rotation(3 * std::numbers::pi / 2));
            graphics.DrawText(label, {0, 0}, kLabelFontSize);
        } else if (textRuler) {
            // The text's baseline lies one font size below the top of the band, at b - 16 + 10 = b
            // - 6.
            graphics.DrawText(label, {tick.position + 2, b - kScaleBandHeight + kLabelFontSize}, kLabelFontSize);
        } else {
            graphics.DrawText(label, {tick.position + 2, bounds.Bottom() - 2}, kLabelFontSize);
        }
        graphics.RestoreState();
    }
}

// Asked both when the pointer moves and when the ruler draws, so a line left from earlier is not
// painted once the window is inactive or the mode has changed.
bool CVRulerView::PointerLineApplies() const {
    OVDocWindowProxy* proxy = GetProxy();
    return mRuler && proxy && proxy->GetUserMode() == Quarn::DataEntryView::kLayoutMode &&
           proxy->GetWindow().IsWindowActive() && !IsTextRuler();
}

// A hooked view consumes the events it answers true for: the ruler only watches.
bool CVRulerView::OnHookedEvent(const ViewEvent& event) {
    if (!PointerLineApplies()) return false;
    if (event.kind != ViewEvent::Kind::MouseMove && event.kind != ViewEvent::Kind::MouseDrag) return false;
    // A null view stands for the window's coordinates, in which a hooked event arrives here; the
    // mouse handlers below get points in the ruler's own.
    const CoordPoint at = ConvertPointFromView(event.location, nullptr);
    const double position = mVertical ? at.y : at.x;
    if (position == mPointerLine) return false;
    const CoordRect bounds = GetBounds();
    // Redraws a strip for the old line, to erase it, and one for the new. Each is 3 wide around
    // its line, so a line at 120 redraws 119 to 122. The old position is still needed here, so
    // mPointerLine changes after the loop.
    for (const double strip : {mPointerLine, position}) {
        if (strip < 0) continue;
        CoordRect area = mVertical ? CoordRect{bounds.x, strip - 1, bounds.width, 3}
                                   : CoordRect{strip - 1, bounds.y, 3, bounds.height};
        area = area.Intersection(bounds);
        if (!area.IsEmpty()) NeedsDisplayInRect(area);
    }
    mPointerLine = position;
    return false;
}

bool CVRulerView::OffersGuides() const {
    OVDocWindowProxy* proxy = GetProxy();
    if (!mRuler || !proxy || proxy->GetUserMode() != Quarn::DataEntryView::kLayoutMode || IsTextRuler()) return false;
    const SelectionViewManager* selection = proxy->GetWindow().GetSelectionViewManager();
    return selection && selection->GetSnapper().GetGuideViewManager().CanEditGuides();
}

// Null whenever guides are not on offer. Callers ask again at each event and keep no pointer,
// since the mode or the right to edit may change during a drag.
GuideViewManager* CVRulerView::GetGuideViewManager() const {
    if (!OffersGuides()) return nullptr;
    SelectionViewManager* selection = GetProxy()->GetWindow().GetSelectionViewManager();
    return selection ? &selection->GetGuideViewManager() : nullptr;
}

bool CVRulerView::OnMouseDown(const ViewEvent& event) {
    // A left press drags a guide out only where guides may be edited; where
    // they may not, the press leaves the layout as it was.
    if (event.button == ViewEvent::kRightButton && mRuler) {
        // Comes before the other branches, so a right press opens the menu on a text ruler as
        // well.
        mRuler->ShowUnitsMenu(ConvertPointToView(event.location, nullptr));
        return true;
    }
    if (event.button == ViewEvent::kLeftButton && !IsTextRuler()) {
        GuideViewManager* guides = GetGuideViewManager();
        if (!guides) return true;
        // The vertical ruler gives vertical guides, the horizontal one horizontal guides.
        mGuideDrag = true;
        // The flag set above routes later drag and release events to the guide, whatever the
        // pointer is over by then.
        guides->ShowGuidesForRulerDrag();
        return true;
    }
    // IsTextRuler is false without a controller, so mRuler is not null from here on.
    if (event.button != ViewEvent::kLeftButton || !IsTextRuler() || !mRuler->CanEditMarkers()) return true;
    // The event's point is the ruler's own (the ruler need not start at the
    // window's corner: the vertical ruler or the status area may come first).
    const CoordPoint at = event.location;
    // An existing marker wins; only a press on a free spot of the text area makes a new tab. With
    // the text's left edge at 50 and zoom 2, a press at 250 gives position (250 - 50) / 2 = 100.
    tagRulerMarker marker = HitTestMarker(at);
    const RulerScale scale = GetScale();
    if (!marker.IsValid() && GetTextArea().Contains(at))
        marker = RulerViewController::MakeNewTabMarker(float((at.x - scale.textLeft) / scale.zoom));
    if (!marker.IsValid()) return true;
    // A double click opens the settings and starts no drag, for a marker just made from a free
    // spot too.
    if (event.clickCount == 2) {
        mRuler->OpenTabSettings(marker);
        return true;
    }
    // Read once at the press and kept: pressing or releasing Alt later does not change the drag's
    // companion or limits.
    mAlt = (event.modifiers & ViewEvent::kAlt) != 0;
    mDragged = marker;
    mCompanion = mRuler->MakeCompanionMarker(marker, mAlt);
    mMarkerDrag = true;
    // Must follow the setting of mDragged, from which the line takes its place.
    BeginDragLine();
    NeedsDisplay(true);
    return true;
}

void CVRulerView::BeginDragLine() {
    // Removes a line left from an earlier drag, whose ID would otherwise be overwritten and the
    // view left in the window.
    EndDragLine();
    IView* top = GetTopLevelView();
    if (!top || top == this) return;
    auto* line = new RulerDragLineView;
    Viewkit::AutoReleaseView(line);
    top->AddChild(line);
    // The ruler keeps the line's ID and not a pointer, so if the window's views go first, the
    // later lookup finds nothing and the line is skipped.
    mDragLine = line->ID();
    MoveDragLine();
}

void CVRulerView::MoveDragLine() {
    IView* line = IView::ViewByIDIfExists(mDragLine);
    IView* top = GetTopLevelView();
    if (!line || !top) return;
    const RulerScale scale = GetScale();
    const CoordPoint from =
        ConvertPointToView({scale.textLeft + mDragged.position * scale.zoom, GetBounds().Bottom()}, top);
    // Down to the text's bottom, or the window's where the text runs on below it.
    const CoordRect text = mRuler->GetTextAreaInView(top);
    const double bottom = text.IsEmpty() ? double(top->GetBounds().Bottom()) : double(text.Bottom());
    // Rounded down to a whole pixel so the one-wide line stays sharp. The height cannot go below
    // zero when the text's bottom lies above the ruler's: from 60 to 500 gives 440, from 60 to 40
    // gives 0.
    line->SetFrame({std::floor(double(from.x)), from.y, 1, std::max(0.0, bottom - double(from.y))});
    // A tab dragged off the ruler shows no line: it goes when let go.
    line->SetVisible(mDragged.placement != 3);
    line->NeedsDisplay(true);
}

// Can be called when there is no line: the lookup then yields null and the ID is simply cleared
// again.
void CVRulerView::EndDragLine() {
    if (IView* line = IView::ViewByIDIfExists(mDragLine)) line->RemoveFromParent();
    mDragLine = 0;
}

bool CVRulerView::OnMouseDrag(const ViewEvent& event) {
    if (mGuideDrag) {
        // Without a manager the move is dropped but the drag goes on, until the release clears the
        // flag.
        if (GuideViewManager* guides = GetGuideViewManager())
            guides->DragNewGuide(mVertical, ConvertPointToView(event.location, nullptr));
        return true;
    }
    if (!mMarkerDrag) return true;
    // Kept in the window's coordinates: the ruler itself may move with the
    // content it scrolls, the pointer does not.
    mLastDragPoint = ConvertPointToView(event.location, nullptr);
    MoveMarker(event.location);
    // Checked after each move, so the timer starts when the pointer leaves the visible part and
    // stops when it comes back.
    FollowPointer();
    return true;
}

CVRulerView::~CVRulerView() {
    // Gives back a timer still held if the ruler goes away in the middle of a drag.
    StopAutoScroll();
}

// Only x counts. With the visible right edge at 600, a pointer at 612 gives 12 * 2 = 24 and one at
// 630 is cut from 60 to 40; a pointer 5 before the left edge gives -10. The sign is the scroll
// direction.
double CVRulerView::AutoScrollStep(CoordPoint point) const {
    const CoordRect visible = GetVisibleBounds();
    double beyond = 0;
    if (point.x < visible.x) beyond = double(point.x - visible.x);
    if (point.x > visible.Right()) beyond = double(point.x - visible.Right());
    return std::clamp(beyond * kAutoScrollFactor, -kLargestAutoScrollStep, kLargestAutoScrollStep);
}

void CVRulerView::FollowPointer() {
    if (!mMarkerDrag || AutoScrollStep(ConvertPointFromView(mLastDragPoint, nullptr)) == 0) {
        StopAutoScroll();
        return;
    }
    // Acquired once and kept while the pointer stays outside: the ticks go on scrolling even when
    // the mouse rests and sends no events.
    if (!mAutoScrollTimer) mAutoScrollTimer = AcquireTimer(kAutoScrollInterval);
}

void CVRulerView::StopAutoScroll() {
    // The member is cleared before the release call, so a second stop does nothing.
    if (mAutoScrollTimer) ReleaseTimer(std::exchange(mAutoScrollTimer, 0));
}

void CVRulerView::OnTimer(ViewTimerID timer) {
    // The member is 0 while no timer runs, so a timer of 0 must not count as a match. Other timers
    // belong to the base class.
    if (timer == 0 || timer != mAutoScrollTimer) {
        CVAuxRulerView::OnTimer(timer);
        return;
    }
    OVDocWindowProxy* proxy = GetProxy();
    ScrollerViewController* scroller = proxy ? proxy->GetWindow().GetScrollerViewController() : nullptr;
    ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    // Converted again at each tick, because the ruler may have moved under a resting pointer since
    // the last one.
    const double step = AutoScrollStep(ConvertPointFromView(mLastDragPoint, nullptr));
    if (!mMarkerDrag || !scrollView || step == 0) {
        StopAutoScroll();
        return;
    }
    // The text moves under the ruler: the marker stays under the pointer,
    // at a new place in the text, within its limits.
    scrollView->Scroll({step, 0}, true);
    NeedsDisplay(true);
    // Has to come after the scroll, so that the pointer's place is converted and measured against
    // the text area's new left edge.
    MoveMarker(ConvertPointFromView(mLastDragPoint, nullptr));
}

// Shared by drag events and the autoscroll timer. The position is worked out from the pointer each
// time and not added up from steps, so no error builds up over a long drag.
void CVRulerView::MoveMarker(CoordPoint point) {
    const RulerScale scale = GetScale();
    const float old = mDragged.position;
    const float wanted = float((point.x - scale.textLeft) / scale.zoom);
    const float low = mRuler->GetMinPosition(mDragged, mAlt);
    const float high = mRuler->GetMaxPosition(mDragged, mAlt);
    // The low limit is tested first and so wins if the two should cross. With limits 0 and 200, a
    // wanted 250 becomes 200.
    const float moved = wanted <= low ? low : wanted >= high ? high : wanted;
    const int placement = mDragged.placement;
    if (moved != old) {
        mDragged.position = moved;
        // A paragraph companion moves by the distance really covered after the limits, which keeps
        // the gap between the two: from 36 to 50 moves it by 14.
        if (mCompanion.IsValid() && mCompanion.kind == tagRulerMarker::kParagraph)
            mCompanion.position += moved - old;
    }
    // A tab dragged below the ruler's baseline comes off it.
    if (mDragged.removable) mDragged.placement = point.y >= Baseline() ? 3 : 1;
    if (mDragged.placement != placement || moved != old) NeedsDisplay(true);
    // Runs even when the marker has not moved, since scrolling can shift the text under the line.
    MoveDragLine();
}

std::string CVRulerView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, mVertical ? 1311 : 1310).ToUTF8();
}

bool CVRulerView::OnMouseUp(const ViewEvent& event) {
    // The release of the right button does not end a guide or marker drag begun with the left one.
    if (mGuideDrag && event.button != ViewEvent::kRightButton) {
        mGuideDrag = false;
        if (GuideViewManager* guides = GetGuideViewManager())
            guides->EndNewGuideDrag(mVertical, ConvertPointToView(event.location, nullptr));
        return true;
    }
    if (!mMarkerDrag || event.button == ViewEvent::kRightButton) return true;
    mMarkerDrag = false;
    StopAutoScroll();
    EndDragLine();
    // The result is copied and the drag's fields are cleared before the controller is called, so a
    // redraw during that call shows the stored markers and no drag.
    const tagRulerMarker dragged = mDragged;
    const bool alt = mAlt;
    mDragged = mCompanion = tagRulerMarker();
    mAlt = false;
    if (dragged.isNew) {
        // A new tab let go off the ruler was never stored, so there is nothing to remove and it is
        // just forgotten.
        if (dragged.placement != 3) mRuler->InsertTabAt(dragged.position);
    } else if (dragged.removable && dragged.placement == 3) {
        mRuler->RemoveTabMarker(dragged);
    } else {
        mRuler->ApplyMarker(dragged, alt);
    }
    NeedsDisplay(true);
    return true;
}

// Centres the marker on its position and sets its top by placement. For an image 11 wide at
// position 100, with zoom 2 and the text's left edge at 50, the centre is 250 and the left side
// 244.5. Drawing and hit testing share this rectangle, so a marker is caught where it shows.
CoordRect CVRulerView::GetMarkerRect(const tagRulerMarker& marker) const {
    // The markers' sizes, by image: first line, margins, then the tabs.
    constexpr double kWidths[] = {13, 13, 13, 11, 11, 11, 11};
    constexpr double kHeights[] = {3, 7, 7, 12, 12, 12, 12};
    // Keeps the index within the two tables above, which have seven entries each.
    const int image = std::clamp(marker.image, 0, 6);
    const RulerScale scale = GetScale();
    const double width = kWidths[image];
    const double height = kHeights[image];
    const double b = Baseline();
    const double centre = scale.textLeft + marker.position * scale.zoom;
    // Without a special placement the marker stands on the baseline. For a height of 12 and a
    // baseline at 40 the top is 28; placement 0 gives 29, 1 gives 26, and 3 gives 34, half below
    // the line.
    double top = b - height;
    switch (marker.placement) {
    case 0: top = b - 11; break;
    case 1: top = b - 14; break;
    case 3: top = b - height / 2; break;
    default: break;
    }
    return {centre - width / 2, top, width, height};
}

tagRulerMarker CVRulerView::HitTestMarker(CoordPoint point) const {
    if (!mRuler || !IsTextRuler()) return {};
    for (int index : {tagRulerMarker::kLeftMargin, tagRulerMarker::kRightMargin, tagRulerMarker::kFirstLine}) {
        const tagRulerMarker marker = mRuler->GetMarker(tagRulerMarker::kParagraph, index);
        CoordRect rect = GetMarkerRect(marker);
        // The first-line bar is just 3 high, so its target is widened to 5 to make it easier to
        // catch.
        if (index == tagRulerMarker::kFirstLine) rect = {rect.x, rect.y - 1, rect.width, rect.height + 2};
        if (marker.IsValid() && rect.Contains(point)) return marker;
    }
    // Tabs are tried in index order, so where two overlap the lower index is taken.
    for (int i = 0; i < mRuler->GetMarkerCount(tagRulerMarker::kTab); ++i) {
        const tagRulerMarker marker = mRuler->GetMarker(tagRulerMarker::kTab, i);
        if (marker.IsValid() && GetMarkerRect(marker).Contains(point)) return marker;
    }
    return {};
}

void CVRulerView::DrawMarkers(IGraphics& graphics) {
    if (!mRuler || !IsTextRuler()) return;
    const int tabs = mRuler->GetMarkerCount(tagRulerMarker::kTab);
    for (int i = 0; i < tabs; ++i) {
        const tagRulerMarker marker = mRuler->GetMarker(tagRulerMarker::kTab, i);
        // The tab being dragged shows where the drag has it.
        if (mMarkerDrag && mDragged.kind == marker.kind && mDragged.index == marker.index) continue;
        DrawMarker(graphics, marker);
    }
    for (int index : {tagRulerMarker::kLeftMargin, tagRulerMarker::kRightMargin, tagRulerMarker::kFirstLine}) {
        const tagRulerMarker marker = mRuler->GetMarker(tagRulerMarker::kParagraph, index);
        // Markers that take part in the drag are left out here and drawn below at their dragged
        // places, or they would appear twice. A companion marked as new is not drawn, so it hides
        // no stored marker either.
        const bool moving = mMarkerDrag && ((mDragged.kind == marker.kind && mDragged.index == marker.index) ||
                                            (mCompanion.kind == marker.kind && mCompanion.index == marker.index &&
                                             mCompanion.IsValid() && !mCompanion.isNew));
        if (!moving) DrawMarker(graphics, marker);
    }
    if (!mMarkerDrag) return;
    if (mCompanion.IsValid() && !mCompanion.isNew) DrawMarker(graphics, mCompanion);
    // Drawn last so the marker in hand lies over the others.
    if (mDragged.IsValid()) DrawMarker(graphics, mDragged);
}

void CVRulerView::DrawMarker(IGraphics& graphics, const tagRulerMarker& marker) {
    const RulerScale scale = GetScale();
    // Hides markers more than one unit past the text's right edge. Dividing by the zoom returns
    // the width to the marker's own units: 600 at zoom 2 allows positions up to 301.
    if (marker.position > (scale.textWidth / scale.zoom + 1)) return;
    const CoordRect r = GetMarkerRect(marker);
    const double centre = r.x + r.width / 2;
    graphics.SaveState();
    // DrawView turned smoothing off for the straight scale lines; the triangles' slopes and the
    // fractional stems need it.
    graphics.SetAntiAlias(true);
    graphics.SetFillColor(igColor::kBlack);
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.SetStrokeWidth(1);
    const auto triangle = [&](CoordPoint a, CoordPoint b, CoordPoint c) {
        graphics.BeginPath();
        graphics.MoveToPoint(a);
        graphics.AddLineToPoint(b);
        graphics.AddLineToPoint(c);
        graphics.ClosePath();
        graphics.FillPath();
    };
    switch (marker.image) {
    case tagRulerMarker::kFirstLineImage:
        // A bar over the first line's start.
        graphics.FillRect(r);
        break;
    case tagRulerMarker::kLeftMarginImage:
    case tagRulerMarker::kRightMarginImage:
        // A triangle pointing up to the scale.
        triangle({centre, r.y}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()});
        break;
    default: {
        // An upright stem with a foot: to the right for a left tab, both
        // ways for a centred one, to the left for a right one; a decimal
        // tab's centred foot carries a point.
        const double foot = r.Bottom() - 1.5;
        graphics.FillRect({centre - 0.75, r.y + 1, 1.5, r.height - 1});
        // An end cut short stops at the stem's outer edge, 0.75 from the centre, so stem and foot
        // join in a clean corner.
        const double leftEnd = marker.image == tagRulerMarker::kLeftTabImage ? centre - 0.75 : double(r.x);
        const double rightEnd = marker.image == tagRulerMarker::kRightTabImage ? centre + 0.75 : double(r.Right());
        graphics.FillRect({leftEnd, foot - 0.75, rightEnd - leftEnd, 1.5});
        if (marker.image == tagRulerMarker::kDecimalTabImage)
            graphics.FillRect({centre + 2, r.y + r.height / 2 - 1, 2, 2});
        break;
    }
    }
    graphics.RestoreState();
}
