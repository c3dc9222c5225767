#include "layoutmode/commands/LayoutContextMenu.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

#include <vector>

using Quarn::LayoutObject;

namespace {

constexpr int32_t kTexts = 329;
constexpr int kBaseMenu = 39, kStyleMenu = 10230, kButtonActionMenu = 10231;
constexpr int kArrangeMenu = 182, kAlignMenu = 184, kSizeMenu = 180, kTextObjectMenu = 33;
// The menu whose texts name the commands the menu bar in force may not show.
constexpr int kContextTextsMenu = 39;
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637;
constexpr UINT kPartSetup = 51262, kNoStyle = 51420, kExportPictures = 51426, kExportStyleImage = 51427;
constexpr UINT kButtonNoAction = 51438, kButtonScript = 51439, kButtonEditAction = 51440;

struct Item {
    UINT command;
    int32_t text;
};

// The object commands, each shown only when it can run now.
constexpr Item kLayoutObjectCommands[] = {{51172, 1028}, {51303, 1029}, {51432, 1030}, {51435, 1032},
                                          {51168, 1027}, {51167, 1026}, {51434, 1031}};

Quarn::unistring Text(int32_t id) {
    return XGetResString(kTexts, id);
}

CWnd* CommandTarget() {
    return AfxGetMainWnd();
}

/// The command's state as its enabling gives it now.
bool IsCommandEnabled(UINT command) {
    CWnd* target = CommandTarget();
    if (!target) return false;
    XMenu probe(0);
    probe.AppendItem(command, u"");
    XMenuCmdUI ui(probe, command);
    ui.DoUpdate(target, TRUE);
    return probe.IsCommandEnabled(command);
}

void UpdateStates(XMenu& menu) {
    CWnd* target = CommandTarget();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateStates(*sub);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        if (!command) continue;
        if (!target) {
            menu.EnableCommand(command, false);
            continue;
        }
        XMenuCmdUI ui(menu, command);
        ui.DoUpdate(target, TRUE);
    }
}

bool EndsInSeparator(const XMenu& menu) {
    const int count = menu.GetItemCount();
    return count == 0 || (menu.GetItemCommand(count - 1) == 0 && !menu.GetSubMenuAt(count - 1));
}

void AppendSeparatorIfNeeded(XMenu& menu) {
    if (!EndsInSeparator(menu)) menu.AppendSeparator();
}

/// The item with the text the menus give it; none when no menu names the command.
void AppendFromMenuBar(XMenu& menu, UINT command) {
    const Quarn::unistring text = XCommandTextFromMenus(command, kContextTextsMenu);
    if (!text.empty()) menu.AppendItem(command, text);
}

void AppendCutCopyPaste(XMenu& menu) {
    AppendFromMenuBar(menu, kCut);
    AppendFromMenuBar(menu, kCopy);
    AppendFromMenuBar(menu, kPaste);
}

// The submenu's items are its template's; its title is the given text.
void AppendSubmenu(XMenu& menu, int menuId, int32_t title) {
    std::unique_ptr<XMenu> submenu = XMenu::Create(menuId);
    if (!submenu) return;
    submenu->SetTitle(Text(title));
    menu.AppendSubMenu(std::move(submenu));
}

// Objects carry no named styles yet: the submenu offers the one item that
// takes a named style away.
void AppendStyleSubmenu(XMenu& menu, int32_t title) {
    auto submenu = std::make_unique<XMenu>(kStyleMenu, Text(title));
    submenu->AppendItem(kNoStyle, Text(268));
    menu.AppendSubMenu(std::move(submenu));
    menu.AppendSeparator();
}

void AppendLayoutObjectCommands(XMenu& menu, bool withExtras) {
    for (const Item& item : kLayoutObjectCommands)
        if (IsCommandEnabled(item.command)) menu.AppendItem(item.command, Text(item.text));
    for (const Item& item : {Item{51313, 1033}, Item{51346, 1034}})
        if (IsCommandEnabled(item.command)) menu.AppendItem(item.command, Text(item.text));
    if (withExtras)
        for (UINT command : {51403u, 51164u, 51165u})
            if (IsCommandEnabled(command)) AppendFromMenuBar(menu, command);
    AppendSeparatorIfNeeded(menu);
}

/// The one selected button's action, when the selection is one button.
void AppendButtonActionSubmenu(XMenu& menu, const std::vector<const LayoutObject*>& selected) {
    if (selected.size() != 1 || !selected.front()->IsButton()) return;
    auto submenu = std::make_unique<XMenu>(kButtonActionMenu, Text(1059));
    submenu->AppendItem(kButtonNoAction, Text(1060));
    submenu->AppendSeparator();
    submenu->AppendItem(kButtonScript, Text(1061));
    submenu->AppendItem(kButtonEditAction, Text(1062));
    // Buttons keep no action in this file format yet: none is marked.
    menu.AppendSubMenu(std::move(submenu));
}

void AppendObjectMenuItems(XMenu& menu, const std::vector<const LayoutObject*>& selected, bool withArrange,
                           bool withArrangeSubmenu, bool withTextObjectMenu) {
    if (withTextObjectMenu) {
        auto text = std::make_unique<XMenu>(kTextObjectMenu, Text(1020));
        text->AppendItem(51221, Text(1013));
        menu.AppendSubMenu(std::move(text));
        menu.AppendSeparator();
    }
    AppendStyleSubmenu(menu, 1037);
    if (IsCommandEnabled(51221)) {
        menu.AppendItem(51221, Text(1013));
        menu.AppendSeparator();
    }
    AppendLayoutObjectCommands(menu, false);
    AppendButtonActionSubmenu(menu, selected);
    for (const Item& item : {Item{51315, 1035}, Item{51320, 1036}})
        if (IsCommandEnabled(item.command)) menu.AppendItem(item.command, Text(item.text));
    AppendSeparatorIfNeeded(menu);
    if (selected.empty()) return;
    if (withArrangeSubmenu) AppendSubmenu(menu, kArrangeMenu, 1014);
    if (withArrange) {
        AppendSubmenu(menu, kAlignMenu, 1015);
        AppendSubmenu(menu, kSizeMenu, 1016);
    }
}

std::vector<const LayoutObject*> SelectedObjects(const Quarn::OVLayout* layout) {
    std::vector<const LayoutObject*> selected;
    if (layout)
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
    return selected;
}

uint32_t TypeMask(const std::vector<const LayoutObject*>& objects) {
    uint32_t mask = 0;
    for (const LayoutObject* object : objects)
        if (object->GetType() >= 0 && object->GetType() < 32) mask |= 1u << object->GetType();
    return mask;
}

void BuildPartMenu(XMenu& menu) {
    menu.AppendItem(kPartSetup, Text(1041));
    menu.AppendSeparator();
    AppendStyleSubmenu(menu, 1039);
    AppendSubmenu(menu, kArrangeMenu, 1014);
}

void BuildObjectMenu(XMenu& menu, const LayoutObject& clicked, const std::vector<const LayoutObject*>& selected) {
    const int32_t type = clicked.GetType();
    AppendCutCopyPaste(menu);
    if (type == LayoutObject::kGraphicObject) {
        menu.AppendSeparator();
        AppendFromMenuBar(menu, kExportPictures);
    }
    menu.AppendSeparator();
    const bool noArrangeSubmenu = type == LayoutObject::kGraphicObject || type == LayoutObject::kLineObject ||
                                  type == LayoutObject::kButtonBarObject;
    const bool textObject = type == LayoutObject::kFieldObject || type == LayoutObject::kTextObject ||
                            type == LayoutObject::kButtonObject || type == LayoutObject::kPopoverButtonObject;
    AppendObjectMenuItems(menu, selected, true, !noArrangeSubmenu, textObject);
}

void BuildSelectionMenu(XMenu& menu, const std::vector<const LayoutObject*>& selected) {
    const uint32_t mask = TypeMask(selected);
    AppendCutCopyPaste(menu);
    menu.AppendSeparator();
    AppendObjectMenuItems(menu, selected, (mask & 0x2F6FE) != 0, (mask & 0x2F6E6) != 0, (mask & 0x6) != 0);
}

void BuildEmptyAreaMenu(XMenu& menu) {
    AppendFromMenuBar(menu, kPaste);
    menu.AppendSeparator();
    AppendStyleSubmenu(menu, 1038);
    AppendLayoutObjectCommands(menu, true);
}

void BuildTextEditingMenu(XMenu& menu) {
    AppendCutCopyPaste(menu);
}

/// Leading separators and doubled or trailing ones go.
void TrimSeparators(XMenu& menu) {
    bool previousWasSeparator = true;
    for (int i = 0; i < menu.GetItemCount();) {
        const bool separator = menu.GetItemCommand(i) == 0 && !menu.GetSubMenuAt(i);
        if (separator && previousWasSeparator) {
            menu.DeleteItemAt(i);
            continue;
        }
        previousWasSeparator = separator;
        ++i;
    }
    while (menu.GetItemCount() > 0 && EndsInSeparator(menu))
        menu.DeleteItemAt(menu.GetItemCount() - 1);
}

} // namespace

std::unique_ptr<XMenu> BuildLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked) {
    auto menu = std::make_unique<XMenu>(kBaseMenu);
    const Quarn::OVLayout* layout = window.GetLayout();
    const std::vector<const LayoutObject*> selected = SelectedObjects(layout);
    const LayoutObject* clickedObject = layout && !clicked.IsEmpty() ? layout->GetObjectStore().Get(clicked) : nullptr;
    const Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (window.GetSelectedPartIndex() >= 0) {
        BuildPartMenu(*menu);
    } else if (selected.size() >= 2) {
        BuildSelectionMenu(*menu, selected);
    } else if (selected.size() == 1 && clickedObject) {
        BuildObjectMenu(*menu, *clickedObject, selected);
    } else if (active && active->GetKind() == Quarn::ActiveObjectBase::kTextKind) {
        BuildTextEditingMenu(*menu);
    } else {
        BuildEmptyAreaMenu(*menu);
    }
    TrimSeparators(*menu);
    UpdateStates(*menu);
    return menu;
}

void ShowLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked, Quarn::CoordPoint point) {
    window.FlushPendingUpdates();
    window.GetOperations().SetLastClickPoint(point);
    // The menu's Paste puts the objects where the menu was opened.
    if (SelectionViewManager* selection = window.GetSelectionViewManager())
        selection->GetPastePlacement().StartSeriesAtClick();
    const std::unique_ptr<XMenu> menu = BuildLayoutContextMenu(window, clicked);
    window.UpdateViewsNow(false);
    CWnd* target = CommandTarget();
    if (!target || !target->GetSafeHwnd()) return;
    const UINT chosen = menu->Track(target->GetSafeHwnd());
    if (chosen) ::SendMessageW(target->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}

void ShowLayoutContextMenuFromKeyboard(OVDocWindow& window) {
    const Quarn::CoordPoint anchor = window.GetOperations().GetLastClickPoint();
    const DocViewController* controller = window.GetDocViewController();
    const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    LayoutView* view = layout ? layout->GetLayoutView() : nullptr;
    const Quarn::OVLayout* shown = window.GetLayout();
    // The frontmost object whose view holds the point; the selection's marks
    // drawn over the objects take no part.
    const LayoutObject* clicked = nullptr;
    if (view && shown) {
        const auto& objects = shown->GetObjectStore();
        for (size_t i = objects.GetCount(); i-- > 0 && !clicked;) {
            const LayoutObject* object = objects.GetAt(i);
            LayoutObjectView* objectView = object ? view->FindViewForObjectKey(object->GetKey(), 1, false) : nullptr;
            IView* parent = objectView ? objectView->GetParent() : nullptr;
            if (parent && parent->GetBoundingRectOfRectInTermsOfView(objectView->GetFrame(), view).Contains(anchor))
                clicked = object;
        }
    }
    ShowLayoutContextMenu(window, clicked ? clicked->GetKey() : LayoutObject::kNoObjectKey, anchor);
}

void HandleContextClick(OVDocWindow& window, Quarn::CoordPoint point, int32_t) {
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode)
        ShowLayoutContextMenu(window, LayoutObject::kNoObjectKey, point);
    else
        (void)window.ShowContextMenu(point);
}
