#include "win/WinSystemParams.h"

namespace {
constexpr UINT kWheelScrollLines = 3;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* value, UINT) {
    if (action != SPI_GETWHEELSCROLLLINES || !value) return FALSE;
    *static_cast<UINT*>(value) = kWheelScrollLines;
    return TRUE;
}
