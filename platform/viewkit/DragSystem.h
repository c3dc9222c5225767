#pragma once

#include "viewkit/Forward.h"

#include <cstdint>

/// Drag tracking of the view system.
class DragSystem {
public:
    /// True while a drag that a view began is being tracked.
    static bool DefinitelyInsideTrackDrag() { return sTrackDepth > 0; }
    /// Marks the drag's tracking for as long as it lives.
    class TrackingScope {
    public:
        TrackingScope() { ++sTrackDepth; }
        ~TrackingScope() { --sTrackDepth; }
        TrackingScope(const TrackingScope&) = delete;
        TrackingScope& operator=(const TrackingScope&) = delete;
    };

    /// The view a drag is over, kept by id: a view that died or left its window
    /// is no target.
    static void SetCurrentDropTarget(IView* view);
    static ViewID GetCurrentDropTargetID() { return sCurrentDropTarget; }
    static IView* GetCurrentDropTarget();

private:
    static inline ViewID sCurrentDropTarget{0};
    static inline int32_t sTrackDepth{0};
};
