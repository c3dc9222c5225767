#pragma once

#include "win/WinUser.h"

/// A drop-down list's list dropped (wParam TRUE) or closed (FALSE), as the
/// user opens and closes it; CB_GETDROPPEDSTATE answers whether it is dropped.
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
