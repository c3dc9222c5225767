/*
 * Ties a document window to its platform frame on Windows: it creates the frame, lays the bars and
 * the view host inside it, and takes them down in order. DocWindowController holds the top-level
 * view and the scroller built on it, while the derived class keeps the frame as a handle and looks
 * it up again for each use, so work on a frame that is gone is skipped. A layout runs from
 * LayoutViews through Layout to LayoutBars, which sizes the host before the scroller is updated in
 * it.
 */
#include "docwindow/controllers/DocWinControllerWin32.h"

#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/PlatformBasedViewControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/controllers/TranslucentLayer.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "platkit/XMLWindow.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

DocWindowController::DocWindowController(OVDocWindow& window) : mWindow(window) {}

DocWindowController::~DocWindowController() {
    HideDimmingLayer();
    SetTopLevelView(nullptr, false);
}

void DocWindowController::SetTopLevelView(IView* view, bool autohideScrollers) {
    // Setting the view already held changes nothing, not even the autohide choice. Otherwise the
    // scroller goes first, since it was built on the old view, and the Release here pairs with the
    // RetainView made when that view was set.
    if (view == mTopLevelView) return;
    mScroller.reset();
    if (mTopLevelView) mTopLevelView->Release();
    mTopLevelView = view;
    if (!view) return;
    Viewkit::RetainView(view);
    mScroller = std::make_unique<ScrollerViewController>(mWindow, view, autohideScrollers);
}

DocViewController* DocWindowController::GetDocViewController() const {
    return mScroller ? mScroller->GetDocViewController() : nullptr;
}

void DocWindowController::ShowDimmingLayer() {
    if (mDimmingLayer || !mTopLevelView) return;
    auto* layer = new TranslucentLayer(mWindow);
    Viewkit::AutoReleaseView(layer);
    layer->SetFrame(mTopLevelView->GetBounds());
    mTopLevelView->AddChild(layer);
    layer->NeedsDisplay();
    mDimmingLayer = layer;
}

void DocWindowController::HideDimmingLayer() {
    if (!mDimmingLayer) return;
    TranslucentLayer* layer = mDimmingLayer;
    // The member is cleared before the layer is taken apart, so a call to HideDimmingLayer made
    // during the removal finds nothing to do. The layer was marked for automatic release when it
    // was made, hence the flush at the end.
    mDimmingLayer = nullptr;
    while (!layer->GetChildren().empty())
        layer->GetChildren().back()->RemoveFromParent();
    layer->RemoveFromEventHookChain();
    layer->RemoveFromParent();
    Viewkit::ForceFlushAutoReleasedViews();
}

void DocWindowController::Layout(bool quiet) {
    LayoutBars();
    if (mScroller) mScroller->Update(quiet);
}

void TranslucentLayer::DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) {
    // The horizontal scroller stays undimmed; scroll bars are not views here, so it has no height.
    Quarn::CoordRect area = GetBounds();
    area = area.Intersection(dirty);
    if (area.IsEmpty()) return;
    graphics.SetFillColor({0, 0, 0, 0.5f});
    graphics.FillRect(area);
}

DocWinControllerWin32::DocWinControllerWin32(OVDocWindow& window, const Quarn::unistring& title,
                                             const Quarn::CoordRect& rect, HWND, bool flag, bool styleFlag)
    : DocWindowController(window) {
    // A card that fades in is to be made off screen for its fade to bring it
    // back; with no fade to do that yet, it is made where it stands.
    const RECT pixels = UnitsToPixels(rect);
    XMLWindow* platform = XMLWindow::NewWindow(pixels, title, false, styleFlag ? kKioskFrameType : kDocumentFrameType,
                                               nullptr, flag ? 1 : 0, static_cast<Quarn::OVWindowModel*>(&window),
                                               window.GetWindowStyles());
    if (!platform) return;
    mFrameWindow = platform->GetHWND();
    OVDocFrameWnd* frame = GetFrame();
    if (CTopLevelView* host = frame ? frame->GetTopLevelView() : nullptr)
        SetTopLevelView(host->GetTopLevelView(), styleFlag);
    mBars = MakeWindowBarViews(window, mFrameWindow, *this);
    // The status area builds the frame's command bars once the frame stands.
    if (frame) frame->BuildCommandBars();
    // A card window closes by the round button in its corner.
    if (frame && window.IsCardWindow()) frame->CreateCardCloseButton();
}

DocWinControllerWin32::~DocWinControllerWin32() {
    mBars.reset();
    // The scroller's views go with the top-level view they lie in, before the frame.
    SetTopLevelView(nullptr, false);
    OVDocFrameWnd* frame = GetFrame();
    HWND frameWindow = mFrameWindow;
    // The handle is cleared before the frame closes, so calls that come back here during the
    // teardown find no frame; the local copy serves the steps below.
    mFrameWindow = nullptr;
    if (!frame) return;
    frame->DetachDocWindow();
    if (XMLWindow* platform = XMLWindow::GetWindowPtr(frameWindow)) platform->CloseWindow();
    CMDIFrameWnd* main = frame->GetMDIFrame();
    // An MDI child is destroyed by asking the MDI client, which manages the child windows;
    // DestroyWindow is for a frame with no such client.
    if (main && main->m_hWndMDIClient)
        ::SendMessageW(main->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(frameWindow), 0);
    else
        frame->DestroyWindow();
}

XMLWindow* DocWinControllerWin32::GetPlatformWindow() const {
    return mFrameWindow ? XMLWindow::GetWindowPtr(mFrameWindow) : nullptr;
}

OVDocFrameWnd* DocWinControllerWin32::GetFrame() const {
    // IsWindow catches a handle whose window is already destroyed. FromHandlePermanent makes no
    // temporary wrapper, so a window without a lasting CWnd gives null, as does one of another
    // class.
    if (!mFrameWindow || !IsWindow(mFrameWindow)) return nullptr;
    return dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(mFrameWindow));
}

CTopLevelView* DocWinControllerWin32::GetTopLevelView() const {
    OVDocFrameWnd* frame = GetFrame();
    return frame ? frame->GetTopLevelView() : nullptr;
}

bool DocWinControllerWin32::IsPlatformWindowVisible() const {
    return mFrameWindow && IsWindowVisible(mFrameWindow);
}

void DocWinControllerWin32::ActivatePlatformWindow() {
    OVDocFrameWnd* frame = GetFrame();
    if (!frame) return;
    frame->ShowWindow(SW_SHOW);
    frame->MDIActivate();
}

void DocWinControllerWin32::SetTitle(const Quarn::unistring& title) {
    if (OVDocFrameWnd* frame = GetFrame()) frame->SetWindowText(title.c_str());
}

void DocWinControllerWin32::LayoutViews() {
    ++mLayoutCount;
    Layout(false);
}

void DocWinControllerWin32::LayoutBars() {
    OVDocFrameWnd* frame = GetFrame();
    CTopLevelView* host = frame ? frame->GetTopLevelView() : nullptr;
    if (!host || !mBars) return;
    const bool statusShown = GetWindow().IsStatusAreaVisible();
    const bool formattingShown = GetWindow().IsFormattingBarVisible();
    RECT client{};
    ::GetClientRect(mFrameWindow, &client);
    // With a client area of 1000 by 700, a status bar 40 high and a formatting bar 30 high, the
    // bars start at 0 and 40 and the host gets {0, 70, 1000, 630}. In an area only 50 high the
    // formatting bar still reaches 70, and the height left is held at 0 instead of -20.
    Quarn::CoordRect rest{Quarn::Coord(client.left), Quarn::Coord(client.top), Quarn::Coord(client.right - client.left),
                          Quarn::Coord(client.bottom - client.top)};
    // Each bar shown takes its height off the top of what is left.
    const auto place = [&rest](PlatformBasedViewControllerWin32& bar, bool shown) {
        bar.SetHidden(!shown);
        if (!shown) return;
        Quarn::CoordRect frame = bar.GetFrame();
        frame = {rest.x, rest.y, rest.width, frame.height};
        bar.SetFrame(frame);
        rest = {rest.x, frame.Bottom(), rest.width, std::max<double>(0, rest.Bottom() - frame.Bottom())};
    };
    place(mBars->GetStatusView(), statusShown);
    place(mBars->GetFormattingView(), formattingShown);
    host->SetHostFrame(rest);
    mBars->RefreshLayout();
}

void DocWinControllerWin32::SelectWindow(bool activate) {
    OVDocFrameWnd* frame = GetFrame();
    if (!frame) return;
    if (activate && !GetWindow().IsFloatingWindow()) {
        // Floating windows stay above the others: the window goes just below the last of them.
        HWND lastFloating = nullptr;
        // The walk starts at the topmost sibling and stops at the first that is not floating, so
        // it counts on floating windows lying together at the top.
        for (HWND w = ::GetWindow(::GetParent(mFrameWindow), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            auto* model = dynamic_cast<OVDocWindow*>(WindowModelFromHWND(w));
            if (!model || !model->IsFloatingWindow()) break;
            lastFloating = w;
        }
        if (lastFloating) {
            ::SetWindowPos(mFrameWindow, lastFloating, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // Turning activation off skips BringWindowToTop below, which would lift the window
            // over the floating ones again.
            activate = false;
        }
    }
    // The base's selection: shown, and brought to the top only when activating.
    frame->ShowWindow(activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (activate) frame->BringWindowToTop();
    if (IsApplicationActive()) ::SendMessageW(mFrameWindow, WM_MDIACTIVATE, 0, LPARAM(mFrameWindow));
}

void DocWinControllerWin32::OnUserModeChanged() {
    const int32_t mode = GetWindow().GetCoreUserMode();
    if (mBars) mBars->SetUserMode(mode);
}

float DocWinControllerWin32::GetBarsHeight() const {
    double height = 0;
    if (mBars && GetWindow().IsStatusAreaVisible()) height += mBars->GetStatusView().GetFrame().height;
    // The window's flags decide what counts, so a formatting bar hidden through
    // SetFormattingBarHidden still adds its height: 40 and 30 give 70.
    if (mBars && GetWindow().IsFormattingBarVisible()) height += mBars->GetFormattingView().GetFrame().height;
    return float(height);
}

void DocWinControllerWin32::ConstrainNewWindowRect(RECT& rect, RECT& second) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !main->m_hWndMDIClient) return;
    RECT area{};
    ::GetClientRect(main->m_hWndMDIClient, &area);
    area.bottom -= 4 * GetSystemMetrics(SM_CYCAPTION);
    area.right -= GetSystemMetrics(SM_CXHSCROLL);
    // If the area ends at x = 983, a window from 960 to 1360 overlaps it by 23, which is not more
    // than 32, so it moves to the area's top left corner and keeps its width of 400. A rectangle
    // that misses the area gives a negative overlap and moves too. The second rectangle is not
    // tested; it moves whenever the first does.
    const LONG overlapWidth = std::min(rect.right, area.right) - std::max(rect.left, area.left);
    const LONG overlapHeight = std::min(rect.bottom, area.bottom) - std::max(rect.top, area.top);
    if (overlapWidth > 32 && overlapHeight > 32) return;
    for (RECT* r : {&rect, &second}) {
        const LONG width = r->right - r->left;
        const LONG height = r->bottom - r->top;
        *r = {area.left, area.top, area.left + width, area.top + height};
    }
}

void DocWinControllerWin32::CustomizeToolbars() {
    // The command of the toolbar customisation sheet.
    constexpr WPARAM kCustomizeToolbarsCommand = 50143;
    if (mFrameWindow) ::PostMessageW(mFrameWindow, WM_COMMAND, kCustomizeToolbarsCommand, 0);
}

// The field's whole text ends up selected, since 0 to -1 means everything to an edit control;
// typing then replaces it.
void DocWinControllerWin32::FocusQuickFind() {
    HWND field = mBars ? mBars->GetQuickFindField() : nullptr;
    if (!field || !IsWindow(field)) return;
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

void DocWinControllerWin32::FocusNavigationNumber() {
    if (!mBars || mBars->GetStatusView().GetHidden()) return;
    mBars->FocusNavigationNumber();
}

void DocWinControllerWin32::RunStatusCommandA() {
    if (mBars && !mBars->GetStatusView().GetHidden()) mBars->RunStatusCommandA();
}

void DocWinControllerWin32::RunStatusCommandB() {
    if (mBars && !mBars->GetStatusView().GetHidden()) mBars->RunStatusCommandB();
}

// This holds until the next LayoutBars, which sets the bar's hidden state from the window again.
// Nothing is laid out here, so the host keeps its frame.
void DocWinControllerWin32::SetFormattingBarHidden(bool hidden) {
    if (mBars && GetWindow().IsFormattingBarVisible()) mBars->GetFormattingView().SetHidden(hidden);
}
