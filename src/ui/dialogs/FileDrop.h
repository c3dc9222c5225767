#pragma once

#include "win/WinUser.h"

struct HDROP__;
using HDROP = HDROP__*;

/// Whether the window takes files dropped from the shell.
void EnableFileDrop(HWND window, bool enable);
/// Opens every file of the drop in one open batch, in drop order; paths have no
/// length limit, and a path that names nothing here is refused with the file
/// error. A file that fails to open stops the rest. Releases the drop.
void OpenDroppedFiles(HDROP drop);
