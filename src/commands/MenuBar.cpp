/*
 * Builds the standard menus from resource templates and keeps the main frame's menu bar in step
 * with the front window. RefreshMenuBar is the main path: it clears the pending bits, points the
 * property proxies at the window, installs a bar when needed, applies the window's menu set,
 * refills the changing menus and finally updates the items' states. The current bar is reached
 * through CWinGetMainMenuBar and fetched again after a step that may replace it.
 * IsCommandInMenuSet tells whether the set in force offers a command.
 */
#include "commands/MenuBar.h"
#include "layoutmode/commands/NamedStyles.h"

#include "find/FindsMenuCache.h"
#include "find/ProgramFindState.h"
#include "ui/dialogs/AppFile.h"
#include "ui/dialogs/AppWindowList.h"
#include "commands/Accelerators.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuUtilities.h"
#include "commands/TextFormatCommands.h"
#include "commands/WindowMenu.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"
#include "win/WinMenu.h"

#include <memory>

namespace {

// The main menu bar's template in the resource module.
constexpr int kStandardMenuBarId = 128;

// Goes down into submenus first; an item that opens one gets no update of its own, and neither
// does an item without a command.
void UpdateItems(XMenu& menu, CCmdTarget& target) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateItems(*sub, target);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        if (!command) continue;
        XMenuCmdUI ui(menu, command, i);
        // As in MFC, TRUE disables an item whose command the target does not handle.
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
        // The shortcut is appended to whatever text the item has, so a second pass over the same
        // menu would show it twice. The builders below call this once, on a fresh menu.
        if (!shortcut.empty()) menu.SetCommandText(command, menu.GetItemText(i) + u"\t" + shortcut);
    }
}

// The bar counts as installed only if its handle is still a menu, it names this frame as its
// window, and Windows reports the same handle for the frame. The last test notices a frame whose
// menu was removed or exchanged.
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
    // Filled after the shortcuts are added, so the items this call adds do not pass through
    // AddShortcuts.
    if (XMenu* format = bar->FindMenu(kFormatMenuId)) FillFormatMenu(*format);
    return bar;
}

std::unique_ptr<XMenu> BuildStandardMenu(int menuId) {
    std::unique_ptr<XMenu> menu = XMenu::Create(menuId);
    if (!menu) return nullptr;
    // A whole bar is loaded just to read the title and is dropped again at once. If the bar or the
    // menu in it is absent, the menu keeps the title it was created with.
    if (const std::unique_ptr<XMenuBar> bar = XMenuBar::Create(kStandardMenuBarId))
        if (const XMenu* shown = bar->FindMenu(menuId)) menu->SetTitle(shown->GetTitle());
    AddShortcuts(*menu);
    if (menuId == kFormatMenuId) FillFormatMenu(*menu);
    return menu;
}

// Reads from the module passed in, not from the one in force, so a module can be tested before it
// is used. The check stops at the first failure.
bool CheckMenuTemplates(const Quarn::ResourceModule& module, std::string& problem) {
    const std::unique_ptr<XMenuBar> bar = XMenuBar::Create(module, kStandardMenuBarId, &problem);
    if (!bar) return false;
    // The menus the program fills must be where it looks for them.
    const int filled[] = {AppFile::kScriptsMenuId, AppFile::kLayoutsMenuId, kFindsMenuId, kWindowListMenuId,
                          kFontSizeMenuId};
    for (const int menu : filled) {
        if (bar->FindMenu(menu)) continue;
        problem = "the menu bar " + std::to_string(kStandardMenuBarId) + " has no menu " + std::to_string(menu) +
                  ", which the program fills";
        return false;
    }
    // The context menus' texts, the layout context menu's submenus and the
    // status area's mode pop-up, the guide and device guide menus.
    for (const int menu : {39, 180, 182, 184, 218, 231, 10200})
        if (!XMenu::Create(module, menu, &problem)) return false;
    return true;
}

void RefreshMenuBar(Quarn::OVWindowModel* window, int) {
    // Cleared before the early returns, so a call in kiosk mode or without a main window also uses
    // up the request.
    ClearPendingWork(kPendingMenuBarRefresh);
    // Clients that outlive windows read the front window's props through the proxies.
    auto* docWindow = dynamic_cast<OVDocWindow*>(window ? window : FrontWindowModel());
    // A front window of another kind, or none, leaves both proxies without a target. This stands
    // before the kiosk test so that they follow the window even while no bar is shown.
    GetSelectionPropGroupProxy().SetTarget(docWindow ? &docWindow->GetSelectionPropMgr().GetGroup() : nullptr);
    GetDocWindowPropGroupProxy().SetTarget(docWindow ? &docWindow->GetDocWindowPropMgr().GetGroup() : nullptr);
    // Collects the reasons to refill the Layouts menu: the pending bit, a newly installed bar or a
    // changed menu set.
    bool windowMenus = HasPendingWork(kPendingWindowMenuUpdate);
    if (windowMenus) ClearPendingWork(kPendingWindowMenuUpdate);
    CWnd* main = AfxGetMainWnd();
    // A kiosk shows no menu bar; leaving it puts the bar back and refreshes it.
    if (!main || !main->GetSafeHwnd() || InKioskMode()) return;
    XMenuBar* bar = CWinGetMainMenuBar(false);
    if (!IsBarInstalledOn(bar, *main)) {
        // The templates were checked when the language was loaded.
        std::unique_ptr<XMenuBar> fresh = BuildStandardMenuBar(nullptr);
        if (!fresh) return;
        fresh->Install(main->GetSafeHwnd());
        CWinSetMainMenuBar(std::move(fresh));
        CustomMenuManager::Instance().OnStandardMenuBarShown();
        // `fresh` was moved from, so the bar is fetched anew. Its menus are as the templates made
        // them, hence the reset window list and the refilled Layouts menu.
        bar = CWinGetMainMenuBar(false);
        ResetWindowList();
        windowMenus = true;
    }
    // The front window's menu set decides between the program's menus and a custom bar.
    CustomMenuManager& menus = CustomMenuManager::Instance();
    // True means the bar may be another one now, and the old pointer must not be used any more.
    if (menus.ApplyMenuSetForWindow(window ? window : FrontWindowModel())) {
        bar = CWinGetMainMenuBar(false);
        if (!bar) return;
        windowMenus = true;
    }
    // The list follows the front window's file, which changes without the sets changing.
    menus.RebuildMenuSetMenu(window ? window : FrontWindowModel());
    if (windowMenus) OVDocWindow::UpdateLayoutsMenu(window ? window : FrontWindowModel());
    UpdateFrontWindowKind(window, true);
    UpdateWindowMenu();
    RebuildFindsMenu(window ? window : FrontWindowModel());
    RebuildScriptsMenu(window ? window : FrontWindowModel());
    if (XMenu* styles = bar->FindMenu(kStylesMenu))
        FillStylesMenu(*styles, dynamic_cast<OVDocWindow*>(window ? window : FrontWindowModel()));
    // States are set last, so that the items just filled in above are covered too.
    for (int i = 0; i < bar->GetMenuCount(); ++i)
        UpdateItems(*bar->GetMenuAt(i), *main);
    // Windows does not redraw a changed menu bar of its own accord.
    DrawMenuBar(main->GetSafeHwnd());
}

void RebuildFindsMenu(Quarn::OVWindowModel* window) {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(kFindsMenuId) : nullptr;
    FindsMenuCache* finds = ProgramFindsMenuCache();
    if (!menu || !finds) return;
    menu->DeleteAll();
    finds->PopulateMenu(window, *menu, false);
}

void RebuildScriptsMenu(Quarn::OVWindowModel* window) {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(AppFile::kScriptsMenuId) : nullptr;
    if (!menu) return;
    // A window whose file is not an AppFile gets an empty Scripts menu, just as no window does.
    auto* file = window ? dynamic_cast<AppFile*>(&window->GetFileUser()) : nullptr;
    if (file)
        file->FillMenuBarScriptsMenu(*bar);
    else
        menu->DeleteAll();
}

bool IsCommandInMenuSet(uint32_t command) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    // The table below matters only under a custom bar and for numbers from 0xC000 (49152) up;
    // anything else is asked of the manager directly.
    if (!menus.HasCustomMenuBar() || command < 0xC000) return menus.IsCommandOffered(command);
    // Commands no menu names, offered by the set through another they go with.
    struct Range {
        uint32_t first, last;
        uint32_t asCommand; // 0: always offered
        int asMenu;         // a menu the bar must have; 0 none
    };
    static constexpr Range kRanges[] = {
        {49159, 49159, 0, 0},     {49168, 49168, 0, 0},     {49169, 49169, 57607, 0}, {49170, 49170, 0, 0},
        {49174, 49174, 49254, 0}, {49175, 49178, 0, 20},    {49179, 49181, 0, 0},     {49236, 49236, 0, 0},
        {49245, 49245, 57637, 0}, {49247, 49247, 57637, 0}, {49251, 49251, 0, 0},     {49253, 49253, 0, 0},
        {49303, 49305, 0, 19},    {49326, 49326, 0, 0},     {49328, 49330, 0, 0},     {50156, 50156, 57634, 0},
        {50166, 50166, 0, 0},     {50206, 50206, 0, 0},     {50207, 50208, 50196, 0}, {50222, 50223, 50196, 0},
        {50228, 50230, 49158, 0}, {50234, 50235, 50158, 0}, {50237, 50241, 0, 0},     {50244, 50255, 0, 0},
        {50264, 50264, 0, 181},   {50283, 50283, 0, 0},     {50290, 50294, 0, 0},     {51331, 51341, 0, 0},
        {51363, 51367, 0, 0},
    };
    // The first matching range decides, and a menu condition goes before a command condition. So
    // 49176 is offered when menu 20 is on the bar, 49169 when the set offers 57607, and 49159
    // always. In kiosk mode HasMenuInForce finds no bar, so ranges tied to a menu are not offered.
    for (const Range& range : kRanges) {
        if (command < range.first || command > range.last) continue;
        if (range.asMenu) return HasMenuInForce(range.asMenu);
        return range.asCommand == 0 || menus.IsCommandOffered(range.asCommand);
    }
    // Into the navigation bar's number: with Go to Record, else with Go to Request.
    if (command == 49323) return menus.IsCommandOffered(49296) || menus.IsCommandOffered(50227);
    return menus.IsCommandOffered(command);
}

void PrepareMenuBarUtilities() {}

void ReleaseCustomMenuBar() {
    // The custom menus are shut down while the main bar still exists; the bar goes afterwards.
    CustomMenuManager::Instance().Shutdown();
    CWinSetMainMenuBar(nullptr);
}

void ReleaseToolbarFaceImages() {}
