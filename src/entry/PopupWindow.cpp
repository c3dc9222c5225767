/*
 * Works out screen rectangles for drop-down windows: one function cuts a rectangle to the main
 * frame's client area, the other places a window beside its anchor. Both compute from their
 * arguments and keep no state.
 */
#include "entry/PopupWindow.h"

#include "win/AfxApp.h"
#include "win/AfxFrameWnd.h"

#include <algorithm>

RECT ClipToMainClientArea(const RECT& screenRect) {
    const auto* frame = dynamic_cast<const CMDIFrameWnd*>(AfxGetMainWnd());
    RECT client{};
    if (!frame || !frame->m_hWndMDIClient || !GetWindowRect(frame->m_hWndMDIClient, &client)) return screenRect;
    RECT clipped{std::max(screenRect.left, client.left), std::max(screenRect.top, client.top),
                 std::min(screenRect.right, client.right), std::min(screenRect.bottom, client.bottom)};
    // Rectangles that do not overlap make the edges cross; collapsing them gives an empty
    // rectangle instead of a negative width or height.
    if (clipped.right < clipped.left) clipped.right = clipped.left;
    if (clipped.bottom < clipped.top) clipped.bottom = clipped.top;
    return clipped;
}

RECT ComputePlacement(const RECT& window, const RECT& area, const RECT& anchor, int32_t justification,
                      int32_t overhang, int32_t gap) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG anchorWidth = anchor.right - anchor.left;
    const LONG anchorHeight = anchor.bottom - anchor.top;
    LONG left = anchor.left - overhang;
    if (justification == 3)
        left = anchor.right - width + overhang;
    else if (justification == 2)
        left = anchor.left + (anchorWidth - width) / 2;
    LONG top = anchor.bottom + gap;
    if (top + height > area.bottom) {
        // Moves from below the anchor to above it with the same gap: anchor 100 to 120, gap 2 and
        // height 50 give 122 - 74 = 48, so the bottom lands at 98.
        top -= height + anchorHeight + 2 * gap;
        if (top < area.top) top = area.top;
    }
    if (left < area.left)
        left = area.left;
    else if (left + width > area.right)
        left = area.right - width;
    return RECT{left, top, left + width, top + height};
}
