// The window's zoom and scroll operations as the view tree and the window's
// picture show them, and the view updates that draw at once or before an
// event reaches the views.
#include "DocWindowFixture.h"

#include "commands/CommandEnabling.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "headless/ScriptedUser.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XSound.h"
#include "layout/window/DSDocPreviewController.h"
#include "scripting/ScriptRuntime.h"
#include "testing/Testing.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxFrameWnd.h"
#include "win/WinGdi.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <cmath>
#include <vector>

namespace {

using Quarn::CoordPoint;
// The same two command numbers are used for asking whether a command is enabled, for the menu
// message and for the direct call to HandleZoomCommand.
constexpr uint32_t kZoomIn = 49254;
constexpr uint32_t kZoomOut = 49255;

class ZoomAndScrollTest : public DocWindowFixture {
protected:
    void SetUp() override {
        // The fixture's own setup has to come first, as the window used on the next line comes
        // from it.
        DocWindowFixture::SetUp();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }
    void TearDown() override {
        // Preferences and screen resolution are shared by the whole program, so they are put back
        // here, where it happens even when a test stops at a failed assertion. Otherwise a later
        // test would run under this one's scale.
        SetApplicationPreferences(0);
        Testing::Screen::SetDPI(96);
        DocWindowFixture::TearDown();
    }

    DocWindowOperations& Ops() const { return window->GetOperations(); }
    ScrollView& Scroller() const { return *window->GetScrollerViewController()->GetScrollView(); }
    DocViewController& Document() const { return *window->GetDocViewController(); }
    /// A window that shows less than its document, with its views built.
    void ShowSmallWindow() {
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, 320, 240, TRUE);
        // The relayout follows the move so that it works with the new size, and the update then
        // builds the views from it. Tests that scroll read the document's bounds and visible part
        // right afterwards.
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
    }
    /// The window drawn as the render ticks draw it.
    void Draw() const {
        top->NeedsDisplay();
        // A pass may leave or schedule more areas to draw, so drawing is repeated until none
        // remain. The limit of five passes keeps a view that keeps asking for a redraw from
        // hanging the test.
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
    }
    /// What the window shows, without drawing.
    std::vector<uint32_t> Shown() const {
        // The pixels are read from the window's surface as they stand. Two readings that are equal
        // therefore show that nothing visible was painted between them, which is what the tests of
        // view updates rest on.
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
    // After a zoom other than 100 percent the previous zoom is that same zoom, not the one it
    // replaced. This is what a later request for 0 returns to.
    EXPECT_EQ(Ops().GetPreviousZoom(), 1.5f);
    EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, 1.5);
    // The scroller measures the document in zoomed units, while the document view's own bounds
    // stay in layout units. A layout 600 wide would give 900 outside and 600 inside at a zoom of
    // 1.5.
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
        // The steps build on the 1.5 set above. The first 0 goes from 1.5 to 1, the second from 1
        // back to 1.5, 8 is cut to 4, and 0.25 is taken as asked. The view's transform has to
        // follow each time.
        Ops().SetZoom(step.asked);
        EXPECT_EQ(Ops().GetZoom(), step.zoom) << step.asked;
        EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, step.zoom) << step.asked;
    }

    // While a script locks the zoom, the user's steps leave it.
    window->SetFlag(OVDocWindow::kZoomLockedFlag, true);
    window->ZoomIn();
    window->ToggleZoom();
    EXPECT_EQ(Ops().GetZoom(), 0.25f);
    // The lock has to come off before the last step. ZoomIn then goes from 0.25 to 0.5, which also
    // shows that the two locked calls left no change behind to be made up later.
    window->SetFlag(OVDocWindow::kZoomLockedFlag, false);
    window->ZoomIn();
    EXPECT_EQ(Ops().GetZoom(), 0.5f);
}

TEST_F(ZoomAndScrollTest, ZoomStepsAndTheLargestZoomFollowTheScreenScale) {
    // The zoom follows the screen's resolution only under the preference.
    SetApplicationPreferences(kZoomFollowsScreenPreference);
    struct Case {
        int dpi;
        float zoom;
        float in;
        float out;
        float largest;
    };
    // The scale is the resolution over 72, and the largest zoom is the whole part of 4 over that
    // scale. At 90 the scale is 1.25 and 3.2 gives 3; at 108 it is 1.5 and 2.67 gives 2. A zoom
    // between two steps goes to the nearest step on the side asked for, so 1.2 gives 1.5 and 1. At
    // the largest zoom, stepping in gives the same zoom again.
    for (const Case c : {Case{72, 1.2f, 1.5f, 1, 4}, Case{72, 3, 4, 2, 4}, Case{72, 0.3f, 0.5f, 0.25f, 4},
                         Case{72, 4, 4, 3, 4}, Case{90, 3, 3, 2, 3}, Case{108, 1.2f, 1.5f, 1, 2}}) {
        SCOPED_TRACE(c.dpi);
        SCOPED_TRACE(c.zoom);
        Testing::Screen::SetDPI(c.dpi);
        // The new resolution is taken up by this call, so it comes before the zoom is set. The
        // limit and the engine's scale factor checked below both depend on it.
        Ops().UpdateScreenScale();
        Ops().SetZoom(c.zoom);
        EXPECT_EQ(Ops().GetZoom(), c.zoom);
        EXPECT_EQ(Ops().NextZoomIn(), c.in);
        EXPECT_EQ(Ops().NextZoomOut(), c.out);
        EXPECT_EQ(Ops().GetMaxZoom(), c.largest);
        EXPECT_DOUBLE_EQ(window->GetScaleFactor(), c.dpi / 72.0 * c.zoom)
            << "the engine shows zoom times scale";
    }

    // Asked for more than the screen allows, a zoom stops at the largest.
    Ops().SetZoom(4);
    // The screen is still at 108 dots per inch from the last case, where the largest zoom is 2.
    EXPECT_EQ(Ops().GetZoom(), 2.0f);

    // At 384 dots per inch the whole part of 4 over the scale is 0: the zoom
    // stays drawable and the scroll conversion has something to divide by.
    Testing::Screen::SetDPI(384);
    Ops().UpdateScreenScale();
    // The scale is 384 / 72, or 5.33. The largest zoom is then 4 / 5.33 = 0.75, unrounded, and the
    // engine shows 0.75 times 5.33, which is 4. The zoom of 2 set before is lowered by the scale
    // update itself, without another call to SetZoom.
    EXPECT_EQ(Ops().GetMaxZoom(), 0.75f);
    EXPECT_EQ(Ops().GetZoom(), 0.75f);
    EXPECT_NEAR(window->GetScaleFactor(), 4.0, 1e-6);
    ShowSmallWindow();
    Scroller().ScrollTo({40, 60});
    // Reapplying converts the scroll position between the engine's scale and the window's zoom. A
    // zoom of 0 here would turn the position into an infinity or a value that is not a number.
    window->ReapplyZoomAndScroll();
    const CoordPoint position = Scroller().GetCurScrollPos();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    Ops().SetZoom(3);
    EXPECT_EQ(Ops().GetZoom(), 0.75f);
    Ops().SetZoom(0.25f);
    EXPECT_EQ(Ops().GetZoom(), 0.25f);

    SetApplicationPreferences(0);
    Testing::Screen::SetDPI(96);
    // Clearing the preference and changing the resolution are not enough by themselves to prove
    // the scale; it is worked out again here. With 96 dots per inch the preference would have
    // given 1.33 instead of 1.
    Ops().UpdateScreenScale();
    EXPECT_EQ(Ops().GetScreenScale(), 1.0) << "without the preference the scale is 1 at any resolution";
}

TEST_F(ZoomAndScrollTest, TheZoomCommandsStepThroughTheMenuUnlessLocked) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    // The command goes to the main frame, as a menu choice does, so the test also covers the way
    // from the frame to the front window's zoom operations.
    const auto choose = [&](uint32_t command) { main->SendMessage(WM_COMMAND, command, 0); };
    EXPECT_TRUE(IsCommandEnabled(window, kZoomIn, false));
    EXPECT_TRUE(IsCommandEnabled(window, kZoomOut, false));
    Ops().SetZoom(1.2f);
    choose(kZoomIn);
    EXPECT_EQ(Ops().GetZoom(), 1.5f);
    EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, 1.5);
    Ops().SetZoom(1.2f);
    choose(kZoomOut);
    EXPECT_EQ(Ops().GetZoom(), 1.0f);

    // Zooming in stops at 400 percent; out of it is the way back.
    Ops().SetZoom(0.25f);
    // A zoom of 0.25 is the lower end of the steps and 4 the upper end at this scale. At either
    // end the command leading further out of the range is disabled, while the window's own ZoomIn
    // stays at 4 without harm when called anyway.
    EXPECT_FALSE(IsCommandEnabled(window, kZoomOut, false));
    Ops().SetZoom(4);
    EXPECT_FALSE(IsCommandEnabled(window, kZoomIn, false));
    window->ZoomIn();
    EXPECT_EQ(Ops().GetZoom(), 4.0f);
    window->ZoomOut();
    EXPECT_EQ(Ops().GetZoom(), 3.0f);

    window->SetFlag(OVDocWindow::kZoomLockedFlag, true);
    // The result tells whether the command is one of the two zoom commands, not whether the zoom
    // changed. With the lock on, zooming in is answered with true though the zoom stays at 3.
    // Below, command 1 is answered with false though it takes the zoom from 3 to 1.
    EXPECT_TRUE(Ops().HandleZoomCommand(kZoomIn));
    EXPECT_EQ(Ops().GetZoom(), 3.0f);
    window->SetFlag(OVDocWindow::kZoomLockedFlag, false);
    EXPECT_FALSE(Ops().HandleZoomCommand(1)) << "another command goes back to 100 percent";
    EXPECT_EQ(Ops().GetZoom(), 1.0f);
}

TEST_F(ZoomAndScrollTest, InPreviewF3ZoomsInAndWithShiftOutWhileAModifierAloneDoesNothing) {
    const auto key = [](uint32_t virtualKey, uint64_t modifiers) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::KeyDown;
        event.virtualKey = virtualKey;
        event.modifiers = modifiers;
        return event;
    };
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kPreviewMode).IsError());
    // The virtual key two after F1 is F3. Preview starts at 1, so F3 gives 1.5, and the two
    // presses with Shift go through 1 to 0.75.
    EXPECT_TRUE(window->OnKeyDown(key(VK_F1 + 2, 0)));
    EXPECT_EQ(Ops().GetZoom(), 1.5f);
    EXPECT_TRUE(window->OnKeyDown(key(VK_F1 + 2, ViewEvent::kShift)));
    EXPECT_TRUE(window->OnKeyDown(key(VK_F1 + 2, ViewEvent::kShift)));
    EXPECT_EQ(Ops().GetZoom(), 0.75f);
    // Pressing Shift or Control on its own arrives as a key-down event too, with its modifier
    // already set. It must not count as a zoom step, or holding Shift for F3 would zoom twice.
    window->OnKeyDown(key(VK_CONTROL, ViewEvent::kControl));
    window->OnKeyDown(key(VK_SHIFT, ViewEvent::kShift));
    EXPECT_EQ(Ops().GetZoom(), 0.75f);
    EXPECT_TRUE(window->OnKeyDown(key(VK_RETURN, 0))) << "Enter is the window's Continue";
}

TEST_F(ZoomAndScrollTest, EachModeFamilyKeepsItsZoom) {
    using Quarn::DataEntryView;
    Ops().SetZoom(1.5f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    EXPECT_EQ(Ops().GetZoom(), 1.0f) << "preview starts at its own zoom";
    // Preview's zoom is changed while 1.5 is set for the other modes, so the two can be told apart
    // later. Layout and find then show 1.5, the return to preview brings back 0.5, and browse
    // gives 1.5 again.
    Ops().SetZoom(0.5f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    EXPECT_EQ(Ops().GetZoom(), 1.5f) << "layout mode shares the zoom of browse and find";
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    EXPECT_EQ(Ops().GetZoom(), 1.5f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    EXPECT_EQ(Ops().GetZoom(), 0.5f);
    EXPECT_EQ(Scroller().GetDocumentView()->GetAffineTransform().sx, 0.5);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    EXPECT_EQ(Ops().GetZoom(), 1.5f);
}

TEST_F(ZoomAndScrollTest, CancellingAPausedScriptAbortsOnlyOneOfTheWindowsFileThatMayBeAborted) {
    struct Case {
        bool allowAbort;
        bool ownFile;
        bool aborted;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(c.allowAbort);
        SCOPED_TRACE(c.ownFile);
        // The pause is set anew in each round because the first case ends it. A null paused window
        // plays the script that is not the window's own. Abortion needs both permission and this
        // window, so the second and third cases each lack one and stay paused.
        runtime->SetPaused(true);
        runtime->SetAllowAbort(c.allowAbort);
        runtime->SetPausedWindow(c.ownFile ? window : nullptr);
        Ops().CancelPausedScript();
        EXPECT_EQ(runtime->IsPaused(), !c.aborted);
    }
    runtime->SetPausedWindow(nullptr);
    runtime->SetAllowAbort(true);
}

TEST_F(ZoomAndScrollTest, GoingBackFromAToolTakesThePointerAndFromThePointerTheToolBefore) {
    EXPECT_EQ(Ops().GetCurrentTool(), DocWindowOperations::kPointerTool);
    struct Step {
        int32_t asked;
        bool sticky;
        int32_t tool;
        int32_t previous;
        bool keptAfterUse;
    };
    // The pointer is tool 1. Asking for 0 while tool 5 is held gives the pointer and remembers 5;
    // asking for 0 again goes back to 5 and remembers 1. On these two steps the sticky argument
    // does not decide the result: the pointer is kept, and the tool gone back to is not. Picking
    // the held tool 5 again records it as its own previous tool.
    for (const Step& s : {Step{5, false, 5, 1, false}, Step{0, false, 1, 5, true}, Step{0, true, 5, 1, false},
                          Step{5, true, 5, 5, true}, Step{7, false, 7, 5, false}}) {
        SCOPED_TRACE(s.asked);
        Ops().SetCurrentTool(s.asked, s.sticky);
        EXPECT_EQ(Ops().GetCurrentTool(), s.tool);
        EXPECT_EQ(Ops().GetPreviousTool(), s.previous);
        EXPECT_EQ(Ops().IsToolSticky(), s.keptAfterUse);
    }
    SetApplicationPreferences(kStickyLayoutToolsPreference);
    // The tool is asked for without sticky, so the preference alone makes it stay.
    Ops().SetCurrentTool(3, false);
    EXPECT_TRUE(Ops().IsToolSticky()) << "the preference keeps every tool";
}

TEST_F(ZoomAndScrollTest, GoingToARecordStaysInTheFoundSetAndContinueNeedsAPausedScriptOrFindMode) {
    int64_t current = 0;
    int64_t total = 0;
    Ops().DocWindowGetPosition(current, total);
    // The first case goes to record 3, so the found set needs at least that many records.
    ASSERT_GE(total, 3);
    struct Case {
        int64_t target;
        int64_t landed;
    };
    for (const Case c : {Case{3, 3}, Case{0, 1}, Case{-5, 1}, Case{total + 10, total}, Case{2, 2}}) {
        // Positions count from 1. Targets of 0 and below land on 1, and one beyond the found set
        // lands on its last record. Neither is an error, so a caller learns where it landed from
        // the position, not from the result.
        EXPECT_FALSE(Ops().DocWindowGotoRecordOrPage(c.target, false).IsError()) << c.target;
        Ops().DocWindowGetPosition(current, total);
        EXPECT_EQ(current, c.landed) << c.target;
    }

    const int32_t beeps = XSound::GetBeepCount();
    // The window is in browse mode with no script paused, so there is nothing to continue and the
    // result is error 3. A caller that wants the user to know has to say so itself.
    EXPECT_EQ(Ops().DocWindowContinue(false, false).GetError(), 3);
    EXPECT_EQ(XSound::GetBeepCount(), beeps) << "not available is reported without a word";
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}

TEST_F(ZoomAndScrollTest, GoingPastTheLastPageOfAPaginatedPreviewGoesToTheLast) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kPreviewMode).IsError());
    window->StartPreview();
    IDocPreviewController* preview = window->GetActivePreviewController();
    ASSERT_NE(preview, nullptr);
    IDocPreviewController::PageEntryBytes entry{};
    // An entry for page 20 alone makes the preview count 20 pages, so no page has to be laid out.
    // The flag then marks that count as final.
    preview->StorePageEntry(20, 1, entry);
    preview->SetFlags(DSDocPreviewControllerBase::kPaginationComplete,
                      DSDocPreviewControllerBase::kPaginationComplete);
    struct Case {
        int64_t target;
        bool clampToLast;
        int64_t page;
    };
    for (const Case c : {Case{500, true, 20}, Case{7, true, 7}, Case{500, false, 20}, Case{0, false, 1}}) {
        // With pagination complete, page 500 ends at 20 whether or not clamping to the last page
        // is asked for, and page 0 becomes page 1. Page 7 shows that a page within the range is
        // taken as it is.
        EXPECT_FALSE(Ops().DocWindowGotoRecordOrPage(c.target, c.clampToLast).IsError()) << c.target;
        int64_t current = 0;
        int64_t total = 0;
        Ops().DocWindowGetPosition(current, total);
        EXPECT_EQ(current, c.page) << c.target;
        EXPECT_EQ(total, 20);
    }
    // While pagination goes on one more page may follow the pages counted.
    preview->Reset(true);
    // The reset also ends the state of finished pagination. The highest page stored is now 3, and
    // the total is 3 + 1 = 4, against exactly 20 for the finished preview above.
    preview->StorePageEntry(3, 1, entry);
    int64_t current = 0;
    int64_t total = 0;
    Ops().DocWindowGetPosition(current, total);
    EXPECT_EQ(total, 4);
}

TEST_F(ZoomAndScrollTest, TheScrollPositionIsReappliedAsItIsOrAsGiven) {
    ShowSmallWindow();
    Scroller().ScrollTo({50, 70.5});
    Ops().ReapplyScrollPosition();
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{50, 70.5}));
    Ops().ReapplyScrollPosition(30, 40.25);
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{30, 40.25}));
    // An axis given no value keeps its present position: x stays at 30 while y goes to 12. The
    // fractions used above show that positions are not rounded on this way.
    Ops().ReapplyScrollPosition(std::nullopt, 12);
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{30, 12}));

    // The engine shows the content at twice the window's zoom: the place
    // shown goes over to the zoom.
    Scroller().ScrollTo({101, 80});
    window->RetainScaleFactor(2);
    // The retained factor is 2 and the window's zoom is 1, so positions are halved. The y of 80
    // becomes 40, and the x of 101 gives 50.5 and lands on 50, a whole number. The check after it
    // makes sure that triggers held during the change are let go again.
    window->ReapplyZoomAndScroll();
    EXPECT_EQ(Scroller().GetCurScrollPos(), (CoordPoint{50, 40}));
    EXPECT_FALSE(window->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld));
}

// A script's Scroll Window step scrolls the window: to the end, a page up,
// to the top, a page down; a value of none leaves it where it is.
TEST_F(ZoomAndScrollTest, AScriptsScrollWindowStepScrollsAsItsValueSays) {
    ShowSmallWindow();
    // The furthest scroll position is the document's height less the height the window shows, both
    // taken in the scroller's units.
    const double bottom = double(Scroller().GetDocumentBounds().height) - double(Scroller().GetVisibleDocumentRect().height);
    ASSERT_GT(bottom, 0) << "the window shows less than its document";
    Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
    ASSERT_FALSE(script.Create(u"Scroll").IsError());
    ASSERT_FALSE(script.Commit().IsError());
    struct Case {
        uint16_t value;
        const char* where;
    };
    // The order gives each move room: a page up is tried from the end, and a page down from the
    // top. The values 0 and 9 come last, where a wrong jump to either end would show.
    const Case cases[] = {{2, "end"}, {3, "page up"}, {1, "top"}, {4, "page down"}, {0, "unchanged"}, {9, "unchanged"}};
    double y = double(Scroller().GetCurScrollPos().y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Quarn::OVScript steps(window->GetFileUser().GetScriptCatalog(), script.GetKey());
        ASSERT_FALSE(steps.Open().IsError());
        // One script is used for all cases. It is opened by its key, emptied, given the single
        // step and committed, because CallScript is handed the key and not this object with its
        // changes.
        steps.RemoveAllSteps();
        Quarn::ScriptStep step(81);
        step.SetStepValue(c.value);
        steps.AddStep(step, {}, {});
        ASSERT_FALSE(steps.Commit().IsError());
        ASSERT_FALSE(runtime->CallScript(window, window->GetFileUser(), script.GetKey(), Quarn::DBData()).IsError());
        const double before = y;
        y = double(Scroller().GetCurScrollPos().y);
        switch (c.value) {
        case 1: EXPECT_EQ(y, 0); break;
        case 2: EXPECT_EQ(y, bottom); break;
        // For pages the direction is checked, not the distance, which depends on the sizes of
        // window and document.
        case 3: EXPECT_LT(y, before); break;
        case 4: EXPECT_GT(y, before); break;
        default: EXPECT_EQ(y, before); break;
        }
    }
}

TEST_F(ZoomAndScrollTest, ViewsUpdatedNowArePaintedAtOnceUnlessARunningScriptHoldsThem) {
    // The window is drawn once first, so that the surface holds a known picture to compare later
    // readings with.
    Draw();
    const std::vector<uint32_t> plain = Shown();
    Ops().SetZoom(2);
    EXPECT_EQ(Shown(), plain) << "a zoom asks for a redraw and paints nothing itself";

    runtime->SetRunning(true);
    window->UpdateViewsNow(true);
    EXPECT_EQ(Shown(), plain) << "a running script holds the views";
    runtime->SetRunning(false);
    // The argument decides about painting. With false the views are updated and the surface keeps
    // its old pixels; the same call with true then brings the zoomed picture to the window.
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
    // This reference keeps the old parts view alive through the rebuild. Without it the view could
    // be freed and the new one placed at the same address, and comparing the pointers would prove
    // nothing.
    const Quarn::RefCountedObjPtr<IView> before(layout->GetPartsView());
    window->ForceViewUpdate(true, false);
    EXPECT_FALSE(Document().NeedsUpdate());
    EXPECT_NE(layout->GetPartsView(), nullptr);
    EXPECT_NE(layout->GetPartsView(), before.get()) << "built anew";
}

TEST_F(ZoomAndScrollTest, AnEventMeetsTheViewsOfThePendingUpdatePass) {
    ShowSmallWindow();
    Document().SetNeedsUpdate(1);
    // The position is packed with y in the high half and x in the low half, here 10 and 10.
    // SendMessage returns after the message is handled, so the update can be checked on the next
    // line.
    host->SendMessage(WM_MOUSEMOVE, 0, LPARAM(10 << 16 | 10));
    EXPECT_FALSE(Document().NeedsUpdate());

    // A key too, which then scrolls the views just built.
    Document().SetNeedsUpdate(1);
    // This is the Page Down key. The window has not been scrolled yet, so one page down puts the
    // position at exactly the height shown. That needs the views' sizes to be right before the key
    // is handled, hence the update first.
    host->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_FALSE(Document().NeedsUpdate());
    EXPECT_EQ(Scroller().GetCurScrollPos().y, Scroller().GetVisibleDocumentRect().height);
}

} // namespace
