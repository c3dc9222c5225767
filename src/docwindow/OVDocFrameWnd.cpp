#include "docwindow/OVDocFrameWnd.h"

#include "app/COVMainFrame.h"
#include "app/COVProApp.h"
#include "app/KioskMode.h"
#include "basekit/Directory.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusToolbars.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/host/CTopLevelView.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMLWindow.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "xtp/XTPCommandBars.h"
#include "xtp/XTPCustomizeSheet.h"

namespace {

constexpr DWORD kFrameStyle =
    WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kClientEdgeExStyle = 0x200;
constexpr int kOffice2007Theme = 6;
constexpr const char16_t* kThemeStyleFile = u"OFFICE2007BLACK.INI";
constexpr int kSizeBoxId = 0xFFFE;
// Command-bar options of the document frames (the kit's meaning).
constexpr LONG kBarIconSize = 32;
// The kit's flag on the saved-finds control of the find navigation bar.
constexpr uint32_t kSavedFindsControlFlags = 1;
// Indexed commands share the prompt of their block.
constexpr UINT kFirstIndexedCommand = 0x8000;
constexpr UINT kLastIndexedCommand = 0xBFFF;

// Set once the first frame built its bars.
const char16_t* sCommandBarStateKey = nullptr;
bool sFirstFrameMade = false;
DWORD sFirstFrameTick = 0;

// The controls the frame makes in place of plain buttons, by control id.
struct CustomControl {
    int id;
    CXTPControl* (*make)();
};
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

} // namespace

IMPLEMENT_DYNCREATE(OVDocFrameWnd, XMDIWindow)

BEGIN_MESSAGE_MAP(OVDocFrameWnd, XMDIWindow)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_SIZE, OnSizeMessage)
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
    if (!sFirstFrameMade) {
        sFirstFrameMade = true;
        sFirstFrameTick = ::GetTickCount();
    }
}

OVDocFrameWnd::OVDocFrameWnd(OVDocWindow& window) : OVDocFrameWnd() {
    const Quarn::OVWindowModel& model = window;
    SetCreationRecord(
        {XMLWindow::kDocumentKind, static_cast<Quarn::OVWindowModel*>(&window), model.GetWindowStyles(), 0});
}

OVDocFrameWnd::~OVDocFrameWnd() = default;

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
        mTimerId = kShowCardTimer;
        SetTimer(kShowCardTimer, kCardTimerInterval);
    }
    return result;
}

void OVDocFrameWnd::CreateSizeBox(const RECT& client) {
    const Quarn::OVWindowModel* model = GetWindowModel();
    const uint32_t styles = model ? model->GetWindowStyles() : GetCreationRecord().styles;
    const bool kiosk = IsKioskModeOn();
    // A scroll bar is as thick as its arrow is long: one metric serves both sides.
    const int side = kiosk ? 0 : ::GetSystemMetrics(SM_CXHSCROLL);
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

    sCommandBarStateKey = kCommandBarStateKey;
    LoadCommandBarState(sCommandBarStateKey, false);

    // Which bars show is the status area's choice, mode by mode.
    for (int i = 0; i < bars.GetCount(); ++i) {
        CXTPToolBar* bar = bars.GetAt(i);
        if (!bar->IsVisible()) continue;
        bar->SetVisible(false);
        bar->SetContextMenuPresent(false);
        bar->SetShowCustomizeButton(false);
    }
    return 0;
}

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

void OVDocFrameWnd::SaveCommandBarState(const char16_t* key) {
    if (!mCommandBars || !key) return;
    mCommandBars->SaveOptions(key);
    mCommandBars->SaveBarState(key, true);
    mCommandBars->SaveShortcuts(key);
}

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

    mCustomizing = true;
    std::vector<HWND> disabled;
    for (XMLWindow* other : XMLWindow::GetWindowList()) {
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
    RequestClose();
}

void OVDocFrameWnd::OnTimer(UINT_PTR id) {
    if (id != kShowCardTimer && id != kCloseCardTimer) {
        Default();
        return;
    }
    KillTimer(id);
    mTimerId = 0;
    if (id == kShowCardTimer) {
        ShowCardWindowAnimated();
        return;
    }
    SaveCommandBarState(sCommandBarStateKey);
    CloseThroughApplication();
}

void OVDocFrameWnd::ShowCardWindowAnimated() {
    // The fade itself belongs to the card's animation; its end shows the host.
    if (mHostView && mHostView->GetSafeHwnd() && !mHostView->IsWindowVisible())
        mHostView->ShowWindow(SW_SHOW);
}

void OVDocFrameWnd::OnDestroy() {
    if (OVDocWindow* window = GetDocWindow()) window->DetachPlatformWindow();
    mDetached = true;
    XMDIWindow::OnDestroy();
}

// Geometry

LRESULT OVDocFrameWnd::OnSizeMessage(WPARAM, LPARAM lParam) {
    auto* main = dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
    if (main && main->GetSizeMoveState() == SizeMoveState::kMoving)
        main->SetSizeMoveState(SizeMoveState::kDocumentResized);
    const LRESULT result = Default();
    // The host fills the client area until the bars above it take their share.
    if (mHostView && mHostView->GetSafeHwnd())
        ::MoveWindow(mHostView->GetSafeHwnd(), 0, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF),
                     TRUE);
    return result;
}

int OVDocFrameWnd::GetFrameBorderWidth() const {
    RECT window{};
    RECT client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    return (Width(window) - Width(client)) / 2;
}

int OVDocFrameWnd::GetFrameCaptionHeight() const {
    RECT window{};
    RECT client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    return Height(window) - Height(client) - GetFrameBorderWidth();
}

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

UINT OVDocFrameWnd::PromptCommandId(UINT id) {
    return id >= kFirstIndexedCommand && id <= kLastIndexedCommand ? (id & ~0xFFu) : id;
}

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
    if (mAccelerators && mAccelerators->Translate(GetSafeHwnd(), *message)) return TRUE;
    return XMDIWindow::PreTranslateMessage(message);
}

LRESULT OVDocFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The keyboard given to the frame (a status bar done with it) belongs to
    // the views, where the field being edited takes it.
    if (message == WM_SETFOCUS && mHostView && mHostView->GetSafeHwnd()) {
        ::SetFocus(mHostView->GetSafeHwnd());
        return 0;
    }
    LRESULT result = 0;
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
