#pragma once

#include "basekit/Coord.h"

class DSDocWindow;

/// The context menus of a field and of the window outside fields are built by
/// the command subsystem, above field entry; the program installs them when it
/// starts. Without them a secondary click only enters the field it lands on.
struct ContextMenuHooks {
    /// The menu of the field being edited, at a point of the window's layout view.
    void (*fieldMenu)(DSDocWindow& window, Quarn::CoordPoint point) = nullptr;
    /// The window's own menu (browse and find mode), at a point of its layout view.
    void (*windowMenu)(DSDocWindow& window, Quarn::CoordPoint point, int32_t partIndex) = nullptr;
};

void SetContextMenuHooks(const ContextMenuHooks& hooks);
const ContextMenuHooks& GetContextMenuHooks();
