#pragma once

#include <cstdint>

class XMenu;

/// What layout mode's context menus take from the program's menus: whether the
/// menu set in force offers a command and under which number, its items as
/// the menu bar in force shows them, and the text-format submenus. The command
/// subsystem above layout mode answers, and the program installs that answer at
/// start-up; with none installed no command is offered and nothing is added.
class ContextMenuCommands {
public:
    virtual bool IsCommandInMenuSet(uint32_t command) = 0;
    /// The number of the custom item that stands for the command; the command
    /// itself when none replaces it.
    virtual uint32_t MapCommandID(uint32_t command) = 0;
    /// Adds the command as the menu bar in force shows it.
    virtual void AddCommandItemFromMenuBar(XMenu& menu, uint32_t command) = 0;
    /// Attaches a copy of the submenu under its title; false when nothing is left to attach.
    virtual bool AppendSubmenuFromMenuSet(XMenu& menu, const XMenu& submenu, bool followMenuSet,
                                          int titleMenuId) = 0;
    /// The Font, Size, Style and Text Colour menus of the bar in force, as
    /// submenus of a context menu for text being edited.
    virtual void AppendTextFormatSubmenus(XMenu& menu) = 0;

protected:
    ~ContextMenuCommands() = default;
};

ContextMenuCommands* GetContextMenuCommands();
void SetContextMenuCommands(ContextMenuCommands* commands);
