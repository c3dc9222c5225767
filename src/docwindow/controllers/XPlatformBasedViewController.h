#pragma once

#include "platkit/XIViewController.h"
#include "win/WinUser.h"

/// A controller of a bar that the platform draws itself: it knows the bar by
/// its native window.
class XPlatformBasedViewController : public XBaseViewController {
public:
    explicit XPlatformBasedViewController(HWND window = nullptr) : mPlatformWindow(window) {}

    HWND GetPlatformWindow() const { return mPlatformWindow; }
    void SetPlatformWindow(HWND window) { mPlatformWindow = window; }

private:
    HWND mPlatformWindow{nullptr};
};
