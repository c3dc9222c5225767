#pragma once

/// Platkit's file dialog.
class XFileDialog {
public:
    /// True while a Platkit file dialog is up. None can be shown yet.
    static bool IsXFileDialogUp() { return false; }
};
