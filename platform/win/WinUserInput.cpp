// Painting requests, placement by SetWindowPos, point mapping, the mouse
// capture and leave tracking, the cursor position, the performance counter and
// the double-click time.

#include "testing/Clock.h"
#include "win/WinUserState.h"

#include <algorithm>

using namespace Win::Detail;

namespace {
constexpr UINT kDefaultDoubleClickMs = 500;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Window* w = Find(window);
    if (!w) return FALSE;
    RECT& update = w->updateRect;
    // A rectangle rather than a region: only what covers the update rectangle
    // along a whole side can be taken off it.
    if (!rect || (rect->left <= update.left && rect->top <= update.top && rect->right >= update.right &&
                  rect->bottom >= update.bottom)) {
        update = RECT{};
        return TRUE;
    }
    const bool spansX = rect->left <= update.left && rect->right >= update.right;
    const bool spansY = rect->top <= update.top && rect->bottom >= update.bottom;
    if (spansX && rect->top <= update.top && rect->bottom > update.top)
        update.top = rect->bottom;
    else if (spansX && rect->bottom >= update.bottom && rect->top < update.bottom)
        update.bottom = rect->top;
    else if (spansY && rect->left <= update.left && rect->right > update.left)
        update.left = rect->right;
    else if (spansY && rect->right >= update.right && rect->left < update.right)
        update.right = rect->left;
    if (update.right <= update.left || update.bottom <= update.top) update = RECT{};
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void*, UINT flags) {
    Window* w = Find(window);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    std::vector<HWND> children = (flags & RDW_ALLCHILDREN) ? w->children : std::vector<HWND>{};
    if (flags & RDW_UPDATENOW) UpdateWindow(window);
    for (HWND child : children)
        RedrawWindow(child, nullptr, nullptr, flags & (RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW));
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    RECT r{};
    if (!Find(window)) return FALSE;
    if (!(flags & SWP_NOZORDER) && insertAfter != window) PlaceAfter(window, insertAfter);
    GetWindowRect(window, &r);
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
    if (flags & SWP_NOMOVE) {
        x = origin.x;
        y = origin.y;
    }
    if (flags & SWP_NOSIZE) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    return MoveWindow(window, x, y, width, height, (flags & SWP_NOCOPYBITS) ? FALSE : TRUE);
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!point || !Find(window)) return FALSE;
    MapWindowPoints(nullptr, window, point, 1);
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    if (!point || !Find(window)) return FALSE;
    MapWindowPoints(window, nullptr, point, 1);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = System().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    System().cursor = POINT{x, y};
    return TRUE;
}

HWND SetCapture(HWND window) {
    WindowSystem& s = System();
    const HWND previous = GetCapture();
    if (window && !Find(window)) return previous;
    s.capture = window;
    return previous;
}

BOOL ReleaseCapture() {
    System().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    WindowSystem& s = System();
    if (s.capture && !Find(s.capture, false)) s.capture = nullptr;
    return s.capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (!request || request->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    Window* w = Find(request->hwndTrack);
    if (!w) return FALSE;
    if (request->dwFlags & TME_LEAVE) w->trackingLeave = !(request->dwFlags & TME_CANCEL);
    return TRUE;
}

BOOL IsTrackingMouseLeave(HWND window) {
    const Window* w = Find(window, false);
    return w && w->trackingLeave;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = Testing::Clock::GetMilliseconds() * (kPerformanceFrequency / 1000);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

UINT GetDoubleClickTime() {
    const UINT ms = System().doubleClickMs;
    return ms ? ms : kDefaultDoubleClickMs;
}

BOOL SetDoubleClickTime(UINT ms) {
    System().doubleClickMs = ms;
    return TRUE;
}
