/*
 * Keeps one unowned pointer to the installed menus and tests it on every question, so the object
 * must stay alive while it is installed.
 */
#include "layout/render/tableview/MenusInForce.h"

namespace {
const MenusInForce* sMenus = nullptr;
}

const MenusInForce* GetMenusInForce() {
    return sMenus;
}

void SetMenusInForce(const MenusInForce* menus) {
    sMenus = menus;
}

bool IsCommandOfferedByMenus(uint32_t command) {
    return sMenus && sMenus->IsCommandOffered(command);
}

uint32_t MapMenuCommandToBase(Quarn::OVWindowModel* window, uint32_t command) {
    return sMenus ? sMenus->MapToBaseCommand(window, command) : command;
}
