#pragma once

#include "viewkit/Forward.h"

/// Drag tracking of the view system.
class DragSystem {
public:
    /// True while a drag is being tracked. Views do not drag yet.
    static bool DefinitelyInsideTrackDrag() { return false; }

    /// The view a drag is over, kept by id: a view that died or left its window
    /// is no target.
    static void SetCurrentDropTarget(IView* view);
    static ViewID GetCurrentDropTargetID() { return sCurrentDropTarget; }
    static IView* GetCurrentDropTarget();

private:
    static inline ViewID sCurrentDropTarget{0};
};
