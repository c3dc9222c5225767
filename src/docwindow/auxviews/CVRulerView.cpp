#include "docwindow/auxviews/CVRulerView.h"

#include "dbcore/DBResource.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"

#include <cmath>
#include <numbers>
#include <string>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {
const igColor kBackgroundColor{0.796f, 0.796f, 0.796f, 1.0f};
const igColor kScaleColor{0.317f, 0.317f, 0.317f, 1.0f};
constexpr double kLabelFontSize = 10;
constexpr int32_t kUnitMarkLength = 14;
} // namespace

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
        scale.unitLength = pointsPerInch * 0.393701;
        scale.subdivisions = 4;
        break;
    default:
        break;
    }
    return scale;
}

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

int64_t RulerScale::Label(int64_t unitIndex) const {
    return unit == kPointUnit ? unitIndex * 100 : unitIndex;
}

std::vector<RulerTick> ComputeRulerTicks(const RulerScale& scale, double visibleStart, double visibleEnd,
                                         double clipStart, double clipEnd) {
    std::vector<RulerTick> ticks;
    const double unitSpan = scale.zoom * scale.unitLength;
    if (!(unitSpan > 0) || scale.subdivisions < 1) return ticks;
    const double first = scale.textRuler ? 0 : std::floor((visibleStart - scale.zoom * scale.origin) / unitSpan);
    const double last = scale.textRuler ? std::floor(scale.textWidth / unitSpan)
                                        : std::floor((visibleEnd - scale.zoom * scale.origin) / unitSpan);
    const double step = scale.unitLength / scale.subdivisions * scale.zoom;
    for (double k = first; k <= last; ++k) {
        const auto unitIndex = int64_t(k);
        const double start = scale.UnitPosition(unitIndex);
        for (int32_t i = 0; i < scale.subdivisions; ++i) {
            const double at = start + i * step;
            if (at < clipStart) continue;
            if (at > clipEnd) break;
            ticks.push_back({at, scale.TickLength(i), i == 0, i == 0 ? scale.Label(unitIndex) : 0});
        }
    }
    return ticks;
}

void CVRulerView::InitRuler(bool vertical, double textHeight) {
    Init(true);
    mVertical = vertical;
    mTextHeight = textHeight;
}

RulerScale CVRulerView::GetScale() const {
    RulerScale scale;
    scale.zoom = mZoom;
    if (!mRuler) return scale;
    scale = RulerScale::ForWindowUnits(mRuler->GetWindowRulerUnits(), RulerViewController::kPointsPerInch);
    scale.zoom = mZoom;
    if (IsTextRuler()) {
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

void CVRulerView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    mDrawRect = GetBounds().Intersection(dirty);
    if (mDrawRect.IsEmpty()) return;
    graphics.SaveState();
    graphics.SetAntiAlias(false);
    DrawBackground(graphics);
    DrawTextArea(graphics);
    DrawScale(graphics);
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
        graphics.StrokeRect({area.x - 1, area.y - 1, area.width + 2, area.height + 2});
    }
    if (!DrawsEdgeLine()) return;
    const CoordRect visible = GetVisibleBounds();
    graphics.SetStrokeColor(kScaleColor);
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

void CVRulerView::DrawTicks(IGraphics& graphics, bool vertical) {
    const CoordRect visible = GetVisibleBounds();
    const bool textRuler = !vertical && IsTextRuler();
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
        const std::string digits = std::to_string(tick.label).substr(0, 9);
        const Quarn::unistring label(digits.begin(), digits.end());
        graphics.SaveState();
        graphics.SetAntiAlias(true);
        graphics.SetFillColor(igColor::kBlack);
        if (vertical) {
            // Reading upwards along the ruler's right edge, ending just below its mark.
            const double width = igFontModel::Measure(label) * kLabelFontSize;
            graphics.Translate(bounds.Right() - 2, tick.position + 2 + width);
            graphics.ConcatenateAffineTransform(Quarn::Coord3x3Matrix::Rotation(3 * std::numbers::pi / 2));
            graphics.DrawText(label, {0, 0}, kLabelFontSize);
        } else if (textRuler) {
            graphics.DrawText(label, {tick.position + 2, b - kScaleBandHeight + kLabelFontSize}, kLabelFontSize);
        } else {
            graphics.DrawText(label, {tick.position + 2, bounds.Bottom() - 2}, kLabelFontSize);
        }
        graphics.RestoreState();
    }
}

bool CVRulerView::PointerLineApplies() const {
    OVDocWindowProxy* proxy = GetProxy();
    return mRuler && proxy && proxy->GetUserMode() == Quarn::DataEntryView::kLayoutMode &&
           proxy->GetWindow().IsWindowActive() && !IsTextRuler();
}

// A hooked view consumes the events it answers true for: the ruler only watches.
bool CVRulerView::OnHookedEvent(const ViewEvent& event) {
    if (!PointerLineApplies()) return false;
    if (event.kind != ViewEvent::Kind::MouseMove && event.kind != ViewEvent::Kind::MouseDrag) return false;
    const CoordPoint at = ConvertPointFromView(event.location, nullptr);
    const double position = mVertical ? at.y : at.x;
    if (position == mPointerLine) return false;
    const CoordRect bounds = GetBounds();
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

bool CVRulerView::OnMouseDown(const ViewEvent& event) {
    // A left press drags a guide out only where guides may be edited; where
    // they may not, the press leaves the layout as it was.
    if (event.button == ViewEvent::kRightButton && mRuler)
        mRuler->ShowUnitsMenu(ConvertPointToView(event.location, nullptr));
    return true;
}

std::string CVRulerView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, mVertical ? 1311 : 1310).ToUTF8();
}

bool CVRulerView::OnMouseUp(const ViewEvent&) {
    return true;
}
