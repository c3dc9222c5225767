#pragma once

// Platkit's menus over the window system's menu handles: a menu with an id (the
// menu's number in the program's menu resources), command items, separators,
// submenus and the indexed command blocks of generated menus; a menu bar of such
// menus installed on a frame window; and the command-update objects that set an
// item's state from the program's enabling.

#include "basekit/unistring.h"
#include "win/AfxCmdTarget.h"
#include "win/WinUser.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarn {
class ResourceModule;
}

class XMenu {
public:
    /// An indexed block holds 256 numbers: high byte the block, low byte the item.
    static constexpr UINT kIndexedBlockSize = 256;
    static constexpr UINT BlockOf(UINT command) { return command & 0xFF00; }
    static constexpr bool IsIndexedCommand(UINT command) { return command >= 0x8000 && command <= 0xBFFF; }

    /// A new, empty pop-up menu.
    explicit XMenu(int menuId, Quarn::unistring title = {});
    /// The menu of that number as the resource module of the interface language
    /// describes it, submenus included; its title is the template's. None when
    /// there is no module, the module has no such menu, or a template is damaged
    /// or holds itself; `problem` then says which menu and why.
    static std::unique_ptr<XMenu> Create(int menuId, std::string* problem = nullptr);
    static std::unique_ptr<XMenu> Create(const Quarn::ResourceModule& module, int menuId,
                                         std::string* problem = nullptr);
    /// Destroys the menu handle unless a menu bar or another menu holds it.
    ~XMenu();
    XMenu(const XMenu&) = delete;
    XMenu& operator=(const XMenu&) = delete;

    int GetMenuId() const { return mMenuId; }
    const Quarn::unistring& GetTitle() const { return mTitle; }
    /// The title it shows under once appended to a menu or a bar (not after).
    void SetTitle(Quarn::unistring title) { mTitle = std::move(title); }
    HMENU GetHMENU() const { return mMenu; }

    int GetItemCount() const;
    /// The command at the index; 0 for a separator or a submenu.
    UINT GetItemCommand(int index) const;
    /// The submenu at the index; none.
    XMenu* GetSubMenuAt(int index) const;
    /// The submenu of that menu id, searched through the submenus; none.
    XMenu* FindSubMenu(int menuId);
    Quarn::unistring GetItemText(int index) const;
    /// Whether the item at the index (a command, title or submenu) can be chosen.
    bool IsItemEnabledAt(int index) const;
    bool HasCommand(UINT command) const;

    void AppendItem(UINT command, const Quarn::unistring& text);
    /// A greyed item that stands for no command: a title over the items after it.
    void AppendDisabledTitle(const Quarn::unistring& text);
    void AppendSeparator();
    /// The menu holds the submenu from now on; a disabled one shows greyed and
    /// does not open.
    void AppendSubMenu(std::unique_ptr<XMenu> submenu, bool enabled = true);
    bool InsertItemBefore(UINT beforeCommand, UINT command, const Quarn::unistring& text);
    bool DeleteItemAt(int index);
    bool DeleteCommand(UINT command);
    void DeleteAll();

    /// The item at the index, by its place: no search through the menu.
    bool EnableItemAt(int index, bool enabled);
    bool CheckItemAt(int index, bool checked);
    bool SetItemTextAt(int index, const Quarn::unistring& text);
    /// The one item the pop-up opens with selected (-1: none); false for an
    /// index that holds no item, which leaves the menu as it was.
    bool PreselectItemAt(int index);
    /// The item the pop-up opens with selected; -1 for none.
    int GetPreselectedItem() const;
    /// The menu's default item, shown bold: what a double click would choose.
    /// False when this menu itself holds no item of the command.
    bool SetDefaultCommand(UINT command);
    /// The default item's command; 0 for none.
    UINT GetDefaultCommand() const;

    bool EnableCommand(UINT command, bool enabled);
    bool IsCommandEnabled(UINT command) const;
    bool CheckCommand(UINT command, bool checked);
    bool IsCommandChecked(UINT command) const;
    bool SetCommandText(UINT command, const Quarn::unistring& text);
    Quarn::unistring GetCommandText(UINT command) const;

    /// Items of the block in this menu (not its submenus).
    int GetIndexedCmdCount(UINT block) const;
    /// Appends the next item of the block. A block has 256 numbers: once it is
    /// full nothing is added and the answer is false, so that no item ever
    /// stands for another's number.
    bool AddIndexedCmdItem(UINT block, const Quarn::unistring& text);
    /// Removes every item of the block.
    void DeleteIndexedCmd(UINT block);
    /// The text of the item at `index` of a generated list: the first nine get
    /// their number as a keyboard mnemonic ("&1 Name").
    static Quarn::unistring DecorateIndexedCmdItem(const Quarn::unistring& text, int index);

    /// Draws the menu as a pop-up for the scripted user; the command chosen, 0 for none.
    UINT Track(HWND owner) const;
    /// The menu as a pop-up at a point of the screen, owned by the window; the
    /// command chosen, 0 for none. The exclusion rectangle is what the menu
    /// should leave uncovered (the control that opened it).
    UINT PopupMenuSelect(POINT point, HWND owner, int reserved, UINT flags, const RECT* exclude) const;
    /// The index of the item of that command; -1 for none.
    int GetMenuItemPosition(UINT command) const;

private:
    friend class XMenuBar;
    int mMenuId{0};
    Quarn::unistring mTitle;
    HMENU mMenu{nullptr};
    std::vector<std::unique_ptr<XMenu>> mSubMenus;
};

/// The text of the command's item in the main frame's menu bar; when the bar
/// lacks it, its text in the resource module's menu `otherMenu`; else empty.
/// Context menus show commands with the words the menus give them.
Quarn::unistring XCommandTextFromMenus(UINT command, int otherMenu);

/// Doubles every ampersand, so that a name shows its ampersands and makes no mnemonic.
Quarn::unistring XDoubleAmpersands(const Quarn::unistring& text);

/// A menu bar: its menus in order, each with its id and title.
class XMenuBar {
public:
    XMenuBar();
    ~XMenuBar();
    /// A menu bar from the menu template of that number, whose items are all
    /// submenus: each becomes a menu of the bar under its item's text. None, with
    /// the reason in `problem`, as XMenu::Create, or when an item is not a submenu.
    static std::unique_ptr<XMenuBar> Create(int menuId, std::string* problem = nullptr);
    static std::unique_ptr<XMenuBar> Create(const Quarn::ResourceModule& module, int menuId,
                                            std::string* problem = nullptr);
    XMenuBar(const XMenuBar&) = delete;
    XMenuBar& operator=(const XMenuBar&) = delete;

    HMENU GetHMENU() const { return mBar; }
    void AppendMenu(std::unique_ptr<XMenu> menu);
    int GetMenuCount() const { return static_cast<int>(mMenus.size()); }
    XMenu* GetMenuAt(int index) const;
    /// A menu of the bar or a submenu of one, by its id; none.
    XMenu* FindMenu(int menuId) const;
    /// The menu (or submenu) that holds the command; none.
    XMenu* FindMenuOfCommand(UINT command) const;

    /// Makes the bar the window's menu bar and redraws it.
    bool Install(HWND window);
    HWND GetInstalledWindow() const { return mWindow; }

private:
    HMENU mBar{nullptr};
    HWND mWindow{nullptr};
    std::vector<std::unique_ptr<XMenu>> mMenus;
};

/// The menu bar of the main frame. It is made empty on first use when `create`
/// is set; none otherwise until one is set.
XMenuBar* CWinGetMainMenuBar(bool create);
/// Replaces the main frame's menu bar (none removes it).
void CWinSetMainMenuBar(std::unique_ptr<XMenuBar> bar);

/// Updates one command item of a menu from the program's enabling.
class XMenuCmdUI : public CCmdUI {
public:
    XMenuCmdUI(XMenu& menu, UINT command);
    /// The item at the index, which holds the command: a menu brought up to
    /// date item by item reaches each by its place, not by a search.
    XMenuCmdUI(XMenu& menu, UINT command, int index);
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    /// Keeps the shortcut the item shows after a tab when the new text has none.
    void SetText(LPCWSTR text) override;
    XMenu& GetMenu() const { return mMenu; }
    /// The item's own number; m_nID may be folded onto another by the enabling.
    UINT GetItemCommand() const { return mItem; }

private:
    XMenu& mMenu;
    UINT mItem{0};
    int mIndex{-1};
};

/// All items of one indexed block in one menu: Enable sets them all,
/// EnableIndexed one of them.
class XIndexedCmdUI : public CCmdUI {
public:
    XIndexedCmdUI(XMenu& menu, UINT command);
    void Enable(BOOL on = TRUE) override;
    void EnableIndexed(int index, bool on);
    XMenu& GetMenu() const { return mMenu; }

private:
    XMenu& mMenu;
};

/// Asks only whether a command is enabled: it starts disabled and records the
/// last Enable.
class CWinTestCmdUI : public CCmdUI {
public:
    explicit CWinTestCmdUI(UINT command);
    bool IsEnabled() const { return m_bEnabled != FALSE; }
};
