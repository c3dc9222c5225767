/*
 * Lays out dialog items by adding a share of the dialog's growth to each edge's base position.
 * Constraints are added first, then SetClientBaseSize notes where the items stand, and
 * PositionControls can then run on each resize. Places are worked out from the base, not from the
 * last layout, so rounding does not build up. Items are moved without a repaint, which is left to
 * the caller.
 */
#include "platkit/CNSFlexConstraintList.h"

#include <algorithm>
#include <cmath>

namespace {

// The item's rectangle in its dialog's client coordinates.
RECT ItemRect(HWND dialog, HWND item) {
    RECT r{};
    ::GetWindowRect(item, &r);
    // The window rectangle comes in screen coordinates, while MoveWindow places a child by its
    // parent's client area.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(dialog, &corners[0]);
    ::ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

} // namespace

void CNSFlexConstraintList::AddConstraint(int id, CNSFlexHorizontalConstraint horizontal,
                                          CNSFlexVerticalConstraint vertical) {
    // A repeated id gets the new shares but keeps its noted base rectangle.
    for (Entry& e : mEntries)
        if (e.id == id) {
            e.horizontal = horizontal;
            e.vertical = vertical;
            return;
        }
    mEntries.push_back({id, horizontal, vertical, {}});
}

void CNSFlexConstraintList::SetClientBaseSize(int width, int height) {
    mBaseWidth = width;
    mBaseHeight = height;
    for (Entry& e : mEntries)
        if (HWND item = ::GetDlgItem(mDialog.m_hWnd, e.id)) e.base = ItemRect(mDialog.m_hWnd, item);
}

void CNSFlexConstraintList::PositionControls(int width, int height) {
    const double dx = std::max(0, width - mBaseWidth);
    const double dy = std::max(0, height - mBaseHeight);
    for (const Entry& e : mEntries) {
        HWND item = ::GetDlgItem(mDialog.m_hWnd, e.id);
        if (!item) continue;
        // An edge at 100 with share 0.5 and growth 31 moves by 15.5, rounded to 16, and lands at
        // 116.
        const auto move = [](LONG edge, double share, double growth) { return LONG(edge + std::lround(share * growth)); };
        const LONG left = move(e.base.left, e.horizontal.left, dx);
        // Keeps the width from going negative when the left edge's share outruns the right's.
        const LONG right = std::max(left, move(e.base.right, e.horizontal.right, dx));
        const LONG top = move(e.base.top, e.vertical.top, dy);
        const LONG bottom = std::max(top, move(e.base.bottom, e.vertical.bottom, dy));
        ::MoveWindow(item, left, top, right - left, bottom - top, FALSE);
    }
}
