#pragma once

/// Drag tracking of the view system.
class DragSystem {
public:
    /// True while a drag is being tracked. Views do not drag yet.
    static bool DefinitelyInsideTrackDrag() { return false; }
};
