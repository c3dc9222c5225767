#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// What the finds items ask of the menus above them: whether the menu set offers a
/// command, and whether the window's commands are open to the user. The program
/// installs its menus' answers when its application object is made; with none
/// installed no command is offered and no window has menu access.
class FindsMenuAccess {
public:
    virtual bool IsCommandInMenuSet(uint32_t command) const = 0;
    virtual bool HasMenuAccess(Quarn::OVWindowModel* window) const = 0;

protected:
    ~FindsMenuAccess() = default;
};

const FindsMenuAccess* GetFindsMenuAccess();
void SetFindsMenuAccess(const FindsMenuAccess* access);

/// Whether the finds items may be used in the window: in find mode, or in
/// browse mode when the menus offer find mode, with the window's commands
/// available. A script asking is not held back by the menus.
bool AreFindItemsEnabled(const Quarn::OVWindowModel* window, bool forUserInterface = true);
