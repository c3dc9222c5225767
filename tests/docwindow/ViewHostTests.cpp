/*
 * Drives the native host of a document window and checks what reaches its views, its back buffer,
 * its render scheduler and the tools that read it. Most tests send real window messages to the
 * host, and a recording view laid over it notes what comes through. Drawing goes in two steps: a
 * pass renders dirty views into the back buffer, and a paint then copies the buffer to the window.
 * The scheduler's timing is tested apart, on a stub host and a clock moved by hand. Automation
 * requests run on the UI thread, so the tests that post them or make them elsewhere must pump the
 * queue.
 */
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/AccessibleTree.h"
#include "docwindow/host/AutomationRequests.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/ITopLevelViewRenderingHost.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "docwindow/host/TopLevelViewRenderScheduler.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "ovengine/DataEntryView.h"
#include "platkit/XDrag.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/BaseView.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/WindowPicture.h"
#include "win/WinAccessible.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Packs a client point as mouse messages carry it, x in the low word and y in the high word: (120,
// 60) becomes 0x003C0078. Going through uint16_t keeps the sign bits of a negative x from spilling
// into y.
LPARAM PointParam(int x, int y) {
    return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

// A view over the whole host that notes the mouse events it gets.
class RecordingView : public CVBasic {
public:
    // What is kept of one event; the wheel delta is not among it and goes to its own field.
    struct Press {
        ViewEvent::Kind kind;
        int button;
        int clicks;
        CoordPoint at;
    };
    // The handlers return what Note returns, which is true, so each event is reported as handled
    // by this view.
    bool OnMouseDown(const ViewEvent& e) override { return Note(e); }
    bool OnMouseUp(const ViewEvent& e) override { return Note(e); }
    bool OnMouseMove(const ViewEvent& e) override { return Note(e); }
    bool OnMouseEnter(const ViewEvent& e) override { return Note(e); }
    // Only the last delta is kept, while the event itself joins the others in the list.
    bool OnScrollWheel(const ViewEvent& e) override {
        wheel = e.wheelDelta;
        return Note(e);
    }
    // Asks for a render from inside whatever is delivering the message. A test that posts a
    // message to this view thereby gets a RenderNow nested in the pass that hands it over. The
    // scheduler pointer must be set by then, which SetUp does.
    void OnMessage(void*, uint64_t, int64_t, bool) override {
        nestedResult = scheduler->RenderNow(nullptr);
        ++nestedCalls;
    }
    // Answers the news of a finished copy by asking for another paint at once, one time. The flag
    // is cleared before the paint is sent, so that a second notice from the nested paint would not
    // recurse.
    void OnBackBufferDidDisplay() override {
        if (!repaintOnDisplay) return;
        repaintOnDisplay = false;
        // A distinct pixel that a second copy would bring to the window.
        top->GetBackBufferBits()[0] = 0xFF0000FF;
        // One pixel is invalidated so that the nested WM_PAINT has something to do. It is sent,
        // not left to the queue, so it arrives while the outer paint is still on the stack.
        RECT corner{0, 0, 1, 1};
        ::InvalidateRect(host, &corner, FALSE);
        ::SendMessageW(host, WM_PAINT, 0, 0);
    }
    void DrawView(IGraphics& graphics, const CoordRect& rect) override {
        ++draws;
        // Counts down, so a view set to 1 asks for one redraw during its next draw and none after.
        // Without the countdown each pass would order another and the view would never settle.
        if (askWhileDrawing > 0) {
            --askWhileDrawing;
            NeedsDisplayInRect({0, 0, 10, 10}, true);
        }
        CVBasic::DrawView(graphics, rect);
    }
    // The one place where events are stored, in order of arrival. Tests that run several cases
    // clear the list between them.
    bool Note(const ViewEvent& e) {
        events.push_back({e.kind, e.button, e.clickCount, e.location});
        return true;
    }
    std::vector<Press> events;
    CoordPoint wheel;
    TopLevelViewRenderScheduler* scheduler{nullptr};
    // Starts as true, so a false found later proves that the nested render was tried and refused.
    bool nestedResult{true};
    int nestedCalls{0};
    bool repaintOnDisplay{false};
    int draws{0};
    // How many of the coming draws will each ask for a further redraw.
    int askWhileDrawing{0};
    TopLevelViewWin32* top{nullptr};
    HWND host{nullptr};
};

// A button for assistive tools: notes the thread each use came on.
class InvokableView : public CVBasic, public IAutomationInvokePattern {
public:
    // Keeps the calling thread's id, which tells both how often the call was made and where it
    // ran.
    bool Automation_Invoke() override {
        threads.push_back(::GetCurrentThreadId());
        return true;
    }
    std::vector<DWORD> threads;
};

// A view that offers every pattern beyond invoke and toggle, over a value,
// a selected flag and another view that stands for the items, the selection,
// the container and the grid.
class PatternView : public CVBasic,
                    public IAutomationValuePattern,
                    public IAutomationSelectionPattern,
                    public IAutomationSelectionItemPattern,
                    public IAutomationGridPattern,
                    public IAutomationGridItemPattern {
public:
    std::string Automation_GetValue() override { return value; }
    bool Automation_IsReadOnly() override { return readOnly; }
    // Stores the text whatever readOnly says. The refusal for a read-only view must therefore come
    // from the caller, before it gets here.
    bool Automation_SetValue(const std::string& text) override {
        value = text;
        return true;
    }
    // The list holds one entry even while other is null, so a test sets other before it asks for
    // the selection.
    std::vector<IView*> Automation_GetSelection() override { return {other}; }
    bool Automation_IsSelectionRequired() const override { return true; }
    bool Automation_CanSelectMultiple() const override { return false; }
    bool Automation_IsSelected() override { return selected; }
    // Assigns and returns the same true, so selecting twice succeeds twice.
    bool Automation_Select() override { return selected = true; }
    IView* Automation_GetSelectionContainer() override { return other; }
    int64_t Automation_GetRowCount() const override { return 3; }
    int64_t Automation_GetColumnCount() const override { return 2; }
    // Just the cell at row 1, column 0 is filled, which agrees with the row and column this view
    // gives for itself as a grid item. A swapped row and column would get null.
    IView* Automation_GetItem(int32_t row, int32_t column) override {
        return row == 1 && column == 0 ? other : nullptr;
    }
    int32_t Automation_GetGridRow() override { return 1; }
    int32_t Automation_GetGridColumn() override { return 0; }
    IView* Automation_GetContainingGrid() override { return other; }

    std::string value{"Ada"};
    bool readOnly{false};
    bool selected{false};
    IView* other{nullptr};
};

// A view tools are told of, with a name and a place in the focus.
class NodeView : public CVBasic, public IAutomationElement {
public:
    // In the initialiser the inner name is the parameter and the outer one the member, so the
    // argument is moved into the field.
    NodeView(std::string name, bool ignored = false) : name(std::move(name)), ignored(ignored) {}
    int32_t Automation_GetViewType() const override { return 2; }
    bool Automation_IsIgnored() const override { return ignored; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override { return name; }
    // Derived from the name, so that a view named "first" answers "first-id" and the two texts
    // cannot be taken for each other.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override { return name + "-id"; }
    bool Automation_CanReceiveKeyboardFocus() const override { return focusable; }
    // The focus is one pointer held by the test and shared by its nodes; whichever view it points
    // to has it. The focus field must be set before this or Automation_SetFocus is called, since
    // both dereference it unchecked.
    bool Automation_HasFocus() override { return *focus == this; }
    bool Automation_SetFocus() override {
        *focus = this;
        return true;
    }

    std::string name;
    bool ignored{false};
    // Automation_SetFocus does not look at this flag. A view that takes no focus is refused by
    // whoever asks, not by the view.
    bool focusable{true};
    NodeView** focus{nullptr};
};

// A node that also offers the invoke pattern, so that one tree can hold views with the pattern and
// views without it.
class PressableNodeView : public NodeView, public IAutomationInvokePattern {
public:
    using NodeView::NodeView;
    bool Automation_Invoke() override { return true; }
};

class ViewHostTest : public DocWindowFixture {
protected:
    // Builds the window through the base fixture, then lays the recorder over the whole top-level
    // view. The DPI cache is emptied first, so that the window is not made with a resolution left
    // from an earlier test.
    void SetUp() override {
        ScreenDpiCache::ForgetAll();
        DocWindowFixture::SetUp();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
        recorder = new RecordingView;
        recorder->SetFrame(top->GetBounds());
        top->AddChild(recorder);
        // Gives up the reference from new; the view tree now keeps the recorder alive. The raw
        // pointer stays usable as long as the view remains in the tree.
        recorder->Release();
        recorder->scheduler = &top->GetScheduler();
        recorder->top = top;
        recorder->host = host->GetSafeHwnd();
    }
    // Empties the cache again, since some tests change the screen's DPI and the cached value would
    // outlive them.
    void TearDown() override {
        ScreenDpiCache::ForgetAll();
        DocWindowFixture::TearDown();
    }
    // Hands the message straight to the host and returns its answer, without a turn through the
    // queue.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return host->SendMessage(message, wParam, lParam);
    }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
    RecordingView* recorder{nullptr};
};

} // namespace

// The host is a child of the frame's window and covers its client area, and the view's bounds
// follow the frame.
TEST_F(ViewHostTest, TheHostFillsTheFrameAndIsTheParentFramesView) {
    RECT frame{}, client{};
    ::GetClientRect(window->GetPlatformWindow(), &frame);
    ::GetClientRect(host->GetSafeHwnd(), &client);
    EXPECT_EQ(::GetParent(host->GetSafeHwnd()), window->GetPlatformWindow());
    EXPECT_EQ(client.right, frame.right);
    EXPECT_EQ(client.bottom, frame.bottom);
    EXPECT_EQ(top->GetWindowModel(), static_cast<Quarn::OVWindowModel*>(window));
    EXPECT_EQ(top->GetBounds().width, frame.right);
    // A nonzero id means that the view's timer is running once the window is up.
    EXPECT_NE(top->GetViewTimer(), 0u);

    // A resize of the frame reaches the view and its back buffer.
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 500, 400, TRUE);
    // The move sends its size messages before it returns, so the new bounds can be read at once.
    // The buffer is only checked to be at least as wide, because it may carry headroom.
    EXPECT_EQ(top->GetBounds().Size(), (Quarn::CoordSize{500, 400}));
    EXPECT_GE(top->GetBackBufferBounds().width, 500);
}

// At 120 DPI a device position is scaled by 96/120: 120 becomes 96 and 60 becomes 48. The cache is
// emptied after the DPI changes, as it could still hold the old value.
TEST_F(ViewHostTest, MousePositionsAreScaledToNinetySixDotsPerInch) {
    Testing::Screen::SetDPI(120);
    ScreenDpiCache::ForgetAll();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(120, 60));
    Send(WM_LBUTTONUP, 0, PointParam(120, 60));
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].at, (CoordPoint{96, 48}));
    EXPECT_EQ(DeviceToLogicalX(120), 96);
    EXPECT_EQ(DeviceToLogicalY(60), 48);
}

TEST_F(ViewHostTest, ClicksAreCountedOnTheClockWithTheDoubleClickTime) {
    ::SetDoubleClickTime(500);
    // One message of a case. The clock is moved by advanceMs before the message is sent, x is in
    // client pixels with y fixed at 20, and clicks is the count the event should carry.
    struct Step {
        UINT message;
        int x;
        int64_t advanceMs;
        int clicks;
    };
    // A second press counts as 2 when it comes within 500 ms at the same point with the same
    // button. A shift of one pixel, a wait of 501 ms or another button starts again at 1. A
    // release carries the count of its press.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"double click",
         {{WM_LBUTTONDOWN, 10, 0, 1},
          {WM_LBUTTONUP, 10, 0, 1},
          {WM_LBUTTONDOWN, 10, 200, 2},
          {WM_LBUTTONUP, 10, 0, 2}}},
        {"one unit away",
         {{WM_LBUTTONDOWN, 10, 0, 1}, {WM_LBUTTONUP, 10, 0, 1}, {WM_LBUTTONDOWN, 11, 100, 1}}},
        {"too late", {{WM_LBUTTONDOWN, 10, 0, 1}, {WM_LBUTTONUP, 10, 0, 1}, {WM_LBUTTONDOWN, 10, 501, 1}}},
        {"left then right",
         {{WM_LBUTTONDOWN, 10, 0, 1}, {WM_LBUTTONUP, 10, 0, 1}, {WM_RBUTTONDOWN, 10, 100, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Far apart from the case before.
        Testing::Clock::Advance(5000);
        // Also drops what the closing release of the case before may have left.
        recorder->events.clear();
        for (const Step& step : c.steps) {
            Testing::Clock::Advance(step.advanceMs);
            Send(step.message, 0, PointParam(step.x, 20));
        }
        ASSERT_EQ(recorder->events.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(recorder->events[i].clicks, c.steps[i].clicks) << i;
        // The last case ends with the right button down; this release ends that press. It comes
        // after the checks, so it does not disturb the counts.
        Send(WM_RBUTTONUP, 0, PointParam(10, 20));
    }
}

// Blocks input for one reason at a time and undoes each before the next, so that no check passes
// because of an earlier state. The runtime comes from a global call, so leaving it running could
// also reach other tests.
TEST_F(ViewHostTest, TheGateRefusesInputWhileScriptsRunOrTheWindowIsNotActive) {
    ScriptRuntime* runtime = ::GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    // The starting point: with nothing running and the window shown, the gate is open.
    EXPECT_FALSE(host->IsInputBlocked(true));
    runtime->SetRunning(true);
    EXPECT_TRUE(host->IsInputBlocked(false));
    // A press refused by the window beeps; nothing is dispatched, moves neither.
    const int beeps = XSound::GetBeepCount();
    Send(WM_MOUSEMOVE, 0, PointParam(5, 5));
    EXPECT_TRUE(recorder->events.empty());
    runtime->SetRunning(false);

    runtime->SetPaused(true);
    // With no paused window named, the pause cannot belong to this one, so its input is refused.
    runtime->SetPausedWindow(nullptr);
    EXPECT_TRUE(host->IsInputBlocked(false)); // paused in another window
    runtime->SetPaused(false);

    // A hidden window refuses input, and showing it again is enough to open the gate.
    window->HideWindow();
    EXPECT_TRUE(host->IsInputBlocked(false));
    window->ShowWindow();
    EXPECT_FALSE(host->IsInputBlocked(false));

    // A release with no accepted press is ignored.
    Send(WM_LBUTTONUP, 0, PointParam(5, 5));
    EXPECT_TRUE(recorder->events.empty());
    // Neither the refused move nor the stray release may beep, so the count is still the one taken
    // before both.
    EXPECT_EQ(XSound::GetBeepCount(), beeps);
}

// The first move gives an enter and a move, and the second, at the same point, gives nothing. That
// makes two events for two messages, where a repeated move would make three.
TEST_F(ViewHostTest, MovesEnterOnceAndRepeatNothingAndTheWheelKeepsItsDelta) {
    Send(WM_MOUSEMOVE, 0, PointParam(30, 40));
    Send(WM_MOUSEMOVE, 0, PointParam(30, 40));
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].kind, ViewEvent::Kind::MouseEnter);
    EXPECT_EQ(recorder->events[1].kind, ViewEvent::Kind::MouseMove);
    EXPECT_TRUE(::IsTrackingMouseLeave(host->GetSafeHwnd()));

    // Wheel messages carry screen coordinates, unlike the other mouse messages here. The client
    // point is converted first and must come back as (30, 40) in the event.
    POINT screen{30, 40};
    ::ClientToScreen(host->GetSafeHwnd(), &screen);
    // The delta sits in the high word as a signed 16-bit number: -120 is 0xFF88, so wParam is
    // 0xFF880000. Reading it unsigned would give 65416.
    Send(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(-120))) << 16), PointParam(screen.x, screen.y));
    EXPECT_EQ(recorder->wheel, (CoordPoint{0, -120}));
    EXPECT_EQ(recorder->events.back().at, (CoordPoint{30, 40}));
}

// A side that no longer fits is made a quarter larger than needed: 800 x 600 gives 1000 x 750.
// Each side is judged by itself, so 1100 x 700 gives 1375 x 750, since 700 still fits. At 400 x
// 300 both sides fall below half of the buffer and it shrinks to 500 x 375.
TEST_F(ViewHostTest, TheBackBufferGrowsWithHeadroomAndShrinksBelowHalf) {
    // The buffer made at the first size is replaced by the sequence below.
    const struct {
        double width, height;
        int bufferWidth, bufferHeight;
        bool sameBuffer;
    } steps[] = {
        // Sizes inside the band keep the buffer and its headroom.
        {800, 600, 1000, 750, false},  {900, 700, 1000, 750, true}, {800, 600, 1000, 750, true},
        {1100, 700, 1375, 750, false}, {400, 300, 500, 375, false},
    };
    // From a buffer of one pixel, so that the first size grows it.
    top->EnsureBackBufferSize({1, 1});
    // Null at first, so the first step compares as a different buffer whichever bitmap it gets.
    HBITMAP previous = nullptr;
    for (const auto& step : steps) {
        top->EnsureBackBufferSize({step.width, step.height});
        EXPECT_EQ(top->GetBackBufferBounds().Size(),
                  (Quarn::CoordSize{double(step.bufferWidth), double(step.bufferHeight)}));
        // The handle tells a kept buffer from one that was made anew with the same size.
        EXPECT_EQ(top->GetBackBufferBitmap() == previous, step.sameBuffer) << step.width;
        previous = top->GetBackBufferBitmap();
    }
}

// At 144 DPI the ratio is 144/96 = 1.5, so 100 units need 150 pixels. A quarter more is 187.5,
// which is cut to 187.
TEST_F(ViewHostTest, AtOneHundredFortyFourDotsPerInchTheBufferIsInDevicePixels) {
    Testing::Screen::SetDPI(144);
    ScreenDpiCache::ForgetAll();
    EXPECT_FLOAT_EQ(top->GetPhysicalToLogicalPixelRatio(), 1.5f);
    top->EnsureBackBufferSize({1, 1});
    top->EnsureBackBufferSize({100, 100}); // 150 pixels needed, 187 with headroom
    EXPECT_EQ(top->GetBackBufferBounds().width, 187);
}

// A new buffer is cleared only where it is used before a pass rendered it:
// the window shows the window colour there, never the buffer's unwritten pixels.
TEST_F(ViewHostTest, ANewBufferShowsTheWindowColourWhereNoPassRenderedIt) {
    const HWND hostWindow = host->GetSafeHwnd();
    RECT client{};
    ::GetClientRect(hostWindow, &client);
    const Quarn::CoordSize size = top->GetBounds().Size();
    // The first round presents a buffer that no pass has touched, the second one in which a pass
    // rendered a 10 x 10 corner. Rendering a part must not make the rest count as rendered.
    for (const bool renderACorner : {false, true}) {
        SCOPED_TRACE(renderACorner ? "after a pass over a corner" : "before any pass");
        // Works off redraws still pending, so that they do not render into the new buffer later.
        // The limit of five passes ends the loop even if a view keeps asking.
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
        const HBITMAP before = top->GetBackBufferBitmap();
        // Going down to one pixel and back forces a new bitmap; asking for the present size alone
        // would keep the old one. The check of the handle below makes sure of it.
        top->EnsureBackBufferSize({1, 1});
        top->EnsureBackBufferSize(size);
        ASSERT_NE(top->GetBackBufferBitmap(), before);
        if (renderACorner) {
            // Covers x and y from 0 to 9, so neither of the points read below lies in it.
            recorder->NeedsDisplayInRect({0, 0, 10, 10}, true);
            top->DisplayIfNeeded();
        }
        ::InvalidateRect(hostWindow, nullptr, FALSE);
        ::UpdateWindow(hostWindow);
        Win::WindowSurface surface;
        ASSERT_TRUE(Win::ReadWindowSurface(hostWindow, surface));
        // One point just outside the rendered corner and the last pixel of the client area, whose
        // right and bottom are exclusive.
        for (const auto& [x, y] : {std::pair{20, 20}, std::pair{int(client.right) - 1, int(client.bottom) - 1}})
            EXPECT_EQ(surface.At(x, y), kWhite) << x << "," << y;
    }
}

// Marks the buffer directly, without a pass, so that whatever shows the marker in the window must
// have been copied by a paint.
TEST_F(ViewHostTest, PaintingCopiesOnlyTheUpdateRectangle) {
    const HWND hostWindow = host->GetSafeHwnd();
    ASSERT_TRUE(top->HasBackBuffer());
    ::ValidateRect(hostWindow, nullptr);
    // A colour the window never showed, in the whole buffer: only the update
    // rectangle may bring it to the window.
    constexpr uint32_t kMarker = 0xFF00FF00;
    const CoordRect buffer = top->GetBackBufferBounds();
    // Fills the bits as one run of width times height 32-bit pixels, with the rows following each
    // other without gaps.
    std::fill_n(top->GetBackBufferBits(), size_t(buffer.width) * size_t(buffer.height), kMarker);
    // Right and bottom are exclusive: the last pixel inside is (29, 24), while (30, 24) and (9,
    // 20) lie just outside.
    RECT corner{10, 20, 30, 25};
    ::InvalidateRect(hostWindow, &corner, FALSE);
    ::UpdateWindow(hostWindow);

    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(hostWindow, surface));
    EXPECT_EQ(surface.At(10, 20), kMarker);
    EXPECT_EQ(surface.At(29, 24), kMarker);
    EXPECT_NE(surface.At(30, 24), kMarker);
    EXPECT_NE(surface.At(9, 20), kMarker);
    // The paint must also validate what it copied, or the system would keep sending WM_PAINT.
    EXPECT_FALSE(::GetUpdateRect(hostWindow, nullptr, FALSE));

    // A paint asked for while the registered views hear of the last one copies nothing.
    top->RegisterViewForBackBufferDisplay(recorder->ID());
    // The paint below copies the marker, then tells the recorder. The recorder changes the
    // buffer's first pixel and sends a WM_PAINT from inside the outer one.
    recorder->repaintOnDisplay = true;
    RECT all{0, 0, 40, 40};
    ::InvalidateRect(hostWindow, &all, FALSE);
    ::UpdateWindow(hostWindow);
    ASSERT_TRUE(Win::ReadWindowSurface(hostWindow, surface));
    EXPECT_EQ(surface.At(0, 0), kMarker) << "the copy made for the nested paint never reaches the window";
    // The refused paint leaves its rectangle invalid, so the request is not lost and a later paint
    // can serve it.
    EXPECT_TRUE(::GetUpdateRect(hostWindow, nullptr, FALSE));
}

// During the first pass the recorder asks for a part of itself again. That request must survive
// the end of the pass and be served by the second, which asks for nothing and leaves the list
// empty.
TEST_F(ViewHostTest, ARedrawAskedForWhileAPassDrawsIsLeftForTheNextPass) {
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    // Set after the pending passes are done, so that none of them uses up the one request.
    recorder->askWhileDrawing = 1;
    recorder->NeedsDisplay();
    const int before = recorder->draws;
    top->DisplayIfNeeded();
    EXPECT_EQ(recorder->draws, before + 1);
    EXPECT_TRUE(top->HasScheduledRects()) << "what the view asked for while it drew was dropped";
    top->DisplayIfNeeded();
    EXPECT_EQ(recorder->draws, before + 2);
    EXPECT_FALSE(top->HasScheduledRects());
}

// Takes a redraw the whole way: a dirty view, a pass, the window's surface and at last a picture
// file.
TEST_F(ViewHostTest, TheWindowIsRenderedThroughItsBackBufferAndWrittenAsPNG) {
    // A dirty view is rendered by the pass and presented by the paint.
    recorder->NeedsDisplay();
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    EXPECT_FALSE(top->HasScheduledRects());
    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
    RECT client{};
    ::GetClientRect(host->GetSafeHwnd(), &client);
    ASSERT_EQ(surface.width, client.right);
    // The far corner is where the window's two scroll bars meet, in their grey.
    constexpr uint32_t kScrollBarCorner = 0xFFBFBFBF;
    EXPECT_EQ(surface.At(client.right - 1, client.bottom - 1), kScrollBarCorner);
    // Once the passes are over the scheduler must have let go of its data guards.
    EXPECT_FALSE(top->GetScheduler().HoldsDataAccessGuards());

    // Written under the fixture's own folder. A nonzero size is all that is asked of the file; its
    // pixels are not compared.
    const std::string path = mFiles.GetPath() + "/window.png";
    ASSERT_FALSE(
        WriteWindowPicturePNG(host->GetSafeHwnd(), Quarn::UniversalPath::FromPlatform(path)).IsError());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// The recorder's OnMessage calls RenderNow while the outer pass is under way. The nested call must
// return false and the outer pass must still finish.
TEST_F(ViewHostTest, ARenderFromInsideAPassIsRefusedAndRenderingGoesOn) {
    // The view message is delivered while the pass prepares the views.
    IView::PostMessage(recorder->ID(), nullptr, 7, 0);
    recorder->NeedsDisplay();
    top->DisplayIfNeeded();
    EXPECT_EQ(recorder->nestedCalls, 1);
    EXPECT_FALSE(recorder->nestedResult);
    recorder->NeedsDisplay();
    // A further render succeeds, which shows that the refusal left no mark that would block later
    // passes.
    EXPECT_TRUE(top->GetScheduler().RenderNow(nullptr));
}

// The view is made dirty first, so that there is something to render and the refusal is owed to
// the user mode.
TEST_F(ViewHostTest, APrintingWindowIsNeverRendered) {
    window->SetUserMode(4, false, false);
    recorder->NeedsDisplay();
    EXPECT_FALSE(top->GetScheduler().RenderNow(nullptr));
}

// Both mappings work bit by bit and join the results: 0x11 is 0x1 and 0x10, which give 0x1 and
// 0x2, so 0x3. The actions 0x4 and 0x8 have no effect of their own and give 0. The three modifier
// keys together give 0x200 + 0x100 + 0x800 = 0xB00, and the mouse button adds nothing.
TEST(DropEffects, DragActionsBecomeDropEffectsAndKeyStatesDragModifiers) {
    const struct {
        uint32_t action, effect;
    } effects[] = {{0x1, 0x1},  {0x10, 0x2},   {0x2, 0x4}, {0x80000000u, 0x80000000u},
                   {0x11, 0x3}, {0x4 | 0x8, 0}};
    for (const auto& e : effects)
        EXPECT_EQ(CTopLevelView::MapDragActionToDropEffect(e.action), e.effect) << std::hex << e.action;
    const struct {
        uint32_t keyState, modifiers;
    } modifiers[] = {{MK_SHIFT, 0x200},
                     {MK_CONTROL, 0x100},
                     {MK_ALT, 0x800},
                     {MK_LBUTTON, 0},
                     {MK_SHIFT | MK_CONTROL | MK_ALT, 0xB00}};
    for (const auto& m : modifiers)
        EXPECT_EQ(CTopLevelView::DragModifiersFromKeyState(m.keyState), m.modifiers) << m.keyState;
}

namespace {

// A host without a window model: every pass is refused by the guard, which
// lets the tick's timing show through the passes it asks for.
class TimingHost : public ITopLevelViewRenderingHost {
public:
    bool HasNativeWindow() const override { return true; }
    std::vector<CoordRect> GetScheduledRects() const override { return {}; }
    void ClearScheduledRects() override {}
    void BeginPresentationPass() override {}
    void EndPresentationPass() override {}
    void InvalidateNativeRect(const CoordRect&) override {}
    void UpdateNativeWindow() override {}
    IGraphics* CreateBackBufferGraphics(CoordRect&) override { return nullptr; }
    void DestroyGraphics(IGraphics*) override {}
    void FitBackBufferToBounds() override {}
    CoordRect GetBackBufferBounds() const override { return {}; }
    TopLevelViewWin32* GetTopLevelView() override { return nullptr; }
    void ScrollBackBuffer(const CoordRect&, CoordPoint) override {}
    Quarn::OVWindowModel* GetWindowModel() const override {
        ++passes;
        // Clears nestInto before making the nested call, so a nested pass that did get this far
        // would not start another. The count is raised first, so such a pass would show in it too.
        if (nestInto) nestedResult = std::exchange(nestInto, nullptr)->RenderNow(nullptr) ? 1 : 0;
        return nullptr;
    }
    // These are mutable because they change inside a const method of the interface.
    mutable int passes{0};
    mutable TopLevelViewRenderScheduler* nestInto{nullptr};
    // -1 means not tried, 0 refused and 1 rendered.
    mutable int nestedResult{-1};
};

} // namespace

// Ticks come at times set by hand. A late pass raises the skip level, which sets how many of the
// next ticks do nothing, and quick passes lower it again.
TEST(RenderScheduler, TheTickAdaptsItsSkipLevelToPassTimes) {
    // The clock is reset before the scheduler is built, so that the first 20 ms are measured from
    // its beginning. A frame is 1/30 s, about 33 ms, and three quarters of that are 25 ms.
    Testing::Clock::Reset();
    TimingHost host;
    TopLevelViewRenderScheduler scheduler(host, 1.0 / 30);
    // Too soon after the last pass: 0.02 s is below three quarters of a frame.
    Testing::Clock::Advance(20);
    scheduler.Tick();
    EXPECT_EQ(host.passes, 0);

    // A pass 0.25 s late: level 3, and the next three ticks render nothing.
    Testing::Clock::Advance(230);
    scheduler.Tick();
    EXPECT_EQ(host.passes, 1);
    EXPECT_EQ(scheduler.GetSkipLevel(), 3);
    // The countdown starts at the level, and each of the three ticks below uses up one.
    EXPECT_EQ(scheduler.GetSkipCountdown(), 3);
    for (int i = 0; i < 3; ++i) {
        Testing::Clock::Advance(40);
        scheduler.Tick();
    }
    EXPECT_EQ(host.passes, 1);
    // Late again (above 4 * 5.75 / 30 s): doubled, then up to at most 20.
    const int expected[] = {6, 12, 20, 20};
    for (int level : expected) {
        // Uses up the skipped ticks first, so that the tick after the loop is the one that makes a
        // pass and changes the level.
        while (scheduler.GetSkipCountdown() > 0) {
            Testing::Clock::Advance(30);
            scheduler.Tick();
        }
        // Five seconds are far beyond the limit of about 0.77 s given above, so the pass counts as
        // late.
        Testing::Clock::Advance(5000);
        scheduler.Tick();
        EXPECT_EQ(scheduler.GetSkipLevel(), level);
    }
    // Quick passes bring it down: halved above 7, then one at a time.
    const int falling[] = {10, 5, 4};
    for (int level : falling) {
        while (scheduler.GetSkipCountdown() > 0) {
            Testing::Clock::Advance(30);
            scheduler.Tick();
        }
        // 30 ms lie above the 25 ms below which a tick is too soon, so this tick makes its pass.
        Testing::Clock::Advance(30);
        scheduler.Tick();
        EXPECT_EQ(scheduler.GetSkipLevel(), level);
    }
}

// The host calls RenderNow from inside the pass. The count stays at 1, so the nested call is
// turned away before it even asks for the window model.
TEST(RenderScheduler, ANestedRenderIsRefusedAndLaterPassesStillRun) {
    TimingHost host;
    TopLevelViewRenderScheduler scheduler(host, 1.0 / 30);
    host.nestInto = &scheduler;
    scheduler.RenderNow(nullptr);
    EXPECT_EQ(host.nestedResult, 0);
    EXPECT_EQ(host.passes, 1);
    scheduler.RenderNow(nullptr);
    EXPECT_EQ(host.passes, 2);
}

// An assistive tool's call made on another thread is carried out on the UI
// thread through the host's message; a vanished view, a missing pattern or an
// operation out of range writes nothing, and a stray message is no request.
TEST_F(ViewHostTest, AutomationCallsFromAnotherThreadRunOnTheUIThreadAndOnlyForLivingViewsWithThePattern) {
    auto* button = new InvokableView;
    button->SetFrame({0, 0, 20, 20});
    top->AddChild(button);
    button->Release();
    auto* gone = new InvokableView;
    top->AddChild(gone);
    // The id is taken while the view lives. It is then removed and released, which leaves an id
    // that names nothing.
    const ViewID goneId = gone->ID();
    gone->RemoveFromParent();
    gone->Release();
    ASSERT_FALSE(IView::Exists(goneId));

    // One request and what it should leave behind. Where written is false, the result must still
    // be at its initial 0.
    struct Case {
        const char* what;
        ViewID view;
        int32_t operation;
        bool written;
        int32_t result;
    };
    const Case cases[] = {
        {"invoke on a button", button->ID(), AutomationRequests::kInvoke, true, AutomationRequests::kOk},
        {"a toggle state the button lacks", button->ID(), AutomationRequests::kToggleState, false, 0},
        {"a view that is gone", goneId, AutomationRequests::kInvoke, false, 0},
        {"an operation out of range", button->ID(), 30, false, 0},
        {"a negative operation", button->ID(), -1, false, 0},
    };
    const HWND hostWindow = host->GetSafeHwnd();
    const DWORD uiThread = ::GetCurrentThreadId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationRequest request;
        request.viewId = c.view;
        request.operation = c.operation;
        std::atomic<bool> finished{false};
        // Starts at -1 so that the 0 checked below must come from Run.
        LRESULT answer = -1;
        // The tool's thread fills the request and the answer by reference. They are read here only
        // after the join, so the two threads do not touch them at once.
        std::thread tool([&] {
            answer = AutomationRequests::Run(hostWindow, request);
            finished = true;
        });
        // The UI thread's loop: the call is made as its message comes up.
        while (!finished) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&message);
            std::this_thread::yield();
        }
        tool.join();
        // 0 says that the request was delivered and looked at, even where it wrote nothing.
        // Whether there was an answer is told by written alone.
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(request.written, c.written);
        EXPECT_EQ(request.result, c.result);
    }
    // Of the five cases one is a valid invoke, so one entry is expected, with this thread's id and
    // not the tool's.
    EXPECT_EQ(button->threads, (std::vector<DWORD>{uiThread})) << "once, on the UI thread";

    // A message whose parameter no waiting call made is refused untouched.
    AutomationRequest stray;
    stray.viewId = button->ID();
    stray.operation = AutomationRequests::kInvoke;
    // The pointer is valid, but the request was not made through Run, so the host answers 1 and
    // neither writes to it nor presses the button.
    EXPECT_EQ(Send(kAutomationRequestMessage, 0, reinterpret_cast<LPARAM>(&stray)), 1);
    EXPECT_EQ(Send(kAutomationRequestMessage, 0, 0), 1);
    EXPECT_FALSE(stray.written);
    EXPECT_EQ(button->threads.size(), 1u);
}

// Each call beyond invoke and toggle answers through its pattern: numbers,
// texts and other views by id; a value set on a read-only view is refused
// with nothing changed, and a view without the pattern writes nothing.
TEST_F(ViewHostTest, AutomationCallsAnswerThroughTheirPatterns) {
    auto* view = new PatternView;
    top->AddChild(view);
    view->Release();
    auto* plain = new InvokableView;
    top->AddChild(plain);
    plain->Release();
    // The plain view plays the selected item, the container, the grid's cell and the grid. Its id
    // is therefore the element expected in each case that names another view.
    view->other = plain;
    const uint64_t item = plain->ID();
    namespace A = AutomationRequests;

    // The expected answer by field: a number in value, a text in answerText, a view's id in
    // element. The fields a call does not use stay 0 or empty, and valueAfter is what the view
    // must hold afterwards.
    struct Case {
        const char* what;
        int32_t operation;
        std::string text;
        bool readOnly;
        int32_t result;
        int32_t value;
        std::string answerText;
        uint64_t element;
        std::string valueAfter;
    };
    const Case cases[] = {
        {"the value", A::kGetValue, "", false, A::kOk, 0, "Ada", 0, "Ada"},
        {"a value set", A::kSetValue, "Adelaide", false, A::kOk, 0, "", 0, "Adelaide"},
        {"a value set on a read-only view", A::kSetValue, "Adelaide", true, A::kAccessDenied, 0, "", 0, "Ada"},
        {"read-only", A::kIsReadOnly, "", true, A::kOk, 1, "", 0, "Ada"},
        {"the selection", A::kGetSelection, "", false, A::kOk, 1, "", item, "Ada"},
        {"a selection required", A::kIsSelectionRequired, "", false, A::kOk, 1, "", 0, "Ada"},
        {"one at a time", A::kCanSelectMultiple, "", false, A::kOk, 0, "", 0, "Ada"},
        {"the item's container", A::kSelectionContainer, "", false, A::kOk, 0, "", item, "Ada"},
        {"the grid's item at row 1, column 0", A::kGridItem, "", false, A::kOk, 0, "", item, "Ada"},
        {"the grid's rows", A::kGridRowCount, "", false, A::kOk, 3, "", 0, "Ada"},
        {"the grid's columns", A::kGridColumnCount, "", false, A::kOk, 2, "", 0, "Ada"},
        {"the item's row", A::kItemRow, "", false, A::kOk, 1, "", 0, "Ada"},
        {"the item's column", A::kItemColumn, "", false, A::kOk, 0, "", 0, "Ada"},
        {"the item's row span", A::kItemRowSpan, "", false, A::kOk, 1, "", 0, "Ada"},
        {"the item's grid", A::kContainingGrid, "", false, A::kOk, 0, "", item, "Ada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same value, so that one which sets "Adelaide" does not change
        // what the next one finds.
        view->value = "Ada";
        view->readOnly = c.readOnly;
        AutomationRequest request;
        request.viewId = view->ID();
        request.operation = c.operation;
        // Row 1, with the column left at its initial value, names the one cell the view fills.
        request.arguments[0] = 1;
        request.text = c.text;
        // Called on the UI thread itself, so no loop is needed to let the request through.
        EXPECT_EQ(A::Run(host->GetSafeHwnd(), request), 0);
        // A refusal is an answer too: setting a read-only value writes kAccessDenied, unlike a
        // missing pattern, which writes nothing.
        EXPECT_TRUE(request.written);
        EXPECT_EQ(request.result, c.result);
        EXPECT_EQ(request.value, c.value);
        EXPECT_EQ(request.answerText, c.answerText);
        EXPECT_EQ(request.element, c.element);
        EXPECT_EQ(view->value, c.valueAfter);
    }

    // Selecting an item marks it; a view without the patterns is not asked.
    AutomationRequest select;
    select.viewId = view->ID();
    select.operation = A::kSelect;
    A::Run(host->GetSafeHwnd(), select);
    EXPECT_TRUE(view->selected);
    // The plain view offers invoke alone. These calls reach it and return 0, but written stays
    // false.
    for (const int32_t operation : {A::kSetValue, A::kGetSelection, A::kSelect, A::kGridItem, A::kItemRow}) {
        AutomationRequest request;
        request.viewId = plain->ID();
        request.operation = operation;
        EXPECT_EQ(A::Run(host->GetSafeHwnd(), request), 0);
        EXPECT_FALSE(request.written) << operation;
    }
}

// A posted call waits in the host's queue and is made once, in turn; the
// message carries a number that only a posted call is kept under.
TEST_F(ViewHostTest, APostedAutomationCallIsMadeOnceFromTheQueue) {
    auto* button = new InvokableView;
    top->AddChild(button);
    button->Release();
    AutomationRequest request;
    request.viewId = button->ID();
    request.operation = AutomationRequests::kInvoke;
    ASSERT_TRUE(AutomationRequests::Post(host->GetSafeHwnd(), request));
    EXPECT_TRUE(button->threads.empty()) << "nothing happens before the queue comes to it";
    MSG message;
    LPARAM number = 0;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The number is read before the message is dispatched, to be sent again afterwards.
        if (message.message == kAutomationRequestMessage) number = message.lParam;
        ::DispatchMessageW(&message);
    }
    EXPECT_EQ(button->threads.size(), 1u);
    ASSERT_NE(number, 0);
    // The call kept under the number was used up by the first message, so sending it again is
    // refused with 1. The number 1000 higher was not handed out here and is refused too.
    EXPECT_EQ(Send(kAutomationRequestMessage, AutomationRequests::kPostedRequest, number), 1) << "made once";
    EXPECT_EQ(Send(kAutomationRequestMessage, AutomationRequests::kPostedRequest, number + 1000), 1);
    EXPECT_EQ(button->threads.size(), 1u);
}

// The calls of the views' places in the tree tools see and of what they
// offer, over a small tree in front of the form:
//   group (300, 200, 100 x 60)
//     plain view (tells nothing)  > first (0, 0, 50 x 30)
//     left out (50, 0, 50 x 30)   > lost
//     last, pressable (0, 30, 100 x 30)
TEST_F(ViewHostTest, ToolsWalkTheTreeFindViewsByPointAndFocusAndAskWhatEachOffers) {
    NodeView* focus = nullptr;
    // Hangs a node into the tree and leaves the tree holding it. The shared focus pointer is set
    // before the view is added, since the focus calls dereference it.
    const auto make = [&](IView* parent, NodeView* view, CoordRect frame) {
        view->SetFrame(frame);
        view->focus = &focus;
        parent->AddChild(view);
        view->Release();
        return view;
    };
    NodeView* group = make(top, new NodeView("group"), {300, 200, 100, 60});
    // Not an automation element, so tools do not see it, yet its children are to appear as those
    // of the group.
    auto* plain = new CVBasic;
    plain->SetFrame({0, 0, 50, 30});
    group->AddChild(plain);
    plain->Release();
    NodeView* first = make(plain, new NodeView("first"), {0, 0, 50, 30});
    // Ignored, which also hides what lies inside it, unlike the plain view, whose children come
    // through.
    NodeView* leftOut = make(group, new NodeView("left out", true), {50, 0, 50, 30});
    NodeView* lost = make(leftOut, new NodeView("lost"), {0, 0, 50, 30});
    NodeView* last = make(group, new PressableNodeView("last"), {0, 30, 100, 30});
    last->focusable = false;
    namespace A = AutomationRequests;

    // Sends one request on the UI thread and returns it with its answer. Unused arguments stay 0.
    const auto ask = [&](IView* view, int32_t operation, int32_t a = 0, int32_t b = 0) {
        AutomationRequest request;
        request.viewId = view->ID();
        request.operation = operation;
        request.arguments[0] = a;
        request.arguments[1] = b;
        EXPECT_EQ(A::Run(host->GetSafeHwnd(), request), 0);
        return request;
    };
    // Bounds and points are exchanged in screen coordinates, so the expected places are counted
    // from the host's client origin.
    POINT origin{0, 0};
    ::ClientToScreen(host->GetSafeHwnd(), &origin);

    struct Step {
        const char* what;
        NodeView* from;
        int32_t direction;
        IView* to;
    };
    // To tools the group has two children, first and last. A null target stands for an answer that
    // names no view.
    const Step kSteps[] = {
        {"the group's first child comes up through the plain view", group, A::kNavigateFirstChild, first},
        {"its last child", group, A::kNavigateLastChild, last},
        {"the view left out is skipped", first, A::kNavigateNextSibling, last},
        {"back", last, A::kNavigatePreviousSibling, first},
        {"nothing after the last", last, A::kNavigateNextSibling, nullptr},
        {"nothing before the first", first, A::kNavigatePreviousSibling, nullptr},
        {"the parent past the plain view", first, A::kNavigateParent, group},
        {"a view inside one left out has no place", lost, A::kNavigateParent, nullptr},
        {"a view without children", first, A::kNavigateFirstChild, nullptr},
    };
    for (const Step& s : kSteps) {
        const AutomationRequest request = ask(s.from, A::kNavigate, s.direction);
        // Finding nothing is an answer as well: written is true and element is 0.
        EXPECT_TRUE(request.written) << s.what;
        EXPECT_EQ(request.element, s.to ? s.to->ID() : 0) << s.what;
    }
    EXPECT_EQ(ask(top, A::kNavigate, A::kNavigateParent).element, 0u) << "the content area is the root";

    const AutomationRequest box = ask(first, A::kBoundingRectangle);
    // The group lies at (300, 200) and both views inside it at (0, 0), so the offsets add up to
    // (300, 200).
    EXPECT_EQ(std::vector<int32_t>(box.bounds, box.bounds + 4),
              (std::vector<int32_t>{origin.x + 300, origin.y + 200, 50, 30}));
    struct Point {
        const char* what;
        int32_t x, y;
        uint64_t found;
    };
    // The second point is (60, 10) within the group, over the ignored view, so the group itself
    // answers. The third is (90, 50), inside the pressable view, which begins at y 30.
    const Point kPoints[] = {
        {"a view", origin.x + 310, origin.y + 210, first->ID()},
        {"over the view left out: its group", origin.x + 360, origin.y + 210, group->ID()},
        {"the pressable view", origin.x + 390, origin.y + 250, last->ID()},
        {"outside the window", origin.x - 50, origin.y - 50, 0},
    };
    for (const Point& p : kPoints) {
        const AutomationRequest request = ask(top, A::kElementFromPoint, p.x, p.y);
        EXPECT_TRUE(request.written) << p.what;
        EXPECT_EQ(request.element, p.found) << p.what;
    }
    EXPECT_FALSE(ask(group, A::kElementFromPoint, origin.x + 310, origin.y + 210).written)
        << "only the content area answers for its whole";
    EXPECT_EQ(ask(first, A::kFragmentRoot).element, top->ID());

    // The focus: found, moved by a tool, refused by a view that takes none.
    EXPECT_EQ(ask(top, A::kGetFocus).element, 0u);
    AutomationRequest moved = ask(first, A::kSetFocus);
    EXPECT_TRUE(moved.written);
    EXPECT_EQ(moved.result, A::kOk);
    EXPECT_EQ(focus, first);
    EXPECT_EQ(ask(top, A::kGetFocus).element, first->ID());
    // Refused because the view is not focusable. The focus stays with the first view, which the
    // property checks below rely on.
    EXPECT_EQ(ask(last, A::kSetFocus).result, A::kFailed);
    EXPECT_EQ(focus, first);

    struct Offer {
        const char* what;
        IView* view;
        int32_t operation;
        int32_t asked;
        int32_t result;
    };
    const Offer kOffers[] = {
        {"the content area as a whole", top, A::kRootQueryInterface, A::kFragmentRootInterface, A::kOk},
        {"a view's place in the tree", first, A::kQueryInterface, A::kFragmentInterface, A::kOk},
        {"a view is no content area", first, A::kQueryInterface, A::kFragmentRootInterface, A::kNoInterface},
        {"a view's own", first, A::kSimpleQueryInterface, A::kSimpleInterface, A::kOk},
        {"a pattern it offers", last, A::kSimpleQueryInterface, A::kPatternInvoke, A::kOk},
        {"a pattern it lacks", first, A::kSimpleQueryInterface, A::kPatternInvoke, A::kNoInterface},
        {"an unknown interface", first, A::kSimpleQueryInterface, 77, A::kNoInterface},
    };
    for (const Offer& o : kOffers) {
        const AutomationRequest request = ask(o.view, o.operation, o.asked);
        EXPECT_TRUE(request.written) << o.what;
        EXPECT_EQ(request.result, o.result) << o.what;
        // A granted interface is answered with the id of the view that was asked, a refused one
        // with 0.
        EXPECT_EQ(request.element, o.result == A::kOk ? o.view->ID() : 0) << o.what;
    }
    EXPECT_EQ(ask(last, A::kGetPatternProvider, A::kPatternInvoke).element, last->ID());
    const AutomationRequest none = ask(first, A::kGetPatternProvider, A::kPatternInvoke);
    EXPECT_TRUE(none.written);
    EXPECT_EQ(none.element, 0u);
    EXPECT_EQ(none.result, A::kOk) << "a pattern not offered is no failure";

    struct Property {
        int32_t property;
        int32_t value;
        std::string text;
    };
    // The control type is the 2 that NodeView returns, and the keyboard focus is 1 because the
    // focus was moved here above. An unknown property is answered with 0 and no text.
    const Property kProperties[] = {
        {A::kPropertyControlType, 2, ""},     {A::kPropertyName, 0, "first"},
        {A::kPropertyAutomationId, 0, "first-id"}, {A::kPropertyIsEnabled, 1, ""},
        {A::kPropertyIsKeyboardFocusable, 1, ""},  {A::kPropertyHasKeyboardFocus, 1, ""},
        {A::kPropertyIsOffscreen, 0, ""},     {39999, 0, ""},
    };
    for (const Property& p : kProperties) {
        const AutomationRequest request = ask(first, A::kGetPropertyValue, p.property);
        EXPECT_TRUE(request.written) << p.property;
        EXPECT_EQ(request.value, p.value) << p.property;
        EXPECT_EQ(request.answerText, p.text) << p.property;
    }
    const AutomationRequest where = ask(first, A::kGetPropertyValue, A::kPropertyBoundingRectangle);
    // The rectangle must be the same whether it is asked for directly or as a property.
    EXPECT_TRUE(std::equal(box.bounds, box.bounds + 4, where.bounds));
    // Hides the parent only. The first view's own flag is not changed, yet it must now count as
    // off the screen.
    group->SetVisible(false);
    EXPECT_EQ(ask(first, A::kGetPropertyValue, A::kPropertyIsOffscreen).value, 1);

    // A view that tells tools nothing has none of these calls.
    for (const int32_t operation : {A::kQueryInterface, A::kNavigate, A::kSetFocus, A::kGetPropertyValue})
        EXPECT_FALSE(ask(plain, operation).written) << operation;
}

namespace {

// The first node of the name and view type, depth first.
const Win::AccessibleNode* FindNode(const std::vector<Win::AccessibleNode>& nodes, const std::string& name,
                                   int32_t viewType) {
    // The result points into the vector it was given. It is valid only while that vector lives
    // unchanged, or within the same expression when the vector is a temporary.
    for (const Win::AccessibleNode& node : nodes) {
        // The name alone is not enough: a field and its label can both be called "Last Name".
        if (node.name == name && node.viewType == viewType) return &node;
        if (const Win::AccessibleNode* found = FindNode(node.children, name, viewType)) return found;
    }
    return nullptr;
}

constexpr int32_t kTextType = 1, kButtonType = 2, kEditBoxType = 6;

} // namespace

// The sample's form as the desktop's tools are handed it: the document window
// holds its content area, the fields are edit boxes named by their fields with
// the record's values, their labels read-only texts, the form's button can be
// pressed. A value set by a tool
// waits for the window's queue and is then shown; in layout mode the fields
// are read-only and a value is refused.
TEST_F(ViewHostTest, TheFormIsHandedToToolsWithItsValuesAndTakesValuesWhereEntryIsAllowed) {
    InstallAccessibleSource();
    Win::IAccessibleSource* source = Win::GetAccessibleSource();
    ASSERT_NE(source, nullptr);
    // Climbs from the document window to the outermost one, which is where the description starts.
    HWND topLevel = window->GetPlatformWindow();
    while (HWND parent = ::GetParent(topLevel))
        topLevel = parent;
    // Takes a fresh snapshot each time. Earlier nodes do not follow later changes, so each check
    // after an action describes the window again.
    const auto describe = [&] {
        std::vector<Win::AccessibleNode> nodes;
        EXPECT_TRUE(source->Describe(topLevel, nodes));
        return nodes;
    };
    // Brings the form up to date before it is described, here and again after the change of mode.
    window->GetDocViewController()->UpdateIfNeeded();
    std::vector<Win::AccessibleNode> nodes = describe();
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front().viewType, Win::kWindowNodeType);
    EXPECT_EQ(nodes.front().name, "Orvel Sample");
    ASSERT_FALSE(nodes.front().children.empty());
    EXPECT_EQ(nodes.front().children.front().name, "Content Area");

    const Win::AccessibleNode* lastName = FindNode(nodes, "Last Name", kEditBoxType);
    ASSERT_NE(lastName, nullptr) << Win::DescribeAccessibleNodes(nodes);
    EXPECT_TRUE(lastName->hasValue);
    EXPECT_EQ(lastName->value, "Quillfeather");
    EXPECT_FALSE(lastName->readOnly);
    EXPECT_EQ(lastName->identification, "Layout Object: " + std::to_string(lastName->id));
    EXPECT_GT(lastName->bounds.right - lastName->bounds.left, 0);
    const Win::AccessibleNode* label = FindNode(nodes, "Last Name", kTextType);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->value, "Last Name");
    EXPECT_TRUE(label->readOnly);
    const Win::AccessibleNode* button = FindNode(nodes, "Contact List", kButtonType);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->invokable);
    EXPECT_FALSE(button->hasValue);

    // The id is copied because it stays good across snapshots, while the node pointer does not.
    const uint64_t field = lastName->id;
    // True means that the action was accepted, not that it is done: the value is still the old one
    // until the loop below has run.
    ASSERT_TRUE(source->Act(field, Win::AccessibleAction::kSetValue, "Quill"));
    EXPECT_FALSE(source->Act(button->id, Win::AccessibleAction::kSetValue, "x")) << "a button has no value";
    EXPECT_EQ(FindNode(describe(), "Last Name", kEditBoxType)->value, "Quillfeather") << "set from the queue, not at once";
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
    EXPECT_EQ(FindNode(describe(), "Last Name", kEditBoxType)->value, "Quill");

    // A tool moves the focus into the field, which is entered from the queue
    // as a click would; a label takes no focus.
    const uint64_t labelId = label->id;
    EXPECT_TRUE(FindNode(describe(), "Last Name", kEditBoxType)->focusable);
    ASSERT_TRUE(source->Act(field, Win::AccessibleAction::kFocus, {}));
    // As with the value, the focus has not moved before the queue is worked off.
    EXPECT_FALSE(FindNode(describe(), "Last Name", kEditBoxType)->focused);
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
    EXPECT_TRUE(FindNode(describe(), "Last Name", kEditBoxType)->focused);
    EXPECT_FALSE(source->Act(labelId, Win::AccessibleAction::kFocus, {}));

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    window->GetDocViewController()->UpdateIfNeeded();
    // Replaces the nodes that lastName, label and button point into. Only lastName is looked up
    // again, and the other two must not be used from here on.
    nodes = describe();
    lastName = FindNode(nodes, "Last Name", kEditBoxType);
    ASSERT_NE(lastName, nullptr) << Win::DescribeAccessibleNodes(nodes);
    EXPECT_TRUE(lastName->readOnly);
    EXPECT_FALSE(lastName->focusable);
    // In layout mode both actions are refused at once by Act, so nothing is left waiting in the
    // queue.
    EXPECT_FALSE(source->Act(lastName->id, Win::AccessibleAction::kSetValue, "Other"));
    EXPECT_FALSE(source->Act(lastName->id, Win::AccessibleAction::kFocus, {}));
}
