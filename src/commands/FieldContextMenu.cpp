#include "commands/FieldContextMenu.h"

#include "ui/dialogs/AppWindowList.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuBar.h"
#include "commands/MenuUtilities.h"
#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "entry/ContextMenuHooks.h"
#include "entry/ParagraphDialogs.h"
#include "entry/SpellCommands.h"
#include "layout/objects/FieldMenuRequest.h"
#include "layout/render/tableview/TableViewCommands.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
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
constexpr uint32_t kFieldMenuSortDialog = 50196, kFieldMenuFindMode = 49158, kWindowMenuSendMail = 50168;
constexpr uint32_t kFieldMenuSortUp = 50222, kFieldMenuSortDown = 50223;
// The field's own value list, in the block that sorts by the entered field.
constexpr uint32_t kValueListSortCommand = 0x8901;
constexpr int kValueListMenuNumber = 30;
constexpr int32_t kSortAscendingText = 1069, kSortDescendingText = 1070, kValueListSortText = 1071,
                  kNoValueListsText = 1047;
// Find matching records by the field's value: plain, constraining, extending.
constexpr uint32_t kFindMatchingCommands[] = {50228, 50229, 50230};
constexpr int32_t kFindMatchingTexts[] = {1130, 1131, 1132};
// Window flag: the find operators are not offered in the field's menu.
constexpr uint32_t kNoFindOperatorsFlag = 0x4000000;

unistring ContextText(int32_t number) {
    return Quarn::DBResource::GetResourceString(kContextTexts, number);
}

// A command under a title of the context menus' own, where the menus in force
// offer it; an item a custom set puts in its place keeps the set's title.
void AddCommandWithContextTitle(XMenu& menu, uint32_t command, int32_t text) {
    if (!IsCommandInMenuSet(command)) return;
    const uint32_t number = CustomMenuManager::Instance().MapCommandID(command);
    if (number != command) {
        AddCommandItemFromMenuBar(menu, command);
        return;
    }
    menu.AppendItem(command, ContextText(text));
}

// Sorting by the field, up, down or by its value list, where the menus in
// force offer sorting.
void AppendValueListMenuItems(XMenu& menu, const Quarn::ActiveObjectBase& active) {
    if (!IsCommandInMenuSet(kFieldMenuSortDialog)) return;
    AppendSeparatorIfNeeded(menu);
    menu.AppendItem(kFieldMenuSortUp, ContextText(kSortAscendingText));
    menu.AppendItem(kFieldMenuSortDown, ContextText(kSortDescendingText));
    XMenu lists(kValueListMenuNumber, ContextText(kValueListSortText));
    const Quarn::KTSerialKey<9> listKey = active.GetValueList();
    if (listKey != Quarn::KTSerialKey<9>(Quarn::KUnknown)) {
        const unistring name = active.GetWindow().GetFileUser().GetValueListCatalog().GetMemberName(listKey);
        lists.AppendItem(kValueListSortCommand, XDoubleAmpersands(name));
    } else {
        lists.AppendDisabledTitle(ContextText(kNoValueListsText));
    }
    (void)AppendSubmenuFromMenuSet(menu, lists, false);
}

// Finding the records that match the field's value, where find mode is offered.
void AppendInsertValueMenuItems(XMenu& menu) {
    if (!IsCommandInMenuSet(kFieldMenuFindMode)) return;
    AppendSeparatorIfNeeded(menu);
    for (size_t i = 0; i < std::size(kFindMatchingCommands); ++i)
        menu.AppendItem(kFindMatchingCommands[i], ContextText(kFindMatchingTexts[i]));
}

// What a container offers beyond the clipboard: a file, audio or video, a PDF
// or a picture put into it, and its contents exported. (Containers hold no
// sound here, so no play item leads the menu.)
void AppendContainerMenuItems(XMenu& menu, const Quarn::ActiveObjectBase& active) {
    const bool interactive = active.GetKind() == Quarn::ActiveObjectBase::kInteractiveContainerKind;
    const int count = menu.GetItemCount();
    AddCommandWithContextTitle(menu, 50257, 1042);
    if (interactive) AddCommandWithContextTitle(menu, 50301, 1043);
    AddCommandWithContextTitle(menu, 50302, 1045);
    AddCommandWithContextTitle(menu, 50216, 1051);
    if (menu.GetItemCount() > count) AppendSeparatorIfNeeded(menu);
    if (IsCommandInMenuSet(kExportFieldCommand)) {
        AddCommandWithContextTitle(menu, kExportFieldCommand, kExportFieldText);
    } else if (menu.GetItemCount() > 0 && IsSeparatorAt(menu, menu.GetItemCount() - 1)) {
        // Without the export nothing follows the separator.
        menu.DeleteItemAt(menu.GetItemCount() - 1);
    }
}

// The entered field's definition: its field type and options; none.
bool GetActiveField(const Quarn::ActiveObjectBase& active, int32_t& fieldType, uint32_t& options) {
    Quarn::DBFieldCatalog* catalog = active.GetFieldSpec().GetFieldCatalog(active.GetWindow().GetFileUser());
    const Quarn::KTSerialKey<9>& key = active.GetFieldSpec().GetFieldKey();
    if (!catalog || !catalog->MemberExists(key)) return false;
    const Quarn::DBField field(*catalog, key);
    fieldType = field.GetFieldType();
    options = field.GetOptions();
    return true;
}

} // namespace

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

namespace {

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

// The items of another menu, their states and submenus kept.
void AppendItemsOf(XMenu& menu, const XMenu& source) {
    for (int i = 0; i < source.GetItemCount(); ++i) {
        if (IsSeparatorAt(source, i)) {
            AppendSeparatorIfNeeded(menu);
        } else if (const XMenu* sub = source.GetSubMenuAt(i)) {
            (void)AppendSubmenuFromMenuSet(menu, *sub, false);
        } else if (const uint32_t command = source.GetItemCommand(i)) {
            menu.AppendItem(command, source.GetItemText(i));
            menu.EnableCommand(command, source.IsItemEnabledAt(i));
            if (source.IsCommandChecked(command)) menu.CheckCommand(command, true);
        } else {
            menu.AppendDisabledTitle(source.GetItemText(i));
        }
    }
}

// Sets each command item's state from the enabling, as opening a menu does.
void UpdateContextItems(XMenu& menu, CCmdTarget& target) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateContextItems(*sub, target);
            continue;
        }
        if (const UINT command = menu.GetItemCommand(i)) {
            XMenuCmdUI ui(menu, command, i);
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
        AppendContainerMenuItems(*menu, *active);
        return menu;
    }
    if (type < 1 || type > 5) return menu;
    if (window.GetUserMode() != Quarn::DataEntryView::kBrowseMode) {
        // The window may ask for its field menus without the find operators:
        // the separator that would lead them goes too.
        if (window.HasFlag(kNoFindOperatorsFlag)) {
            if (menu->GetItemCount() > 0) menu->DeleteItemAt(menu->GetItemCount() - 1);
        } else if (const std::unique_ptr<XMenu> operators = CreateFindOperatorsMenu()) {
            (void)AppendSubmenuFromMenuSet(*menu, *operators, false);
        }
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
    int32_t fieldType = 0;
    uint32_t options = 0;
    if (GetActiveField(*active, fieldType, options) && fieldType != Quarn::DBField::kFieldTypeSummary) {
        // A field being edited in a portal row sorts nothing of the window's own records.
        if (active->GetPortalObjKey() == Quarn::LayoutObject::kNoObjectKey) AppendValueListMenuItems(*menu, *active);
        if (!(options & Quarn::DBField::kOptionGlobal)) AppendInsertValueMenuItems(*menu);
    }
    if (IsCommandInMenuSet(kExportFieldCommand)) {
        AppendSeparatorIfNeeded(*menu);
        AddCommandWithContextTitle(*menu, kExportFieldCommand, kExportFieldText);
    }
    return menu;
}

std::unique_ptr<XMenu> BuildDocWindowContextMenu(OVDocWindow& window, int32_t partIndex) {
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
    AddCommandItemFromMenuBar(*menu, kFieldMenuSortDialog);
    AppendSeparatorIfNeeded(*menu);
    AddCommandItemFromMenuBar(*menu, kWindowMenuSendMail);
    AppendSeparatorIfNeeded(*menu);
    if (window.IsTableView()) {
        // The table's own commands, and on a part its colours and break field;
        // building them makes the part the one the colour commands colour.
        AppendItemsOf(*menu, *BuildTablePartMenu(window, partIndex));
    }
    return menu;
}

void ShowFieldContextMenu(OVDocWindow& window, Quarn::CoordPoint) {
    if (InKioskMode()) return;
    if (std::unique_ptr<XMenu> menu = BuildFieldContextMenu(window)) TrackAndRun(*menu, window);
}

void ShowDocWindowContextMenu(OVDocWindow& window, Quarn::CoordPoint, int32_t partIndex) {
    window.SetSelectedPartIndex(int16_t(-1));
    if (InKioskMode()) return;
    if (std::unique_ptr<XMenu> menu = BuildDocWindowContextMenu(window, partIndex)) TrackAndRun(*menu, window);
    // The part was the menu's: once its command ran, no part is remembered.
    window.SetSelectedPartIndex(int16_t(-1));
}

void InstallContextMenus() {
    SetActiveFieldMenuRequest([] {
        if (auto* window = dynamic_cast<OVDocWindow*>(FrontWindowModel())) ShowFieldContextMenu(*window, {});
    });
    ContextMenuHooks hooks;
    // Only document windows have these menus.
    hooks.fieldMenu = [](DSDocWindow& window, Quarn::CoordPoint point) {
        if (auto* document = dynamic_cast<OVDocWindow*>(&window)) ShowFieldContextMenu(*document, point);
    };
    hooks.windowMenu = [](DSDocWindow& window, Quarn::CoordPoint point, int32_t partIndex) {
        if (auto* document = dynamic_cast<OVDocWindow*>(&window))
            ShowDocWindowContextMenu(*document, point, partIndex);
    };
    SetContextMenuHooks(hooks);
    // The text ruler's double click on a tab opens the tab dialog.
    RulerViewController::SetTabSettingsOpener(
        [](OVDocWindow& window, int32_t tab) { return RunTabFormatDialog(window, tab); });
}
