#include "commands/MenuBar.h"

#include "app/COVProApp.h"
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

struct ItemDef {
    uint32_t command; // 0: a separator; kSubMenu: the window list
    const char16_t* text;
};
constexpr uint32_t kSubMenu = 1;
constexpr uint32_t kFindsSubMenu = 2;
constexpr uint32_t kFindReplaceSubMenu = 3;
constexpr uint32_t kSortByFieldSubMenu = 4;

// The field being edited sorts the found set, while fields have no context menu.
const ItemDef kSortByFieldItems[] = {
    {50222, u"&Ascending"},
    {50223, u"&Descending"},
};

const ItemDef kFindReplaceItems[] = {
    {49273, u"&Find/Replace..."},
    {49274, u"Find &Again"},
    {49275, u"Find Again &Backward"},
    {49276, u"&Replace && Find Again"},
    {49277, u"Replace && Find Again Bac&kward"},
    {49278, u"Find &Selected"},
    {49279, u"Find Selected Back&ward"},
};

struct MenuDef {
    int id;
    const char16_t* title;
    std::initializer_list<ItemDef> items;
};

// The standard menus until the resource module carries menu templates.
const MenuDef kStandardMenus[] = {
    {1,
     u"&File",
     {{57601, u"&Open..."},
      {49171, u"&Close"},
      {0, nullptr},
      {49154, u"File &Options..."},
      {50152, u"C&hange Password..."},
      {0, nullptr},
      {49224, u"Save a &Copy As..."},
      {50167, u"&Export Records..."},
      {50281, u"Save Records as Exce&l..."},
      {50170, u"&Import Records..."},
      {0, nullptr},
      {57607, u"&Print..."},
      {57665, u"E&xit"}}},
    {2,
     u"&Edit",
     {{57643, u"&Undo"},
      {49320, u"Undo"},
      {49321, u"Redo"},
      {0, nullptr},
      {57635, u"Cu&t"},
      {57634, u"&Copy"},
      {57637, u"&Paste"},
      {57632, u"Cle&ar"},
      {57642, u"Select &All"},
      {0, nullptr},
      {kFindReplaceSubMenu, u"&Find/Replace"},
      {0, nullptr},
      {49153, u"P&references..."}}},
    {3,
     u"&View",
     {{49155, u"&Browse Mode"},
      {49158, u"&Find Mode"},
      {49157, u"Pre&view Mode"},
      {49156, u"&Layout Mode"},
      {0, nullptr},
      {50197, u"View as &Form"},
      {50198, u"View as &List"},
      {50199, u"View as &Table"},
      {0, nullptr},
      {49173, u"&Status Toolbar"},
      {0, nullptr},
      {51197, u"Show &Grid"},
      {51153, u"Snap to G&rid"},
      {51203, u"Show G&uides"},
      {51368, u"Snap to Gu&ides"},
      {51369, u"&Dynamic Guides"},
      {0, nullptr},
      {49254, u"Zoom &In"},
      {49255, u"Zoom &Out"}}},
    {4, u"&Insert", {{50216, u"&Picture..."}, {50301, u"&Audio/Video..."}, {50302, u"P&DF..."}, {50257, u"&File..."}}},
    {kFormatMenuId, u"F&ormat", {}},
    {161, u"&Layouts", {}},
    {5,
     u"&Records",
     {{50157, u"&New Record"},
      {50161, u"D&uplicate Record"},
      {50158, u"&Delete Record..."},
      {50159, u"Delete &All Records..."},
      {0, nullptr},
      {49249, u"&Next Record"},
      {49250, u"&Previous Record"},
      {49296, u"&Go to Record..."},
      {0, nullptr},
      {50162, u"&Omit Record"},
      {50163, u"Omit &Multiple..."},
      {50164, u"&Show All Records"},
      {50165, u"Show Omitted &Only"},
      {0, nullptr},
      {50172, u"&Perform Find"},
      {50214, u"Constrain Found S&et"},
      {50215, u"E&xtend Found Set"},
      {kFindsSubMenu, u"Saved &Finds"},
      {0, nullptr},
      {50190, u"Replace Field &Contents..."},
      {50195, u"Re&lookup Field Contents..."},
      {0, nullptr},
      {50196, u"Sor&t Records..."},
      {kSortByFieldSubMenu, u"Sort &by Field"},
      {50213, u"U&nsort"},
      {0, nullptr},
      {50160, u"&Revert Record..."}}},
    {8, u"&Scripts", {}},
    {kWindowMenuId,
     u"&Window",
     {{57648, u"&New Window"},
      {kSubMenu, u"&Show Window"},
      {50269, u"&Hide Window"},
      {50279, u"&Minimize Window"},
      {0, nullptr},
      {57650, u"&Cascade Windows"},
      {57651, u"Tile &Horizontally"},
      {57652, u"Tile &Vertically"},
      {57649, u"&Arrange Icons"}}},
    {156, u"&Help", {{49183, u"&Help"}, {57664, u"&About..."}}},
};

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

// An item shows its command's shortcut after a tab.
Quarn::unistring WithShortcut(uint32_t command, const char16_t* text) {
    const Quarn::unistring shortcut = GetShortcutText(command);
    return shortcut.empty() ? Quarn::unistring(text) : text + (u"\t" + shortcut);
}

bool IsBarInstalledOn(XMenuBar* bar, CWnd& main) {
    return bar && IsMenu(bar->GetHMENU()) && bar->GetInstalledWindow() == main.GetSafeHwnd() &&
           GetMenu(main.GetSafeHwnd()) == bar->GetHMENU();
}

} // namespace

void BuildStandardMenuBar(XMenuBar& bar) {
    for (const MenuDef& def : kStandardMenus) {
        auto menu = std::make_unique<XMenu>(def.id, def.title);
        for (const ItemDef& item : def.items) {
            if (item.command == 0)
                menu->AppendSeparator();
            else if (item.command == kSubMenu)
                menu->AppendSubMenu(std::make_unique<XMenu>(kWindowListMenuId, item.text));
            else if (item.command == kFindsSubMenu)
                menu->AppendSubMenu(std::make_unique<XMenu>(kFindsMenuId, item.text));
            else if (item.command == kFindReplaceSubMenu) {
                auto findReplace = std::make_unique<XMenu>(kFindReplaceMenuId, item.text);
                for (const ItemDef& entry : kFindReplaceItems)
                    findReplace->AppendItem(entry.command, WithShortcut(entry.command, entry.text));
                menu->AppendSubMenu(std::move(findReplace));
            } else if (item.command == kSortByFieldSubMenu) {
                auto sortByField = std::make_unique<XMenu>(kSortByFieldMenuId, item.text);
                for (const ItemDef& entry : kSortByFieldItems)
                    sortByField->AppendItem(entry.command, WithShortcut(entry.command, entry.text));
                menu->AppendSubMenu(std::move(sortByField));
            }
            else
                menu->AppendItem(item.command, WithShortcut(item.command, item.text));
        }
        if (def.id == kFormatMenuId) AppendFormatMenuItems(*menu);
        bar.AppendMenu(std::move(menu));
    }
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
    if (!main || !main->GetSafeHwnd()) return;
    XMenuBar* bar = CWinGetMainMenuBar(false);
    if (!IsBarInstalledOn(bar, *main)) {
        auto fresh = std::make_unique<XMenuBar>();
        BuildStandardMenuBar(*fresh);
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
