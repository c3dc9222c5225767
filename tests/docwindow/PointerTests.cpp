// The pointer over the window's content beyond clicks: touch pans reach the
// views under them through the view host, and the cursor is the one the view
// under the mouse names.
#include "DocWindowFixture.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/render/ViewTreeLookups.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/BusyCursor.h"
#include "viewkit/ScrollView.h"
#include "win/WinUserExtras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Quarn::CoordPoint;

/// The sample's form on its first contact, whose Calls portal holds six calls.
class PointerTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        window->UpdateViewsIfNeeded();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
        ResetCursorStack();
    }
    void TearDown() override {
        ResetCursorStack();
        DocWindowFixture::TearDown();
    }

    /// The first view of the kind in the tree, depth first.
    template <class View> View* Find(IView* from) const {
        if (auto* view = dynamic_cast<View*>(from)) return view;
        for (IView* child : from->GetChildren())
            if (View* found = Find<View>(child)) return found;
        return nullptr;
    }
    /// A point of a view, in the host's pixels.
    POINT HostPoint(const IView& view, CoordPoint local) const {
        const CoordPoint at = view.ConvertPointToView(local, top);
        return {int(std::lround(double(at.x))), int(std::lround(double(at.y)))};
    }
    /// One gesture message at a point of the host, as the system sends it.
    void Gesture(DWORD id, POINT client, uint64_t distance = 0, CTopLevelView* to = nullptr) const {
        if (!to) to = host;
        ::ClientToScreen(to->GetSafeHwnd(), &client);
        GESTUREINFO info;
        info.dwID = id;
        info.ullArguments = distance;
        info.ptsLocation = {SHORT(client.x), SHORT(client.y)};
        const HGESTUREINFO handle = Win::OpenGestureInfoHandle(to->GetSafeHwnd(), info);
        to->SendMessage(WM_GESTURE, 0, reinterpret_cast<LPARAM>(handle));
        EXPECT_FALSE(::CloseGestureInfoHandle(handle)) << "the host lets the record go";
    }
    void MoveMouse(POINT client) const {
        host->SendMessage(WM_MOUSEMOVE, 0, LPARAM((uint32_t(uint16_t(client.y)) << 16) | uint16_t(client.x)));
    }
    ScrollView& WindowScroller() const { return *window->GetScrollerViewController()->GetScrollView(); }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

// A finger moved up and down over a scrolling portal moves its rows with it,
// each step by what it moved since the last; a swipe across leaves the rows.
TEST_F(PointerTest, AVerticalPanOverAPortalScrollsItsRowsWithTheFinger) {
    PortalLayoutObjectView* portal = Find<PortalLayoutObjectView>(top);
    ASSERT_NE(portal, nullptr);
    ASSERT_GT(portal->GetRows(), 4);
    const double row = double(portal->GetRowHeight());
    portal->ScrollToY(2 * row);
    const double before = double(portal->GetScrollY());
    ASSERT_EQ(before, 2 * row);
    const double windowBefore = double(WindowScroller().GetCurScrollPos().y);
    const Quarn::CoordRect contents = portal->GetContentsRect();
    const POINT start = HostPoint(*portal, {contents.x + 20, contents.y + 10});

    Gesture(GID_BEGIN, start);
    EXPECT_EQ(double(portal->GetScrollY()), before) << "a finger laid down moves nothing";
    Gesture(GID_PAN, {start.x, start.y + 10});
    EXPECT_EQ(double(portal->GetScrollY()), before - 10);
    Gesture(GID_PAN, {start.x + 2, start.y + 30});
    EXPECT_EQ(double(portal->GetScrollY()), before - 30);
    Gesture(GID_PAN, {start.x + 2, start.y + 25});
    EXPECT_EQ(double(portal->GetScrollY()), before - 25) << "back up by 5";
    Gesture(GID_END, {start.x + 2, start.y + 25});
    EXPECT_EQ(double(portal->GetScrollY()), before - 25) << "lifting the finger moves nothing more";

    Gesture(GID_BEGIN, start);
    Gesture(GID_PAN, {start.x + 80, start.y + 6});
    Gesture(GID_END, {start.x + 80, start.y + 6});
    EXPECT_EQ(double(portal->GetScrollY()), before - 25) << "a swipe across";
    EXPECT_EQ(double(WindowScroller().GetCurScrollPos().y), windowBefore);
}

// The cursor over a button that shows the hand, a field, and the
// background, in browse mode and with layout mode's tools, as the host
// shows it when the mouse moves; a busy cursor stays while it is pushed.
TEST_F(PointerTest, TheCursorIsTheOneTheViewUnderTheMouseNames) {
    constexpr uint32_t kHandCursorFlag = 0x10000;
    constexpr int kArrow = 0, kHand = 14, kDrawing = 2, kFormatPainter = 15;
    const auto points = [&](POINT& button, POINT& field, POINT& background) {
        window->UpdateViewsIfNeeded();
        auto* buttonView = Find<ButtonLayoutObjectView>(top);
        auto* fieldView = Find<FieldTextView>(top);
        ASSERT_NE(buttonView, nullptr);
        ASSERT_NE(fieldView, nullptr);
        buttonView->GetLayoutObject()->SetFlag(kHandCursorFlag, true);
        const Quarn::CoordRect b = buttonView->GetBounds(), f = fieldView->GetBounds();
        button = HostPoint(*buttonView, {b.x + b.width / 2, b.y + b.height / 2});
        field = HostPoint(*fieldView, {f.x + f.width / 2, f.y + f.height / 2});
        // Left of the field, where no object lies.
        background = HostPoint(*fieldView, {f.x - 2, f.y + f.height / 2});
        ASSERT_EQ(FindEnclosingLayoutObjectView(top->HitTest({double(background.x), double(background.y)})),
                  nullptr);
    };
    struct Case {
        const char* where;
        int32_t mode;
        int32_t tool;
        int kind;
    };
    const Case cases[] = {
        {"button", Quarn::DataEntryView::kBrowseMode, 0, kHand},
        {"field", Quarn::DataEntryView::kBrowseMode, 0, kArrow},
        {"background", Quarn::DataEntryView::kBrowseMode, 0, kArrow},
        {"button", Quarn::DataEntryView::kLayoutMode, 1, kArrow},
        {"field", Quarn::DataEntryView::kLayoutMode, 4, kDrawing},
        {"background", Quarn::DataEntryView::kLayoutMode, 4, kDrawing},
        {"button", Quarn::DataEntryView::kLayoutMode, 11, kFormatPainter},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        if (c.tool) window->SetCurrentTool(c.tool, true);
        POINT button{}, field{}, background{};
        points(button, field, background);
        if (HasFatalFailure()) return;
        const std::string where = c.where;
        const POINT at = where == "button" ? button : where == "field" ? field : background;
        SetCursorKind(kWaitCursor);
        MoveMouse({at.x + 1, at.y});
        MoveMouse(at);
        EXPECT_EQ(GetCursorKind(), c.kind) << c.where << " in mode " << c.mode << " with tool " << c.tool;
    }

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    POINT button{}, field{}, background{};
    points(button, field, background);
    // The run's first push makes the level the cursor is set on from then on.
    ASSERT_LE(GetCursorStackDepth(), 1);
    if (GetCursorStackDepth() == 0) PushCursor(kArrowCursor);
    PushCursor(kWaitCursor);
    MoveMouse({button.x + 2, button.y});
    EXPECT_EQ(GetCursorKind(), kWaitCursor) << "an operation at work shows it is busy";
    PopCursor();
    MoveMouse({button.x + 1, button.y});
    EXPECT_EQ(GetCursorKind(), kHand);

    // The system asks for the cursor over the content where the mouse is.
    POINT screen = field;
    ::ClientToScreen(host->GetSafeHwnd(), &screen);
    ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
    SetCursorKind(kWaitCursor);
    EXPECT_TRUE(host->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(host->GetSafeHwnd()), HTCLIENT));
    EXPECT_EQ(GetCursorKind(), kArrow);
}

// Completed gestures become the window's commands: a spread zooms in, a
// pinch out, a swipe to the left goes to the next record. Fingers laid
// together measure no zoom.
TEST_F(PointerTest, CompletedGesturesZoomAndTurnRecords) {
    DocWindowOperations& operations = window->GetOperations();
    const auto record = [this] {
        int64_t current = 0, total = 0;
        window->GetOperations().DocWindowGetPosition(current, total);
        return current;
    };
    const POINT start{100, 100};
    struct Case {
        const char* gesture;
        std::vector<uint64_t> distances; // a zoom's; none for a pan
        POINT panTo;
        int zoomChange; // -1 out, 0 none, 1 in
        int64_t recordChange;
    };
    const Case cases[] = {
        {"swipe left", {}, {40, 110}, 0, 1},
        {"pan down", {}, {100, 180}, 0, 0},
        {"spread past 1.15", {100, 108, 116}, {}, 1, 0},
        {"spread short of 1.15", {100, 114}, {}, 0, 0},
        {"pinch below 0.85", {100, 90, 80}, {}, -1, 0},
        {"fingers together", {0, 60}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        operations.SetZoom(1.0f);
        const float zoom = operations.GetZoom();
        const int64_t before = record();
        Gesture(GID_BEGIN, start);
        if (c.distances.empty()) {
            Gesture(GID_PAN, c.panTo);
            Gesture(GID_END, c.panTo);
        } else {
            for (uint64_t distance : c.distances)
                Gesture(GID_ZOOM, start, distance);
            Gesture(GID_END, start);
        }
        const float after = operations.GetZoom();
        EXPECT_EQ(after > zoom ? 1 : after < zoom ? -1 : 0, c.zoomChange) << after;
        EXPECT_EQ(record() - before, c.recordChange);
    }
}

// A gesture belongs to the host that saw it begin: the rest of it sent to
// another window's host is not that host's gesture.
TEST_F(PointerTest, AGestureBegunInOneHostIsNotContinuedInAnother) {
    OVDocWindow* other = dynamic_cast<OVDocWindow*>(mApp->OpenFileWindow(window->GetFileUser(), false));
    ASSERT_NE(other, nullptr);
    other->UpdateViewsIfNeeded();
    CTopLevelView* otherHost = other->GetWindowController()->GetTopLevelView();
    ASSERT_NE(otherHost, nullptr);
    const float zoom = other->GetOperations().GetZoom();
    Gesture(GID_BEGIN, {100, 100});
    Gesture(GID_ZOOM, {100, 100}, 100, otherHost);
    Gesture(GID_ZOOM, {100, 100}, 200, otherHost);
    Gesture(GID_END, {100, 100}, 0, otherHost);
    EXPECT_EQ(other->GetOperations().GetZoom(), zoom);
    EXPECT_EQ(window->GetOperations().GetZoom(), zoom);
}

// A two-finger tap runs the layout's tap trigger once and then taps again
// where it was: on a field, the field is entered.
TEST_F(PointerTest, ATwoFingerTapRunsItsTriggerOnceAndIsDoneAgain) {
    FieldTextView* field = Find<FieldTextView>(top);
    ASSERT_NE(field, nullptr);
    const Quarn::CoordRect bounds = field->GetBounds();
    const POINT at = HostPoint(*field, {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2});
    // No trigger: nothing runs and nothing is tapped.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Gesture(GID_TWOFINGERTAP, at);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_FALSE(window->GetActiveObject() && window->GetActiveObject()->IsActive());

    window->GetLayout()->SetScriptTrigger({112, u"Count Contacts", {}});
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Gesture(GID_TWOFINGERTAP, at);
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << "the trigger's dialog, once";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    ASSERT_NE(window->GetActiveObject(), nullptr);
    EXPECT_TRUE(window->GetActiveObject()->IsActive()) << "the tap was done again on the field";
}

} // namespace
