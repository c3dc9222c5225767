#include "platkit/XMenu.h"

#include "win/WinMenu.h"

#include <algorithm>

namespace {

std::unique_ptr<XMenuBar>& MainMenuBar() {
    static std::unique_ptr<XMenuBar> bar;
    return bar;
}

int IndexOfCommand(HMENU menu, UINT command) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (!GetSubMenu(menu, i) && GetMenuItemID(menu, i) == command) return i;
    return -1;
}

} // namespace

XMenu::XMenu(int menuId, Quarn::unistring title)
    : mMenuId(menuId), mTitle(std::move(title)), mMenu(CreatePopupMenu()) {}

XMenu::~XMenu() {
    // A menu held by a bar or a parent menu goes with it; handles are never
    // reused, so a second destruction is harmless.
    if (IsMenu(mMenu)) DestroyMenu(mMenu);
}

int XMenu::GetItemCount() const {
    return std::max(0, GetMenuItemCount(mMenu));
}

UINT XMenu::GetItemCommand(int index) const {
    if (GetSubMenu(mMenu, index)) return 0;
    const UINT id = GetMenuItemID(mMenu, index);
    return id == kMenuNoItem ? 0 : id;
}

XMenu* XMenu::GetSubMenuAt(int index) const {
    const HMENU handle = GetSubMenu(mMenu, index);
    for (const auto& sub : mSubMenus)
        if (handle && sub->mMenu == handle) return sub.get();
    return nullptr;
}

XMenu* XMenu::FindSubMenu(int menuId) {
    for (const auto& sub : mSubMenus) {
        if (!IsMenu(sub->mMenu)) continue;
        if (sub->mMenuId == menuId) return sub.get();
        if (XMenu* inner = sub->FindSubMenu(menuId)) return inner;
    }
    return nullptr;
}

Quarn::unistring XMenu::GetItemText(int index) const {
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
    AppendMenuW(mMenu, MF_STRING | MF_GRAYED, 0, text.c_str());
}

void XMenu::AppendSeparator() {
    AppendMenuW(mMenu, MF_SEPARATOR, 0, nullptr);
}

void XMenu::AppendSubMenu(std::unique_ptr<XMenu> submenu, bool enabled) {
    AppendMenuW(mMenu, MF_POPUP | (enabled ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(submenu->mMenu),
                submenu->mTitle.c_str());
    mSubMenus.push_back(std::move(submenu));
}

bool XMenu::InsertItemBefore(UINT beforeCommand, UINT command, const Quarn::unistring& text) {
    const int index = IndexOfCommand(mMenu, beforeCommand);
    if (index < 0) return false;
    return InsertMenuW(mMenu, static_cast<UINT>(index), MF_BYPOSITION | MF_STRING, command, text.c_str());
}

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
    return ModifyMenuW(mMenu, command, MF_BYCOMMAND | (state & (MF_GRAYED | MF_CHECKED)), command,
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

bool XMenu::AddIndexedCmdItem(UINT block, const Quarn::unistring& text) {
    const int count = GetIndexedCmdCount(block);
    if (count >= static_cast<int>(kIndexedBlockSize)) return false;
    AppendItem(block + static_cast<UINT>(count), text);
    return true;
}

void XMenu::DeleteIndexedCmd(UINT block) {
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        const UINT id = GetItemCommand(i);
        if (id && IsIndexedCommand(id) && BlockOf(id) == block) DeleteItemAt(i);
    }
}

Quarn::unistring XMenu::DecorateIndexedCmdItem(const Quarn::unistring& text, int index) {
    if (index < 0 || index >= 9) return text;
    return u"&" + Quarn::unistring::FromNumber(index + 1) + u" " + text;
}

UINT XMenu::Track(HWND owner) const {
    return static_cast<UINT>(TrackPopupMenu(mMenu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner, nullptr));
}

Quarn::unistring XDoubleAmpersands(const Quarn::unistring& text) {
    Quarn::unistring out;
    for (char16_t c : text) {
        out.push_back(c);
        if (c == u'&') out.push_back(c);
    }
    return out;
}

XMenuBar::XMenuBar() : mBar(CreateMenu()) {}

XMenuBar::~XMenuBar() {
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
    MainMenuBar() = std::move(bar);
}

XMenuCmdUI::XMenuCmdUI(XMenu& menu, UINT command) : mMenu(menu), mItem(command) {
    m_nID = command;
    m_bEnabled = menu.IsCommandEnabled(command);
}

void XMenuCmdUI::Enable(BOOL on) {
    CCmdUI::Enable(on);
    mMenu.EnableCommand(mItem, on);
}

void XMenuCmdUI::SetCheck(int check) {
    CCmdUI::SetCheck(check);
    mMenu.CheckCommand(mItem, check != 0);
}

void XMenuCmdUI::SetText(LPCWSTR text) {
    CCmdUI::SetText(text);
    Quarn::unistring fresh = text ? Quarn::unistring(text) : Quarn::unistring();
    // A text set by the enabling keeps the shortcut the item shows after its tab.
    const Quarn::unistring old = mMenu.GetCommandText(mItem);
    if (const size_t tab = old.find(u'\t');
        tab != Quarn::unistring::npos && fresh.find(u'\t') == Quarn::unistring::npos)
        fresh += old.substr(tab);
    mMenu.SetCommandText(mItem, fresh);
}

XIndexedCmdUI::XIndexedCmdUI(XMenu& menu, UINT command) : mMenu(menu) {
    m_nID = command;
}

void XIndexedCmdUI::Enable(BOOL on) {
    CCmdUI::Enable(on);
    const UINT block = XMenu::BlockOf(m_nID);
    for (int i = 0; i < mMenu.GetItemCount(); ++i) {
        const UINT id = mMenu.GetItemCommand(i);
        if (id && XMenu::IsIndexedCommand(id) && XMenu::BlockOf(id) == block) mMenu.EnableCommand(id, on);
    }
}

void XIndexedCmdUI::EnableIndexed(int index, bool on) {
    mMenu.EnableCommand(XMenu::BlockOf(m_nID) + static_cast<UINT>(index), on);
}

CWinTestCmdUI::CWinTestCmdUI(UINT command) {
    m_nID = command;
    m_bEnabled = FALSE;
}
