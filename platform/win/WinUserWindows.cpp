// Windows and classes: creation, destruction, window data, relations, showing,
// placing and activation.

#include "basekit/SecureClear.h"
#include "headless/HostState.h"
#include "win/AfxDialog.h"
#include "win/WinDisplay.h"
#include "win/WinInputMethod.h"
#include "win/WinUserExtras.h"
#include "win/RegistryStore.h"
#include "win/WinHost.h"
#include "win/WinToolTip.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace Win::Detail {

namespace {

// A class name given as MAKEINTATOM: a number below 0x10000 in the pointer.
bool IsAtom(LPCWSTR name) {
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

// Keeps the low 16 bits, so it is meaningful only for a pointer that IsAtom accepted.
ATOM AtomOf(LPCWSTR name) {
    return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
}

// The classes that exist before the program registers any. Their procedure is
// the default one: what the framework does with them is its own business.
struct SystemClass {
    const char16_t* name;
    ATOM atom;
};
constexpr std::array<SystemClass, 1> kSystemClasses{{
    {u"MDIClient", 0x8001},
}};

void AddSystemClasses(WindowSystem& s) {
    for (const SystemClass& c : kSystemClasses) {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->name = c.name;
        windowClass->folded = RegistryStore::Fold(windowClass->name);
        windowClass->info.lpfnWndProc = DefWindowProcW;
        // Points into this record's own string. That is why records are shared by pointer and not
        // copied: the pointer in a copy would still refer to the first record's name.
        windowClass->info.lpszClassName = windowClass->name.c_str();
        windowClass->atom = c.atom;
        windowClass->system = true;
        s.classes.push_back(std::move(windowClass));
    }
}

} // namespace

WindowSystem& System() {
    // Never destroyed: static objects of the program may still destroy their
    // windows while the process ends.
    static WindowSystem* system = [] {
        auto* s = new WindowSystem;
        AddSystemClasses(*s);
        return s;
    }();
    return *system;
}

// The pointer stays good while other windows come and go, but only until this window is removed. A
// message handler may destroy any window, so code that sends a message in between has to look the
// window up again instead of reusing the pointer.
Window* Find(HWND handle, bool setError) {
    WindowSystem& s = System();
    const auto it = s.windows.find(handle);
    if (it != s.windows.end()) return it->second.get();
    if (setError) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

std::shared_ptr<const WindowClass> FindClass(LPCWSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    const bool byAtom = IsAtom(nameOrAtom);
    const Quarn::unistring folded = byAtom ? Quarn::unistring() : RegistryStore::Fold(nameOrAtom);
    // A system match is only remembered while the search goes on, so a program's class with the
    // same name wins wherever it stands in the list.
    std::shared_ptr<const WindowClass> systemMatch;
    for (const auto& c : System().classes) {
        const bool matches = byAtom ? c->atom == AtomOf(nameOrAtom) : c->folded == folded;
        if (!matches) continue;
        if (!c->system) return c;
        systemMatch = c;
    }
    return systemMatch;
}

// The records go without WM_DESTROY or WM_NCDESTROY. The handle and atom counters keep running, so
// a value kept from before the reset does not quietly name something new. The system classes have
// to be added again because the class list is cleared whole.
void ResetWindows() {
    WindowSystem& s = System();
    s.windows.clear();
    s.topLevel.clear();
    s.minimized = 0;
    s.focus = s.active = s.foreground = s.capture = s.clipboardViewer = nullptr;
    s.cursor = POINT{};
    s.doubleClickMs = 0;
    s.classes.clear();
    AddSystemClasses(s);
    std::lock_guard guard(s.queue.mutex);
    s.queue.liveWindows.clear();
}

// One place is kept for the NUL: a text of 9 characters with a maxCount of 5 copies 4. Without a
// buffer or any room nothing is written, not even the NUL.
int CopyText(std::u16string_view text, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    const size_t count = std::min(text.size(), size_t(maxCount - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
    return int(count);
}

namespace {
std::vector<HWND>& SiblingsOf(const Window& w);
} // namespace

bool PlaceAfter(HWND window, HWND after) {
    const Window* w = Find(window, false);
    if (!w) return false;
    std::vector<HWND>& siblings = SiblingsOf(*w);
    const bool toBottom = after == reinterpret_cast<HWND>(uintptr_t{1});
    // Checked before the window is taken out of the list, so a refusal leaves the order as it was.
    if (after && !toBottom && std::find(siblings.begin(), siblings.end(), after) == siblings.end()) return false;
    std::erase(siblings, window);
    if (!after)
        siblings.insert(siblings.begin(), window);
    else if (toBottom)
        siblings.push_back(window);
    else
        siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, window);
    return true;
}

namespace {

std::u16string_view TextOf(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

// Each half keeps only its low 16 bits, so a negative coordinate travels as a signed word: low -1
// and high 2 give 0x0002FFFF.
LPARAM MakeLParam(LONG low, LONG high) {
    return LPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}

// Returns the list itself, not a copy, so a change to it changes the z-order. The reference to a
// parent's children lasts only as long as the parent's record.
std::vector<HWND>& SiblingsOf(const Window& w) {
    if (Window* parent = Find(w.parent, false)) return parent->children;
    return System().topLevel;
}

void Unlink(const Window& w) {
    std::vector<HWND>& siblings = SiblingsOf(w);
    std::erase(siblings, w.handle);
}

void MoveToTop(const Window& w) {
    std::vector<HWND>& siblings = SiblingsOf(w);
    std::erase(siblings, w.handle);
    siblings.insert(siblings.begin(), w.handle);
}

// Climbs by parent and not by owner, so an owned pop-up is its own root. A null or unknown handle
// gives null.
HWND RootOf(HWND handle) {
    for (Window* w = Find(handle, false); w; w = Find(w->parent, false)) {
        if (!w->parent) return w->handle;
    }
    return nullptr;
}

// Whether `inner` is `outer` or one of its descendants.
bool IsInside(HWND inner, HWND outer) {
    // A null or dead `inner` ends the climb at once and counts as outside, so callers can pass the
    // focus without checking that there is one.
    for (Window* w = Find(inner, false); w; w = Find(w->parent, false)) {
        if (w->handle == outer) return true;
    }
    return false;
}

bool IsShown(const Window& w) {
    return (w.style & WS_VISIBLE) != 0;
}

// A child's rectangle is relative to its parent, so the origin of each ancestor is added: a child
// at 10, in a parent at 30, in a top-level window at 100, lands at 140.
RECT ScreenRect(const Window& w) {
    RECT r = w.rect;
    for (Window* p = Find(w.parent, false); p; p = Find(p->parent, false)) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    return r;
}

// A child fills its parent and is placed in the parent's coordinates, hence the 0, 0 origin; a
// top-level window takes the full screen size.
RECT MaximizedRect(const Window& w) {
    if (const Window* parent = Find(w.parent, false))
        return RECT{0, 0, Width(parent->rect), Height(parent->rect)};
    return RECT{0, 0, Testing::Screen::GetWidth(), Testing::Screen::GetHeight()};
}

// Changes the order, activation and focus without sending a message. A focus already inside the
// window stays on the control that has it; otherwise it moves to the window itself.
void Activate(HWND topLevel) {
    WindowSystem& s = System();
    Window* w = Find(topLevel, false);
    if (!w) return;
    MoveToTop(*w);
    s.active = s.foreground = topLevel;
    if (!IsInside(s.focus, topLevel)) s.focus = topLevel;
}

// The window being left is ruled out by its handle, because visibility alone does not do it: one
// minimized by SW_MINIMIZE keeps WS_VISIBLE and would otherwise be picked again.
bool CanTakeActivation(const Window* w, HWND leaving) {
    return w && !w->destroying && !w->parent && w->handle != leaving && IsShown(*w) &&
           !(w->style & WS_DISABLED);
}

// Moves the focus and the activation off a window that is being hidden or
// destroyed, as the system does.
void Leave(HWND leaving) {
    WindowSystem& s = System();
    const Window* w = Find(leaving, false);
    if (!w) return;
    // A child hands the focus up to its parent. A top-level window has a null parent, so there the
    // focus is dropped.
    if (IsInside(s.focus, leaving)) s.focus = w->parent;
    if (s.foreground == leaving && s.active != leaving) s.foreground = nullptr;
    if (s.active != leaving) return;

    HWND next = nullptr;
    // The owner comes first, so closing an owned dialog goes back to the window it belongs to.
    // Failing that, the topmost window that qualifies is taken.
    if (CanTakeActivation(Find(w->owner, false), leaving)) next = w->owner;
    for (size_t i = 0; !next && i < s.topLevel.size(); ++i) {
        if (CanTakeActivation(Find(s.topLevel[i], false), leaving)) next = s.topLevel[i];
    }
    // Cleared before the next window is activated, so that nothing stays active when no window
    // qualifies.
    s.active = s.foreground = nullptr;
    if (IsInside(s.focus, leaving)) s.focus = nullptr;
    if (next) Activate(next);
}

// Sets the rectangle and tells the window what changed.
void Reposition(HWND handle, const RECT& rect, bool stateChanged) {
    Window* w = Find(handle, false);
    if (!w) return;
    const RECT old = w->rect;
    w->rect = rect;
    const bool moved = old.left != rect.left || old.top != rect.top;
    // A change of state counts as a change of size even when the numbers agree: minimizing a
    // normal window keeps its rectangle, yet WM_SIZE still has to tell it.
    const bool sized = stateChanged || Width(old) != Width(rect) || Height(old) != Height(rect);
    // Read before the first message goes out. A WM_MOVE handler may destroy the window and leave
    // `w` dangling, so from here on only the handle and local copies are used.
    const ShowState state = w->state;
    if (moved || sized) TellDisplayChanged(handle);
    if (moved) SendMessageW(handle, WM_MOVE, 0, MakeLParam(rect.left, rect.top));
    if (!sized) return;
    if (state == ShowState::kMinimized) {
        SendMessageW(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    const WPARAM kind = state == ShowState::kMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(handle, WM_SIZE, kind, MakeLParam(Width(rect), Height(rect)));
}

void SetState(HWND handle, ShowState state) {
    Window* w = Find(handle, false);
    if (!w || w->state == state) return;
    // Only a normal window's rectangle is saved. Going from maximized to minimized keeps the one
    // saved earlier, so a later restore does not come back at the maximized size.
    if (w->state == ShowState::kNormal) w->restoreRect = w->rect;
    // The count follows each change of state. Remove takes a window that dies minimized off it, so
    // the two places have to stay in step.
    if (w->state == ShowState::kMinimized) --System().minimized;
    if (state == ShowState::kMinimized) ++System().minimized;
    w->state = state;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (state == ShowState::kMinimized) w->style |= WS_MINIMIZE;
    if (state == ShowState::kMaximized) w->style |= WS_MAXIMIZE;
    // Comes last because the messages sent by Reposition may destroy the window, after which `w`
    // must not be touched. A minimized window is given its restore rectangle, not a smaller one.
    Reposition(handle, state == ShowState::kMaximized ? MaximizedRect(*w) : w->restoreRect, true);
}

enum class Place { kKeep, kNormal, kMinimized, kMaximized };

// One row holds everything ShowWindow does for a command. No row sets both `activate` and `leave`:
// SW_SHOWMINIMIZED minimizes the window and makes it active, while SW_MINIMIZE minimizes it and
// passes the activation on.
struct ShowCommand {
    int command;
    bool show;
    Place place;
    bool activate; // a top-level window becomes the active one
    bool leave;    // the activation moves on to another window
};
constexpr std::array<ShowCommand, 9> kShowCommands{{
    {SW_HIDE, false, Place::kKeep, false, true},
    {SW_SHOWNORMAL, true, Place::kNormal, true, false},
    {SW_SHOWMINIMIZED, true, Place::kMinimized, true, false},
    {SW_SHOWMAXIMIZED, true, Place::kMaximized, true, false},
    {SW_SHOWNOACTIVATE, true, Place::kNormal, false, false},
    {SW_SHOW, true, Place::kKeep, true, false},
    {SW_MINIMIZE, true, Place::kMinimized, false, true},
    {SW_RESTORE, true, Place::kNormal, true, false},
    {SW_SHOWDEFAULT, true, Place::kNormal, true, false},
}};

const ShowCommand* FindShowCommand(int command) {
    for (const ShowCommand& c : kShowCommands) {
        if (c.command == command) return &c;
    }
    return nullptr;
}

// Marks the whole subtree before the destroy messages go out, so a handler that calls
// DestroyWindow on a window in it gets FALSE instead of starting a second teardown. The mark also
// keeps these windows from being activated.
void MarkDestroying(HWND handle) {
    Window* w = Find(handle, false);
    if (!w) return;
    w->destroying = true;
    for (HWND child : w->children)
        MarkDestroying(child);
}

// WM_DESTROY: the window first, then its children.
void SendDestroy(HWND handle) {
    SendMessageW(handle, WM_DESTROY, 0, 0);
    const Window* w = Find(handle, false);
    if (!w) return;
    // The list is copied because a WM_DESTROY handler may add, remove or reorder children during
    // the walk.
    for (HWND child : std::vector<HWND>(w->children))
        SendDestroy(child);
}

// Sends no message. It takes the handle out of the timers, the sibling list, the owner links, the
// focus, the activation and the live set, and erases the record last because the earlier steps
// still read it. FinishDestroy has normally removed the children by now; those still listed go
// here.
void Remove(HWND handle) {
    WindowSystem& s = System();
    Window* w = Find(handle, false);
    if (!w) return;
    // The title of a password field is its text, so it is wiped before its memory is released.
    if (w->style & ES_PASSWORD) Quarn::SecureClear(w->title);
    for (HWND child : std::vector<HWND>(w->children))
        Remove(child);
    KillTimersOf(handle);
    if (w->state == ShowState::kMinimized) --s.minimized;
    Unlink(*w);
    for (auto& [other, record] : s.windows) {
        // A window that loses its owner this way lives on as an unowned one, instead of keeping a
        // dead handle.
        if (record->owner == handle) record->owner = nullptr;
    }
    if (s.focus == handle) s.focus = nullptr;
    if (s.active == handle) s.active = nullptr;
    if (s.foreground == handle) s.foreground = nullptr;
    {
        std::lock_guard guard(s.queue.mutex);
        s.queue.liveWindows.erase(handle);
    }
    s.windows.erase(handle);
}

// WM_NCDESTROY: the children first, the window last; each record goes after its message.
void FinishDestroy(HWND handle) {
    const Window* w = Find(handle, false);
    if (!w) return;
    for (HWND child : std::vector<HWND>(w->children))
        FinishDestroy(child);
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    Win::RemoveToolTip(handle);
    Remove(handle);
}

} // namespace

} // namespace Win::Detail

using namespace Win::Detail;

// Windows and classes.

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    // The size has to match exactly, and the name has to be text: atoms are given out by this
    // call, not chosen by the caller.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName ||
        IsAtom(windowClass->lpszClassName) || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& s = System();
    auto record = std::make_shared<WindowClass>();
    record->name = windowClass->lpszClassName;
    record->folded = Win::RegistryStore::Fold(record->name);
    for (const auto& c : s.classes) {
        // System classes are passed over, so a program may register its own class under a system
        // name, and FindClass then prefers it.
        if (!c->system && c->folded == record->folded) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    record->info = *windowClass;
    // The caller's strings may not outlive the call, so the record points to its own copies. A
    // menu given as a number is no string and stays as it was copied with the structure.
    record->info.lpszClassName = record->name.c_str();
    if (windowClass->lpszMenuName && !IsAtom(windowClass->lpszMenuName)) {
        record->menuName = windowClass->lpszMenuName;
        record->info.lpszMenuName = record->menuName.c_str();
    }
    record->atom = s.nextAtom++;
    s.classes.push_back(record);
    return record->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowSystem& s = System();
    const std::shared_ptr<const WindowClass> record = FindClass(className);
    if (!record || record->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (const auto& [handle, w] : s.windows) {
        if (w->windowClass == record) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    // Compares records and not names, so a system class with the same name stays and is found
    // again afterwards.
    std::erase_if(s.classes, [&](const auto& c) { return c == record; });
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* windowClass) {
    const std::shared_ptr<const WindowClass> record = FindClass(className);
    if (!record || !windowClass) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = record->info;
    // The strings in the filled structure belong to the class record, so a caller should not count
    // on them once the class is unregistered.
    windowClass->cbSize = sizeof(WNDCLASSEXW);
    return record->atom;
}

// Builds a hidden record, links it into the z-order and the live set, and only then sends
// WM_NCCREATE and WM_CREATE, since handlers already use the handle. Showing comes last. Either
// message can refuse the window, and a handler can destroy it, so the record is looked up again
// before it is shown.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    const std::shared_ptr<const WindowClass> windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Lets a test make windows of a class fail as if memory had run out. Nothing has been linked
    // yet, so there is nothing to undo.
    if (Testing::Faults::FailsWindowsOfClass(TextOf(className))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (parent && !Find(parent)) return nullptr;
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    // CW_USEDEFAULT is for overlapped windows; a child or pop-up gets zeros.
    const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    // x alone decides for the position and width alone for the size: with CW_USEDEFAULT in x the
    // given y is ignored. On a screen of 1600 by 1200 an overlapped window gets a default size of
    // 1200 by 900.
    if (x == CW_USEDEFAULT) {
        x = overlapped ? kDefaultWindowLeft : 0;
        y = overlapped ? kDefaultWindowTop : 0;
    }
    if (width == CW_USEDEFAULT) {
        width = overlapped ? Testing::Screen::GetWidth() * 3 / 4 : 0;
        height = overlapped ? Testing::Screen::GetHeight() * 3 / 4 : 0;
    }

    WindowSystem& s = System();
    auto record = std::make_unique<Window>();
    const HWND handle = reinterpret_cast<HWND>(++s.lastHandle);
    record->handle = handle;
    record->windowClass = windowClass;
    record->title = TextOf(windowName);
    // These bits are held back so that ShowWindow below finds a hidden window in its normal state
    // and makes the changes with their messages. The handlers still see the requested style in the
    // CREATESTRUCTW.
    record->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    record->exStyle = exStyle;
    record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    record->restoreRect = record->rect;
    record->parent = child ? parent : nullptr;
    // An owner is a top-level window: when a child is passed as the parent of a pop-up, its root
    // is taken instead.
    record->owner = child ? nullptr : RootOf(parent);
    record->id = reinterpret_cast<LONG_PTR>(menu);
    record->procedure = windowClass->info.lpfnWndProc;
    record->extraBytes.assign(size_t(std::max(windowClass->info.cbWndExtra, 0)), 0);
    // A new child goes to the bottom of its parent's z-order, a new top-level window to the top.
    if (child)
        Find(parent)->children.push_back(handle);
    else
        s.topLevel.insert(s.topLevel.begin(), handle);
    s.windows.emplace(handle, std::move(record));
    {
        std::lock_guard guard(s.queue.mutex);
        s.queue.liveWindows.insert(handle);
    }

    CREATESTRUCTW create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = std::max(height, 0);
    create.cx = std::max(width, 0);
    create.y = y;
    create.x = x;
    create.style = LONG(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // A window refused at WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY. The mark keeps its
        // handler from destroying it a second time meanwhile.
        MarkDestroying(handle);
        FinishDestroy(handle);
        return nullptr;
    }
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!Find(handle, false)) return nullptr; // it destroyed itself while being made

    if (style & WS_VISIBLE) {
        const int command = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                            : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                    : SW_SHOW;
        ShowWindow(handle, command);
    }
    if (!parent) Win::LogWindow("opened", handle);
    return handle;
}

// Owned windows go first, each through a DestroyWindow of its own. Then the window leaves the
// display, is hidden, gives up the activation and is marked with its children. WM_DESTROY then
// runs from the window down, and WM_NCDESTROY from the children up, each record going after its
// own message.
BOOL DestroyWindow(HWND window) {
    WindowSystem& s = System();
    const Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    if (!w->parent) {
        // The list is copied and each handle looked up afresh, because destroying one owned window
        // changes the list and may take others with it.
        for (HWND other : std::vector<HWND>(s.topLevel)) {
            const Window* owned = Find(other, false);
            if (owned && owned->owner == window) DestroyWindow(other);
        }
    }
    Window* self = Find(window, false);
    if (!self || self->destroying) return TRUE; // an owned window's handler finished the job
    if (!self->parent || self->kind == 10) Win::LogWindow("closed", window);
    TellDisplayDestroyed(window);
    self->style &= ~WS_VISIBLE;
    Leave(window);
    MarkDestroying(window);
    SendDestroy(window);
    FinishDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return Find(window, false) != nullptr;
}

int GetClassNameW(HWND window, LPWSTR buffer, int maxCount) {
    const Window* w = Find(window);
    return w ? CopyText(w->windowClass->name, buffer, maxCount) : 0;
}

// Goes through the window's procedure, so a class can treat its text in its own way.
// GetWindowTextW reads the stored title directly and sends nothing.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Find(window)) return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int maxCount) {
    const Window* w = Find(window);
    if (!w) {
        CopyText({}, buffer, maxCount);
        return 0;
    }
    return CopyText(w->title, buffer, maxCount);
}

int GetWindowTextLengthW(HWND window) {
    const Window* w = Find(window);
    return w ? int(w->title.size()) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    const Window* w = Find(window);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return LONG_PTR(w->style);
    case GWL_EXSTYLE:
        return LONG_PTR(w->exStyle);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->userData;
    }
    // Any other index is a byte offset into the extra bytes, and the whole value has to fit: with
    // 16 extra bytes and values of 8, offsets 0 to 8 are accepted.
    if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value = 0;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, w->extraBytes.data() + index, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* w = Find(window);
    if (!w) return 0;
    if (index == GWLP_WNDPROC && !value) {
        SetLastError(ERROR_INVALID_PARAMETER); // a window must keep a procedure
        return 0;
    }
    // Zero can be a genuine old value, so the return value alone does not show a failure. Clearing
    // the code first lets the check below, and the caller, tell the two apart.
    SetLastError(ERROR_SUCCESS);
    const LONG_PTR old = GetWindowLongPtrW(window, index);
    if (GetLastError() == ERROR_INVALID_INDEX) return 0;
    switch (index) {
    case GWL_STYLE:
        // Only the bits are stored: no message is sent, and the minimized or maximized state kept
        // in `state` does not follow them.
        w->style = DWORD(value);
        break;
    case GWL_EXSTYLE:
        w->exStyle = DWORD(value);
        break;
    case GWLP_WNDPROC:
        w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        // The read above has already refused an offset at which a LONG_PTR would not fit.
        std::memcpy(w->extraBytes.data() + index, &value, sizeof value);
    }
    return old;
}

// A child reports its parent and a pop-up its owner. An overlapped window that has an owner gives
// null here; GetWindow with GW_OWNER still finds it.
HWND GetParent(HWND window) {
    const Window* w = Find(window);
    if (!w) return nullptr;
    if (w->parent) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Descendants at any depth count, but a window is not its own child.
BOOL IsChild(HWND parent, HWND window) {
    if (!parent) return FALSE;
    for (const Window* w = Find(window); w && w->parent; w = Find(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

HWND SetParent(HWND child, HWND newParent) {
    WindowSystem& s = System();
    Window* w = Find(child);
    if (!w) return nullptr;
    Window* parent = nullptr;
    if (newParent) {
        parent = Find(newParent);
        if (!parent) return nullptr;
        // A window placed inside itself or its own descendant would make a loop of parents, and
        // climbs such as RootOf would not end.
        if (IsInside(newParent, child)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    const HWND old = w->parent;
    // Has to come before the parent changes, because the old sibling list is found through
    // w->parent.
    Unlink(*w);
    // The numbers in the rectangle stay but are now read against the new parent's origin, so the
    // window may appear elsewhere on the screen.
    w->parent = newParent;
    if (parent) {
        w->owner = nullptr;
        parent->children.insert(parent->children.begin(), child);
    } else {
        s.topLevel.insert(s.topLevel.begin(), child);
    }
    return old;
}

HWND GetWindow(HWND window, UINT relation) {
    const Window* w = Find(window);
    if (!w) return nullptr;
    const std::vector<HWND>& siblings = SiblingsOf(*w);
    // A missing neighbour gives null without an error code; only an unknown relation sets one.
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.end() || at == siblings.begin() ? nullptr : *(at - 1);
    case GW_OWNER:
        return w->owner;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    const Window* w = Find(dialog);
    if (!w) return nullptr;
    // Looks at direct children only, and the topmost wins when several share an id. The lookup
    // relies on children lists holding live windows, which Remove keeps true by unlinking a window
    // before erasing it.
    for (HWND child : w->children) {
        if (Find(child, false)->id == id) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // A null class or title leaves that test out, so with both null the topmost window is
    // returned. Titles have to match whole, in their folded form.
    const std::shared_ptr<const WindowClass> windowClass = className ? FindClass(className) : nullptr;
    if (className && !windowClass) return nullptr;
    const Quarn::unistring title = windowName ? Win::RegistryStore::Fold(windowName) : Quarn::unistring();
    for (HWND handle : System().topLevel) {
        const Window* w = Find(handle, false);
        if (windowClass && w->windowClass != windowClass) continue;
        if (windowName && Win::RegistryStore::Fold(w->title) != title) continue;
        return handle;
    }
    return nullptr;
}

namespace {

// Lists a parent before its children and finishes each branch before going on to the next sibling.
void CollectDescendants(HWND handle, std::vector<HWND>& out) {
    for (HWND child : Find(handle, false)->children) {
        out.push_back(child);
        CollectDescendants(child, out);
    }
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    // Gathered before the first callback, so callbacks may create, destroy or reorder windows;
    // those created meanwhile are not visited. A null parent lists the top-level windows without
    // their children. The result is TRUE even when a callback stops the walk.
    std::vector<HWND> windows;
    if (parent) {
        if (!Find(parent)) return FALSE;
        CollectDescendants(parent, windows);
    } else {
        windows = System().topLevel;
    }
    for (HWND handle : windows) {
        if (!IsWindow(handle)) continue; // gone during the walk
        if (!callback(handle, param)) break;
    }
    return TRUE;
}

// Showing, placing and activating.

BOOL ShowWindow(HWND window, int command) {
    const Window* w = Find(window);
    if (!w) return FALSE;
    const ShowCommand* c = FindShowCommand(command);
    if (!c) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This is what the call returns: whether the window was visible before, not whether the
    // command succeeded.
    const bool wasVisible = IsShown(*w);
    if (c->show != wasVisible) {
        // Sent before the style changes, so the handler still sees the old visibility. It may also
        // destroy the window, hence the fresh lookup.
        SendMessageW(window, WM_SHOWWINDOW, c->show ? TRUE : FALSE, 0);
        Window* changed = Find(window, false);
        if (!changed) return wasVisible;
        changed->style = c->show ? changed->style | WS_VISIBLE : changed->style & ~WS_VISIBLE;
        TellDisplayChanged(window);
    }
    if (c->place == Place::kNormal) SetState(window, ShowState::kNormal);
    if (c->place == Place::kMinimized) SetState(window, ShowState::kMinimized);
    if (c->place == Place::kMaximized) SetState(window, ShowState::kMaximized);
    if (c->leave) Leave(window);
    // The state change sends messages too, so the window may be gone by now. A child is shown
    // without touching the activation.
    const Window* now = Find(window, false);
    if (c->activate && now && !now->parent) Activate(window);
    return wasVisible;
}

// The bit has to be set on the window and on each ancestor: a child with WS_VISIBLE inside a
// hidden parent counts as not visible. Owners play no part.
BOOL IsWindowVisible(HWND window) {
    const Window* w = Find(window, false);
    for (; w; w = Find(w->parent, false)) {
        if (!IsShown(*w)) return FALSE;
        if (!w->parent) return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND window) {
    const Window* w = Find(window, false);
    return w && w->state == ShowState::kMinimized;
}

BOOL IsZoomed(HWND window) {
    const Window* w = Find(window, false);
    return w && w->state == ShowState::kMaximized;
}

BOOL UpdateWindow(HWND window) {
    if (!Find(window)) return FALSE;
    // WM_PAINT is sent directly, before the call returns, and only when some area waits to be
    // painted.
    if (GetUpdateRect(window, nullptr, FALSE)) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    if (!Find(window)) return FALSE;
    // Negative sizes count as zero. The show state is left alone, so a maximized window stays
    // maximized at its new rectangle.
    Reposition(window, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, false);
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    const Window* w = Find(window);
    if (!w || !rect) return FALSE;
    *rect = ScreenRect(*w);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT offset{0, 0};
    // The source's origin is added and the target's subtracted, and a null handle stands for the
    // screen. From a window at (100, 50) to one at (30, 20), each point moves by (70, 30).
    for (auto [handle, sign] : {std::pair{from, 1}, std::pair{to, -1}}) {
        if (!handle) continue;
        const Window* w = Find(handle);
        if (!w) return 0;
        // A window has no frame: its client origin is its window origin.
        const RECT r = ScreenRect(*w);
        offset.x += sign * r.left;
        offset.y += sign * r.top;
    }
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
    // The offset is packed with x in the low word and y in the high one: 70 and 30 give
    // 0x001E0046.
    return int((uint32_t(offset.x) & 0xFFFF) | (uint32_t(offset.y) << 16));
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    const Window* w = Find(window);
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    placement->flags = 0;
    placement->showCmd = w->state == ShowState::kMaximized   ? SW_SHOWMAXIMIZED
                         : w->state == ShowState::kMinimized ? SW_SHOWMINIMIZED
                                                             : SW_SHOWNORMAL;
    // While the window is minimized or maximized its current rectangle is not the normal one, so
    // the saved rectangle is reported.
    placement->rcNormalPosition = w->state == ShowState::kNormal ? w->rect : w->restoreRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
    Window* w = Find(window);
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    if (!FindShowCommand(int(placement->showCmd))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stored even when the window is not in its normal state, so that a later restore goes there.
    // A normal window moves at once, before the command runs, so that maximizing it then saves the
    // new rectangle and not the old.
    w->restoreRect = placement->rcNormalPosition;
    if (w->state == ShowState::kNormal) Reposition(window, placement->rcNormalPosition, false);
    ShowWindow(window, int(placement->showCmd));
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    const Window* w = Find(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    Window* w = Find(window);
    if (!w) return FALSE;
    Win::NoteFaceChanged();
    const RECT client{0, 0, Width(w->rect), Height(w->rect)};
    RECT area = rect ? *rect : client;
    // Clipped to the client area; a rectangle wholly outside it leaves the update area as it was
    // and still succeeds.
    area = RECT{std::max(area.left, client.left), std::max(area.top, client.top),
                std::min(area.right, client.right), std::min(area.bottom, client.bottom)};
    if (Width(area) <= 0 || Height(area) <= 0) return TRUE;
    RECT& update = w->updateRect;
    // The update area is a single rectangle, the smallest that holds the old and the new. Marking
    // 0 to 10 and then 50 to 60 across gives 0 to 60, so a paint may cover more than was asked
    // for.
    if (Width(update) <= 0 || Height(update) <= 0)
        update = area;
    else
        update = RECT{std::min(update.left, area.left), std::min(update.top, area.top),
                      std::max(update.right, area.right), std::max(update.bottom, area.bottom)};
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    const Window* w = Find(window);
    if (!w) return FALSE;
    const RECT& update = w->updateRect;
    const bool empty = Width(update) <= 0 || Height(update) <= 0;
    if (rect) *rect = empty ? RECT{} : update;
    return empty ? FALSE : TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = Find(window);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // WM_ENABLE goes out only on a real change. The result tells whether the window was disabled
    // before, not whether the call succeeded.
    if (wasDisabled == !enable) return wasDisabled;
    w->style = enable ? w->style & ~WS_DISABLED : w->style | WS_DISABLED;
    Win::NoteFaceChanged();
    // A focus on the window or on anything inside it is dropped here without a WM_KILLFOCUS.
    if (!enable && IsInside(System().focus, window)) System().focus = nullptr;
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    const Window* w = Find(window, false);
    return w && !(w->style & WS_DISABLED);
}

namespace {

// The window at the point among `windows` (z-order, top first) and below it.
HWND WindowAt(const std::vector<HWND>& windows, POINT point) {
    for (HWND handle : windows) {
        const Window* w = Find(handle, false);
        // A hidden or disabled window is passed over together with its children, so the point
        // falls through to whatever lies beneath.
        if (!w || !IsShown(*w) || (w->style & WS_DISABLED)) continue;
        const RECT r = ScreenRect(*w);
        // The right and bottom edges are outside: a window from 10 to 20 takes 10 but not 20, so
        // windows side by side do not both claim a point.
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        const HWND inner = WindowAt(w->children, point);
        return inner ? inner : handle;
    }
    return nullptr;
}

} // namespace

HWND WindowFromPoint(POINT point) {
    return WindowAt(System().topLevel, point);
}

HWND SetFocus(HWND window) {
    WindowSystem& s = System();
    if (window && !Find(window)) return nullptr;
    const HWND old = s.focus;
    if (old == window) return old;
    // Set before the messages go out, so a handler that calls GetFocus already sees the new
    // holder, and one that calls SetFocus again shows up in the check below.
    s.focus = window;
    // The window losing the keyboard hears of it first and may take it back
    // (a field that refuses its text does); the new one then hears only when it
    // still has it.
    if (old && Find(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && s.focus == window && Find(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    return System().focus;
}

HWND SetActiveWindow(HWND window) {
    WindowSystem& s = System();
    if (!Find(window)) return nullptr;
    const HWND old = s.active;
    // A child's handle activates the top-level window that holds it, since only top-level windows
    // are made active.
    Activate(RootOf(window));
    return old;
}

HWND GetActiveWindow() {
    return System().active;
}

BOOL SetForegroundWindow(HWND window) {
    if (!Find(window)) return FALSE;
    Activate(RootOf(window));
    return TRUE;
}

HWND GetForegroundWindow() {
    return System().foreground;
}

// A child only moves up among its siblings, while a top-level window is also made active.
BOOL BringWindowToTop(HWND window) {
    const Window* w = Find(window);
    if (!w) return FALSE;
    if (w->parent)
        MoveToTop(*w);
    else
        Activate(window);
    return TRUE;
}

namespace {

struct SystemMetric {
    int index;
    int (*value)();
};
// Sizes of the desktop's parts at 96 dots per inch, scaled with the screen.
int ScaledMetric(int at96) {
    // Multiplied before dividing, and the fraction is dropped: 17 at 144 dots per inch, with a
    // default of 96, gives 25.
    return at96 * Testing::Screen::GetDPI() / Testing::Screen::kDefaultDPI;
}

// Holds functions and not numbers, so each query follows the screen as it is at that moment.
constexpr std::array<SystemMetric, 15> kSystemMetrics{{
    {SM_CXFULLSCREEN, &Testing::Screen::GetWidth},
    // The task bar keeps its strip along the bottom.
    {SM_CYFULLSCREEN, [] { return Testing::Screen::GetHeight() - ScaledMetric(40); }},
    {SM_CXSCREEN, &Testing::Screen::GetWidth},
    {SM_CYSCREEN, &Testing::Screen::GetHeight},
    {SM_CXVSCROLL, [] { return ScaledMetric(17); }},
    {SM_CYHSCROLL, [] { return ScaledMetric(17); }},
    {SM_CYCAPTION, [] { return ScaledMetric(23); }},
    {SM_MOUSEPRESENT, [] { return Testing::Mouse::IsPresent() ? 1 : 0; }},
    {SM_CXHSCROLL, [] { return ScaledMetric(17); }},
    {SM_CYEDGE, [] { return ScaledMetric(2); }},
    {SM_CXEDGE, [] { return ScaledMetric(2); }},
    // The sizing border of a window that can be resized.
    {SM_CXFRAME, &Testing::Screen::GetSizingFrame},
    {SM_CYFRAME, &Testing::Screen::GetSizingFrame},
    // No drag of a window's border makes it larger than these.
    {SM_CXMAXTRACK, &Testing::Screen::GetMaxTrackWidth},
    {SM_CYMAXTRACK, &Testing::Screen::GetMaxTrackHeight},
}};

} // namespace

int GetSystemMetrics(int index) {
    for (const SystemMetric& m : kSystemMetrics) {
        if (m.index == index) return m.value();
    }
    // An index without a row gives 0, with no error code to tell it from a metric that is really
    // 0.
    return 0;
}

UINT GetDpiForSystem() {
    return UINT(Testing::Screen::GetDPI());
}

// The default procedure and the window system's own extras.

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT:
        if (Window* w = Find(window)) {
            // The old text of a password field is wiped first, as assigning the new text might
            // release or leave behind its memory.
            if (w->style & ES_PASSWORD) Quarn::SecureClear(w->title);
            w->title = TextOf(reinterpret_cast<LPCWSTR>(lParam));
            Win::NoteFaceChanged();
            if (!w->parent) {
                TellDisplayChanged(window);
            } else if (const Window* parent = Find(w->parent, false);
                       parent && parent->windowClass->name == u"MDIClient") {
                // A document's title shows on the desktop window that holds it.
                TellDisplayChanged(RootOf(window));
            }
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        // Nothing is drawn, but the waiting area has to be cleared or the window would go on
        // needing a paint.
        ValidateRect(window, nullptr);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_IME_STARTCOMPOSITION:
        // A composition nobody draws is drawn by the input method in its own window.
        Win::NoteSystemComposition(true);
        return 0;
    case WM_IME_ENDCOMPOSITION:
        Win::NoteSystemComposition(false);
        return 0;
    // One message may carry both flags. The committed text is walked as a copy, because a WM_CHAR
    // handler may cause the stored text to change.
    case WM_IME_COMPOSITION:
        if ((lParam & GCS_COMPSTR) != 0) Win::NoteSystemComposition(true);
        // A committed result nobody took arrives as typed characters.
        if ((lParam & GCS_RESULTSTR) != 0)
            if (const std::u16string* text = Win::GetCommittedInputMethodText())
                for (const char16_t unit : std::u16string(*text))
                    SendMessageW(window, WM_CHAR, WPARAM(unit), 1);
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    // The border goes into the low bits of the command, counted from 1: HTLEFT, 10, gives SC_SIZE
    // + 1 and HTBOTTOMRIGHT, 17, gives SC_SIZE + 8. WM_SYSCOMMAND masks those four bits off again,
    // so 0xF008 is still recognised as SC_SIZE, 0xF000.
    case WM_NCLBUTTONDOWN:
        // A press on a sizing border starts the drag of that border.
        if (LRESULT(wParam) >= HTLEFT && LRESULT(wParam) <= HTBOTTOMRIGHT)
            SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
        // A press on a scroll bar's thumb drags it.
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            RunThumbDragLoop(window, wParam == HTVSCROLL ? SB_VERT : SB_HORZ);
        return 0;
    case WM_SYSCOMMAND:
        // The show-state commands of the system menu, the border drag and Close;
        // the others are left alone.
        switch (wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
            RunSizeMoveLoop(window);
            break;
        case SC_CLOSE:
            // Sent as WM_CLOSE instead of destroying at once, so the window's procedure can ask or
            // refuse; only the default handling of WM_CLOSE destroys it.
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        }
        return 0;
    case WM_GETTEXT:
        if (const Window* w = Find(window))
            return CopyText(w->title, reinterpret_cast<LPWSTR>(lParam),
                            int(std::min<WPARAM>(wParam, INT32_MAX)));
        return 0;
    case WM_SETICON:
        // wParam is used as an index into the two icons, so anything above ICON_BIG, 1, has to be
        // refused before the access.
        if (Window* w = Find(window); w && wParam <= ICON_BIG) {
            const LPARAM before = w->icons[wParam];
            w->icons[wParam] = lParam;
            // A document's icon shows on the desktop window that holds it.
            if (before != lParam) TellDisplayChanged(RootOf(window));
            return before;
        }
        return 0;
    case WM_GETICON:
        if (const Window* w = Find(window); w && wParam <= ICON_BIG) return w->icons[wParam];
        return 0;
    }
    return 0;
}

// The clipboard viewer chain. Each viewer keeps the one after it and passes
// WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN along; the system knows only the head.

HWND SetClipboardViewer(HWND window) {
    if (!Find(window)) return nullptr;
    // The window becomes the head, and the former head is returned for it to keep as the next in
    // the chain. WM_DRAWCLIPBOARD arrives before this call returns, so at that first message the
    // viewer does not know its successor yet.
    const HWND next = std::exchange(System().clipboardViewer, window);
    SendMessageW(window, WM_DRAWCLIPBOARD, 0, 0);
    return next;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
    WindowSystem& s = System();
    if (!remove) return FALSE;
    // Only the head is held here, so only its removal is done directly. Any other is passed to the
    // head for the viewers to relink themselves, and TRUE then does not mean that the window was
    // found in the chain.
    if (s.clipboardViewer == remove) {
        s.clipboardViewer = next;
        return TRUE;
    }
    if (s.clipboardViewer)
        SendMessageW(s.clipboardViewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove),
                     reinterpret_cast<LPARAM>(next));
    return TRUE;
}

HWND GetClipboardViewer() {
    return System().clipboardViewer;
}
