/*
 * Checks how frame windows route commands, manage their document children, close, refuse creation
 * and take over a foreign window. Handlers write to one shared log, which the fixture clears and
 * the tests compare with the expected order of calls. Most tests build an application first, then
 * a main frame, and then children, which find that frame through the application's main window.
 * Frames are made with new and never deleted here, because a frame deletes itself when its window
 * is destroyed.
 */
#include "testing/Testing.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using FrameLog = std::vector<std::string>;

FrameLog& FrameCalls() {
    static FrameLog calls;
    return calls;
}

class AfxFrames : public ::testing::Test {
protected:
    void SetUp() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
        FrameCalls().clear();
    }
    void TearDown() override {
        Win::ResetWindowSystem();
        // Drops the temporary objects the framework made for window handles, once the windows
        // behind those handles are gone.
        CWnd::DeleteTempMap();
        Testing::ResetAll();
    }
};

// These four numbers all lie in the range 1000 to 1099 that RoutingApp takes. A log without an
// "app" line therefore shows that a frame took the command before the application was asked.
constexpr UINT kFrameCommand = 1001;
constexpr UINT kChildCommand = 1002;
constexpr UINT kChildDeclines = 1003;
constexpr UINT kAppCommand = 1050;

class RoutingApp : public CWinApp {
public:
    BOOL OnAppCommand(UINT id) {
        FrameCalls().push_back("app " + std::to_string(id));
        // TRUE marks the command as handled.
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingApp, CWinApp)
ON_COMMAND_EX_RANGE(1000, 1099, OnAppCommand)
END_MESSAGE_MAP()

class MainFrame : public CMDIFrameWnd {
public:
    void OnFrameCommand() { FrameCalls().push_back("frame"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
ON_COMMAND(kFrameCommand, OnFrameCommand)
END_MESSAGE_MAP()

class DocFrame : public CMDIChildWnd {
public:
    explicit DocFrame(std::string name) : mName(std::move(name)) {}

    void OnChildCommand() { FrameCalls().push_back("child " + mName); }
    // A handler mapped with ON_COMMAND_EX can return FALSE to pass the command on; one mapped with
    // ON_COMMAND has no result and counts as having handled it.
    BOOL OnChildDeclines(UINT) {
        FrameCalls().push_back(mName + " declines");
        return FALSE;
    }
    LRESULT OnMDIActivate(WPARAM, LPARAM activated) {
        // Both the child losing activation and the one gaining it get this message, with the
        // gaining window in lParam. The comparison keeps the loser out of the log.
        if (reinterpret_cast<HWND>(activated) == m_hWnd) FrameCalls().push_back(mName + " activated");
        return 0;
    }

    DECLARE_MESSAGE_MAP()

private:
    std::string mName;
};

BEGIN_MESSAGE_MAP(DocFrame, CMDIChildWnd)
ON_COMMAND(kChildCommand, OnChildCommand)
ON_COMMAND_EX(kChildDeclines, OnChildDeclines)
ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivate)
END_MESSAGE_MAP()

// Writes down its creation, closing and end.
class LoggingFrame : public CFrameWnd {
public:
    // deleted points at a variable of the test, which must outlive the frame since the destructor
    // writes to it.
    LoggingFrame(bool refuse, bool* deleted) : mRefuse(refuse), mDeleted(deleted) {}
    ~LoggingFrame() override { *mDeleted = true; }

    int OnCreate(LPCREATESTRUCTW cs) {
        FrameCalls().push_back("create");
        // Returning -1 makes the window's creation fail, and the base class's set-up is then not
        // run.
        return mRefuse ? -1 : CFrameWnd::OnCreate(cs);
    }
    void OnClose() {
        FrameCalls().push_back("close");
        CFrameWnd::OnClose();
    }

    DECLARE_MESSAGE_MAP()

private:
    bool mRefuse;
    bool* mDeleted;
};

BEGIN_MESSAGE_MAP(LoggingFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

MainFrame* MakeMainFrame(CWinApp& app, DWORD style = WS_OVERLAPPEDWINDOW) {
    auto* frame = new MainFrame;
    // Nothing is deleted on failure: a frame whose creation fails has already deleted itself, as a
    // test below shows.
    if (!frame->Create(nullptr, u"Main", style)) return nullptr;
    // Must be set before MakeChild is called, since children are created without naming a parent.
    app.m_pMainWnd = frame;
    return frame;
}

DocFrame* MakeChild(const std::string& name) {
    auto* child = new DocFrame(name);
    return child->Create(nullptr, u"Document") ? child : nullptr;
}

// Clears the log first, so activations from creating children do not show up in the result.
// SendMessage returns only after the handlers have run, so the copy returned is complete.
FrameLog Command(CWnd* target, UINT id) {
    FrameCalls().clear();
    target->SendMessage(WM_COMMAND, id, 0);
    return FrameCalls();
}

TEST_F(AfxFrames, CommandsGoToTheActiveChildThenTheFrameThenTheApplication) {
    RoutingApp app;
    MainFrame* frame = MakeMainFrame(app);
    ASSERT_NE(frame, nullptr);
    DocFrame* first = MakeChild("A");
    DocFrame* second = MakeChild("B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The child made last is the active one, which is why the cases below expect "B".
    ASSERT_EQ(frame->MDIGetActive(), second);

    struct Case {
        UINT id;
        FrameLog calls;
    };
    // For 1003 the active child B answers FALSE, the main frame has no entry, and the application
    // takes it. 2000 is outside the application's range, so nothing is logged.
    const Case cases[] = {
        {kChildCommand, {"child B"}},
        {kFrameCommand, {"frame"}},
        // The application is asked once, after both frames.
        {kChildDeclines, {"B declines", "app 1003"}},
        {kAppCommand, {"app 1050"}},
        {2000, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Command(frame, c.id), c.calls) << c.id;

    frame->MDIActivate(first);
    EXPECT_EQ(Command(frame, kChildCommand), FrameLog{"child A"});
    // A child that gets a command itself hands it on to the application.
    EXPECT_EQ(Command(first, kAppCommand), FrameLog{"app 1050"});
}

TEST_F(AfxFrames, MDIChildrenTakeFreeWindowListIdsAndActivateInOrder) {
    CWinApp app;
    // The scroll bar styles are asked of the frame but must end up on its client window, and the
    // frame itself must not keep them.
    MainFrame* frame = MakeMainFrame(app, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);

    // The client is what scrolls.
    char16_t className[32] = {};
    GetClassNameW(frame->m_hWndMDIClient, className, 32);
    EXPECT_EQ(std::u16string(className), u"MDIClient");
    constexpr LONG_PTR kScrollBars = WS_HSCROLL | WS_VSCROLL;
    EXPECT_EQ(GetWindowLongPtrW(frame->m_hWndMDIClient, GWL_STYLE) & kScrollBars, kScrollBars);
    EXPECT_EQ(GetWindowLongPtrW(frame->m_hWnd, GWL_STYLE) & kScrollBars, 0);

    DocFrame* a = MakeChild("A");
    DocFrame* b = MakeChild("B");
    DocFrame* c = MakeChild("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(FrameCalls(), (FrameLog{"A activated", "B activated", "C activated"}));
    // Ids are handed out upwards from the first window-list id: A gets +0 and B +1.
    EXPECT_EQ(a->GetDlgCtrlID(), static_cast<int>(AFX_IDM_FIRST_MDICHILD));
    EXPECT_EQ(b->GetDlgCtrlID(), static_cast<int>(AFX_IDM_FIRST_MDICHILD + 1));
    EXPECT_EQ(c->GetMDIFrame(), frame);

    // A window-list command that no map takes activates the child with that id.
    EXPECT_EQ(Command(frame, AFX_IDM_FIRST_MDICHILD), FrameLog{"A activated"});
    EXPECT_EQ(frame->MDIGetActive(), a);

    // Closing the active child brings back the one active before it.
    FrameCalls().clear();
    // The children were activated in the order A, B, C and then A again, so C is the one before A,
    // although B is next to it by id.
    a->SendMessage(WM_CLOSE);
    EXPECT_EQ(FrameCalls(), FrameLog{"C activated"});
    EXPECT_EQ(frame->MDIGetActive(), c);

    // The run-time class makes document frames the way the window layer does.
    auto* d = dynamic_cast<CMDIChildWnd*>(RUNTIME_CLASS(CMDIChildWnd)->CreateObject());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetRuntimeClassName(), "CMDIChildWnd");
    EXPECT_TRUE(d->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    // B and C still hold the ids +1 and +2, so the new child fills the gap at +0 and does not take
    // +3.
    ASSERT_TRUE(d->LoadFrame(0, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, frame));
    EXPECT_EQ(d->GetDlgCtrlID(), static_cast<int>(AFX_IDM_FIRST_MDICHILD)); // the id A left
    EXPECT_EQ(frame->MDIGetActive(), d);
}

TEST_F(AfxFrames, TheExitCommandClosesTheMainWindowAndEndsTheLoop) {
    CWinApp app;
    bool deleted = false;
    auto* frame = new LoggingFrame(false, &deleted);
    // A class of its own (as the program's main window has) is the framework's too.
    ASSERT_TRUE(frame->Create(u"OvTestMainClass", u"Main"));
    app.m_pMainWnd = frame;
    // Kept apart because the frame object will be gone after the exit command; from then on only
    // the handle may be used.
    const HWND window = frame->m_hWnd;
    EXPECT_EQ(FindWindowW(u"OvTestMainClass", nullptr), window);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), frame);

    // Routed from the frame itself to the application's map.
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(FrameCalls(), (FrameLog{"create", "close"}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    MSG msg;
    // The loop is not run here; it is enough that the quit message is waiting in the queue.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(AfxFrames, AFrameThatRefusesItsCreationIsGone) {
    bool deleted = false;
    auto* frame = new LoggingFrame(true, &deleted);
    // The frame is deleted during this call, so the pointer must not be used afterwards.
    EXPECT_FALSE(frame->Create(nullptr, u"Refused"));
    EXPECT_TRUE(deleted);
    // There is no "close" entry: a refused window is destroyed without being asked to close.
    EXPECT_EQ(FrameCalls(), FrameLog{"create"});
}

LRESULT RawProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logs messages from WM_USER upwards by their distance from it, so WM_USER + 2 gives "raw 2".
    // The system's own messages on creation and destruction stay out of the log.
    if (message >= WM_USER) FrameCalls().push_back("raw " + std::to_string(message - WM_USER));
    return DefWindowProcW(window, message, wParam, lParam);
}

class Hook : public CWnd {
public:
    LRESULT OnFirst(WPARAM, LPARAM) {
        FrameCalls().push_back("hook");
        // The message ends here and is not handed to the window's former procedure, so "raw 1"
        // never appears.
        return 42;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Hook, CWnd)
ON_MESSAGE(WM_USER + 1, OnFirst)
END_MESSAGE_MAP()

TEST_F(AfxFrames, ASubclassedWindowMeetsTheObjectFirstAndItsOwnProcedureAfter) {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = RawProc;
    windowClass.lpszClassName = u"OvTestRaw";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    const HWND raw = CreateWindowExW(0, u"OvTestRaw", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);

    Hook hook;
    ASSERT_TRUE(hook.SubclassWindow(raw));
    // The window already belongs to hook, so a second object is turned away and hook stays
    // attached, as the next lines confirm.
    EXPECT_FALSE(Hook().SubclassWindow(raw)) << "one object per window";
    EXPECT_EQ(SendMessageW(raw, WM_USER + 1, 0, 0), 42);
    // Hook's map has no entry for this message, so it goes on to RawProc.
    SendMessageW(raw, WM_USER + 2, 0, 0);
    EXPECT_EQ(FrameCalls(), (FrameLog{"hook", "raw 2"}));

    // Destroyed through the plain function while hook is still alive, to show that the object lets
    // go of the handle and leaves the permanent map.
    DestroyWindow(raw);
    EXPECT_EQ(hook.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
}

} // namespace
