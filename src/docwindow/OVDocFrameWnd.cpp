/*
 * Runs the MDI child frame around one document window: creation, bars, size and stacking,
 * activation, system commands, and the handing of keys, input-method and wheel messages to the
 * view host. Handlers look the window model up afresh and test it for null, since a detached frame
 * has none. Activation and restacking first pass CanActivateFrame, which yields to a frame
 * awaiting activation and to a script paused in another window. Frames share the last system
 * command, last activating click and saved bars' key. BuildCommandBars needs the bar manager that
 * creation sets up, and animated cards fade in and close by timer.
 */
#include "docwindow/OVDocFrameWnd.h"

#include "app/COVMainFrame.h"
#include "app/COVProApp.h"
#include "app/KioskMode.h"
#include "app/WindowList.h"
#include "basekit/Directory.h"
#include "basekit/ResourceModule.h"
#include "commands/CustomMenuManager.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusToolbars.h"
#include "layout/window/DSActiveObjectBase.h"
#include "docwindow/CardWindowCloseButtonView.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/FadeAnimationWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ContextMenuHooks.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMLWindow.h"
#include "platkit/XEvt.h"
#include "platkit/XSound.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/Viewkit.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "win/WinInputMethod.h"
#include "win/WinUserExtras.h"
#include "win/WinMenu.h"
#include "xtp/XTPCommandBars.h"
#include "xtp/XTPCustomizeSheet.h"

#include <utility>

namespace {

constexpr DWORD kFrameStyle =
    WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kClientEdgeExStyle = 0x200;
constexpr int kOffice2007Theme = 6;
constexpr const char16_t* kThemeStyleFile = u"OFFICE2007BLACK.INI";
constexpr int kSizeBoxId = 0xFFFE;
constexpr int kFadeWindowId = 0xFFFF;
// The system colour of a button's face, under a fading card.
constexpr int kButtonFaceColour = 15;
// Command-bar options of the document frames (the kit's meaning).
constexpr LONG kBarIconSize = 32;
// The kit's flag on the saved-finds control of the find navigation bar.
constexpr uint32_t kSavedFindsControlFlags = 1;
// Indexed commands share the prompt of their block.
constexpr UINT kFirstIndexedCommand = 0x8000;
constexpr UINT kLastIndexedCommand = 0xBFFF;

// The last system command of any frame, its low four bits cleared.
UINT sLastSysCommand = 0;
// When a left-button click last activated a frame through its hit test.
DWORD sLastClickActivation = 0;
// A click outside the front window this soon after one that activated is not the
// window's own.
constexpr DWORD kClickActivationTicks = 60;
constexpr int kActiveObjectField = 1;
constexpr int kActiveObjectFinishesInput = 2;
constexpr int kActiveObjectNonDataEntry = 5;
constexpr int kActiveObjectExternal = 10;
constexpr int kBarEditFocusGained = -7;
constexpr int kBarEditFocusLost = -8;
constexpr int kBarEditReturn = -4;
constexpr UINT kAbortScriptMessage = WM_USER + 1;
constexpr DWORD kHoverDefault = 0xFFFFFFFF;

// The keys the frame hands to the views when it has the keyboard itself.
constexpr WPARAM kForwardedKeys[] = {VK_SHIFT, VK_CONTROL, VK_PRIOR, VK_NEXT,  VK_END, VK_HOME, VK_LEFT,
                                     VK_UP,    VK_RIGHT,   VK_DOWN,  VK_INSERT, VK_DELETE, VK_F1 + 1, VK_F1 + 2};

// Tab is forwarded with Control down and not by itself; GetKeyState is negative while a key is
// held.
bool IsForwardedKey(WPARAM key) {
    if (key == VK_TAB) return ::GetKeyState(VK_CONTROL) < 0;
    return std::find(std::begin(kForwardedKeys), std::end(kForwardedKeys), key) != std::end(kForwardedKeys);
}

// Whether a press or double click waits in the queue for the window or a window inside it.
bool HasWaitingClickFor(HWND frame) {
    // Each kind is asked for by itself because a range over the mouse messages would also find
    // moves and releases. A press may be queued for a child view, hence the climb through the
    // parents.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                         WM_MBUTTONDBLCLK}) {
        MSG waiting{};
        if (!::PeekMessageW(&waiting, nullptr, message, message, PM_NOREMOVE)) continue;
        for (HWND w = waiting.hwnd; w; w = ::GetParent(w))
            if (w == frame) return true;
    }
    return false;
}

bool IsScriptRunning() {
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    return runtime && runtime->IsRunning();
}

bool IsScriptPaused() {
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    return runtime && runtime->IsPaused();
}

// Null when the main window is missing or is of another class; callers then do without the shared
// move state and the pending activation.
COVMainFrame* MainFrame() {
    return dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
}

// Gives the button as it stood when the message being handled was taken from the queue, not as the
// hardware has it now.
bool IsLeftButtonDown() {
    return ::GetKeyState(VK_LBUTTON) < 0;
}

// Set once the first frame built its bars.
const char16_t* sCommandBarStateKey = nullptr;
bool sFirstFrameMade = false;
DWORD sFirstFrameTick = 0;

// The controls the frame makes in place of plain buttons, by control id.
struct CustomControl {
    int id;
    CXTPControl* (*make)();
};
// Lambdas without captures turn into plain function pointers, which lets the table be constexpr.
// OnCreateControl calls them, and each request gets a new object.
constexpr CustomControl kCustomControls[] = {
    {1115, [] { return static_cast<CXTPControl*>(new CXTPControlPopup(1115, {}, 155)); }},
    {1116, [] { return static_cast<CXTPControl*>(new CXTPControlPopup(1116, {}, 157)); }},
    {CControlPopupSavedFinds::kControlId,
     [] { return static_cast<CXTPControl*>(new CControlPopupSavedFinds); }},
    {CControlPopupFind::kControlId, [] { return static_cast<CXTPControl*>(new CControlPopupFind); }},
    {CControlPopupCloud::kControlId, [] { return static_cast<CXTPControl*>(new CControlPopupCloud); }},
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// The document window that holds the program's attention until it closes (a
// document-modal window), hidden ones included; none when no window is one.
Quarn::OVWindowModel* GetDocumentModalWindow() {
    for (XMLWindow* window : XMLWindow::GetWindowList())
        if (window->GetWindowKind() == XMLWindow::kDocumentKind)
            if (Quarn::OVWindowModel* model = WindowModelFromHWND(window->GetHWND());
                model && model->IsDocumentModal())
                return model;
    return nullptr;
}

// The context-menu key's menu: in layout mode the layout's menu for the object at
// the last click; in browse and find the edited field's own menu at its middle
// when it shows, else the window's menu at the content's origin; in preview the
// window's menu there.
void ShowContextMenuFromKeyboard(OVDocWindow& window) {
    CloseFrontWindowPopup(0);
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode) {
        ShowLayoutContextMenuFromKeyboard(window);
        return;
    }
    if (window.GetUserMode() != Quarn::DataEntryView::kPreviewMode) {
        DSActiveObjectBase* active = window.DSDocWindow::GetActiveObject();
        const IView* view = active && active->IsActive() ? window.GetActiveObjectView() : nullptr;
        if (view && view->IsVisibleInHierarchy()) {
            const Quarn::CoordRect frame = view->GetFrame();
            // A field at x 100 that is 50 wide puts the menu at 125. An installed hook takes the
            // place of the object's own menu.
            const Quarn::CoordPoint middle{frame.x + frame.width / 2, frame.y + frame.height / 2};
            if (GetContextMenuHooks().fieldMenu)
                GetContextMenuHooks().fieldMenu(window, middle);
            else
                active->ShowFieldContextMenu(middle);
            return;
        }
    }
    (void)static_cast<OVDocWindowProxy&>(window).ShowContextMenu({0, 0});
}

} // namespace

IMPLEMENT_DYNCREATE(OVDocFrameWnd, XMDIWindow)

BEGIN_MESSAGE_MAP(OVDocFrameWnd, XMDIWindow)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_SIZE, OnSizeMessage)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBackground)
ON_MESSAGE(WM_CHILDACTIVATE, OnChildActivate)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
ON_MESSAGE(WM_KEYUP, OnKeyUpMessage)
ON_MESSAGE(WM_CHAR, OnCharMessage)
ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDownMessage)
ON_MESSAGE(WM_SYSKEYUP, OnSysKeyUpMessage)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivate)
ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
ON_MESSAGE(WM_QUERYOPEN, OnQueryOpen)
ON_MESSAGE(WM_MOVE, OnMoveMessage)
ON_MESSAGE(WM_ENTERSIZEMOVE, OnEnterSizeMove)
ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMessage)
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheelMessage)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
ON_MESSAGE(WM_INPUTLANGCHANGE, OnImeMessage<WM_INPUTLANGCHANGE>)
ON_MESSAGE(WM_IME_NOTIFY, OnImeMessage<WM_IME_NOTIFY>)
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeMessage<WM_IME_STARTCOMPOSITION>)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeMessage<WM_IME_ENDCOMPOSITION>)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeMessage<WM_IME_COMPOSITION>)
ON_MESSAGE(WM_IME_SETCONTEXT, OnImeSetContext)
ON_UPDATE_COMMAND_UI_RANGE(SC_SIZE, SC_RESTORE, OnUpdateSysCommand)
ON_MESSAGE(WM_XTP_CREATECONTROL, OnCreateControl)
ON_MESSAGE(WM_XTP_CUSTOMIZATION_END, OnCustomizationEnd)
ON_COMMAND(OVDocFrameWnd::kCustomizeToolbarsCommand, OnCustomizeToolbars)
ON_UPDATE_COMMAND_UI(OVDocFrameWnd::kCustomizeToolbarsCommand, OnUpdateCustomizeToolbars)
ON_COMMAND_EX_RANGE(kFirstStatusCommand, kLastStatusCommand, OnStatusCommand)
ON_UPDATE_COMMAND_UI_RANGE(kFirstStatusCommand, kLastStatusCommand, OnUpdateStatusCommand)
END_MESSAGE_MAP()

OVDocFrameWnd::OVDocFrameWnd()
    : mBrowseNavDialog(std::make_unique<CBrowseNavDialog>()),
      mBrowseQuickFindDialog(std::make_unique<CBrowseQuickFindDialog>()),
      mFindNavDialog(std::make_unique<CFindNavDialog>()),
      mPreviewNavDialog(std::make_unique<CPreviewNavDialog>()), mHostView(std::make_unique<CTopLevelView>()),
      mAccelerators(XAccelTable::Load(kFrameAcceleratorTable)) {
    // A flag tells the first frame, not a zero tick, since GetTickCount may itself return 0.
    // Starting the click time here too makes a hit test outside the front window within 60 ticks
    // of the first frame count as the rest of a click.
    if (!sFirstFrameMade) {
        sFirstFrameMade = true;
        sFirstFrameTick = ::GetTickCount();
        sLastClickActivation = sFirstFrameTick;
    }
}

// Before the window handle exists, the creation record is what links frame and model:
// GetWindowModel and PreCreateWindow read it. The window is stored as an OVWindowModel pointer
// because GetWindowModel casts it back to that type, and an object with several bases may hold
// them at different addresses.
OVDocFrameWnd::OVDocFrameWnd(OVDocWindow& window) : OVDocFrameWnd() {
    const Quarn::OVWindowModel& model = window;
    SetCreationRecord(
        {XMLWindow::kDocumentKind, static_cast<Quarn::OVWindowModel*>(&window), model.GetWindowStyles(), 0});
}

OVDocFrameWnd::~OVDocFrameWnd() = default;

// Answers by stage of life: from the creation record before there is a handle, from the handle
// while the window lives, and null once OnDestroy has set mDetached, even though the handle is
// still valid then.
Quarn::OVWindowModel* OVDocFrameWnd::GetWindowModel() const {
    if (mDetached) return nullptr;
    if (m_hWnd) return WindowModelFromHWND(m_hWnd);
    const CreationRecord& creation = GetCreationRecord();
    return creation.kind == XMLWindow::kDocumentKind ? static_cast<Quarn::OVWindowModel*>(creation.refCon)
                                                     : nullptr;
}

OVDocWindow* OVDocFrameWnd::GetDocWindow() const {
    return dynamic_cast<OVDocWindow*>(GetWindowModel());
}

const char16_t* OVDocFrameWnd::GetCommandBarStateKey() {
    return sCommandBarStateKey;
}

DWORD OVDocFrameWnd::GetFirstCreationTick() {
    return sFirstFrameTick;
}

// Creation

BOOL OVDocFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!XMDIWindow::PreCreateWindow(cs)) return FALSE;
    const Quarn::OVWindowModel* model = GetWindowModel();
    const uint32_t styles = model ? model->GetWindowStyles() : GetCreationRecord().styles;
    // The frame parts are switched on together and then taken away style by style. A card loses
    // its caption and sizing border even when its styles make it resizable.
    DWORD style = static_cast<DWORD>(cs.style) | kFrameStyle;
    if (!(styles & kResizableStyle)) style &= ~WS_THICKFRAME;
    if (styles & kCardStyle) {
        style &= ~(WS_CAPTION | WS_THICKFRAME);
        cs.dwExStyle &= ~kClientEdgeExStyle;
    }
    if (!(styles & kMaximizableStyle)) style &= ~WS_MAXIMIZEBOX;
    cs.style = static_cast<LONG>(style);
    return TRUE;
}

// Returning -1 makes the creation of the window fail. The host view and the size box are made
// before the default handling, the command bars after it, so that the bar manager attaches to a
// frame whose base class has finished its part.
LRESULT OVDocFrameWnd::OnCreateMessage(WPARAM, LPARAM) {
    RECT client{};
    GetClientRect(&client);
    mHostView->Create(this, client);
    CreateSizeBox(client);

    const LRESULT result = Default();
    if (result == -1) return result;

    mCommandBars.reset(dynamic_cast<CXTPCommandBars*>(RUNTIME_CLASS(CXTPCommandBars)->CreateObject()));
    if (!mCommandBars) return -1;
    mCommandBars->SetSite(this);
    mCommandBars->EnableDocking();

    std::u16string folder;
    const CWinApp* app = AfxGetApp();
    if (GetAppDataFolder(folder) && app && app->m_pszRegistryKey && *app->m_pszRegistryKey) {
        const Quarn::UniversalPath appFolder =
            Quarn::UniversalPath::FromPlatform(Quarn::unistring(folder)).Append(app->m_pszRegistryKey);
        Quarn::Directory::CreateIfMissing(appFolder);
        Quarn::unistring path = Quarn::unistring::FromUTF8(appFolder.GetPlatformFormat()) + u"/";
        if (sCommandBarStateKey) path += sCommandBarStateKey;
        mCommandBars->SetCustomizationDataFileName(path);
    }

    CXTPPaintManager::SetStyleFile(kThemeStyleFile);
    mCommandBars->SetTheme(kOffice2007Theme);
    CXTPPaintManager::RefreshImages();

    // The host shows its own tool tips; the frame's are not wanted. A card fades
    // in once its frame is made.
    if (const Quarn::OVWindowModel* model = GetWindowModel(); model && model->HasStyle(kCardStyle)) {
        // This handler runs while the window is still being created, so the card is shown from a
        // timer, once messages flow again; OnTimer then calls ShowCardWindowAnimated.
        mTimerId = kShowCardTimer;
        SetTimer(kShowCardTimer, kCardTimerInterval);
        // The script that opened the card waits until the card has begun to
        // show: its next steps act on what the user then sees.
        if (ScriptRuntime* runtime = GetScriptRuntime(); runtime && runtime->IsScriptRunning()) {
            runtime->SuspendRunLoop();
            runtime->SuspendScript();
            // Records that this frame owes the runtime a resume. ReleaseHeldScript pays it, from
            // the timer or, if the card goes first, from OnDestroy.
            mHoldsScript = true;
        }
    }
    return result;
}

// When no model can be found, the styles come from the creation record. In kiosk mode the side is
// 0 and the box is made but neither shown nor enabled.
void OVDocFrameWnd::CreateSizeBox(const RECT& client) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const uint32_t styles = model ? model->GetWindowStyles() : GetCreationRecord().styles;
    const bool kiosk = IsKioskModeOn();
    // A scroll bar is as thick as its arrow is long: one metric serves both sides.
    const int side = kiosk ? 0 : ::GetSystemMetrics(SM_CXHSCROLL);
    // With a metric of 17 and a client area of 800 by 600 the box runs from 783, 583 to 800, 600.
    const RECT box{client.right - side, client.bottom - side, client.right, client.bottom};
    mSizeBox = std::make_unique<CWnd>();
    if (!mSizeBox->CreateEx(0, nullptr, u"", WS_CHILD, box, this, kSizeBoxId)) {
        mSizeBox.reset();
        return;
    }
    ::BringWindowToTop(mSizeBox->GetSafeHwnd());
    ::EnableWindow(mSizeBox->GetSafeHwnd(), (styles & kResizableStyle) && !kiosk);
    if (!kiosk && !(styles & kCardStyle)) mSizeBox->ShowWindow(SW_SHOW);
}

// The command bars

int OVDocFrameWnd::BuildCommandBars() {
    // Needs the manager from OnCreateMessage and gives -1 without it. The three navigation bars
    // are required; a status bar may be missing, so its pointer is tested before use.
    if (!mCommandBars) return -1;
    CXTPCommandBars& bars = *mCommandBars;
    bars.SetToolBarClass(RUNTIME_CLASS(CStatusToolBar));
    bars.SetTheme(kOffice2007Theme);
    OVDocWindow* window = GetDocWindow();

    mBrowseStatusBar = CreateStatusToolBar(bars, kBrowseStatusBar, nullptr, 0, nullptr, 0, window, true);
    mFindStatusBar = CreateStatusToolBar(bars, kFindStatusBar, nullptr, 0, nullptr, 0, window, true);
    mPreviewStatusBar = CreateStatusToolBar(bars, kPreviewStatusBar, nullptr, 0, nullptr, 0, window, false);
    mBrowseNavigationBar =
        CreateStatusToolBar(bars, kBrowseNavigationBar, mBrowseNavDialog.get(), CBrowseNavDialog::kTemplate,
                            mBrowseQuickFindDialog.get(), CBrowseQuickFindDialog::kTemplate, window, true);
    mFindNavigationBar = CreateStatusToolBar(bars, kFindNavigationBar, mFindNavDialog.get(),
                                             CFindNavDialog::kTemplate, nullptr, 0, window, true);
    if (mFindNavigationBar) {
        if (CXTPControl* savedFinds =
                mFindNavigationBar->GetControls()->FindControl(CControlPopupSavedFinds::kControlId))
            savedFinds->SetFlags(kSavedFindsControlFlags);
        // Keeps the set of controls as first made up, from which Customize Toolbars later fills
        // its navigation category.
        mFindNavigationBar->GetControls()->CreateOriginalControls();
    }
    mPreviewNavigationBar = CreateStatusToolBar(bars, kPreviewNavigationBar, mPreviewNavDialog.get(),
                                                CPreviewNavDialog::kTemplate, nullptr, 0, window, false);
    if (!mBrowseNavigationBar || !mFindNavigationBar || !mPreviewNavigationBar) return -1;

    const bool cloud = false; // the engine's cloud interface is not shown here
    mBrowseNavigationBar->SetImageList(cloud ? 1151 : 1101);
    if (mBrowseStatusBar) mBrowseStatusBar->SetImageList(1103);
    mFindNavigationBar->SetImageList(1105);
    if (mFindStatusBar) mFindStatusBar->SetImageList(1107);
    CXTPCommandBarsOptions& options = *bars.GetCommandBarsOptions();
    options.szIcons = {kBarIconSize, kBarIconSize};
    options.bLargeIcons = true;
    options.bShowExpandButtonAlways = true;

    // The key is published before the load that uses it, and the load comes after the bars are
    // made, so that the saved options, places and shortcuts have bars to apply to.
    sCommandBarStateKey = kCommandBarStateKey;
    LoadCommandBarState(sCommandBarStateKey, false);

    // Which bars show is the status area's choice, mode by mode.
    for (int i = 0; i < bars.GetCount(); ++i) {
        CXTPToolBar* bar = bars.GetAt(i);
        // The saved state just loaded may have made bars visible; this loop overrules it. Bars
        // already hidden are passed over and keep their other settings.
        if (!bar->IsVisible()) continue;
        bar->SetVisible(false);
        bar->SetContextMenuPresent(false);
        bar->SetShowCustomizeButton(false);
    }
    return 0;
}

// Attaches the dialogs to the bar the first time it is wanted, or again when rebuild is set.
// Otherwise the bar comes back untouched, so callers may ask for it freely. A missing bar gives
// null; second may be null for a bar with a single dialog, and its template id is then 0.
CXTPToolBar* OVDocFrameWnd::PrepareNavigationBar(CXTPToolBar* bar, CStatusNavDialog* first,
                                                 CStatusNavDialog* second, bool rebuild) {
    if (!bar) return nullptr;
    const bool haveWindows = first->HasWindow() && (!second || second->HasWindow());
    if (haveWindows && !rebuild) return bar;
    AttachToolbarCustomControls(*bar, first, first->GetTemplateId(), second,
                                second ? second->GetTemplateId() : 0, GetDocWindow());
    bar->DelayLayout();
    bar->OnRecalcLayout();
    return bar;
}

CXTPToolBar* OVDocFrameWnd::GetBrowseNavigationBar(bool rebuild) {
    return PrepareNavigationBar(mBrowseNavigationBar, mBrowseNavDialog.get(), mBrowseQuickFindDialog.get(),
                                rebuild);
}

CXTPToolBar* OVDocFrameWnd::GetFindNavigationBar(bool rebuild) {
    return PrepareNavigationBar(mFindNavigationBar, mFindNavDialog.get(), nullptr, rebuild);
}

CXTPToolBar* OVDocFrameWnd::GetPreviewNavigationBar(bool rebuild) {
    return PrepareNavigationBar(mPreviewNavigationBar, mPreviewNavDialog.get(), nullptr, rebuild);
}

void OVDocFrameWnd::LoadCommandBarState(const char16_t* key, bool silent) {
    if (!mCommandBars || !key) return;
    mCommandBars->LoadOptions(key);
    mCommandBars->LoadBarState(key, silent);
    mCommandBars->LoadShortcuts(key);
}

// Called when a frame is asked to close and when customising ends. As the frames share one key,
// the last to save sets what the next frame loads.
void OVDocFrameWnd::SaveCommandBarState(const char16_t* key) {
    if (!mCommandBars || !key) return;
    mCommandBars->SaveOptions(key);
    mCommandBars->SaveBarState(key, true);
    mCommandBars->SaveShortcuts(key);
}

// TRUE tells the kit that pControl has been filled in. For other ids the request is left as it
// came and FALSE lets the kit make its plain control.
LRESULT OVDocFrameWnd::OnCreateControl(WPARAM, LPARAM lParam) {
    auto* request = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
    if (!request) return FALSE;
    for (const CustomControl& custom : kCustomControls) {
        if (custom.id != request->nID) continue;
        request->pControl = custom.make();
        return TRUE;
    }
    return FALSE;
}

LRESULT OVDocFrameWnd::OnCustomizationEnd(WPARAM, LPARAM) {
    if (mCommandBars) EndStatusToolbarCustomization(*mCommandBars);
    SaveCommandBarState(sCommandBarStateKey);
    return 0;
}

// Customize Toolbars

void OVDocFrameWnd::OnUpdateCustomizeToolbars(CCmdUI* commandUI) {
    const ScriptRuntime* runtime = GetScriptRuntime();
    const bool scriptBusy = runtime && (runtime->IsRunning() || runtime->IsPaused());
    const Quarn::OVWindowModel* model = GetWindowModel();
    commandUI->Enable(!scriptBusy && model && model->IsValidActiveDocWindow());
}

void OVDocFrameWnd::OnCustomizeToolbars() {
    OVDocWindow* window = GetDocWindow();
    if (!mCommandBars || !window) return;
    BeginStatusToolbarCustomization(*mCommandBars);

    CXTPCustomizeSheet sheet(mCommandBars.get(), AfxGetMainWnd());
    std::vector<UINT>& contextMenu = sheet.GetContextMenu();
    // Entries 2 to 7 of the sheet's context menu are removed from the back, so that an erase does
    // not shift those still to go. A menu of six entries loses 5, 4, 3 and 2 and keeps the first
    // two.
    for (int position = 7; position >= 2; --position)
        if (position < static_cast<int>(contextMenu.size()))
            contextMenu.erase(contextMenu.begin() + position);

    struct ModeBars {
        int32_t mode;
        CXTPToolBar* navigation;
        CXTPToolBar* status;
    };
    const ModeBars modeBars[] = {
        {Quarn::DataEntryView::kBrowseMode, mBrowseNavigationBar, mBrowseStatusBar},
        {Quarn::DataEntryView::kFindMode, mFindNavigationBar, mFindStatusBar},
        {Quarn::DataEntryView::kPreviewMode, mPreviewNavigationBar, mPreviewStatusBar},
    };
    // One row at most matches the window's mode; in layout mode none does, and the sheet gets no
    // extra categories.
    for (const ModeBars& bars : modeBars) {
        if (bars.mode != window->GetUserMode() || !bars.navigation || !bars.status) continue;
        CXTPControls* navigation = sheet.GetCommandsPage()->InsertCategory(
            0, XGetResString(kStatusTextGroup, kNavigationCategoryText));
        if (CXTPControls* originals = bars.navigation->GetControls()->GetOriginalControls())
            for (int i = 0; i < originals->GetCount(); ++i)
                navigation->Add(originals->GetAt(i)->Clone());
        CXTPControls* status =
            sheet.GetCommandsPage()->InsertCategory(0, XGetResString(kStatusTextGroup, kStatusCategoryText));
        for (int i = 0; i < bars.status->GetControls()->GetCount(); ++i)
            status->Add(bars.status->GetControls()->GetAt(i)->Clone());
    }

    // While this is set, RecalcLayout refreshes the window's layout and mouse moves leave the
    // cursor alone.
    mCustomizing = true;
    std::vector<HWND> disabled;
    for (XMLWindow* other : XMLWindow::GetWindowList()) {
        // Windows that were already disabled are left off the list, so that the loop after the
        // dialog does not enable what something else had disabled.
        if (other->GetHWND() == m_hWnd || !::IsWindowEnabled(other->GetHWND())) continue;
        ::EnableWindow(other->GetHWND(), FALSE);
        disabled.push_back(other->GetHWND());
    }
    EnterClassicModal();
    sheet.DoModal();
    LeaveClassicModal();
    const ScriptRuntime* runtime = GetScriptRuntime();
    if (!runtime || !runtime->IsPaused())
        for (HWND other : disabled)
            ::EnableWindow(other, TRUE);
    mCustomizing = false;
    SaveCommandBarState(sCommandBarStateKey);
}

BOOL OVDocFrameWnd::OnStatusCommand(UINT id) {
    OVDocWindow* window = GetDocWindow();
    return window && RunStatusCommand(*window, id);
}

void OVDocFrameWnd::OnUpdateStatusCommand(CCmdUI* commandUI) {
    if (OVDocWindow* window = GetDocWindow())
        UpdateStatusCommand(*window, commandUI);
    else
        commandUI->Enable(FALSE);
}

// Closing

void OVDocFrameWnd::RequestClose() {
    // Closing takes two routes: an animated card sets a timer and OnTimer does the rest later,
    // while any other window saves its bars and closes within this call. Both save the bars before
    // the close is requested.
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (model && model->IsCardWindow() && model->PlayCardWindowAnimation()) {
        mTimerId = kCloseCardTimer;
        SetTimer(kCloseCardTimer, kCardTimerInterval);
        return;
    }
    SaveCommandBarState(sCommandBarStateKey);
    CloseThroughApplication();
}

void OVDocFrameWnd::CloseThroughApplication() {
    COVProApp* app = COVProApp::GetApp();
    if (!GetWindowModel() || !app) {
        // A frame without its window has nothing to ask: it just goes.
        DestroyWindow();
        return;
    }
    app->RequestCloseWindow(GetXMLWindow());
}

void OVDocFrameWnd::OnClose() {
    if (PostponeCloseUnderDialogs(GetSafeHwnd())) return;
    RequestClose();
}

void OVDocFrameWnd::OnTimer(UINT_PTR id) {
    if (id != kShowCardTimer && id != kCloseCardTimer) {
        Default();
        return;
    }
    // A Windows timer repeats until it is killed. Ending it first makes the work below run once,
    // even if that work handles messages before it returns.
    KillTimer(id);
    mTimerId = 0;
    if (id == kShowCardTimer) {
        ShowCardWindowAnimated();
        ReleaseHeldScript();
        return;
    }
    SaveCommandBarState(sCommandBarStateKey);
    CloseThroughApplication();
}

// Keeps the earlier picture when there is no view or nothing could be drawn, so a fade can still
// use the last one that succeeded.
void OVDocFrameWnd::CaptureContent() {
    TopLevelViewWin32* view = mHostView ? mHostView->GetTopLevelView() : nullptr;
    if (!view) return;
    // Drawn by the raster backend at one pixel to the unit: the picture has the views' size.
    if (IImage::Ptr picture = CreateImageFromViews(view, view->GetBounds(), 1)) mCapture = std::move(picture);
}

// Shows the card under a fading picture: the content is captured, the views are hidden, the frame
// is put in place, and the fade window covers it and begins its fade. The remaining steps of the
// fade run on its timer after this call has returned.
void OVDocFrameWnd::ShowCardWindowAnimated() {
    OVDocWindow* window = GetDocWindow();
    if (!window || !window->IsCardWindow() || !window->PlayCardWindowAnimation()) {
        // Not animated: the views show at once.
        if (mHostView && mHostView->GetSafeHwnd() && !mHostView->IsWindowVisible())
            mHostView->ShowWindow(SW_SHOW);
        return;
    }
    // A picture left from an earlier capture is used again here, while HideCardWindowAnimated asks
    // for a new one.
    if (!mCapture) CaptureContent();
    if (mHostView && mHostView->GetSafeHwnd() && mHostView->IsWindowVisible()) mHostView->ShowWindow(SW_HIDE);
    const RECT card = UnitsToPixels(window->GetCardFrameRect());
    ::SetWindowPos(GetSafeHwnd(), nullptr, card.left, card.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!mFadeWindow) {
        // The fade window is a child, so the frame's screen rectangle is turned into client
        // coordinates; its two corners are mapped as two points.
        RECT frame{};
        ::GetWindowRect(GetSafeHwnd(), &frame);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&frame), 2);
        mFadeWindow = std::make_unique<CFadeAnimationWnd>(*this, true, ::GetSysColor(kButtonFaceColour), false, false);
        // If the fade window cannot be made, the views hidden above are shown again, so the card
        // appears without a fade.
        if (!mFadeWindow->Create(frame, this, kFadeWindowId)) {
            mFadeWindow.reset();
            if (mHostView && mHostView->GetSafeHwnd()) mHostView->ShowWindow(SW_SHOW);
            return;
        }
    }
    ::SetWindowPos(mFadeWindow->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    mFadeWindow->ShowWindow(SW_SHOW);
    mFadeWindow->SetBitmap(mCapture);
    mFadeWindow->FadeIn(kCardFadeMs);
}

// Needs the fade window that showing the card made; a card shown without one skips the fade. The
// picture is captured while the views still stand, then laid over them before they are hidden, so
// that the bare frame does not show between.
void OVDocFrameWnd::HideCardWindowAnimated() {
    if (!mFadeWindow) return;
    CaptureContent();
    mFadeWindow->SetBitmap(mCapture);
    mFadeWindow->ShowWindow(SW_SHOW);
    ::SetWindowPos(mFadeWindow->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (mHostView && mHostView->GetSafeHwnd()) mHostView->ShowWindow(SW_HIDE);
    // The wait matters: the fade window is destroyed on the next line and must have finished its
    // steps by then.
    mFadeWindow->FadeOut(kCardFadeMs, true);
    mFadeWindow.reset();
}

void OVDocFrameWnd::CreateCardCloseButton() {
    TopLevelViewWin32* view = mHostView ? mHostView->GetTopLevelView() : nullptr;
    if (!view) return;
    auto* button = new CardWindowCloseButtonView(*this);
    Viewkit::AutoReleaseView(button);
    button->SetFrame(CardWindowCloseButtonView::kFrame);
    view->AddChild(button);
}

// The flag is cleared before the runtime is called, so a second call, or one made from inside the
// resume, does nothing. The run loop is resumed just when it is still suspended, as something else
// may have resumed it already.
void OVDocFrameWnd::ReleaseHeldScript() {
    if (!std::exchange(mHoldsScript, false)) return;
    if (ScriptRuntime* runtime = GetScriptRuntime(); runtime && runtime->IsRunLoopSuspended())
        runtime->ResumeRunLoop();
}

void OVDocFrameWnd::OnDestroy() {
    // A card gone before it showed lets its script go on all the same.
    if (mHoldsScript) {
        KillTimer(kShowCardTimer);
        ReleaseHeldScript();
    }
    // The document window is told while it can still be found: GetDocWindow gives null once
    // mDetached is set. The base class comes last, so whatever it sets off already finds the frame
    // detached.
    if (OVDocWindow* window = GetDocWindow()) window->DetachPlatformWindow();
    mDetached = true;
    XMDIWindow::OnDestroy();
}

// Geometry

LRESULT OVDocFrameWnd::OnSizeMessage(WPARAM type, LPARAM lParam) {
    // Resized while the user moves or sizes the main frame: the end of that
    // move runs the front window's trigger.
    if (COVMainFrame* main = MainFrame(); main && main->GetSizeMoveState() == SizeMoveState::kMoving)
        main->SetSizeMoveState(SizeMoveState::kDocumentResized);
    OVDocWindow* window = GetDocWindow();
    if (window) window->IndicateNotIdle();
    const bool shown = ::IsWindowVisible(GetSafeHwnd());
    if (shown && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && mSizeBox && mSizeBox->GetSafeHwnd()) {
        // The size box keeps to the bottom-right corner, and drags only a
        // restored window that may be resized.
        RECT client{};
        GetClientRect(&client);
        RECT box{};
        ::GetWindowRect(mSizeBox->GetSafeHwnd(), &box);
        const int side = box.right - box.left;
        ::MoveWindow(mSizeBox->GetSafeHwnd(), client.right - side, client.bottom - side, side, side, TRUE);
        const Quarn::OVWindowModel* model = GetWindowModel();
        ::EnableWindow(mSizeBox->GetSafeHwnd(), type == SIZE_RESTORED && model &&
                                                   model->HasStyle(kResizableStyle) && !IsKioskModeOn());
    }
    const LRESULT result = Default();
    // The host fills the client area until the bars above it take their share.
    if (mHostView && mHostView->GetSafeHwnd())
        ::MoveWindow(mHostView->GetSafeHwnd(), 0, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF),
                     TRUE);
    // Told once the views have the new size, so that the field being entered
    // is placed where its object now lies.
    if (window && shown && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)) window->FrameResized();
    // The model's own minimise and show move the frame again; those sizes are theirs.
    static bool sTellingModel = false;
    // One guard serves all frames, so a size caused by this call in another frame is not reported
    // either. The struct clears it again however the block is left.
    if (Quarn::OVWindowModel* model = GetWindowModel(); model && !sTellingModel) {
        const struct Telling {
            Telling() { sTellingModel = true; }
            ~Telling() { sTellingModel = false; }
        } telling;
        if (type == SIZE_MINIMIZED) {
            if (!model->IsMinimized()) model->MinimizeWindow();
        } else if (model->IsMinimized()) {
            model->ShowWindow();
        }
    }
    return result;
}

// Half of what the client area lacks in width: a window 816 wide with a client area of 800 has
// borders of 8.
int OVDocFrameWnd::GetFrameBorderWidth() const {
    RECT window{};
    RECT client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    return (Width(window) - Width(client)) / 2;
}

// Takes the side border as the height of the bottom one too: a window 639 high with a client area
// of 600 and a border of 8 leaves 31 for the caption.
int OVDocFrameWnd::GetFrameCaptionHeight() const {
    RECT window{};
    RECT client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    return Height(window) - Height(client) - GetFrameBorderWidth();
}

// Measures from the host's lower edge to the client's, after moving that edge from screen to
// client coordinates. A client height of 600 with the host ending at 570 gives 30; a host reaching
// past the edge gives 0.
int OVDocFrameWnd::GetBottomBarHeight() const {
    if (!mHostView || !mHostView->GetSafeHwnd()) return 0;
    RECT client{};
    RECT content{};
    GetClientRect(&client);
    ::GetWindowRect(mHostView->GetSafeHwnd(), &content);
    POINT bottom{0, content.bottom};
    ::MapWindowPoints(nullptr, GetSafeHwnd(), &bottom, 1);
    return std::max(0, int(client.bottom - bottom.y));
}

int OVDocFrameWnd::GetContentTopInset() const {
    // The window's content is what the view host shows; the bars lie above it.
    RECT client{};
    RECT content{};
    GetClientRect(&client);
    if (mHostView && mHostView->GetSafeHwnd()) mHostView->GetClientRect(&content);
    return Height(client) - Height(content);
}

bool OVDocFrameWnd::GetAppDataFolder(std::u16string& path) {
    path = Quarn::unistring::FromUTF8(
        Quarn::Directory::GetDirectory(Quarn::Directory::kUserData).GetPlatformFormat());
    return true;
}

// Clears the low byte inside the indexed block: 0x8123 becomes 0x8100, so 256 neighbouring
// commands share one prompt. Ids outside 0x8000 to 0xBFFF stay as they are.
UINT OVDocFrameWnd::PromptCommandId(UINT id) {
    return id >= kFirstIndexedCommand && id <= kLastIndexedCommand ? (id & ~0xFFu) : id;
}

// The part before the first line break is the prompt; with no break, find gives npos and the whole
// string is taken.
void OVDocFrameWnd::GetMessageString(UINT id, std::u16string& message) const {
    const Quarn::unistring text = XLoadString(PromptCommandId(id));
    message = text.substr(0, text.find(u'\n'));
}

// Overridden frame operations

BOOL OVDocFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd) {
    if (!XMDIWindow::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd)) return FALSE;
    // The bars' shortcuts replace the frame's own table once they hold one.
    if (mCommandBars && mCommandBars->GetShortcutManager()->GetOriginalAccelerator()) m_hAccelTable = nullptr;
    return TRUE;
}

BOOL OVDocFrameWnd::PreTranslateMessage(MSG* message) {
    // Typing in an edit of the bars is the edit's: only Tab, Enter and Escape
    // keep their meaning for the frame.
    if (message->message >= WM_KEYDOWN && message->message <= WM_SYSDEADCHAR) {
        // For the character messages in this range wParam is a character, not a key, but Tab,
        // Enter and Escape have the same codes in both: 9, 13 and 27.
        const WPARAM key = message->wParam;
        const bool frameKey = key == WPARAM(VK_TAB) || key == WPARAM(VK_RETURN) || key == WPARAM(VK_ESCAPE);
        const HWND focus = ::GetFocus();
        // The return comes before the accelerators are tried, so a shortcut cannot take a key away
        // from the edit.
        if (!frameKey && focus && ::IsChild(GetSafeHwnd(), focus) &&
            GetDialogItemKind(focus) == Quarn::DialogItemKind::kEdit)
            return FALSE;
    }
    if (mAccelerators && mAccelerators->Translate(GetSafeHwnd(), *message)) return TRUE;
    return XMDIWindow::PreTranslateMessage(message);
}

LRESULT OVDocFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The keyboard given to the frame (a status bar done with it) belongs to
    // the views, where the field being edited takes it.
    if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && mHostView && mHostView->GetSafeHwnd()) {
        // The host hears of both gain and loss, with the other window's handle. On a gain the
        // focus moves on to it and the message ends here; a loss continues to the tests below.
        mHostView->NoteFrameFocusChange(message == WM_SETFOCUS, reinterpret_cast<HWND>(wParam));
        if (message == WM_SETFOCUS) {
            ::SetFocus(mHostView->GetSafeHwnd());
            return 0;
        }
    }
    if (message == GetReconvertMessage()) return OnImeReconvert(wParam, lParam);
    LRESULT result = 0;
    // The bars see the remaining messages before the message map does; when they take one, the
    // map's handler does not run.
    if (mCommandBars && mCommandBars->OnFrameWndMsg(message, wParam, lParam, &result)) return result;
    return XMDIWindow::WindowProc(message, wParam, lParam);
}

void OVDocFrameWnd::OnSetPreviewMode(BOOL preview) {
    if (mCommandBars) mCommandBars->OnSetPreviewMode(preview);
}

void OVDocFrameWnd::RecalcLayout() {
    if (!mCustomizing) return;
    if (OVDocWindow* window = GetDocWindow()) window->RefreshWindowLayout();
}

// Activation, stacking and the size trigger

UINT OVDocFrameWnd::GetLastSysCommand() {
    return sLastSysCommand;
}

bool OVDocFrameWnd::IsScriptPausedElsewhere() const {
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    if (!runtime || !runtime->IsPaused()) return false;
    const Quarn::OVWindowModel* paused = runtime->GetPausedWindow();
    const Quarn::OVWindowModel* model = GetWindowModel();
    return paused && model && paused != model;
}

// Gives null when this frame is itself the pending one, since it would otherwise give way to
// itself and could not become active.
HWND OVDocFrameWnd::PendingActivationWindow() const {
    const COVMainFrame* main = MainFrame();
    const HWND pending = main ? main->GetPendingActivationWindow() : nullptr;
    return pending != GetSafeHwnd() ? pending : nullptr;
}

void OVDocFrameWnd::ActivatePendingWindow(HWND pending) {
    const auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (main && main->m_hWndMDIClient)
        ::SendMessageW(main->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pending), 0);
}

// The gate that activation, restacking and position changes pass first. With notify set, asking
// also acts: the pending frame is activated within the call, so messages for other frames can
// arrive before it returns.
bool OVDocFrameWnd::CanActivateFrame(bool notify) {
    // The frame the program means to activate first goes before this one,
    // unless this one fills the client area.
    if (const HWND pending = PendingActivationWindow()) {
        if (notify) ActivatePendingWindow(pending);
        if (!::IsZoomed(GetSafeHwnd())) return false;
    }
    return !IsScriptPausedElsewhere();
}

bool OVDocFrameWnd::IsCoveredByChildCard() const {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const Quarn::OVWindowModel* card = model ? model->GetChildCardWindow() : nullptr;
    return card && GetFrontWindowModel() == card;
}

void OVDocFrameWnd::ActivateWindowFrame(Quarn::OVWindowModel& model) {
    const HWND frame = GetPlatformWindowOf(&model);
    const auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame || !main || !main->m_hWndMDIClient) return;
    ::ShowWindow(frame, SW_SHOW);
    ::SendMessageW(main->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
}

LRESULT OVDocFrameWnd::OnChildActivate(WPARAM, LPARAM) {
    // The swallow flag is set by OnWindowPosChanging for a click made while a script runs in
    // another window. It is good for one activation and is cleared on the refusal path, whichever
    // of the two tests refused.
    if (mSwallowNextActivate || !CanActivateFrame(true)) {
        mSwallowNextActivate = 0;
        return 0;
    }
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (model && !model->IsValidActiveDocWindow()) return 0;
    const LRESULT result = Default();
    // After a close command the follow-up messages are posted, so that they run when the present
    // activation is over. The first names no deactivated window and this frame as the activated
    // one, which is how OnMDIActivate then reads it.
    if (sLastSysCommand == SC_CLOSE) {
        if (::IsIconic(GetSafeHwnd())) PostMessage(WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(GetSafeHwnd()));
        PostMessage(WM_NCACTIVATE, TRUE, 0);
    }
    return result;
}

LRESULT OVDocFrameWnd::OnNcActivate(WPARAM, LPARAM) {
    if (const HWND pending = PendingActivationWindow()) {
        ActivatePendingWindow(pending);
        return FALSE;
    }
    Default();
    return TRUE;
}

LRESULT OVDocFrameWnd::OnMDIActivate(WPARAM wParam, LPARAM lParam) {
    if (!CanActivateFrame(true)) return 0;
    // The MDI client sends this message to both children, so the same handler serves the losing
    // side, whose handle is in wParam, and the winning side, whose handle is in lParam.
    const HWND deactivated = reinterpret_cast<HWND>(wParam);
    const HWND activated = reinterpret_cast<HWND>(lParam);
    const HWND self = GetSafeHwnd();
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    // While truly paused, the paused window may not lose its activation, and a frame losing its
    // own may not pass it to a window other than the paused one. Returning 0 skips the default
    // handling.
    if (runtime && runtime->IsTrulyPaused()) {
        Quarn::OVWindowModel* paused = runtime->GetPausedWindow();
        if ((deactivated && WindowModelFromHWND(deactivated) == paused) ||
            (activated && activated != self && WindowModelFromHWND(activated) != paused && paused))
            return 0;
    }
    OVDocWindow* window = GetDocWindow();
    const bool activating = activated == self;
    const bool deactivating = deactivated == self && !activating;
    // A window showing a card hands its activation to the card, and the card
    // keeps it against its own parent.
    if (window && activating) {
        if (Quarn::OVWindowModel* card = window->GetChildCardWindow()) {
            ActivateWindowFrame(*card);
            return 0;
        }
    }
    if (window && deactivating && window->IsCardWindow() && activated &&
        WindowModelFromHWND(activated) == window->GetCardWindowParent()) {
        ActivateWindowFrame(*window);
        return 0;
    }
    if (deactivated && WindowModelFromHWND(deactivated))
        if (COVMainFrame* main = MainFrame()) main->SetLastActiveDocWindow(deactivated);
    if (window && !window->HasStyle(kClosableStyle))
        ::EnableMenuItem(::GetSystemMenu(self, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // What the user was entering is finished before the other window takes over. The kind is read
    // a second time since leaving one state may change it.
    if (window && deactivating) {
        if (Quarn::ActiveObjectBase* active = window->GetActiveObject()) {
            if (active->GetKind() == kActiveObjectNonDataEntry) (void)active->ExitNonDataEntry();
            if (active->GetKind() == kActiveObjectFinishesInput) active->FinishInput();
        }
    }
    // Activating what may not be active brings the document-modal window back.
    const Quarn::OVWindowModel* activatedModel = activated ? WindowModelFromHWND(activated) : nullptr;
    // No activated window, as when the last one closes, lands here as well. A modal window does
    // not call itself back.
    if (!activatedModel || !activatedModel->IsValidActiveDocWindow()) {
        Quarn::OVWindowModel* modal = GetDocumentModalWindow();
        if (modal && modal != window)
            if (const HWND modalFrame = GetPlatformWindowOf(modal)) ShowAndActivateWindow(modalFrame, false);
        return 0;
    }
    if (window && ::IsWindowVisible(self)) {
        static_cast<OVDocWindowProxy*>(window)->OnActivate(activating);
        const Quarn::ActiveObjectBase* active = window->GetActiveObject();
        // The keyboard goes to the frame, and WindowProc passes it on to the views. An active
        // object of the external kind keeps the keyboard where it is.
        if (activating && (!active || active->GetKind() != kActiveObjectExternal)) ::SetFocus(self);
        // When the deactivated window is this frame too, it was in front already and is not
        // reported as brought forward.
        if (activating && deactivated != self) window->OnBroughtToFront();
    }
    return Default();
}

LRESULT OVDocFrameWnd::OnMouseActivate(WPARAM, LPARAM) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (model && !model->IsValidActiveDocWindow()) return MA_NOACTIVATE;
    // The click that ends typing in the bars just takes the keyboard back to the views: it is
    // eaten so that it does not also press what lies under it.
    if (mBarEditHasFocus) {
        ::SetFocus(GetSafeHwnd());
        return MA_ACTIVATEANDEAT;
    }
    // The card in front of this window takes the click's keyboard.
    if (Quarn::OVWindowModel* card = model ? model->GetChildCardWindow() : nullptr) {
        if (const HWND cardFrame = GetPlatformWindowOf(card)) ::SetFocus(cardFrame);
        return MA_NOACTIVATE;
    }
    return Default();
}

LRESULT OVDocFrameWnd::OnNcLButtonDown(WPARAM hit, LPARAM) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (model && (!model->IsValidActiveDocWindow() || IsCoveredByChildCard())) return 0;
    // Set by a press on the system menu and cleared when a later hit test ends on the client area.
    if (hit == HTSYSMENU || hit == HTMENU) mSysMenuClick = 1;
    if (LRESULT(hit) == HTMINBUTTON && model && !model->HasStyle(kMinimizableStyle)) return 0;
    Default();
    return TRUE;
}

LRESULT OVDocFrameWnd::OnNcLButtonDblClk(WPARAM hit, LPARAM) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (model && model->GetChildCardWindow()) return 0;
    if (hit == HTSYSMENU || hit == HTMENU) mSysMenuClick = 1;
    return Default();
}

LRESULT OVDocFrameWnd::OnNcHitTest(WPARAM, LPARAM lParam) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    if (PendingActivationWindow() || IsScriptPausedElsewhere()) return HTNOWHERE;
    // A classic modal dialog holds every click, and a click elsewhere brings the program forward.
    if (GetClassicModalDepth() > 0) {
        if (IsLeftButtonDown())
            if (CWnd* main = AfxGetMainWnd()) main->BringWindowToTop();
        return HTERROR;
    }
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    // The rest of a click that just activated the front window is not this frame's.
    if (auto* frontWindow = dynamic_cast<OVDocWindow*>(front); frontWindow && !IsLeftButtonDown()) {
        RECT frontRect{};
        // Screen coordinates are signed: on a monitor left of the main one 0xFFF6 means -10, which
        // the casts keep.
        const POINT point{int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)),
                          int16_t(uint16_t((uint32_t(lParam) >> 16) & 0xFFFF))};
        const bool outside = !::GetWindowRect(frontWindow->GetPlatformWindow(), &frontRect) ||
                             point.x < frontRect.left || point.x >= frontRect.right || point.y < frontRect.top ||
                             point.y >= frontRect.bottom;
        // Unsigned subtraction stays right when the tick count wraps to 0. After a click at 1000,
        // a test at 1059 is refused and one at 1060 is not.
        if (outside && ::GetTickCount() - sLastClickActivation < kClickActivationTicks) return HTNOWHERE;
    }
    const Quarn::OVWindowModel* modal = GetDocumentModalWindow();
    const bool mayTakeInput = (!modal || modal == model) && model && !IsCoveredByChildCard();
    if (IsScriptRunning() || IsScriptPaused() || !mayTakeInput) {
        const ScriptRuntime* runtime = ::GetScriptRuntime();
        const bool scriptWindow = runtime && model && (runtime->GetPausedWindow() == model || front == model);
        // During a script, the window it is paused in, the front window and the document-modal one
        // still answer hits while they are visible and may take input, but their minimise button
        // does not.
        if (::IsWindowVisible(GetSafeHwnd()) && mayTakeInput && (modal == model || scriptWindow)) {
            const LRESULT hit = Default();
            return hit == HTMINBUTTON ? HTNOWHERE : hit;
        }
        // A refused press still closes the front window's drop-down.
        if (IsLeftButtonDown() || ::GetKeyState(VK_RBUTTON) < 0 || ::GetKeyState(VK_MBUTTON) < 0)
            CloseFrontWindowPopup(0);
        return HTNOWHERE;
    }
    LRESULT hit = Default();
    if (IsLeftButtonDown() && front) {
        if (!::GetFocus()) ::SetFocus(GetSafeHwnd());
        if (front != model && HasModelessDialog()) hit = HTNOWHERE;
        sLastClickActivation = ::GetTickCount();
    } else if (hit == HTMINBUTTON && front && !front->HasStyle(kMinimizableStyle)) {
        hit = HTNOWHERE;
    }
    if (hit == HTCLIENT) mSysMenuClick = 0;
    return hit;
}

LRESULT OVDocFrameWnd::OnWindowPosChanging(WPARAM, LPARAM lParam) {
    auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
    if (!position) return Default();
    // Adding SWP_NOZORDER lets a move or resize go on while the frame keeps its place in the
    // stack.
    if (!CanActivateFrame(true)) {
        position->flags |= SWP_NOZORDER;
        return 0;
    }
    // A click on this window while a script runs in another must not bring it
    // forward; its activation that follows is swallowed.
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    const Quarn::OVWindowModel* model = GetWindowModel();
    // The waiting click is what tells the user's attempt from a change of order made by the script
    // itself, which goes on to the tests below.
    if (runtime && runtime->IsRunning() && model && GetFrontWindowModel() != model &&
        HasWaitingClickFor(GetSafeHwnd())) {
        mSwallowNextActivate = 1;
        position->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
    }
    if (OVDocWindow* window = GetDocWindow()) {
        window->IndicateNotIdle();
        // A one-shot pass: code that restacks this frame sets mZOrderByCode just before
        // SetWindowPos, and the position change it causes uses it up here. Without it the test
        // below could refuse the program's own restacking.
        if (mZOrderByCode) {
            mZOrderByCode = 0;
        } else if (::IsWindowVisible(GetSafeHwnd()) && (!model->IsValidActiveDocWindow() || IsScriptPausedElsewhere())) {
            position->flags |= SWP_NOZORDER;
        }
    }
    return Default();
}

// Runs after a change of stacking. For a window that does not float, the walk goes down from it
// and stops at the first plain document window, at a window without a model, or at the bottom.
void OVDocFrameWnd::KeepBelowFloatingWindows() {
    OVDocWindow* window = GetDocWindow();
    if (!window) return;
    const HWND self = GetSafeHwnd();
    if (!window->IsFloatingWindow()) {
        // Floating and dialog-style windows of other document windows stay above
        // this one: the run of them just below it goes above it.
        HWND lastFloating = nullptr;
        HWND lastDialog = nullptr;
        for (HWND w = ::GetWindow(self, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            const Quarn::OVWindowModel* other = WindowModelFromHWND(w);
            if (!other || other == window) break;
            if (other->IsDialogWindow())
                lastDialog = w;
            else if (other->IsFloatingWindow())
                lastFloating = w;
            else
                break;
        }
        // SetWindowPos puts this window right below the one named. With two floating windows F1
        // and F2 and a plain one P, the order this, F1, F2, P becomes F1, F2, this, P. A
        // dialog-style window goes below floating ones and leaves its own kind alone.
        const HWND behind = !window->IsDialogWindow() && lastDialog ? lastDialog : lastFloating;
        if (behind) {
            mZOrderByCode = 1;
            ::SetWindowPos(self, behind, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            CloseFrontWindowPopup(0);
        }
        return;
    }
    // A floating window under one that is not comes back to the top.
    for (HWND w = ::GetWindow(self, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
        const Quarn::OVWindowModel* other = WindowModelFromHWND(w);
        if (other && !other->IsFloatingWindow()) {
            mZOrderByCode = 1;
            ::SetWindowPos(self, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        }
    }
}

// Both halves act just when the neighbour is the wrong one. Since SetWindowPos sends position
// changes to the frame it moves, which can lead back here, that test is what lets the restacking
// come to an end.
void OVDocFrameWnd::KeepCardStacking() {
    const OVDocWindow* window = GetDocWindow();
    if (!window) return;
    const HWND self = GetSafeHwnd();
    constexpr UINT kRestackOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // A card stands right above the window it belongs to, wherever either goes.
    if (const HWND card = GetPlatformWindowOf(window->GetChildCardWindow())) {
        const HWND above = ::GetWindow(self, GW_HWNDPREV);
        // The card goes behind whatever now lies above this window, which is the place right above
        // it; with nothing above, it goes to the top.
        if (above != card) ::SetWindowPos(card, above ? above : HWND_TOP, 0, 0, 0, 0, kRestackOnly);
    }
    if (const HWND parent = GetPlatformWindowOf(window->GetCardWindowParent());
        parent && ::GetWindow(self, GW_HWNDNEXT) != parent) {
        // The parent frame gets the one-shot pass because it is the one being moved, and its own
        // OnWindowPosChanging would otherwise check the change.
        if (auto* parentFrame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(parent)))
            parentFrame->mZOrderByCode = 1;
        ::SetWindowPos(parent, self, 0, 0, 0, 0, kRestackOnly);
    }
}

void OVDocFrameWnd::FireSizeTrigger() {
    if (Quarn::OVWindowModel* model = GetWindowModel()) model->CallScriptTrigger(kSizeTrigger, kSizeTriggerFlags);
}

LRESULT OVDocFrameWnd::OnWindowPosChanged(WPARAM, LPARAM lParam) {
    if (!CanActivateFrame(true)) return 0;
    const LRESULT result = Default();
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    OVDocWindow* window = GetDocWindow();
    if (window) window->IndicateNotIdle();
    if (!position) return result;
    // A report flagged as leaving the size alone counts as such once a size has been recorded;
    // until then it is treated like one that brings a size.
    const bool keepsSize = (position->flags & SWP_NOSIZE) && mLastFrameWidth && mLastFrameHeight;
    // With no layout yet, the size is noted but no trigger runs, so the first size of a new window
    // is not taken for a change.
    if (!window || !window->GetLayout()) {
        if (!keepsSize) {
            mLastFrameWidth = position->cx;
            mLastFrameHeight = position->cy;
        }
        return result;
    }
    window->RepositionActiveEditing();
    if (!(position->flags & SWP_NOZORDER)) {
        KeepBelowFloatingWindows();
        KeepCardStacking();
    }
    if (position->cx == mLastFrameWidth && position->cy == mLastFrameHeight) return result;
    // A minimised frame's size is not recorded. A window of 800 by 600 that is minimised and then
    // restored to that size therefore equals the last size and runs no trigger.
    if (::IsIconic(GetSafeHwnd()) || keepsSize) return result;
    // A drag of the border runs the trigger once, when the drag ends.
    COVMainFrame* main = MainFrame();
    if (main && main->GetSizeMoveState() != SizeMoveState::kIdle)
        main->SetSizeMoveState(SizeMoveState::kDocumentResized);
    else
        FireSizeTrigger();
    // Recorded for the deferred case too; the main frame's state, not these numbers, tells
    // OnExitSizeMove that a trigger is due.
    mLastFrameWidth = position->cx;
    mLastFrameHeight = position->cy;
    return result;
}

LRESULT OVDocFrameWnd::OnMoveMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (::IsWindowVisible(GetSafeHwnd()))
        if (OVDocWindow* window = GetDocWindow()) window->NoteWindowMoved();
    return result;
}

// Dragging a document frame uses the main frame's state as well, so OnWindowPosChanged defers the
// trigger for this drag in the same way.
LRESULT OVDocFrameWnd::OnEnterSizeMove(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (COVMainFrame* main = MainFrame()) main->SetSizeMoveState(SizeMoveState::kMoving);
    return result;
}

LRESULT OVDocFrameWnd::OnExitSizeMove(WPARAM, LPARAM) {
    const LRESULT result = Default();
    COVMainFrame* main = MainFrame();
    if (!main) return result;
    const bool resized = main->GetSizeMoveState() == SizeMoveState::kDocumentResized;
    // The state goes back to idle before the trigger runs, so that a resize made by the trigger's
    // own script is taken as a new change and not as part of the drag.
    main->SetSizeMoveState(SizeMoveState::kIdle);
    if (resized) FireSizeTrigger();
    return result;
}

LRESULT OVDocFrameWnd::OnGetMinMaxInfo(WPARAM, LPARAM) {
    BOOL maximized = FALSE;
    const CMDIFrameWnd* mdiFrame = GetMDIFrame();
    const CMDIChildWnd* active = mdiFrame ? mdiFrame->MDIGetActive(&maximized) : nullptr;
    // The size command is forgotten once the button is up, as its drag is then over; while this
    // frame is the maximised active child it is kept.
    if ((active != this || !maximized) && sLastSysCommand == SC_SIZE && !IsLeftButtonDown()) sLastSysCommand = 0;
    return Default();
}

LRESULT OVDocFrameWnd::OnQueryOpen(WPARAM, LPARAM) {
    if (XMLWindow* record = GetXMLWindow()) record->ShowWindow();
    return Default();
}

// System commands

LRESULT OVDocFrameWnd::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    // The system uses the low four bits for itself: a border drag that arrives as 0xF002 is
    // SC_SIZE, 0xF000.
    const UINT command = UINT(wParam) & 0xFFF0;
    sLastSysCommand = command;
    CloseFrontWindowPopup(0);
    const Quarn::OVWindowModel* model = GetWindowModel();
    const auto has = [model](uint32_t style) { return model && model->HasStyle(style); };
    const bool scriptBusy = IsScriptRunning() || IsScriptPaused();
    const auto refuse = [] {
        XSound::SysBeep(1);
        return LRESULT(0);
    };
    switch (command) {
    case SC_MINIMIZE:
        if (HasModelessDialog() || IsScriptPaused() || !has(kMinimizableStyle)) return refuse();
        break;
    case SC_MAXIMIZE:
        if (!has(kMaximizableStyle)) return refuse();
        break;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
        if (HasModelessDialog() || scriptBusy) return refuse();
        break;
    case SC_CLOSE: {
        const ScriptRuntime* runtime = ::GetScriptRuntime();
        if ((runtime && runtime->IsTriggerAutoPaused()) || !has(kClosableStyle)) return refuse();
        // A custom menu may replace Close with an action of its own; the frame's close is then not
        // carried out here.
        if (CustomMenuManager::Instance().ExecuteOverride(GetWindowModel(), kCloseCommand)) return 0;
        break;
    }
    default:
        break;
    }
    const HWND self = GetSafeHwnd();
    const bool kiosk = IsKioskModeOn();
    if (command == SC_RESTORE) {
        // The record is shown before the default restore. A window that is neither an icon nor
        // allowed to be maximised has nothing to restore, so it skips the default.
        if (XMLWindow* record = GetXMLWindow()) record->ShowWindow();
        if (kiosk) ShowWindow(SW_SHOW);
        if (!::IsIconic(self) && !has(kMaximizableStyle)) return 0;
    } else if (command == SC_MINIMIZE && kiosk) {
        // In kiosk mode the frame is hidden in place of turning into an icon; a later command that
        // reaches the hidden frame shows it again.
        ShowWindow(SW_HIDE);
        return 0;
    } else if (kiosk && !::IsWindowVisible(self)) {
        ShowWindow(SW_SHOW);
    }
    // Sent, not posted: the restore is handled before the default handling minimises the frame.
    if (command == SC_MINIMIZE && ::IsZoomed(self)) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    if (command == SC_NEXTWINDOW && ActivateNextDocumentWindow()) return 0;
    if (command == SC_PREVWINDOW && ActivatePreviousDocumentWindow()) return 0;
    const bool stillHere = ::IsWindow(self);
    const LRESULT result = stillHere ? Default() : 0;
    (void)lParam;
    if (command == SC_MINIMIZE && ::IsWindow(self)) PostMessage(WM_COMMAND, kArrangeIconsCommand, 0);
    return result;
}

// False means nothing was done and the default may act. This window is put behind its like, then
// the topmost visible document window is selected. With plain windows A, B, C from the top and A
// leaving, the order is B, C, A and B is selected.
bool OVDocFrameWnd::ActivateNextDocumentWindow() {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const HWND self = GetSafeHwnd();
    if (!model || ::IsZoomed(self) || ::IsIconic(self)) return false;
    if (model->IsFloatingWindow()) {
        HWND lowestFloating = nullptr;
        // The floating windows at the top form one run, and this window goes below the lowest of
        // them. When it is that lowest one itself, there is nothing to cycle.
        for (HWND w = ::GetWindow(self, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            const Quarn::OVWindowModel* other = WindowModelFromHWND(w);
            if (!other || !other->IsFloatingWindow()) break;
            lowestFloating = w;
        }
        if (!lowestFloating || lowestFloating == self) return false;
        mZOrderByCode = 1;
        ::SetWindowPos(self, lowestFloating, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        if (!model->HasStyle(kCyclingStyle)) return false;
        if (model->GetChildCardWindow()) mZOrderByCode = 1;
        mZOrderByCode = 1;
        ::SetWindowPos(self, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (HWND w = ::GetWindow(self, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (!WindowModelFromHWND(w) || !::IsWindowVisible(w)) continue;
        if (w != self)
            if (XMLWindow* record = XMLWindow::GetWindowPtr(w)) record->SelectWindow();
        break;
    }
    return true;
}

// Picks the lowest visible document window and selects it: with A, B, C from the top, that is C.
// If that window may not take part in cycling nothing moves, yet the answer is true, which keeps
// the default handling from switching.
bool OVDocFrameWnd::ActivatePreviousDocumentWindow() {
    const HWND self = GetSafeHwnd();
    HWND lowest = nullptr;
    for (HWND w = ::GetWindow(self, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (WindowModelFromHWND(w) && ::IsWindowVisible(w)) lowest = w;
    if (!lowest) return false;
    const Quarn::OVWindowModel* model = WindowModelFromHWND(lowest);
    if (!model->IsFloatingWindow() && !model->HasStyle(kCyclingStyle)) return true;
    mZOrderByCode = 1;
    ::SetWindowPos(self, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (XMLWindow* record = XMLWindow::GetWindowPtr(lowest)) record->SelectWindow();
    return true;
}

void OVDocFrameWnd::PrepareSystemMenu(HMENU menu) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const HWND self = GetSafeHwnd();
    const auto enable = [menu](UINT command, bool on) {
        ::EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    if (IsScriptRunning()) {
        enable(SC_NEXTWINDOW, false);
    } else if (IsScriptPaused()) {
        enable(SC_MINIMIZE, false);
        enable(SC_NEXTWINDOW, false);
    } else {
        enable(SC_NEXTWINDOW, !(model && model->IsDialogWindow()));
        if (!::IsIconic(self)) {
            if (model) {
                enable(SC_MAXIMIZE, model->HasStyle(kMaximizableStyle));
                enable(SC_MINIMIZE, model->HasStyle(kMinimizableStyle));
                enable(SC_CLOSE, model->HasStyle(kClosableStyle));
            } else {
                enable(SC_MINIMIZE, true);
            }
        }
        // Comes last so that it overrules the styles above: a maximised window has Restore and not
        // Maximize, Size or Move, even when it may be maximised.
        if (::IsZoomed(self)) {
            enable(SC_RESTORE, true);
            enable(SC_SIZE, false);
            enable(SC_MOVE, false);
            enable(SC_MAXIMIZE, false);
        }
    }
}

LRESULT OVDocFrameWnd::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    const auto menu = reinterpret_cast<HMENU>(wParam);
    if (menu && menu == ::GetSystemMenu(GetSafeHwnd(), FALSE)) PrepareSystemMenu(menu);
    (void)lParam;
    return Default();
}

void OVDocFrameWnd::OnUpdateSysCommand(CCmdUI* commandUI) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const HWND self = GetSafeHwnd();
    const bool maximized = ::IsZoomed(self);
    const auto has = [model](uint32_t style) { return model && model->HasStyle(style); };
    switch (commandUI->m_nID) {
    case SC_SIZE:
    case SC_MOVE:
        commandUI->Enable(!maximized && has(kResizableStyle));
        break;
    case SC_MINIMIZE:
        commandUI->Enable(!IsScriptPaused() && !::IsIconic(self) && has(kMinimizableStyle));
        break;
    case SC_MAXIMIZE:
        commandUI->Enable(!maximized && has(kMaximizableStyle));
        break;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
        commandUI->Enable(!IsScriptRunning() && !IsScriptPaused());
        break;
    case SC_CLOSE:
        commandUI->Enable(has(kClosableStyle));
        break;
    case SC_RESTORE:
        commandUI->Enable(maximized && has(kMaximizableStyle));
        break;
    default:
        break;
    }
}

// Keys

LRESULT OVDocFrameWnd::OnKeyDownMessage(WPARAM key, LPARAM lParam) {
    // Keys reach this handler when the frame itself has the keyboard. Keys that are not forwarded
    // end here, as 0 is returned without the default handling.
    if (::IsIconic(GetSafeHwnd())) return 0;
    if (mHostView && IsForwardedKey(key)) mHostView->HandleKeyboardMessage(WM_KEYDOWN, key, lParam);
    return 0;
}

LRESULT OVDocFrameWnd::OnKeyUpMessage(WPARAM key, LPARAM lParam) {
    const ScriptRuntime* runtime = ::GetScriptRuntime();
    // While a script runs, key releases go no further than this test. Escape, if the script may be
    // aborted, posts the request to the main window, so that it is handled after this message and
    // not within it.
    if (runtime && runtime->IsRunning()) {
        if (key == VK_ESCAPE && runtime->AllowAbort())
            if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), kAbortScriptMessage, 0, 0);
        return 0;
    }
    if (::IsIconic(GetSafeHwnd())) return 0;
    if (mHostView && IsForwardedKey(key)) mHostView->HandleKeyboardMessage(WM_KEYUP, key, lParam);
    if (key == WPARAM(VK_APPS)) ShowKeyboardContextMenu();
    return 0;
}

void OVDocFrameWnd::ShowKeyboardContextMenu() {
    // The frame comes forward first: shown, restored, and the active child.
    const HWND self = GetSafeHwnd();
    if (::IsIconic(self))
        ::ShowWindow(self, SW_RESTORE);
    else if (!::IsWindowVisible(self))
        ::ShowWindow(self, SW_SHOW);
    MDIActivate();
    // Activation sends messages to other windows and can run much code, so the handle is tested
    // again before the menu is shown.
    if (OVDocWindow* window = GetDocWindow(); window && ::IsWindow(self)) ShowContextMenuFromKeyboard(*window);
}

// Input methods

LRESULT OVDocFrameWnd::HandleImeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (mHostView && mHostView->HandleImeMessage(message, wParam, lParam)) return 0;
    return Default();
}

LRESULT OVDocFrameWnd::OnImeSetContext(WPARAM wParam, LPARAM lParam) {
    // The host chooses whether the system shows the composition; the default
    // path gets the options as the host left them.
    if (mHostView && mHostView->OnImeSetContext(wParam, lParam)) return 0;
    // The desktop's input method learns whether to hand the composition over
    // or show it in its own window.
    Win::NoteCompositionDisplay(GetSafeHwnd(), wParam != 0, mHostView ? lParam : 0);
    // The parameters are passed by hand because Default would use those the message came with, and
    // the host may have changed lParam.
    return DefWindowProc(WM_IME_SETCONTEXT, wParam, lParam);
}

UINT OVDocFrameWnd::GetReconvertMessage() {
    static const UINT sMessage = ::RegisterWindowMessageW(u"MSIMEReconvert");
    return sMessage;
}

LRESULT OVDocFrameWnd::OnImeReconvert(WPARAM, LPARAM) {
    // The input method asks for the field's selection to convert it again.
    OVDocWindow* window = GetDocWindow();
    auto* active = window ? dynamic_cast<ActiveObject*>(window->GetActiveObject()) : nullptr;
    if (active && mHostView && window->HasActiveText()) active->ReconvertSelection(mHostView->GetSafeHwnd());
    return 0;
}

LRESULT OVDocFrameWnd::OnCharMessage(WPARAM character, LPARAM lParam) {
    if (!::IsIconic(GetSafeHwnd()) && mHostView) mHostView->HandleKeyboardMessage(WM_CHAR, character, lParam);
    return 0;
}

LRESULT OVDocFrameWnd::OnSysKeyDownMessage(WPARAM key, LPARAM lParam) {
    // Unlike plain keys, these also get the default handling, which opens menus and turns Alt+F4
    // into a close.
    if (mHostView) mHostView->HandleKeyboardMessage(WM_SYSKEYDOWN, key, lParam);
    return Default();
}

LRESULT OVDocFrameWnd::OnSysKeyUpMessage(WPARAM key, LPARAM lParam) {
    if (mHostView) mHostView->HandleKeyboardMessage(WM_SYSKEYUP, key, lParam);
    return Default();
}

// Mouse

LRESULT OVDocFrameWnd::OnMouseMoveMessage(WPARAM, LPARAM) {
    if (mCustomizing) return 0;
    XEvt::FixCursor();
    AdjustCursorForWindow(GetXMLWindow());
    // The system ends the tracking with each leave message, so it is asked for once per stay: the
    // flag is set when the request succeeded and cleared by OnMouseLeaveMessage.
    if (!mMouseTracking) {
        TRACKMOUSEEVENT request;
        request.dwFlags = TME_LEAVE;
        request.hwndTrack = GetSafeHwnd();
        request.dwHoverTime = kHoverDefault;
        if (::TrackMouseEvent(&request)) mMouseTracking = 1;
    }
    return 0;
}

LRESULT OVDocFrameWnd::OnMouseLeaveMessage(WPARAM, LPARAM) {
    mMouseTracking = 0;
    POINT cursor{};
    // With the mouse captured a drag may be going on, and the window that holds the capture keeps
    // its cursor.
    if (!::GetCapture() && ::GetCursorPos(&cursor)) {
        XEvt::FixCursor();
        AdjustCursorForWindow(GetFrontAppWindow(true));
    }
    return 0;
}

LRESULT OVDocFrameWnd::OnMouseWheelMessage(WPARAM wParam, LPARAM lParam) {
    if (!mHostView || !mHostView->GetSafeHwnd()) return 0;
    RECT host{};
    ::GetWindowRect(mHostView->GetSafeHwnd(), &host);
    // Wheel positions come in screen coordinates, as does the host's rectangle, so the two compare
    // directly; the right and bottom edges lie outside. A wheel turned over the bars or the border
    // ends here.
    const POINT point{int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)), int16_t(uint16_t((uint32_t(lParam) >> 16) & 0xFFFF))};
    if (point.x >= host.left && point.x < host.right && point.y >= host.top && point.y < host.bottom)
        mHostView->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    return 0;
}

LRESULT OVDocFrameWnd::OnNotifyMessage(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || UINT(wParam) != kBarEditControl) return Default();
    // The flag kept here is what makes OnMouseActivate eat the click that leaves the edit.
    if (header->code == kBarEditFocusGained) mBarEditHasFocus = true;
    if (header->code == kBarEditFocusLost) mBarEditHasFocus = false;
    if (header->code == kBarEditReturn) ::SetFocus(GetSafeHwnd());
    return 0;
}
