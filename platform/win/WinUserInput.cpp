// Painting requests, placement by SetWindowPos, point mapping, the mouse
// capture and leave tracking, the cursor position, the performance counter and
// the double-click time.

#include "headless/Clock.h"
#include "win/WinMenu.h"
#include "win/WinUserExtras.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

using namespace Win::Detail;

namespace {
constexpr UINT kDefaultDoubleClickMs = 500;
// The steps of a border drag, as the mouse reports it moving.
constexpr int kBorderDragSteps = 3;

// The size is that of the whole window, borders included, since RunSizeMoveLoop compares it with
// what GetWindowRect reports.
struct DragSize {
    int cx;
    int cy;
};
// Holds a value from SetBorderDragTarget until the next RunSizeMoveLoop takes it, so one call
// steers one drag; a second call before that replaces the first.
std::optional<DragSize> sBorderDragTarget;
// The steps of a thumb drag, as the mouse reports it moving.
constexpr int kThumbDragSteps = 4;
std::optional<int> sThumbDragTarget;

// Keyed by window and bar. An entry first appears when SetScrollInfo succeeds, and GetScrollInfo
// looks it up without creating one, so a bar that was never set stays distinguishable from one at
// zero.
std::map<std::pair<HWND, int>, SCROLLINFO>& ScrollBars() {
    static std::map<std::pair<HWND, int>, SCROLLINFO> bars;
    return bars;
}

std::map<HWND, HMENU>& SystemMenus() {
    static std::map<HWND, HMENU> menus;
    return menus;
}
} // namespace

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
    // With an update rectangle of (0,0)-(100,100), validating (0,0)-(100,30) moves its top to 30.
    // A band across the middle, such as (0,40)-(100,60), would leave two pieces, so nothing is
    // taken off and the call still answers TRUE.
    const bool spansX = rect->left <= update.left && rect->right >= update.right;
    const bool spansY = rect->top <= update.top && rect->bottom >= update.bottom;
    // The second half of each test demands a real overlap. Without it, a rectangle lying wholly
    // outside would move the side outwards and enlarge the update area.
    if (spansX && rect->top <= update.top && rect->bottom > update.top)
        update.top = rect->bottom;
    else if (spansX && rect->bottom >= update.bottom && rect->top < update.bottom)
        update.bottom = rect->top;
    else if (spansY && rect->left <= update.left && rect->right > update.left)
        update.left = rect->right;
    else if (spansY && rect->right >= update.right && rect->left < update.right)
        update.right = rect->left;
    // An area without width or height is kept as all zeros, the same form a full validation
    // leaves.
    if (update.right <= update.left || update.bottom <= update.top) update = RECT{};
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void*, UINT flags) {
    Window* w = Find(window);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    // The list is copied before UpdateWindow, because painting runs the window's own code, which
    // may create or destroy children. Neither w nor its list is touched after that point.
    std::vector<HWND> children = (flags & RDW_ALLCHILDREN) ? w->children : std::vector<HWND>{};
    if (flags & RDW_UPDATENOW) UpdateWindow(window);
    // Children are redrawn whole, as the rectangle is in the parent's coordinates. One destroyed
    // meanwhile fails its own Find and is passed over.
    for (HWND child : children)
        RedrawWindow(child, nullptr, nullptr, flags & (RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW));
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (!Find(window)) return FALSE;
    WINDOWPOS position{window, insertAfter, x, y, width, height, flags};
    // The window may rewrite the proposed placement through this pointer, which is why the flags
    // are read back from it and the later steps use the structure rather than the arguments.
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    // Each message may destroy the window, so its existence is checked again before anything else
    // is done to it.
    if (!Find(window, false)) return FALSE;
    flags = position.flags;
    if (!(flags & SWP_NOZORDER) && position.hwndInsertAfter != window) PlaceAfter(window, position.hwndInsertAfter);
    RECT r{};
    GetWindowRect(window, &r);
    POINT origin{r.left, r.top};
    // GetWindowRect answers in screen pixels, but a child is placed in its parent's client area. A
    // child at screen (130,90) whose parent's client area starts at (100,50) has the origin
    // (30,40).
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
    // Whatever the flags say to leave alone is filled in with the present value, so that the
    // message and MoveWindow below both get a complete placement.
    position.x = (flags & SWP_NOMOVE) ? origin.x : position.x;
    position.y = (flags & SWP_NOMOVE) ? origin.y : position.y;
    position.cx = (flags & SWP_NOSIZE) ? r.right - r.left : position.cx;
    position.cy = (flags & SWP_NOSIZE) ? r.bottom - r.top : position.cy;
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    if (!Find(window, false)) return FALSE;
    return MoveWindow(window, position.x, position.y, position.cx, position.cy,
                      (flags & SWP_NOCOPYBITS) ? FALSE : TRUE);
}

// The menu is built on first request and the same handle is returned afterwards, so a caller's
// changes to it last. With revert set the old handle is destroyed, and must not be used again, and
// a fresh standard menu is returned.
HMENU GetSystemMenu(HWND window, BOOL revert) {
    if (!Find(window)) return nullptr;
    HMENU& menu = SystemMenus()[window];
    if (menu && revert) {
        DestroyMenu(menu);
        menu = nullptr;
    }
    if (menu) return menu;
    menu = CreatePopupMenu();
    struct Item {
        UINT command;
        const char16_t* text;
    };
    constexpr Item kItems[] = {{SC_RESTORE, u"&Restore"},   {SC_MOVE, u"&Move"},
                               {SC_SIZE, u"&Size"},         {SC_MINIMIZE, u"Mi&nimize"},
                               {SC_MAXIMIZE, u"Ma&ximize"}, {SC_CLOSE, u"&Close"},
                               {SC_NEXTWINDOW, u"Nex&t"}};
    for (const Item& item : kItems)
        AppendMenuW(menu, MF_STRING, item.command, item.text);
    return menu;
}

void Win::SetBorderDragTarget(int width, int height) {
    sBorderDragTarget = DragSize{width, height};
}

// Merges the masked fields into the kept record, then brings the positions back into range. Bad
// arguments answer 0, which can also be a genuine position.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
    if (!info || !Find(window) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    SCROLLINFO& kept = ScrollBars()[{window, bar}];
    if (info->fMask & SIF_RANGE) {
        kept.nMin = info->nMin;
        // The maximum is never kept below the minimum, as the clamping below needs its bounds in
        // order.
        kept.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) kept.nPage = info->nPage;
    if (info->fMask & SIF_POS) kept.nPos = info->nPos;
    // The last position still shows a full page: a range of 0 to 99 with a page of 20 stops at 80.
    // A page of 0 counts as 1, giving 99, and a page larger than the range leaves only nMin.
    const int highest = std::max(kept.nMin, kept.nMax - std::max(int(kept.nPage), 1) + 1);
    // This runs even when no position was passed, since a smaller range or larger page can strand
    // the old one: at position 80, a page growing from 20 to 50 pulls it back to 50.
    kept.nPos = std::clamp(kept.nPos, kept.nMin, highest);
    kept.nTrackPos = std::clamp(kept.nTrackPos, kept.nMin, highest);
    return kept.nPos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    if (!info || !Find(window)) return FALSE;
    const auto found = ScrollBars().find({window, bar});
    if (found == ScrollBars().end()) return FALSE;
    const UINT mask = info->fMask;
    const SCROLLINFO& kept = found->second;
    if (mask & SIF_RANGE) {
        info->nMin = kept.nMin;
        info->nMax = kept.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = kept.nPage;
    if (mask & SIF_POS) info->nPos = kept.nPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = kept.nTrackPos;
    return TRUE;
}

void Win::SetThumbDragTarget(int position) {
    sThumbDragTarget = position;
}

namespace Win::Detail {

// The modal loop of the user's drag of a scroll bar's thumb: the window gets
// the thumb's place at each step of the mouse, the final place at the
// release, and the end of the scroll.
void RunThumbDragLoop(HWND window, int bar) {
    // Taken before the early return below, so a target meant for a window without this scroll bar
    // cannot steer a later drag.
    const std::optional<int> target = std::exchange(sThumbDragTarget, std::nullopt);
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info)) return;
    const int highest = std::max(info.nMin, info.nMax - std::max(int(info.nPage), 1) + 1);
    const int start = info.nPos;
    const int end = target ? std::clamp(*target, info.nMin, highest) : start;
    // The full position is stored before the message goes out, because the message has room for 16
    // bits only: 70000 arrives as 4464, while GetScrollInfo with SIF_TRACKPOS gives 70000. The
    // position itself is left for the window to set.
    const auto send = [&](WORD code, int position) {
        ScrollBars()[{window, bar}].nTrackPos = position;
        SendMessageW(window, message, WPARAM((uint32_t(uint16_t(position)) << 16) | code), 0);
    };
    // Steps are measured from the start saved above, so a handler that moves the bar does not
    // shift them. From 10 to 50 they are 20, 30, 40 and 50; multiplying before dividing makes the
    // last one exact.
    for (int step = 1; step <= kThumbDragSteps && Find(window, false); ++step)
        send(SB_THUMBTRACK, start + (end - start) * step / kThumbDragSteps);
    if (Find(window, false)) send(SB_THUMBPOSITION, end);
    if (Find(window, false)) SendMessageW(window, message, SB_ENDSCROLL, 0);
}

// The modal loop of the user's drag of a window's border: the window hears
// that the loop begins, gets each step of the size as the mouse moves, and
// hears that it ends.
void RunSizeMoveLoop(HWND window) {
    const std::optional<DragSize> target = std::exchange(sBorderDragTarget, std::nullopt);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    RECT r{};
    if (target && GetWindowRect(window, &r)) {
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        // The border stops where the desktop stops any window growing, and
        // where the window says it may shrink or grow no further.
        MINMAXINFO limits{};
        // These are starting limits, which the window may overwrite while handling the message.
        limits.ptMinTrackSize = {1, 1};
        limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // The lower bound is at least 1 and the upper at least the lower, since std::clamp is
        // undefined for reversed bounds. If a window answers a minimum of 200 and a maximum of
        // 150, the width becomes 200.
        const int targetWidth =
            std::clamp<int>(target->cx, std::max<int>(1, limits.ptMinTrackSize.x),
                            std::max<int>(std::max<int>(1, limits.ptMinTrackSize.x), limits.ptMaxTrackSize.x));
        const int targetHeight =
            std::clamp<int>(target->cy, std::max<int>(1, limits.ptMinTrackSize.y),
                            std::max<int>(std::max<int>(1, limits.ptMinTrackSize.y), limits.ptMaxTrackSize.y));
        // A width going from 300 to 400 passes through 333 and 366. The loop stops if a handler
        // destroys the window.
        for (int step = 1; step <= kBorderDragSteps && Find(window, false); ++step) {
            const int w = width + (targetWidth - width) * step / kBorderDragSteps;
            const int h = height + (targetHeight - height) * step / kBorderDragSteps;
            SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (Find(window, false)) SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace Win::Detail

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

// Only records the place and posts no mouse message. The next mouse message PeekMessageW removes
// from the queue overwrites it.
BOOL SetCursorPos(int x, int y) {
    System().cursor = POINT{x, y};
    return TRUE;
}

// A window that does not exist leaves the capture as it was, while null releases it. The previous
// holder is read through GetCapture, so one already destroyed is reported as null.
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

// Only sets or clears a mark on the window; PointerMovedTo reads it when the pointer goes
// elsewhere, clears it and posts WM_MOUSELEAVE. A window must therefore ask again after each
// leave.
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
    // Derived from the program's clock, so the count moves in whole milliseconds and jumps ahead
    // when GetMessageW advances that clock.
    count->QuadPart = Testing::Clock::GetMilliseconds() * (kPerformanceFrequency / 1000);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

// A stored 0 means no time has been chosen, so SetDoubleClickTime(0) brings back the default.
UINT GetDoubleClickTime() {
    const UINT ms = System().doubleClickMs;
    return ms ? ms : kDefaultDoubleClickMs;
}

BOOL SetDoubleClickTime(UINT ms) {
    System().doubleClickMs = ms;
    return TRUE;
}
