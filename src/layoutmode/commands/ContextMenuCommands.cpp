/*
 * Holds the one installed ContextMenuCommands pointer, null until set and not owned here.
 */
#include "layoutmode/commands/ContextMenuCommands.h"

namespace {
ContextMenuCommands* sCommands = nullptr;
} // namespace

ContextMenuCommands* GetContextMenuCommands() {
    return sCommands;
}

void SetContextMenuCommands(ContextMenuCommands* commands) {
    sCommands = commands;
}
