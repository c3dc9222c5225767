/*
 * Holds the installed ThemeTransfer, null until one is set, without owning it.
 */
#include "layoutmode/commands/ThemeTransfer.h"

namespace {
ThemeTransfer* sTransfer = nullptr;
} // namespace

ThemeTransfer* GetThemeTransfer() {
    return sTransfer;
}

void SetThemeTransfer(ThemeTransfer* transfer) {
    sTransfer = transfer;
}
