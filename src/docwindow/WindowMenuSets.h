#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// What the document window asks of the custom menu sets, which the command
/// subsystem above it keeps: the command a custom item stands for, the item a set
/// runs in place of a command, and the window's choice of set going with it. The
/// command subsystem implements it and the program installs it when its
/// application object is made; with none installed every window shows the
/// standard menus, so a command is itself and nothing replaces it.
class WindowMenuSets {
public:
    /// The command a custom-menu number stands for; the number itself without a set.
    virtual uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t command) const = 0;
    /// True when the window's set replaces the command with an enabled item, which has then run.
    virtual bool ExecuteOverride(Quarn::OVWindowModel* window, uint32_t command) = 0;
    /// A window closes: its choice of set goes, and the bar built for it.
    virtual void OnWindowClosed(Quarn::OVWindowModel& window) = 0;

protected:
    ~WindowMenuSets() = default;
};

/// The installed menu sets, or the standard menus' answers when none are installed.
WindowMenuSets& GetWindowMenuSets();
void SetWindowMenuSets(WindowMenuSets* sets);
