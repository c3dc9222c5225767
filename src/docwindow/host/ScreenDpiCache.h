#pragma once

#include "win/WinUser.h"

/// The screen's resolution, read once from the screen's device context. The
/// mouse and painting paths share the process-wide instance; other callers of
/// the conversions keep their own.
struct ScreenDpiCache {
    bool valid{false};
    int dpiX{96};
    int dpiY{96};

    /// Reads the screen's resolution on first use. It is marked read even when
    /// no context could be had, keeping what it held.
    void Ensure();
    /// The instance of the mouse and painting paths.
    static ScreenDpiCache& GetShared();
    /// Makes every cache read the screen again; for tests that change its DPI.
    static void ForgetAll();

private:
    unsigned mGeneration{0};
};

/// Screen pixels to 96-per-inch units: MulDiv(value, 96, dpi).
int DeviceToLogicalX(int value);
int DeviceToLogicalY(int value);
/// 96-per-inch units to screen pixels, in place: MulDiv(value, dpi, 96).
void LogicalRectToDevice(RECT& rect);
