// Messages, the queue and timers. Timers are not registered on the clock: when
// the pump looks for a message it compares them with the clock, and a pump that
// has to wait moves the clock to the earliest due time.

#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "win/WinAccessible.h"
#include "win/WinGdi.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinKeyState.h"
#include "win/WinKeyboard.h"
#include "win/AfxDialog.h"
#include "basekit/ResourceModule.h"
#include "win/WinMenu.h"
#include "win/WinToolTip.h"
#include "win/RunningDialogs.h"
#include "win/WinUserExtras.h"
#include "win/WinUserState.h"
#include "win/WinShellDrop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace Win::Detail {

void KillTimersOf(HWND window) {
    std::erase_if(System().timers, [&](const Timer& t) { return t.window == window; });
}

void ResetMessages() {
    WindowSystem& s = System();
    s.timers.clear();
    s.messageTime = 0;
    std::lock_guard guard(s.queue.mutex);
    s.queue.messages.clear();
    s.queue.quitPosted = false;
    s.queue.quitCode = 0;
}

namespace {

// USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM.
constexpr UINT kMinimumElapseMs = 10;
constexpr UINT kMaximumElapseMs = 0x7FFFFFFF;
// How long, in real time, a headless run lets work on the program's own threads
// go on before its clock moves on regardless.
constexpr int64_t kThreadWorkLimitMs = 60 * 1000;

HWND ThreadMessagesOnly() {
    return reinterpret_cast<HWND>(intptr_t{-1});
}

DWORD Now() {
    return DWORD(Testing::Clock::GetMilliseconds());
}

bool WindowPasses(HWND window, HWND filter) {
    if (!filter) return true;
    if (filter == ThreadMessagesOnly()) return window == nullptr;
    return window == filter;
}

bool MessagePasses(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// The first posted message that passes the filter, then the quit flag. Messages
// to windows that have gone are dropped on the way.
// A key message taken from the queue sets its key's state, so that the key
// is down while its own message is handled and modifiers are down for the
// keys posted after them, as on a system that keeps the state of the
// keyboard with its input queue.
void FollowKeyMessage(const MSG& msg) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (down || up) Testing::KeyState::SetDown(int(msg.wParam), down);
}

bool TakePosted(MSG& out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    MessageQueue& q = System().queue;
    std::lock_guard guard(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end();) {
        if (it->hwnd && !q.liveWindows.contains(it->hwnd)) {
            it = q.messages.erase(it);
            continue;
        }
        if (WindowPasses(it->hwnd, filter) && MessagePasses(it->message, filterMin, filterMax)) {
            out = *it;
            if (remove) q.messages.erase(it);
            return true;
        }
        ++it;
    }
    if (!q.quitPosted) return false;
    out = MSG{};
    out.message = WM_QUIT;
    out.wParam = WPARAM(q.quitCode);
    out.time = Now();
    if (remove) q.quitPosted = false;
    return true;
}

// The timer the filter lets through that is due first (by time, then by the
// order timers were set), due or not.
Timer* FirstTimer(HWND filter, UINT filterMin, UINT filterMax) {
    if (!MessagePasses(WM_TIMER, filterMin, filterMax)) return nullptr;
    Timer* first = nullptr;
    for (Timer& t : System().timers) {
        if (!WindowPasses(t.window, filter)) continue;
        if (!first || t.dueMs < first->dueMs || (t.dueMs == first->dueMs && t.order < first->order))
            first = &t;
    }
    return first;
}

bool TakeTimer(MSG& out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    Timer* t = FirstTimer(filter, filterMin, filterMax);
    const int64_t now = Testing::Clock::GetMilliseconds();
    if (!t || t->dueMs > now) return false;
    out = MSG{};
    out.hwnd = t->window;
    out.message = WM_TIMER;
    out.wParam = t->id;
    out.lParam = reinterpret_cast<LPARAM>(t->callback);
    out.time = Now();
    // However late it is, it fires once and starts over from now.
    if (remove) t->dueMs = now + t->elapseMs;
    return true;
}

bool IsFilterWindowValid(HWND filter) {
    return !filter || filter == ThreadMessagesOnly() || Find(filter);
}

BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue& q = System().queue;
    std::lock_guard guard(q.mutex);
    if (window && !q.liveWindows.contains(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Now();
    q.messages.push_back(msg);
    WakeDisplay();
    return TRUE;
}

// The characters TranslateMessage makes from keys other than letters and digits.
struct KeyCharacter {
    int virtualKey;
    char16_t character;
};
constexpr std::array<KeyCharacter, 5> kKeyCharacters{{
    {VK_BACK, 8},
    {VK_TAB, 9},
    {VK_RETURN, 13},
    {VK_ESCAPE, 27},
    {VK_SPACE, u' '},
}};

constexpr int kCapsLock = 0x14;

char16_t CharacterOf(int virtualKey) {
    // With Control alone held a letter makes its control character (Control+Z
    // is 26) and a digit none, so that a shortcut no command takes types no
    // text; Control with Alt is the keyboard's third level and types.
    if (Testing::KeyState::IsDown(VK_CONTROL) && !Testing::KeyState::IsDown(VK_MENU)) {
        if (virtualKey >= 'A' && virtualKey <= 'Z') return char16_t(virtualKey - 'A' + 1);
        if (virtualKey >= '0' && virtualKey <= '9') return 0;
    }
    // Letters and digits are what the active keyboard layout makes of the key.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        if (const char16_t c = Win::CharacterOfKey(virtualKey, Testing::KeyState::IsDown(VK_SHIFT),
                                                   Testing::KeyState::IsToggled(kCapsLock)))
            return c;
    if (virtualKey >= '0' && virtualKey <= '9') return char16_t(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        const bool upper = Testing::KeyState::IsDown(VK_SHIFT) != Testing::KeyState::IsToggled(kCapsLock);
        return char16_t(upper ? virtualKey : virtualKey - 'A' + 'a');
    }
    for (const KeyCharacter& k : kKeyCharacters) {
        if (k.virtualKey == virtualKey) return k.character;
    }
    return 0;
}

} // namespace

} // namespace Win::Detail

using namespace Win::Detail;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = Find(window);
    if (!w) return 0;
    const WNDPROC procedure = w->procedure;
    return procedure(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Post(window, message, wParam, lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) return 0;
    static std::vector<std::u16string> names;
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    const auto found = std::find(names.begin(), names.end(), folded);
    if (found != names.end()) return UINT(0xC000 + (found - names.begin()));
    if (names.size() >= 0x4000) return 0;
    names.push_back(std::move(folded));
    return UINT(0xC000 + names.size() - 1);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // The main thread's id is the process id.
    if (threadId != DWORD(getpid())) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return Post(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    MessageQueue& q = System().queue;
    std::lock_guard guard(q.mutex);
    q.quitPosted = true;
    q.quitCode = exitCode;
}

namespace {

// A visible window, the given one or one below it, that has something to
// repaint.
HWND FindWindowToPaint(HWND window) {
    if (!IsWindowVisible(window)) return nullptr;
    if (GetUpdateRect(window, nullptr, FALSE)) return window;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND found = FindWindowToPaint(child)) return found;
    return nullptr;
}

// As the system does: once nothing is posted, a window with an update region
// gets WM_PAINT, and keeps getting it until its painting validates it.
bool TakePaint(MSG& found, HWND window, UINT filterMin, UINT filterMax) {
    if ((filterMin || filterMax) && (WM_PAINT < filterMin || WM_PAINT > filterMax)) return false;
    HWND target = nullptr;
    if (window) {
        target = FindWindowToPaint(window);
    } else {
        for (HWND top : Win::GetTopLevelWindows())
            if ((target = FindWindowToPaint(top))) break;
    }
    if (!target) return false;
    found = MSG{};
    found.hwnd = target;
    found.message = WM_PAINT;
    found.time = DWORD(Testing::Clock::GetMilliseconds());
    return true;
}

// The mouse is where the input taken from the queue says it is: mouse
// messages carry client coordinates, the wheel screen coordinates.
void MoveCursorTo(const MSG& message) {
    const bool client = message.message >= WM_MOUSEMOVE && message.message < WM_MOUSEWHEEL;
    if (!client && message.message != WM_MOUSEWHEEL && message.message != WM_MOUSEHWHEEL) return;
    POINT point{int16_t(uint16_t(uint32_t(message.lParam) & 0xFFFF)),
                int16_t(uint16_t((uint32_t(message.lParam) >> 16) & 0xFFFF))};
    if (client && !ClientToScreen(message.hwnd, &point)) return;
    System().cursor = point;
}

} // namespace

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOption) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsFilterWindowValid(window)) return FALSE;
    // On a desktop the clock is real time: what fell due meanwhile is due now.
    Win::FollowRealTime();
    const bool remove = (removeOption & PM_REMOVE) != 0;
    MSG found;
    if (!TakePosted(found, window, filterMin, filterMax, remove) &&
        !TakePaint(found, window, filterMin, filterMax) &&
        !TakeTimer(found, window, filterMin, filterMax, remove))
        return FALSE;
    *msg = found;
    System().messageTime = found.time;
    if (remove) {
        MoveCursorTo(found);
        FollowKeyMessage(found);
    }
    return TRUE;
}

namespace Win::Detail {

int64_t sWaitLimitMs = 0; // the clock time a wait may not pass; 0 for none

bool WaitLimitPassed(int64_t wakeMs) {
    return sWaitLimitMs != 0 && wakeMs > sWaitLimitMs;
}

} // namespace Win::Detail

namespace {
std::function<bool()> sIdleDispatcher;
}

void Win::SetIdleDispatcher(std::function<bool()> dispatcher) {
    sIdleDispatcher = std::move(dispatcher);
}

void Win::SetWaitLimit(int64_t ms) {
    Win::Detail::sWaitLimitMs = ms > 0 ? Testing::Clock::GetMilliseconds() + ms : 0;
}

namespace {

// The topmost visible window of platform kind 10 (a document window), searching
// each top-level window and then its children in z-order.
HWND FindFrontDocumentWindow(HWND window) {
    if (!IsWindowVisible(window)) return nullptr;
    if (Win::GetWindowKind(window) == 10) return window;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND found = FindFrontDocumentWindow(child)) return found;
    }
    return nullptr;
}

// The document windows of that title within the window, front first.
void CollectDocumentWindowsTitled(HWND window, const std::u16string& title, std::vector<HWND>& found) {
    if (!IsWindowVisible(window)) return;
    if (Win::GetWindowKind(window) == 10) {
        WCHAR text[512] = {};
        const int length = GetWindowTextW(window, text, 512);
        if (std::u16string(text, text + std::max(length, 0)) == title) found.push_back(window);
        return;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        CollectDocumentWindowsTitled(child, title, found);
}

// The mouse messages' flags for the modifier keys held.
WPARAM HeldButtonFlags(const std::vector<uint32_t>& heldKeys) {
    WPARAM held = 0;
    for (uint32_t key : heldKeys)
        held |= key == uint32_t(VK_SHIFT)     ? MK_SHIFT
                : key == uint32_t(VK_CONTROL) ? MK_CONTROL
                : key == uint32_t(VK_MENU)    ? MK_ALT
                                              : 0;
    return held;
}

// Whether the window belongs to a window that lies in the document window's
// MDI client beside it (a drop-down under a field), rather than to another
// document window.
bool LiesOverDocument(HWND window, HWND documentWindow) {
    constexpr int kDocumentKind = 10;
    const HWND client = GetParent(documentWindow);
    if (!client) return false;
    HWND top = window;
    while (top && GetParent(top) != client)
        top = GetParent(top);
    return top && top != documentWindow && Win::GetWindowKind(top) != kDocumentKind && IsWindowVisible(top);
}

// A point of the document window's picture is a point of the frame's client
// area: the view host lies in it below whatever bars show above it. Inside the
// host the point is the host's; elsewhere it is the shown, enabled window of
// the frame under it (a bar's control), or none.
HWND WindowAtPicturePoint(HWND documentWindow, HWND host, POINT& point) {
    POINT screen = point;
    ClientToScreen(documentWindow, &screen);
    // A drop-down lying over the document window takes the clicks on it.
    if (HWND over = WindowFromPoint(screen); over && LiesOverDocument(over, documentWindow)) {
        point = screen;
        ScreenToClient(over, &point);
        return over;
    }
    RECT hostRect{};
    GetWindowRect(host, &hostRect);
    const bool inHost = screen.x >= hostRect.left && screen.x < hostRect.right && screen.y >= hostRect.top &&
                        screen.y < hostRect.bottom;
    HWND target = inHost ? host : WindowFromPoint(screen);
    HWND inside = target;
    while (inside && inside != documentWindow)
        inside = GetParent(inside);
    if (!inside || target == documentWindow) target = host;
    point = screen;
    ScreenToClient(target, &point);
    return target;
}

// The pointer reached `target`: the window it was over before, when it asked
// to hear of it, is told the pointer left (as the desktop tells it).
void PointerMovedTo(HWND target) {
    static HWND last = nullptr;
    if (last && last != target && IsWindow(last) && IsTrackingMouseLeave(last)) {
        TRACKMOUSEEVENT cancel{};
        cancel.dwFlags = TME_LEAVE | TME_CANCEL;
        cancel.hwndTrack = last;
        TrackMouseEvent(&cancel);
        PostMessageW(last, WM_MOUSELEAVE, 0, 0);
    }
    last = target;
}

// Files let go over a window come to it as the shell's drop, when it takes
// dropped files; a text dragged from another program is not offered to the
// windows of this program as a shell drop, so it is refused and said.
void DeliverDrop(const Testing::Input& input, HWND documentWindow) {
    const auto refuse = [](const std::string& why) { Testing::ScriptedUser::EchoLine("drop refused: " + why); };
    HWND host = documentWindow ? Win::FindLargestDrawnWindow(documentWindow) : nullptr;
    if (!host) return refuse("no document window is open");
    POINT point{input.x, input.y};
    HWND target = WindowAtPicturePoint(documentWindow, host, point);
    PointerMovedTo(target);
    if (input.dropText) {
        // The views' host hands a dragged text to the view under the point.
        if (!Win::AcceptsDroppedFiles(target)) return refuse("no window under the point takes a dropped text");
        PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(Win::CreateTextDrop(input.text, point)), 0);
        return;
    }
    if (!Win::AcceptsDroppedFiles(target)) return refuse("the window under the point takes no dropped files");
    std::vector<std::u16string> paths;
    for (const std::string& path : input.paths)
        paths.push_back(Quarn::unistring::FromUTF8(path));
    PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(Win::CreateDrop(paths, point)), 0);
}

// Clicks and keys arrive as the messages the system makes for them.
void DeliverPointerOrKeys(const Testing::Input& input, HWND documentWindow) {
    if (input.kind == Testing::InputKind::kDrop) return DeliverDrop(input, documentWindow);
    const auto at = [](POINT p) { return LPARAM((uint32_t(p.y) & 0xFFFF) << 16 | (uint32_t(p.x) & 0xFFFF)); };
    if (input.kind == Testing::InputKind::kClick) {
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT point{input.x, input.y};
        HWND target = WindowAtPicturePoint(documentWindow, host, point);
        PointerMovedTo(target);
        // The views take the keyboard with a click; a control decides itself.
        if (target == host) SetFocus(host);
        const WPARAM held = HeldButtonFlags(input.heldKeys);
        // The modifiers go down before the press and come up after the release.
        for (uint32_t key : input.heldKeys)
            PostMessageW(target, WM_KEYDOWN, key, 1);
        if (input.sideButton) {
            const WPARAM which = WPARAM(input.sideButton == 1 ? XBUTTON1 : XBUTTON2) << 16;
            PostMessageW(target, WM_XBUTTONDOWN, which | held, at(point));
            PostMessageW(target, WM_XBUTTONUP, which | held, at(point));
        } else if (input.rightButton) {
            PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON | held, at(point));
            PostMessageW(target, WM_RBUTTONUP, held, at(point));
        } else {
            PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON | held, at(point));
            PostMessageW(target, WM_LBUTTONUP, held, at(point));
        }
        for (auto it = input.heldKeys.rbegin(); it != input.heldKeys.rend(); ++it)
            PostMessageW(target, WM_KEYUP, *it, 1);
        return;
    }
    if (input.kind == Testing::InputKind::kHover) {
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT point{input.x, input.y};
        HWND target = WindowAtPicturePoint(documentWindow, host, point);
        PointerMovedTo(target);
        PostMessageW(target, WM_MOUSEMOVE, 0, at(point));
        return;
    }
    if (input.kind == Testing::InputKind::kWheel) {
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT point{input.x, input.y};
        if (input.atPoint) {
            ClientToScreen(documentWindow, &point);
        } else {
            RECT r{};
            GetWindowRect(host, &r);
            point = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
        // The wheel message goes to the window with the keyboard, which hands it
        // to the window under the pointer; here that is the views' host. The
        // tilted wheel's message counts a turn to the right as positive.
        constexpr int kWheelDelta = 120;
        const int turn = (input.sideways ? -input.notches : input.notches) * kWheelDelta;
        const WPARAM delta = WPARAM(uint32_t(uint16_t(int16_t(turn))) << 16);
        PostMessageW(host, input.sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, delta, at(point));
        return;
    }
    if (input.kind == Testing::InputKind::kPan) {
        // A finger laid down, moved in a few steps and lifted: the system
        // tells the window under it the gesture's phases, in screen pixels.
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT start{input.x, input.y};
        ClientToScreen(documentWindow, &start);
        constexpr int kSteps = 4;
        const auto post = [&](DWORD id, int step) {
            GESTUREINFO info;
            info.dwID = id;
            info.ptsLocation = {SHORT(start.x + input.dx * step / kSteps),
                                SHORT(start.y + input.dy * step / kSteps)};
            Win::PostGesture(host, info);
        };
        post(GID_BEGIN, 0);
        for (int step = 1; step <= kSteps; ++step)
            post(GID_PAN, step);
        post(GID_END, kSteps);
        return;
    }
    if (input.kind == Testing::InputKind::kPinch || input.kind == Testing::InputKind::kTwoFingerTap) {
        // Two fingers: the system tells the window under them the zoom's
        // distances between the fingers as they move, or the tap, in screen pixels.
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT at{input.x, input.y};
        ClientToScreen(documentWindow, &at);
        const auto post = [&](DWORD id, uint64_t distance) {
            GESTUREINFO info;
            info.dwID = id;
            info.ptsLocation = {SHORT(at.x), SHORT(at.y)};
            info.ullArguments = distance;
            Win::PostGesture(host, info);
        };
        if (input.kind == Testing::InputKind::kTwoFingerTap) {
            post(GID_TWOFINGERTAP, 0);
            return;
        }
        constexpr int kSteps = 4;
        post(GID_BEGIN, 0);
        for (int step = 0; step <= kSteps; ++step)
            post(GID_ZOOM, uint64_t(input.dx + (input.dy - input.dx) * step / kSteps));
        post(GID_END, 0);
        return;
    }
    if (input.kind == Testing::InputKind::kDragThumb) {
        // A press on the views' scroll bar starts the drag of its thumb.
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        Win::SetThumbDragTarget(input.y);
        PostMessageW(host, WM_NCLBUTTONDOWN, HTVSCROLL, 0);
        return;
    }
    if (input.kind == Testing::InputKind::kResizeWindow) {
        // A press on the bottom-right corner of the border starts the drag:
        // the border of the dialog left up in front, which holds the window
        // under it; a dialog of fixed size has no border to drag.
        HWND target = documentWindow;
        if (HWND dialog = Win::GetFrontRunningDialog()) {
            if (!(GetWindowLongPtrW(dialog, GWL_STYLE) & WS_THICKFRAME)) return;
            target = dialog;
        }
        Win::SetBorderDragTarget(input.width, input.height);
        PostMessageW(target, WM_NCLBUTTONDOWN, WPARAM(HTBOTTOMRIGHT), 0);
        return;
    }
    if (input.kind == Testing::InputKind::kPress || input.kind == Testing::InputKind::kMove ||
        input.kind == Testing::InputKind::kRelease) {
        HWND host = Win::FindLargestDrawnWindow(documentWindow);
        if (!host) return;
        POINT point{input.x, input.y};
        HWND target = WindowAtPicturePoint(documentWindow, host, point);
        // A window that holds the mouse gets it wherever it goes.
        if (input.kind != Testing::InputKind::kPress && GetCapture()) {
            target = GetCapture();
            point = {input.x, input.y};
            ClientToScreen(documentWindow, &point);
            ScreenToClient(target, &point);
        }
        const WPARAM held = HeldButtonFlags(input.heldKeys);
        if (input.kind == Testing::InputKind::kPress) {
            if (target == host) SetFocus(host);
            // The modifiers go down before the press, as a user's hand does.
            for (uint32_t key : input.heldKeys)
                PostMessageW(target, WM_KEYDOWN, key, 1);
            PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON | held, at(point));
        } else if (input.kind == Testing::InputKind::kMove) {
            PostMessageW(target, WM_MOUSEMOVE, MK_LBUTTON | held, at(point));
        } else {
            PostMessageW(target, WM_LBUTTONUP, held, at(point));
            for (auto it = input.heldKeys.rbegin(); it != input.heldKeys.rend(); ++it)
                PostMessageW(target, WM_KEYUP, *it, 1);
        }
        return;
    }
    HWND focus = GetFocus();
    if (HWND dialog = Win::GetFrontRunningDialog()) {
        // A modal dialog or sheet left up has the keyboard, the window under
        // it none: keys go to the dialog's item that has it, else to the dialog.
        if (!focus || (focus != dialog && !IsChild(dialog, focus))) focus = dialog;
    } else {
        // Keys go to the front document window: to the window of it that has the
        // keyboard, else to its view host, which its activation gives the keyboard.
        HWND inside = focus;
        while (inside && inside != documentWindow)
            inside = GetParent(inside);
        if (!inside && focus && LiesOverDocument(focus, documentWindow)) inside = focus;
        if (!inside) {
            focus = Win::FindLargestDrawnWindow(documentWindow);
            if (focus) SetFocus(focus);
        }
    }
    if (!focus) return;
    if (input.kind == Testing::InputKind::kCompose || input.kind == Testing::InputKind::kCommit) {
        const std::u16string text(input.text.begin(), input.text.end());
        const bool taken = input.kind == Testing::InputKind::kCompose ? Win::ComposeInputMethodText(focus, text)
                                                                       : Win::CommitInputMethodText(focus, text);
        if (taken || GetDialogItemKind(focus) != Quarn::DialogItemKind::kEdit) return;
        // An edit of a dialog shows the composition itself; completing it keeps it.
        SendMessageW(focus, WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (input.kind == Testing::InputKind::kCommit) ImmNotifyIME(focus, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        return;
    }
    if (input.kind == Testing::InputKind::kReconvert) {
        // The input method asks the window for the selection through its registered message.
        PostMessageW(documentWindow, RegisterWindowMessageW(u"MSIMEReconvert"), 0, 0);
        return;
    }
    if (input.kind == Testing::InputKind::kType) {
        for (char16_t c : input.text)
            PostMessageW(focus, WM_CHAR, c, 1);
        return;
    }
    // Modifiers go down before the key and come up after it, as a user's
    // hand does; the key state follows the messages as they are taken.
    for (uint32_t held : input.heldKeys)
        PostMessageW(focus, WM_KEYDOWN, held, 1);
    PostMessageW(focus, WM_KEYDOWN, input.virtualKey, 1);
    PostMessageW(focus, WM_KEYUP, input.virtualKey, 1);
    for (auto it = input.heldKeys.rbegin(); it != input.heldKeys.rend(); ++it)
        PostMessageW(focus, WM_KEYUP, *it, 1);
}

// The user opens the menus along the path and chooses the item; the window
// whose menu bar it is gets the command as from a real menu.
void ChooseMenuItem(const Testing::Input& input, const std::vector<HWND>& topLevel) {
    const std::string path = input.GetMenuPathText();
    const auto refuse = [&](const std::string& why) {
        Testing::ScriptedUser::EchoLine("menu " + path + " refused: " + why);
    };
    HWND frame = nullptr;
    for (HWND window : topLevel) {
        if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER) && GetMenu(window)) {
            frame = window;
            break;
        }
    }
    if (!frame) return refuse("no window shows a menu bar");
    // Opening the menu bar brings its items up to date; the window may put
    // up another bar as it does.
    SendMessageW(frame, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame)), 0);
    HMENU menu = GetMenu(frame);
    for (size_t level = 0; level < input.menuPath.size(); ++level) {
        const Quarn::unistring& wanted = input.menuPath[level];
        int found = -1;
        bool enabled = false;
        for (int position = 0, count = GetMenuItemCount(menu); position < count; ++position) {
            const int length = GetMenuStringW(menu, UINT(position), nullptr, 0, MF_BYPOSITION);
            Quarn::unistring text(size_t(length), u'\0');
            if (length > 0) GetMenuStringW(menu, UINT(position), text.data(), length + 1, MF_BYPOSITION);
            if (!Testing::Input::MenuTextMatches(text, wanted)) continue;
            const UINT state = GetMenuState(menu, UINT(position), MF_BYPOSITION);
            const bool usable = (state & (MF_GRAYED | MF_DISABLED)) == 0;
            if (found < 0 || (usable && !enabled)) {
                found = position;
                enabled = usable;
            }
            if (enabled) break;
        }
        if (found < 0) return refuse("\"" + wanted.ToUTF8() + "\" is not in the menu");
        HMENU submenu = GetSubMenu(menu, found);
        if (level + 1 < input.menuPath.size()) {
            if (!submenu) return refuse("\"" + wanted.ToUTF8() + "\" is no menu");
            SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), LPARAM(found));
            menu = submenu;
            continue;
        }
        if (submenu) return refuse("\"" + wanted.ToUTF8() + "\" is a menu, not an item");
        if (!enabled) return refuse("the item is disabled");
        PostMessageW(frame, WM_COMMAND, WPARAM(GetMenuItemID(menu, found)), 0);
    }
}

const Win::AccessibleNode* FindFocusable(const std::vector<Win::AccessibleNode>& nodes, const std::string& name) {
    for (const Win::AccessibleNode& node : nodes) {
        if (node.name == name && node.focusable) return &node;
        if (const Win::AccessibleNode* found = FindFocusable(node.children, name)) return found;
    }
    return nullptr;
}

// What a screen reader does to move the focus: it reads the window's tree and
// asks for the focus on a node of it, through the same source the desktop's
// accessibility service is handed.
void FocusAccessibleView(const Testing::Input& input, HWND topLevel) {
    const std::string name = input.text.ToUTF8();
    const auto refuse = [&](const std::string& why) {
        Testing::ScriptedUser::EchoLine("accessible-focus " + name + " refused: " + why);
    };
    Win::IAccessibleSource* source = Win::GetAccessibleSource();
    std::vector<Win::AccessibleNode> windows;
    if (!topLevel || !source || !source->Describe(topLevel, windows)) return refuse("no document window is open");
    // The front document window comes first.
    const Win::AccessibleNode* node = FindFocusable(windows.front().children, name);
    if (!node) return refuse("no view of that title takes the focus");
    if (!source->Act(node->id, Win::AccessibleAction::kFocus, {})) refuse("the view did not take the focus");
}

void DeliverUserInput() {
    Testing::Input input;
    if (!Testing::ScriptedUser::TakeInput(input)) return;
    const std::vector<HWND> topLevel = Win::GetTopLevelWindows();
    if (input.kind == Testing::InputKind::kMenu) return ChooseMenuItem(input, topLevel);
    if (input.kind == Testing::InputKind::kLayouts) {
        std::vector<std::string> refused;
        if (!Win::SetKeyboardLayouts(input.text.ToUTF8(), &refused))
            Testing::ScriptedUser::EchoLine("layouts " + input.text.ToUTF8() + " refused: no layout xkb knows");
        for (const std::string& name : refused)
            Testing::ScriptedUser::EchoLine("layouts: \"" + name + "\" is no keyboard layout xkb knows; left out");
        return;
    }
    if (input.kind == Testing::InputKind::kOpenAddress) {
        (void)Testing::ScriptedUser::HandOverAddress(input.text);
        return;
    }
    if (input.kind == Testing::InputKind::kClipboard) {
        (void)Testing::ScriptedUser::FillClipboard(input.text, input.path);
        return;
    }
    if (input.kind == Testing::InputKind::kInspect) {
        Testing::ScriptedUser::Inspect(input.text.ToUTF8(), input.hasValue, input.path);
        return;
    }
    if (input.kind == Testing::InputKind::kOtherUser) {
        (void)Testing::ScriptedUser::ActAsOtherUser(input.otherUser);
        return;
    }
    HWND target = nullptr;
    if (input.kind != Testing::InputKind::kQuit) {
        HWND holder = nullptr;
        for (HWND window : topLevel) {
            if ((target = FindFrontDocumentWindow(window))) {
                holder = window;
                break;
            }
        }
        if (input.kind == Testing::InputKind::kAccessibleFocus) {
            FocusAccessibleView(input, holder);
            return;
        }
        if (input.kind == Testing::InputKind::kWritePicture) {
            Testing::ScriptedUser::WritePicture(target, input.path);
            return;
        }
        if (input.kind == Testing::InputKind::kAccessibleTree) {
            Testing::ScriptedUser::WriteAccessibleTree(target, input.path);
            return;
        }
        if (!input.window.empty()) {
            // A drag let go in another window: its pointer goes there. Of
            // windows of one title (two windows of a file), one other than
            // the front one.
            std::vector<HWND> titled;
            for (HWND window : topLevel)
                CollectDocumentWindowsTitled(window, Quarn::unistring::FromUTF8(input.window), titled);
            const auto other = std::find_if(titled.begin(), titled.end(), [&](HWND w) { return w != target; });
            if (other != titled.end()) std::iter_swap(titled.begin(), other);
            if (titled.empty()) {
                Testing::ScriptedUser::EchoLine("drag: no document window is titled \"" + input.window + "\"");
                return;
            }
            target = titled.front();
        }
        if (input.kind != Testing::InputKind::kCloseFrontWindow) {
            DeliverPointerOrKeys(input, target);
            return;
        }
    } else {
        for (HWND window : topLevel) {
            if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
                target = window;
                break;
            }
        }
    }
    if (target) PostMessageW(target, WM_CLOSE, 0, 0);
}

} // namespace

namespace {

bool sDisplayLost = false;

// The display went away under the program: no user is left to answer, so the
// program closes its windows the way a user's quit does (committing what it
// can, closing its files) and ends with an error. It does so headless: no
// desktop call is made again, and a wait with nothing to do ends the run.
void EndWithoutDisplay() {
    std::fprintf(stderr, "orvel: the display went away; closing the files and ending\n");
    sDisplayLost = true;
    Win::SetDisplay(nullptr);
    Win::SetWaitLimit(60 * 1000);
    for (HWND window : Win::GetTopLevelWindows())
        if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) PostMessageW(window, WM_CLOSE, 0, 0);
}

BOOL QuitMessage(LPMSG msg) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    if (sDisplayLost) msg->wParam = 1;
    return FALSE;
}

} // namespace

bool Win::WasDisplayLost() {
    return sDisplayLost;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!IsFilterWindowValid(window)) return -1;
    for (;;) {
        if (PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) {
            // A program that ends because its display went away ends in error.
            if (msg->message == WM_QUIT && sDisplayLost) msg->wParam = 1;
            return msg->message != WM_QUIT;
        }

        // Calls from other processes come first: they may post something.
        if (!Win::GetDisplay() && sIdleDispatcher && sIdleDispatcher()) continue;

        // Nothing yet: wait for the next timer, or for the next callback on the
        // clock when that comes sooner (it may post something).
        int64_t wakeMs = 0;
        bool canWake = false;
        if (const Timer* t = FirstTimer(window, filterMin, filterMax)) {
            wakeMs = t->dueMs;
            canWake = true;
        }
        int64_t callbackMs = 0;
        if (Testing::Clock::GetNextDueTime(callbackMs) && (!canWake || callbackMs < wakeMs)) {
            wakeMs = callbackMs;
            canWake = true;
        }
        // The user acts while the program waits; the action arrives as the
        // message a real user's action would make.
        int64_t inputMs = 0;
        if (Testing::ScriptedUser::GetNextInputDueTime(Testing::Clock::GetMilliseconds(), inputMs)) {
            if (inputMs <= Testing::Clock::GetMilliseconds()) {
                DeliverUserInput();
                continue;
            }
            if (!canWake || inputMs < wakeMs) {
                wakeMs = inputMs;
                canWake = true;
            }
        }
        if (Win::IDisplay* display = Win::GetDisplay()) {
            // On a desktop the pump waits for the user's events, a post or the
            // next timer, in real time.
            const int64_t timeout = canWake ? std::max<int64_t>(0, wakeMs - Testing::Clock::GetMilliseconds()) : -1;
            if (!display->Wait(timeout)) EndWithoutDisplay();
            continue;
        }
        if (canWake && Win::Detail::WaitLimitPassed(wakeMs)) {
            std::fprintf(stderr,
                         "GetMessageW: the run waited longer than its limit; returning 0 as for WM_QUIT\n");
            return QuitMessage(msg);
        }
        if (!canWake) {
            std::fprintf(stderr,
                         "GetMessageW: nothing is queued and no timer is set, so the wait would never "
                         "end; returning 0 as for WM_QUIT\n");
            return QuitMessage(msg);
        }
        // Work on the program's own threads takes real time the clock does not
        // see: it ends before the clock moves on, or the run would race it.
        if (!Testing::Clock::WaitForThreadWork(kThreadWorkLimitMs))
            std::fprintf(stderr, "GetMessageW: work on another thread is still under way after %d s\n",
                         int(kThreadWorkLimitMs / 1000));
        Testing::Clock::Advance(wakeMs - Testing::Clock::GetMilliseconds());
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message == WM_KEYUP) return TRUE;
    if (msg->message != WM_KEYDOWN) return FALSE;
    const char16_t c = CharacterOf(int(msg->wParam));
    // The input method commits what a key types; only the keys that type no
    // text of their own make their characters here.
    const bool typesText = c >= 0x20;
    if (c && !(typesText && (msg->lParam & Win::kKeyTextByInputMethod))) PostMessageW(msg->hwnd, WM_CHAR, c, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called, never whatever a stale or
        // forged message carries.
        const auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
        const auto& timers = System().timers;
        const bool live = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.window == msg->hwnd && t.id == msg->wParam && t.callback == callback;
        });
        if (live) callback(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    // The tip sees the pointer of every window, as a tooltip that relays its tools' messages does.
    Win::Detail::RelayToolTipMessage(*msg);
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL IsDialogMessageW(HWND, LPMSG) {
    return FALSE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() {
    return System().messageTime;
}

DWORD GetCurrentThreadId() {
    return DWORD(syscall(SYS_gettid));
}

// Timers.

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
    WindowSystem& s = System();
    if (window && !Find(window)) return 0;
    auto same = [&](const Timer& t) { return t.window == window && t.id == id; };
    if (!window && std::none_of(s.timers.begin(), s.timers.end(), same)) {
        do {
            id = ++s.lastThreadTimerId;
        } while (id == 0 || std::any_of(s.timers.begin(), s.timers.end(), same));
    }
    Timer timer;
    timer.window = window;
    timer.id = id;
    timer.elapseMs = std::clamp(elapseMs, kMinimumElapseMs, kMaximumElapseMs);
    timer.callback = callback;
    timer.dueMs = Testing::Clock::GetMilliseconds() + timer.elapseMs;
    timer.order = ++s.timerOrder;
    const auto existing = std::find_if(s.timers.begin(), s.timers.end(), same);
    if (existing != s.timers.end())
        *existing = timer;
    else
        s.timers.push_back(timer);
    return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    if (window && !Find(window)) return FALSE;
    auto& timers = System().timers;
    const auto it = std::find_if(timers.begin(), timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    return Now();
}

void Sleep(DWORD ms) {
    Testing::Clock::Sleep(ms);
}
