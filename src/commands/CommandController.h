#pragma once

#include <cstdint>
#include <span>

namespace Quarn {
class OVWindowModel;
}
class CCmdUI;

/// Command numbers the controller and the enabling share.
namespace Commands {
constexpr uint32_t kFirstIndexed = 0x8000;
constexpr uint32_t kLastIndexed = 0xBFFF;
constexpr uint32_t kFirstCustomMenuItem = 53152;
constexpr uint32_t kLastCustomMenuItem = 54151;
constexpr uint32_t kFirstMDIChild = 0xFF00;
constexpr uint32_t kExitCommand = 57665;
constexpr uint32_t kHelpCommand = 49183;
constexpr bool IsIndexed(uint32_t command) {
    return command >= kFirstIndexed && command <= kLastIndexed;
}
constexpr uint32_t BlockOf(uint32_t command) {
    return command & 0xFF00;
}
constexpr int IndexOf(uint32_t command) {
    return static_cast<int>(command & 0xFF);
}
} // namespace Commands

/// Runs a command without asking whether it is enabled: on the given window, or
/// on the active application window's model (its front window model when it has
/// none), or on no window when no application window is active. Custom-menu
/// numbers go to the custom menu bar first, aliases are folded, and the handler
/// that owns the number runs, then its finish step. A command whose privilege
/// the window's file does not grant is refused and the refusal shown, whoever
/// issued it, a running script included; a command whose handler is not built
/// (IsCommandBuilt) is refused with a beep. True when a handler ran.
bool ExecuteCommand(Quarn::OVWindowModel* window, uint32_t commandId, int confirm);

/// Runs a command from code, a script's steps included. A command whose handler
/// is not built is refused with a beep. The window arrangement, exit and help
/// numbers go through the application's command routing; any other runs only
/// when IsCommandEnabled allows it, and that refusal shows nothing. True when
/// the command ran.
bool PerformCommand(Quarn::OVWindowModel* window, uint32_t commandId, int forScript = 0, int confirm = 1);

/// Folds an alias onto its base command (a custom-menu number first through the
/// custom menu bar in force); any other number is returned as it is.
uint32_t MapCommandAlias(uint32_t command, Quarn::OVWindowModel* window = nullptr);
/// The alias of a base command; any other number as it is.
uint32_t UnmapCommandAlias(uint32_t command);

struct CommandAlias {
    uint32_t alias;
    uint32_t base;
};
std::span<const CommandAlias> GetCommandAliasTable();

/// The privilege bits a command needs of the window's file (0 for none).
uint32_t GetCommandPrivilege(uint32_t command);
/// Whether the window's file grants the command's privilege bits; true without a
/// window or for a command that needs none. Menus and scripts are asked alike.
bool HasCommandPrivilege(Quarn::OVWindowModel* window, uint32_t command);

/// The window a command with no given window runs on (see ExecuteCommand).
Quarn::OVWindowModel* ChooseCommandWindow(Quarn::OVWindowModel* given);
