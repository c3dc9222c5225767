/*
 * Paints the marks of a drag over the layout. DrawView takes the marks from its source, which it
 * does not own, and hands each one to the static DrawMark with the current scale. There the kind
 * picks the shape: 0 and 1 are dashed alignment lines, 2 and 4 horizontal measures, 3 and 5
 * vertical ones. Stroke width is divided by the scale, while bar, gap and arrowhead lengths are in
 * layout units and grow with the zoom.
 */
#include "layoutmode/views/DynamicGuideLayer.h"

#include "viewkit/IGraphics.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;

void DynamicGuideLayer::DrawView(IGraphics& graphics, const CoordRect&) {
    if (!mSource) return;
    // A copy: drawing must not meet a list that changes under it.
    const std::vector<GuideMark> marks = mSource->GetGuideMarks();
    if (marks.empty()) return;
    graphics.SaveState();
    graphics.SetAntiAlias(true);
    const double scale = GetScaleToTopLevel().width;
    for (const GuideMark& mark : marks)
        DrawMark(graphics, mark, scale);
    graphics.RestoreState();
}

void DynamicGuideLayer::DrawMark(IGraphics& graphics, const GuideMark& mark, double s) {
    graphics.SetStrokeColor(kMarkColor);
    graphics.SetStrokeWidth(s > 0 ? 1 / s : 1);
    // Every coordinate on a device pixel's middle.
    const auto pixel = [s](double v) { return s > 0 ? (std::round(v * s) + 0.5) / s : v; };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        graphics.StrokeLine({x1, y1}, {x2, y2});
    };
    const double x1 = mark.p1.x, y1 = mark.p1.y, x2 = mark.p2.x, y2 = mark.p2.y;
    switch (mark.kind) {
    case 0:
    case 1: {
        // Along the line, a dash through the middle of each aligned object.
        const bool vertical = mark.kind == 1;
        const double across = pixel(vertical ? x1 : y1);
        const double end = vertical ? y2 : x2;
        const auto segment = [&](double from, double to) {
            if (vertical)
                line(across, from, across, to);
            else
                line(from, across, to, across);
        };
        double start = vertical ? y1 : x1;
        // Sorted copy, because the loop walks from p1 towards p2 and `start` must advance. A line
        // from 0 to 100 with a tick at 50 gives 0 to 38, 42 to 58 and 62 to 100: a dash of 16 with
        // a gap of 4 on each side. The piece before a tick is left out when the tick lies within
        // 12 of `start`.
        std::vector<Quarn::Coord> ticks = mark.ticks;
        std::sort(ticks.begin(), ticks.end());
        for (const Quarn::Coord& tick : ticks) {
            const double t = tick;
            if (t - 12 > start) segment(start, t - 12);
            segment(t - 8, std::min(t + 8, end));
            start = std::min(t + 12, end);
        }
        segment(start, end);
        break;
    }
    case 2:
    case 4: {
        const double ax = pixel(x1), ay = pixel(y1), bx = pixel(x2), by = pixel(y2);
        if (mark.kind == 2) {
            line(ax, ay - 8, ax, ay + 8);
            line(bx, by - 8, bx, by + 8);
        } else {
            // Spacing marks replace the end bars with lines from p3 and p4 that run 8 units past
            // the measure.
            line(pixel(mark.p3.x), pixel(mark.p3.y), ax, ay + 8);
            line(pixel(mark.p4.x), pixel(mark.p4.y), bx, by + 8);
        }
        line(ax, ay, bx, by);
        // Each head reaches 7 units inwards, so two need 14 to fit without crossing. With ends at
        // 10 and 40 the strokes start at 17 and 33, which expects p1 to be the left end.
        if (std::abs(bx - ax) > kArrowheadLength) {
            for (const double d : {-2.0, 2.0}) {
                line(ax + 7, ay + d, ax, ay);
                line(bx - 7, by + d, bx, by);
            }
        }
        break;
    }
    case 3:
    case 5: {
        const double ax = pixel(x1), ay = pixel(y1), bx = pixel(x2), by = pixel(y2);
        if (mark.kind == 3) {
            line(ax - 8, ay, ax + 8, ay);
            line(bx - 8, by, bx + 8, by);
        } else {
            line(pixel(mark.p3.x), pixel(mark.p3.y), ax + 8, ay);
            line(pixel(mark.p4.x), pixel(mark.p4.y), bx + 8, by);
        }
        line(ax, ay, bx, by);
        // As above but turned: p1 is expected to be the upper end.
        if (std::abs(by - ay) > kArrowheadLength) {
            for (const double d : {-2.0, 2.0}) {
                line(ax + d, ay + 7, ax, ay);
                line(bx + d, by - 7, bx, by);
            }
        }
        break;
    }
    default:
        break;
    }
}
