#include "layoutmode/views/PastePlacement.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {
constexpr double kStep = 9;

constexpr double kPasteLimit = 32000;

bool IsInsideLayout(CoordPoint point) {
    const double x = double(point.x), y = double(point.y);
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0 && x <= kPasteLimit && y <= kPasteLimit;
}

double ClampToLayout(double value) { return std::clamp(value, 0.0, kPasteLimit); }

bool IsZero(const CoordRect& rect) {
    return rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0;
}
} // namespace

void PastePlacement::ResetPasteOrigin() {
    const CoordRect& shared = mPasteRect;
    mAnchor = {shared.x, shared.y};
    mPasteOffset = {kStep, kStep};
    mNextPaste = {double(mAnchor.x) + kStep, double(mAnchor.y) + kStep};
    mNewSeries = false;
}

void PastePlacement::SelectionCleared() {
    mDuplicateRect = {};
    mPasteAtClick = true;
}

CoordPoint PastePlacement::ComputePasteOffset(const CoordRect& rect, CoordPoint lastClick) {
    CoordRect& shared = mPasteRect;
    // Before the first paste, and for objects other than the series', the
    // series has no place yet: it starts where the objects came from (or at
    // the click), never at the layout's corner nor where other objects went.
    const bool first = IsZero(shared) || !(shared == rect);
    if (first) shared = rect;
    if (first || mNewSeries || IsZero(mSelectionReference)) {
        mNextPaste = mPasteAtClick ? CoordPoint{double(lastClick.x) - double(shared.width) / 2,
                                                double(lastClick.y) - double(shared.height) / 2}
                                   : CoordPoint{shared.x, shared.y};
        mPasteOffset = {kStep, kStep};
    }
    // A position below 1, or none at all (a click or a restored position
    // that is no number), starts at the layout's edge; none lies beyond it.
    const auto inside = [](double value) { return std::isfinite(value) && value >= 1 ? ClampToLayout(value) : 0.0; };
    mNextPaste = {inside(double(mNextPaste.x)), inside(double(mNextPaste.y))};
    mAnchor = mNextPaste;
    const CoordPoint offset{double(mAnchor.x) - double(shared.x), double(mAnchor.y) - double(shared.y)};
    mNextPaste = {double(mAnchor.x) + double(mPasteOffset.x), double(mAnchor.y) + double(mPasteOffset.y)};
    mNewSeries = false;
    return offset;
}

CoordPoint PastePlacement::ComputeDuplicateOffset(const CoordRect& rect) {
    if (IsZero(mDuplicateRect) || mDuplicateRect.width != rect.width || mDuplicateRect.height != rect.height)
        mDuplicateRect = rect;
    CoordPoint offset{double(rect.x) - double(mDuplicateRect.x), double(rect.y) - double(mDuplicateRect.y)};
    if (offset.x == 0 && offset.y == 0) offset = {kStep, kStep};
    return offset;
}

void PastePlacement::LearnPasteOffset(CoordPoint moveStart, CoordPoint moved) {
    if (!IsInsideLayout(moveStart) || !IsInsideLayout(moved)) return;
    const double dx = double(moved.x) - double(moveStart.x), dy = double(moved.y) - double(moveStart.y);
    if (moveStart == mAnchor) {
        // The copies just pasted were put right: the series keeps the correction.
        mPasteOffset = {double(mPasteOffset.x) + dx, double(mPasteOffset.y) + dy};
        mNextPaste = {ClampToLayout(double(moved.x) + double(mPasteOffset.x)),
                      ClampToLayout(double(moved.y) + double(mPasteOffset.y))};
    } else {
        mNextPaste = {ClampToLayout(double(mAnchor.x) + 2 * dx + kStep), ClampToLayout(double(mAnchor.y) + 2 * dy + kStep)};
        mPasteOffset = {dx < 1 ? kStep : dx, dy < 1 ? kStep : dy};
    }
    mNewSeries = false;
}
