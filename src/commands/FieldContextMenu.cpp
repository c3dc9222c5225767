#include "commands/FieldContextMenu.h"

#include "app/KioskMode.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuUtilities.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "app/WindowList.h"
#include "entry/ContextMenuHooks.h"
#include "entry/SpellCommands.h"
#include "layout/objects/FieldMenuRequest.h"
#include "ovengine/ActiveObjectBase.h"
#include "platkit/XMenu.h"
#include "platkit/XURL.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"
#include "win/AfxWin.h"

namespace {

using Quarn::unistring;

constexpr int32_t kContextTexts = 329;
constexpr int kContextMenuNumber = 39;
constexpr int kRecordsMenuNumber = 5;
constexpr int kRecordsCopyId = 138;
constexpr int kStylesCopyId = 137;
constexpr uint32_t kExportFieldCommand = 50217;
constexpr int32_t kExportFieldText = 1052;
constexpr uint32_t kContextCopyCommand = 57634;
// Window flag: the find operators are not offered in the field's menu.
constexpr uint32_t kNoFindOperatorsFlag = 0x4000000;

unistring ContextText(int32_t number) {
    return Quarn::DBResource::GetResourceString(kContextTexts, number);
}

// The Font, Size, Style and Text Colour menus of the bar in force.
void AppendTextFormatSubmenus(XMenu& menu) {
    const XMenuBar* bar = GetMenuBarInForce();
    if (!bar) return;
    for (const int id : {18, 20, 21, 181}) {
        const XMenu* source = bar->FindMenu(id);
        if (!source && id == 181) source = bar->FindMenu(189);
        if (!source) continue;
        if (id == 21) {
            XMenu styles(kStylesCopyId, source->GetTitle());
            (void)AppendSubmenuFromMenuSet(styles, *source, false);
            if (styles.GetItemCount() && styles.GetSubMenuAt(0))
                (void)AppendSubmenuFromMenuSet(menu, *styles.GetSubMenuAt(0), false);
            continue;
        }
        (void)AppendSubmenuFromMenuSet(menu, *source, false);
    }
}

// A copy of the Records menu holding only what can run now.
void AppendRecordsSubmenu(XMenu& menu, OVDocWindow& window) {
    const XMenuBar* bar = GetMenuBarInForce();
    const XMenu* records = bar ? bar->FindMenu(kRecordsMenuNumber) : nullptr;
    if (!records) return;
    XMenu copy(kRecordsCopyId, records->GetTitle());
    for (int i = 0; i < records->GetItemCount(); ++i) {
        if (IsSeparatorAt(*records, i)) {
            AppendSeparatorIfNeeded(copy);
            continue;
        }
        const uint32_t command = records->GetItemCommand(i);
        if (records->GetSubMenuAt(i) || command == 0 || !IsCommandEnabled(&window, command, false)) continue;
        copy.AppendItem(command, records->GetItemText(i));
    }
    TrimMenuSeparators(copy);
    if (copy.GetItemCount() == 0) return;
    AppendSeparatorIfNeeded(menu);
    (void)AppendSubmenuFromMenuSet(menu, copy, true, kRecordsMenuNumber);
}

// Sets each command item's state from the enabling, as opening a menu does.
void UpdateContextItems(XMenu& menu, CCmdTarget& target) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateContextItems(*sub, target);
            continue;
        }
        if (const UINT command = menu.GetItemCommand(i)) {
            XMenuCmdUI ui(menu, command);
            ui.DoUpdate(&target, TRUE);
        }
    }
}

// Shows the menu and runs the choice; a choice made while a trigger's script
// is queued runs after that script.
void TrackAndRun(XMenu& menu, OVDocWindow& window) {
    TrimMenuSeparators(menu);
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd() || menu.GetItemCount() == 0) return;
    UpdateContextItems(menu, *main);
    window.UpdateViewsNow(false);
    const UINT chosen = menu.Track(main->GetSafeHwnd());
    if (!chosen) return;
    ScriptRuntime* runtime = GetScriptRuntime();
    if (runtime && runtime->IsQueued()) {
        runtime->CaptureTriggerAction(std::make_unique<UserCommandEvent>(chosen), false);
        return;
    }
    ::SendMessageW(main->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}

} // namespace

std::unique_ptr<XMenu> BuildFieldContextMenu(OVDocWindow& window) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || !active->IsActive()) return nullptr;
    auto menu = std::make_unique<XMenu>(kContextMenuNumber, u"x");
    // The spelling checker's suggestions for the word under the point go
    // first, ahead of Cut, Copy and Paste.
    if (window.GetUserMode() == Quarn::DataEntryView::kBrowseMode) AppendSpellingContextItemsAtCaret(&window, *menu);
    AddCutCopyPasteItems(*menu);
    const int32_t type = active->GetFieldDataType();
    AppendSeparatorIfNeeded(*menu);
    if (type == Quarn::DBField::kDataContainer) {
        // What a container offers beyond the clipboard: inserting into it and exporting it.
        for (const uint32_t command : {50257u, 50216u})
            AddCommandItemFromMenuBar(*menu, command);
        AppendSeparatorIfNeeded(*menu);
        menu->AppendItem(kExportFieldCommand, ContextText(kExportFieldText));
        return menu;
    }
    if (type < 1 || type > 5) return menu;
    if (window.GetUserMode() != Quarn::DataEntryView::kBrowseMode) {
        // The window may ask for its field menus without the find operators:
        // the separator that would lead them goes too.
        if (window.HasFlag(kNoFindOperatorsFlag) && menu->GetItemCount() > 0)
            menu->DeleteItemAt(menu->GetItemCount() - 1);
        return menu;
    }
    AppendTextFormatSubmenus(*menu);
    unistring url;
    if (type == Quarn::DBField::kDataText && active->GetKind() == Quarn::ActiveObjectBase::kTextKind &&
        XFindURL(active->GetTextObj(), url)) {
        AppendSeparatorIfNeeded(*menu);
        AddOpenURLItem(*menu, true, url);
    }
    AppendRecordsSubmenu(*menu, window);
    AppendSeparatorIfNeeded(*menu);
    menu->AppendItem(kExportFieldCommand, ContextText(kExportFieldText));
    return menu;
}

std::unique_ptr<XMenu> BuildDocWindowContextMenu(OVDocWindow& window, int32_t) {
    auto menu = std::make_unique<XMenu>(kContextMenuNumber, u"Context");
    const bool browse = window.GetUserMode() == Quarn::DataEntryView::kBrowseMode;
    const unistring copyTitle = ContextText(browse ? 1022 : 1023);
    AddCommandItemFromMenuBar(*menu, kContextCopyCommand, &copyTitle);
    AppendSeparatorIfNeeded(*menu);
    if (!browse) {
        for (const uint32_t command : {50209u, 50210u, 50211u})
            AddCommandItemFromMenuBar(*menu, command);
        return menu;
    }
    for (const uint32_t command : {50157u, 50161u, 50158u})
        AddCommandItemFromMenuBar(*menu, command);
    AppendSeparatorIfNeeded(*menu);
    AddCommandItemFromMenuBar(*menu, 50196);
    return menu;
}

void ShowFieldContextMenu(OVDocWindow& window, Quarn::CoordPoint) {
    if (IsKioskModeOn()) return;
    if (std::unique_ptr<XMenu> menu = BuildFieldContextMenu(window)) TrackAndRun(*menu, window);
}

void ShowDocWindowContextMenu(OVDocWindow& window, Quarn::CoordPoint, int32_t partIndex) {
    if (IsKioskModeOn()) return;
    if (std::unique_ptr<XMenu> menu = BuildDocWindowContextMenu(window, partIndex)) TrackAndRun(*menu, window);
}

void InstallContextMenus() {
    SetActiveFieldMenuRequest([] {
        if (auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) ShowFieldContextMenu(*window, {});
    });
    ContextMenuHooks hooks;
    hooks.fieldMenu = &ShowFieldContextMenu;
    hooks.windowMenu = &ShowDocWindowContextMenu;
    SetContextMenuHooks(hooks);
}
