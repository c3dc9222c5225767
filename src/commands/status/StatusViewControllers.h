#pragma once

#include "commands/status/DocWindowStatus.h"
#include "docwindow/controllers/PlatformBasedViewControllerWin32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CBrowseQuickFindDialog;
class CStatusFormattingBar;
class FormattingStatusModel;
class CStatusButtonBar;
class CStatusLayoutBar;
class CNavDialogBase;
class DocWinControllerWin32;
class OVDocFrameWnd;
class OVDocWindow;

/// The host of a document window's status toolbar and layout bar, laid out by
/// the window controller at the top of the frame. The bars themselves are the
/// frame's command bars; the host keeps their place, height and mode, and as
/// the status model's receiver passes each change on to the bar that shows it.
class StatusViewControllerWin32 : public PlatformBasedViewControllerWin32, public IDocWindowStatusReceiver {
public:
    /// The height of the status toolbar, in the frame's units; the layout bar
    /// lies below it.
    static constexpr double kBarHeight = 30;
    static constexpr double kLayoutBarHeight = 25;

    StatusViewControllerWin32(OVDocWindow& receiver, HWND platformWindow, DocWinControllerWin32& controller);
    ~StatusViewControllerWin32() override;
    StatusViewControllerWin32(const StatusViewControllerWin32&) = delete;
    StatusViewControllerWin32& operator=(const StatusViewControllerWin32&) = delete;

    void StatusRefreshAll(DocWindowStatusModel& model) override;
    void Notified(DocWindowStatusModel& model, StatusNotification what) override;
    /// The navigation bar and quick find bar of a mode, planted in their toolbar
    /// first; none for layout mode or before the frame has its bars.
    CNavDialogBase* GetNavigationBar(int32_t mode) const;
    CBrowseQuickFindDialog* GetQuickFindBar(int32_t mode) const;

    OVDocWindow& GetReceiver() const { return mReceiver; }
    DocWinControllerWin32& GetWindowController() const { return mController; }
    /// The bars of the mode take the status area's place, their captions and
    /// tooltips brought up to date for the window's menu set first.
    void SetUserMode(int32_t mode);
    /// Gives every control of the mode's toolbars (and the copy kept for
    /// resetting customisation) the caption and tooltip of its command in the
    /// menus in force; true when any of them changed.
    bool RefreshCommandTexts(int32_t mode);
    int32_t GetUserMode() const { return mUserMode; }
    /// The quick-find field of the browse bar; none until the bars are built.
    HWND GetQuickFindField() const;
    /// The layout bar's two pop-ups: the layouts, the find operators; nothing
    /// while hidden or without the bar.
    void RunStatusCommandA();
    void RunStatusCommandB();
    /// Lays the bars of the current mode out in the frame the window gave the
    /// status area, and hides the others' (all of them while hidden). The
    /// layout bar is made while the area shows and destroyed while it is hidden.
    void RefreshLayout();
    /// The layout bar; none while the status area is hidden.
    CStatusLayoutBar* GetLayoutBar() const { return mLayoutBar.get(); }
    /// The toolbars of a mode whose buttons show beside its navigation bar:
    /// its status toolbar, then its second one; none for layout mode.
    static std::vector<UINT> GetModeToolbars(int32_t mode);
    /// The buttons of a toolbar; none before the bar first showed.
    CStatusButtonBar* GetButtonBar(UINT toolbar) const;

private:
    OVDocFrameWnd* GetDocFrame() const;
    void PlaceLayoutBar(OVDocFrameWnd& frame);
    /// Places the mode's buttons from x on, up to the limit; the others hide.
    void PlaceButtonBars(OVDocFrameWnd& frame, int x, int top, int limit);
    void UpdateButtonBars();

    OVDocWindow& mReceiver;
    DocWinControllerWin32& mController;
    int32_t mUserMode{-1};
    // The menu-set kind each mode's captions were last set for (0: never).
    std::map<int32_t, int32_t> mMenuSetKinds;
    // Each toolbar control's own caption (toolbar, of the copy kept for
    // resetting, control), shown again when no custom title replaces it.
    std::map<std::tuple<UINT, bool, int>, std::u16string> mOwnCaptions;
    std::unique_ptr<CStatusLayoutBar> mLayoutBar;
    std::map<UINT, std::unique_ptr<CStatusButtonBar>> mButtonBars;
};

/// The host of a document window's formatting bar, below the status toolbar:
/// it keeps the bar's model, and makes the bar while it shows.
class FormattingViewControllerWin32 : public PlatformBasedViewControllerWin32 {
public:
    static constexpr double kBarHeight = 26;

    FormattingViewControllerWin32(OVDocWindow& receiver, HWND platformWindow);
    ~FormattingViewControllerWin32() override;
    FormattingViewControllerWin32(const FormattingViewControllerWin32&) = delete;
    FormattingViewControllerWin32& operator=(const FormattingViewControllerWin32&) = delete;

    OVDocWindow& GetReceiver() const { return mReceiver; }
    /// The bar, when it shows, lays itself out for the mode.
    void SetUserMode(int32_t mode);
    int32_t GetUserMode() const { return mUserMode; }
    FormattingStatusModel& GetModel() const { return *mModel; }
    /// The bar placed over the frame the window gave it, made when first
    /// shown; while hidden it is destroyed, unless the window keeps the bar on
    /// (then it is only hidden).
    void RefreshLayout();
    /// The selection's formatting changed: the bar shows it.
    void FormattingChanged();
    CStatusFormattingBar* GetBar() const { return mBar.get(); }

private:
    OVDocWindow& mReceiver;
    int32_t mUserMode{-1};
    std::unique_ptr<FormattingStatusModel> mModel;
    std::unique_ptr<CStatusFormattingBar> mBar;
};
