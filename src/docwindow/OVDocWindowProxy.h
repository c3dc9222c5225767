#pragma once

/// The face by which views and controllers drive their document window.
class OVDocWindowProxy {
public:
    virtual ~OVDocWindowProxy() = default;

    /// Lets the window set the cursor for where the mouse now is.
    virtual void UpdateCursor() = 0;
};
