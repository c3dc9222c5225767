/*
 * Answers a few system parameters from a constant and one flag, which lasts as long as the
 * process.
 */
#include "win/WinSystemParams.h"

namespace {
constexpr UINT kWheelScrollLines = 3;
// The desktop's visual bell; off unless the user turns it on.
bool sShowSounds = false;
} // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, void* value, UINT) {
    switch (action) {
    case SPI_GETWHEELSCROLLLINES:
        if (!value) return FALSE;
        *static_cast<UINT*>(value) = kWheelScrollLines;
        return TRUE;
    case SPI_GETSHOWSOUNDS:
        if (!value) return FALSE;
        *static_cast<BOOL*>(value) = sShowSounds ? TRUE : FALSE;
        return TRUE;
    case SPI_SETSHOWSOUNDS:
        // The new state comes in param; value is not used and may be null.
        sShowSounds = param != 0;
        return TRUE;
    default:
        return FALSE;
    }
}
