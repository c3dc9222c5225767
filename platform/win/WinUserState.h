#pragma once

// The state behind the window calls, shared by the files that implement them.
// Not for callers outside platform/win: they use WinUser.h and WinHost.h.

#include "basekit/unistring.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Win::Detail {

struct WindowClass {
    Quarn::unistring name;
    Quarn::unistring folded; // the name as classes are compared
    Quarn::unistring menuName;
    WNDCLASSEXW info; // lpszClassName and lpszMenuName point into this record
    ATOM atom{0};
    bool system{false};
};

enum class ShowState { kNormal, kMinimized, kMaximized };

struct Window {
    HWND handle{nullptr};
    std::shared_ptr<const WindowClass> windowClass;
    Quarn::unistring title;
    DWORD style{0}; // WS_VISIBLE and WS_DISABLED here are the truth
    DWORD exStyle{0};
    RECT rect;        // screen coordinates for top-level windows, the parent's for children
    RECT restoreRect; // where a minimised or maximised window goes back to
    RECT updateRect;  // client coordinates; empty when nothing waits to be painted
    ShowState state{ShowState::kNormal};
    HWND parent{nullptr};
    HWND owner{nullptr};
    std::vector<HWND> children; // z-order, top first
    LONG_PTR id{0};             // GWLP_ID: a child's id, a top-level window's menu
    LONG_PTR userData{0};
    LPARAM icons[2]{}; // ICON_SMALL, ICON_BIG
    WNDPROC procedure{nullptr};
    std::vector<BYTE> extraBytes;
    int kind{0};
    std::unique_ptr<WindowRecord> record; // Platkit's
    bool destroying{false};
    bool trackingLeave{false}; // TrackMouseEvent with TME_LEAVE
    // What was copied to the window's device context (WinGdi.h). A row that
    // nothing wrote yet is marked instead of zeroed: windows mostly paint every
    // row whole first, and it is zeroed only when it is read or partly written.
    // A row filled whole with one colour is marked the same way, with its
    // colour: the first paint fills the window, and the first copy of the
    // back buffer mostly replaces those rows whole.
    int surfaceWidth{0};
    int surfaceHeight{0};
    std::unique_ptr<uint32_t[]> surface;
    std::vector<bool> surfaceRowUnwritten;
    std::vector<uint32_t> surfaceRowColour;
};

struct Timer {
    HWND window{nullptr};
    UINT_PTR id{0};
    UINT elapseMs{0};
    TIMERPROC callback{nullptr};
    int64_t dueMs{0};
    uint64_t order{0}; // ties between timers due at the same time go by setting order
};

/// The posted messages. Any thread may post, so the queue, the quit flag and the
/// set of live handles that posting checks have their own lock.
struct MessageQueue {
    std::mutex mutex;
    std::deque<MSG> messages;
    std::unordered_set<HWND> liveWindows;
    bool quitPosted{false};
    int quitCode{0};
};

struct WindowSystem {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel; // z-order, top first
    std::vector<std::shared_ptr<WindowClass>> classes;
    uintptr_t lastHandle{0x10000}; // never reset: a handle is never given twice in a run
    ATOM nextAtom{0xC000};
    HWND focus{nullptr};
    HWND active{nullptr};
    HWND foreground{nullptr};
    /// How many live windows are minimized, kept as they change state and go.
    size_t minimized{0};
    std::vector<Timer> timers;
    UINT_PTR lastThreadTimerId{0};
    uint64_t timerOrder{0};
    DWORD messageTime{0};
    HWND capture{nullptr};
    HWND clipboardViewer{nullptr}; // the head of the clipboard viewer chain
    POINT cursor;
    UINT doubleClickMs{0}; // 0: the default
    MessageQueue queue;
};

WindowSystem& System();
/// The live window of a handle, or none (and ERROR_INVALID_WINDOW_HANDLE when
/// `setError`).
Window* Find(HWND handle, bool setError = true);
/// The registered class of a name or atom, the program's before the system's.
std::shared_ptr<const WindowClass> FindClass(LPCWSTR nameOrAtom);

/// Removes the window's timers (its handle or none: the timers of no window).
void KillTimersOf(HWND window);
/// Empties the queue and the timers; the live set goes with the windows.
void ResetMessages();
/// Forgets the windows without a message (after ResetWindowSystem destroyed what
/// it could) and the program's classes.
void ResetWindows();
/// Back to an empty command line, the running program's path, no modules.
void ResetProcess();

/// Puts the window just below `after` among its siblings; a null `after` puts
/// it on top, HWND_BOTTOM (1) at the bottom. False when either is no sibling.
bool PlaceAfter(HWND window, HWND after);
/// The user's drag of the window's border, from WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE.
void RunSizeMoveLoop(HWND window);
/// The user's drag of the thumb of one of the window's own scroll bars.
void RunThumbDragLoop(HWND window, int bar);

/// Copies text into a caller's buffer: at most maxCount - 1 characters and a NUL.
/// Returns the number of characters copied.
int CopyText(std::u16string_view text, LPWSTR buffer, int maxCount);

/// What the installed display (WinDisplay.h), if any, is told: a window
/// was shown, hidden, moved, resized or retitled; is going; had pixels drawn in
/// a rectangle of its client area. A post wakes the display's wait.
void TellDisplayChanged(HWND window);
void TellDisplayDestroyed(HWND window);
void TellDisplayDamaged(HWND window, const RECT& rect);
void WakeDisplay();

} // namespace Win::Detail
