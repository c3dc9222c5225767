// The window-operations object's record steps.
#include "docwindow/DocWindowOperations.h"

#include "docwindow/OVDocWindow.h"
#include "platkit/XResource.h"

// A mode without a position leaves both counts 0, so no target passes the test; at either end
// nothing moves.
void DocWindowOperations::GoToAdjacentRecord(bool next) {
    int64_t current = 0;
    int64_t total = 0;
    DocWindowGetPosition(current, total);
    const int64_t target = next ? current + 1 : current - 1;
    if (target >= 1 && target <= total) DocWindowGotoRecordOrPage(target, false);
}

