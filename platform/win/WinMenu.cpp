// The menu table: one record per menu handle, never reused.

#include "win/WinMenu.h"
#include "win/WinDisplay.h"

#include "headless/ScriptedUser.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The code tells a pop-up by a non-null `popup`, not by its flag. `id` stays 0 for pop-ups and
// separators, so searches by command have to skip both.
struct MenuItem {
    UINT flags{0};
    UINT id{0};
    HMENU popup{nullptr};
    std::u16string text;
};

struct Menu {
    bool popup{false};
    std::vector<MenuItem> items;
};

// Menus sit in a std::map, so a Menu pointer stays good while other menus are added or erased; it
// dies only with its own entry.
struct MenuTable {
    std::map<uintptr_t, Menu> menus;
    uintptr_t lastHandle{0x4000};
    std::map<HWND, HMENU> bars;
    std::map<HWND, int> drawCounts;
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

// A failed lookup leaves ERROR_INVALID_MENU_HANDLE as the last error, also when a recursive search
// meets a pop-up that has been destroyed.
Menu* Find(HMENU handle) {
    auto it = Table().menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it != Table().menus.end()) return &it->second;
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
}

HMENU NewMenu(bool popup) {
    MenuTable& t = Table();
    // Counting up by 4 from 0x4000 makes the first handle 0x4004 and the second 0x4008; the
    // indexing below creates the record.
    t.lastHandle += 4;
    t.menus[t.lastHandle].popup = popup;
    return reinterpret_cast<HMENU>(t.lastHandle);
}

// The index of the item that `position` names in this menu; -1 when none.
int IndexOf(const Menu& menu, UINT position, UINT flags) {
    // A position counts every item, separators and pop-ups included; a search by command passes
    // over both.
    if (flags & MF_BYPOSITION) return position < menu.items.size() ? static_cast<int>(position) : -1;
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (!item.popup && !(item.flags & MF_SEPARATOR) && item.id == position) return static_cast<int>(i);
    }
    return -1;
}

// By command, the item may lie in a pop-up of the menu, as in Win32.
MenuItem* FindItem(HMENU handle, UINT position, UINT flags) {
    Menu* menu = Find(handle);
    if (!menu) return nullptr;
    // This menu's own commands win over those in its pop-ups, which are then searched depth first
    // in item order. A position applies to this menu alone.
    const int index = IndexOf(*menu, position, flags);
    if (index >= 0) return &menu->items[index];
    if (flags & MF_BYPOSITION) return nullptr;
    for (MenuItem& item : menu->items) {
        if (!item.popup) continue;
        if (MenuItem* inner = FindItem(item.popup, position, flags)) return inner;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuItem item;
    // The mask drops MF_BYPOSITION and MF_HILITE, so a new or rebuilt item starts without a
    // highlight.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_DEFAULT);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else if (!(flags & MF_SEPARATOR))
        item.id = static_cast<UINT>(idOrPopup);
    // Null text gives an empty string, and a separator's text is ignored.
    if (text && !(flags & MF_SEPARATOR)) item.text = text;
    return item;
}

// Searches as FindItem does, but needs the menu that holds the item, since the item is erased from
// that menu's own list.
bool RemoveItem(HMENU handle, UINT position, UINT flags, bool destroyPopup) {
    Menu* menu = Find(handle);
    if (!menu) return false;
    const int index = IndexOf(*menu, position, flags);
    if (index < 0) {
        if (flags & MF_BYPOSITION) return false;
        for (const MenuItem& item : menu->items)
            if (item.popup && RemoveItem(item.popup, position, flags, destroyPopup)) return true;
        return false;
    }
    // The handle is copied first because the erase destroys the item that holds it.
    const HMENU popup = menu->items[index].popup;
    menu->items.erase(menu->items.begin() + index);
    if (popup && destroyPopup) DestroyMenu(popup);
    return true;
}

// Whether `id` is an enabled command of the menu or of its pop-ups.
bool OffersCommand(HMENU handle, UINT id) {
    const Menu* menu = Find(handle);
    if (!menu) return false;
    for (const MenuItem& item : menu->items) {
        // A grayed or disabled pop-up is skipped whole, so the commands below it are not offered
        // even when they are enabled themselves.
        if (item.flags & (MF_GRAYED | MF_DISABLED)) continue;
        if (item.popup ? OffersCommand(item.popup, id) : (!(item.flags & MF_SEPARATOR) && item.id == id))
            return true;
    }
    return false;
}

// The first enabled command item whose text the user's choice names, in the
// menu or its pop-ups; 0 when there is none. "Pop-up/Item" looks first in the
// pop-ups whose title the part before the "/" names.
UINT FindChoice(HMENU handle, const Quarn::unistring& choice) {
    const Menu* menu = Find(handle);
    if (!menu) return 0;
    // The split is at the first slash: "A/B/C" looks in a pop-up titled "A" for "B/C", which is
    // split again there.
    if (const size_t slash = choice.find(u'/'); slash != Quarn::unistring::npos) {
        const Quarn::unistring popupTitle = choice.substr(0, slash), rest = choice.substr(slash + 1);
        for (const MenuItem& item : menu->items) {
            if (!item.popup || (item.flags & (MF_GRAYED | MF_DISABLED))) continue;
            // A matching title without a matching item does not end the search, as a later pop-up
            // may have the same title.
            if (Testing::Input::MenuTextMatches(item.text, popupTitle))
                if (const UINT found = FindChoice(item.popup, rest)) return found;
        }
        // The whole path is tried again one level down, so it may begin at a nested pop-up rather
        // than at the top.
        for (const MenuItem& item : menu->items)
            if (item.popup && !(item.flags & (MF_GRAYED | MF_DISABLED)))
                if (const UINT found = FindChoice(item.popup, choice)) return found;
        // Else an item may show the "/" itself.
    }
    for (const MenuItem& item : menu->items) {
        if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) continue;
        if (item.popup) {
            if (const UINT found = FindChoice(item.popup, choice)) return found;
            continue;
        }
        if (Testing::Input::MenuTextMatches(item.text, choice)) return item.id;
    }
    return 0;
}

// Flattens the menu into one line: a pop-up holding Cut and Copy, followed by Paste, gives "Cut |
// Copy | Paste". Pop-up titles are left out, while grayed commands are included.
void AppendCommandTexts(HMENU handle, std::u16string& out) {
    const Menu* menu = Find(handle);
    if (!menu) return;
    for (const MenuItem& item : menu->items) {
        if (item.flags & MF_SEPARATOR) continue;
        if (item.popup) {
            AppendCommandTexts(item.popup, out);
            continue;
        }
        if (!out.empty()) out += u" | ";
        out += item.text;
    }
}

} // namespace

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU handle) {
    Menu* menu = Find(handle);
    if (!menu) return FALSE;
    // The pop-ups are noted before the erase, which destroys the item list. Erasing this menu
    // before going down also means that a handle met twice is simply not found the second time.
    std::vector<HMENU> popups;
    for (const MenuItem& item : menu->items)
        if (item.popup) popups.push_back(item.popup);
    Table().menus.erase(reinterpret_cast<uintptr_t>(handle));
    // A window showing this menu as its bar keeps its entry with a null handle, so GetMenu answers
    // none instead of a dead handle.
    for (auto& [window, bar] : Table().bars)
        if (bar == handle) bar = nullptr;
    for (HMENU popup : popups)
        DestroyMenu(popup);
    return TRUE;
}

BOOL IsMenu(HMENU handle) {
    // Asks the table directly instead of through Find, so a negative answer does not change the
    // last error.
    return Table().menus.count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    Menu* menu = Find(handle);
    if (!menu) return FALSE;
    // A pop-up must be a live menu when it is added; otherwise the call fails before the list is
    // touched.
    if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
    menu->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    Menu* menu = Find(handle);
    if (!menu) return FALSE;
    if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
    // By command, only this menu's own items are searched. An insertion does not reach into
    // pop-ups, unlike ModifyMenuW, which uses FindItem.
    int index = IndexOf(*menu, position, flags);
    if (index < 0) {
        // An unknown command is a failure, but a position past the end becomes the end: position 7
        // in a menu of three items inserts at index 3.
        if (!(flags & MF_BYPOSITION)) return FALSE;
        index = static_cast<int>(menu->items.size());
    }
    menu->items.insert(menu->items.begin() + index, MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    // The item is rebuilt from `flags`, so a state not passed again is lost: a checked item
    // modified without MF_CHECKED ends unchecked. A pop-up it held before is not destroyed.
    MenuItem* item = FindItem(handle, position, flags);
    if (!item) return FALSE;
    *item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags) {
    return RemoveItem(handle, position, flags, true);
}

BOOL RemoveMenu(HMENU handle, UINT position, UINT flags) {
    return RemoveItem(handle, position, flags, false);
}

int GetMenuItemCount(HMENU handle) {
    const Menu* menu = Find(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
    const Menu* menu = Find(handle);
    // The sign is tested before the position is used as an index, and the answer for a bad one is
    // the same as for a dead menu.
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return kMenuNoItem;
    const MenuItem& item = menu->items[position];
    return item.popup ? kMenuNoItem : item.id;
}

HMENU GetSubMenu(HMENU handle, int position) {
    const Menu* menu = Find(handle);
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[position].popup;
}

UINT EnableMenuItem(HMENU handle, UINT position, UINT flags) {
    MenuItem* item = FindItem(handle, position, flags);
    if (!item) return kMenuNoItem;
    const UINT before = item->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together: a grayed item (1) given MF_DISABLED ends with 2 alone, and
    // the call answers 1. Passing MF_ENABLED, which is 0, clears both.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}

DWORD CheckMenuItem(HMENU handle, UINT position, UINT flags) {
    MenuItem* item = FindItem(handle, position, flags);
    if (!item) return kMenuNoItem;
    const UINT before = item->flags & MF_CHECKED;
    // Only the check bit changes; the call answers its old value, 8 or 0.
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

BOOL HiliteMenuItem(HWND, HMENU handle, UINT position, UINT flags) {
    MenuItem* item = FindItem(handle, position, flags);
    if (!item) return FALSE;
    // Only this item changes, so a caller moving the highlight has to clear it on the old item
    // itself.
    item->flags = (item->flags & ~MF_HILITE) | (flags & MF_HILITE);
    return TRUE;
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags) {
    const MenuItem* item = FindItem(handle, position, flags);
    return item ? item->flags : kMenuNoItem;
}

BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition) {
    Menu* menu = Find(handle);
    if (!menu) return FALSE;
    MenuItem* chosen = nullptr;
    if (position != UINT(-1)) {
        // The item of this menu itself: a submenu's default is its own.
        const int index = IndexOf(*menu, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
        // The refusal comes before any flag is cleared, which is what keeps the old default in
        // place.
        if (index < 0 || (menu->items[size_t(index)].flags & MF_SEPARATOR)) return FALSE;
        chosen = &menu->items[size_t(index)];
    }
    // Clearing the whole menu first leaves one default at most, and none when the position was -1.
    for (MenuItem& item : menu->items)
        item.flags &= ~MF_DEFAULT;
    if (chosen) chosen->flags |= MF_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT) {
    const Menu* menu = Find(handle);
    if (!menu) return UINT(-1);
    // The first marked item answers. A pop-up can be made the default by position; asked for by
    // command, it then answers its id, 0.
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].flags & MF_DEFAULT) return byPosition ? UINT(i) : menu->items[i].id;
    return UINT(-1);
}

int GetMenuStringW(HMENU handle, UINT position, LPWSTR buffer, int maxCount, UINT flags) {
    const MenuItem* item = FindItem(handle, position, flags);
    if (!item) return 0;
    // Without a buffer or room the answer is the full length, so a caller can measure first.
    if (buffer && maxCount > 0) {
        // One place is kept for the terminator, which copy() does not write: "Paste" with maxCount
        // 4 stores "Pas" and a zero, and answers 3.
        const size_t n = std::min(item->text.size(), static_cast<size_t>(maxCount - 1));
        item->text.copy(buffer, n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    return static_cast<int>(item->text.size());
}

BOOL SetMenu(HWND window, HMENU menu) {
    if (!IsWindow(window)) return FALSE;
    // A null menu is accepted and takes the bar away; a dead one is refused.
    if (menu && !IsMenu(menu)) return FALSE;
    Table().bars[window] = menu;
    if (Win::IDisplay* display = Win::GetDisplay()) display->MenuBarChanged(window);
    return TRUE;
}

HMENU GetMenu(HWND window) {
    if (!IsWindow(window)) return nullptr;
    auto it = Table().bars.find(window);
    return it == Table().bars.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND window) {
    if (!IsWindow(window)) return FALSE;
    // The request is counted whether or not a display is there to hear of it.
    ++Table().drawCounts[window];
    if (Win::IDisplay* display = Win::GetDisplay()) display->MenuBarChanged(window);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int, int, int, HWND owner, const RECT*) {
    if (!IsMenu(handle)) return FALSE;
    if (Win::IDisplay* display = Win::GetDisplay()) {
        // On a desktop the user chooses from the menu shown at the pointer.
        const UINT chosen = display->TrackPopupMenu(handle, owner);
        if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
        // The owner is checked after the tracking, since its window may have gone while the menu
        // was up.
        if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) SendMessageW(owner, WM_COMMAND, chosen, 0);
        return chosen != 0;
    }
    Testing::Shown shown;
    shown.kind = Testing::ShownKind::kPopupMenu;
    AppendCommandTexts(handle, shown.text);
    const Testing::Answer answer = Testing::ScriptedUser::Take(shown, Testing::Answer::Button(0));
    // The button is tested for being positive before the cast, so a negative answer cannot turn
    // into a large command id. An id that is not on offer counts as no choice.
    UINT chosen = answer.button > 0 && OffersCommand(handle, static_cast<UINT>(answer.button))
                      ? static_cast<UINT>(answer.button)
                      : 0;
    // A choice given as text overrides the button, even when it matches nothing and so leaves 0.
    if (!answer.choice.empty()) {
        chosen = FindChoice(handle, answer.choice);
        if (!chosen)
            Testing::ScriptedUser::EchoLine("choose \"" + answer.choice.ToUTF8() +
                                            "\" refused: no enabled item shows it");
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Sent last: the handler may destroy the menu, and nothing after this reads it.
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) SendMessageW(owner, WM_COMMAND, chosen, 0);
    return chosen != 0;
}

namespace Win {

int GetMenuBarDrawCount(HWND window) {
    auto it = Table().drawCounts.find(window);
    return it == Table().drawCounts.end() ? 0 : it->second;
}

// The handle counter is left alone so that old handles stay dead: after 0x4004 and 0x4008, the
// next menu is 0x400C even after a reset.
void ResetMenus() {
    MenuTable& t = Table();
    t.menus.clear();
    t.bars.clear();
    t.drawCounts.clear();
}

} // namespace Win
