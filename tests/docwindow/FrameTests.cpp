/*
 * Drives document window frames through real window messages and calls, then reads back their
 * styles, stacking order, focus, bars and script trigger runs. The test class adds helpers to the
 * fixture that lead from a window model to its frame, open further windows on the same file and
 * deliver due timer messages. Fades, delayed closes and a script waiting for a card run on a test
 * clock, so a test advances the clock first and pumps the timers second. Beeps, open windows and
 * orders are running totals, so they are compared with a value read just before the action.
 */
#include "DocWindowFixture.h"

#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusToolbars.h"
#include "app/COVMainFrame.h"
#include "docwindow/CardWindowCloseButtonView.h"
#include "docwindow/FadeAnimationWnd.h"
#include "viewkit/ViewEvent.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XMLWindow.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "win/WinMenu.h"
#include "win/WinUserExtras.h"
#include "xtp/XTPCommandBars.h"

namespace {

// Answers as floating whatever styles it is built with, so the stacking test only has to construct
// one and select it.
class FloatingDocWindow : public OVDocWindow {
public:
    using OVDocWindow::OVDocWindow;
    bool IsFloatingWindow() const override { return true; }
};

// Answers as document modal from construction on, which lets the click test compare it with the
// fixture's ordinary window.
class ModalDocWindow : public OVDocWindow {
public:
    using OVDocWindow::OVDocWindow;
    bool IsDocumentModal() const override { return true; }
};

class FrameTest : public DocWindowFixture {
protected:
    // Gives null when the model is null, is no OVDocWindow or has no window controller yet.
    // Callers check the result before using the frame.
    OVDocFrameWnd* FrameOf(Quarn::OVWindowModel* model) {
        auto* docWindow = dynamic_cast<OVDocWindow*>(model);
        return docWindow && docWindow->GetWindowController() ? docWindow->GetWindowController()->GetFrame()
                                                             : nullptr;
    }
    // Opens the window on the same file as the fixture's window, so both count in one
    // GetWindowCount(). The new window comes up as the active frame, which the activation tests
    // build on.
    OVDocWindow* OpenSecondWindow() {
        return dynamic_cast<OVDocWindow*>(mApp->OpenFileWindow(window->GetFileUser(), false));
    }
    // The cast's result is dereferenced at once, so this holds only while the application's main
    // window is a COVMainFrame.
    static COVMainFrame& Main() { return *dynamic_cast<COVMainFrame*>(AfxGetMainWnd()); }
    // Null when no MDI child is active, so comparing it with a real handle fails cleanly instead
    // of crashing.
    static HWND ActiveFrame() {
        const CMDIChildWnd* active = Main().MDIGetActive();
        return active ? active->GetSafeHwnd() : nullptr;
    }
    // A point inside the frame, as the hit test takes it.
    static LPARAM PointIn(HWND frame) {
        RECT r{};
        ::GetWindowRect(frame, &r);
        // Screen y goes in the high word and x in the low word. For a frame at left 10, top 20 the
        // point is (15, 25), packed as 0x0019000F. The 16-bit casts keep a negative coordinate
        // from spilling its sign into the other word: an x of -3 becomes 0xFFFD in the low word
        // alone.
        return LPARAM((uint32_t(uint16_t(r.top + 5)) << 16) | uint16_t(r.left + 5));
    }
    // Delivers the timer messages that are due.
    static void PumpTimers() {
        MSG msg;
        // The null window takes timers of any window on this thread, and the message filter leaves
        // other queued messages, such as a posted click or command, where they are.
        while (::PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
};

// Hands the style bits straight to NewWindow without a model, then reads the Win32 style the
// created window really has.
TEST_F(FrameTest, TheFrameStyleFollowsTheWindowModelStyles) {
    struct Case {
        uint32_t styles;
        bool thickFrame;
        bool caption;
        bool maximizeBox;
    };
    // The last row shows the card style winning over the resizable one: the frame gets neither a
    // thick border nor a caption.
    constexpr Case kCases[] = {
        {0, false, true, false},
        {OVDocFrameWnd::kResizableStyle, true, true, false},
        {OVDocFrameWnd::kMaximizableStyle, false, true, true},
        {OVDocFrameWnd::kResizableStyle | OVDocFrameWnd::kMaximizableStyle, true, true, true},
        {OVDocFrameWnd::kCardStyle | OVDocFrameWnd::kResizableStyle, false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.styles);
        XMLWindow* record =
            XMLWindow::NewWindow(RECT{10, 10, 310, 210}, u"Styles", false, 8, nullptr, 0, nullptr, c.styles);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetWindowKind(), XMLWindow::kDocumentKind);
        EXPECT_EQ(record->GetWindowType(), 8);
        EXPECT_FALSE(record->GetVisible());
        const auto style = static_cast<DWORD>(::GetWindowLongPtrW(record->GetHWND(), GWL_STYLE));
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.thickFrame);
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Comparing against the whole
        // mask keeps a frame with only a border from passing as captioned.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption);
        EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.maximizeBox);
        // Expected for each row, though none of them passes the minimizable style: the box does
        // not depend on the model's styles here.
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        ::DestroyWindow(record->GetHWND());
    }
}

// Builds a second frame around the fixture's window model and checks that the model was already
// known while the frame was being created, since the size box depends on it.
TEST_F(FrameTest, NewWindowGivesTheFrameItsModelFromItsFirstMessage) {
    window->SetWindowStyles(OVDocFrameWnd::kResizableStyle);
    XMLWindow* record =
        XMLWindow::NewWindow(RECT{0, 0, 400, 300}, u"Model", false, 2, nullptr, 0,
                             static_cast<Quarn::OVWindowModel*>(window), window->GetWindowStyles());
    ASSERT_NE(record, nullptr);
    // FromHandlePermanent finds only objects already attached to a handle, so a non-null result
    // shows that the window was created by an OVDocFrameWnd rather than wrapped afterwards.
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(record->GetHWND()));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocWindow(), window);
    ASSERT_NE(frame->GetSizeBox(), nullptr);
    RECT box{};
    ::GetWindowRect(frame->GetSizeBox()->GetSafeHwnd(), &box);
    // Despite its name this holds the whole window rectangle in screen coordinates, borders
    // included, as does the box's, so the two can be compared directly.
    RECT client{};
    ::GetWindowRect(record->GetHWND(), &client);
    EXPECT_EQ(box.right, client.right) << "the size box sits in the bottom-right corner";
    EXPECT_EQ(box.bottom, client.bottom);
    EXPECT_TRUE(::IsWindowEnabled(frame->GetSizeBox()->GetSafeHwnd()));
    // The model belongs to the fixture and still has a frame of its own, so this extra frame lets
    // go of it before it is destroyed.
    frame->DetachDocWindow();
    ::DestroyWindow(record->GetHWND());
}

TEST_F(FrameTest, TheBarsAreBuiltAsTheirTableSaysAndHidden) {
    OVDocFrameWnd* frame = FrameOf(window);
    ASSERT_NE(frame, nullptr);
    // The window's controller had the bars built when it made the frame.
    ASSERT_NE(OVDocFrameWnd::GetCommandBarStateKey(), nullptr);

    struct Bar {
        UINT id;
        UINT imageList;
        int firstCustom; // the dialog shown first, 0 for none
        int lastCustom;  // the dialog shown last, 0 for none
    };
    // The rows stand in creation order, because the loop below matches row i with the bar at index
    // i.
    constexpr Bar kBars[] = {
        {OVDocFrameWnd::kBrowseStatusBar, 1103, 0, 0},
        {OVDocFrameWnd::kFindStatusBar, 1107, 0, 0},
        {OVDocFrameWnd::kPreviewStatusBar, 0, 0, 0},
        {OVDocFrameWnd::kBrowseNavigationBar, 1101, CBrowseNavDialog::kTemplate,
         CBrowseQuickFindDialog::kTemplate},
        {OVDocFrameWnd::kFindNavigationBar, 1105, CFindNavDialog::kTemplate, 0},
        {OVDocFrameWnd::kPreviewNavigationBar, 0, CPreviewNavDialog::kTemplate, 0},
    };
    CXTPCommandBars* bars = frame->GetCommandBars();
    // Must stop the test on a mismatch, since the loop fetches bars by index up to 5.
    ASSERT_EQ(bars->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const Bar& expected = kBars[i];
        SCOPED_TRACE(expected.id);
        CXTPToolBar* bar = bars->GetAt(i);
        ASSERT_EQ(bar->GetBarID(), expected.id) << "made in this order";
        EXPECT_NE(dynamic_cast<CStatusToolBar*>(bar), nullptr);
        EXPECT_FALSE(bar->IsVisible());
        EXPECT_FALSE(bar->IsCloseable());
        EXPECT_FALSE(bar->IsGripperShown());
        EXPECT_EQ(bar->GetDockingFlags(), xtpFlagAlignTop | xtpFlagAlignBottom);
        EXPECT_EQ(bar->GetImageList(), expected.imageList);
        CXTPControls* controls = bar->GetControls();
        // The cast gives null for a control that is not a custom one, which the checks below turn
        // into the 0 of the table.
        const auto* first = dynamic_cast<CXTPControlCustom*>(controls->GetAt(0));
        const auto* last = dynamic_cast<CXTPControlCustom*>(controls->GetAt(controls->GetCount() - 1));
        EXPECT_EQ(first ? first->GetID() : 0, expected.firstCustom);
        // A bar whose single custom control is both first and last reports 0 here, so the table
        // names a last dialog only when it is a different control from the first.
        EXPECT_EQ(last && last != first ? last->GetID() : 0, expected.lastCustom);
    }

    // The drop-downs made on the kit's request.
    CXTPToolBar* browse = frame->GetBrowseNavigationBar(false);
    // The class matters as well as the id: a plain popup under the same id would make the cast
    // null.
    EXPECT_NE(dynamic_cast<CControlPopupFind*>(browse->GetControls()->FindControl(1140)), nullptr);
    EXPECT_NE(dynamic_cast<CControlPopupCloud*>(browse->GetControls()->FindControl(1149)), nullptr);
    auto* layouts = dynamic_cast<CXTPControlPopup*>(browse->GetControls()->FindControl(1115));
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->GetMenuId(), 155u);
    auto* sort =
        dynamic_cast<CXTPControlPopup*>(frame->GetBrowseStatusBar()->GetControls()->FindControl(1116));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->GetMenuId(), 157u);
    // Passes when the id is absent or belongs to a control of another kind; only a popup under
    // this id fails.
    EXPECT_EQ(dynamic_cast<CXTPControlPopup*>(frame->GetBrowseStatusBar()->GetControls()->FindControl(1119)),
              nullptr);

    // The find bar's saved finds carry their flag into the original controls.
    CXTPControls* originals = frame->GetFindNavigationBar(false)->GetControls()->GetOriginalControls();
    ASSERT_NE(originals, nullptr);
    // Looked up in the original controls, not the live ones, so this fails if the kit's copy loses
    // the control's class or its flags.
    CXTPControl* savedFinds = originals->FindControl(CControlPopupSavedFinds::kControlId);
    ASSERT_NE(dynamic_cast<CControlPopupSavedFinds*>(savedFinds), nullptr);
    EXPECT_EQ(savedFinds->GetFlags(), 1u);

    // Asking for a navigation bar gives its dialogs their windows in the frame.
    auto* dialog = dynamic_cast<CXTPControlCustom*>(browse->GetControls()->GetAt(0));
    ASSERT_NE(dialog->GetControl(), nullptr);
    // Parentage is checked by handle: the dialog's window hangs directly under the frame, not
    // under the toolbar.
    EXPECT_EQ(::GetParent(dialog->GetControl()->GetSafeHwnd()), frame->GetSafeHwnd());
}

// Follows the state through two saves. Closing one frame saves the browse bar's position for the
// next frame, and ending the customisation sheet saves the find bar's, read back here through a
// separate set of bars.
TEST_F(FrameTest, BarStateIsSavedOnCloseAndAfterCustomisingAndReadBackByTheNextFrame) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    OVDocFrameWnd* secondFrame = FrameOf(second);
    ASSERT_NE(secondFrame, nullptr);
    secondFrame->GetBrowseStatusBar()->SetPosition(xtpBarBottom);
    // Taken while the second window is still open, so its close must bring the count to one less.
    const size_t windows = window->GetFileUser().GetWindowCount();
    // SendMessage returns only after the close is handled, so the bar state is already stored when
    // the third window is opened.
    secondFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(window->GetFileUser().GetWindowCount(), windows - 1);

    OVDocWindow* third = OpenSecondWindow();
    ASSERT_NE(third, nullptr);
    OVDocFrameWnd* frame = FrameOf(third);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetBrowseStatusBar()->GetPosition(), xtpBarBottom);
    EXPECT_FALSE(frame->GetBrowseStatusBar()->IsVisible()) << "shown only by the status area";

    // The customisation sheet ends with the bars' state saved.
    frame->GetFindStatusBar()->SetPosition(xtpBarBottom);
    frame->SendMessage(WM_COMMAND, OVDocFrameWnd::kCustomizeToolbarsCommand, 0);
    EXPECT_FALSE(frame->IsCustomizing());
    // A separate set of bars has none of the frame's live state, so the bottom position can only
    // come from what was saved.
    CXTPCommandBars fresh;
    // The bar has to exist under the same id before the load, so that the saved state has a bar to
    // apply to.
    CXTPToolBar* find = fresh.AddToolBar(u"", OVDocFrameWnd::kFindStatusBar);
    ASSERT_NE(find, nullptr);
    fresh.LoadBarState(OVDocFrameWnd::kCommandBarStateKey, false);
    EXPECT_EQ(find->GetPosition(), xtpBarBottom);
}

// Closes one card without animation and one with it. The first is gone when WM_CLOSE returns; the
// second stays until its timer fires.
TEST_F(FrameTest, ACardWithItsFadeClosesAfterItsDelayOnTheClock) {
    struct Case {
        bool animated;
        bool closedAtOnce;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.animated);
        OVDocWindow* card = OpenSecondWindow();
        ASSERT_NE(card, nullptr);
        card->SetCardWindowParent(window);
        card->SetPlayCardWindowAnimation(c.animated);
        OVDocFrameWnd* frame = FrameOf(card);
        ASSERT_NE(frame, nullptr);
        // The handle is copied because the frame object may be gone after the close, while
        // IsWindow can still be asked about the handle.
        const HWND hwnd = frame->GetSafeHwnd();
        const size_t windows = window->GetFileUser().GetWindowCount();

        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(!::IsWindow(hwnd), c.closedAtOnce);
        if (c.closedAtOnce) continue;
        EXPECT_EQ(frame->GetRunningTimer(), OVDocFrameWnd::kCloseCardTimer);
        // Pumping before the clock moves shows that the timer is really waiting: a timer already
        // due would close the card here.
        PumpTimers();
        EXPECT_TRUE(::IsWindow(hwnd)) << "not before its time";
        Testing::Clock::Advance(10);
        PumpTimers();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(window->GetFileUser().GetWindowCount(), windows - 1);
    }
}

// A card's picture fades in over it one step a tick of the clock, the live
// views hidden meanwhile; a window that stops being an animated card stops
// its fade at the next tick.
TEST_F(FrameTest, ACardFadesInStepByStepAndStopsOnceItIsNoLongerACard) {
    // The rows fit whole division by a 20 ms interval with at least one step: 200 / 20 = 10, 39 /
    // 20 = 1 and 40 / 20 = 2, while 10 and 0 would give 0 and are raised to 1.
    const struct {
        int durationMs;
        int steps;
    } kSteps[] = {{200, 10}, {10, 1}, {0, 1}, {39, 1}, {40, 2}};
    for (const auto& c : kSteps)
        EXPECT_EQ(CFadeAnimationWnd::StepsFor(c.durationMs, CFadeAnimationWnd::kDefaultInterval), c.steps)
            << c.durationMs;

    OVDocWindow* card = OpenSecondWindow();
    ASSERT_NE(card, nullptr);
    card->SetCardWindowParent(window);
    // Both the card parent and the animation flag are set before showing; dropping the flag later
    // is what stops the second fade.
    card->SetPlayCardWindowAnimation(true);
    OVDocFrameWnd* frame = FrameOf(card);
    ASSERT_NE(frame, nullptr);
    frame->ShowCardWindowAnimated();
    CFadeAnimationWnd* fade = frame->GetFadeWindow();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(frame->GetCapture(), nullptr);
    EXPECT_FALSE(frame->GetTopLevelView()->IsWindowVisible()) << "the picture stands in for the views";
    EXPECT_TRUE(fade->IsWindowVisible());
    EXPECT_EQ(fade->GetSteps(), 10);
    // Starts with the opacity before any tick, so ten steps leave eleven values.
    std::vector<int> alphas{fade->GetConstantAlpha()};
    // The limit of 20 ticks, twice the steps expected, turns a fade that never ends into a failed
    // comparison instead of a hang.
    for (int tick = 0; tick < 20 && fade->IsRunning(); ++tick) {
        Testing::Clock::Advance(CFadeAnimationWnd::kDefaultInterval);
        PumpTimers();
        alphas.push_back(fade->GetConstantAlpha());
    }
    // From 20, each of the ten ticks adds 10: 30 after the first, 120 after the tenth, where the
    // fade stops.
    EXPECT_EQ(alphas, (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
    EXPECT_FALSE(fade->IsRunning());
    EXPECT_TRUE(frame->GetTopLevelView()->IsWindowVisible());
    EXPECT_FALSE(fade->IsWindowVisible());

    // A second fade of four intervals starts again at 20, and the card loses its animation before
    // the first tick can draw.
    fade->FadeIn(CFadeAnimationWnd::kDefaultInterval * 4);
    ASSERT_TRUE(fade->IsRunning());
    card->SetPlayCardWindowAnimation(false);
    Testing::Clock::Advance(CFadeAnimationWnd::kDefaultInterval);
    PumpTimers();
    EXPECT_FALSE(fade->IsRunning());
    EXPECT_EQ(fade->GetConstantAlpha(), 20) << "nothing drawn after";
    // Unlinks the card from the fixture's window, which the test leaves as it was without a card.
    card->SetCardWindowParent(nullptr);
}

// The close button answers inside its circle only; a release in a corner of
// its square leaves the card open.
TEST_F(FrameTest, ACardsCloseButtonClosesFromInsideItsCircleOnly) {
    OVDocWindow* card = OpenSecondWindow();
    ASSERT_NE(card, nullptr);
    card->SetCardWindowParent(window);
    OVDocFrameWnd* frame = FrameOf(card);
    ASSERT_NE(frame, nullptr);
    frame->CreateCardCloseButton();
    CardWindowCloseButtonView* button = nullptr;
    // The button is reached by its class among the children of the host's root view.
    for (IView* child : frame->GetTopLevelView()->GetTopLevelView()->GetChildren())
        if (auto* found = dynamic_cast<CardWindowCloseButtonView*>(child)) button = found;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFrame(), CardWindowCloseButtonView::kFrame);
    // Measured from (8.5, 8.5), the points lie 0, 7.5, 8, about 9.9 and about 10.6 away. The
    // second is inside and the third outside, so the edge falls between 7.5 and 8.
    const struct {
        Quarn::CoordPoint at;
        bool inside;
    } kPoints[] = {{{8.5, 8.5}, true}, {{1, 8.5}, true}, {{0.5, 8.5}, false}, {{1.5, 1.5}, false}, {{16, 16}, false}};
    for (const auto& c : kPoints)
        EXPECT_EQ(button->IsInCircle(c.at), c.inside) << c.at.x << "," << c.at.y;

    const HWND hwnd = frame->GetSafeHwnd();
    ViewEvent up;
    up.kind = ViewEvent::Kind::MouseUp;
    up.location = {1.5, 1.5};
    button->OnMouseUp(up);
    // Stops the test if the corner release closed the card, because the next lines would use a
    // button that went with its window.
    ASSERT_TRUE(::IsWindow(hwnd));
    up.location = {8.5, 8.5};
    button->OnMouseUp(up);
    // After this release only the copied handle is used; the frame and its button are gone with
    // the window.
    EXPECT_FALSE(::IsWindow(hwnd));
}

// Sends the same WM_CLOSE twice with a script running. Only the permission to abort changes
// between them, so that alone decides whether the window goes.
TEST_F(FrameTest, AScriptThatMayNotBeAbortedKeepsTheWindowOpen) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    const HWND hwnd = FrameOf(second)->GetSafeHwnd();
    runtime->SetRunning(true);
    runtime->SetAllowAbort(false);
    // The beep count runs on across the program, so the refusal is judged by its rise of one, not
    // by its value.
    const int beeps = XSound::GetBeepCount();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(XSound::GetBeepCount(), beeps + 1);

    runtime->SetAllowAbort(true);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(FrameTest, ABorderDragRunsTheSizeTriggerOnceAtItsEndAndAnUnchangedSizeNever) {
    const HWND hwnd = FrameOf(window)->GetSafeHwnd();
    ASSERT_NE(hwnd, nullptr);
    // The layout's size trigger counts in the record's Orders.
    ASSERT_TRUE(MakeOrdersCountingScript(window->GetFileUser(), u"Count Resizes"));
    window->GetLayout()->SetScriptTrigger({OVDocFrameWnd::kSizeTrigger, u"Count Resizes", {}});
    RECT before{};
    ::GetWindowRect(hwnd, &before);
    struct Case {
        int growX;
        int growY;
        int triggers;
    };
    // Each row starts from the size the one before left. From 400 by 300 the frame would go to 460
    // by 340, stay there, then shrink to 440 by 340, with one run, none and one.
    constexpr Case kCases[] = {{60, 40, 1}, {0, 0, 0}, {-20, 0, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.growX);
        RECT now{};
        ::GetWindowRect(hwnd, &now);
        const double orders = CurrentOrders(*window);
        // Sets the size the drag is to end at. It must come before the button message, which
        // carries out the whole drag before it returns.
        Win::SetBorderDragTarget(now.right - now.left + c.growX, now.bottom - now.top + c.growY);
        ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, WPARAM(HTBOTTOMRIGHT), 0);
        RECT after{};
        ::GetWindowRect(hwnd, &after);
        EXPECT_EQ(after.right - after.left, now.right - now.left + c.growX);
        EXPECT_EQ(CurrentOrders(*window), orders + c.triggers) << "the size trigger's script's runs";
    }
    // Outside a drag the program's own resize runs it at once.
    const double orders = CurrentOrders(*window);
    ::SetWindowPos(hwnd, nullptr, 0, 0, before.right - before.left, before.bottom - before.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The drags left the frame 60 - 20 = 40 wider and 40 taller than at the start, so going back
    // is a real size change and must count once.
    EXPECT_EQ(CurrentOrders(*window), orders + 1);
}

// A field anchored at the right moves with the frame's right edge; its editor
// follows it whether the frame is dragged wider or the program resizes it.
TEST_F(FrameTest, TheEnteredFieldsEditorFollowsItsObjectWhenTheFrameIsResized) {
    const HWND hwnd = FrameOf(window)->GetSafeHwnd();
    Quarn::LayoutObject* field = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject) {
            field = object.get();
            break;
        }
    ASSERT_NE(field, nullptr);
    // The left anchor is left out, so a wider frame shifts the field's x, which is what the checks
    // compare.
    field->SetAnchors(Quarn::LayoutObject::kAnchorTop | Quarn::LayoutObject::kAnchorRight);
    auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_NE(active, nullptr);
    bool entered = false;
    // Success alone is not enough: the call reports through `entered` whether the field was really
    // entered, and the editor is needed only then.
    ASSERT_FALSE(active->EnterObject(field->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0).IsError());
    ASSERT_TRUE(entered);
    ActiveObjectView* editor = active->GetActiveObjectView();
    ASSERT_TRUE(editor && editor->GetActiveView() && editor->GetParent());
    // The object's frame is in its own parent's coordinates and the editor's in another parent's,
    // so it is converted before comparing. It is a lambda because both move and the value has to
    // be worked out afresh after each resize.
    const auto objectFrame = [&] {
        LayoutObjectView* object = editor->GetActiveView();
        return object->GetParent()->GetBoundingRectOfRectInTermsOfView(object->GetFrame(), editor->GetParent());
    };
    const Quarn::Coord startX = editor->GetFrame().x;
    struct Case {
        bool drag;
        int grow;
    };
    // Wider by 120 in a drag, then narrower by 60 from the program: the net 60 keeps the editor
    // away from its starting x, which the last check relies on.
    for (const Case c : {Case{true, 120}, Case{false, -60}}) {
        SCOPED_TRACE(c.grow);
        RECT now{};
        ::GetWindowRect(hwnd, &now);
        const Quarn::Coord before = editor->GetFrame().x;
        if (c.drag) {
            Win::SetBorderDragTarget(now.right - now.left + c.grow, now.bottom - now.top);
            ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, WPARAM(HTBOTTOMRIGHT), 0);
        } else {
            ::SetWindowPos(hwnd, nullptr, 0, 0, now.right - now.left + c.grow, now.bottom - now.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        EXPECT_NE(editor->GetFrame().x, before) << "the anchored field moved";
        EXPECT_EQ(editor->GetFrame(), objectFrame());
    }
    EXPECT_NE(editor->GetFrame().x, startX);
}

// Separates a raise caused by a click from one made by the program, using a button message left
// waiting in the queue of the first window's host.
TEST_F(FrameTest, AClickOnAnotherWindowWhileAScriptRunsDoesNotBringItForwardAndItsActivationIsSwallowedOnce) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    OVDocFrameWnd* first = FrameOf(window);
    const HWND front = FrameOf(second)->GetSafeHwnd();
    const HWND client = ::GetParent(front);
    // GW_CHILD gives the topmost child in stacking order, so this confirms that the second window
    // starts in front.
    ASSERT_EQ(::GetWindow(client, GW_CHILD), front);
    runtime->SetRunning(true);

    // The click is posted, not sent: it has to be still in the queue when SetWindowPos asks for
    // the raise.
    const HWND host = first->GetTopLevelView()->GetSafeHwnd();
    ::PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SetWindowPos(first->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(::GetWindow(client, GW_CHILD), front) << "the running script's window stays in front";
    EXPECT_TRUE(first->WillSwallowNextActivate());
    ::SendMessageW(first->GetSafeHwnd(), WM_CHILDACTIVATE, 0, 0);
    EXPECT_FALSE(first->WillSwallowNextActivate()) << "swallowed once";

    // Without a click waiting, the program's own placement goes through.
    MSG click{};
    // Takes the click out of the queue with the script still running, so the only thing changed
    // before the same placement is tried again is the waiting click.
    ASSERT_TRUE(::PeekMessageW(&click, host, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    ::SetWindowPos(first->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(::GetWindow(client, GW_CHILD), first->GetSafeHwnd());
    EXPECT_FALSE(first->WillSwallowNextActivate());
}

// Tries to break the order from both sides, raising the normal window and then lowering the
// floating one.
TEST_F(FrameTest, AFloatingWindowStaysAboveTheOthersWhicheverIsBroughtForward) {
    Quarn::RefCountedObjPtr<FloatingDocWindow> floating(
        new FloatingDocWindow(window->GetFileUser(), window->GetLayoutKey(), nullptr, nullptr, 80, 0));
    ASSERT_FALSE(floating->Init().IsError());
    floating->GetWindowController()->SelectWindow(true);
    const HWND normal = FrameOf(window)->GetSafeHwnd();
    const HWND above = floating->GetPlatformWindow();
    const HWND client = ::GetParent(normal);
    const struct Step {
        HWND moved;
        HWND where;
    } steps[] = {{normal, HWND_TOP}, {above, HWND_BOTTOM}};
    for (const Step& step : steps) {
        ::SetWindowPos(step.moved, step.where, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_EQ(::GetWindow(client, GW_CHILD), above);
        // GW_HWNDNEXT is the window just below, so the two checks together fix the order: floating
        // first, normal right behind it.
        EXPECT_EQ(::GetWindow(above, GW_HWNDNEXT), normal);
    }
}

TEST_F(FrameTest, SystemCommandsFollowTheWindowStyles) {
    const HWND hwnd = FrameOf(window)->GetSafeHwnd();
    constexpr uint32_t kAll = OVDocFrameWnd::kResizableStyle | OVDocFrameWnd::kClosableStyle |
                              OVDocFrameWnd::kMinimizableStyle | OVDocFrameWnd::kMaximizableStyle;
    // Close without the closable style beeps and leaves the window open.
    window->SetWindowStyles(kAll & ~OVDocFrameWnd::kClosableStyle);
    int beeps = XSound::GetBeepCount();
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(XSound::GetBeepCount(), beeps + 1);

    // Minimising a maximised frame restores it first, then lines the icons up.
    window->SetWindowStyles(kAll);
    ::ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // Without a truly maximised frame the restore below would have no cause, so the test stops
    // here if the state was not reached.
    ASSERT_TRUE(::IsZoomed(hwnd));
    beeps = XSound::GetBeepCount();
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(::IsIconic(hwnd));
    // The restore went first, from within the minimise: the last command the frame saw.
    EXPECT_EQ(OVDocFrameWnd::GetLastSysCommand(), UINT(SC_RESTORE));
    MSG arrange{};
    // The arrange command was posted, so it is still queued after the minimise returns; taking it
    // out lets its id be read and keeps it from being run later.
    ASSERT_TRUE(::PeekMessageW(&arrange, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(arrange.wParam, WPARAM(OVDocFrameWnd::kArrangeIconsCommand));
    EXPECT_EQ(XSound::GetBeepCount(), beeps);
    ::ShowWindow(hwnd, SW_RESTORE);

    // A classic modal dialog takes every click on the frame.
    RECT frame{};
    ::GetWindowRect(hwnd, &frame);
    const LPARAM inside = LPARAM((uint32_t(uint16_t(frame.top + 5)) << 16) | uint16_t(frame.left + 5));
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, inside), HTCLIENT);
    EnterClassicModal();
    // An EXPECT and not an ASSERT, so a failure still reaches the matching leave call and the
    // modal state does not stay on.
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, inside), HTERROR);
    LeaveClassicModal();
}

// Sets up styles, script state and window state for each row, then has the frame refresh its
// system menu through WM_INITMENUPOPUP, as it would when the menu opens.
TEST_F(FrameTest, TheSystemMenuIsEnabledByStylesAndScriptState) {
    const HWND hwnd = FrameOf(window)->GetSafeHwnd();
    constexpr uint32_t kMin = OVDocFrameWnd::kMinimizableStyle;
    constexpr uint32_t kMax = OVDocFrameWnd::kMaximizableStyle;
    constexpr uint32_t kClose = OVDocFrameWnd::kClosableStyle;
    constexpr uint32_t kSize = OVDocFrameWnd::kResizableStyle;
    struct Case {
        const char* name;
        uint32_t styles;
        bool running;
        bool paused;
        bool maximized;
        // Enabled: Next Window, Minimize, Maximize, Close, Restore, Size.
        bool next, minimize, maximize, close, restore, size;
    };
    // A running script enables Minimize, Maximize and Close even with no styles, but not Next
    // Window. A paused one also greys Minimize although its style is set. A maximised frame greys
    // Maximize and Size. Restore is enabled in each row.
    const Case cases[] = {
        {"every style", kMin | kMax | kClose | kSize, false, false, false, true, true, true, true, true, true},
        {"no style", 0, false, false, false, true, false, false, false, true, true},
        {"script running", 0, true, false, false, false, true, true, true, true, true},
        {"script paused", kMin | kMax | kClose, false, true, false, false, false, true, true, true, true},
        {"maximised", kMin | kMax | kClose | kSize, false, false, true, true, true, false, true, true, false},
    };
    const UINT commands[] = {SC_NEXTWINDOW, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_RESTORE, SC_SIZE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetWindowStyles(c.styles);
        runtime->SetRunning(c.running);
        runtime->SetPaused(c.paused);
        // The pause is tied to this very window, and cleared for rows that are not paused so that
        // it does not carry over.
        runtime->SetPausedWindow(c.paused ? window : nullptr);
        ::ShowWindow(hwnd, c.maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
        ::GetSystemMenu(hwnd, TRUE);
        // The call with TRUE just before put back the default menu, dropping the greying of the
        // previous row; this one hands out the window's own menu to be updated.
        HMENU menu = ::GetSystemMenu(hwnd, FALSE);
        ::SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        // Same order as `commands`, since the loop pairs them by index.
        const bool expected[] = {c.next, c.minimize, c.maximize, c.close, c.restore, c.size};
        for (size_t i = 0; i < std::size(commands); ++i)
            EXPECT_EQ((::GetMenuState(menu, commands[i], MF_BYCOMMAND) & MF_GRAYED) == 0, expected[i])
                << std::hex << commands[i];
        // The commands' own enabling agrees for Close and Restore.
        CCmdUI update;
        update.m_nID = SC_CLOSE;
        FrameOf(window)->OnUpdateSysCommand(&update);
        // Follows the style alone, not the script: in the running row the styles are 0, so Close
        // is disabled here although the menu enables it.
        EXPECT_EQ(update.m_bEnabled != FALSE, (c.styles & kClose) != 0);
        update.m_nID = SC_RESTORE;
        FrameOf(window)->OnUpdateSysCommand(&update);
        // Narrower than the menu, which enables Restore in each row: here it needs a maximised
        // frame with the maximizable style, as only the last row has.
        EXPECT_EQ(update.m_bEnabled != FALSE, c.maximized && (c.styles & kMax) != 0);
    }
    ::ShowWindow(hwnd, SW_RESTORE);
}

// While the main frame waits for one window's activation, other frames refuse theirs, answer no
// hit test and pass the activation on to the awaited one.
TEST_F(FrameTest, TheFrameTheProgramActivatesFirstGoesBeforeAnyOther) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    OVDocFrameWnd* waiting = FrameOf(window);
    OVDocFrameWnd* front = FrameOf(second);
    ASSERT_EQ(ActiveFrame(), front->GetSafeHwnd());
    Main().SetPendingActivationWindow(waiting->GetSafeHwnd());
    EXPECT_TRUE(waiting->CanActivateFrame(false)) << "not kept back by itself";
    EXPECT_FALSE(front->CanActivateFrame(false));
    EXPECT_EQ(::SendMessageW(front->GetSafeHwnd(), WM_NCHITTEST, 0, PointIn(front->GetSafeHwnd())), HTNOWHERE);
    // The refused activation asks for the one waited for.
    EXPECT_EQ(::SendMessageW(front->GetSafeHwnd(), WM_NCACTIVATE, TRUE, 0), FALSE);
    // The second window was active before, so the refused message itself moved the activation.
    EXPECT_EQ(ActiveFrame(), waiting->GetSafeHwnd());
    // A frame that fills the client area is not kept back.
    ::ShowWindow(front->GetSafeHwnd(), SW_SHOWMAXIMIZED);
    EXPECT_TRUE(front->CanActivateFrame(false));
    ::ShowWindow(front->GetSafeHwnd(), SW_RESTORE);

    Main().SetPendingActivationWindow(nullptr);
    // With nothing waited for, the same frame that was refused above may activate again, and
    // WM_NCACTIVATE returns TRUE.
    EXPECT_TRUE(front->CanActivateFrame(false));
    EXPECT_EQ(::SendMessageW(front->GetSafeHwnd(), WM_NCACTIVATE, TRUE, 0), TRUE);
}

// Covers activation, stacking, mouse activation and caption clicks on a window with a card. In
// each case the card takes precedence over its parent.
TEST_F(FrameTest, AWindowShowingACardHandsItsActivationAndClicksToTheCard) {
    OVDocWindow* card = OpenSecondWindow();
    ASSERT_NE(card, nullptr);
    card->SetCardWindowParent(window);
    const HWND parentFrame = FrameOf(window)->GetSafeHwnd();
    const HWND cardFrame = FrameOf(card)->GetSafeHwnd();
    ::SendMessageW(Main().m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(parentFrame), 0);
    EXPECT_EQ(ActiveFrame(), cardFrame);
    // Wherever either goes, the card stands right above its window.
    const HWND client = ::GetParent(parentFrame);
    // Lowering either window must keep the pair together, and raising the parent must bring the
    // card to the very top with the parent directly under it.
    for (const HWND moved : {parentFrame, cardFrame}) {
        ::SetWindowPos(moved, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(::GetWindow(cardFrame, GW_HWNDNEXT), parentFrame);
        ::SetWindowPos(parentFrame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(::GetWindow(client, GW_CHILD), cardFrame);
        EXPECT_EQ(::GetWindow(cardFrame, GW_HWNDNEXT), parentFrame);
    }
    // MA_NOACTIVATE keeps the parent from being activated without discarding the click, while the
    // handler moves the keyboard to the card.
    EXPECT_EQ(::SendMessageW(parentFrame, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    const HWND focus = ::GetFocus();
    // Focus may rest on the card's frame or on a window inside it, so either is accepted.
    EXPECT_TRUE(focus == cardFrame || ::IsChild(cardFrame, focus)) << "the click's keyboard goes to the card";
    EXPECT_EQ(::SendMessageW(parentFrame, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0) << "covered by its card";

    // A third window takes the activation: the card was the last one active.
    OVDocWindow* third = OpenSecondWindow();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(ActiveFrame(), FrameOf(third)->GetSafeHwnd());
    // It is the card and not its parent that is remembered, because the parent had passed its
    // activation on.
    EXPECT_EQ(Main().GetLastActiveDocWindow(), card);
    // Removes the link to the fixture's window while the card is still open.
    card->SetCardWindowParent(nullptr);
}

TEST_F(FrameTest, ADocumentModalWindowAloneTakesClicks) {
    Quarn::RefCountedObjPtr<ModalDocWindow> modal(
        new ModalDocWindow(window->GetFileUser(), window->GetLayoutKey(), nullptr, nullptr, 81, 0));
    ASSERT_FALSE(modal->Init().IsError());
    modal->GetWindowController()->SelectWindow(true);
    const HWND other = FrameOf(window)->GetSafeHwnd();
    const HWND modalFrame = modal->GetPlatformWindow();
    // HTNOWHERE makes the mouse miss the ordinary window altogether, while the modal one still
    // answers as client area.
    EXPECT_EQ(::SendMessageW(other, WM_NCHITTEST, 0, PointIn(other)), HTNOWHERE);
    EXPECT_EQ(::SendMessageW(modalFrame, WM_NCHITTEST, 0, PointIn(modalFrame)), HTCLIENT);
    // Even while a script runs, the modal window answers.
    runtime->SetRunning(true);
    EXPECT_EQ(::SendMessageW(modalFrame, WM_NCHITTEST, 0, PointIn(modalFrame)), HTCLIENT);
    runtime->SetRunning(false);
    // Closed explicitly, because a modal window left open would keep the fixture's other window
    // from taking clicks.
    EXPECT_FALSE(modal->CloseWindow().IsError());
}

TEST_F(FrameTest, TheViewsHearWhenTheKeyboardEntersOrLeavesTheirFrame) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    OVDocFrameWnd* first = FrameOf(window);
    CTopLevelView* host = first->GetTopLevelView();
    CTopLevelView* secondHost = FrameOf(second)->GetTopLevelView();
    struct Step {
        const char* what;
        HWND focus;
        bool firstHas;
        bool secondHas;
    };
    // The order matters, as each row moves the focus from where the one before left it. The third
    // row moves it within one frame and must change nothing; the fourth and fifth cross between
    // frames and must flip both answers.
    const Step steps[] = {
        {"nowhere", nullptr, false, false},
        {"the first frame", first->GetSafeHwnd(), true, false},
        {"its host, within the frame", host->GetSafeHwnd(), true, false},
        {"the second window's host", secondHost->GetSafeHwnd(), false, true},
        {"the first host from outside", host->GetSafeHwnd(), true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ::SetFocus(step.focus);
        EXPECT_EQ(host->GetTopLevelView()->HasKeyboardFocus(), step.firstHas);
        EXPECT_EQ(secondHost->GetTopLevelView()->HasKeyboardFocus(), step.secondHas);
    }
    EXPECT_EQ(::GetFocus(), host->GetSafeHwnd()) << "the frame hands the keyboard to its views";
}

TEST(FramePrompts, IndexedCommandsShareTheirBlocksPrompt) {
    // The low byte is dropped, so 0x8603 gives 0x8600 and 0xBFFF gives 0xBF00. 0xC003 lies past
    // the indexed range and 1114 before it, so both come back unchanged.
    EXPECT_EQ(OVDocFrameWnd::PromptCommandId(0x8603), 0x8600u);
    EXPECT_EQ(OVDocFrameWnd::PromptCommandId(0xBFFF), 0xBF00u);
    EXPECT_EQ(OVDocFrameWnd::PromptCommandId(0xC003), 0xC003u);
    EXPECT_EQ(OVDocFrameWnd::PromptCommandId(1114), 1114u);
}

} // namespace

// New Window with the card style opens the small card layout as a card over
// the script's window: its frame has no caption and lies within the parent's,
// and the script waits until the card begins to show. The document style
// opens a window of its own.
TEST_F(FrameTest, ANewWindowStepOpensACardOverItsWindowAndTheScriptWaitsForItToShow) {
    Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
    ASSERT_FALSE(script.Create(u"Card").IsError());
    ASSERT_FALSE(script.Commit().IsError());
    struct Case {
        int32_t style;
        bool card;
    };
    for (const Case c : {Case{Quarn::ScriptStep::kCardWindowStyle, true},
                         Case{Quarn::ScriptStep::kDocumentWindowStyle, false}}) {
        SCOPED_TRACE(c.style);
        // Reopens the one committed script by its key, so both rounds edit and run the same
        // script.
        Quarn::OVScript steps(window->GetFileUser().GetScriptCatalog(), script.GetKey());
        ASSERT_FALSE(steps.Open().IsError());
        // Without this the second round would run the card step of the first as well.
        steps.RemoveAllSteps();
        Quarn::ScriptStepOptions options;
        options.values[Quarn::ScriptStep::kWindowStyleValue] = c.style;
        Quarn::ScriptStep step(Quarn::ScriptStepID::kNewWindow);
        Quarn::KTSerialKey<9> cardLayout;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact Card", cardLayout));
        step.SetKey(cardLayout);
        steps.AddStep(step, {}, options);
        ASSERT_FALSE(steps.Commit().IsError());
        const size_t windows = window->GetFileUser().GetWindowCount();

        ASSERT_FALSE(runtime->CallScript(window, window->GetFileUser(), script.GetKey(), Quarn::DBData()).IsError());
        ASSERT_EQ(window->GetFileUser().GetWindowCount(), windows + 1);
        // Takes the last entry as the newest window; the count check above makes sure that one was
        // really added.
        auto* opened = dynamic_cast<OVDocWindow*>(window->GetSession().GetAllWindows().back());
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened, window);
        EXPECT_EQ(window->GetChildCardWindow() == opened, c.card);
        // CallScript has returned in both rounds, but with a card the script is still held at its
        // step, while with a document window it has already finished.
        EXPECT_EQ(runtime->IsRunning(), c.card) << "a card holds its script until it shows";
        // Two intervals of the card timer are enough for the card to begin to show, which releases
        // the script.
        Testing::Clock::Advance(2 * OVDocFrameWnd::kCardTimerInterval);
        PumpTimers();
        EXPECT_FALSE(runtime->IsRunning());
        if (!c.card) {
            EXPECT_FALSE(opened->IsCardWindow());
            ASSERT_FALSE(opened->CloseWindow().IsError());
            continue;
        }
        EXPECT_EQ(opened->GetCardWindowParent(), window);
        EXPECT_TRUE(opened->HasStyle(OVDocFrameWnd::kCardStyle));
        const HWND frame = opened->GetPlatformWindow();
        EXPECT_EQ(::GetWindowLongPtrW(frame, GWL_STYLE) & WS_CAPTION, 0);
        RECT card{}, parent{};
        ::GetWindowRect(frame, &card);
        ::GetWindowRect(window->GetPlatformWindow(), &parent);
        EXPECT_TRUE(card.left >= parent.left && card.top >= parent.top && card.right <= parent.right &&
                    card.bottom <= parent.bottom);
        // With the animation off the close happens at once; otherwise the card would stay until
        // its close timer ran.
        opened->SetPlayCardWindowAnimation(false);
        ASSERT_FALSE(opened->CloseWindow().IsError());
    }
}
