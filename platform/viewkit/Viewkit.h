#pragma once

/// The view system's process-wide state that the main loop consults.
class Viewkit {
public:
    /// True while the view system dispatches a timer of its own. It has none yet.
    static bool HandlingTimer() { return false; }
};
