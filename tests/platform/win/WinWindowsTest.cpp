/*
 * Exercises the window calls of the Win layer: creating, destroying, subclassing, showing,
 * placing, activating and relating windows. Every test runs on the WindowSystem fixture, which
 * empties the window system and registers a class whose procedure appends what it receives to
 * Log() before it answers. A test builds windows with Make or CreateWindowExW, clears the log just
 * before the step it measures, then compares the log, the return value and the state that can be
 * queried. The log is shared static state, so forgetting to clear it lets creation messages leak
 * into a later comparison.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using WindowTest::CreateAnswers;
using WindowTest::Log;
using WindowTest::Pairs;
using Windows = WindowTest::WindowSystem;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives screen coordinates for children too, so an expected rectangle must include the parent's
// origin. The result of the call is not checked, so the window has to exist.
RECT WindowRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

TEST_F(Windows, CreationHandsTheParameterToNcCreateAndCreateThenShows) {
    // The default answers, TRUE and 0, let the creation go through. RecordingProc finds them again
    // through lpCreateParams, which is why the address itself can be compared below.
    CreateAnswers answers;
    const HWND w = CreateWindowExW(0, WindowTest::kClassName, u"Sales", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                   0, 100, 100, nullptr, nullptr, nullptr, &answers);
    ASSERT_NE(w, nullptr);
    // An assertion rather than an expectation, because the lines below index the first three
    // entries.
    ASSERT_GE(Log().size(), 3u);
    EXPECT_EQ(Log()[0].message, WM_NCCREATE);
    EXPECT_EQ(Log()[1].message, WM_CREATE);
    EXPECT_EQ(Log()[0].createParam, &answers);
    EXPECT_EQ(Log()[1].createParam, &answers);
    // WS_VISIBLE makes the creation itself show the window, so this message arrives without a
    // ShowWindow call.
    EXPECT_EQ(Log()[2].message, WM_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);

    char16_t title[16];
    // The result counts the characters without the terminator: 5 for "Sales", well inside the 16
    // the buffer holds.
    EXPECT_EQ(GetWindowTextW(w, title, 16), 5);
    EXPECT_EQ(std::u16string(title), u"Sales");

    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, RefusedCreationDestroysTheWindowAndGivesNull) {
    struct Case {
        CreateAnswers answers;
        std::vector<UINT> messages;
    };
    // A refusal at WM_NCCREATE is followed by WM_NCDESTROY alone, since WM_CREATE was not reached.
    // A refusal of -1 at WM_CREATE comes later and brings WM_DESTROY as well.
    const Case cases[] = {
        {{FALSE, 0}, {WM_NCCREATE, WM_NCDESTROY}},
        {{TRUE, -1}, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        Log().clear();
        // The case is const and the creation parameter is a plain void pointer, so a copy that can
        // be changed is passed.
        CreateAnswers answers = c.answers;
        const HWND w = CreateWindowExW(0, WindowTest::kClassName, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                       10, 10, nullptr, nullptr, nullptr, &answers);
        EXPECT_EQ(w, nullptr);
        std::vector<UINT> messages;
        for (const auto& d : Log())
            messages.push_back(d.message);
        EXPECT_EQ(messages, c.messages);
        // The creation returned null, so the log is the one place left that knows the handle. It
        // must have an entry before the next line reads it.
        ASSERT_FALSE(Log().empty());
        EXPECT_FALSE(IsWindow(Log()[0].window));
        EXPECT_TRUE(Win::GetTopLevelWindows().empty());
    }
}

TEST_F(Windows, DestroyingReachesOwnedWindowsThenParentBeforeChildren) {
    const HWND parent = Make();
    const HWND a = Make(WS_CHILD, parent, 1);
    const HWND a1 = Make(WS_CHILD, a, 2);
    const HWND b = Make(WS_CHILD, parent, 3);
    const HWND owned = Make(WS_POPUP, parent); // no WS_CHILD: owned, not a child
    ASSERT_TRUE(parent && a && a1 && b && owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    // The timer sits on the grandchild, which is not destroyed directly. The PeekMessageW further
    // down shows that it does not fire once the window is gone.
    ASSERT_NE(SetTimer(a1, 1, 10, nullptr), 0u);
    Log().clear();

    EXPECT_TRUE(DestroyWindow(parent));
    // The owned popup goes completely first. Then WM_DESTROY travels down, parent, a, a1, b, while
    // WM_NCDESTROY comes back up: a1 before a, then b, and the parent last.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY},  {parent, WM_DESTROY}, {a, WM_DESTROY},
        {a1, WM_DESTROY},    {b, WM_DESTROY},        {a1, WM_NCDESTROY},   {a, WM_NCDESTROY},
        {b, WM_NCDESTROY},   {parent, WM_NCDESTROY},
    };
    // Pairs keeps just these two messages, so others sent during destruction do not disturb the
    // comparison.
    EXPECT_EQ(Pairs({WM_DESTROY, WM_NCDESTROY}), expected);

    // Stale handles stay dead, and nothing done with them reaches anyone.
    for (HWND w : {parent, a, a1, b, owned})
        EXPECT_FALSE(IsWindow(w));
    Log().clear();
    EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SetTimer(b, 1, 10, nullptr), 0u);
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_TRUE(Log().empty());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // a1's timer went with it

    // A handle that was used before must not come back for a new window, or code still holding the
    // old one would reach a stranger.
    const HWND next = Make();
    for (HWND w : {parent, a, a1, b, owned})
        EXPECT_NE(next, w);
}

TEST_F(Windows, ClassNamesCompareWithoutCaseAndAClassInUseStays) {
    WNDCLASSEXW again;
    again.lpfnWndProc = DefWindowProcW;
    again.lpszClassName = u"OVTESTRECORDER";
    // The name differs from the registered one in case alone, so it counts as a duplicate and the
    // result is 0.
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXW info;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"ovtestrecorder", &info));
    // The refused registration must not have replaced the procedure of the existing class.
    EXPECT_EQ(info.lpfnWndProc, WindowTest::RecordingProc);

    const HWND w =
        CreateWindowExW(0, u"OVTESTRECORDER", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    char16_t name[32];
    GetClassNameW(w, name, 32);
    // The name comes back as it was registered, not in the capitals used to create the window.
    EXPECT_EQ(std::u16string(name), WindowTest::kClassName);

    // One living window is enough to hold the class. After it is destroyed the same call succeeds,
    // and Make then fails because its class is gone.
    EXPECT_FALSE(UnregisterClassW(WindowTest::kClassName, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(WindowTest::kClassName, nullptr));
    EXPECT_EQ(Make(), nullptr);

    // The framework's MDI client is there without being registered.
    const HWND frame =
        CreateWindowExW(0, u"MDIClient", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(CreateWindowExW(0, u"mdiclient", u"", WS_CHILD, 0, 0, 1, 1, frame, nullptr, nullptr, nullptr),
              nullptr);
}

// Lets WM_USER + 1 through itself and everything else through the procedure it replaced.
WNDPROC gReplaced = nullptr;
// For WM_USER + 1 the old procedure is not called, so nothing is logged. Any other message needs
// gReplaced to be set already.
LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) return 42;
    return CallWindowProcW(gReplaced, window, message, wParam, lParam);
}

TEST_F(Windows, ReplacingTheProcedureSubclassesTheWindow) {
    const HWND w = Make();
    // SetWindowLongPtrW returns the procedure it replaces, which is what Subclass must forward to.
    // No message is sent on purpose between the swap and the assignment.
    gReplaced =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(gReplaced, WindowTest::RecordingProc);
    Log().clear();

    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 42);
    EXPECT_TRUE(Log().empty());
    SendMessageW(w, WM_USER + 2, 0, 0);
    // Exactly one entry shows that the message was forwarded, and forwarded once.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, WM_USER + 2);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
}

TEST_F(Windows, ShowCommandsSetVisibilityStateAndPlace) {
    // Fixes the rectangle a maximized window is expected to fill, {0, 0, 1000, 800} in the table
    // below.
    Testing::Screen::SetSize(1000, 800);
    const HWND w = Make();
    // The same numbers as the default rectangle of Make; a change there has to be made here too.
    const RECT normal{10, 20, 310, 220};
    // SIZE_RESTORED is 0, so 0 cannot stand for "no WM_SIZE" and a negative value is used.
    constexpr LONG kNoSize = -1;
    struct Step {
        int command;
        // ShowWindow returns whether the window was visible before the call, not whether the call
        // worked.
        BOOL wasVisible;
        bool visible;
        bool iconic;
        bool zoomed;
        RECT rect;
        LONG sizeKind; // the WM_SIZE sent, if any
    };
    // The steps act on one window and each starts from the state the previous one left, so their
    // order matters. After maximizing and then minimizing, SW_RESTORE is expected to lead to the
    // normal rectangle, not back to the maximized one.
    const Step steps[] = {
        {SW_SHOW, FALSE, true, false, false, normal, kNoSize},
        {SW_MAXIMIZE, TRUE, true, false, true, {0, 0, 1000, 800}, LONG(SIZE_MAXIMIZED)},
        {SW_MINIMIZE, TRUE, true, true, false, normal, LONG(SIZE_MINIMIZED)},
        {SW_RESTORE, TRUE, true, false, false, normal, LONG(SIZE_RESTORED)},
        {SW_HIDE, TRUE, false, false, false, normal, kNoSize},
        {SW_SHOWNOACTIVATE, FALSE, true, false, false, normal, kNoSize},
    };
    for (const Step& step : steps) {
        Log().clear();
        EXPECT_EQ(ShowWindow(w, step.command), step.wasVisible) << step.command;
        EXPECT_EQ(bool(IsWindowVisible(w)), step.visible) << step.command;
        EXPECT_EQ(bool(IsIconic(w)), step.iconic) << step.command;
        EXPECT_EQ(bool(IsZoomed(w)), step.zoomed) << step.command;
        EXPECT_TRUE(SameRect(WindowRect(w), step.rect)) << step.command;
        // If a step sent several WM_SIZE messages, the last one would count.
        LONG sizeKind = kNoSize;
        for (const auto& d : Log()) {
            if (d.message == WM_SIZE) sizeKind = LONG(d.wParam);
        }
        EXPECT_EQ(sizeKind, step.sizeKind) << step.command;
    }
    // The last step left the window visible, so FALSE here means the command was refused and not
    // that the window had been hidden.
    EXPECT_FALSE(ShowWindow(w, 99));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Windows, WhetherAnyWindowIsMinimizedFollowsStatesAndDestruction) {
    const HWND top = Make();
    const HWND child = Make(WS_CHILD, top, 1, {10, 20, 110, 70});
    const HWND other = Make();
    struct Step {
        HWND window;
        // 0 is also the value of SW_HIDE, so this table cannot express hiding.
        int command; // 0: destroyed
        bool anyMinimized;
    };
    // Minimizing the child twice and restoring it once gives false, so repeats must not be counted
    // twice. Later top and child are both minimized: restoring top leaves the answer true because
    // of the child. Destroying top takes the child along, and then other alone keeps it true until
    // it is maximized. The last step destroys a window while it is minimized, which must also
    // clear the answer.
    const Step steps[] = {
        {child, SW_SHOW, false},     {child, SW_MINIMIZE, true}, {child, SW_MINIMIZE, true},
        {child, SW_RESTORE, false},  {top, SW_MINIMIZE, true},   {child, SW_MINIMIZE, true},
        {top, SW_RESTORE, true},     {other, SW_MINIMIZE, true}, {top, 0, true},
        {other, SW_MAXIMIZE, false}, {other, SW_MINIMIZE, true}, {other, 0, false},
    };
    for (const Step& step : steps) {
        if (step.command == 0)
            EXPECT_TRUE(DestroyWindow(step.window));
        else
            ShowWindow(step.window, step.command);
        const char* name = step.window == top ? "top" : step.window == child ? "child" : "other";
        EXPECT_EQ(Win::AnyWindowMinimized(), step.anyMinimized) << name << " " << step.command;
    }
}

TEST_F(Windows, PlacesAreScreenForTopLevelAndParentRelativeForChildren) {
    const HWND top = Make(WS_OVERLAPPEDWINDOW, nullptr, 0, {100, 50, 500, 450});
    const HWND child = Make(WS_CHILD, top, 1, {10, 20, 110, 70});
    // The child's 10, 20 is added to the parent's 100, 50, giving 110, 70; its size of 100 by 50
    // then ends at 210, 120.
    EXPECT_TRUE(SameRect(WindowRect(child), {110, 70, 210, 120}));
    RECT client;
    GetClientRect(child, &client);
    // The client rectangle starts at 0, 0 and here has the full size of the child.
    EXPECT_TRUE(SameRect(client, {0, 0, 100, 50}));

    Log().clear();
    // Three moves lead to two messages: a change of size sends WM_SIZE, a change of place sends
    // WM_MOVE, and a call that changes neither sends nothing.
    MoveWindow(child, 10, 20, 200, 50, TRUE); // new size only
    MoveWindow(child, 0, 0, 200, 50, TRUE);   // new place only
    MoveWindow(child, 0, 0, 200, 50, TRUE);   // nothing new
    EXPECT_EQ(Pairs({WM_MOVE, WM_SIZE}),
              (std::vector<std::pair<HWND, UINT>>{{child, WM_SIZE}, {child, WM_MOVE}}));

    // CW_USEDEFAULT as x and as width asks for the default place and size; the 0 given for y and
    // height is not used. The expected 1440 by 810 is three quarters of the 1920 by 1080 screen
    // checked below.
    const HWND byDefault = CreateWindowExW(0, WindowTest::kClassName, u"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                           0, CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SameRect(WindowRect(byDefault), {kDefaultWindowLeft, kDefaultWindowTop,
                                                 kDefaultWindowLeft + 1440, kDefaultWindowTop + 810}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_MOUSEPRESENT), 1);
}

TEST_F(Windows, APointFindsTheDeepestShownEnabledWindowInZOrder) {
    const HWND back = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 300, 300});
    // Created after back, so it lies above it where the two overlap, from x 200 to 300 and y 0 to
    // 100.
    const HWND front = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {200, 0, 400, 100});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, back, 1, {10, 10, 110, 110});
    const HWND grandchild = Make(WS_CHILD | WS_VISIBLE, child, 2, {0, 0, 20, 20});
    const HWND hidden = Make(WS_CHILD, back, 3, {150, 150, 250, 250});
    const HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, back, 4, {150, 10, 190, 50});
    (void)hidden;
    (void)disabled;
    // On screen the child covers 10 to 110 and the grandchild 10 to 30 both ways. Right and bottom
    // edges do not belong to a window: 29, 29 hits the grandchild while 30, 30 falls to the child,
    // and 110, 110 is already back. The points over the hidden and the disabled child also fall
    // through to back.
    const struct {
        POINT at;
        HWND window;
    } cases[] = {
        {{250, 50}, front},     {{250, 150}, back},    {{50, 50}, child},  {{15, 15}, grandchild},
        {{29, 29}, grandchild}, {{30, 30}, child},     {{160, 160}, back}, {{160, 20}, back},
        {{110, 110}, back},     {{500, 500}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at), c.window) << c.at.x << ", " << c.at.y;
}

TEST_F(Windows, TheCursorIsWhereTheLastMouseMessageTakenFromTheQueueWas) {
    const HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {100, 50, 500, 450});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1, {10, 20, 110, 70});
    // Going through uint16_t keeps a negative x in its own half: -5 becomes 0xFFFB, and without
    // the cast its sign bits would overwrite y.
    const auto point = [](int x, int y) { return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); };
    PostMessageW(child, WM_MOUSEMOVE, 0, point(5, 6));
    PostMessageW(child, WM_LBUTTONUP, 0, point(-5, 7));
    PostMessageW(child, WM_MOUSEWHEEL, 0, point(700, 800));
    // The child's origin is at 110, 70 on the screen, so 5, 6 becomes 115, 76 and -5, 7 becomes
    // 105, 77. The wheel message carries screen coordinates already, so 700, 800 stays as it is.
    const POINT expected[] = {{115, 76}, {105, 77}, {700, 800}};
    MSG msg{};
    for (const POINT& at : expected) {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, at.x);
        EXPECT_EQ(cursor.y, at.y);
    }
    // A message only looked at has not happened yet.
    PostMessageW(child, WM_MOUSEMOVE, 0, point(0, 0));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    POINT cursor{};
    GetCursorPos(&cursor);
    // Had the peeked move counted, x would be 110, the child's left edge.
    EXPECT_EQ(cursor.x, 700);
}

TEST_F(Windows, ActivationPutsOnTopAndFallsBackToTheOwner) {
    const HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Top-level windows are listed from the top down, so the one created last comes first.
    EXPECT_EQ(Win::GetTopLevelWindows(), (std::vector<HWND>{b, a}));
    EXPECT_EQ(GetActiveWindow(), b);

    // The return value is the window that was active before, not the one being activated.
    EXPECT_EQ(SetActiveWindow(a), b);
    EXPECT_EQ(Win::GetTopLevelWindows(), (std::vector<HWND>{a, b}));
    EXPECT_EQ(GetForegroundWindow(), a);

    // Without WS_CHILD the parent argument makes b the owner, and GetParent gives the owner for
    // such a popup.
    const HWND dialog = Make(WS_POPUP | WS_VISIBLE, b);
    const HWND field = Make(WS_CHILD | WS_VISIBLE, dialog, 100);
    // Focus goes to a child, but the active window is the top-level window that holds it.
    SetFocus(field);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetParent(dialog), b);

    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), b); // the owner, though a is above it
    EXPECT_EQ(GetFocus(), b);

    // Hiding the active window passes activation to the next visible one. When none is left, both
    // the active window and the focus become null.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

// The list travels as an LPARAM and must outlive the enumeration. Returning FALSE would stop the
// walk early.
BOOL CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

TEST_F(Windows, RelationsFollowCreationOrder) {
    const HWND top = Make();
    const HWND first = Make(WS_CHILD, top, 10);
    const HWND inner = Make(WS_CHILD, first, 11);
    const HWND second = Make(WS_CHILD, top, 20);

    // Siblings stand in creation order, unlike top-level windows, where the newest comes first.
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(top, 20), second);
    EXPECT_EQ(GetDlgItem(top, 11), nullptr); // only the dialog's own children
    EXPECT_EQ(GetParent(inner), first);
    EXPECT_EQ(GetParent(top), nullptr);
    // Both the class name and the title, which Make sets to "Window", match without regard to
    // case.
    EXPECT_EQ(FindWindowW(u"ovtestrecorder", u"WINDOW"), top);

    std::vector<HWND> walked;
    EnumChildWindows(top, CollectWindow, reinterpret_cast<LPARAM>(&walked));
    // The walk goes depth first: inner, a grandchild, comes before its parent's next sibling.
    EXPECT_EQ(walked, (std::vector<HWND>{first, inner, second}));

    EXPECT_EQ(SetParent(first, inner), nullptr); // into its own child: refused
    // Success returns the former parent, so null in the line above means refusal. The moved window
    // becomes the first child, ahead of inner.
    EXPECT_EQ(SetParent(second, first), top);
    EXPECT_EQ(GetWindow(first, GW_CHILD), second);

    // 0 is the kind of a window that was given none and also the answer for a destroyed one.
    // SetWindowKind tells the two apart by its result.
    EXPECT_EQ(Win::GetWindowKind(top), 0);
    EXPECT_TRUE(Win::SetWindowKind(top, 10));
    EXPECT_EQ(Win::GetWindowKind(top), 10);
    DestroyWindow(top);
    EXPECT_FALSE(Win::SetWindowKind(top, 10));
    EXPECT_EQ(Win::GetWindowKind(top), 0);
}

TEST_F(Windows, PointsMapBetweenWindowsAndPlacementKeepsTheNormalRectangle) {
    const HWND top = CreateWindowExW(0, WindowTest::kClassName, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400,
                                     300, nullptr, nullptr, nullptr, nullptr);
    const HWND child = CreateWindowExW(0, WindowTest::kClassName, u"", WS_CHILD | WS_VISIBLE, 10, 20, 100, 80, top,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    POINT p{5, 6};
    const int offsets = MapWindowPoints(child, nullptr, &p, 1);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 76);
    // The return value packs the shift applied: 110 for x in the low word and 70 for y in the high
    // word.
    EXPECT_EQ(offsets, 110 | (70 << 16));
    MapWindowPoints(nullptr, top, &p, 1);
    // Relative to top, whose origin is 100, 50, the screen point 115, 76 is 15, 26.
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 26);

    WINDOWPLACEMENT placement;
    EXPECT_FALSE(GetWindowPlacement(child, &placement)) << "the length must be set";
    placement.length = sizeof placement;
    ShowWindow(child, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(GetWindowPlacement(child, &placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMAXIMIZED));
    // The normal rectangle is kept in the parent's coordinates while the child is maximized: 10,
    // 20 plus 100 by 80 ends at 110, 100.
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, RECT{10, 20, 110, 100}));

    // A new normal rectangle set while maximized is where the restore puts the window.
    placement.showCmd = SW_RESTORE;
    placement.rcNormalPosition = RECT{30, 40, 230, 190};
    ASSERT_TRUE(SetWindowPlacement(child, &placement));
    EXPECT_FALSE(IsZoomed(child));
    RECT r{};
    GetWindowRect(child, &r);
    // A RECT is laid out as two points, left-top and right-bottom, so a count of 2 converts all
    // four edges from the screen to the parent.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(SameRect(r, RECT{30, 40, 230, 190}));
    // A normal window moves at once and keeps its state under SW_SHOW.
    placement.showCmd = SW_SHOW;
    placement.rcNormalPosition = RECT{0, 0, 50, 60};
    ASSERT_TRUE(SetWindowPlacement(child, &placement));
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(SameRect(r, RECT{0, 0, 50, 60}));
    placement.showCmd = 99;
    EXPECT_FALSE(SetWindowPlacement(child, &placement)) << "no such show command";
    // The command is made valid again so that the length is the one thing wrong in the next call.
    placement.showCmd = SW_RESTORE;
    placement.length = 0;
    EXPECT_FALSE(SetWindowPlacement(child, &placement)) << "the length must be set";
}

} // namespace
