#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>

class CTopLevelView;
class DocViewController;
class OVDocFrameWnd;
class OVDocWindow;
class ScrollerViewController;
class XMLWindow;

/// The controller of one document window's platform window: it makes the MDI
/// child frame the window lives in and lays out what the frame holds. The view
/// host, the scroller and the bars come with the frame's own work; until then
/// the controller owns the frame and its placement.
class DocWinControllerWin32 {
public:
    /// A window opened from another is placed this far right and down of it.
    static constexpr Quarn::Coord kNewWindowOffset{24};

    /// Makes the frame in the main frame's MDI client at `rect` (96-per-inch
    /// units in the client), hidden until shown. Without a main frame there is
    /// no frame and the controller is not valid.
    DocWinControllerWin32(OVDocWindow& window, const Quarn::unistring& title, const Quarn::CoordRect& rect,
                          HWND parent, bool ownsFrame, bool kiosk);
    ~DocWinControllerWin32();
    DocWinControllerWin32(const DocWinControllerWin32&) = delete;
    DocWinControllerWin32& operator=(const DocWinControllerWin32&) = delete;

    bool IsValid() const { return mFrameWindow != nullptr; }
    OVDocWindow& GetWindow() const { return mWindow; }
    /// None when the frame could not be made or is gone.
    XMLWindow* GetPlatformWindow() const;
    OVDocFrameWnd* GetFrame() const;
    /// The host of the window's view tree, which the frame holds; none without frame.
    CTopLevelView* GetTopLevelView() const;
    HWND GetFrameHWND() const { return mFrameWindow; }
    /// The platform window was destroyed by someone else (its frame is going).
    void ForgetPlatformWindow() { mFrameWindow = nullptr; }

    Quarn::Coord GetNewWindowOffset() const { return kNewWindowOffset; }
    bool IsPlatformWindowVisible() const;
    /// Shows the frame and makes it the active document window.
    void ActivatePlatformWindow();
    void SetTitle(const Quarn::unistring& title);
    /// Lays the bars and the view host out again in the frame.
    void LayoutViews() { ++mLayoutCount; }
    int32_t GetLayoutCount() const { return mLayoutCount; }
    /// Whether the controller keeps the window state itself (it does not).
    bool KeepsWindowState() const { return false; }

    ScrollerViewController* GetScrollerViewController() const { return nullptr; }
    DocViewController* GetDocViewController() const { return nullptr; }

    void DisplayTranslucentLayer() { mTranslucentLayer = true; }
    void RemoveTranslucentLayer() { mTranslucentLayer = false; }
    bool HasTranslucentLayer() const { return mTranslucentLayer; }

private:
    OVDocWindow& mWindow;
    HWND mFrameWindow{nullptr};
    int32_t mLayoutCount{0};
    bool mTranslucentLayer{false};
};
