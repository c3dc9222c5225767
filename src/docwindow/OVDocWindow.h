#pragma once

namespace Quarn {
class OVWindowModel;
}

/// The document window. What other subsystems need of it is here; the window
/// itself comes with the document-window subsystem.
class OVDocWindow {
public:
    /// Invalidates the whole window content (views, status area, gutter, rulers).
    static void InvalidateWindowContent(Quarn::OVWindowModel* window);
    /// Re-applies changed system settings to the window.
    static void RefreshAfterSettingChange(Quarn::OVWindowModel* window);
};
