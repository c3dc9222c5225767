/*
 * Holds one program-wide set of maker functions and builds bars through them.
 */
#include "docwindow/StatusBars.h"

namespace {
// Both pointers start null, so bars asked for before SetStatusBarMakers come back null.
StatusBarMakers sMakers;
} // namespace

// Replaces the whole set: a maker left null here clears an earlier one.
void SetStatusBarMakers(const StatusBarMakers& makers) {
    sMakers = makers;
}

std::unique_ptr<FrameStatusBars> MakeFrameStatusBars() {
    return sMakers.frameBars ? sMakers.frameBars() : nullptr;
}

std::unique_ptr<WindowBarViews> MakeWindowBarViews(OVDocWindow& window, HWND frameWindow,
                                                   DocWinControllerWin32& controller) {
    return sMakers.barViews ? sMakers.barViews(window, frameWindow, controller) : nullptr;
}
