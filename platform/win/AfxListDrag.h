#pragma once

#include "win/WinUser.h"

/// Whether the user may drag a list's rows into another order (TRUE), as
/// LB_DRAGROW then moves them; a face that draws the list offers the drag.
constexpr UINT LB_GETDRAGROWS = 0x01B3;

/// The place a dragged row takes when it is let go in the gap before row
/// `gap` (the row count for after the last): the rows after it move up.
constexpr int DroppedRowPlace(int from, int gap) {
    return gap > from ? gap - 1 : gap;
}
