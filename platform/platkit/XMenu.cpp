/*
 * Builds popup menus and menu bars from a resource module's templates or item by item, and edits
 * them through the Windows menu calls. An XMenu pairs a menu handle with the XMenu objects of its
 * submenus; texts and the enabled, checked and default states are read back from the handle when
 * needed. Create reads a template and Fill adds its items, recursing into submenus; a bar is first
 * read as one whole menu, whose submenus are then moved over. The command UI classes at the end
 * pass a handler's answers on to the menu items.
 */
#include "platkit/XMenu.h"

#include "basekit/ResourceModule.h"
#include "win/WinMenu.h"

#include <algorithm>

namespace {

std::unique_ptr<XMenuBar>& MainMenuBar() {
    static std::unique_ptr<XMenuBar> bar;
    return bar;
}

// Searches this menu's own items and not its submenus; the first match wins.
int IndexOfCommand(HMENU menu, UINT command) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (!GetSubMenu(menu, i) && GetMenuItemID(menu, i) == command) return i;
    return -1;
}

using Quarn::MenuItemTemplate;
using Quarn::MenuTemplate;
using Quarn::ResourceModule;

// Deeper than any menu a person can open; a damaged module cannot lead further.
constexpr size_t kMaxMenuDepth = 16;

// The constant false lets a caller report and fail in one return statement; a null problem drops
// the text.
bool Refuse(std::string* problem, const std::string& why) {
    if (problem) *problem = why;
    return false;
}

bool ReadTemplate(const ResourceModule& module, int menuId, MenuTemplate& out, std::string* problem) {
    // Negative ids are turned away before the cast, which would make 4294967295 of -1 and look up
    // that number.
    const std::string* data = menuId < 0 ? nullptr : module.Find(ResourceModule::Kind::kMenu, 0, uint32_t(menuId));
    if (!data) return Refuse(problem, "the resource module has no menu " + std::to_string(menuId));
    if (!MenuTemplate::Decode(*data, out))
        return Refuse(problem, "the resource module's menu " + std::to_string(menuId) + " is damaged");
    return true;
}

// Adds the template's items to the menu; `path` holds the menus above it, so
// that one holding itself is refused rather than followed for ever.
bool Fill(const ResourceModule& module, XMenu& menu, const MenuTemplate& from, std::vector<int>& path,
          std::string* problem) {
    // A failure part way leaves the items added so far in the menu; XMenu::Create then drops the
    // whole menu, so its callers never get a partly filled one.
    for (const MenuItemTemplate& item : from.items) {
        switch (item.kind) {
        case MenuItemTemplate::Kind::kSeparator:
            menu.AppendSeparator();
            break;
        case MenuItemTemplate::Kind::kCommand:
            menu.AppendItem(item.id, Quarn::unistring::FromUTF8(item.text));
            break;
        case MenuItemTemplate::Kind::kSubMenu: {
            const int id = static_cast<int>(item.id);
            // If menu 100 holds 200 and 200 holds 100, the path is 100, 200 when 100 turns up
            // again, and it is refused. The path starts with the outermost menu, so 16 entries
            // allow 15 levels of submenus below it.
            if (std::find(path.begin(), path.end(), id) != path.end() || path.size() >= kMaxMenuDepth)
                return Refuse(problem, "the resource module's menu " + std::to_string(path.back()) +
                                           " holds menu " + std::to_string(id) + ", which holds it");
            MenuTemplate inner;
            if (!ReadTemplate(module, id, inner, problem)) return false;
            auto submenu = std::make_unique<XMenu>(id, Quarn::unistring::FromUTF8(item.text));
            path.push_back(id);
            const bool filled = Fill(module, *submenu, inner, path, problem);
            // Once left, the menu may appear again elsewhere; only a menu inside itself is a
            // cycle.
            path.pop_back();
            if (!filled) return false;
            menu.AppendSubMenu(std::move(submenu));
            break;
        }
        }
    }
    return true;
}

} // namespace

std::unique_ptr<XMenu> XMenu::Create(int menuId, std::string* problem) {
    const std::shared_ptr<const ResourceModule> module = ResourceModule::GetCurrent();
    if (!module) {
        Refuse(problem, "no resource module is loaded for menu " + std::to_string(menuId));
        return nullptr;
    }
    return Create(*module, menuId, problem);
}

std::unique_ptr<XMenu> XMenu::Create(const ResourceModule& module, int menuId, std::string* problem) {
    MenuTemplate from;
    if (!ReadTemplate(module, menuId, from, problem)) return nullptr;
    auto menu = std::make_unique<XMenu>(menuId, Quarn::unistring::FromUTF8(from.title));
    // The menu itself opens the path, so a template that names its own id as a submenu is refused
    // at once.
    std::vector<int> path{menuId};
    if (!Fill(module, *menu, from, path, problem)) return nullptr;
    return menu;
}

XMenu::XMenu(int menuId, Quarn::unistring title)
    : mMenuId(menuId), mTitle(std::move(title)), mMenu(CreatePopupMenu()) {}

XMenu::~XMenu() {
    // A menu held by a bar or a parent menu goes with it; handles are never
    // reused, so a second destruction is harmless.
    if (IsMenu(mMenu)) DestroyMenu(mMenu);
}

int XMenu::GetItemCount() const {
    // Windows reports -1 for a handle that is no longer a menu; raising it to 0 keeps the loops
    // over items from running.
    return std::max(0, GetMenuItemCount(mMenu));
}

// The result 0 means that the position holds no command: a submenu, a separator, a disabled title
// or nothing at all. Callers test for it before comparing ids.
UINT XMenu::GetItemCommand(int index) const {
    if (GetSubMenu(mMenu, index)) return 0;
    const UINT id = GetMenuItemID(mMenu, index);
    return id == kMenuNoItem ? 0 : id;
}

// Matches by handle because the two orders differ: with a command at 0 and a submenu at 1, that
// submenu is the first entry of mSubMenus.
XMenu* XMenu::GetSubMenuAt(int index) const {
    const HMENU handle = GetSubMenu(mMenu, index);
    for (const auto& sub : mSubMenus)
        if (handle && sub->mMenu == handle) return sub.get();
    return nullptr;
}

XMenu* XMenu::FindSubMenu(int menuId) {
    for (const auto& sub : mSubMenus) {
        // Deleting an item destroys its submenu's handle but leaves the XMenu object in mSubMenus,
        // so entries with a dead handle are skipped here.
        if (!IsMenu(sub->mMenu)) continue;
        if (sub->mMenuId == menuId) return sub.get();
        if (XMenu* inner = sub->FindSubMenu(menuId)) return inner;
    }
    return nullptr;
}

Quarn::unistring XMenu::GetItemText(int index) const {
    // Holds 511 characters and the closing zero, so longer texts are cut. Being zeroed first, it
    // gives an empty text when there is no such item.
    WCHAR buffer[512]{};
    GetMenuStringW(mMenu, static_cast<UINT>(index), buffer, 512, MF_BYPOSITION);
    return Quarn::unistring(buffer);
}

bool XMenu::IsItemEnabledAt(int index) const {
    const UINT state = GetMenuState(mMenu, static_cast<UINT>(index), MF_BYPOSITION);
    return state != kMenuNoItem && !(state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

bool XMenu::HasCommand(UINT command) const {
    return IndexOfCommand(mMenu, command) >= 0;
}

void XMenu::AppendItem(UINT command, const Quarn::unistring& text) {
    AppendMenuW(mMenu, MF_STRING, command, text.c_str());
}

void XMenu::AppendDisabledTitle(const Quarn::unistring& text) {
    // With id 0, GetItemCommand reports no command for the title, as it does for a separator.
    AppendMenuW(mMenu, MF_STRING | MF_GRAYED, 0, text.c_str());
}

void XMenu::AppendSeparator() {
    AppendMenuW(mMenu, MF_SEPARATOR, 0, nullptr);
}

void XMenu::AppendSubMenu(std::unique_ptr<XMenu> submenu, bool enabled) {
    AppendMenuW(mMenu, MF_POPUP | (enabled ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(submenu->mMenu),
                submenu->mTitle.c_str());
    // The object has to live as long as the item: its destructor would destroy the handle that
    // this menu now shows.
    mSubMenus.push_back(std::move(submenu));
}

bool XMenu::InsertItemBefore(UINT beforeCommand, UINT command, const Quarn::unistring& text) {
    const int index = IndexOfCommand(mMenu, beforeCommand);
    if (index < 0) return false;
    return InsertMenuW(mMenu, static_cast<UINT>(index), MF_BYPOSITION | MF_STRING, command, text.c_str());
}

// DeleteMenu also destroys the handle of a submenu at this position. The submenu's XMenu object
// stays owned by this menu, so pointers to it remain valid although its handle is gone.
bool XMenu::DeleteItemAt(int index) {
    return DeleteMenu(mMenu, static_cast<UINT>(index), MF_BYPOSITION);
}

bool XMenu::DeleteCommand(UINT command) {
    const int index = IndexOfCommand(mMenu, command);
    return index >= 0 && DeleteItemAt(index);
}

void XMenu::DeleteAll() {
    while (GetItemCount() > 0)
        DeleteItemAt(GetItemCount() - 1);
}

bool XMenu::EnableItemAt(int index, bool enabled) {
    if (index < 0) return false;
    // EnableMenuItem returns the item's previous state, so the result tells whether the item
    // exists, not whether its state changed. CheckItemAt works the same way.
    return EnableMenuItem(mMenu, static_cast<UINT>(index), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED)) !=
           kMenuNoItem;
}

bool XMenu::CheckItemAt(int index, bool checked) {
    if (index < 0) return false;
    return CheckMenuItem(mMenu, static_cast<UINT>(index), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED)) !=
           kMenuNoItem;
}

bool XMenu::PreselectItemAt(int index) {
    // Index -1 is allowed and clears the highlight: the loop below unhighlights each item other
    // than the chosen one, so at most one stays highlighted.
    if (index < -1 || index >= GetItemCount()) return false;
    for (int i = 0; i < GetItemCount(); ++i)
        (void)HiliteMenuItem(nullptr, mMenu, UINT(i), MF_BYPOSITION | (i == index ? MF_HILITE : MF_UNHILITE));
    return true;
}

int XMenu::GetPreselectedItem() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (const UINT state = GetMenuState(mMenu, UINT(i), MF_BYPOSITION); state != kMenuNoItem && (state & MF_HILITE))
            return i;
    return -1;
}

bool XMenu::SetDefaultCommand(UINT command) {
    // FALSE makes the search go by command id rather than by position. Command 0 is refused, as it
    // stands for no command in this class.
    return command != 0 && SetMenuDefaultItem(mMenu, command, FALSE);
}

UINT XMenu::GetDefaultCommand() const {
    const UINT command = GetMenuDefaultItem(mMenu, FALSE, 0);
    return command == UINT(-1) ? 0 : command;
}

bool XMenu::SetItemTextAt(int index, const Quarn::unistring& text) {
    const UINT command = GetItemCommand(index);
    if (index < 0 || command == 0) return false;
    // ModifyMenuW replaces the item's flags together with its text, so the grayed, checked and
    // default states are read first and passed back; without that, a checked item would lose its
    // mark on renaming.
    const UINT state = GetMenuState(mMenu, static_cast<UINT>(index), MF_BYPOSITION);
    return ModifyMenuW(mMenu, static_cast<UINT>(index), MF_BYPOSITION | (state & (MF_GRAYED | MF_CHECKED | MF_DEFAULT)), command,
                       text.c_str());
}

bool XMenu::EnableCommand(UINT command, bool enabled) {
    return EnableMenuItem(mMenu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)) != kMenuNoItem;
}

bool XMenu::IsCommandEnabled(UINT command) const {
    const UINT state = GetMenuState(mMenu, command, MF_BYCOMMAND);
    return state != kMenuNoItem && !(state & (MF_GRAYED | MF_DISABLED));
}

bool XMenu::CheckCommand(UINT command, bool checked) {
    return CheckMenuItem(mMenu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) != kMenuNoItem;
}

bool XMenu::IsCommandChecked(UINT command) const {
    const UINT state = GetMenuState(mMenu, command, MF_BYCOMMAND);
    return state != kMenuNoItem && (state & MF_CHECKED);
}

bool XMenu::SetCommandText(UINT command, const Quarn::unistring& text) {
    const UINT state = GetMenuState(mMenu, command, MF_BYCOMMAND);
    if (state == kMenuNoItem) return false;
    return ModifyMenuW(mMenu, command, MF_BYCOMMAND | (state & (MF_GRAYED | MF_CHECKED | MF_DEFAULT)), command,
                       text.c_str());
}

Quarn::unistring XMenu::GetCommandText(UINT command) const {
    WCHAR buffer[512]{};
    GetMenuStringW(mMenu, command, buffer, 512, MF_BYCOMMAND);
    return Quarn::unistring(buffer);
}

int XMenu::GetIndexedCmdCount(UINT block) const {
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const UINT id = GetItemCommand(i);
        if (id && IsIndexedCommand(id) && BlockOf(id) == block) ++count;
    }
    return count;
}

// The count gives the next id: with three items present the new one gets block + 3. This relies on
// the ids running without gaps, so a block is emptied as a whole with DeleteIndexedCmd; removing
// one from the middle would make the next id a duplicate.
bool XMenu::AddIndexedCmdItem(UINT block, const Quarn::unistring& text) {
    const int count = GetIndexedCmdCount(block);
    if (count >= static_cast<int>(kIndexedBlockSize)) return false;
    AppendItem(block + static_cast<UINT>(count), text);
    return true;
}

void XMenu::DeleteIndexedCmd(UINT block) {
    // Runs backwards because a deletion moves the later items down by one, and a forward loop
    // would skip the item after each one deleted.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        const UINT id = GetItemCommand(i);
        if (id && IsIndexedCommand(id) && BlockOf(id) == block) DeleteItemAt(i);
    }
}

Quarn::unistring XMenu::DecorateIndexedCmdItem(const Quarn::unistring& text, int index) {
    // Only single digits serve as shortcut keys: index 0 gives "&1 text", index 8 gives "&9 text",
    // and from index 9 on the text stays plain.
    if (index < 0 || index >= 9) return text;
    return u"&" + Quarn::unistring::FromNumber(index + 1) + u" " + text;
}

UINT XMenu::Track(HWND owner) const {
    // TPM_RETURNCMD makes the call return the chosen command, 0 when the menu is dismissed, and
    // TPM_NONOTIFY keeps the owner from being told. The caller therefore has to carry out the
    // command itself.
    return static_cast<UINT>(TrackPopupMenu(mMenu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner, nullptr));
}

UINT XMenu::PopupMenuSelect(POINT point, HWND owner, int reserved, UINT flags, const RECT* exclude) const {
    return static_cast<UINT>(TrackPopupMenu(mMenu, flags | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, reserved,
                                            owner, exclude));
}

int XMenu::GetMenuItemPosition(UINT command) const {
    // Command 0 is never looked up, since GetItemCommand also gives 0 for submenus and separators
    // and the first of those would match.
    for (int index = 0; command != 0 && index < GetItemCount(); ++index)
        if (GetItemCommand(index) == command) return index;
    return -1;
}

// Menus take a single ampersand as the mark of a shortcut letter, so "R&D" becomes "R&&D" and is
// shown as written.
Quarn::unistring XDoubleAmpersands(const Quarn::unistring& text) {
    Quarn::unistring out;
    for (char16_t c : text) {
        out.push_back(c);
        if (c == u'&') out.push_back(c);
    }
    return out;
}

Quarn::unistring XCommandTextFromMenus(UINT command, int otherMenu) {
    // The main bar is asked first and is not created for the question. Failing that, the other
    // menu is built just for the lookup and dropped on return; the text is empty when neither has
    // the command.
    if (XMenuBar* bar = CWinGetMainMenuBar(false))
        if (XMenu* holder = bar->FindMenuOfCommand(command)) return holder->GetCommandText(command);
    const std::unique_ptr<XMenu> other = XMenu::Create(otherMenu);
    return other ? other->GetCommandText(command) : Quarn::unistring();
}

XMenuBar::XMenuBar() : mBar(CreateMenu()) {}

std::unique_ptr<XMenuBar> XMenuBar::Create(int menuId, std::string* problem) {
    const std::shared_ptr<const ResourceModule> module = ResourceModule::GetCurrent();
    if (!module) {
        Refuse(problem, "no resource module is loaded for menu bar " + std::to_string(menuId));
        return nullptr;
    }
    return Create(*module, menuId, problem);
}

std::unique_ptr<XMenuBar> XMenuBar::Create(const ResourceModule& module, int menuId, std::string* problem) {
    // The whole bar is read first, so that a bad template leaves no half bar.
    std::unique_ptr<XMenu> whole = XMenu::Create(module, menuId, problem);
    if (!whole) return nullptr;
    // A bar takes submenus only, so one plain command or separator at the top level refuses the
    // whole template. The message counts items from 1.
    for (int i = 0; i < whole->GetItemCount(); ++i) {
        if (whole->GetSubMenuAt(i)) continue;
        Refuse(problem, "the resource module's menu bar " + std::to_string(menuId) + " holds item " +
                            std::to_string(i + 1) + ", which is not a menu");
        return nullptr;
    }
    auto bar = std::make_unique<XMenuBar>();
    // The check above left only submenus, and Fill appended them in the same order as mSubMenus,
    // so position 0 is the handle of the submenu being moved in each round. RemoveMenu detaches it
    // without destroying it.
    for (auto& submenu : whole->mSubMenus) {
        // The menu leaves the holder before the holder's handle goes.
        RemoveMenu(whole->mMenu, 0, MF_BYPOSITION);
        bar->AppendMenu(std::move(submenu));
    }
    whole->mSubMenus.clear();
    return bar;
}

XMenuBar::~XMenuBar() {
    // The window may have been given another bar since Install; that one is left in place.
    if (mWindow && GetMenu(mWindow) == mBar) SetMenu(mWindow, nullptr);
    mMenus.clear();
    if (IsMenu(mBar)) DestroyMenu(mBar);
}

void XMenuBar::AppendMenu(std::unique_ptr<XMenu> menu) {
    AppendMenuW(mBar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu->mMenu), menu->mTitle.c_str());
    mMenus.push_back(std::move(menu));
}

XMenu* XMenuBar::GetMenuAt(int index) const {
    return index >= 0 && index < GetMenuCount() ? mMenus[index].get() : nullptr;
}

XMenu* XMenuBar::FindMenu(int menuId) const {
    for (const auto& menu : mMenus) {
        if (menu->mMenuId == menuId) return menu.get();
        if (XMenu* inner = menu->FindSubMenu(menuId)) return inner;
    }
    return nullptr;
}

namespace {
// A menu's own items are looked at before its submenus, and the result is the menu that directly
// holds the command, so its positions can be used for the item.
XMenu* FindCommandIn(XMenu& menu, UINT command) {
    if (menu.HasCommand(command)) return &menu;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        if (XMenu* sub = menu.GetSubMenuAt(i))
            if (XMenu* found = FindCommandIn(*sub, command)) return found;
    return nullptr;
}
} // namespace

XMenu* XMenuBar::FindMenuOfCommand(UINT command) const {
    for (const auto& menu : mMenus)
        if (XMenu* found = FindCommandIn(*menu, command)) return found;
    return nullptr;
}

bool XMenuBar::Install(HWND window) {
    if (!SetMenu(window, mBar)) return false;
    // Remembered only after success, so that the destructor can take the bar off this window.
    mWindow = window;
    DrawMenuBar(window);
    return true;
}

XMenuBar* CWinGetMainMenuBar(bool create) {
    std::unique_ptr<XMenuBar>& bar = MainMenuBar();
    if (!bar && create) bar = std::make_unique<XMenuBar>();
    return bar.get();
}

void CWinSetMainMenuBar(std::unique_ptr<XMenuBar> bar) {
    // The previous bar is destroyed here, and pointers got from CWinGetMainMenuBar before this
    // call end with it.
    MainMenuBar() = std::move(bar);
}

XMenuCmdUI::XMenuCmdUI(XMenu& menu, UINT command) : mMenu(menu), mItem(command) {
    m_nID = command;
    m_bEnabled = menu.IsCommandEnabled(command);
}

XMenuCmdUI::XMenuCmdUI(XMenu& menu, UINT command, int index) : mMenu(menu), mItem(command) {
    m_nID = command;
    // An index that does not hold the command falls back on the search.
    if (index >= 0 && index < menu.GetItemCount() && menu.GetItemCommand(index) == command) {
        // From here on the updates go by position, so another item with the same command is left
        // alone. The position holds only while no items are inserted or removed before it.
        mIndex = index;
        m_bEnabled = menu.IsItemEnabledAt(index);
    } else {
        m_bEnabled = menu.IsCommandEnabled(command);
    }
}

void XMenuCmdUI::Enable(BOOL on) {
    CCmdUI::Enable(on);
    if (mIndex >= 0)
        mMenu.EnableItemAt(mIndex, on);
    else
        mMenu.EnableCommand(mItem, on);
}

void XMenuCmdUI::SetCheck(int check) {
    CCmdUI::SetCheck(check);
    // Any value but 0 shows the check mark, the indeterminate 2 included.
    if (mIndex >= 0)
        mMenu.CheckItemAt(mIndex, check != 0);
    else
        mMenu.CheckCommand(mItem, check != 0);
}

void XMenuCmdUI::SetText(LPCWSTR text) {
    CCmdUI::SetText(text);
    Quarn::unistring fresh = text ? Quarn::unistring(text) : Quarn::unistring();
    // A text set by the enabling keeps the shortcut the item shows after its tab.
    const Quarn::unistring old = mIndex >= 0 ? mMenu.GetItemText(mIndex) : mMenu.GetCommandText(mItem);
    // With "Undo\tCtrl+Z" in the menu, the new text "Undo Typing" becomes "Undo Typing\tCtrl+Z". A
    // new text with a tab of its own replaces the shortcut as well.
    if (const size_t tab = old.find(u'\t');
        tab != Quarn::unistring::npos && fresh.find(u'\t') == Quarn::unistring::npos)
        fresh += old.substr(tab);
    if (mIndex >= 0)
        mMenu.SetItemTextAt(mIndex, fresh);
    else
        mMenu.SetCommandText(mItem, fresh);
}

XIndexedCmdUI::XIndexedCmdUI(XMenu& menu, UINT command) : mMenu(menu) {
    m_nID = command;
}

void XIndexedCmdUI::Enable(BOOL on) {
    CCmdUI::Enable(on);
    const UINT block = XMenu::BlockOf(m_nID);
    // One answer covers the whole block: every item of this menu whose id falls in the block of
    // m_nID is switched, whichever of its ids the object was made with.
    for (int i = 0; i < mMenu.GetItemCount(); ++i) {
        const UINT id = mMenu.GetItemCommand(i);
        if (id && XMenu::IsIndexedCommand(id) && XMenu::BlockOf(id) == block) mMenu.EnableCommand(id, on);
    }
}

void XIndexedCmdUI::EnableIndexed(int index, bool on) {
    // The index counts from the block's first id, so it has to stay within the block. Called after
    // Enable, it sets a single item apart from the rest.
    mMenu.EnableCommand(XMenu::BlockOf(m_nID) + static_cast<UINT>(index), on);
}

CWinTestCmdUI::CWinTestCmdUI(UINT command) {
    m_nID = command;
    // Starts as disabled, so a command that no handler enables still reads as disabled afterwards.
    m_bEnabled = FALSE;
}
