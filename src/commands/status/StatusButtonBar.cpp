#include "commands/status/StatusButtonBar.h"

#include "find/ProgramFindState.h"
#include "basekit/ResourceModule.h"
#include "commands/BuiltCommands.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/DocWindowStatus.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "find/FindsMenuCache.h"
#include "platkit/XMenu.h"
#include "win/AfxApp.h"
#include "win/WinToolTip.h"
#include "xtp/XTPCommandBars.h"
#include "win/WinMenu.h"

#include <algorithm>
#include <string>

namespace {

// The text of the bars' buttons is as wide, character for character, as the
// picture of the window draws it.
constexpr double kCaptionAdvance = 6.05;
constexpr int kGap = 2;

// The commands the finds menu starts with, before the finds themselves.
constexpr uint32_t kFindModeCommand = 49158;
constexpr uint32_t kModifyLastFindCommand = 50171;

// The command a click on the control runs; 0 for a drop-down that opens a list.
uint32_t ClickCommand(int control, int32_t mode) {
    if (control == CStatusButtonBar::kLayoutsControl || control == CStatusButtonBar::kSavedFindsControl ||
        control == CStatusButtonBar::kFindArrow || control == CStatusButtonBar::kShareControl)
        return 0;
    return StatusControlCommand(uint32_t(control), false, mode);
}

} // namespace

CStatusButtonBar::~CStatusButtonBar() {
    // The buttons let go of their items before the window goes with the base.
    mButtons.clear();
}

bool CStatusButtonBar::CreateButtons(CWnd& frame, OVDocWindow& window) {
    SetDocWindow(&window);
    if (HasWindow()) return true;
    if (!CreateInFrame(frame)) return false;
    if (GetDlgItem(kFindControl)) AddItem(Quarn::DialogItemKind::kButton, kFindArrow, u"\u25BE", 0);
    for (HWND item = ::GetWindow(m_hWnd, GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT)) {
        const int control = int(::GetWindowLongPtrW(item, GWLP_ID));
        if (CWnd* button = GetDlgItem(control)) mTemplateCaptions[control] = button->GetWindowText();
        WCHAR tip[512]{};
        if (const int length = LoadStringW(AfxGetResourceHandle(), UINT(control), tip, 512); length > 0)
            mTemplateTips[control] = std::u16string(tip, size_t(length));
        // Each button draws through its theme, its picture shared from the cache by every window.
        auto button = std::make_unique<CStatusBarButton>();
        if (!button->SubclassWindow(item)) continue;
        button->SetTheme(std::make_unique<StatusToolbarButtonTheme>());
        if (CXTPImageManagerIcon* icon = GetNamedToolbarIcon("StatusButton_" + std::to_string(control))) {
            button->SetIcon(SIZE{icon->GetWidth(), icon->GetHeight()}, icon, false);
            icon->InternalRelease();
        }
        mButtons[control] = std::move(button);
    }
    return true;
}

int CStatusButtonBar::ButtonWidth(const std::u16string& caption) {
    return 4 + kImageSide + 4 + int(double(caption.size()) * kCaptionAdvance + 0.5) + 6;
}

int CStatusButtonBar::LayoutButtons(CXTPToolBar& bar, int height, int maxWidth) {
    if (!HasWindow()) return 0;
    mToolbarId = bar.GetBarID();
    for (HWND item = ::GetWindow(m_hWnd, GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT))
        ::ShowWindow(item, SW_HIDE);
    const int top = std::max(0, (height - kButtonHeight) / 2);
    int x = 0;
    bool full = false;
    CXTPControls& controls = *bar.GetControls();
    for (int i = 0; i < controls.GetCount() && !full; ++i) {
        const CXTPControl* control = controls.GetAt(i);
        if (!control->IsVisible() || dynamic_cast<const CXTPControlCustom*>(control)) continue;
        CWnd* item = GetDlgItem(control->GetID());
        if (!item) continue;
        // The menus in force name the control; where they give nothing the template does.
        const auto own = [](const std::map<int, std::u16string>& texts, int id) {
            const auto found = texts.find(id);
            return found == texts.end() ? std::u16string() : found->second;
        };
        const std::u16string caption =
            control->GetCaption().empty() ? own(mTemplateCaptions, control->GetID()) : control->GetCaption();
        if (!caption.empty()) item->SetWindowText(caption.c_str());
        const std::u16string tip =
            control->GetTooltip().empty() ? own(mTemplateTips, control->GetID()) : control->GetTooltip();
        if (tip.empty())
            Win::RemoveToolTip(item->GetSafeHwnd());
        else
            Win::AddToolTip(item->GetSafeHwnd(), tip);
        const int width = ButtonWidth(item->GetWindowText());
        CWnd* arrow = control->GetID() == kFindControl ? GetDlgItem(kFindArrow) : nullptr;
        const int arrowWidth = arrow ? kArrowWidth : 0;
        if (x + width + arrowWidth > maxWidth) {
            // The bar ends where a button no longer fits, as an overflowing toolbar does.
            full = true;
            break;
        }
        ::MoveWindow(item->GetSafeHwnd(), x, top, width, std::min(kButtonHeight, height), FALSE);
        ::ShowWindow(item->GetSafeHwnd(), SW_SHOW);
        x += width;
        if (arrow) {
            // The arrow keeps to its button, as the halves of one split button.
            ::MoveWindow(arrow->GetSafeHwnd(), x, top, arrowWidth, std::min(kButtonHeight, height), FALSE);
            ::ShowWindow(arrow->GetSafeHwnd(), SW_SHOW);
            x += arrowWidth;
        }
        x += kGap;
    }
    return x;
}

bool CStatusButtonBar::IsControlEnabled(OVDocWindow& window, int control) {
    DocWindowStatusController* status = window.GetStatusController();
    DocWindowStatusModel* model = window.GetStatusModel();
    if (!status || !model) return false;
    const int32_t mode = window.GetUserMode();
    if (control == kLayoutsControl) return model->IsLayoutMenuEnabled();
    // The finds are listed whenever Find may run: the list is the way to them.
    if (control == kFindArrow) return IsControlEnabled(window, kFindControl);
    // The sharing menu is always there to open; what it offers is greyed
    // while nothing of it can run.
    if (control == kShareControl) return window.IsValidActiveDocWindow();
    const uint32_t command = ClickCommand(control, mode);
    // A drop-down whose list or command is not built does nothing, so it is greyed.
    if (command && !IsCommandBuilt(command)) return false;
    return status->IsCommandEnabled(StatusControlCommand(uint32_t(control), true, mode));
}

void CStatusButtonBar::UpdateButtons() {
    OVDocWindow* window = GetDocWindow();
    if (!HasWindow() || !window) return;
    for (HWND item = ::GetWindow(m_hWnd, GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT))
        ::EnableWindow(item, IsControlEnabled(*window, int(::GetWindowLongPtrW(item, GWLP_ID))));
}

std::vector<int> CStatusButtonBar::GetShownButtons() const {
    std::vector<int> shown;
    if (!HasWindow()) return shown;
    for (HWND item = ::GetWindow(m_hWnd, GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT))
        if (::IsWindowVisible(item)) shown.push_back(int(::GetWindowLongPtrW(item, GWLP_ID)));
    return shown;
}

std::unique_ptr<XMenu> CStatusButtonBar::BuildFindsMenu(OVDocWindow& window) {
    auto menu = std::make_unique<XMenu>(0);
    DocWindowStatusController* status = window.GetStatusController();
    for (uint32_t command : {kFindModeCommand, kModifyLastFindCommand}) {
        const Quarn::unistring text = XCommandTextFromMenus(command, 0);
        if (text.empty()) continue;
        const bool enabled = IsCommandBuilt(command) && status && status->IsCommandEnabled(command);
        AppendMenuW(menu->GetHMENU(), MF_STRING | (enabled ? 0u : MF_GRAYED), command, text.c_str());
    }
    menu->AppendSeparator();
    if (FindsMenuCache* finds = ProgramFindsMenuCache()) finds->PopulateMenu(&window, *menu, false);
    return menu;
}

bool CStatusButtonBar::IsCustomizing() const {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    return frame && frame->IsCustomizing();
}

void CStatusButtonBar::OpenPopup(int control) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    CXTPToolBar* bar = bars ? bars->GetToolBar(mToolbarId) : nullptr;
    const int id = control == kFindArrow ? kFindControl : control;
    if (auto* popup = dynamic_cast<CXTPControlPopup*>(bar ? bar->GetControls()->FindControl(id) : nullptr))
        (void)popup->OnSetPopup(bar, TRUE);
}

void CStatusButtonBar::OnButton(int control) {
    OVDocWindow* window = GetDocWindow();
    if (!window || !IsControlEnabled(*window, control)) return;
    // The views keep the keyboard: a toolbar button does not take it.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
    if (control == kLayoutsControl) {
        if (DocWinControllerWin32* controller = window->GetWindowController()) controller->RunStatusCommandA();
        return;
    }
    if (control == kSavedFindsControl || control == kFindArrow || control == kShareControl) {
        if (!IsCustomizing()) OpenPopup(control);
        return;
    }
    (void)RunStatusCommand(*window, UINT(control));
}

LRESULT CStatusButtonBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnButton(int(LOWORD(wParam)));
        return 0;
    }
    return CStatusNavDialog::WindowProc(message, wParam, lParam);
}
