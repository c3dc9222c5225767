// The window's zoom and scroll operations as the view tree and the window's
// picture show them, and the view updates that draw at once or before an
// event reaches the views.
#include "DocWindowFixture.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ScrollView.h"
#include "win/WinGdi.h"
#include "win/WinUser.h"

#include <vector>

namespace {

using Quarn::CoordPoint;

class ZoomAndScrollTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }

    DocWindowOperations& Ops() const { return window->GetOperations(); }
    ScrollView& Scroller() const { return *window->GetScrollerViewController()->GetScrollView(); }
    DocViewController& Document() const { return *window->GetDocViewController(); }
    /// A window that shows less than its document, with its views built.
    void ShowSmallWindow() {
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, 320, 240, TRUE);
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
    }
    /// The window drawn as the render ticks draw it.
    void Draw() const {
        top->NeedsDisplay();
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
    }
    /// What the window shows, without drawing.
    std::vector<uint32_t> Shown() const {
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
        return surface.pixels;
    }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

TEST_F(ZoomAndScrollTest, AZoomScalesTheDocumentItsBandsAndItsBounds) {
    window->UpdateViewsIfNeeded();
    const double width = window->GetLayout()->GetLayoutWidth();
    Ops().SetZoom(1.5f);
    EXPECT_EQ(Ops().GetZoom(), 1.5f);
    EXPECT_EQ(window->GetScaleFactor(), 1.5) << "the engine keeps the zoom";
    EXPECT_EQ(Ops().GetPreviousZoom(), 1.5f);
    EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, 1.5);
    EXPECT_DOUBLE_EQ(Scroller().GetDocumentBounds().width, 1.5 * width);
    EXPECT_DOUBLE_EQ(Scroller().GetDocumentView()->GetBounds().width, width) << "layout units inside";
    const IView* background = Document().GetBackgroundController()->GetView();
    ASSERT_TRUE(Document().GetBackgroundController()->IsAttached());
    EXPECT_EQ(background->GetAffineTransform().sy, 1.5) << "the bands are zoomed with the document";

    struct Step {
        float asked;
        float zoom;
    };
    // 0 toggles between 100 percent and the zoom before; no zoom passes 4.
    for (const Step& step : {Step{0, 1}, Step{0, 1.5f}, Step{8, 4}, Step{0.25f, 0.25f}}) {
        Ops().SetZoom(step.asked);
        EXPECT_EQ(Ops().GetZoom(), step.zoom) << step.asked;
        EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, step.zoom) << step.asked;
    }

    // While a script locks the zoom, the user's steps leave it.
    window->SetFlag(OVDocWindow::kZoomLockedFlag, true);
    window->ZoomIn();
    window->ToggleZoom();
    EXPECT_EQ(Ops().GetZoom(), 0.25f);
    window->SetFlag(OVDocWindow::kZoomLockedFlag, false);
    window->ZoomIn();
    EXPECT_EQ(Ops().GetZoom(), 0.5f);
}

TEST_F(ZoomAndScrollTest, TheScrollPositionIsReappliedAsItIsOrAsGiven) {
    ShowSmallWindow();
    Scroller().ScrollTo({50, 70.5});
    Ops().ReapplyScrollPosition();
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{50, 70.5}));
    Ops().ReapplyScrollPosition(30, 40.25);
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{30, 40.25}));
    Ops().ReapplyScrollPosition(std::nullopt, 12);
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{30, 12}));

    // The engine shows the content at twice the window's zoom: the place
    // shown goes over to the zoom.
    Scroller().ScrollTo({101, 80});
    window->RetainScaleFactor(2);
    window->ReapplyZoomAndScroll();
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{50, 40}));
    EXPECT_FALSE(window->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld));
}

TEST_F(ZoomAndScrollTest, ViewsUpdatedNowArePaintedAtOnceUnlessARunningScriptHoldsThem) {
    Draw();
    const std::vector<uint32_t> plain = Shown();
    Ops().SetZoom(2);
    EXPECT_EQ(Shown(), plain) << "a zoom asks for a redraw and paints nothing itself";

    runtime->SetRunning(true);
    window->UpdateViewsNow(true);
    EXPECT_EQ(Shown(), plain) << "a running script holds the views";
    runtime->SetRunning(false);
    window->UpdateViewsNow(false);
    EXPECT_EQ(Shown(), plain) << "brought up to date, not painted";
    window->UpdateViewsNow(true);
    const std::vector<uint32_t> zoomed = Shown();
    EXPECT_NE(zoomed, plain);

    // The forced update paints even while a script runs, and a rebuild makes
    // the layout's views anew.
    Ops().SetZoom(1);
    runtime->SetRunning(true);
    window->ForceViewUpdate(false, false);
    EXPECT_NE(Shown(), zoomed);
    LayoutView* layout = window->GetLayoutViewController()->GetLayoutView();
    ASSERT_NE(layout->GetPartsView(), nullptr);
    const Quarn::RefCountedObjPtr<IView> before(layout->GetPartsView());
    window->ForceViewUpdate(true, false);
    EXPECT_FALSE(Document().NeedsUpdate());
    EXPECT_NE(layout->GetPartsView(), nullptr);
    EXPECT_NE(layout->GetPartsView(), before.get()) << "built anew";
}

TEST_F(ZoomAndScrollTest, AnEventMeetsTheViewsOfThePendingUpdatePass) {
    ShowSmallWindow();
    Document().SetNeedsUpdate(1);
    host->SendMessage(WM_MOUSEMOVE, 0, LPARAM(10 << 16 | 10));
    EXPECT_FALSE(Document().NeedsUpdate());

    // A key too, which then scrolls the views just built.
    Document().SetNeedsUpdate(1);
    host->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_FALSE(Document().NeedsUpdate());
    EXPECT_EQ(Scroller().GetCurScrollPos().y, Scroller().GetVisibleDocumentRect().height);
}

} // namespace
