#pragma once

#include "win/WinUser.h"

#include <cstdint>
#include <memory>

/// The status area's commands 1114 to 1160: a status toolbar's control number
/// stands for a command of the window, run and enabled through the window's
/// status controller.
constexpr UINT kFirstStatusCommand = 1114;
constexpr UINT kLastStatusCommand = 1160;
/// Resource texts of the status toolbars (group 329): the two categories of the
/// customisation sheet.
constexpr uint32_t kStatusTextGroup = 329;
constexpr uint32_t kNavigationCategoryText = 699;
constexpr uint32_t kStatusCategoryText = 700;

class CBrowseNavDialog;
class CBrowseQuickFindDialog;
class CCmdUI;
class CFindNavDialog;
class CPreviewNavDialog;
class CXTPCommandBars;
class CXTPControl;
class CXTPToolBar;
class DocWinControllerWin32;
class FormattingViewControllerWin32;
class OVDocWindow;
class PlatformBasedViewControllerWin32;
class StatusViewControllerWin32;

/// The status bars of a document frame: each mode's status and navigation toolbars
/// and the dialogs planted in the navigation ones. The command subsystem above the
/// frame makes them through the maker the program installs when its application
/// object is made; a frame made with none installed has no status bars.
class FrameStatusBars {
public:
    virtual ~FrameStatusBars() = default;

    virtual CBrowseNavDialog* GetBrowseNavDialog() const = 0;
    virtual CBrowseQuickFindDialog* GetBrowseQuickFindDialog() const = 0;
    virtual CFindNavDialog* GetFindNavDialog() const = 0;
    virtual CPreviewNavDialog* GetPreviewNavDialog() const = 0;

    struct Toolbars {
        CXTPToolBar* browseStatus{nullptr};
        CXTPToolBar* findStatus{nullptr};
        CXTPToolBar* previewStatus{nullptr};
        CXTPToolBar* browseNavigation{nullptr};
        CXTPToolBar* findNavigation{nullptr};
        CXTPToolBar* previewNavigation{nullptr};
    };
    /// The command bars make status toolbars from now on.
    virtual void SetToolBarClass(CXTPCommandBars& bars) = 0;
    /// Makes the six toolbars in the command bars.
    virtual Toolbars CreateToolbars(CXTPCommandBars& bars, OVDocWindow* window) = 0;
    /// Plants the mode's dialogs in its navigation toolbar when their windows are not
    /// made yet, or again with `rebuild`, and lays the bar out again.
    virtual void PrepareNavigationBar(CXTPToolBar& bar, int32_t mode, OVDocWindow* window, bool rebuild) = 0;

    /// At the start of a customisation of the bars the status toolbars become
    /// customisable, at its end no longer.
    virtual void BeginCustomization(CXTPCommandBars& bars) = 0;
    virtual void EndCustomization(CXTPCommandBars& bars) = 0;
    /// A new control of the status toolbars' own kinds by its number; none for another number.
    virtual CXTPControl* MakeCustomControl(int id) = 0;

    /// A status command of the frame's bars; false when it did not run.
    virtual bool RunCommand(OVDocWindow& window, UINT id) = 0;
    virtual void UpdateCommand(OVDocWindow& window, CCmdUI* commandUI) = 0;
};

/// The bars above a document window's content: its status area and its formatting
/// bar, made by the command subsystem as the window's platform window is made; a
/// window made with none installed shows neither.
class WindowBarViews {
public:
    virtual ~WindowBarViews() = default;

    virtual StatusViewControllerWin32* GetStatusViewController() const = 0;
    virtual FormattingViewControllerWin32* GetFormattingViewController() const = 0;
    virtual PlatformBasedViewControllerWin32& GetStatusView() const = 0;
    virtual PlatformBasedViewControllerWin32& GetFormattingView() const = 0;

    /// Both bars lay their controls out again.
    virtual void RefreshLayout() = 0;
    /// Both bars show the mode's controls.
    virtual void SetUserMode(int32_t mode) = 0;
    /// The status area's quick-find field; none without one.
    virtual HWND GetQuickFindField() const = 0;
    /// The status area's navigation bar of its mode takes the focus in its number field.
    virtual void FocusNavigationNumber() = 0;
    virtual void RunStatusCommandA() = 0;
    virtual void RunStatusCommandB() = 0;
};

struct StatusBarMakers {
    std::unique_ptr<FrameStatusBars> (*frameBars)() = nullptr;
    std::unique_ptr<WindowBarViews> (*barViews)(OVDocWindow& window, HWND frameWindow,
                                                DocWinControllerWin32& controller) = nullptr;
};
void SetStatusBarMakers(const StatusBarMakers& makers);
/// A frame's status bars; none when no maker is installed.
std::unique_ptr<FrameStatusBars> MakeFrameStatusBars();
/// A window's bars; none when no maker is installed.
std::unique_ptr<WindowBarViews> MakeWindowBarViews(OVDocWindow& window, HWND frameWindow,
                                                   DocWinControllerWin32& controller);
