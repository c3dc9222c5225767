#include "commands/MenuBar.h"

#include "app/COVProApp.h"
#include "app/KioskMode.h"
#include "app/OVAppFileUser.h"
#include "app/WindowList.h"
#include "commands/Accelerators.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/TextFormatCommands.h"
#include "commands/WindowMenu.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"
#include "win/WinMenu.h"

#include <memory>

namespace {

// The main menu bar's template in the resource module.
constexpr int kStandardMenuBarId = 128;

void UpdateItems(XMenu& menu, CCmdTarget& target) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateItems(*sub, target);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        if (!command) continue;
        XMenuCmdUI ui(menu, command);
        ui.DoUpdate(&target, TRUE);
    }
}

// Each item shows its command's shortcut after a tab.
void AddShortcuts(XMenu& menu) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            AddShortcuts(*sub);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        const Quarn::unistring shortcut = command ? GetShortcutText(command) : Quarn::unistring();
        if (!shortcut.empty()) menu.SetCommandText(command, menu.GetItemText(i) + u"\t" + shortcut);
    }
}

bool IsBarInstalledOn(XMenuBar* bar, CWnd& main) {
    return bar && IsMenu(bar->GetHMENU()) && bar->GetInstalledWindow() == main.GetSafeHwnd() &&
           GetMenu(main.GetSafeHwnd()) == bar->GetHMENU();
}

} // namespace

std::unique_ptr<XMenuBar> BuildStandardMenuBar(std::string* problem) {
    std::unique_ptr<XMenuBar> bar = XMenuBar::Create(kStandardMenuBarId, problem);
    if (!bar) return nullptr;
    for (int i = 0; i < bar->GetMenuCount(); ++i)
        AddShortcuts(*bar->GetMenuAt(i));
    if (XMenu* format = bar->FindMenu(kFormatMenuId)) FillFormatMenu(*format);
    return bar;
}

bool CheckMenuTemplates(const Quarn::ResourceModule& module, std::string& problem) {
    const std::unique_ptr<XMenuBar> bar = XMenuBar::Create(module, kStandardMenuBarId, &problem);
    if (!bar) return false;
    // The menus the program fills must be where it looks for them.
    const int filled[] = {OVAppFileUser::kScriptsMenuId, OVAppFileUser::kLayoutsMenuId, kFindsMenuId,
                          kWindowListMenuId, kFontSizeMenuId};
    for (const int menu : filled) {
        if (bar->FindMenu(menu)) continue;
        problem = "the menu bar " + std::to_string(kStandardMenuBarId) + " has no menu " + std::to_string(menu) +
                  ", which the program fills";
        return false;
    }
    // The context menus' texts, the layout context menu's submenus and the
    // status area's mode pop-up.
    for (const int menu : {39, 180, 182, 184, 10200})
        if (!XMenu::Create(module, menu, &problem)) return false;
    return true;
}

void RefreshMenuBar(Quarn::OVWindowModel* window, int) {
    ClearPendingWork(kPendingMenuBarRefresh);
    // Clients that outlive windows read the front window's props through the proxies.
    auto* docWindow = dynamic_cast<OVDocWindow*>(window ? window : GetFrontWindowModel());
    GetSelectionPropGroupProxy().SetTarget(docWindow ? &docWindow->GetSelectionPropMgr().GetGroup() : nullptr);
    GetDocWindowPropGroupProxy().SetTarget(docWindow ? &docWindow->GetDocWindowPropMgr().GetGroup() : nullptr);
    bool windowMenus = HasPendingWork(kPendingWindowMenuUpdate);
    if (windowMenus) ClearPendingWork(kPendingWindowMenuUpdate);
    CWnd* main = AfxGetMainWnd();
    // A kiosk shows no menu bar; leaving it puts the bar back and refreshes it.
    if (!main || !main->GetSafeHwnd() || IsKioskModeOn()) return;
    XMenuBar* bar = CWinGetMainMenuBar(false);
    if (!IsBarInstalledOn(bar, *main)) {
        // The templates were checked when the language was loaded.
        std::unique_ptr<XMenuBar> fresh = BuildStandardMenuBar(nullptr);
        if (!fresh) return;
        fresh->Install(main->GetSafeHwnd());
        CWinSetMainMenuBar(std::move(fresh));
        bar = CWinGetMainMenuBar(false);
        ResetWindowList();
        windowMenus = true;
    }
    if (windowMenus) OVDocWindow::UpdateLayoutsMenu(window ? window : GetFrontWindowModel());
    UpdateFrontWindowKind(window, true);
    UpdateWindowMenu();
    RebuildFindsMenu(window ? window : GetFrontWindowModel());
    RebuildScriptsMenu(window ? window : GetFrontWindowModel());
    for (int i = 0; i < bar->GetMenuCount(); ++i)
        UpdateItems(*bar->GetMenuAt(i), *main);
    DrawMenuBar(main->GetSafeHwnd());
}

void RebuildFindsMenu(Quarn::OVWindowModel* window) {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(kFindsMenuId) : nullptr;
    COVProApp* app = COVProApp::GetApp();
    if (!menu || !app) return;
    menu->DeleteAll();
    app->GetFindsMenuCache().PopulateMenu(window, *menu, false);
}

void RebuildScriptsMenu(Quarn::OVWindowModel* window) {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(OVAppFileUser::kScriptsMenuId) : nullptr;
    if (!menu) return;
    auto* file = window ? dynamic_cast<OVAppFileUser*>(&window->GetFileUser()) : nullptr;
    if (file)
        file->FillMenuBarScriptsMenu(*bar);
    else
        menu->DeleteAll();
}

bool IsCommandInMenuSet(uint32_t command) {
    // Custom menu sets are not read from files yet: the standard menus are in
    // force and offer every command.
    return CustomMenuManager::Instance().IsCommandOffered(command);
}

void PrepareMenuBarUtilities() {}

void ReleaseCustomMenuBar() {
    CWinSetMainMenuBar(nullptr);
}

void ReleaseToolbarFaceImages() {}
