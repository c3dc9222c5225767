// Where the document window stands: showing, hiding and minimizing it, making
// its platform window anew for kiosk mode, and placing card windows over it.
#include "docwindow/OVDocWindow.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "ovengine/OVSession.h"
#include "platkit/XMLWindow.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

// Advanced window styles that keep parts of the frame out of kiosk mode.
constexpr uint32_t kResizableStyle = 0x200;
constexpr uint32_t kMaximizableStyle = 0x40000;
// A card's content sits this far inside the content it is placed in.
constexpr int kCardInset = 2;

// Win32 measures arrive in pixels and must pass through here, or through ToUnitsY for heights,
// before they are mixed with the window's rectangles.
Quarn::Coord ToUnitsX(int pixels) {
    return DeviceToLogicalX(pixels);
}
Quarn::Coord ToUnitsY(int pixels) {
    return DeviceToLogicalY(pixels);
}

} // namespace

// The MDI messages used here expect the child's handle in wParam and go to its parent, the MDI
// client. Without a frame or a parent nothing is sent.
void OVDocWindow::SendToMDIClient(UINT message) const {
    HWND frame = GetPlatformWindow();
    if (HWND client = frame ? ::GetParent(frame) : nullptr)
        ::SendMessageW(client, message, reinterpret_cast<WPARAM>(frame), 0);
}

void OVDocWindow::MaximizeInFrame() const {
    SendToMDIClient(WM_MDIMAXIMIZE);
}

void OVDocWindow::RestoreInFrame() const {
    SendToMDIClient(WM_MDIRESTORE);
}

// Restores an iconic frame, runs the base class's showing, and then brings the frame to the front
// if it may have it. What depends on the shown window, an open drop-down and the foreign format
// check, comes last.
void OVDocWindow::ShowWindow() {
    HWND frame = GetPlatformWindow();
    if (frame && IsIconic(frame)) SendToMDIClient(WM_MDIRESTORE);
    DSDocWindow::ShowWindow();
    // A pending kiosk check lets the frame be activated even when this is not yet the valid active
    // document window.
    if (mController && (IsValidActiveDocWindow() || HasPendingWork(kPendingKioskCheck))) {
        // A modal window keeps the front unless this is its own card.
        const Quarn::OVWindowModel* modal = GetSession().GetLastModalDocWnd();
        if (!modal || modal == this || (IsCardWindow() && modal->GetChildCardWindow() == this))
            mController->ActivatePlatformWindow();
    }
    // Shown, though another window keeps the front.
    if (mPlatformWindow && !IsVisible()) mPlatformWindow->ShowWindow();
    if (DSActiveObjectBase* active = GetActiveObject(); active && active->HasOpenPopup())
        (void)active->RepositionDropDown();
    CheckForeignFormats();
}

void OVDocWindow::HideWindow() {
    // Both must agree before the call is skipped: a window marked hidden but still visible goes
    // through the whole hiding again.
    if (IsHidden() && !IsVisible()) return;
    HWND frame = GetPlatformWindow();
    if (frame && (IsIconic(frame) || IsZoomed(frame))) SendToMDIClient(WM_MDIRESTORE);
    // Chosen before anything is hidden. It is null when no other window is showing, and then no
    // window is activated in this one's place.
    Quarn::OVWindowModel* next = FindNextVisibleWindow();
    if (mPlatformWindow) {
        mPlatformWindow->HideWindow();
        mPlatformWindow->SendBehind(nullptr);
    }
    if (next) ActivateWindowOrFront(next);
    DSDocWindow::HideWindow();
}

void OVDocWindow::MinimizeWindow() {
    HWND frame = GetPlatformWindow();
    // Skipped only when the model and the frame both say minimized; without a frame the model
    // alone decides.
    if (IsMinimized() && (!frame || IsIconic(frame))) return;
    Quarn::OVWindowModel* next = FindNextVisibleWindow();
    // Read before the frame is minimized, since that can itself move the activation. If another
    // window was active, it keeps the front.
    const bool wasActive = IsWindowActive();
    if (frame) ::ShowWindow(frame, SW_MINIMIZE);
    if (next && wasActive) ActivateWindowOrFront(next);
    DSDocWindow::MinimizeWindow();
}

// Sets where the frame stands when neither minimized nor maximized, and shows it there. Without a
// frame, or if its placement cannot be read, nothing changes.
void OVDocWindow::SetRestoredBounds(const Quarn::CoordRect& rect) {
    HWND frame = GetPlatformWindow();
    if (!frame) return;
    WINDOWPLACEMENT placement;
    // GetWindowPlacement fails unless length is filled in first.
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(frame, &placement)) return;
    // Without WPF_SETMINPOSITION the minimized position given below is not applied.
    placement.flags = 0;
    placement.ptMinPosition = {};
    placement.ptMaxPosition = {};
    placement.showCmd = SW_RESTORE;
    placement.rcNormalPosition = UnitsToPixels(rect);
    if (mPlatformWindow) mPlatformWindow->ShowWindow();
    ::SetWindowPlacement(frame, &placement);
}

// Takes a rectangle in pixels within the frame's client area and gives it back in window units
// within the frame's parent. With the client origin at 100 in the parent, x 10 becomes pixel 110
// before the conversion. Without a frame, or with an iconic or zoomed one, only the units change.
void OVDocWindow::ClampRectToScreen(Quarn::CoordRect& rect) const {
    HWND frame = GetPlatformWindow();
    RECT pixels{LONG(rect.x), LONG(rect.y), LONG(rect.x + rect.width), LONG(rect.y + rect.height)};
    if (frame && !IsIconic(frame) && !IsZoomed(frame)) {
        POINT origin{0, 0};
        ::MapWindowPoints(frame, ::GetParent(frame), &origin, 1);
        pixels = {pixels.left + origin.x, pixels.top + origin.y, pixels.right + origin.x,
                  pixels.bottom + origin.y};
    }
    rect = PixelsToUnits(pixels);
}

// Sizes rect so that the whole content shows, as far as available allows, and moves it only where
// it would stick out on the right or at the bottom.
void OVDocWindow::FitWindowToContent(Quarn::CoordRect& rect, const Quarn::CoordRect& available) const {
    Quarn::Coord width = 0;
    Quarn::Coord height = 0;
    GetContentSize(width, height, false, true);
    const DocViewController* document = GetDocViewController();
    if (document && document->GetGutterShown()) width += GetGutterWidth();
    const int32_t mode = GetUserMode();
    // Rows size their own document, so a height larger than needed is asked for here and cut to
    // available.height below.
    if (IsMultiRowView() && (mode == kBrowseMode || mode == kFindMode)) height = 32000;
    // Without a size to fit, rect stays as it came in.
    if (width <= 0 || height <= 0) return;

    Quarn::CoordRect frame;
    Quarn::CoordRect restored;
    GetWindowRects(frame, restored, false, false);
    const ScrollerViewController* scroller = GetScrollerViewController();
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    // The scroller's frame is converted from pixels so that it can be subtracted from the window's
    // frame; without a scroll view it counts as empty.
    const Quarn::CoordRect scrollerFrame = scrollView
                                               ? PixelsToUnits(RECT{0, 0, LONG(scrollView->GetFrame().width),
                                                                    LONG(scrollView->GetFrame().height)})
                                               : Quarn::CoordRect{};
    // Adds what the frame needs around the scroller: a frame 800 wide with a scroller of 780 adds
    // 20 to the content's width.
    width += frame.width - scrollerFrame.width;
    // The smallest frame still shows its bars, a scroll bar, its borders and caption.
    const OVDocFrameWnd* frameWnd = mController ? mController->GetFrame() : nullptr;
    const int border = frameWnd ? frameWnd->GetFrameBorderWidth() : 0;
    const int caption = frameWnd ? frameWnd->GetFrameCaptionHeight() : ::GetSystemMetrics(SM_CYCAPTION);
    const Quarn::Coord bars = mController ? mController->GetBarsHeight() : 0;
    const Quarn::Coord minimum =
        PixelsToUnits(RECT{0, 0, 0, LONG(bars) + ::GetSystemMetrics(SM_CYHSCROLL) + 2 * border + caption + 3})
            .height;
    // A frame lower than the minimum counts as the minimum. With content 400, frame 100, minimum
    // 150 and scroller 60, the height becomes 400 + 150 - 60 = 490.
    height += std::max(frame.height, minimum) - scrollerFrame.height;

    // Rounded up so that a fraction of a unit does not cut off the content's edge.
    rect.width = std::min(Quarn::Coord(std::ceil(width)), available.width);
    rect.height = std::min(Quarn::Coord(std::ceil(height)), available.height);
    // Moves left just as far as needed: x 700 with width 300 in an area from 0 to 900 becomes 600.
    // The width is already capped, so x cannot fall before the area's left edge.
    if (rect.x + rect.width > available.x + available.width)
        rect.x = available.x + available.width - rect.width;
    if (rect.y + rect.height > available.y + available.height)
        rect.y = available.y + available.height - rect.height;
}

// Takes 0 or 1 and ignores any other value before updates are suspended. With 1,
// CreatePlatformWindow gets true as its last argument and the window scrolls back to its left
// edge.
void OVDocWindow::RecreatePlatformWindow(int32_t how) {
    if (how != 0 && how != 1) return;
    // Paired with ResumeUpdates at the end; a return added in between would leave updates
    // suspended.
    SuspendUpdates();
    Quarn::CoordRect frame;
    Quarn::CoordRect restored;
    // Read before the new frame is made, which takes over these rectangles.
    GetWindowRects(frame, restored, true, false);
    CreatePlatformWindow(frame, restored, false, how == 1);
    if (ScrollerViewController* scroller = GetScrollerViewController()) scroller->ApplyScaleFactor();
    RefreshWindowLayout();
    if (how == 1) SetScrollX(0);
    ResumeUpdates();
}

// Makes the frame anew, then fits a card window to its content and places it over its parent.
void OVDocWindow::OnWindowStyleChange() {
    RecreatePlatformWindow(0);
    const auto* parent = dynamic_cast<const OVDocWindow*>(GetCardWindowParent());
    HWND frame = GetPlatformWindow();
    // Without a document window as card parent, or without both frames, the new frame stays as it
    // was made.
    if (!parent || !frame || !parent->GetPlatformWindow()) return;
    // Measured against the new frame's views.
    UpdateViewsIfNeeded();
    if (mController) mController->Layout(true);
    Quarn::CoordRect own;
    Quarn::CoordRect restored;
    GetWindowRects(own, restored, false, false);
    // No larger than the parent's frame: the card lies within it.
    Quarn::CoordRect available;
    parent->GetWindowRects(available, restored, false, false);
    Quarn::CoordRect fitted = own;
    FitWindowToContent(fitted, available);
    // A card's frame has no border: its views take it whole, the scroll bars
    // along its right and bottom edges beside the content.
    fitted.width = std::min<Quarn::Coord>(fitted.width + ToUnitsX(::GetSystemMetrics(SM_CXVSCROLL)), available.width);
    fitted.height =
        std::min<Quarn::Coord>(fitted.height + ToUnitsY(::GetSystemMetrics(SM_CYHSCROLL)), available.height);
    Quarn::CoordRect placed;
    // No scroll bar flags are passed, as fitted already holds the room for both bars.
    parent->AdjustChildCardWindowFrame(placed, fitted, {}, 0);
    // The card's rectangle, the window's bounds, the restored state and the platform frame all get
    // the same place. UpdateCardWindowPosition later moves the frame from mCardFrameRect, so a
    // stale value there would make the card jump.
    mCardFrameRect = placed;
    SetWindowBounds(placed);
    GetWindowState().restoredRect = placed;
    const RECT r = UnitsToPixels(placed);
    ::MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Settles a newly made frame: scroll position and layout first, then style bits and maximized
// state, then its place, and the menus and status area last. The platform window, mController and
// mStatus must exist by now.
void OVDocWindow::FinishPlatformWindowRecreate(bool wasMaximized) {
    PushCursor(kWaitCursor);
    mOperations->ReapplyScrollPosition();
    RefreshWindowLayout();
    if (!IsHidden()) mController->ActivatePlatformWindow();

    HWND frame = GetPlatformWindow();
    const LONG_PTR style = ::GetWindowLongPtrW(frame, GWL_STYLE);
    if (mKioskFlag == 1) {
        ::SetWindowLongPtrW(frame, GWL_STYLE, style & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
        // Asked before the restore, which would make the answer false.
        const bool maximized = IsZoomed(frame) != FALSE;
        // Once restored, the frame no longer counts as zoomed and is moved to the window's
        // rectangle below.
        if (maximized) ::SendMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
        // The old frame's state counts as well: a new frame is not always
        // made maximized, and the state must come back after kiosk mode.
        SetFlag(kMaximizedFlag, maximized || wasMaximized);
    } else {
        // Starts from the full set of frame bits, which brings back what kiosk mode took away,
        // then removes those that the window's styles or being a card rule out.
        LONG_PTR wanted = style | LONG_PTR(WS_OVERLAPPEDWINDOW);
        if (!HasStyle(kResizableStyle)) wanted &= ~LONG_PTR(WS_THICKFRAME);
        if (!HasStyle(kMaximizableStyle)) wanted &= ~LONG_PTR(WS_MAXIMIZEBOX);
        if (IsCardWindow()) wanted &= ~LONG_PTR(WS_CAPTION);
        if (wanted != style) ::SetWindowLongPtrW(frame, GWL_STYLE, wanted);
        // The window takes back its own state: not the user's Maximize, which the
        // window's styles may refuse.
        if (HasFlag(kMaximizedFlag)) SendToMDIClient(WM_MDIMAXIMIZE);
    }

    // A maximized frame fills its client area; moving it would take that away.
    if (!IsZoomed(frame)) {
        Quarn::CoordRect rect;
        Quarn::CoordRect restored;
        GetWindowRects(rect, restored, true, false);
        const RECT r = UnitsToPixels(rect);
        // Moving twice makes the frame lay its contents out once.
        ::MoveWindow(frame, r.left, r.top, r.right - r.left - 1, r.bottom - r.top + 1, TRUE);
        ::MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }

    InvalidateRecordDisplay();
    mPendingUpdates |= kPendingFullStatusRefresh;
    RefreshWindowLayout();
    UpdateSolutionMenus(false);
    mStatus->RefreshAll();
    // Takes back the wait cursor pushed at the start; a return added above must do the same.
    PopCursor();
}

// Turns a card's rectangle into one within this window's MDI client, placed over the content view.
// If the views cannot be measured, result is simply rect.
void OVDocWindow::AdjustChildCardWindowFrame(Quarn::CoordRect& result, const Quarn::CoordRect& rect,
                                             const CardPosition& position, uint32_t scrollBars) const {
    result = rect;
    HWND frame = GetPlatformWindow();
    HWND mainClient = frame ? ::GetParent(frame) : nullptr;
    const CTopLevelView* host = mController ? mController->GetTopLevelView() : nullptr;
    RECT clientArea{};
    RECT content{};
    if (!mainClient || !host || !::GetWindowRect(mainClient, &clientArea) ||
        !::GetWindowRect(host->GetSafeHwnd(), &content))
        return;
    // Both rectangles are in screen pixels, so their difference is the content's place within the
    // MDI client.
    const Quarn::Coord contentLeft = ToUnitsX(content.left - clientArea.left);
    const Quarn::Coord contentTop = ToUnitsY(content.top - clientArea.top);
    const Quarn::Coord contentWidth = ToUnitsX(content.right - content.left);
    const Quarn::Coord contentHeight = ToUnitsY(content.bottom - content.top);
    const bool explicitPosition = position.kind == 1;

    // A given top counts from the content's top, less the inset: 50 over content at 30 gives 50 +
    // 30 - 2 = 78. Otherwise the card is centred, with room left for a scroll bar and an edge.
    if (explicitPosition && (position.flags & kCardTopGiven))
        result.y = rect.y + contentTop - kCardInset;
    else
        result.y =
            contentTop +
            std::trunc((contentHeight - rect.height - ToUnitsY(::GetSystemMetrics(SM_CYHSCROLL))) / 2) -
            ToUnitsY(::GetSystemMetrics(SM_CYEDGE));
    // Left works the same way, and top and left may be given separately. Centred, a card 500 wide
    // in content 800 wide with a scroll bar of 17 starts trunc(283 / 2) = 141 from the content's
    // left.
    if (explicitPosition && (position.flags & kCardLeftGiven))
        result.x = rect.x + contentLeft - kCardInset;
    else
        result.x = contentLeft +
                   std::trunc((contentWidth - rect.width - ToUnitsX(::GetSystemMetrics(SM_CXVSCROLL))) / 2);

    // Added after the place is worked out, so a card with scroll bars grows to the right and
    // downwards and is not centred again.
    if (scrollBars & kCardVerticalScrollBar) result.width += ToUnitsX(::GetSystemMetrics(SM_CXVSCROLL)) + 2;
    if (scrollBars & kCardHorizontalScrollBar)
        result.height += ToUnitsY(::GetSystemMetrics(SM_CYHSCROLL)) + 2;
}

// Makes a rectangle relative to this window by taking off the frame's own place, border, caption
// and top inset. With a border of 4 and the frame at 100, x 150 becomes 46. The size stays, and
// without a frame the whole rectangle does.
void OVDocWindow::CalibrateChildCardWindow(Quarn::CoordRect& result, const Quarn::CoordRect& rect) const {
    result = rect;
    const OVDocFrameWnd* frame = mController ? mController->GetFrame() : nullptr;
    if (!frame) return;
    Quarn::CoordRect own;
    Quarn::CoordRect restored;
    GetWindowRects(own, restored, false, false);
    result.x -= ToUnitsX(frame->GetFrameBorderWidth()) + own.x;
    result.y -= ToUnitsY(frame->GetContentTopInset() + frame->GetFrameCaptionHeight()) + own.y;
}

// A coordinate is taken only if its flag is set and it is not -1. The arguments come top first,
// then left. The new place is kept in mCardFrameRect even when there is no card frame to move yet.
void OVDocWindow::UpdateCardWindowPosition(uint32_t flags, Quarn::Coord top, Quarn::Coord left) {
    if ((flags & kCardTopGiven) && top != -1) mCardFrameRect.y = top;
    if ((flags & kCardLeftGiven) && left != -1) mCardFrameRect.x = left;
    if (HWND frame = GetPlatformWindow(); frame && IsCardWindow()) {
        const RECT r = UnitsToPixels(mCardFrameRect);
        ::MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void OVDocWindow::RepositionActiveEditing() {
    if (!IsTextFieldActive()) return;
    auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject());
    if (!active || !active->IsActive()) return;
    // The object may have moved with the frame (an anchored field) while its
    // editor kept the old place; the text keeps its selection and scroll.
    if (ActiveObjectView* view = active->GetActiveObjectView(); view && view->GetActiveView())
        (void)view->LayoutActiveFrame(false);
    // Comes after the field's own layout, so that the list is placed by where the field now
    // stands.
    if (active->HasOpenPopup()) (void)active->RepositionDropDown();
    NoteWindowMoved();
}
