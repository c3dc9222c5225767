#include "layout/objects/DotLayoutObjectView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Quarn::Coord;

Coord DotLayoutObjectView::DotRowStart(Coord available, size_t count, Coord step) {
    const double row = double(count) * double(step);
    return double(available) >= row ? (double(available) - row) / 2 : 0.0;
}

bool DotLayoutObjectView::DotDragBegins(Coord dx, size_t count, bool locked) {
    return std::abs(dx.AsInt()) > kDragThreshold && count >= 2 && !locked;
}

size_t DotLayoutObjectView::DotDragIndex(size_t start, Coord dx, Coord step, size_t count) {
    if (count == 0) return 0;
    if (double(step) <= 0) return std::min(start, count - 1);
    // std::round takes halves away from zero.
    const double moved = double(start) + std::round(double(dx) / double(step));
    return size_t(std::clamp(moved, 0.0, double(count - 1)));
}

std::optional<size_t> DotLayoutObjectView::SwipeTarget(size_t front, size_t count, bool forward) {
    if (forward) return front + 1 < count ? std::optional<size_t>(front + 1) : std::nullopt;
    return front > 0 && front <= count ? std::optional<size_t>(front - 1) : std::nullopt;
}
