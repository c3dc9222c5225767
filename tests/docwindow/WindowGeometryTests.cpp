// Where the document window stands and what it answers of its page: showing,
// hiding, maximizing, making its frame anew for kiosk mode, placing card
// windows, print margins and external objects.
#include "ClerkAccount.h"
#include "DocWindowFixture.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "layout/window/DSDocPreviewController.h"
#include "testing/Testing.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

using Quarn::CoordRect;
using Quarn::DataEntryView;

// Adds a second window and the MDI client's side of things to the fixture, so that tests can act
// as the frame would and compare the result with what the document window says of itself.
class WindowGeometryTest : public DocWindowFixture {
protected:
    // Opens the window on the same file through the session. The cast gives null when no document
    // window came back, so callers check the result before using it.
    OVDocWindow* OpenSecondWindow() const {
        Quarn::OVFileUser& file = window->GetFileUser();
        return dynamic_cast<OVDocWindow*>(
            file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    }
    static HWND MDIClientOf(const OVDocWindow* document) {
        return ::GetParent(document->GetPlatformWindow());
    }
    // The result of the message is taken as a child's window handle, to be compared with
    // GetPlatformWindow.
    static HWND ActiveChild(const OVDocWindow* document) {
        return reinterpret_cast<HWND>(::SendMessageW(MDIClientOf(document), 0x0229, 0, 0));
    }
    // The MDI client expects the child's handle in wParam. The message is sent, not posted, so the
    // window has changed by the time this returns.
    static void Send(const OVDocWindow* document, UINT message) {
        ::SendMessageW(MDIClientOf(document), message,
                       reinterpret_cast<WPARAM>(document->GetPlatformWindow()), 0);
    }
    // Gives the first of the two rectangles. For a maximized window this is still the restored
    // placement, so it can't tell whether a window is maximized; the tests ask IsZoomed for that.
    static CoordRect FrameRect(const OVDocWindow* document) {
        CoordRect frame;
        CoordRect restored;
        document->GetWindowRects(frame, restored, true, false);
        return frame;
    }
};

TEST_F(WindowGeometryTest, TheMDIClientMaximizesAndRestoresAWindowAndItsStateIsSaved) {
    const CoordRect before = FrameRect(window);
    Send(window, WM_MDIMAXIMIZE);
    EXPECT_TRUE(::IsZoomed(window->GetPlatformWindow()));
    EXPECT_EQ(FrameRect(window), before) << "placement keeps the restored rectangle";
    // The state is saved again after each change, so that IsSavedMaximized answers for the change
    // just made.
    window->SaveWindowState();
    EXPECT_TRUE(window->IsSavedMaximized());

    Send(window, WM_MDIRESTORE);
    EXPECT_FALSE(::IsZoomed(window->GetPlatformWindow()));
    EXPECT_EQ(FrameRect(window), before);
    window->SaveWindowState();
    EXPECT_FALSE(window->IsSavedMaximized());
}

TEST_F(WindowGeometryTest, RestoredBoundsRestoreAMaximizedWindowThere) {
    Send(window, WM_MDIMAXIMIZE);
    // The window is now both maximized and hidden, and setting the bounds has to undo both.
    window->HideWindow();
    const CoordRect wanted{40, 30, 300, 200};
    window->SetRestoredBounds(wanted);
    EXPECT_FALSE(::IsZoomed(window->GetPlatformWindow()));
    EXPECT_TRUE(::IsWindowVisible(window->GetPlatformWindow()));
    EXPECT_EQ(FrameRect(window), wanted);
    // Maximizing and restoring once more shows that the bounds were stored as the restored
    // placement and the window was not just moved there.
    Send(window, WM_MDIMAXIMIZE);
    Send(window, WM_MDIRESTORE);
    EXPECT_EQ(FrameRect(window), wanted) << "kept as the restored rectangle";
}

TEST_F(WindowGeometryTest, AWindowRectangleMovesByWhereTheWindowStandsUnlessMaximized) {
    ::MoveWindow(window->GetPlatformWindow(), 30, 20, 400, 300, TRUE);
    // Maps the corner of the window's client area, not of its frame, into the MDI client. If it
    // lands at 34, 50, the rectangle {5, 6, 50, 40} becomes {39, 56, 50, 40}: the position shifts
    // and the size stays.
    POINT origin{0, 0};
    ::MapWindowPoints(window->GetPlatformWindow(), MDIClientOf(window), &origin, 1);
    CoordRect rect{5, 6, 50, 40};
    window->ClampRectToScreen(rect);
    EXPECT_EQ(rect, (CoordRect{Quarn::Coord(5 + origin.x), Quarn::Coord(6 + origin.y), 50, 40}));

    // While maximized, the same rectangle comes back without the shift.
    Send(window, WM_MDIMAXIMIZE);
    rect = {5, 6, 50, 40};
    window->ClampRectToScreen(rect);
    EXPECT_EQ(rect, (CoordRect{5, 6, 50, 40}));
    Send(window, WM_MDIRESTORE);

    // At 192 dots per inch the window's pixels are half as many units.
    Testing::Screen::SetDPI(192);
    // The cache holds on to the resolution it has read, so it is emptied and filled again after
    // each change of DPI. The 100 by 60 rectangle then gives 100 * 96 / 192 = 50 by 60 * 96 / 192
    // = 30.
    ScreenDpiCache::ForgetAll();
    ScreenDpiCache::GetShared().Ensure();
    rect = {0, 0, 100, 60};
    window->ClampRectToScreen(rect);
    // The usual resolution is put back before the checks, so nothing after this point runs at 192.
    Testing::Screen::SetDPI(96);
    ScreenDpiCache::ForgetAll();
    ScreenDpiCache::GetShared().Ensure();
    EXPECT_EQ(rect.width, 50);
    EXPECT_EQ(rect.height, 30);
}

TEST_F(WindowGeometryTest, AWindowFitsItsContentWithinTheRoomGiven) {
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 300, 200, TRUE);
    window->RelayoutWindow();
    Quarn::Coord contentWidth = 0;
    Quarn::Coord contentHeight = 0;
    window->GetContentSize(contentWidth, contentHeight, false, true);
    ASSERT_GT(contentWidth, 0);
    ASSERT_GT(contentHeight, 0);
    const CoordRect frame = FrameRect(window);

    // The size of 1 by 1 is a placeholder that the call replaces; the corner is what it keeps. A
    // room of 5000 by 5000 is meant to be too large to limit the result.
    CoordRect rect{10, 20, 1, 1};
    window->FitWindowToContent(rect, {0, 0, 5000, 5000});
    EXPECT_EQ(rect.x, 10) << "the top-left corner stays";
    EXPECT_EQ(rect.y, 20);
    // The frame round the content: the window is larger than its content by
    // whatever the frame and bars take beside the scroller.
    EXPECT_GE(rect.width, contentWidth);
    // The surplus over the content is what surrounds the scroller, which has to be less than the
    // whole window measured above. The upper bounds catch a size that counts the frame twice or
    // takes the whole room.
    EXPECT_LT(rect.width, contentWidth + frame.width);
    EXPECT_GE(rect.height, contentHeight);
    EXPECT_LT(rect.height, contentHeight + frame.height);

    const CoordRect roomy = rect;
    // The size is first cut to the room and then the corner moves back until the far edges fit.
    // With a roomy width of 320, the left edge goes from 400 to 500 - 320 = 180.
    rect = {400, 300, 1, 1};
    window->FitWindowToContent(rect, {0, 0, 500, 350});
    EXPECT_EQ(rect.width, std::min(roomy.width, Quarn::Coord(500)));
    EXPECT_EQ(rect.height, std::min(roomy.height, Quarn::Coord(350)));
    EXPECT_EQ(rect.x + rect.width, 500) << "moved back inside on the right";
    EXPECT_EQ(rect.y + rect.height, 350) << "and at the bottom";

    // Rows of a list have no height of their own to fit: the window takes the room.
    ASSERT_FALSE(window->SetViewStyle(DataEntryView::kListView).IsError());
    rect = {0, 0, 1, 1};
    window->FitWindowToContent(rect, {0, 0, 5000, 900});
    EXPECT_EQ(rect.height, 900);
}

TEST_F(WindowGeometryTest, AMaximizedWindowMadeAnewForKioskModeIsRestoredAndMaximizedAgainAfter) {
    Send(window, WM_MDIMAXIMIZE);
    const CoordRect restored = FrameRect(window);
    // The handle is kept because GetPlatformWindow answers with the new window once the old one
    // has been replaced.
    const HWND old = window->GetPlatformWindow();

    window->RecreatePlatformWindow(1);
    const HWND kiosk = window->GetPlatformWindow();
    ASSERT_NE(kiosk, nullptr);
    EXPECT_FALSE(::IsWindow(old));
    EXPECT_TRUE(window->IsKioskWindow());
    EXPECT_FALSE(::IsZoomed(kiosk));
    // The flag carries the maximized state across kiosk mode: the kiosk window itself is not
    // zoomed, but the flag lets the next ordinary window be maximized again.
    EXPECT_TRUE(window->HasFlag(OVDocWindow::kMaximizedFlag));
    EXPECT_EQ(::GetWindowLongPtrW(kiosk, GWL_STYLE) & LONG_PTR(WS_CAPTION), 0) << "no frame in kiosk mode";
    EXPECT_EQ(FrameRect(window), restored);
    EXPECT_TRUE(window->IsVisible());

    window->RecreatePlatformWindow(0);
    EXPECT_FALSE(window->IsKioskWindow());
    EXPECT_TRUE(::IsZoomed(window->GetPlatformWindow()));
    EXPECT_EQ(FrameRect(window), restored);

    // Other values leave the window as it is.
    const HWND now = window->GetPlatformWindow();
    window->RecreatePlatformWindow(2);
    EXPECT_EQ(window->GetPlatformWindow(), now);
}

TEST_F(WindowGeometryTest, HidingTheOnlyVisibleWindowActivatesNoOther) {
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    // With the second window minimized, the first is the one left to be active. Hiding it must not
    // bring the minimized one back as its replacement.
    second->MinimizeWindow();
    EXPECT_TRUE(::IsIconic(second->GetPlatformWindow()));
    ASSERT_EQ(ActiveChild(window), window->GetPlatformWindow()) << "the next visible window took over";

    window->HideWindow();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->IsHidden());
    EXPECT_TRUE(::IsIconic(second->GetPlatformWindow())) << "the minimized window stays so";
    EXPECT_NE(ActiveChild(window), second->GetPlatformWindow());

    // Shown again, it is restored and in front.
    window->ShowWindow();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(ActiveChild(window), window->GetPlatformWindow());
    // Showing a minimized window also restores it, both for the system and in the window's own
    // state.
    second->ShowWindow();
    EXPECT_FALSE(::IsIconic(second->GetPlatformWindow()));
    EXPECT_FALSE(second->IsMinimized());
}

TEST_F(WindowGeometryTest, ACardIsCentredInItsParentsContentWhereNoEdgeIsGiven) {
    const CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    RECT client{};
    RECT content{};
    ASSERT_TRUE(::GetWindowRect(MDIClientOf(window), &client));
    ASSERT_TRUE(::GetWindowRect(host->GetSafeHwnd(), &content));
    // The offset of the content view inside the MDI client, turned into logical units, since a
    // card is placed in the client's coordinates but measured from its parent's content.
    const double left = DeviceToLogicalX(content.left - client.left);
    const double top = DeviceToLogicalY(content.top - client.top);
    // Half of what is left of the content after the card's width and 17 pixels for a scroll bar,
    // with the fraction dropped. A content width of 617 at 96 DPI gives (617 - 100 - 17) / 2 = 250
    // from the left of the content.
    const double centredX =
        left + std::trunc((DeviceToLogicalX(content.right - content.left) - 100 - DeviceToLogicalX(17)) / 2);
    // Worked out as for the width, but the card stands another 2 pixels higher.
    const double centredY =
        top + std::trunc((DeviceToLogicalY(content.bottom - content.top) - 50 - DeviceToLogicalY(17)) / 2) -
        DeviceToLogicalY(2);
    const CoordRect card{30, 40, 100, 50};
    struct Case {
        OVDocWindow::CardPosition position;
        double x;
        double y;
    };
    // A given edge counts from the parent's content, less 2: a card top of 40 over content that
    // starts at 60 gives 98. An edge that isn't given is centred on its own axis. The last case
    // has kind 0, where the flags have no effect and both axes are centred.
    for (const Case& c :
         {Case{{1, OVDocWindow::kCardTopGiven}, centredX, 40 + top - 2},
          Case{{1, OVDocWindow::kCardLeftGiven}, 30 + left - 2, centredY},
          Case{{1, OVDocWindow::kCardTopGiven | OVDocWindow::kCardLeftGiven}, 30 + left - 2, 40 + top - 2},
          Case{{0, OVDocWindow::kCardTopGiven | OVDocWindow::kCardLeftGiven}, centredX, centredY}}) {
        SCOPED_TRACE(c.position.kind);
        SCOPED_TRACE(c.position.flags);
        CoordRect placed;
        window->AdjustChildCardWindowFrame(placed, card, c.position, 0);
        EXPECT_EQ(placed, (CoordRect{c.x, c.y, 100, 50}));
    }
    CoordRect placed;
    window->AdjustChildCardWindowFrame(
        placed, card, {}, OVDocWindow::kCardVerticalScrollBar | OVDocWindow::kCardHorizontalScrollBar);
    // Each scroll bar adds 17 and the border 2, so 100 by 50 grows to 119 by 69.
    EXPECT_EQ(placed.Size(), (Quarn::CoordSize{100 + 17 + 2, 50 + 17 + 2})) << "room for both scroll bars";
}

TEST_F(WindowGeometryTest, ACardWithAFadeIsMadeWhereItStandsWhileThereIsNoFade) {
    OVDocWindow* card = OpenSecondWindow();
    ASSERT_NE(card, nullptr);
    card->SetCardWindowParent(window);
    // The card now has a parent and asks for an animation, yet making its window anew must leave
    // it visible at its old place at once.
    card->SetPlayCardWindowAnimation(true);
    const CoordRect before = FrameRect(card);
    card->RecreatePlatformWindow(0);
    EXPECT_EQ(FrameRect(card), before);
    EXPECT_TRUE(card->IsVisible());

    // A script moves the card by the edges it gives, keeping its size.
    card->UpdateCardWindowPosition(OVDocWindow::kCardTopGiven | OVDocWindow::kCardLeftGiven, 60, -1);
    EXPECT_EQ(FrameRect(card), (CoordRect{before.x, 60, before.width, before.height}));
    card->UpdateCardWindowPosition(OVDocWindow::kCardLeftGiven, 5, 40);
    EXPECT_EQ(FrameRect(card), (CoordRect{40, 60, before.width, before.height}));
}

TEST_F(WindowGeometryTest, MirroredFixedMarginsSwapOnEvenPreviewPagesOnly) {
    Quarn::OVLayout* layout = window->GetLayout();
    ASSERT_NE(layout, nullptr);
    CoordRect page;
    window->GetPageMargins(page);
    CoordRect margins;
    window->GetPrintMargins(margins);
    EXPECT_EQ(margins, page) << "a layout without margins of its own prints with the page's";

    // The flags are added to those already set, so the layout's other settings stay as they were.
    layout->SetLayoutFlags(layout->GetLayoutFlags() | Quarn::OVLayout::kFixedMarginsFlag |
                           Quarn::OVLayout::kMirroredMarginsFlag);
    // Margins travel in a CoordRect whose x and y are the left and top margins and whose width and
    // height are the right and bottom ones. The printable area is therefore 792 - 10 - 30 = 752
    // wide and 612 - 20 - 40 = 552 high.
    layout->SetFixedMargins({10, 20, 30, 40});
    CoordRect area;
    window->GetPrintableArea(area);
    // The sample's page: Letter turned to landscape.
    EXPECT_EQ(area.width, 792 - 10 - 30);
    EXPECT_EQ(area.height, 612 - 20 - 40);

    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    // Preview is started before its controller is asked for, since the current page is set on that
    // controller.
    window->StartPreview();
    struct Case {
        int64_t page;
        CoordRect margins;
    };
    // On page 2 the left and right margins change places, 10 with 30, while top and bottom stay.
    // Page 3 shows that the swap is worked out from the page each time and doesn't stick.
    for (const Case& c : {Case{1, {10, 20, 30, 40}}, Case{2, {30, 20, 10, 40}}, Case{3, {10, 20, 30, 40}}}) {
        window->GetActivePreviewController()->SetCurrentPage(c.page);
        window->GetPrintMargins(margins);
        EXPECT_EQ(margins, c.margins) << c.page;
    }
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    window->GetPrintMargins(margins);
    EXPECT_EQ(margins, (CoordRect{10, 20, 30, 40})) << "outside preview pages are not mirrored";
}

TEST_F(WindowGeometryTest, ContentIsTheDrawingAreaInLayoutModeThePaperInPreviewAndReachesAnEnteredField) {
    window->GetOperations().SetZoom(2.0f);
    const double scale = window->GetScaleFactor();
    ASSERT_EQ(scale, 2.0);
    Quarn::Coord width = 0;
    Quarn::Coord height = 0;

    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // The size comes back with the zoom applied: 32000 units at a scale of 2 make 64000.
    window->GetContentSize(width, height, false, false);
    EXPECT_EQ(width, 32000 * scale);
    EXPECT_EQ(height, 32000 * scale);
    window->SetFlag(0x100, true);
    CoordRect margins;
    window->GetPrintMargins(margins);
    window->GetContentSize(width, height, false, false);
    // The top and bottom margins are added before scaling. Margins of 20 and 40 would give (32000
    // + 60) * 2 = 64120.
    EXPECT_EQ(height, (32000 + margins.y + margins.height) * scale) << "room for the page margins shown";
    window->SetFlag(0x100, false);

    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    window->GetOperations().SetZoom(2.0f); // preview keeps a zoom of its own
    window->GetContentSize(width, height, false, false);
    EXPECT_EQ(width, 792 * scale) << "the sample's Letter page, turned";
    EXPECT_EQ(height, 612 * scale);

    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    Quarn::OVLayout* layout = window->GetLayout();
    // Enters the first field in the store and stops there, so that one object is active for the
    // checks below. The sample layout needs at least one field for this.
    for (const auto& object : layout->GetObjectStore()) {
        if (object->GetType() != Quarn::LayoutObject::kFieldObject) continue;
        bool entered = false;
        // The qualified name picks the base class's GetActiveObject instead of the one that
        // OVDocWindow offers, which is used for the bounds further down.
        ASSERT_FALSE(window->Quarn::OVWindowModel::GetActiveObject()
                         ->EnterObject(object->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0)
                         .IsError());
        ASSERT_TRUE(entered);
        break;
    }
    // The bounds are in layout units without the zoom, so the expected width multiplies them by
    // the scale.
    const CoordRect field = window->GetActiveObject()->GetLayoutObjBounds();
    ASSERT_GT(field.width, 0);
    window->GetContentSize(width, height, false, true);
    EXPECT_EQ(width, layout->GetLayoutWidth() * scale);
    // A layout narrower and shorter than the field's far corner.
    layout->SetBaseWidth(field.x + field.width / 2 - (layout->GetLayoutWidth() - layout->GetBaseWidth()));
    window->GetContentSize(width, height, false, true);
    // The base width was chosen to end the layout at the middle of the field. For a field at 100
    // that is 80 wide, the layout ends at 140, but the content must reach 180, or 360 at a scale
    // of 2.
    EXPECT_EQ(width, (field.x + field.width) * scale) << "the entered field stays within reach";
}

TEST_F(WindowGeometryTest, ALayoutWithoutAccessHasNoContentInAnyMode) {
    Quarn::OVLayout* layout = window->GetLayout();
    ASSERT_NE(layout, nullptr);
    Quarn::Coord width = 0;
    Quarn::Coord height = 0;
    // The content has a size before access is taken away, so the zeros below come from the access
    // and not from an empty layout.
    window->GetContentSize(width, height, false, false);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    layout->SetAccess({Quarn::kNoAccess, Quarn::kNoAccess});
    for (const int32_t mode :
         {DataEntryView::kBrowseMode, DataEntryView::kFindMode, DataEntryView::kPreviewMode}) {
        ASSERT_FALSE(window->SetUserMode(mode).IsError()) << mode;
        // Starting from 1 shows that the call itself writes the zeros; otherwise those of the
        // previous mode could pass for an answer.
        width = height = 1;
        window->GetContentSize(width, height, true, true);
        EXPECT_EQ(width, 0) << mode;
        EXPECT_EQ(height, 0) << mode;
    }
}

/// The program on the bundled solution as Admin or as the Clerk, who may not
/// manage layouts: a web viewer opens with what the account may do, in a
/// window made for kiosk mode or not.
class ExternalObjectTest : public AppFixture {
protected:
    // The account has to be in the solution before the program starts and opens it. A failed
    // assertion leaves this function but not the calling test, so the tests do nothing after the
    // call.
    void Check(bool asClerk) {
        const std::string solution = PlaceSolution();
        if (asClerk) AddClerkAccount(solution, u"Contact List");
        StartProgram();
        auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->IsKioskWindow());
        // The two objects belong to no layout. They differ in their type, which is what the
        // answers about buttons turn on.
        const Quarn::LayoutObject viewer(Quarn::LayoutObject::kExternalObject);
        const Quarn::LayoutObject button(Quarn::LayoutObject::kButtonObject);
        EXPECT_EQ(window->GetELOOpenParameters(viewer).designAccess, !asClerk);
        EXPECT_TRUE(window->GetELOOpenParameters(viewer).notButton);
        EXPECT_FALSE(window->GetELOOpenParameters(button).notButton);
        // A button is refused for its type, while a viewer gets past that and fails for want of an
        // instance, hence the two different errors.
        EXPECT_EQ(window->CreateELOInstance(button).GetError(), OVDocWindow::kNotAvailableError);
        EXPECT_EQ(window->CreateELOInstance(viewer).GetError(), OVDocWindow::kNoInstanceError)
            << "no web viewer to make one with";
    }
};

TEST_F(ExternalObjectTest, AnAccountThatManagesLayoutsHasDesignAccess) {
    Check(false);
}

// Check has made sure that the window is not a kiosk window, so the refusal here comes from the
// account and not from the window's mode.
TEST_F(ExternalObjectTest, AnAccountThatDoesNotHasNoneOutsideKioskModeEither) {
    Check(true);
}

} // namespace
