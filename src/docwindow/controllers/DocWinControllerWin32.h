#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "docwindow/StatusBars.h"
#include "win/WinUser.h"

#include <cstdint>
#include <memory>

class CTopLevelView;
class FormattingViewControllerWin32;
class StatusViewControllerWin32;
class DocViewController;
class IView;
class TranslucentLayer;
class OVDocFrameWnd;
class OVDocWindow;
class ScrollerViewController;
class XMLWindow;

/// What a document window's controller holds whatever the platform: the window,
/// the top-level view of its view tree with the scroller under it, and the
/// dimming layer laid over the content while something else has the user's attention.
class DocWindowController {
public:
    explicit DocWindowController(OVDocWindow& window);
    virtual ~DocWindowController();
    DocWindowController(const DocWindowController&) = delete;
    DocWindowController& operator=(const DocWindowController&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }
    /// Retains the view and makes the scroller for it (none for no view).
    void SetTopLevelView(IView* view, bool autohideScrollers);
    IView* GetTopLevelViewRoot() const { return mTopLevelView; }
    ScrollerViewController* GetScrollerViewController() const { return mScroller.get(); }
    DocViewController* GetDocViewController() const;

    void ShowDimmingLayer();
    void HideDimmingLayer();
    TranslucentLayer* GetDimmingLayer() const { return mDimmingLayer; }

    /// The bars, then the scroller.
    void Layout(bool quiet);
    virtual void LayoutBars() = 0;
    float GetScaleOfBars() const { return 1.0f; }

private:
    OVDocWindow& mWindow;
    IView* mTopLevelView{nullptr};
    std::unique_ptr<ScrollerViewController> mScroller;
    TranslucentLayer* mDimmingLayer{nullptr};
};

/// The controller of one document window's platform window: it makes the MDI
/// child frame the window lives in and lays out what the frame holds.
class DocWinControllerWin32 : public DocWindowController {
public:
    /// A window opened from another is placed this far right and down of it.
    static constexpr Quarn::Coord kNewWindowOffset{24};
    /// The platform window types of the frame: a kiosk window's and a normal one's.
    static constexpr int kKioskFrameType = 2;
    static constexpr int kDocumentFrameType = 8;
    /// How far below the screen a card waiting for its fade is made.
    static constexpr LONG kOffScreenOffset = 10000;

    /// Makes the frame in the main frame's MDI client at `rect` (96-per-inch
    /// units in the client), hidden until shown; `styleFlag` (kiosk) also hides
    /// the scroll bars when not needed. Without a main frame there is no frame
    /// and the controller is not valid.
    DocWinControllerWin32(OVDocWindow& window, const Quarn::unistring& title, const Quarn::CoordRect& rect,
                          HWND parent, bool flag, bool styleFlag);
    ~DocWinControllerWin32() override;
    DocWinControllerWin32(const DocWinControllerWin32&) = delete;
    DocWinControllerWin32& operator=(const DocWinControllerWin32&) = delete;

    bool IsValid() const { return mFrameWindow != nullptr; }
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
    void LayoutViews();
    int32_t GetLayoutCount() const { return mLayoutCount; }
    void LayoutBars() override;
    /// Whether the controller keeps the window state itself (it does not).
    bool KeepsWindowState() const { return false; }

    /// Brings the window forward; a normal window goes below the floating
    /// windows at the top of the MDI z-order.
    void SelectWindow(bool activate);
    /// Bars and host again, as they are now.
    void Relayout() { Layout(false); }
    /// Tells both bars the window's mode.
    void OnUserModeChanged();
    /// The height of the bars shown above the view host.
    float GetBarsHeight() const;
    /// A rectangle (pixels in the MDI client) that overlaps the client's usable
    /// area by no more than 32 by 32 pixels is moved, with the second one, to
    /// that area's top-left corner.
    static void ConstrainNewWindowRect(RECT& rect, RECT& second);
    /// Asks the frame for the toolbar customisation sheet.
    void CustomizeToolbars();
    void FocusQuickFind();
    /// The keyboard goes to the number of the current mode's navigation bar.
    void FocusNavigationNumber();
    void RunStatusCommandA();
    void RunStatusCommandB();
    void SetFormattingBarHidden(bool hidden);
    StatusViewControllerWin32* GetStatusViewController() const {
        return mBars ? mBars->GetStatusViewController() : nullptr;
    }
    FormattingViewControllerWin32* GetFormattingViewController() const {
        return mBars ? mBars->GetFormattingViewController() : nullptr;
    }

    void DisplayTranslucentLayer() { ShowDimmingLayer(); }
    void RemoveTranslucentLayer() { HideDimmingLayer(); }
    bool HasTranslucentLayer() const { return GetDimmingLayer() != nullptr; }

private:
    HWND mFrameWindow{nullptr};
    int32_t mLayoutCount{0};
    // The status area and the formatting bar.
    std::unique_ptr<WindowBarViews> mBars;
};
