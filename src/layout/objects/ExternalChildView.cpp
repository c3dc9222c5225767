/*
 * Supplies the views shown inside an external object: a placeholder that prints a word, and a
 * chart drawn from rectangles, lines and filled paths. ChartView::Update copies title, kind and
 * points from the owner's object and window. DrawView works from that copy alone, so nothing
 * appears until an Update has got through. It takes the title's room off the area, then shows
 * either a message or one of three plots. Bars and line share the scale and label helpers, while
 * the pie lays out its own legend.
 */
#include "layout/objects/ExternalChildView.h"

#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ExternalLayoutObjectView.h"
#include "ovengine/ExternalLayoutObject.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::unistring;
using Chart = Quarn::ExternalLayoutObject::Chart;

namespace {

constexpr int32_t kTextGroup = 129;
constexpr int32_t kWebViewerWord = 1262;
constexpr int32_t kChartErrorText = 1270;
constexpr int32_t kNoRecordsText = 1271;
constexpr int32_t kUnknownKindText = 1272;

constexpr double kTitleSize = 12;
constexpr double kLabelSize = 9;
constexpr igColor kAxisColor{0.45f, 0.47f, 0.5f, 1};
constexpr igColor kTextColor{0.15f, 0.16f, 0.18f, 1};
constexpr igColor kMutedColor{0.5f, 0.5f, 0.5f, 1};

// The slot is created on first call, so a factory can be registered even while other static
// objects are being set up. It is returned by reference so that Register can write to it.
IExternalChildFactory*& RegisteredFactory() {
    static IExternalChildFactory* factory = nullptr;
    return factory;
}

// Size and weight must match those the text is drawn with, or centring goes off.
double TextWidth(const unistring& text, double size, bool bold = false) {
    igTextSpan span;
    span.length = text.size();
    span.size = size;
    span.bold = bold;
    return igMeasureText(text, span);
}

// The point is the text's baseline, which is why callers add a font size to a top edge: the title
// goes at area.y + 12.
void DrawLabel(IGraphics& graphics, const unistring& text, CoordPoint baseline, double size, const igColor& color,
               bool bold = false) {
    igFontSpec font;
    font.size = size;
    font.bold = bold;
    graphics.DrawStyledText(text, baseline, font, color);
}

/// The text cut to the width, ending in an ellipsis when cut.
unistring Fit(const unistring& text, double width, double size) {
    if (TextWidth(text, size) <= width) return text;
    // Drops characters from the end, measuring with the ellipsis each time so that the result fits
    // with it included.
    unistring cut = text;
    while (!cut.empty() && TextWidth(cut + u"\u2026", size) > width) cut.pop_back();
    // If no character fits beside the ellipsis, the answer is empty rather than a lone ellipsis.
    return cut.empty() ? unistring() : unistring(cut + u"\u2026");
}

unistring FormatValue(double value) {
    // Values within 1e-9 of a whole number print without decimals: 42.0 gives 42, while 2.5 gives
    // 2.50. The 1e15 limit keeps llround well inside the range of long long.
    if (std::fabs(value - std::round(value)) < 1e-9 && std::fabs(value) < 1e15)
        return unistring::FromNumber(static_cast<long long>(std::llround(value)));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return unistring::FromUTF8(text);
}

} // namespace

// Kept as an ID, so the child does not hold its owner alive. The owner's destructor passes null,
// after which GetOwner finds none.
void ExternalChildView::SetOwner(ExternalLayoutObjectView* owner) {
    mOwner = owner ? owner->ID() : 0;
}

ExternalLayoutObjectView* ExternalChildView::GetOwner() const {
    return dynamic_cast<ExternalLayoutObjectView*>(ViewByIDIfExists(mOwner));
}

// Empties the output, so a caller that reuses its data object does not read an earlier answer as
// this one's.
void ExternalChildView::CopyCurrentAddress(Quarn::DBData& out) {
    out.Clear();
}

void ExternalChildView::CopyPageContent(Quarn::DBData& out) {
    out.Clear();
}

void WebViewerPlaceholderView::DrawView(IGraphics& graphics, const CoordRect&) {
    const unistring word = Quarn::DBResource::GetResourceString(kTextGroup, kWebViewerWord);
    const CoordRect bounds = GetBounds();
    const double width = TextWidth(word, kLabelSize);
    // A word that does not fit is left out whole instead of being cut.
    if (width > bounds.width || kLabelSize > bounds.height) return;
    // The baseline lies a third of the size, 3 units, below the middle, which makes the letters
    // look centred on it.
    DrawLabel(graphics, word, {bounds.x + (bounds.width - width) / 2, bounds.y + bounds.height / 2 + kLabelSize / 3},
              kLabelSize, kMutedColor);
}

// A later registration replaces the earlier one, and null removes it. The factory is not owned
// here, so whoever registers it must keep it alive while it is registered.
void IExternalChildFactory::Register(IExternalChildFactory* factory) {
    RegisteredFactory() = factory;
}

IExternalChildFactory* IExternalChildFactory::Get() {
    return RegisteredFactory();
}

igColor ChartView::PointColor(size_t index) {
    static constexpr igColor kPalette[] = {
        {0.27f, 0.47f, 0.75f, 1}, {0.93f, 0.55f, 0.2f, 1}, {0.36f, 0.66f, 0.36f, 1}, {0.84f, 0.3f, 0.3f, 1},
        {0.58f, 0.45f, 0.75f, 1}, {0.55f, 0.38f, 0.3f, 1}, {0.87f, 0.5f, 0.72f, 1}, {0.5f, 0.5f, 0.5f, 1},
        {0.74f, 0.74f, 0.2f, 1},  {0.2f, 0.72f, 0.78f, 1},
    };
    // Ten colours, then round again: index 12 takes the colour of index 2.
    return kPalette[index % std::size(kPalette)];
}

void ChartView::Update(bool reload) {
    // Once loaded, the chart keeps its data until a reload is asked for, even if its size changes.
    if (mLoaded && !reload) return;
    ExternalLayoutObjectView* owner = GetOwner();
    DSDocWindow* window = owner ? owner->GetWindow() : nullptr;
    const auto* object = owner ? dynamic_cast<const Quarn::ExternalLayoutObject*>(owner->GetLayoutObject()) : nullptr;
    // Leaves mLoaded as it was, so a first update that came too early is tried again by the next
    // one, reload or not.
    if (!window || !object) return;
    const Chart& chart = object->GetChart();
    mTitle = chart.title;
    // An unknown kind becomes 0, which skips the data build and makes DrawView show its message.
    mKind = Quarn::ExternalLayoutObject::IsKnownChartKind(chart.kind) ? chart.kind : 0;
    // The number of points depends on the present width, so the owner must set the frame before
    // calling Update.
    mSeries = mKind ? ChartData::Build(*window, window->GetRowSet(), chart,
                                       ChartData::MaxPoints(mKind, GetBounds().width))
                    : ChartSeries{};
    mLoaded = true;
    NeedsDisplay(true);
}

void ChartView::DrawMessage(IGraphics& graphics, const unistring& text) const {
    const CoordRect bounds = GetBounds();
    const unistring shown = Fit(text, bounds.width - 8, kLabelSize);
    const double width = TextWidth(shown, kLabelSize);
    // Centred, with at least 4 units at the left: in a width of 100, a text of 60 starts at 20 and
    // one of 92 at 4. Fit has already kept 8 units free.
    DrawLabel(graphics, shown, {bounds.x + std::max(4.0, (bounds.width - width) / 2), bounds.y + bounds.height / 2},
              kLabelSize, kTextColor);
}

void ChartView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (!mLoaded) return;
    graphics.SaveState();
    const CoordRect bounds = GetBounds();
    // The clip is part of the state saved above and ends with RestoreState, so the branches below
    // must not return early.
    graphics.ClipToRect(bounds);
    CoordRect area = bounds.Inset(6, 6);
    if (!mTitle.empty()) {
        const unistring title = Fit(mTitle, area.width, kTitleSize);
        DrawLabel(graphics, title, {area.x + (area.width - TextWidth(title, kTitleSize, true)) / 2, area.y + kTitleSize},
                  kTitleSize, kTextColor, true);
        // The title uses 20 units, 12 for the text and 8 below it: an area 188 high leaves 168 for
        // the plot.
        area.y = area.y + kTitleSize + 8;
        area.height = area.height - (kTitleSize + 8);
    }
    // The kind is tested first and the error second, since an unknown kind has no points either
    // and would otherwise be reported as having no records.
    if (mKind == 0) {
        DrawMessage(graphics, Quarn::DBResource::GetResourceString(kTextGroup, kUnknownKindText));
    } else if (mSeries.error.IsError()) {
        unistring text = Quarn::DBResource::GetResourceString(kTextGroup, kChartErrorText);
        Quarn::DBResource::SetParamText(text, std::vector<unistring>{mSeries.error.GetErrorString()});
        DrawMessage(graphics, text);
    } else if (mSeries.points.empty()) {
        DrawMessage(graphics, Quarn::DBResource::GetResourceString(kTextGroup, kNoRecordsText));
    } else if (area.width > 8 && area.height > 8) {
        // An area of 8 units or less either way gets no plot. A known kind that is neither pie nor
        // line is drawn as bars.
        if (mKind == Chart::kPie)
            DrawPie(graphics, area);
        else if (mKind == Chart::kLine)
            DrawLine(graphics, area);
        else
            DrawBars(graphics, area);
    }
    graphics.RestoreState();
}

namespace {

/// The plot inside the area: room for the value scale at the left and the
/// labels below; answers the largest value the scale shows.
double PlotScale(const ChartSeries& series, CoordRect& plot, IGraphics& graphics) {
    double most = 0;
    for (const ChartPoint& point : series.points) most = std::max(most, point.value);
    // Callers divide by this result, so when no value is above zero the scale runs to 1.
    if (most <= 0) most = 1;
    const unistring top = FormatValue(most);
    const double scaleWidth = TextWidth(top, kLabelSize) + 4;
    const CoordRect area = plot;
    // For an area of 200 by 100 and a top label 20 wide, the plot starts 24 in and 4.5 down and
    // measures 176 by 85. The 10.5 units left below it hold the point labels.
    plot = {area.x + scaleWidth, area.y + kLabelSize / 2, area.width - scaleWidth, area.height - kLabelSize - 6};
    graphics.SetStrokeColor(kAxisColor);
    graphics.SetStrokeWidth(1);
    // Half a unit off the whole number centres a stroke of width 1 on a pixel row or column, where
    // a unit is a pixel, so it is not smeared over two.
    const double left = std::floor(double(plot.x)) + 0.5, bottom = std::floor(double(plot.y + plot.height)) + 0.5;
    graphics.StrokeLine({left, double(plot.y)}, {left, bottom});
    graphics.StrokeLine({left, bottom}, {double(plot.x + plot.width), bottom});
    DrawLabel(graphics, top, {area.x, plot.y + kLabelSize / 2}, kLabelSize, kMutedColor);
    DrawLabel(graphics, u"0", {area.x + scaleWidth - 4 - TextWidth(u"0", kLabelSize), bottom}, kLabelSize,
              kMutedColor);
    return most;
}

/// Labels under the points, every nth one where they would run into each other.
void DrawPointLabels(IGraphics& graphics, const ChartSeries& series, const CoordRect& plot, double step,
                     double firstCentre) {
    double widest = 0;
    for (const ChartPoint& point : series.points) widest = std::max(widest, TextWidth(point.label, kLabelSize));
    // With labels up to 50 wide and points 20 apart, 54 / 20 rounds up to 3: every third label is
    // drawn, in a room of 56. Counting widths to 80 at most keeps one long label from thinning out
    // the rest; Fit cuts it instead.
    const size_t every = std::max<size_t>(1, size_t(std::ceil((std::min(widest, 80.0) + 4) / step)));
    const double room = step * double(every) - 4;
    for (size_t i = 0; i < series.points.size(); i += every) {
        const unistring label = Fit(series.points[i].label, room, kLabelSize);
        const double width = TextWidth(label, kLabelSize);
        const double centre = firstCentre + step * double(i);
        DrawLabel(graphics, label, {centre - width / 2, plot.y + plot.height + kLabelSize + 3}, kLabelSize,
                  kTextColor);
    }
}

} // namespace

void ChartView::DrawBars(IGraphics& graphics, const CoordRect& area) const {
    CoordRect plot = area;
    const double most = PlotScale(mSeries, plot, graphics);
    const double step = double(plot.width) / double(mSeries.points.size());
    // A quarter of the step, up to 8: a step of 20 gives a bar of 15, one of 40 a bar of 32.
    const double gap = std::min(step * 0.25, 8.0);
    for (size_t i = 0; i < mSeries.points.size(); ++i) {
        // A share of the largest value: 20 out of 50 in a plot 85 high gives 34. Negative values
        // get no height.
        const double height = std::max(0.0, mSeries.points[i].value) / most * double(plot.height);
        graphics.SetFillColor(PointColor(0));
        // y grows downwards, so the bar's top is the plot's bottom less its height. Half the gap
        // on each side centres the bar over its label.
        graphics.FillRect({plot.x + step * double(i) + gap / 2, plot.y + plot.height - height, step - gap, height});
    }
    DrawPointLabels(graphics, mSeries, plot, step, double(plot.x) + step / 2);
}

void ChartView::DrawLine(IGraphics& graphics, const CoordRect& area) const {
    CoordRect plot = area;
    const double most = PlotScale(mSeries, plot, graphics);
    const size_t count = mSeries.points.size();
    // Points run from edge to edge, so five points in a width of 200 lie 50 apart. A single point
    // has no step and sits in the middle.
    const double step = count > 1 ? double(plot.width) / double(count - 1) : 0;
    const auto at = [&](size_t i) {
        const double x = count > 1 ? double(plot.x) + step * double(i) : double(plot.x + plot.width / 2);
        return CoordPoint{x, plot.y + plot.height - std::max(0.0, mSeries.points[i].value) / most * double(plot.height)};
    };
    graphics.SetStrokeColor(PointColor(0));
    graphics.SetStrokeWidth(2);
    graphics.BeginPath();
    // Needs at least one point; DrawView has already turned an empty series into a message.
    graphics.MoveToPoint(at(0));
    for (size_t i = 1; i < count; ++i) graphics.AddLineToPoint(at(i));
    graphics.StrokePath();
    // Dots only where they stand apart.
    if (count == 1 || step >= 6) {
        graphics.SetFillColor(PointColor(0));
        for (size_t i = 0; i < count; ++i) {
            const CoordPoint p = at(i);
            graphics.FillRect({p.x - 2, p.y - 2, 4, 4});
        }
    }
    // A single point passes the whole width as its step, because the label helper divides by it
    // and 0 would not do.
    DrawPointLabels(graphics, mSeries, plot, count > 1 ? step : double(plot.width),
                    count > 1 ? double(plot.x) : double(plot.x + plot.width / 2));
}

void ChartView::DrawPie(IGraphics& graphics, const CoordRect& area) const {
    double total = 0;
    // Negative values count as zero here and in the slices, so the sweeps add up to a full circle.
    for (const ChartPoint& point : mSeries.points) total += std::max(0.0, point.value);
    // The legend takes the right part when there is room for it.
    double legendWidth = 0;
    for (const ChartPoint& point : mSeries.points)
        legendWidth = std::max(legendWidth, TextWidth(point.label + u" (" + FormatValue(point.value) + u")", kLabelSize));
    // Of the 14 units, 12 are the colour square and its gap and 2 are spare. Half the area is the
    // limit, so long labels cannot squeeze out the pie; they are cut when drawn.
    legendWidth = std::min(legendWidth + 14, double(area.width) / 2);
    const double diameter = std::min(double(area.width) - legendWidth - 8, double(area.height));
    // A total of zero would also be divided by below.
    if (diameter < 8 || total <= 0) {
        DrawMessage(graphics, Quarn::DBResource::GetResourceString(kTextGroup, kNoRecordsText));
        return;
    }
    const CoordPoint centre{area.x + diameter / 2, area.y + area.height / 2};
    const double radius = diameter / 2;
    // Starts at twelve o'clock; with y growing downwards, increasing angles run clockwise.
    double angle = -std::numbers::pi / 2;
    for (size_t i = 0; i < mSeries.points.size(); ++i) {
        const double sweep = std::max(0.0, mSeries.points[i].value) / total * 2 * std::numbers::pi;
        // Skipped slices still use up their index, so the remaining colours match the legend.
        if (sweep <= 0) continue;
        graphics.SetFillColor(PointColor(i));
        graphics.BeginPath();
        graphics.MoveToPoint(centre);
        // A segment per two degrees at most: round enough at any size shown.
        const int steps = std::max(1, int(std::ceil(sweep / (std::numbers::pi / 90))));
        // Includes the last step, which lands on the slice's end, where the next slice begins. A
        // quarter of the pie takes about 45 segments.
        for (int s = 0; s <= steps; ++s) {
            const double a = angle + sweep * double(s) / double(steps);
            graphics.AddLineToPoint({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
        graphics.ClosePath();
        graphics.FillPath();
        angle += sweep;
    }
    const double legendX = double(area.x) + diameter + 8;
    double y = double(area.y) + kLabelSize;
    // Rows lie 14 apart and stop at the area's bottom: a height of 100 has room for seven, at 9 to
    // 93, and later points get no legend entry.
    for (size_t i = 0; i < mSeries.points.size() && y <= double(area.y + area.height); ++i, y += kLabelSize + 5) {
        graphics.SetFillColor(PointColor(i));
        graphics.FillRect({legendX, y - kLabelSize + 1, kLabelSize - 1, kLabelSize - 1});
        const unistring text =
            Fit(mSeries.points[i].label + u" (" + FormatValue(mSeries.points[i].value) + u")",
                double(area.x + area.width) - legendX - kLabelSize - 3, kLabelSize);
        DrawLabel(graphics, text, {legendX + kLabelSize + 3, y}, kLabelSize, kTextColor);
    }
}
