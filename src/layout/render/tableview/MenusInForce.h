#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// What the table view's commands ask of the menus in force above them:
/// whether the menu set offers a command, and the command a custom menu's
/// number stands for. The program installs its menus' answers when its
/// application object is made; with none installed no command is offered
/// and every number stands for itself.
class MenusInForce {
public:
    virtual bool IsCommandOffered(uint32_t command) const = 0;
    virtual uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t command) const = 0;

protected:
    ~MenusInForce() = default;
};

const MenusInForce* GetMenusInForce();
void SetMenusInForce(const MenusInForce* menus);
/// The installed menus' answers, or the neutral ones without them.
bool IsCommandOfferedByMenus(uint32_t command);
uint32_t MapMenuCommandToBase(Quarn::OVWindowModel* window, uint32_t command);
