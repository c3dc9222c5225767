/*
 * Joins a file's window model to its frame on the screen, the view controllers in it and the
 * helpers that work for the window: operations, status, property managers, render proxies and the
 * preview. Construction makes the helpers first and the platform window last; Init is the second
 * stage, and loads the defaults and lays out the views. Mode and layout changes go to the base
 * class first and then refresh zoom, views, scroll position and menus. Much of that refreshing is
 * only noted, as bits in mPendingUpdates or as pending work, and is done later. The controller is
 * missing when no frame could be made or after it was destroyed, so many methods test for it
 * before they reach the views.
 */
#include "docwindow/OVDocWindow.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/CSpecifyRecordNumberDlog.h"
#include "docwindow/DSFileUser.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/UseSystemFormatsDialog.h"
#include "docwindow/WindowApplication.h"
#include "docwindow/WindowList.h"
#include "docwindow/WindowMenuSets.h"
#include "docwindow/WindowScripting.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "entry/ReplaceFieldDialog.h"
#include "entry/SortDialog.h"
#include "entry/SpellTyping.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/objects/TextView.h"
#include "layout/render/FieldBitmapCache.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/commands/LMU_CommandFactory.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/FileFormats.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XMLWindow.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/PageFormat.h"
#include "print/ProDocPreviewController.h"
#include "print/ProDocPrintJob.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/PictureBitmap.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IView.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"
#include "web/ELOManager.h"

#include <cmath>
#include <algorithm>
#include <utility>

namespace {

// Windows are numbered in the order they are made, from 1.
uint64_t sLastSerialNumber = 0;

// Measures the common part of two rectangles along each axis; both lengths must exceed
// kMinimumOverlap. With a from 0 to 100 and b from 90 to 190 the common width is 100 - 90 = 10.
// Rectangles that lie apart give a negative length, for example 100 - 150 = -50, and so fail
// without a test of their own.
bool OverlapsEnough(const Quarn::CoordRect& a, const Quarn::CoordRect& b) {
    const double width = std::min<double>(a.x + a.width, b.x + b.width) - std::max<double>(a.x, b.x);
    const double height = std::min<double>(a.y + a.height, b.y + b.height) - std::max<double>(a.y, b.y);
    return width > OVDocWindow::kMinimumOverlap && height > OVDocWindow::kMinimumOverlap;
}

} // namespace

OVDocWindow::OVDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId,
                         uint32_t flags)
    : DSDocWindow(fileUser, layoutKey, name, rect, windowId, flags),
      mTrackedObjectKey(Quarn::LayoutObject::kNoObjectKey),
      mOperations(std::make_unique<DocWindowOperations>(*this)) {
    // Runs in the constructor body because it hands the finished mOperations and this window to
    // other objects. A null source marks a window that is not made from another one.
    Construct(nullptr, rect);
}

// Makes a window from an open one. The entry flag, the current field and the operations' state
// come from the source, while the tracked object starts as none, since it belongs to what the user
// did in the source window.
OVDocWindow::OVDocWindow(const OVDocWindow& source, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId,
                         uint32_t flags)
    : DSDocWindow(source, layoutKey, name, rect, windowId, flags),
      mInheritedEntryFlag(source.mInheritedEntryFlag), mCurrentFieldSpec(source.mCurrentFieldSpec),
      mTrackedObjectKey(Quarn::LayoutObject::kNoObjectKey),
      mOperations(std::make_unique<DocWindowOperations>(*this, *source.mOperations)) {
    // Both zooms are taken over before Construct runs, because Construct then replaces the one for
    // the current mode with the zoom the operations hold. A window made in preview mode thus keeps
    // the source's zoom for the other modes.
    mPreviewZoom = source.mPreviewZoom;
    mOtherZoom = source.mOtherZoom;
    Construct(&source, rect);
}

// The part both constructors share. The helpers come before the platform window, since making the
// frame calls back into a window that must already have them.
void OVDocWindow::Construct(const OVDocWindow* source, const Quarn::CoordRect* rect) {
    mStatus = MakeWindowStatus(*this);
    mSelectionPropMgr = std::make_unique<SelectionPropMgr>(*this);
    mDocWindowPropMgr = std::make_unique<DocWindowPropMgr>(*this);
    mSerialNumber = ++sLastSerialNumber;
    mRenderProxyManager = std::make_unique<ProLayoutObjectRenderProxyManager>(this);
    mPreviewRenderProxyManager = std::make_unique<ProLayoutObjectRenderProxyManager>(this);
    mLayoutCommandFactory = std::make_unique<LMU_CommandFactory>(*this);
    // The undo manager gets a bare pointer and this window keeps the ownership, so the destructor
    // must clear the pointer before it frees the factory.
    GetLayoutUndoManager().SetLayoutCommandFactory(mLayoutCommandFactory.get());
    if (source) {
        if (GetUserMode() == kPreviewMode)
            mPreviewZoom = mOperations->GetZoom();
        else
            mOtherZoom = mOperations->GetZoom();
    }

    const bool kiosk = IsAppInKioskMode();
    // The no-kiosk flag is weighed for a window with a given rectangle made from a source, and for
    // one with neither rectangle nor source. The other two cases follow the application's kiosk
    // mode alone.
    const bool noKiosk = HasFlag(kNoKioskFlag);
    if (rect) {
        // A rectangle the caller gave is used as it stands: it serves as frame and as restored
        // rectangle and is not fitted to the screen.
        CreatePlatformWindow(*rect, *rect, false, source ? kiosk && !noKiosk : kiosk);
    } else if (!source) {
        WindowState& state = GetWindowState();
        // A stored state with an empty rectangle means there is no placement to return to, so the
        // default one is written into the state and used for both rectangles. If there is no
        // default either, the empty rectangle goes on as it is.
        if (state.frameRect.IsEmpty() && GetDefaultWindowRect(state.frameRect))
            state.restoredRect = state.frameRect;
        CreatePlatformWindow(state.frameRect, state.restoredRect, true, kiosk && !noKiosk);
    } else {
        Quarn::CoordRect frame;
        Quarn::CoordRect restored;
        // Asks for the normal placement, so that a maximised or minimised source still gives a
        // usable rectangle. Only the frame is then shifted by the offset, so that the new window
        // does not cover the source exactly; the restored rectangle keeps the source's place.
        source->GetWindowRects(frame, restored, true, false);
        const Quarn::Coord offset = source->mController ? source->mController->GetNewWindowOffset()
                                                        : DocWinControllerWin32::kNewWindowOffset;
        frame.x += offset;
        frame.y += offset;
        CreatePlatformWindow(frame, restored, true, kiosk);
    }

    if (HasStyle(kScriptedInterfaceStyle)) GetWindowScripting().FullUIUpdate();
}

// Takes the window down in an order that matters: what needs the frame's handle is read and saved
// first, then the platform window goes, then the views and proxies, and the helpers last. The
// explicit resets fix this order; left to themselves the members would go in the reverse order of
// their declaration, after this body.
OVDocWindow::~OVDocWindow() {
    GetWindowMenuSets().OnWindowClosed(*this);
    // The parent is let go only if it still names this window as its card; it may have taken
    // another card since.
    if (Quarn::OVWindowModel* parent = GetCardWindowParent(); parent && parent->GetChildCardWindow() == this)
        SetCardWindowParent(nullptr);
    // The host's root view is gone with the platform window; its id keys the
    // text views waiting for this window.
    CTopLevelView* host = mController ? mController->GetTopLevelView() : nullptr;
    const IView* root = host ? host->GetTopLevelView() : nullptr;
    const ViewID contentViewID = root ? root->ID() : IView::kNullViewID;
    const bool card = IsCardWindow();
    // Card windows leave the cursor alone. The same condition guards the PopCursor below, so the
    // cursor stack stays balanced.
    if (!card) PushCursor(kWaitCursor);
    // Must come before DestroyPlatformWindow, because without a frame handle SaveWindowState
    // returns without saving.
    SaveWindowState();
    UpdateSolutionMenus(true);
    if (mAutomationCookie != 0) {
        // By its own number: two windows of one file have the same name.
        if (WindowApplication* app = GetWindowApplication()) app->RemoveAutomationDocument(mAutomationCookie);
        mAutomationCookie = 0;
    }
    // The proxies must not follow props that are about to go.
    GetSelectionPropGroupProxy().DetachFrom(&mSelectionPropMgr->GetGroup());
    GetDocWindowPropGroupProxy().DetachFrom(&mDocWindowPropMgr->GetGroup());
    DestroyPlatformWindow();
    // The controller's pages live in the file's temporary store until reset.
    if (mPreviewController) mPreviewController->Reset(true);
    mPreviewController.reset();
    mStatus.reset();
    SetPendingWork(kPendingWindowMenuUpdate);
    if (!card) PopCursor();

    // The front window may still be this one, and a window being destroyed must not choose the
    // cursor; the plain arrow is set then, as it is when no document window is in front.
    OVDocWindow* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    if (front && front != this)
        front->UpdateCursor();
    else
        SetCursorKind(kArrowCursor);
    if (HasStyle(kScriptedInterfaceStyle) && !GetSession().GetLastModalDocWnd())
        GetWindowScripting().FullUIUpdate();

    // Views waiting for release are freed here, after the frame has gone but while the render
    // proxy managers still exist.
    Viewkit::ForceFlushAutoReleasedViews();
    TextViewWindowDestroyed(contentViewID);
    mRenderProxyManager.reset();
    mPreviewRenderProxyManager.reset();

    // The engine's undo manager outlives this window's part: it must not keep the factory.
    GetLayoutUndoManager().SetLayoutCommandFactory(nullptr);
    mLayoutCommandFactory.reset();
    mDocWindowPropMgr.reset();
    mSelectionPropMgr.reset();
    mOperations.reset();
}

// Works out where a window goes that has no usable placement of its own. It returns false and
// leaves the rectangle untouched when there is no main window to measure, which callers take as
// "no default".
bool OVDocWindow::GetDefaultWindowRect(Quarn::CoordRect& rect) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !main->GetSafeHwnd()) return false;
    RECT client{};
    HWND clientWindow = main->m_hWndMDIClient ? main->m_hWndMDIClient : main->GetSafeHwnd();
    if (!::GetClientRect(clientWindow, &client)) return false;
    // Space is kept free for four caption heights below and one scroll bar's width at the right.
    // With a client area of 1200 by 800 pixels, a 23-pixel caption and a 17-pixel scroll bar, the
    // result is 1183 by 708 pixels before the conversion to units.
    client.bottom -= 4 * GetSystemMetrics(SM_CYCAPTION);
    client.right -= GetSystemMetrics(SM_CXHSCROLL);
    rect = PixelsToUnits(client);
    return true;
}

// Measures the same area as GetDefaultWindowRect but takes nothing off, so it gives the whole room
// the document windows share.
bool OVDocWindow::GetFrameClientRect(Quarn::CoordRect& rect) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !main->GetSafeHwnd()) return false;
    RECT client{};
    HWND clientWindow = main->m_hWndMDIClient ? main->m_hWndMDIClient : main->GetSafeHwnd();
    if (!::GetClientRect(clientWindow, &client)) return false;
    rect = PixelsToUnits(client);
    return true;
}

// Makes the frame and its controller, or makes them again when the window already has them. Null
// means that no frame could be made; after a failed recreation the old frame is gone as well.
XMLWindow* OVDocWindow::CreatePlatformWindow(const Quarn::CoordRect& rectIn,
                                             const Quarn::CoordRect& restoredIn, bool fitToScreen,
                                             bool kiosk) {
    // The rectangles are copied because Construct passes references into the window state, which
    // is written further down, and because the fitting below may replace both.
    Quarn::CoordRect rect = rectIn;
    Quarn::CoordRect restored = restoredIn;
    // What is known of the old frame must be read before it is destroyed: afterwards its handle is
    // gone, and with it the answer whether it was maximised.
    const bool recreation = mPlatformWindow != nullptr || mController != nullptr;
    const HWND old = GetPlatformWindow();
    const bool wasMaximized = old && IsZoomed(old);
    if (recreation) DestroyPlatformWindow();
    Quarn::CoordRect defaultRect;
    // A window that would show too little of itself, say one stored on a larger screen, goes to
    // the default place. Both rectangles are replaced, so that restoring it later does not move it
    // out of view again.
    if (fitToScreen && GetDefaultWindowRect(defaultRect) && !OverlapsEnough(rect, defaultRect))
        rect = restored = defaultRect;
    if (IsCardWindow()) mCardFrameRect = rect;

    auto controller =
        std::make_unique<DocWinControllerWin32>(*this, GetDisplayName(), rect, nullptr, true, kiosk);
    XMLWindow* platformWindow = controller->GetPlatformWindow();
    // A controller that could make no frame leaves the window without a platform window.
    if (!controller->IsValid() || !platformWindow) return nullptr;
    // Both members are set only after the test above, so that either a valid controller and its
    // platform window are in place, or neither is. GetPlatformWindow gives null until this line
    // has run.
    mController = std::move(controller);
    mPlatformWindow = platformWindow;
    mPlatformWindow->SetWindowKind(XMLWindow::kDocumentKind);
    // The record holds the window as its base type Quarn::OVWindowModel, so code that reads it
    // back has to start from that type and not from this class.
    mPlatformWindow->SetRefCon(static_cast<Quarn::OVWindowModel*>(this));
    // Only the value 1 is turned back to 0 when the window is not in kiosk mode; other values of
    // the flag are left as they are.
    if (kiosk)
        mKioskFlag = 1;
    else if (mKioskFlag == 1)
        mKioskFlag = 0;
    SetWindowBounds(rect);
    GetWindowState().restoredRect = restored;
    if (recreation) FinishPlatformWindowRecreate(wasMaximized);
    ShowFileIcon();
    return mPlatformWindow;
}

// Gives the frame the file's own picture in both sizes. A new picture replaces the one kept in
// mFileIcons, so it can be called again whenever the choice or the frame changes.
void OVDocWindow::ShowFileIcon() {
    const HWND frame = GetPlatformWindow();
    Quarn::DBFileUser& file = GetFileUser();
    // Icon number 100 counts as no choice of the user's. Both slots then get a null handle, which
    // also takes back a picture shown before.
    const bool chosen = file.GetIconChoice().icon != 100;
    const int sizes[] = {Quarn::DBFileUser::kMiniThumbnail, Quarn::DBFileUser::kLargeThumbnail};
    // ICON_SMALL is 0 and ICON_BIG is 1, so the same value picks the size from the table above and
    // the slot in mFileIcons. The order of the table must follow those two values.
    for (WPARAM which : {ICON_SMALL, ICON_BIG}) {
        std::vector<uint8_t> png;
        HBITMAP icon = chosen && frame && file.GetDocumentThumbnail(sizes[which], png) ? CreatePictureBitmap(png) : nullptr;
        if (frame) SendMessageW(frame, WM_SETICON, which, LPARAM(icon));
        // The window owns these bitmaps. The previous one is deleted only after the frame was told
        // of its successor; the current one stays until the next change or until
        // DestroyPlatformWindow.
        if (mFileIcons[which]) DeleteObject(mFileIcons[which]);
        mFileIcons[which] = icon;
    }
}

// Takes the frame and its controller away while the window model lives on, for the destructor and
// for a recreation. Without a frame the steps that need one are passed over.
void OVDocWindow::DestroyPlatformWindow() {
    // A card that faded in fades out before its frame goes.
    if (IsCardWindow())
        if (auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(GetPlatformWindow())))
            frame->HideCardWindowAnimated();
    // The kind is cleared while the platform window still exists; the pointer came from the
    // controller and must not be used once the controller is reset.
    if (mPlatformWindow) mPlatformWindow->SetWindowKind(0);
    {
        // External objects going away must not count as the user's doing.
        EnterClassicModal();
        ELOManager::DeleteInstances(nullptr);
        LeaveClassicModal();
    }
    mController.reset();
    mPlatformWindow = nullptr;
    for (HBITMAP& icon : mFileIcons)
        if (icon) DeleteObject(std::exchange(icon, nullptr));
}

// Lets go of a platform window instead of destroying it: the controller is told to forget it
// first, so no fade is run and no external objects are deleted here. The icon bitmaps stay too,
// until the destructor's call of DestroyPlatformWindow frees them.
void OVDocWindow::DetachPlatformWindow() {
    if (mController) mController->ForgetPlatformWindow();
    mController.reset();
    mPlatformWindow = nullptr;
}

// The handle comes from the controller and not from mPlatformWindow, so a non-null result also
// proves that mController is set. SaveWindowState relies on that.
HWND OVDocWindow::GetPlatformWindow() const {
    return mController ? mController->GetFrameHWND() : nullptr;
}

// FromHandlePermanent finds only window objects that are already attached to a handle and makes no
// temporary one. A null handle, or a frame of another class, therefore ends in null here and in
// the two methods below.
HWND OVDocWindow::GetInputMethodWindow() const {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(GetPlatformWindow()));
    const CTopLevelView* host = frame ? frame->GetTopLevelView() : nullptr;
    return host ? host->GetSafeHwnd() : nullptr;
}

void OVDocWindow::ForceCompleteIMEComposition() {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(GetPlatformWindow()));
    if (CTopLevelView* host = frame ? frame->GetTopLevelView() : nullptr) host->ForceCompletionOfIMEComposition();
}

bool OVDocWindow::IsHostComposing() const {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(GetPlatformWindow()));
    const CTopLevelView* host = frame ? frame->GetTopLevelView() : nullptr;
    return host && host->IsIMEComposingString();
}

// The second stage of making a window, run once the object is complete. If the base class fails,
// nothing below has happened yet: no defaults are loaded, no scripts opened and no automation
// number taken.
Quarn::DBError OVDocWindow::Init() {
    Quarn::DBError error = DSDocWindow::Init();
    if (error.IsError()) {
        // The opener reports the error; its alert names the file whose layout failed.
        if (error.HasFileName()) SetAlertParams(error.GetFileName());
        return error;
    }
    // Script triggers are held while the window is set up. The former state is remembered, so that
    // a caller who already held them finds them still held afterwards; OnModeChange does the same.
    const bool triggersWereHeld = HasTriggerFlag(kTriggersHeld);
    SetTriggerFlags(kTriggersHeld);
    PushCursor(kWaitCursor);
    // A file of other formats asks about them once in each new window.
    SetFlag(kAskFormatsFlag, true);
    mLayoutEditValueA = 0;
    mLayoutEditValueB = 0;
    LoadDefaultObjectAttrs();
    mOperations->UpdateScreenScale();
    mStatus->RefreshAll();
    RefreshWindowLayout();
    mPendingUpdates |= kPendingFullStatusRefresh;
    if (IsInitialized()) mPendingUpdates |= kPendingRowGutter;
    RefreshWindowLayout();
    ClearUpdateSuspension();
    UpdateSolutionMenus(false);
    // The counterpart of CloseFileScripts in OnCloseWindow, which runs when the file's last window
    // closes.
    GetWindowScripting().OpenFileScripts(GetFileUser());
    PopCursor();
    if (!triggersWereHeld) ClearTriggerFlags(kTriggersHeld);
    // The number returned is kept for the destructor, which signs the window off by it; 0 stands
    // for a window that was not registered.
    if (WindowApplication* app = GetWindowApplication())
        mAutomationCookie = app->RegisterAutomationDocument(*this);
    if (mKioskFlag == 1 && mController) {
        mController->ActivatePlatformWindow();
        Quarn::CoordRect frame;
        Quarn::CoordRect restored;
        GetWindowRects(frame, restored, true, false);
        const RECT r = UnitsToPixels(frame);
        if (HWND window = GetPlatformWindow()) {
            // Moving twice makes the frame lay its contents out once.
            MoveWindow(window, r.left, r.top, r.right - r.left - 1, r.bottom - r.top + 1, TRUE);
            MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    // A window can be made in preview mode without a mode change, so the preview that OnModeChange
    // would otherwise start is started here.
    if (GetUserMode() == kPreviewMode) StartPreview();
    return error;
}

// Fits everything in the window to its present size. The views come first, since the scroll
// position and the active object's view depend on where they end up.
void OVDocWindow::RefreshWindowLayout() {
    if (!mController) return;
    mController->LayoutViews();
    mOperations->ReapplyScrollPosition();
    if (DSActiveObjectBase* active = GetActiveObject()) {
        // Only an active object enters its view again; the view state is refreshed for an inactive
        // one too.
        if (active->IsActive()) active->ReenterView();
        active->RefreshViewState();
    }
}

// Goes through the window operations instead of storing the factor here, because they may settle
// on another value than the one asked for.
void OVDocWindow::SetScaleFactor(double factor) {
    // The engine keeps the factor the window operations settle on.
    mOperations->SetZoom(float(factor));
}

void OVDocWindow::ReapplyZoomAndScroll() {
    mOperations->ReapplyZoomAndScroll();
}

// Called while the window is still in the old mode, and may refuse to leave it. Any error but
// kAccessDenied from saving the layout becomes kUserCancel, which stops the change without a
// second report.
Quarn::DBError OVDocWindow::ExitMode(int32_t newMode) {
    // The layout's changes are saved or thrown away as layout mode ends;
    // a cancelled question keeps the window in layout mode.
    if (GetUserMode() == kLayoutMode && newMode != kLayoutMode) {
        // A failed save has been reported already; the mode change is only
        // called off, so that its caller does not report it again.
        // Changes the account may not store were reported and dropped: the
        // mode may change.
        const Quarn::DBError saved = SaveLayoutChanges(*this, true, false);
        if (saved.IsError() && saved.GetError() != Quarn::DBError::kAccessDenied)
            return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    // The zoom is kept per mode family: preview, and the other modes.
    if (GetUserMode() == kPreviewMode)
        mPreviewZoom = mOperations->GetZoom();
    else
        mOtherZoom = mOperations->GetZoom();
    // The zoom had to be noted before this call, while GetUserMode still names the old mode.
    // OnModeChange later applies the zoom kept for the new mode, so a browse zoom of 150 percent
    // comes back after a preview at 100 percent.
    return DSDocWindow::ExitMode(newMode);
}

// An error returned from here keeps the window open. Unlike ExitMode, it passes on the error of
// the failed save itself.
Quarn::DBError OVDocWindow::OnCloseWindow() {
    if (SelectionViewManager* selection = GetSelectionViewManager()) selection->UpdateSelectionListener();
    // A window closed in layout mode would drop the layout's changes unasked.
    if (GetUserMode() == kLayoutMode) {
        // Changes the account may not store were reported and dropped: the window may close.
        if (Quarn::DBError error = SaveLayoutChanges(*this, true, false);
            error.IsError() && error.GetError() != Quarn::DBError::kAccessDenied)
            return error;
    }
    Quarn::DBError error = DSDocWindow::OnCloseWindow();
    // The steps below concern the file as a whole, so they are left out as long as another window
    // still shows it.
    if (error.IsError() || GetFileUser().GetWindowCount() > 1) return error;
    // The file's last window: scripts being edited are saved or dropped while
    // the file can still take them, then the file gets ready to close.
    error = GetWindowScripting().CloseFileScripts(GetFileUser());
    if (error.IsError()) return error;
    // A file user of another class needs no preparation; the error then stays clear from the step
    // above and the window closes.
    if (auto* file = dynamic_cast<DSFileUser*>(&GetFileUser())) error = file->PrepareToClose(false);
    // A file that stays open keeps taking part.
    if (error.IsError()) GetWindowScripting().OpenFileScripts(GetFileUser());
    return error;
}

Quarn::DBError OVDocWindow::DeleteRow(bool confirm) {
    const Quarn::DBError error = DSDocWindow::DeleteRow(confirm);
    // What the popover showed is gone; it does not stay open over the next record.
    if (!error.IsError() && GetUserMode() != kLayoutMode) (void)CloseActivePopover();
    return error;
}

Quarn::DBError OVDocWindow::DeleteAllRows(bool confirm) {
    const Quarn::DBError error = DSDocWindow::DeleteAllRows(confirm);
    if (!error.IsError() && GetUserMode() != kLayoutMode) (void)CloseActivePopover();
    return error;
}

void OVDocWindow::ConfirmQueryResult(Quarn::DBError& error) {
    ShowFindErrorAlert(error);
}

void OVDocWindow::OnRecordsFound() {
    // A run script's printout tells what a find found, as the status area does.
    const Quarn::DBRowSet* rows = GetRowSet();
    Testing::ScriptedUser::EchoLine("found " + std::to_string(rows ? rows->GetRowCount() : 0) + " records");
}

// Brings the window in line with a mode the base class has taken up. The base class is called
// first, so that GetUserMode gives the new mode below. Print mode leaves out the whole block of
// zoom, view and scroll work, so the screen keeps what it showed.
void OVDocWindow::OnModeChange(int32_t oldMode) {
    const bool triggersWereHeld = HasTriggerFlag(kTriggersHeld);
    SetTriggerFlags(kTriggersHeld);
    DSDocWindow::OnModeChange(oldMode);
    const int32_t newMode = GetUserMode();
    // The word Correct Word would reopen was typed in the other mode: layout
    // texts and fields do not hold each other's words.
    if ((oldMode == kLayoutMode) != (newMode == kLayoutMode)) ResetTypingSpellState();
    const auto browseOrFind = [](int32_t mode) { return mode == kBrowseMode || mode == kFindMode; };
    DocViewController* documentController = GetDocViewController();
    if (newMode != kPrintMode) {
        PushCursor(kWaitCursor);
        SetPendingWork(kPendingMenuBarRefresh | kPendingWindowMenuUpdate);
        // Applies the zoom ExitMode or Construct stored: preview has its own, and the other modes
        // share one.
        mOperations->ApplyZoom(newMode == kPreviewMode ? mPreviewZoom : mOtherZoom);
        mPendingUpdates |= kPendingFullStatusRefresh;
        if (IsInitialized()) mPendingUpdates |= kPendingRowGutter;
        bool scrollHome = false;
        if (IsMultiRowView()) {
            // List and table views get their rows built anew for each mode. They go to the start
            // on entering find, layout or preview mode, but stay where they are on entering browse
            // mode.
            if (documentController) documentController->SetNeedsUpdate(1);
            scrollHome = newMode == kFindMode || newMode == kLayoutMode || newMode == kPreviewMode;
            GetRefreshCoordinator().RequestAuxiliaryViewsRefresh();
        } else if (browseOrFind(oldMode) && browseOrFind(newMode)) {
            // The same views show the record in both modes: only their data changes.
            if (LayoutObjectRenderProxyManager* manager = GetRenderProxyManager()) manager->RefreshAllObjectData();
        } else {
            InvalidateRecordDisplay();
            const auto browseOrLayout = [](int32_t mode) { return mode == kBrowseMode || mode == kLayoutMode; };
            // In form view the scroll position is kept only between browse and layout mode. Layout
            // to browse keeps it, while browse to preview goes to the start.
            scrollHome = !(browseOrLayout(oldMode) && browseOrLayout(newMode));
        }
        RefreshWindowLayout();
        // Has to follow RefreshWindowLayout, which puts the old scroll position back. Revealing
        // the current row comes later still, because scrolling to the start would undo it.
        if (scrollHome)
            mOperations->ScrollByKinds(DocWindowOperations::kToStart, DocWindowOperations::kToStart, 1);
        const auto designOrPreview = [](int32_t mode) { return mode == kLayoutMode || mode == kPreviewMode; };
        if (oldMode != newMode && (designOrPreview(oldMode) || designOrPreview(newMode)) && documentController)
            documentController->SetNeedsUpdate(1);
        if (browseOrFind(newMode)) RevealCurrentRow();
        if (newMode == kPreviewMode)
            StartPreview();
        else if (oldMode == kPreviewMode)
            EndPreview();
        GetWindowScripting().RefreshDataViewer();
        PopCursor();
        if (newMode == kLayoutMode) mDocWindowPropMgr->Refresh();
    }
    // The toggle area names the new mode and shows the part-labels button in layout mode.
    if (ScrollerViewController* scroller = GetScrollerViewController()) scroller->SetUserMode(newMode);
    if (!triggersWereHeld) ClearTriggerFlags(kTriggersHeld);
    // Form view going into or out of find mode needs no rebuild here; where layout or preview mode
    // is the other side, the views were marked above already. This test stands outside the block,
    // so it also covers print mode.
    const bool findInForm = !IsMultiRowView() && (oldMode == kFindMode || newMode == kFindMode);
    if (!findInForm) MarkLayoutViewForRebuild();
}

// Only marks the views; UpdateViewsIfNeeded builds them later. Where no layout view exists yet
// there is nothing stale to mark.
void OVDocWindow::MarkLayoutViewForRebuild() {
    DocViewController* controller = GetDocViewController();
    LayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
    if (layoutController && layoutController->GetLayoutView()) controller->SetNeedsUpdate(1);
}

LayoutViewController* OVDocWindow::GetLayoutViewController() const {
    DocViewController* controller = GetDocViewController();
    return controller ? controller->GetLayoutViewController() : nullptr;
}

// Tells the layout how much room the window gives it, so that anchored objects move or stretch. It
// does nothing until SetNeedsAutoresize has been called, so it costs little to call often.
void OVDocWindow::UpdateAutoresizeSize(bool quiet) {
    if (!mNeedsAutoresize) return;
    // Cleared before the work starts, so that a request made while the layout is being measured is
    // kept for the next call.
    mNeedsAutoresize = false;
    DSDocWindow::UpdateAutoresizeSize(quiet);
    Quarn::OVLayout* layout = GetLayout();
    if (!layout) return;
    // Layout mode and table view show the layout as stored: an empty size.
    Quarn::CoordSize size;
    const int32_t mode = GetUserMode();
    // The scale divides a width further down, so a factor of zero or less is replaced by 1.
    const double scale = GetScaleFactor() > 0 ? GetScaleFactor() : 1.0;
    if (mode != kLayoutMode && !IsTableView()) {
        if (mode == kPreviewMode || mode == kPrintMode) {
            Quarn::CoordRect printable;
            GetPrintableArea(printable);
            size = {printable.width, -1};
        } else {
            Quarn::CoordRect bounds;
            GetScrollableViewBounds(bounds);
            size = bounds.Size();
            // Rows of a list repeat down the window, so its height says nothing about one row's
            // layout; only the width is passed on. Preview and print likewise take just the width,
            // from the printable area.
            if (IsMultiRowView()) size.height = 0;
            const ScrollerViewController* shown = GetScrollerViewController();
            // Before the scroller has bounds the width can still be 0, and the content view's
            // frame stands in for it. That frame is in zoomed units: 600 at a scale of 1.5 gives a
            // layout width of 400.
            if (const ScrollView* scrollView = shown ? shown->GetScrollView() : nullptr; size.width == 0 && scrollView)
                if (const IView* content = scrollView->GetContentView()) size.width = content->GetFrame().width / scale;
        }
    }
    const Quarn::CoordSize before{layout->GetLayoutWidth(), layout->GetLayoutHeight()};
    const Quarn::OVLayout::AutoresizeResult result = layout->SetAutoresizeViewSize(size, scale);
    // The layout grew or shrank with the window: the scroller's document follows.
    ScrollerViewController* scroller = GetScrollerViewController();
    // The sizes before and after are compared, so the scroller's document is touched only when the
    // layout really grew or shrank.
    if (scroller && !(before == Quarn::CoordSize{layout->GetLayoutWidth(), layout->GetLayoutHeight()}))
        scroller->UpdateDocumentBounds();
    // A quiet call still resizes the layout; it only leaves the views of the anchored objects for
    // its caller or a later rebuild.
    if (!quiet) UpdateAnchoredObjects(result);
}

void OVDocWindow::UpdateViewsIfNeeded() {
    if (DocViewController* controller = GetDocViewController()) controller->UpdateIfNeeded();
}

bool OVDocWindow::IsViewRebuildPending() const {
    const DocViewController* controller = GetDocViewController();
    return controller && controller->NeedsUpdate();
}

// Runs when the window shows another layout, or the same one read again. With switched false the
// undo steps, the cached pictures and the scroll position are kept, while the views are rebuilt in
// both cases.
void OVDocWindow::OnLayoutChange(bool switched) {
    // The pictures of the fields of the layout shown before are of no more use.
    if (switched && mRenderProxyManager) mRenderProxyManager->GetFieldBitmapCache().InvalidateAll();
    // The undo steps are snapshots of the layout shown before.
    if (switched) GetLayoutUndoManager().Clear(true);
    EnterClassicModal();
    DSDocWindow::OnLayoutChange(switched);
    LeaveClassicModal();
    // The layout was read afresh, unmeasured: whatever road showed it, its
    // anchored objects are placed for the window's size before its views are built.
    SetNeedsAutoresize();
    // What belonged to the layout shown before goes with it.
    mLayoutToolValue = 0;
    mLayoutFlagA = false;
    mSelectedPartIndex = -1;
    DocViewController* controller = GetDocViewController();
    if (controller) {
        // The existing view is told that its layout has been replaced before the rebuild is asked
        // for, as it may still be drawn until then.
        if (LayoutViewController* layoutController = controller->GetLayoutViewController())
            if (LayoutView* view = layoutController->GetLayoutView()) view->SetNewLayoutPending();
        controller->SetNeedsUpdate(1);
    }
    RefreshWindowLayout();
    if (switched) {
        if (GetUserMode() == kLayoutMode) {
            mOperations->ScrollByKinds(DocWindowOperations::kToStart, DocWindowOperations::kToStart, 1);
        } else {
            // A form starts at its top-left corner on a new layout. A list is not sent to the
            // start; it only brings the current row into view.
            if (!IsMultiRowView())
                mOperations->ScrollByKinds(DocWindowOperations::kToStart, DocWindowOperations::kToStart, 1);
            RevealCurrentRow();
        }
    }
    SetPendingWork(kPendingMenuBarRefresh | kPendingWindowMenuUpdate);
    GetWindowScripting().RefreshDataViewer();
    mPendingUpdates |= kPendingFullStatusRefresh;
    if (IsInitialized()) mPendingUpdates |= kPendingRowGutter;
    mTableViewBackgroundColor = Quarn::OVStyle::kNoColor;
    if (switched) mDocWindowPropMgr->Refresh();
    MarkLayoutViewForRebuild();
}

void OVDocWindow::OnWindowNameChange() {
    if (mController) mController->SetTitle(GetDisplayName());
}

// The object is made with new and not kept here, so it belongs to the caller.
Quarn::ActiveObjectBase* OVDocWindow::CreateActiveObject() {
    return new ActiveObject(*this);
}

bool OVDocWindow::IsVisible() const {
    return mController && mController->IsPlatformWindowVisible();
}

int32_t OVDocWindow::GetCurrentTool() const {
    return mOperations->GetCurrentTool();
}

void OVDocWindow::SetCurrentTool(int32_t tool, bool sticky) {
    mOperations->SetCurrentTool(tool, sticky);
}

void OVDocWindow::SetCurrentToolState(int32_t tool, bool sticky) {
    mOperations->SetCurrentToolState(tool, sticky);
}

bool OVDocWindow::GetStatusModelState() const {
    return mStatus && mStatus->GetState();
}

void OVDocWindow::NotifyStatusArea(int32_t value) {
    if (mStatus) mStatus->NotifyValue(value);
}

LayoutObjectRenderProxyManager* OVDocWindow::GetRenderProxyManager() const {
    return mRenderProxyManager.get();
}

LayoutObjectRenderProxyManager* OVDocWindow::GetPreviewRenderProxyManager() const {
    return mPreviewRenderProxyManager.get();
}

// Portal changes that were put off are carried out first, so that the text host becomes active
// among views that are up to date.
void OVDocWindow::FlushPortalUpdatesAndActivate(IView* view) {
    for (LayoutObjectRenderProxyManager* manager : {GetPreviewRenderProxyManager(), GetRenderProxyManager()})
        if (manager && manager->HasPendingPortalUpdates()) manager->FlushPendingPortalUpdates();
    ActivateTextHost(view);
}

// Text input is bound to the topmost view above the given one, or to the view itself if it has
// none above it. A null view leaves the window without an active text host.
void OVDocWindow::ActivateTextHost(IView* view) {
    IView* host = view ? view->GetTopLevelView() : nullptr;
    SetActiveTextViewHost(host ? host : view);
}

// Does not return null: without a preview the shared empty controller stands in, so callers such
// as InvalidatePreview can use the result untested. Code that needs the real controller tests
// mPreviewController instead.
IDocPreviewController* OVDocWindow::GetActivePreviewController() {
    // Outside preview the window has nothing to page through.
    if (mPreviewController) return mPreviewController.get();
    return &NullDocPreviewController::GetShared();
}

IView* OVDocWindow::GetActiveObjectView() const {
    const DocViewController* controller = GetDocViewController();
    return controller ? controller->GetActiveObjectView() : nullptr;
}

DocViewController* OVDocWindow::GetDocViewController() const {
    return mController ? mController->GetDocViewController() : nullptr;
}

ScrollerViewController* OVDocWindow::GetScrollerViewController() const {
    return mController ? mController->GetScrollerViewController() : nullptr;
}

SelectionViewManager* OVDocWindow::GetSelectionViewManager() const {
    // The layout-mode views belong to the document view controller.
    DocViewController* controller = GetDocViewController();
    return controller ? controller->GetSelectionViewManager() : nullptr;
}

// Completes a field that names no table: the current field's table is tried first, then the
// layout's. Field and repetition stay the same, a table already given is not changed, and with
// neither source the table stays unknown.
void OVDocWindow::ResolveFieldSpecTable(Quarn::DBFieldSpec& field) const {
    if (field.GetTableAliasKey() != Quarn::KUnknown) return;
    field.Set(mCurrentFieldSpec.GetTableAliasKey(), field.GetFieldKey(), field.GetRepetition());
    if (field.GetTableAliasKey() == Quarn::KUnknown && GetLayout())
        field.Set(GetLayout()->GetTableAliasKey(), field.GetFieldKey(), field.GetRepetition());
}

// Gives the window's place in units, the same rectangle in both results. For placement it is the
// normal rectangle even of a minimised or maximised window; otherwise a minimised window gives
// empty rectangles and a maximised one its client area. Without a window both are empty.
void OVDocWindow::GetWindowRects(Quarn::CoordRect& frame, Quarn::CoordRect& restored, bool forPlacement,
                                 bool client) const {
    frame = restored = {};
    HWND window = GetPlatformWindow();
    if (!window) return;
    const bool minimized = IsIconic(window) != FALSE;
    const bool maximized = IsZoomed(window) != FALSE;
    RECT r{};
    if (!forPlacement && minimized) return;
    if (!forPlacement && maximized) {
        ::GetClientRect(window, &r);
    } else if (minimized || maximized) {
        // The current rectangle of a minimised or maximised window is no place to return to, so
        // the system is asked for the normal one it keeps.
        WINDOWPLACEMENT placement;
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(window, &placement)) return;
        r = placement.rcNormalPosition;
    } else if (client) {
        ::GetClientRect(window, &r);
    } else {
        ::GetWindowRect(window, &r);
        // GetWindowRect answers in screen coordinates, but a child frame is placed relative to its
        // parent. With the parent's client area starting at (100, 80), a frame at (130, 100)
        // becomes (30, 20).
        POINT corners[2]{{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, ::GetParent(window), corners, 2);
        r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    frame = restored = PixelsToUnits(r);
    if (client && mController)
        if (const OVDocFrameWnd* frameWnd = mController->GetFrame()) {
            // The bar below the content is part of the client area and is taken off. The height is
            // subtracted from each result in turn, so a caller asking for the client area must
            // pass two different variables.
            const Quarn::Coord bar = PixelsToUnits(RECT{0, 0, 0, frameWnd->GetBottomBarHeight()}).height;
            frame.height -= bar;
            restored.height -= bar;
        }
}

// Records the place for the next opening and for HasUnsavedPlacement. Without a frame it changes
// nothing, so it has to run before the frame is destroyed.
void OVDocWindow::SaveWindowState() {
    HWND window = GetPlatformWindow();
    if (!window) return;
    SetFlag(kMaximizedFlag, IsZoomed(window) != FALSE);
    // Some controllers keep the window state themselves, and it is then not overwritten; the
    // maximised flag and the saved placement are updated regardless.
    if (!mController->KeepsWindowState()) {
        WindowState& state = GetWindowState();
        GetWindowRects(state.frameRect, state.restoredRect, true, false);
    }
    // One variable can take both results here because they are equal and no bar is subtracted when
    // the client area is not asked for.
    GetWindowRects(mSavedPlacement, mSavedPlacement, true, false);
    mSavedPlacementKnown = true;
}

bool OVDocWindow::HasUnsavedPlacement() const {
    HWND window = GetPlatformWindow();
    if (!window) return false;
    Quarn::CoordRect frame;
    Quarn::CoordRect restored;
    GetWindowRects(frame, restored, true, false);
    // A window never saved counts as changed. The maximised state is compared on its own, because
    // maximising leaves the normal rectangle as it was and would otherwise go unnoticed.
    return !mSavedPlacementKnown || !(frame == mSavedPlacement) ||
           (IsZoomed(window) != FALSE) != IsSavedMaximized();
}

void OVDocWindow::LoadDefaultObjectAttrs() {
    TSelectionAttrs& attrs = mSelectionPropMgr->GetDefaultAttrs();
    if (!ReadDefaultObjectAttrs(GetFileUser(), attrs)) {
        // Missing or damaged stored defaults heal themselves from the file's.
        attrs.InitForFile(GetFileUser());
        WriteDefaultObjectAttrs(GetFileUser(), attrs);
    }
    // The styles are completed only in memory, after the write above, so what the file stores for
    // repaired defaults does not contain this change.
    Quarn::CharacterStyle text = attrs.GetTextStyle(Quarn::OVStyle::kNormal);
    text.EnableAll();
    attrs.SetTextStyle(text, Quarn::OVStyle::kNormal, false);
    Quarn::ParagraphStyle paragraph = attrs.GetParaStyle(Quarn::OVStyle::kNormal);
    paragraph.EnableAll();
    attrs.SetParaStyle(paragraph, Quarn::OVStyle::kNormal);
    mSelectionPropMgr->ResetSummary();
    mStateWord = 1;
    mStateByte = 0;
}

namespace {

// Copies one attribute group of the defaults for new objects.
void CopyAttrsGroup(const TSelectionAttrs& from, TSelectionAttrs& to, int32_t group) {
    Quarn::FieldLayoutObject& toField = to.GetFieldObject();
    const Quarn::FieldLayoutObject& fromField = from.GetFieldObject();
    // Copies just the named group and leaves the rest of the target as it was; a group not listed
    // here copies nothing.
    switch (group) {
    case OVDocWindow::kFieldSettingsAttrs:
        toField.SetFirstRepetition(fromField.GetFirstRepetition());
        toField.SetRepetitionsShown(fromField.GetRepetitionsShown());
        toField.SetDisplayType(fromField.GetDisplayType());
        toField.SetValueListKey(fromField.GetValueListKey());
        toField.SetFieldFlags(fromField.GetFieldFlags());
        toField.SetFieldSpec(fromField.GetFieldSpec());
        toField.SetInputMethodMode(fromField.GetInputMethodMode());
        toField.SetKeyboardType(fromField.GetKeyboardType());
        break;
    case OVDocWindow::kTextVerticalAlignAttrs: {
        const Quarn::OVStyle::Value* align = fromField.GetOwnStyle().Find(
            Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kVerticalAlign);
        // The alignment is copied only if the source object sets it itself; otherwise the target
        // keeps its own value instead of being reset.
        if (align) toField.EditOwnStyle().Set(Quarn::OVStyle::kVerticalAlign, *align);
        break;
    }
    case OVDocWindow::kParagraphStyleAttrs:
        to.SetParaStyle(from.GetParaStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal);
        break;
    case OVDocWindow::kCharacterStyleAttrs:
        to.SetTextStyle(from.GetTextStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal, false);
        break;
    case OVDocWindow::kNumberFormatAttrs: to.SetNumberFormat(from.GetNumberFormat()); break;
    case OVDocWindow::kDateFormatAttrs: to.SetDateFormat(from.GetDateFormat()); break;
    case OVDocWindow::kTimeFormatAttrs: to.SetTimeFormat(from.GetTimeFormat()); break;
    case OVDocWindow::kGraphicFormatAttrs: to.SetPictureFormat(from.GetPictureFormat()); break;
    case OVDocWindow::kPortalSettingsAttrs:
        // A portal object of its own is made for the target, so later changes to one set of
        // attributes do not reach the other.
        to.SetPortalObject(std::make_unique<Quarn::PortalLayoutObject>(from.GetPortalObject()));
        break;
    default: break;
    }
}

} // namespace

// Has two uses. With a source, one group of its attributes is merged into what the file has
// stored; without one, the defaults in memory are stored as they are and the group is not looked
// at.
Quarn::DBError OVDocWindow::UpdateDefaultObjectAttrs(const TSelectionAttrs* source, int32_t group) {
    TSelectionAttrs& defaults = mSelectionPropMgr->GetDefaultAttrs();
    // The change is made on a copy of what is stored, so that a failed read or
    // write leaves the defaults as they were and is reported.
    TSelectionAttrs updated;
    if (source) {
        if (!ReadDefaultObjectAttrs(GetFileUser(), updated)) {
            // Nothing stored yet is no fault: the defaults stay as they are and
            // only the formatting bar shows the selection again. Stored
            // records that cannot be read are reported, and left for loading
            // to heal.
            mPendingUpdates |= kPendingFormattingBar;
            if (!HasStoredDefaultObjectAttrs(GetFileUser())) return Quarn::DBError();
            return Quarn::DBError(Quarn::DBError::kFileDamaged);
        }
        // The group is merged into the stored attributes and not into those in memory, so the
        // other groups keep the values the file holds.
        CopyAttrsGroup(*source, updated, group);
        // A property being edited has the last word, because its formatter runs after the group
        // was copied. If it fails, the method returns before anything is written.
        if (Prop* prop = mSelectionPropMgr->GetCurrentProp(); prop && prop->GetFormatter()) {
            Quarn::DBError error;
            prop->GetFormatter()->ApplyToAttrs(*prop, updated, this, &error);
            if (error.IsError()) return error;
        }
    } else {
        updated = defaults;
        updated.SetTextStyle(defaults.GetTextStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal, false);
        updated.SetParaStyle(defaults.GetParaStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal);
    }
    // The file is written before the defaults in memory are replaced, so that the two cannot
    // differ after a failed write.
    if (!WriteDefaultObjectAttrs(GetFileUser(), updated)) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    defaults = updated;
    defaults.SetTextStyle(updated.GetTextStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal, false);
    defaults.SetParaStyle(updated.GetParaStyle(Quarn::OVStyle::kNormal), Quarn::OVStyle::kNormal);
    mPendingUpdates |= kPendingFormattingBar;
    return Quarn::DBError();
}

void OVDocWindow::UpdateSolutionMenus(bool) {
    // The layouts and scripts menus are rebuilt when the menu bar is next shown.
    SetPendingWork(kPendingWindowMenuUpdate);
}

// Sizes the view tree of a preview: the layout view covers the paper and the grey beside it, and
// the display that draws the pages lies over the same area.
void OVDocWindow::BuildPreviewViews(IView& layoutView) {
    Quarn::CoordRect paper;
    if (auto* file = dynamic_cast<DSFileUser*>(&GetFileUser()))
        paper = file->GetPageFormat().GetAdjustedPaperRect();
    Quarn::CoordRect extent{Quarn::Coord(0), Quarn::Coord(0), paper.width, paper.height};
    auto* view = dynamic_cast<LayoutView*>(&layoutView);
    // The layout's bounds are the paper alone and are set before the extent is widened; only the
    // frames below take in the grey area.
    if (view) view->SetLayoutBounds(extent);
    // The grey around the paper fills what the window shows beside and below it.
    if (ScrollView* scrollView = view ? view->GetEnclosingScrollView() : nullptr) {
        const Quarn::CoordRect visible = scrollView->GetVisibleDocumentRect();
        // The larger of paper and visible area wins on each axis. Paper of 595 by 842 in a window
        // showing 800 by 600 from the origin gives an extent of 800 by 842.
        extent.width = std::max(extent.width, Quarn::Coord(visible.x + visible.width));
        extent.height = std::max(extent.height, Quarn::Coord(visible.y + visible.height));
    }
    layoutView.SetFrame(extent);
    CVPreviewDisplay* display = CreatePreviewDisplay(layoutView, *this);
    display->SetFrame(extent);
}

// The window must already be in preview mode and the new controller in place, since
// GotoPreviewPage does nothing without either. A controller still there is reset first, so that
// its pages leave the file's temporary store.
void OVDocWindow::StartPreview() {
    if (mPreviewController) mPreviewController->Reset(true);
    mPreviewController = std::make_unique<ProDocPreviewControllerWin>(this);
    SetPrintPageCounter(0);
    InvalidatePreview();
    (void)GotoPreviewPage(1);
}

void OVDocWindow::EndPreview() {
    InvalidatePreview();
    // Outside preview the invalidation leaves the controller be; its pages
    // must still leave the file's temporary store.
    if (mPreviewController) mPreviewController->Reset(true);
    mPreviewController.reset();
}

// Throws away all pages and starts over with a new controller, so the preview is back on page 1
// whatever page was shown before.
void OVDocWindow::RestartPreview() {
    InvalidatePreview();
    if (mPreviewController) mPreviewController->Reset(true);
    mPreviewController.reset();
    StartPreview();
}

// Drops the pages worked out so far but keeps the controller, and has everything that shows them
// refreshed. In other modes it does nothing.
void OVDocWindow::InvalidatePreview() {
    if (GetUserMode() != kPreviewMode) return;
    GetActivePreviewController()->Reset(true);
    mPreviewState = 0;
    (void)InvalidateStatusArea();
    InvalidateRecordDisplay();
    mOperations->ReapplyZoomAndScroll();
    mPendingUpdates |= kPendingFullStatusRefresh | kPendingPartialStatusRefresh;
    if (mPreviewDisplay) mPreviewDisplay->Refresh();
}

// Shows a page, working out the pages up to it if they are not stored yet. The result is the page
// really shown, which can be lower than the one asked for, or 0 when there is no preview.
int64_t OVDocWindow::GotoPreviewPage(int64_t page) {
    if (GetUserMode() != kPreviewMode || !mPreviewController) return 0;
    PushCursor(kWaitCursor);
    ProDocPreviewControllerWin& preview = *mPreviewController;
    preview.ClearPicture();
    const int64_t stored = preview.GetStoredPageCount();
    // Once the page count is final the request is held within it: of 12 pages, page 40 becomes 12
    // and page 0 becomes 1. The inner maximum keeps the range valid when no page is stored.
    if (preview.IsPaginationComplete()) {
        (void)preview.SetCurrentPage(std::clamp<int64_t>(page, 1, std::max<int64_t>(stored, 1)));
    } else {
        const int64_t target = std::clamp<int64_t>(page, 1, IDocPreviewController::kLastPage);
        (void)preview.SetCurrentPage(target);
        // Pages already stored need no job. With 5 stored, a request for page 9 runs a print job
        // that arranges pages up to 9; should the document end at page 7, pagination is complete
        // by then and the page is set again below.
        if (target > stored) {
            preview.SetLastPage(target);
            preview.SetFlags(0, IDocPreviewController::kArrangeToLast);
            ProDocPrintJobPreview job(*this);
            (void)job.ExecutePrintJob();
            if (target == IDocPreviewController::kLastPage)
                mPendingUpdates |= kPendingFullStatusRefresh | kPendingPartialStatusRefresh;
            // Past the end the last page is the one shown.
            if (preview.IsPaginationComplete()) (void)preview.SetCurrentPage(target);
        }
    }
    if (mPreviewDisplay) mPreviewDisplay->Refresh();
    PopCursor();
    return preview.GetCurrentPage();
}

void OVDocWindow::InvalidateWindowContent(Quarn::OVWindowModel* window) {
    if (auto* document = dynamic_cast<OVDocWindow*>(window)) document->InvalidateWindowContent();
}
void OVDocWindow::RefreshAfterSettingChange(Quarn::OVWindowModel*) {}

bool OVDocWindow::IsVisible(Quarn::OVWindowModel* window) {
    auto* doc = dynamic_cast<OVDocWindow*>(window);
    return doc && doc->IsVisible();
}

bool OVDocWindow::HoldsCursor(const Quarn::OVWindowModel* window) {
    const auto* doc = dynamic_cast<const OVDocWindow*>(window);
    return doc && doc->mCursorHolds > 0;
}

bool OVDocWindow::SpecifySortSpec(Quarn::DBSortSpec& sortSpec, bool& unsort) {
    const Quarn::DBRowSet* rows = GetRowSet();
    // Without a row set there is no table to sort by, so no dialog is made; the case is still
    // answered through AnswerSortDialog, as a dialog's result would be.
    if (!rows) return AnswerSortDialog(kSortDialogNotMade, unsort);
    CSortDialog dialog(GetFileUser(), rows->GetTableAliasKey(), sortSpec, 0, GetLayout());
    return AnswerSortDialog(dialog.DoModal(), unsort);
}

bool OVDocWindow::ConfirmRelookup(const Quarn::DBField& matchField) {
    constexpr int32_t kRelookupQuestion = 3307;
    const Quarn::DBRowSet* rows = GetRowSet();
    // The alert takes its texts from these parameters, so they must be set before it is shown.
    // They name the match field and the number of records concerned, 0 without a row set; answer 1
    // goes on with the relookup.
    SetAlertParams(matchField.GetName(), {},
                   Quarn::unistring::FromUTF8(std::to_string(rows ? rows->GetRowCount() : 0)), {});
    return ShowCodeAlert(Quarn::DBError(kRelookupQuestion)) == 1;
}

// Shows nothing itself: it sets the error and leaves the two texts ready for the alert that
// reports it.
void OVDocWindow::SetBulkError(Quarn::DBError& error, const Quarn::unistring& text1, const Quarn::unistring& text2) {
    error = Quarn::DBError(kBulkError);
    SetAlertParams(text1, text2, {}, {});
}

// Deals with files whose formats differ from the system's, in two independent steps: the menu gets
// its command whether or not the user is asked, and the question depends on the file's preference
// and on the flag Init set.
void OVDocWindow::CheckForeignFormats() {
    auto* file = dynamic_cast<Quarn::OVFileUser*>(&GetFileUser());
    if (!file || !Quarn::HasForeignFormat(*file)) return;
    // The Format menu offers the switch once a file with foreign formats was seen.
    XMenuBar* bar = CWinGetMainMenuBar(false);
    // The main menu bar serves all windows, so the command is looked for first and not added a
    // second time.
    if (XMenu* format = bar ? bar->FindMenu(kFormatMenuId) : nullptr;
        format && !format->HasCommand(kUseSystemFormatsCommand)) {
        format->AppendSeparator();
        format->AppendItem(kUseSystemFormatsCommand, XGetResString(129, 109));
    }
    if (!file->HasDocumentPref(kAskFormatsPreference) || !HasFlag(kAskFormatsFlag)) return;
    // Cleared before the tests below, so this window asks at most once: a running or queued
    // script, a hidden window or an open alert uses up the occasion, and the menu command remains.
    SetFlag(kAskFormatsFlag, false);
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    if ((runtime && (runtime->IsRunning() || runtime->IsQueued())) || !mController || !mController->IsPlatformWindowVisible() || sAlertModalCount > 0)
        return;
    CUseSystemFormatsDlog question(*this);
    SetFlag(kSystemFormatsFlag, question.DoModal() == 1);
    // Either answer can change how values are shown, so the record is drawn anew in both cases.
    InvalidateRecordDisplay();
    GetRefreshCoordinator().RequestFullRefresh();
}

bool OVDocWindow::SpecifyOmitCount(int64_t& count) {
    return CSpecifyRecordNumberDlog(*this, count).DoModal() == 1;
}

void OVDocWindow::SpecifyReplace(Quarn::DBError& error, Quarn::ReplaceSettings& settings,
                                 const Quarn::DBData& current, Quarn::DBField& field) {
    error = RunReplaceFieldDialog(*this, settings, current, field);
}

// A field must have room for one line of its text: the font size rounded up, plus 2. A size of
// 12.5 gives 13 + 2 = 15, used for width and height alike.
Quarn::CoordSize OVDocWindow::CalcMinimumFieldSize(const Quarn::LayoutObject& field) const {
    const double line = std::ceil(ObjectTextStyle::Resolve(field, nullptr, Quarn::OVStyle::kNormal).characters.size) + 2;
    return {line, line};
}
