/*
 * Collects the paths of a shell drop into one list before the dialog host gets them in a single
 * call; the drop is released last, with or without a host, because the queries read from it.
 */
#include "ui/dialogs/FileDrop.h"

#include "basekit/UniversalPath.h"
#include "ui/dialogs/DialogHost.h"
#include "win/WinShellDrop.h"

#include <vector>

namespace {
constexpr UINT kFileCountIndex = 0xFFFFFFFF;

// The dropped path in full, however long; the shell tells its length first.
Quarn::unistring DroppedPath(HDROP drop, UINT index) {
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    // The length leaves out the terminating NUL, so a path of 10 characters needs a buffer of 11.
    std::vector<char16_t> buffer(size_t(length) + 1);
    const UINT copied = DragQueryFileW(drop, index, buffer.data(), length + 1);
    return Quarn::unistring(std::u16string(buffer.data(), copied));
}
} // namespace

void EnableFileDrop(HWND window, bool enable) {
    DragAcceptFiles(window, enable ? TRUE : FALSE);
}

void OpenDroppedFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, kFileCountIndex, nullptr, 0);
    std::vector<Quarn::UniversalPath> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i)
        paths.push_back(Quarn::UniversalPath::FromPlatform(DroppedPath(drop, i)));
    if (DialogHost* host = GetDialogHost()) host->OpenDroppedPaths(paths);
    DragFinish(drop);
}
