#include "ui/dialogs/BusyCursor.h"

#include <vector>

namespace {
// The stack never goes below one entry.
std::vector<int> sCursorStack{kArrowCursor};
bool sCursorTableFilled = false;
} // namespace

void ResetCursorStack() {
    sCursorStack.assign(1, kArrowCursor);
}
void SetCursorKind(int kind) {
    sCursorStack.back() = kind;
}
int GetCursorKind() {
    return sCursorStack.back();
}
int GetCursorStackDepth() {
    return static_cast<int>(sCursorStack.size());
}
// Cursors are not drawn here; the table only records that it was made.
void FillCursorTable() {
    sCursorTableFilled = true;
}

void PushCursor(int kind) { sCursorStack.push_back(kind); }

void PopCursor() {
    if (sCursorStack.size() > 1)
        sCursorStack.pop_back();
}
