#pragma once

#include "win/WinUser.h"

/// A row's picture in a list or drop-down list (wParam the row, lParam an
/// HBITMAP the caller keeps, 0 for none), shown before the row's text;
/// LB_GETROWIMAGE answers the row's (0 for none). Emptying the list forgets them.
constexpr UINT LB_SETROWIMAGE = 0x01B1;
constexpr UINT LB_GETROWIMAGE = 0x01B2;
