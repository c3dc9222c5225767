/*
 * Tests the controller of a document window together with the views, bars and dimming layer it
 * hands out. A test changes a flag, the selection or a rectangle, lets the controller act, then
 * reads back window handles, rectangles or view pointers. The MDI client ties several tests
 * together: it bounds the rectangles of new windows and is the parent whose children are checked
 * for stacking order. The bar tests call LayoutBars or RefreshLayout between a change and its
 * check, so that they read the new layout.
 */
#include "DocWindowFixture.h"

#include "commands/status/FormattingBar.h"
#include "commands/status/StatusViewControllers.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/DocWindowArranger.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/controllers/TranslucentLayer.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "ovengine/OVFileUser.h"
#include "viewkit/Viewkit.h"
#include "win/AfxWin.h"

#include <vector>

namespace {

// Answers true whatever flags it was constructed with, so the stacking test can make floating
// windows directly from the inherited constructors.
class FloatingWindow : public OVDocWindow {
public:
    using OVDocWindow::OVDocWindow;
    bool IsFloatingWindow() const override { return true; }
};

// Needs the main window to be a CMDIFrameWnd already. GetClientRect puts the top-left corner at 0,
// 0, so a rectangle moved to the corner starts there.
RECT ClientOfMDI() {
    RECT r{};
    GetClientRect(dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())->m_hWndMDIClient, &r);
    return r;
}

using WindowControllerTest = DocWindowFixture;

} // namespace

TEST_F(WindowControllerTest, TheWindowHasItsScrollerUnderItsTopLevelView) {
    DocWinControllerWin32* controller = window->GetWindowController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetScrollerViewController(), nullptr);
    EXPECT_EQ(controller->GetTopLevelViewRoot(), static_cast<IView*>(controller->GetTopLevelView()->GetTopLevelView()));
    EXPECT_EQ(window->GetScrollerViewController(), controller->GetScrollerViewController());
    EXPECT_EQ(window->GetDocViewController(), controller->GetScrollerViewController()->GetDocViewController());
    EXPECT_NE(window->GetDocViewController(), nullptr);
}

TEST_F(WindowControllerTest, NewWindowRectanglesThatOverlapTooLittleMoveToTheCorner) {
    const RECT area = ClientOfMDI();
    // The usable area is the client area less a scroll bar allowance on the right and four caption
    // heights at the bottom. The cases are laid out from these two edges, so they hold for any
    // system metrics.
    const LONG right = area.right - GetSystemMetrics(SM_CXHSCROLL);
    const LONG bottom = area.bottom - 4 * GetSystemMetrics(SM_CYCAPTION);
    struct Case {
        RECT rect;
        bool moved;
    };
    // The limit lies between 32 and 33 units of overlap. The second case overlaps by 40 downwards
    // but by 32 across, which shows that one short side is enough to move the window.
    const Case cases[] = {
        {{right + 10, 10, right + 210, 110}, true},        // wholly to the right
        {{right - 32, bottom - 40, right + 100, bottom + 100}, true}, // 32 by 40
        {{right - 33, bottom - 33, right + 100, bottom + 100}, false}, // 33 by 33
    };
    for (const Case& c : cases) {
        RECT rect = c.rect;
        // Both rectangles go in alike and must come out alike, moved or not.
        RECT second = c.rect;
        DocWinControllerWin32::ConstrainNewWindowRect(rect, second);
        // A moved rectangle keeps its size: the first case is 200 by 100 and becomes {0, 0, 200,
        // 100}.
        const RECT expected = c.moved ? RECT{area.left, area.top, area.left + (c.rect.right - c.rect.left),
                                             area.top + (c.rect.bottom - c.rect.top)}
                                      : c.rect;
        for (const RECT& r : {rect, second}) {
            EXPECT_EQ(r.left, expected.left) << c.rect.left;
            EXPECT_EQ(r.top, expected.top) << c.rect.top;
            EXPECT_EQ(r.right - r.left, c.rect.right - c.rect.left);
        }
    }
}

// The normal window is selected last, which would normally bring it to the top, yet it has to stop
// below both floating ones. Among the floating windows the latest selected, number 81, stays in
// front of number 80.
TEST_F(WindowControllerTest, ANormalWindowGoesBelowTheFloatingWindows) {
    Quarn::OVFileUser& file = window->GetFileUser();
    std::vector<Quarn::RefCountedObjPtr<FloatingWindow>> floating;
    for (uint32_t id : {80u, 81u}) {
        floating.emplace_back(new FloatingWindow(file, window->GetLayoutKey(), nullptr, nullptr, id, 0));
        ASSERT_FALSE(floating.back()->Init().IsError());
        floating.back()->GetWindowController()->SelectWindow(true);
    }
    window->GetWindowController()->SelectWindow(true);
    HWND client = GetParent(window->GetPlatformWindow());
    std::vector<HWND> order;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, so the vector runs from
    // front to back.
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], floating[1]->GetPlatformWindow());
    EXPECT_EQ(order[1], floating[0]->GetPlatformWindow());
    EXPECT_EQ(order[2], window->GetPlatformWindow());
}

TEST_F(WindowControllerTest, TheBarsTakeTheTopOfTheFrameAndTheHostTheRest) {
    DocWinControllerWin32* controller = window->GetWindowController();
    StatusViewControllerWin32* status = controller->GetStatusViewController();
    FormattingViewControllerWin32* formatting = controller->GetFormattingViewController();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(formatting, nullptr);
    // With the status area off, the formatting bar moves up to 0 and the bars' height is that of
    // the one bar shown.
    window->SetFlag(OVDocWindow::kStatusAreaFlag, false);
    window->SetFlag(OVDocWindow::kFormattingBarFlag, true);
    controller->LayoutBars();
    EXPECT_TRUE(status->GetHidden());
    EXPECT_FALSE(formatting->GetHidden());
    EXPECT_EQ(formatting->GetFrame().y, 0);
    RECT host{};
    GetWindowRect(controller->GetTopLevelView()->GetSafeHwnd(), &host);
    RECT frame{};
    GetWindowRect(window->GetPlatformWindow(), &frame);
    // Both rectangles are in screen coordinates, so the difference leaves out where the window
    // stands.
    EXPECT_EQ(host.top - frame.top, LONG(FormattingViewControllerWin32::kBarHeight));
    EXPECT_FLOAT_EQ(controller->GetBarsHeight(), float(FormattingViewControllerWin32::kBarHeight));

    window->SetFlag(OVDocWindow::kStatusAreaFlag, true);
    controller->LayoutBars();
    // With both bars on, the status area comes first and the formatting bar starts where it ends.
    EXPECT_EQ(formatting->GetFrame().y, status->GetFrame().Bottom());
    EXPECT_EQ(status->GetFrame().width, formatting->GetFrame().width);
}

// A formatting bar hidden while the window keeps it on (as layout mode hides
// it) is only hidden and shows again as it was; turned off, it goes.
TEST_F(WindowControllerTest, AHiddenFormattingBarIsKeptWhileTheWindowKeepsItOn) {
    FormattingViewControllerWin32* formatting = window->GetWindowController()->GetFormattingViewController();
    ASSERT_NE(formatting, nullptr);
    formatting->SetHidden(false);
    formatting->RefreshLayout();
    CStatusFormattingBar* shown = formatting->GetBar();
    ASSERT_NE(shown, nullptr);
    struct Case {
        bool keptOn;
        bool barKept;
    };
    // The order matters: turning the flag off removes the bar, after which there is none left to
    // compare with the one first shown.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.keptOn ? "kept on" : "turned off");
        window->SetFlag(OVDocWindow::kFormattingBarFlag, c.keptOn);
        formatting->SetHidden(true);
        formatting->RefreshLayout();
        EXPECT_EQ(formatting->GetBar() != nullptr, c.barKept);
        if (formatting->GetBar()) {
            EXPECT_FALSE(formatting->GetBar()->IsWindowVisible());
            formatting->SetHidden(false);
            formatting->RefreshLayout();
            EXPECT_EQ(formatting->GetBar(), shown) << "the same bar shows again";
            EXPECT_TRUE(formatting->GetBar()->IsWindowVisible());
        }
    }
}

TEST_F(WindowControllerTest, TheDimmingLayerComesAndGoes) {
    DocWinControllerWin32* controller = window->GetWindowController();
    controller->ShowDimmingLayer();
    TranslucentLayer* layer = controller->GetDimmingLayer();
    ASSERT_NE(layer, nullptr);
    // The ID is taken while the layer exists, because the pointer must not be used once the layer
    // is hidden. The lookup by ID then tells a destroyed layer from one the controller has merely
    // let go of.
    const ViewID id = layer->ID();
    controller->ShowDimmingLayer();
    EXPECT_EQ(controller->GetDimmingLayer(), layer) << "one layer at most";
    controller->HideDimmingLayer();
    EXPECT_EQ(controller->GetDimmingLayer(), nullptr);
    EXPECT_FALSE(IView::Exists(id));
}

TEST_F(WindowControllerTest, ArrangingAnUnknownKindDoesNothing) {
    EXPECT_EQ(DocWindowArrangerWin32::Get().GetNewWindowOffset(), Quarn::Coord(24));
    RECT before{};
    GetWindowRect(window->GetPlatformWindow(), &before);
    DocWindowArrangerWin32::Get().Arrange(3);
    RECT after{};
    GetWindowRect(window->GetPlatformWindow(), &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.right, after.right);
}
