#pragma once

// The window system: one list of windows, their messages, the message queue and
// timers. Windows are records in one process-wide list; nothing is drawn. Messages
// sent are delivered at once; messages posted wait in the one queue of the UI
// thread, and timers become WM_TIMER messages when the injected clock reaches
// them. Waiting for a message never sleeps: it moves the clock to the next timer.
//
// What a caller can rely on beyond the calls' Win32 meaning:
// - Everything runs on the UI thread, except PostMessageW and PostThreadMessageW,
//   which any thread may call; the pump sees such a message at its next look.
// - Window handles are never reused within a run: a destroyed window's handle
//   stays dead (IsWindow FALSE; every call fails harmlessly, with
//   ERROR_INVALID_WINDOW_HANDLE where Win32 sets an error).
// - A window has no frame: its client area is the whole window. Rectangles are
//   kept in screen coordinates for top-level windows and in the parent's client
//   coordinates for children (as MoveWindow takes them); GetWindowRect always
//   answers in screen coordinates.
// - CW_USEDEFAULT places a top-level window at (kDefaultWindowLeft,
//   kDefaultWindowTop) and gives it three quarters of the screen's width and
//   height; for a child or pop-up window it means 0.
// - Z-order: a new top-level window goes to the top, a new child below its
//   siblings (so GW_CHILD is the first child made). Activating a top-level
//   window (ShowWindow with an activating command, SetActiveWindow,
//   SetForegroundWindow, BringWindowToTop) puts it on top and makes it the
//   active and foreground window, and gives it the focus unless the focus is
//   already inside it. When the active window is hidden or destroyed, its owner
//   (when visible and enabled), else the topmost visible top-level window, else
//   none becomes active. Focus and activation send no messages.
// - A minimised window keeps its rectangle; a maximised one covers the screen
//   (top-level) or its parent (child) and gets its old rectangle back when
//   restored. ShowWindow sends WM_SHOWWINDOW when the visibility changes and
//   WM_SIZE (SIZE_*) when the state changes.
// - Classes are process-wide (the instance handle is not part of a class's
//   name); "MDIClient" is a system class that exists from the start, and a class
//   the program registers under a system class's name hides it, as in Win32.

#include "win/WinKeyState.h"
#include "win/WinTypes.h"

#include <cstdint>

using UINT = unsigned int;
using INT = int;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = WORD;
using HRESULT = LONG;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HANDLE = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct POINT {
    LONG x{0};
    LONG y{0};
};
struct SIZE {
    LONG cx{0};
    LONG cy{0};
};
struct RECT {
    LONG left{0};
    LONG top{0};
    LONG right{0};
    LONG bottom{0};
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

struct MSG {
    HWND hwnd{nullptr};
    UINT message{0};
    WPARAM wParam{0};
    LPARAM lParam{0};
    DWORD time{0};
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXW {
    UINT cbSize{sizeof(WNDCLASSEXW)};
    UINT style{0};
    WNDPROC lpfnWndProc{nullptr};
    int cbClsExtra{0};
    int cbWndExtra{0};
    HINSTANCE hInstance{nullptr};
    HICON hIcon{nullptr};
    HCURSOR hCursor{nullptr};
    HBRUSH hbrBackground{nullptr};
    LPCWSTR lpszMenuName{nullptr};
    LPCWSTR lpszClassName{nullptr};
    HICON hIconSm{nullptr};
};

struct CREATESTRUCTW {
    void* lpCreateParams{nullptr};
    HINSTANCE hInstance{nullptr};
    HMENU hMenu{nullptr};
    HWND hwndParent{nullptr};
    int cy{0};
    int cx{0};
    int y{0};
    int x{0};
    LONG style{0};
    LPCWSTR lpszName{nullptr};
    LPCWSTR lpszClass{nullptr};
    DWORD dwExStyle{0};
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct COPYDATASTRUCT {
    uintptr_t dwData{0};
    DWORD cbData{0};
    void* lpData{nullptr};
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
/// The window's icon: wParam ICON_SMALL or ICON_BIG, lParam the icon, which
/// here is a 32-bit DIB section (CreateDIBSection) that the caller keeps;
/// WM_SETICON answers the icon it replaces, WM_GETICON the one kept.
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// The system commands of a window's system menu (WM_SYSCOMMAND).
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_NEXTWINDOW = 0xF040;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
// Painting, the mouse and the view host's other messages.
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_GESTURE = 0x0119;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
/// The wheel turned sideways (tilted, or a touchpad's sideways stroke): the
/// high word of wParam is the turn, positive towards the right.
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Mouse-message wParam bits and the drag key state.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_ALT = 0x0020;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
/// Extended style: the window has a button of its own on the task bar.
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
/// Extended style: a palette, a small window that stays beside the one it
/// serves and never takes the task bar.
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
/// An edit window whose text is a password: its text is wiped from memory when
/// replaced and when the window goes.
constexpr DWORD ES_PASSWORD = 0x00000020;
/// An edit window of several lines: laid out, it takes the dialog's spare height.
constexpr DWORD ES_MULTILINE = 0x00000004;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// Window data indexes.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;

// Relations for GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// PeekMessage options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// MessageBox styles and answers.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
/// A maximised window's client area on the primary screen.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// The error codes of the window system and the process (GetLastError).
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Error modes.
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;

// Edit control messages.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;

// Virtual keys the program tests, beside the mouse buttons and modifiers of
// WinKeyState.h.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_DELETE = 0x2E;

// Where CW_USEDEFAULT puts a top-level window.
constexpr int kDefaultWindowLeft = 32;
constexpr int kDefaultWindowTop = 32;

// Windows and classes.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);
/// Sends WM_NCCREATE, then WM_CREATE, each with a CREATESTRUCTW whose
/// lpCreateParams is `param`; a refused WM_NCCREATE (FALSE) gives the window only
/// WM_NCDESTROY, a WM_CREATE answered -1 destroys it in full; both return null.
/// The title is set before WM_NCCREATE. WS_VISIBLE shows the window once it is
/// made (it is hidden during WM_CREATE). A parent without WS_CHILD makes an owned
/// top-level window, owned by the parent's top-level window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
/// Owned windows are destroyed first, whole; then WM_DESTROY goes to the window
/// and then to its children (parent first), and WM_NCDESTROY to the children and
/// last to the window. The windows' timers go; messages posted to them are
/// dropped when their turn comes. The window stays valid until its WM_NCDESTROY;
/// destroying it again meanwhile (or one of its children) does nothing and gives FALSE.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
int GetClassNameW(HWND window, LPWSTR buffer, int maxCount);
/// Sends WM_SETTEXT; DefWindowProcW keeps the text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
/// Reads the kept text (no WM_GETTEXT is sent).
int GetWindowTextW(HWND window, LPWSTR buffer, int maxCount);
int GetWindowTextLengthW(HWND window);
/// GWL_STYLE, GWL_EXSTYLE, GWLP_WNDPROC (replacing it subclasses the window),
/// GWLP_ID, GWLP_USERDATA, and byte offsets into the class's cbWndExtra bytes.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND window, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);

// Showing, placing and activating.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
/// Sends WM_PAINT when the update rectangle is not empty.
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
/// Converts points from one window's client coordinates to another's (null: the
/// screen). Answers the horizontal offset in its low word and the vertical one
/// in its high word, as Win32 does; 0 on failure.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

struct WINDOWPLACEMENT {
    UINT length{0};
    UINT flags{0};
    UINT showCmd{0};
    POINT ptMinPosition{};
    POINT ptMaxPosition{};
    RECT rcNormalPosition{};
};
/// The show state and the normal (restored) rectangle, in the parent's client
/// coordinates. `length` must be sizeof(WINDOWPLACEMENT).
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
/// Makes `rcNormalPosition` the window's normal rectangle (where a restore puts
/// it, and where it stands now when it is neither minimized nor maximized),
/// then shows it by `showCmd` as ShowWindow does. `length` must be
/// sizeof(WINDOWPLACEMENT); an unknown show command is refused.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
/// Adds the rectangle (client coordinates; null: the whole client area), cut to
/// the client area, to the window's update rectangle. No WM_PAINT follows on
/// its own: UpdateWindow and RedrawWindow with RDW_UPDATENOW send it.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/// The update rectangle; FALSE when it is empty.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
/// Clears the rectangle (null: everything) from the update rectangle.
BOOL ValidateRect(HWND window, const RECT* rect);
/// RDW_INVALIDATE adds the rectangle (null: the client area) to the update
/// rectangle, RDW_UPDATENOW then paints as UpdateWindow does; RDW_ALLCHILDREN
/// does the same to every child.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
/// Offers the change to the window (WM_WINDOWPOSCHANGING), then places it in the
/// z-order unless SWP_NOZORDER, moves and sizes it as MoveWindow does unless
/// SWP_NOMOVE or SWP_NOSIZE, and tells it (WM_WINDOWPOSCHANGED).
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
/// Where SetWindowPos puts a window in the z-order (besides after a sibling).
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(uintptr_t{1});
constexpr UINT SWP_NOCOPYBITS = 0x0100;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
/// The deepest visible, enabled window whose rectangle holds the point (screen
/// coordinates), searching top-level windows and then children in z-order;
/// none when no window is there.
HWND WindowFromPoint(POINT point);
/// The mouse position in screen coordinates; there is no mouse, so it is where
/// the last SetCursorPos or the last mouse message taken from the queue put it
/// ((0, 0) at first).
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
/// The mouse capture: one window or none. No messages are sent.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
/// Leave tracking: the request is kept for the window until WM_MOUSELEAVE
/// would end it; with no mouse nothing ever sends it on its own.
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD cbSize{sizeof(TRACKMOUSEEVENT)};
    DWORD dwFlags{0};
    HWND hwndTrack{nullptr};
    DWORD dwHoverTime{0};
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);
/// Whether leave tracking is requested for the window.
BOOL IsTrackingMouseLeave(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
/// Gives the keyboard to the window: WM_KILLFOCUS (with the new window) to the
/// one that had it, then WM_SETFOCUS (with the old one) to the new one while it
/// still has it. The window that had it, or null.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND window);
int GetSystemMetrics(int index);
/// The screen's dots per inch (96 at 100 percent).
UINT GetDpiForSystem();

// Messages.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
/// Looks, in this order, at: posted messages (the first that passes the filter,
/// in posting order), the quit flag of PostQuitMessage (whatever the filter),
/// then timers that are due (the earliest first; a timer that fell due several
/// times gives one WM_TIMER and is set again from now when its message is
/// removed). A window filter of (HWND)-1 takes thread messages only; 0, 0 as
/// the range takes every message.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOption);
/// Waits for the next message: with nothing queued, the clock moves on to the
/// next timer, or to the next callback registered on the clock when that comes
/// sooner (it may post something). With nothing queued, no timer and no clock
/// callback the wait could never end: it returns 0 as if WM_QUIT had come, and
/// says so on stderr.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
/// A key-down of a letter, digit, Space, Return, Tab, Escape or Backspace posts
/// its WM_CHAR (letters follow Shift and Caps Lock; digits ignore Shift).
BOOL TranslateMessage(const MSG* msg);
/// A WM_TIMER whose lParam is the TIMERPROC of a live timer calls that procedure.
LRESULT DispatchMessageW(const MSG* msg);
/// No dialog takes keyboard messages yet: always FALSE.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
/// WM_NCCREATE gives TRUE, WM_CLOSE destroys the window, WM_SETTEXT keeps the
/// text, WM_GETTEXT copies it, WM_SETICON and WM_GETICON keep and answer the
/// icons, WM_PAINT validates the window; everything else gives 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetMessageTime();
/// The system's thread id. The UI thread, whose queue the pump reads, is the
/// process's main thread: PostThreadMessageW takes its id only.
DWORD GetCurrentThreadId();

// Timers, on the injected clock. They are not callbacks on the clock: the pump
// compares them with the clock when it looks for a message.
/// A timer is due `elapseMs` (at least 10) after it was set, then again that long
/// after each WM_TIMER taken from the queue. The same (window, id) replaces the
/// timer; with no window the result is a new id (or `id` when it names a timer
/// of no window that exists).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);
DWORD GetTickCount();
void Sleep(DWORD ms);
/// The performance counter runs on the same clock: kPerformanceFrequency counts
/// to the second.
union LARGE_INTEGER {
    int64_t QuadPart;
};
constexpr int64_t kPerformanceFrequency = 10'000'000;
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
/// The longest time between the clicks of a double click, in milliseconds (500
/// at first); setting 0 puts the default back.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// The process.
/// The command line set by the program's entry (Win::SetCommandLine); empty until then.
LPWSTR GetCommandLineW();
/// The program's own instance for a null name; any other name gives null.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
/// The program's path (Win::SetModuleFileName) for null or the program's
/// instance, a loaded module's path for its handle. A buffer too small gets
/// size - 1 characters and a NUL; the result is then `size`, with
/// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
/// The full path of a file name: a relative name is read from the process's
/// working folder; "." and ".." components are resolved by their text, and
/// whether the file exists is not asked. The result is the length copied; for a
/// buffer too small, the size it needs (with its NUL) and nothing copied; 0 with
/// the last error when there is no name or no working folder. `filePart`, when
/// given, points at the last component in the buffer.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
/// Loads a resource module of the program's own format (the language folder's
/// "OVRsrc.DLL"); any other file fails with a null handle (ERROR_BAD_EXE_FORMAT;
/// ERROR_MOD_NOT_FOUND when there is no file). Loading a file again gives the
/// same handle, counted; FreeLibrary lets it go with the last count.
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
/// A text of the module's string table, cut to maxCount - 1 characters and a NUL;
/// the result is the number of characters copied, 0 when there is no such text
/// (or maxCount is 0: the read-only pointer form is not offered).
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount);
UINT SetErrorMode(UINT mode);
UINT GetErrorMode();
DWORD GetLastError();
void SetLastError(DWORD error);
/// Answered by the scripted user (an alert, number 0, titled with the caption);
/// the default answer is the first button, or the one MB_DEFBUTTON2/3 names.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
HANDLE GetCurrentProcess();
/// Only the current process can be ended: through Win::SetTerminateHook's hook.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// The main frame's system messages and what they carry.
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
constexpr UINT WM_COMMANDHELP = 0x0365;
/// Hit-test codes (WM_NCHITTEST's answer, a non-client click's wParam). The
/// windows have no frame: DefWindowProcW answers HTCLIENT wherever the point is.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr WPARAM HTSYSMENU = 3;
constexpr WPARAM HTMENU = 5;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTCLOSE = 20;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
/// What WM_GETMINMAXINFO asks a window to fill in: the sizes the user may
/// drag its border between.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
/// The side buttons' press and release; the high word of wParam says which.
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT SC_PREVWINDOW = 0xF050;
/// WM_MOUSEACTIVATE's answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
/// What WM_WINDOWPOSCHANGING offers a window (which may add SWP_ flags to keep
/// its place, its size or its z-order) and WM_WINDOWPOSCHANGED reports; lParam
/// points at it. SetWindowPos sends both, in that order, before the window's
/// WM_MOVE and WM_SIZE; MoveWindow and ShowWindow send neither.
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
struct WINDOWPOS {
    HWND hwnd{nullptr};
    HWND hwndInsertAfter{nullptr};
    int x{0};
    int y{0};
    int cx{0};
    int cy{0};
    UINT flags{0};
};
/// A window's system menu: Restore, Move, Size, Minimize, Maximize, Close and
/// Next Window, made on first use; `revert` makes it afresh.
HMENU GetSystemMenu(HWND window, BOOL revert);
/// What WM_NOTIFY's lParam points at: the control, its id and the notification code.
struct NMHDR {
    HWND hwndFrom{nullptr};
    UINT_PTR idFrom{0};
    int code{0};
};
namespace Win {
/// The user's next drag of a window's border (the size-move loop that
/// DefWindowProcW runs for SC_SIZE) ends at this size; the loop goes there
/// in a few steps, each a SetWindowPos, between WM_ENTERSIZEMOVE and
/// WM_EXITSIZEMOVE. Without it the loop ends where it began.
void SetBorderDragTarget(int width, int height);
} // namespace Win
/// Terminal-session events of WM_WTSSESSION_CHANGE.
constexpr WPARAM WTS_CONSOLE_CONNECT = 1;
constexpr WPARAM WTS_CONSOLE_DISCONNECT = 2;
constexpr WPARAM WTS_SESSION_LOCK = 7;
constexpr WPARAM WTS_SESSION_UNLOCK = 8;
/// The touch digitizer's capabilities; this machine has none, so the metric is 0.
constexpr int SM_DIGITIZER = 94;
constexpr int NID_INTEGRATED_TOUCH = 0x01;
constexpr int NID_READY = 0x80;

// The rest of the main frame's map: painting and scrolling of the MDI client,
// menus, focus, the clipboard chain and owned pop-ups.
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_RENDERFORMAT = 0x0305;
constexpr UINT WM_RENDERALLFORMATS = 0x0306;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
constexpr UINT WM_CHANGECBCHAIN = 0x030D;
/// Puts the window at the head of the clipboard viewer chain and sends it
/// WM_DRAWCLIPBOARD; the result is the viewer that was the head (the window's
/// next viewer), none when the chain was empty.
HWND SetClipboardViewer(HWND window);
/// Takes `remove` out of the chain: as the head, `next` becomes the head;
/// otherwise the head is sent WM_CHANGECBCHAIN (remove, next) to pass along.
BOOL ChangeClipboardChain(HWND remove, HWND next);
/// The head of the clipboard viewer chain; none when it is empty.
HWND GetClipboardViewer();
/// The low word of WM_ACTIVATE's wParam.
constexpr WPARAM WA_INACTIVE = 0;
/// Hides the visible top-level windows the owner owns, or shows again the ones
/// that an earlier call hid.
BOOL ShowOwnedPopups(HWND owner, BOOL show);
