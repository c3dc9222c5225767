/*
 * Follows a document window through its life: how it is tied to its platform window and made
 * ready, where it is placed, and what closing takes away. The tests start from the window the
 * fixture opened and get further ones from OpenWindow, which goes through the file's session. The
 * trigger test instead builds an ObservedWindow directly, whose active object records what it sees
 * during Init. The closing tests compare shared state, such as the automation document count and
 * the window records, before and after.
 */
#include "DocWindowFixture.h"

#include "app/Automation.h"
#include "app/OVAppSession.h"
#include "commands/status/DocWindowStatus.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "layout/objects/TextViewRegistry.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LMU_CommandFactory.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMLWindow.h"
#include "win/AfxWin.h"

namespace {

using Quarn::CoordRect;

// Null when there is no front window or when it is not a document window, so a test can compare
// the result directly.
OVDocWindow* FrontDocWindow() {
    return dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
}

// Opens another window of the file through the session, as a copy of `source` when given.
OVDocWindow* OpenWindow(Quarn::OVFileUser& file, OVDocWindow* source = nullptr,
                        const CoordRect* rect = nullptr) {
    return dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, source, nullptr, rect, false, true, Quarn::KUnknown, 0));
}

// A window whose active object notes what it sees while the window initialises.
class ObservedActiveObject : public ActiveObject {
public:
    using ActiveObject::ActiveObject;
    void RefreshViewState() override {
        ++refreshes;
        // The flag is and-ed in, so a single refresh without held triggers leaves the result false
        // for good, whatever later refreshes see.
        triggersHeldDuringInit =
            triggersHeldDuringInit && GetWindow().HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld);
    }
    int refreshes{0};
    bool triggersHeldDuringInit{true};
};

// Swaps in the observing active object through the factory method, which is also what makes the
// static_cast in Observed() valid.
class ObservedWindow : public OVDocWindow {
public:
    using OVDocWindow::OVDocWindow;
    Quarn::ActiveObjectBase* CreateActiveObject() override { return new ObservedActiveObject(*this); }
    ObservedActiveObject* Observed() const {
        return static_cast<ObservedActiveObject*>(Quarn::OVWindowModel::GetActiveObject());
    }
};

class DocWindowTest : public DocWindowFixture {
protected:
    Quarn::OVFileUser& File() const { return window->GetFileUser(); }
};

} // namespace

TEST_F(DocWindowTest, TheBundledSolutionsWindowIsADocumentWindowInTheWindowList) {
    XMLWindow* platform = window->GetXMLWindow();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetWindowKind(), XMLWindow::kDocumentKind);
    // The cast makes this compare the address of the OVWindowModel part, which may differ from the
    // OVDocWindow pointer when a class has several bases.
    EXPECT_EQ(platform->GetRefCon(), static_cast<Quarn::OVWindowModel*>(window));
    const std::vector<XMLWindow*> list = XMLWindow::GetWindowList();
    EXPECT_NE(std::find(list.begin(), list.end(), platform), list.end());
    EXPECT_TRUE(window->IsVisible());
    // An MDI child's parent is the frame's client window, not the main frame itself.
    EXPECT_EQ(GetParent(window->GetPlatformWindow()),
              dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())->m_hWndMDIClient);

    // What the window made for itself is bound to it.
    EXPECT_EQ(&window->GetStatusModel()->GetWindow(), window);
    EXPECT_EQ(&window->GetStatusController()->GetModel(), window->GetStatusModel());
    EXPECT_EQ(window->GetLayoutUndoManager().GetLayoutCommandFactory(), &window->GetLayoutCommandFactory());
    EXPECT_EQ(window->GetRenderProxyManager()->GetWindow(), window);
    EXPECT_NE(window->GetRenderProxyManager(), window->GetPreviewRenderProxyManager());
    EXPECT_TRUE(window->GetTableViewBackgroundColor().HasColorFill());
    EXPECT_NE(dynamic_cast<ActiveObject*>(window->GetActiveObject()), nullptr);
}

TEST_F(DocWindowTest, InitialisationLeavesTheWindowReadyAndRegistered) {
    // Masking ignores other pending updates, and comparing with the full mask requires both bits;
    // a test for non-zero would pass with just one of them.
    EXPECT_EQ(window->GetPendingUpdates() &
                  (OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingRowGutter),
              OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingRowGutter);
    EXPECT_EQ(window->GetWindowController()->GetLayoutCount(), 2);
    EXPECT_FALSE(window->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld));
    EXPECT_EQ(window->GetUpdateSuspendCount(), 0);
    ASSERT_NE(GetAutomationDocuments(), nullptr);
    EXPECT_NE(window->GetAutomationCookie(), 0u);
    EXPECT_EQ(GetAutomationDocuments()->GetCount(), 1u);
}

TEST_F(DocWindowTest, TriggersAreHeldWhileTheWindowInitialisesAndRestoredAfter) {
    // Starting with the flag clear and then set tells restoring the earlier state apart from
    // simply clearing the flag after Init.
    for (bool heldBefore : {false, true}) {
        Quarn::RefCountedObjPtr<ObservedWindow> observed(
            new ObservedWindow(File(), window->GetLayoutKey(), nullptr, nullptr, 90, 0));
        if (heldBefore) observed->SetTriggerFlags(Quarn::OVWindowModel::kTriggersHeld);
        ASSERT_FALSE(observed->Init().IsError());
        ASSERT_NE(observed->Observed(), nullptr);
        // triggersHeldDuringInit starts out true, so without this count the next check would also
        // pass if no refresh had happened.
        EXPECT_EQ(observed->Observed()->refreshes, 2);
        EXPECT_TRUE(observed->Observed()->triggersHeldDuringInit);
        EXPECT_EQ(observed->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld), heldBefore);
    }
}

TEST_F(DocWindowTest, SerialNumbersIncreaseByOneWindowAfterWindow) {
    OVDocWindow* second = OpenWindow(File());
    OVDocWindow* third = OpenWindow(File());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->GetSerialNumber(), window->GetSerialNumber() + 1);
    EXPECT_EQ(third->GetSerialNumber(), second->GetSerialNumber() + 1);
}

TEST_F(DocWindowTest, AFileWithoutAStoredRectangleGetsTheDefaultRectangle) {
    CoordRect expected;
    ASSERT_TRUE(OVDocWindow::GetDefaultWindowRect(expected));
    RECT client;
    GetClientRect(dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())->m_hWndMDIClient, &client);
    // The default size follows the MDI client area: a client of 1000 by 700 with a 17 wide scroll
    // bar and 23 high captions gives 983 by 608.
    EXPECT_EQ(expected.width, Quarn::Coord(client.right - GetSystemMetrics(SM_CXHSCROLL)));
    EXPECT_EQ(expected.height, Quarn::Coord(client.bottom - 4 * GetSystemMetrics(SM_CYCAPTION)));

    // A stored rectangle would make the comparisons below say nothing about the default, so its
    // absence is checked first.
    ASSERT_TRUE(File().GetFileOptions().windowRect.IsEmpty());
    EXPECT_EQ(window->GetWindowState().frameRect, expected);
    EXPECT_EQ(window->GetWindowState().restoredRect, expected);
    RECT placed;
    GetWindowRect(window->GetPlatformWindow(), &placed);
    EXPECT_EQ(placed.right - placed.left, LONG(expected.width));
}

TEST_F(DocWindowTest, ACopyIsOffsetBy24AndTakesTheSourcesZoom) {
    MoveWindow(window->GetPlatformWindow(), 30, 20, 400, 300, TRUE);
    window->SetScaleFactor(1.5);
    OVDocWindow* copy = OpenWindow(File(), window);
    ASSERT_NE(copy, nullptr);
    CoordRect frame;
    CoordRect restored;
    copy->GetWindowRects(frame, restored, true, false);
    // The source's corner 30, 20 moves by 24 each way to 54, 44, while the size stays 400 by 300.
    EXPECT_EQ(frame, (CoordRect{54, 44, 400, 300}));
    EXPECT_FLOAT_EQ(copy->GetOperations().GetZoom(), 1.5f);
    EXPECT_FLOAT_EQ(copy->GetOtherModesZoom(), 1.5f);
    // The preview zoom does not follow the source: it stays at 1 while the other two become 1.5.
    EXPECT_FLOAT_EQ(copy->GetPreviewZoom(), 1.0f);
}

TEST_F(DocWindowTest, AFittedRectangleOverlappingTooLittleBecomesTheDefault) {
    CoordRect defaultRect;
    ASSERT_TRUE(OVDocWindow::GetDefaultWindowRect(defaultRect));
    struct Case {
        int overlap;
        bool replaced;
    };
    // The two cases bracket the limit: an overlap of 32 is too little and 40 is enough.
    for (const Case& c : {Case{32, true}, Case{40, false}}) {
        // The copy lands 24 further right, so the source stands that much left of where the copy should be.
        const int left = int(defaultRect.x + defaultRect.width) - c.overlap - 24;
        // With a default rectangle ending at x 1000 and an overlap of 32, the source stands at 944
        // and the copy at 968, leaving 32 of its width inside.
        MoveWindow(window->GetPlatformWindow(), left, 0, 300, 200, TRUE);
        OVDocWindow* copy = OpenWindow(File(), window);
        ASSERT_NE(copy, nullptr);
        CoordRect frame;
        CoordRect restored;
        copy->GetWindowRects(frame, restored, true, false);
        if (c.replaced)
            EXPECT_EQ(frame, defaultRect) << c.overlap;
        else
            EXPECT_EQ(frame, (CoordRect{Quarn::Coord(left + 24), 24, 300, 200})) << c.overlap;
        // Each case closes its copy, so the next one again starts with just the fixture's window.
        copy->CloseWindow();
    }
}

TEST_F(DocWindowTest, ClosingTakesTheWindowDownInOrder) {
    PropGroupProxy& selectionProxy = GetSelectionPropGroupProxy();
    PropGroupProxy& windowProxy = GetDocWindowPropGroupProxy();
    OVDocWindow* second = OpenWindow(File());
    ASSERT_NE(second, nullptr);
    // Both proxies now point at groups reached through the second window, so closing it has to
    // clear them or they would outlast their target.
    selectionProxy.SetTarget(&second->GetSelectionPropMgr().GetGroup());
    windowProxy.SetTarget(&second->GetDocWindowPropMgr().GetGroup());
    // The frame handle and, below, the tree's ID are copied out beforehand because the second
    // window must not be used once it is closed.
    HWND frame = second->GetPlatformWindow();
    ASSERT_EQ(GetAutomationDocuments()->GetCount(), 2u);

    // Text views waiting for the window's tree, and the tree as the active one.
    const uint64_t tree = second->GetWindowController()->GetTopLevelView()->GetTopLevelView()->ID();
    // Both registry entries are filled before the close, so finding them empty afterwards shows
    // that closing removed them.
    TextViewRegistry::Add(tree, 12345);
    TextViewRegistry::SetActiveHostID(tree);

    ASSERT_FALSE(second->CloseWindow().IsError());
    EXPECT_TRUE(TextViewRegistry::GetTextViews(tree).empty());
    EXPECT_EQ(TextViewRegistry::GetActiveHostID(), 0u);
    EXPECT_EQ(selectionProxy.GetTarget(), nullptr);
    EXPECT_EQ(windowProxy.GetTarget(), nullptr);
    EXPECT_FALSE(IsWindow(frame));
    // Beyond the destroyed handle, the lookup from handle to XMLWindow must be gone too, since the
    // system can reuse handle values.
    EXPECT_EQ(XMLWindow::GetWindowPtr(frame), nullptr);
    EXPECT_EQ(GetAutomationDocuments()->GetCount(), 1u);
    EXPECT_EQ(FrontDocWindow(), window);
}

TEST_F(DocWindowTest, ClosedWindowsLeaveNoRecordsBehind) {
    // The first window may leave records of lasting windows it asked about (the main frame's).
    OVDocWindow* first = OpenWindow(File());
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->CloseWindow().IsError());
    // The baseline is taken only after one window has come and gone, so records that stay for
    // lasting windows are already counted in it.
    const size_t records = XMLWindow::GetRecordCount();
    for (int i = 0; i < 3; ++i) {
        OVDocWindow* opened = OpenWindow(File());
        ASSERT_NE(opened, nullptr);
        // Shows that an open window does add records; otherwise the final equality could hold
        // without anything having been cleaned up.
        EXPECT_GT(XMLWindow::GetRecordCount(), records);
        ASSERT_FALSE(opened->CloseWindow().IsError());
    }
    // One record left behind per window would make this three above the baseline.
    EXPECT_EQ(XMLWindow::GetRecordCount(), records);
}
