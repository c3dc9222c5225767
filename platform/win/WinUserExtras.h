#pragma once

#include "win/WinUser.h"

// Calls and values of the window system that few parts of the program use.

/// The context-menu key.
constexpr int VK_APPS = 0x5D;
/// The last of the key messages (WM_KEYDOWN to WM_SYSDEADCHAR).
constexpr UINT WM_SYSDEADCHAR = 0x0107;
/// A dialog item's style: it starts a group (of radio buttons) of its own.
constexpr DWORD WS_GROUP = 0x00020000;

/// Whether `window` lies inside `parent`: a child, a child's child, and so on.
BOOL IsChild(HWND parent, HWND window);
/// The process-wide number of a named message, from 0xC000 on: the same name
/// (compared without regard to case) always gives the same number; 0 for no name.
UINT RegisterWindowMessageW(LPCWSTR name);

/// A window's own scroll bars (SB_HORZ, SB_VERT): the range, the page (the
/// part shown), the position, and while the user drags the thumb its place
/// (SIF_TRACKPOS), read in full as WM_VSCROLL's 16-bit position cannot hold it.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize{sizeof(SCROLLINFO)};
    UINT fMask{0};
    int nMin{0};
    int nMax{0};
    UINT nPage{0};
    int nPos{0};
    int nTrackPos{0};
};
/// Sets what the mask names; the position is kept within nMin..nMax - nPage + 1.
/// Answers the position.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
/// WM_VSCROLL and WM_HSCROLL requests, in the low word of wParam; the high word
/// holds the thumb's position for SB_THUMBTRACK and SB_THUMBPOSITION.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_ENDSCROLL = 8;
/// Presses on a window's own scroll bars.
constexpr WPARAM HTHSCROLL = 6;
constexpr WPARAM HTVSCROLL = 7;
namespace Win {
/// The user's next drag of a scroll bar's thumb (the loop DefWindowProcW runs
/// for a press on HTVSCROLL or HTHSCROLL) ends at this position: the thumb goes
/// there in a few steps, each an SB_THUMBTRACK with the track position set, then
/// SB_THUMBPOSITION at the release and SB_ENDSCROLL. Without it the press ends
/// the loop where it began.
void SetThumbDragTarget(int position);
} // namespace Win

/// Touch gestures. WM_GESTURE's lParam is a handle to the gesture's record,
/// read with GetGestureInfo and let go with CloseGestureInfoHandle.
constexpr DWORD GID_BEGIN = 1;
constexpr DWORD GID_END = 2;
constexpr DWORD GID_ZOOM = 3;
constexpr DWORD GID_PAN = 4;
constexpr DWORD GID_TWOFINGERTAP = 6;
struct POINTS {
    SHORT x{0};
    SHORT y{0};
};
struct HGESTUREINFO__;
using HGESTUREINFO = HGESTUREINFO__*;
struct GESTUREINFO {
    UINT cbSize{sizeof(GESTUREINFO)};
    DWORD dwFlags{0};
    DWORD dwID{0};
    HWND hwndTarget{nullptr};
    /// Where the gesture is, in screen pixels.
    POINTS ptsLocation{};
    DWORD dwInstanceID{0};
    DWORD dwSequenceID{0};
    /// The zoom's distance between the fingers.
    uint64_t ullArguments{0};
    UINT cbExtraArgs{0};
};
/// Copies the gesture's record; FALSE for a handle that is not open, or a
/// record whose size field is not the record's full size.
BOOL GetGestureInfo(HGESTUREINFO handle, GESTUREINFO* info);
BOOL CloseGestureInfoHandle(HGESTUREINFO handle);
namespace Win {
/// A handle to a copy of the record, as WM_GESTURE carries it for `window`.
HGESTUREINFO OpenGestureInfoHandle(HWND window, const GESTUREINFO& info);
/// Posts WM_GESTURE to the window with a handle to a copy of the record, as
/// the system delivers a gesture; the window closes the handle.
BOOL PostGesture(HWND window, const GESTUREINFO& info);
} // namespace Win

/// The state of an item an owner draws (DRAWITEMSTRUCT's itemState).
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;
