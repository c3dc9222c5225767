/*
 * Turns a tile or cascade request into the matching command of the main frame, found in a small
 * table, and hands out the one arranger of the process.
 */
#include "docwindow/controllers/DocWindowArranger.h"

#include "win/AfxWin.h"

namespace {

struct Arrangement {
    int32_t kind;
    uint32_t command;
};
constexpr Arrangement kArrangements[] = {
    {DocWindowArranger::kTileVertically, DocWindowArrangerWin32::kTileVerticalCommand},
    {DocWindowArranger::kTileHorizontally, DocWindowArrangerWin32::kTileHorizontalCommand},
    {DocWindowArranger::kCascade, DocWindowArrangerWin32::kCascadeCommand},
};

} // namespace

void DocWindowArrangerWin32::Arrange(int32_t kind) {
    CWnd* main = AfxGetMainWnd();
    if (!main) return;
    // Kind 2 sends command 57650; a kind without an entry sends nothing.
    for (const Arrangement& a : kArrangements)
        if (a.kind == kind) main->OnCmdMsg(a.command, 0, nullptr);
}

DocWindowArrangerWin32& DocWindowArrangerWin32::Get() {
    static DocWindowArrangerWin32 arranger;
    return arranger;
}
