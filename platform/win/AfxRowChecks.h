#pragma once

#include "win/WinUser.h"

/// A list whose rows carry check boxes (wParam TRUE), each row's box checked
/// or not apart from which row is selected; LB_GETCHECKROWS answers whether
/// they do. Emptying the list unchecks every row but keeps the boxes.
constexpr UINT LB_SETCHECKROWS = 0x01B4;
constexpr UINT LB_GETCHECKROWS = 0x01B5;
/// A row's box (wParam the row, lParam BST_CHECKED or BST_UNCHECKED);
/// LB_GETROWCHECK answers it, LB_ERR for a row the list does not have.
constexpr UINT LB_SETROWCHECK = 0x01B6;
constexpr UINT LB_GETROWCHECK = 0x01B7;
/// The user clicked a row's box (wParam the row): the row is selected, its box
/// flips and the dialog hears LBN_ROWCHECKED from the list.
constexpr UINT LB_CLICKROWCHECK = 0x01B8;
constexpr UINT LBN_ROWCHECKED = 0x0101;
