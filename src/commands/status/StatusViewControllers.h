#pragma once

#include "docwindow/controllers/PlatformBasedViewControllerWin32.h"

#include <cstdint>

class DocWinControllerWin32;
class OVDocWindow;

/// The host of a document window's status toolbar and layout bar, laid out by
/// the window controller at the top of the frame. The bars themselves are the
/// frame's command bars; the host keeps their place, height and mode.
class StatusViewControllerWin32 : public PlatformBasedViewControllerWin32 {
public:
    /// The height of the status toolbar, in the frame's units.
    static constexpr double kBarHeight = 30;

    StatusViewControllerWin32(OVDocWindow& receiver, HWND platformWindow, DocWinControllerWin32& controller);

    OVDocWindow& GetReceiver() const { return mReceiver; }
    DocWinControllerWin32& GetWindowController() const { return mController; }
    void SetUserMode(int32_t mode) { mUserMode = mode; }
    int32_t GetUserMode() const { return mUserMode; }
    /// The quick-find field of the browse bar; none until the bars are built.
    HWND GetQuickFindField() const { return nullptr; }
    /// The layout-mode bar's two pop-up commands; nothing while hidden or without the bar.
    void RunStatusCommandA() {}
    void RunStatusCommandB() {}
    /// Lays the bar's own controls out again after the window laid the bars out.
    void RefreshLayout() { ++mLayoutRefreshCount; }
    int32_t GetLayoutRefreshCount() const { return mLayoutRefreshCount; }

private:
    OVDocWindow& mReceiver;
    DocWinControllerWin32& mController;
    int32_t mUserMode{-1};
    int32_t mLayoutRefreshCount{0};
};

/// The host of a document window's formatting bar, below the status toolbar.
class FormattingViewControllerWin32 : public PlatformBasedViewControllerWin32 {
public:
    static constexpr double kBarHeight = 26;

    FormattingViewControllerWin32(OVDocWindow& receiver, HWND platformWindow);

    OVDocWindow& GetReceiver() const { return mReceiver; }
    void SetUserMode(int32_t mode) { mUserMode = mode; }
    int32_t GetUserMode() const { return mUserMode; }

private:
    OVDocWindow& mReceiver;
    int32_t mUserMode{-1};
};
