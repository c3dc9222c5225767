#pragma once

#include "docwindow/controllers/XPlatformBasedViewController.h"

/// The Windows controller of a platform-drawn bar. The frame is what the
/// window controller lays the bar out at; the bar controllers read the hidden
/// flag to make or hide their bars. Points and rectangles are the bar's own.
class PlatformBasedViewControllerWin32 : public XPlatformBasedViewController {
public:
    explicit PlatformBasedViewControllerWin32(HWND window = nullptr) : XPlatformBasedViewController(window) {}

    Quarn::CoordRect GetFrame() const override { return mFrame; }
    void SetFrame(const Quarn::CoordRect& frame) override { mFrame = frame; }
    Quarn::CoordRect GetBounds() const override { return {0, 0, mFrame.width, mFrame.height}; }
    Quarn::CoordRect GetVisibleBounds() const override { return GetBounds(); }
    bool IsHidden() const override { return mHidden; }
    bool GetHidden() const { return mHidden; }
    void SetHidden(bool hidden) { mHidden = hidden; }
    /// Paints what the bar's window has waiting.
    void UpdateNow();

    Quarn::CoordPoint GetLocalCoordinatesFromScreen(Quarn::CoordPoint point) const override { return point; }
    Quarn::CoordPoint GetScreenCoordinatesFromLocal(Quarn::CoordPoint point) const override { return point; }
    Quarn::CoordRect GetScreenBoundingRectFromLocal(const Quarn::CoordRect& rect) const override {
        return rect;
    }
    Quarn::CoordRect GetWindowBoundingRectFromLocal(const Quarn::CoordRect& rect) const override {
        return rect;
    }
    /// The bar's native window handle.
    void* GetPlatformView() const override { return GetPlatformWindow(); }

private:
    Quarn::CoordRect mFrame;
    bool mHidden{false};
};
