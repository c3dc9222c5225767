/*
 * Checks how the program picks its front, active and visible windows, and a few operations on a
 * single window such as its cursor, bounds, file dropping and system menu. The fixture starts the
 * program with two documents and keeps their windows in window-list order. The tests then hide,
 * activate, create or destroy windows directly through the window system and compare what the
 * program's own functions answer. The script and cursor flags belong to the running program, so
 * the tests that set them put them back before they end.
 */
#include "AppFixture.h"

#include "docwindow/WindowList.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMLWindow.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "win/AfxWin.h"
#include "win/WinCursor.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"
#include "win/WinShellDrop.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The two document windows of a program started on two files, front first.
class WindowListTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        StartProgram({CopyOfSample("Second.ovp12")});
        // The list may hold windows of other kinds, so the kind is tested. Appending in list order
        // makes `mDocuments[0]` the front one.
        for (XMLWindow* window : XMLWindow::GetWindowList()) {
            if (window->GetWindowKind() == XMLWindow::kDocumentKind) mDocuments.push_back(window);
        }
        // The tests index entries 0 and 1 unchecked. A fatal failure in SetUp keeps the test body
        // from running, so they can rely on both.
        ASSERT_EQ(mDocuments.size(), 2u);
    }

    // A top-level window of the program with a Platkit kind, in front of every other.
    static HWND MakeWindow(int kind, bool visible = true) {
        // Each test's window system starts without the program's classes.
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"WindowListTestWindow";
        RegisterClassExW(&windowClass);
        HWND window =
            CreateWindowExW(0, u"WindowListTestWindow", u"palette", WS_POPUP | (visible ? WS_VISIBLE : 0), 0,
                            0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // The kind is attached to an existing window, so it can only be set once CreateWindowExW
        // has returned the handle.
        Win::SetWindowKind(window, kind);
        return window;
    }

    // Hides through the window system, not through XMLWindow, so the functions under test have to
    // notice the changed visibility themselves.
    static void Hide(XMLWindow* window) { ShowWindow(window->GetHWND(), SW_HIDE); }

    std::vector<XMLWindow*> mDocuments;
};

} // namespace

TEST_F(WindowListTest, TheFrontWindowIsTheFirstVisibleDocumentWindow) {
    EXPECT_EQ(GetFrontAppWindow(true), mDocuments[0]);
    EXPECT_EQ(GetFrontWindowModel(), WindowModelOf(mDocuments[0]));
    EXPECT_NE(GetFrontWindowModel(), nullptr);

    Hide(mDocuments[0]);
    EXPECT_EQ(GetFrontWindowModel(), WindowModelOf(mDocuments[1]));

    // With both documents hidden, the default query finds nothing. The queries that accept hidden
    // windows still answer with the first in the list, and a search starting at a hidden window
    // may return that window itself.
    Hide(mDocuments[1]);
    EXPECT_EQ(GetFrontWindowModel(), nullptr);
    EXPECT_EQ(GetFrontAppWindow(false), nullptr);
    EXPECT_EQ(GetFrontWindowModel(true), WindowModelOf(mDocuments[0]));
    EXPECT_EQ(GetFirstAppWindow(), mDocuments[0]);
    EXPECT_EQ(FindEligibleWindow(mDocuments[1], true, true), mDocuments[1]);
    EXPECT_EQ(FindEligibleWindow(nullptr, false, true), nullptr);
}

TEST_F(WindowListTest, PalettesNeverCountAsTheFrontWindow) {
    struct Case {
        int kind;
        bool isFront; // counts as the front window when documents are not asked for
    };
    const Case cases[] = {{11, false}, {12, false}, {20011, true}, {20014, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND window = MakeWindow(c.kind);
        XMLWindow* record = XMLWindow::GetWindowPtr(window);
        // The new window heads the list whatever its kind, so a document answering below it shows
        // that the kind was passed over, not that the order differed.
        EXPECT_EQ(XMLWindow::GetWindowList().front(), record);
        EXPECT_EQ(XMLWindow::FrontWindow() == record, c.isFront);
        EXPECT_EQ(GetFrontAppWindow(false), c.isFront ? record : mDocuments[0]);
        EXPECT_EQ(GetFrontAppWindow(true), mDocuments[0]);
        EXPECT_EQ(GetFirstAppWindow(), c.isFront ? record : mDocuments[0]);
        // Destroyed in each pass, so that the next case again starts with a document at the front.
        DestroyWindow(window);
    }
    // A dead window's record stays safe to ask.
    EXPECT_EQ(XMLWindow::GetWindowList().front()->GetWindowKind(), XMLWindow::kDocumentKind);
}

TEST_F(WindowListTest, TheActiveAppWindowIsTheProgramsActiveWindowElseTheActiveDocument) {
    // Either document may be the active one after start-up, so it is looked up and only checked to
    // be one of the two.
    XMLWindow* activeChild = XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive());
    ASSERT_NE(activeChild, nullptr);
    EXPECT_NE(std::find(mDocuments.begin(), mDocuments.end(), activeChild), mDocuments.end());

    HWND dialog = MakeWindow(20011);
    SetActiveWindow(dialog);
    EXPECT_EQ(GetActiveAppWindow(), XMLWindow::GetWindowPtr(dialog));

    // The main frame is no window of the list: its active document window answers.
    SetActiveWindow(AfxGetMainWnd()->GetSafeHwnd());
    EXPECT_EQ(GetActiveAppWindow(), activeChild);
    EXPECT_EQ(GetActiveChildWindowModel(), WindowModelOf(activeChild));

    // Hiding does not change which child is active: the plain query still gives its model, while
    // the visible variant gives null.
    Hide(activeChild);
    EXPECT_EQ(GetVisibleActiveChildModel(), nullptr);
    EXPECT_EQ(GetActiveChildWindowModel(), WindowModelOf(activeChild));
    EXPECT_NE(GetActiveAppWindow(), activeChild);
    DestroyWindow(dialog);
}

TEST_F(WindowListTest, ShowingAWindowActivatesItOnlyWhileTheProgramIsActive) {
    XMLWindow* active = XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive());
    XMLWindow* other = active == mDocuments[0] ? mDocuments[1] : mDocuments[0];
    // Hidden first, so that the visibility seen after ShowWindowModelWindow comes from that call.
    Hide(other);

    SetApplicationActive(false);
    ShowWindowModelWindow(other);
    EXPECT_TRUE(other->GetVisible());
    EXPECT_EQ(XMLWindow::GetHMDIActive(), active->GetHWND());

    SetApplicationActive(true);
    ShowAndActivateWindow(other->GetHWND(), false);
    EXPECT_EQ(XMLWindow::GetHMDIActive(), other->GetHWND());
    EXPECT_EQ(ShowWindowModelWindow(nullptr), 0);
}

TEST_F(WindowListTest, OnlyTheProgramsVisibleWindowsAreVisibleXMLWindows) {
    // Starts out non-null, so the null found after the failed call proves that the function
    // cleared it.
    XMLWindow* out = mDocuments[0];
    EXPECT_FALSE(GetVisibleXMLWindow(nullptr, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(GetVisibleXMLWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001)), out));
    EXPECT_EQ(out, nullptr);

    EXPECT_TRUE(GetVisibleXMLWindow(mDocuments[1]->GetHWND(), out));
    EXPECT_EQ(out, mDocuments[1]);
    Hide(mDocuments[1]);
    // A hidden window gives false but still fills `out`, so callers must test the result and not
    // the pointer.
    EXPECT_FALSE(GetVisibleXMLWindow(mDocuments[1]->GetHWND(), out));
    EXPECT_EQ(out, mDocuments[1]);
}

TEST_F(WindowListTest, TheCursorFollowsTheWindowOnlyWhileUpdatesAreAllowed) {
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    struct Case {
        const char* what;
        bool scriptRuns;
        bool flag;
        bool allowed;
    };
    const Case cases[] = {
        {"nothing holds it back", false, true, true},
        {"a script runs", true, true, false},
        {"the cursor-update flag is clear", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime->SetRunning(c.scriptRuns);
        mApp->SetCursorUpdateFlag(c.flag);
        EXPECT_EQ(mApp->IsCursorUpdateAllowed(), c.allowed);
        SetCursorKind(2);
        // Read after the cursor is set, so the cases that are held back compare with the cursor in
        // force just before the call.
        const int before = Win::GetCursorId(GetCursor());
        AdjustCursorForWindow(nullptr);
        EXPECT_EQ(Win::GetCursorId(GetCursor()), c.allowed ? kIdcArrow : before);
    }
    runtime->SetRunning(false);
    mApp->SetCursorUpdateFlag(true);
}

TEST_F(WindowListTest, SmallWindowOperationsActOnTheWindow) {
    const HWND window = mDocuments[0]->GetHWND();
    // A child window is moved in its parent's coordinates while GetWindowRect answers in screen
    // ones, so the bounds are compared with `r`, not with 40 and 30.
    MoveWindow(window, 40, 30, 500, 300, TRUE);
    RECT r{};
    GetWindowRect(window, &r);
    XRect16 bounds;
    GetWindowBounds(window, bounds);
    EXPECT_EQ(bounds.top, r.top);
    EXPECT_EQ(bounds.left, r.left);
    EXPECT_EQ(bounds.bottom, r.bottom);
    EXPECT_EQ(bounds.right, r.right);

    // FromHandlePermanent gives only an object already attached to the handle and never makes a
    // temporary one, so null would mean the frame has no CWnd of its own.
    CWnd* frame = CWnd::FromHandlePermanent(window);
    ASSERT_NE(frame, nullptr);
    AcceptFilesOnWindow(frame, true);
    EXPECT_TRUE(Win::AcceptsDroppedFiles(window));
    AcceptFilesOnWindow(frame, false);
    EXPECT_FALSE(Win::AcceptsDroppedFiles(window));
}

TEST_F(WindowListTest, ADocumentWindowsSystemMenuFollowsItsState) {
    // The order here is the order of the `greyed` columns, and the count must stay equal to the
    // size of `Greyed`.
    constexpr UINT kItems[] = {SC_RESTORE,  SC_MOVE,  SC_SIZE,      SC_MINIMIZE,
                               SC_MAXIMIZE, SC_CLOSE, SC_NEXTWINDOW};
    // The items greyed after the update, in the order above; `0` enabled.
    using Greyed = std::array<int, 7>;
    const HWND window = mDocuments[0]->GetHWND();
    Quarn::OVWindowModel* model = WindowModelOf(mDocuments[0]);
    ASSERT_NE(model, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    struct Case {
        const char* what;
        bool running;
        bool paused;
        uint32_t styles;
        bool maximised;
        Greyed greyed;
    };
    // With all styles and a maximised window the row {0, 1, 1, 0, 1, 0, 0} greys Move, Size and
    // Maximize. A running or paused script greys Next Window, and a paused one Minimize too.
    const Case cases[] = {
        {"a script runs", true, false, 0x70000, false, {0, 0, 0, 0, 0, 0, 1}},
        {"a script is paused", false, true, 0x70000, false, {0, 0, 0, 1, 0, 0, 1}},
        {"no style allows anything", false, false, 0, false, {0, 0, 0, 1, 1, 1, 0}},
        {"all three styles, maximised", false, false, 0x70000, true, {0, 1, 1, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh menu with every item enabled for each case, so no greying carries over from the
        // one before.
        HMENU menu = CreatePopupMenu();
        for (UINT item : kItems)
            AppendMenuW(menu, MF_STRING, item, u"item");
        runtime->SetRunning(c.running);
        runtime->SetPaused(c.paused);
        model->SetWindowStyles(c.styles);
        ShowWindow(window, c.maximised ? SW_MAXIMIZE : SW_SHOWNORMAL);

        EXPECT_EQ(UpdateChildSystemMenu(window, menu), 1);
        Greyed greyed{};
        for (size_t i = 0; i < std::size(kItems); ++i)
            greyed[i] = (GetMenuState(menu, kItems[i], MF_BYCOMMAND) & MF_GRAYED) ? 1 : 0;
        EXPECT_EQ(greyed, c.greyed);
        DestroyMenu(menu);
    }
    // The last case already leaves both off; this keeps it so if cases are added or reordered.
    runtime->SetRunning(false);
    runtime->SetPaused(false);
}
