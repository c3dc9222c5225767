#pragma once

// The shell's file drop: a drop handle carries the dropped paths in drop order
// and comes with WM_DROPFILES (wParam) to a window that accepts dropped files.

#include "win/WinUser.h"

#include <string>
#include <vector>

struct HDROP__;
using HDROP = HDROP__*;

/// With index 0xFFFFFFFF: the number of files. Otherwise the file's path, cut to
/// size - 1 characters and a NUL; the result is the number of characters copied,
/// or the path's length without a buffer; 0 for an index beyond the last file.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
/// Where the files were let go, in the client pixels of the window that got
/// the drop; TRUE when that was inside its client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
/// Releases the drop; the handle is invalid afterwards.
void DragFinish(HDROP drop);
/// Whether the window gets WM_DROPFILES.
void DragAcceptFiles(HWND window, BOOL accept);

namespace Win {
/// A drop of these paths let go at the point (the receiving window's client
/// pixels), as the shell hands one over; DragFinish releases it.
HDROP CreateDrop(const std::vector<std::u16string>& paths, POINT point = {});
/// A text another program's drag let go at the point: a drop of no files
/// that carries the text, which DragQueryText reads.
HDROP CreateTextDrop(const std::u16string& text, POINT point = {});
/// The drop's text; false for a drop of files.
bool DragQueryText(HDROP drop, std::u16string& text);
bool AcceptsDroppedFiles(HWND window);
} // namespace Win
