/*
 * Makes context menu items and submenus that follow the menu bar in force, so that a custom bar's
 * texts and left-out commands carry over to them. GetMenuBarInForce is the common gate: in kiosk
 * mode it gives none, and items taken from the bar are then not added. Commands pass through
 * MapCommandID before they are looked up on the bar. The item for opening an address stands apart
 * and takes its text from resource strings.
 */
#include "commands/MenuUtilities.h"

#include "ui/dialogs/AppWindowList.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "dbcore/DBResource.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVCustomMenu.h"
#include "platkit/XMenu.h"

#include <algorithm>

namespace {

using Quarn::unistring;

constexpr int32_t kUtilityTexts = 329;
constexpr uint32_t kOpenURLItemCommand = 49170;
constexpr int32_t kOpenURLText = 1017, kLongURLText = 1018;
// An address this long or longer is named, not shown, in the item.
constexpr size_t kLongestShownURL = 245;

// Commands a context menu may offer although no menu shows them.
bool IsExtraContextCommand(uint32_t command) {
    return command == 49402 || command == 49403 || command == 51426 || command == 51427;
}

} // namespace

XMenuBar* GetMenuBarInForce() {
    return InKioskMode() ? nullptr : CWinGetMainMenuBar(false);
}

bool HasMenuInForce(int menuId) {
    const XMenuBar* bar = GetMenuBarInForce();
    return bar && bar->FindMenu(menuId);
}

void AddCommandItemFromMenuBar(XMenu& menu, uint32_t command, const unistring* title) {
    XMenuBar* bar = GetMenuBarInForce();
    if (!bar) return;
    const uint32_t number = CustomMenuManager::Instance().MapCommandID(command);
    // An item found on the bar takes over its enabled state, and its text too unless `title` is
    // given.
    if (const XMenu* holder = bar->FindMenuOfCommand(number)) {
        menu.AppendItem(number, title ? *title : StripMenuItemText(holder->GetCommandText(number), false, true));
        menu.EnableCommand(number, holder->IsCommandEnabled(number));
        return;
    }
    Quarn::OVCustomMenu::CommandDefaults defaults;
    // Of the commands the bar lacks, only the few extra ones are added, with their default title
    // and a state worked out from the front window.
    if (!IsExtraContextCommand(command) || !Quarn::OVCustomMenu::GetCommandDefaults(command, &defaults)) return;
    menu.AppendItem(number, StripMenuItemText(defaults.title, false, true));
    menu.EnableCommand(number, IsCommandEnabled(FrontWindowModel(), number, false));
}

void AddCutCopyPasteItems(XMenu& menu) {
    // None of these is an extra context command, so one that the bar lacks is left out.
    for (const uint32_t command : {57635u, 57634u, 57637u})
        AddCommandItemFromMenuBar(menu, command);
}

// Copies the submenu item by item and appends the copy only if something is left in it; false
// means nothing was added. The source menu is not changed.
bool AppendSubmenuFromMenuSet(XMenu& menu, const XMenu& submenu, bool followMenuSet, int titleMenuId) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    // Filtering needs a custom bar; under the standard menus the submenu is copied whole even when
    // it is meant to follow the set.
    const bool filter = followMenuSet && menus.HasCustomMenuBar();
    XMenuBar* bar = GetMenuBarInForce();
    if (filter && !bar) return false;
    unistring title;
    // A `titleMenuId` of -1 names no menu to borrow the title from.
    if (filter && titleMenuId != -1)
        if (const XMenu* standsFor = bar->FindMenu(static_cast<int>(menus.MapCommandID(static_cast<uint32_t>(titleMenuId)))))
            title = standsFor->GetTitle();
    if (title.empty()) title = submenu.GetTitle();
    auto copy = std::make_unique<XMenu>(submenu.GetMenuId(), title);
    // A separator waits here until another item is kept, so none leads, trails or doubles.
    // Separator, A, separator, separator, B, separator becomes A, separator, B.
    bool pendingSeparator = false;
    for (int i = 0; i < submenu.GetItemCount(); ++i) {
        if (IsSeparatorAt(submenu, i)) {
            // Kept only between two kept items.
            pendingSeparator = copy->GetItemCount() > 0;
            continue;
        }
        const uint32_t command = submenu.GetItemCommand(i);
        if (submenu.GetSubMenuAt(i)) {
            if (filter) continue;
            // Nested menus are shown as they are where the set is not followed.
            if (pendingSeparator) copy->AppendSeparator();
            pendingSeparator = false;
            // The nested copy does not follow the set either, as this point is reached only
            // without filtering.
            if (!AppendSubmenuFromMenuSet(*copy, *submenu.GetSubMenuAt(i), false)) continue;
            continue;
        }
        unistring text = submenu.GetItemText(i);
        uint32_t number = command;
        if (filter && command != 0) {
            number = menus.MapCommandID(command);
            const XMenu* holder = bar->FindMenuOfCommand(number);
            if (!holder) continue;
            text = StripMenuItemText(holder->GetCommandText(number), false, true);
        }
        if (pendingSeparator) copy->AppendSeparator();
        pendingSeparator = false;
        // An entry with text but no command serves as a heading.
        if (number == 0)
            copy->AppendDisabledTitle(text);
        else {
            copy->AppendItem(number, text);
            // State and check mark come from the source submenu, under the old position and
            // number, and are set under the mapped number.
            copy->EnableCommand(number, submenu.IsItemEnabledAt(i));
            if (submenu.IsCommandChecked(command)) copy->CheckCommand(number, true);
        }
    }
    if (copy->GetItemCount() == 0) return false;
    menu.AppendSubMenu(std::move(copy));
    return true;
}

void AddOpenURLItem(XMenu& menu, bool enabled, const unistring& url) {
    // Windows menus take a single ampersand as a mnemonic mark, so "a&b" is written "a&&b". The
    // length is measured before doubling: 244 characters are shown, 245 are not.
    const unistring shown = url.size() < kLongestShownURL ? XDoubleAmpersands(url)
                                                          : Quarn::DBResource::GetResourceString(kUtilityTexts, kLongURLText);
    unistring title = Quarn::DBResource::GetResourceString(kUtilityTexts, kOpenURLText);
    // Only the first ^1 is filled in; a title without it is used as it is.
    if (const size_t at = title.find(u"^1"); at != unistring::npos) title.replace(at, 2, shown);
    menu.AppendItem(kOpenURLItemCommand, title);
    menu.EnableCommand(kOpenURLItemCommand, enabled);
}
