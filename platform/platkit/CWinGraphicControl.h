#pragma once

/// Platkit's graphic control: a window class that shows a picture.
class CWinGraphicControl {
public:
    /// Registers the control's window class; true when it is registered.
    static bool RegisterControlClass();
};
