#include "AppFixture.h"

#include "app/AppUIState.h"
#include "app/WindowList.h"
#include "platkit/XMLWindow.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <algorithm>

namespace {

// The two document windows of a program started on two files, front first.
class WindowListTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        StartProgram({CopyOfSample("Second.ovp12")});
        for (XMLWindow* window : XMLWindow::GetWindowList()) {
            if (window->GetWindowKind() == XMLWindow::kDocumentKind) mDocuments.push_back(window);
        }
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
        Win::SetWindowKind(window, kind);
        return window;
    }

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
        EXPECT_EQ(XMLWindow::GetWindowList().front(), record);
        EXPECT_EQ(XMLWindow::FrontWindow() == record, c.isFront);
        EXPECT_EQ(GetFrontAppWindow(false), c.isFront ? record : mDocuments[0]);
        EXPECT_EQ(GetFrontAppWindow(true), mDocuments[0]);
        EXPECT_EQ(GetFirstAppWindow(), c.isFront ? record : mDocuments[0]);
        DestroyWindow(window);
    }
    // A dead window's record stays safe to ask.
    EXPECT_EQ(XMLWindow::GetWindowList().front()->GetWindowKind(), XMLWindow::kDocumentKind);
}

TEST_F(WindowListTest, TheActiveAppWindowIsTheProgramsActiveWindowElseTheActiveDocument) {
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

    Hide(activeChild);
    EXPECT_EQ(GetVisibleActiveChildModel(), nullptr);
    EXPECT_EQ(GetActiveChildWindowModel(), WindowModelOf(activeChild));
    EXPECT_NE(GetActiveAppWindow(), activeChild);
    DestroyWindow(dialog);
}

TEST_F(WindowListTest, ShowingAWindowActivatesItOnlyWhileTheProgramIsActive) {
    XMLWindow* active = XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive());
    XMLWindow* other = active == mDocuments[0] ? mDocuments[1] : mDocuments[0];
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
    XMLWindow* out = mDocuments[0];
    EXPECT_FALSE(GetVisibleXMLWindow(nullptr, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(GetVisibleXMLWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001)), out));
    EXPECT_EQ(out, nullptr);

    EXPECT_TRUE(GetVisibleXMLWindow(mDocuments[1]->GetHWND(), out));
    EXPECT_EQ(out, mDocuments[1]);
    Hide(mDocuments[1]);
    EXPECT_FALSE(GetVisibleXMLWindow(mDocuments[1]->GetHWND(), out));
    EXPECT_EQ(out, mDocuments[1]);
}
