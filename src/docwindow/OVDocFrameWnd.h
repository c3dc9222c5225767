#pragma once

#include "basekit/Coord.h"
#include "docwindow/StatusBars.h"
#include "platkit/XDialog.h"
#include "platkit/XMDIWindow.h"
#include "viewkit/IImage.h"
#include "win/AfxWin.h"
#include "xtp/XTPFrameWnd.h"

#include <cstdint>
#include <memory>
#include <string>

class CBrowseNavDialog;
class CBrowseQuickFindDialog;
class CCmdUI;
class CFadeAnimationWnd;
class CFindNavDialog;
class CPreviewNavDialog;
class CTopLevelView;
class CXTPCommandBars;
class CXTPToolBar;
class OVDocWindow;
namespace Quarn {
class OVWindowModel;
}

/// The MDI child frame of a document window; platform window kind 10. It is
/// made by dynamic creation (XMLWindow::NewWindow) and finds its window through
/// its platform window's record. It holds the view host, owns the window's
/// command bars (the navigation and status toolbars of browse, find and preview
/// mode), keeps their state in the registry, runs their customisation, and turns
/// the user's close into the application's close operation.
class OVDocFrameWnd : public XMDIWindow, public CXTPOffice2007FrameHook {
    DECLARE_DYNCREATE(OVDocFrameWnd)
public:
    /// Window-model styles the frame's window style follows.
    static constexpr uint32_t kCyclingStyle = 0x2;
    static constexpr uint32_t kCardStyle = 0x8;
    static constexpr uint32_t kResizableStyle = 0x200;
    static constexpr uint32_t kClosableStyle = 0x10000;
    static constexpr uint32_t kMinimizableStyle = 0x20000;
    static constexpr uint32_t kMaximizableStyle = 0x40000;
    /// The window's size trigger, run when the user changed its size.
    static constexpr int32_t kSizeTrigger = 111;
    static constexpr uint32_t kSizeTriggerFlags = 0x40000;
    /// Posted to itself after a minimise: the icons line up again.
    static constexpr UINT kArrangeIconsCommand = 57649;
    static constexpr UINT kCloseCommand = 57602;
    /// The command bars' control whose keyboard focus the frame follows.
    static constexpr UINT kBarEditControl = 59523;
    /// The number of the frame's own accelerator table in the resource module.
    static constexpr uint32_t kFrameAcceleratorTable = 1;
    /// The toolbars, by their resource numbers.
    static constexpr UINT kBrowseNavigationBar = 1100;
    static constexpr UINT kBrowseStatusBar = 1102;
    static constexpr UINT kFindNavigationBar = 1104;
    static constexpr UINT kFindStatusBar = 1106;
    static constexpr UINT kPreviewNavigationBar = 1112;
    static constexpr UINT kPreviewStatusBar = 1113;
    static constexpr UINT kCustomizeToolbarsCommand = 50143;
    /// One-shot timers of a card frame: its fade-in, and its close after the fade.
    static constexpr UINT_PTR kShowCardTimer = 111;
    static constexpr UINT_PTR kCloseCardTimer = 112;
    static constexpr UINT kCardTimerInterval = 5;
    /// Where the bars' state is kept, below the application's registry key.
    static constexpr const char16_t* kCommandBarStateKey = u"14.0\\ToolBars\\CommandBars";

    OVDocFrameWnd();
    /// A frame for a window that makes it itself (Create), not through NewWindow.
    explicit OVDocFrameWnd(OVDocWindow& window);
    ~OVDocFrameWnd() override;

    /// The window of the frame; none once detached or when the record has none.
    OVDocWindow* GetDocWindow() const;
    Quarn::OVWindowModel* GetWindowModel() const;
    void DetachDocWindow() { mDetached = true; }

    /// The host of the window's view tree; it fills the client area.
    CTopLevelView* GetTopLevelView() const { return mHostView.get(); }
    CWnd* GetSizeBox() const { return mSizeBox.get(); }
    CXTPCommandBars* GetCommandBars() const { return mCommandBars.get(); }

    /// Makes the six toolbars with their dialogs, reads their saved state and
    /// hides them all (the status area shows the ones of the mode). 0, or -1
    /// without one of the three navigation bars.
    int BuildCommandBars();
    CXTPToolBar* GetBrowseNavigationBar(bool rebuild);
    CXTPToolBar* GetFindNavigationBar(bool rebuild);
    CXTPToolBar* GetPreviewNavigationBar(bool rebuild);
    /// The bars planted in the navigation toolbars; their windows come with
    /// the toolbar's Get…NavigationBar.
    CBrowseNavDialog* GetBrowseNavDialog() const {
        return mStatusBars ? mStatusBars->GetBrowseNavDialog() : nullptr;
    }
    CBrowseQuickFindDialog* GetBrowseQuickFindDialog() const {
        return mStatusBars ? mStatusBars->GetBrowseQuickFindDialog() : nullptr;
    }
    CFindNavDialog* GetFindNavDialog() const {
        return mStatusBars ? mStatusBars->GetFindNavDialog() : nullptr;
    }
    CPreviewNavDialog* GetPreviewNavDialog() const {
        return mStatusBars ? mStatusBars->GetPreviewNavDialog() : nullptr;
    }
    CXTPToolBar* GetBrowseStatusBar() const { return mBrowseStatusBar; }
    CXTPToolBar* GetFindStatusBar() const { return mFindStatusBar; }
    CXTPToolBar* GetPreviewStatusBar() const { return mPreviewStatusBar; }
    /// The key the bars' state is kept under once a frame built its bars; none before.
    static const char16_t* GetCommandBarStateKey();
    /// The tick count when the first frame of the process was made.
    static DWORD GetFirstCreationTick();

    void LoadCommandBarState(const char16_t* key, bool silent);
    void SaveCommandBarState(const char16_t* key);

    /// The user's close: a card window with its fade closes after timer 112;
    /// otherwise the bars' state is saved and the application decides.
    void RequestClose();
    /// A card that asks for its animation: its content, captured, fades in
    /// over it (timer 111 runs this once the frame is made) and out again as
    /// its window goes.
    void ShowCardWindowAnimated();
    void HideCardWindowAnimated();
    /// The script that waited for this card to show goes on.
    void ReleaseHeldScript();
    /// The picture of what the window's views show now.
    void CaptureContent();
    const IImage* GetCapture() const { return mCapture.get(); }
    CFadeAnimationWnd* GetFadeWindow() const { return mFadeWindow.get(); }
    /// The round close button in a card's top-left corner.
    void CreateCardCloseButton();
    static constexpr int kCardFadeMs = 200;
    bool IsCustomizing() const { return mCustomizing; }
    UINT_PTR GetRunningTimer() const { return mTimerId; }

    int GetFrameBorderWidth() const;
    int GetFrameCaptionHeight() const;
    int GetContentTopInset() const;
    /// What the frame's client area holds below the window's content, in pixels.
    int GetBottomBarHeight() const;
    /// The user's application-data folder; always found.
    static bool GetAppDataFolder(std::u16string& path);
    /// The status-bar prompt of a command: indexed commands (0x8000 to 0xBFFF)
    /// share the prompt of their block's first id.
    void GetMessageString(UINT id, std::u16string& message) const;
    static UINT PromptCommandId(UINT id);

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* pParentWnd = nullptr) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The frame's own shortcuts (accelerator table 1 of the resource module)
    /// become commands of the frame whatever their menu items show; the
    /// commands' handlers decide whether they may run.
    BOOL PreTranslateMessage(MSG* message) override;
    void OnSetPreviewMode(BOOL preview);
    void RecalcLayout();

    /// False while another window must come first: the frame the main frame
    /// activates first (asked for when `notify`), or a script paused in
    /// another window.
    bool CanActivateFrame(bool notify);
    /// The context-menu key: the frame comes forward and the window shows its
    /// keyboard context menu.
    void ShowKeyboardContextMenu();
    /// Next and Previous Window of the system menu; false when the frame declines.
    bool ActivateNextDocumentWindow();
    bool ActivatePreviousDocumentWindow();
    /// Whether the frame swallows the next activation (a click meant for it
    /// while a script ran elsewhere).
    bool WillSwallowNextActivate() const { return mSwallowNextActivate != 0; }
    bool IsTrackingMouse() const { return mMouseTracking != 0; }
    bool HasBarEditFocus() const { return mBarEditHasFocus; }
    /// The size the size trigger last saw.
    SIZE GetLastFrameSize() const { return {mLastFrameWidth, mLastFrameHeight}; }
    /// The last system command (its low four bits cleared), process-wide.
    static UINT GetLastSysCommand();

    LRESULT OnCreateMessage(WPARAM, LPARAM);
    LRESULT OnEraseBackground(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnChildActivate(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnKeyDownMessage(WPARAM, LPARAM);
    LRESULT OnKeyUpMessage(WPARAM, LPARAM);
    LRESULT OnCharMessage(WPARAM, LPARAM);
    LRESULT OnSysKeyDownMessage(WPARAM, LPARAM);
    LRESULT OnSysKeyUpMessage(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnNcLButtonDown(WPARAM, LPARAM);
    LRESULT OnNcLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM);
    LRESULT OnNcActivate(WPARAM, LPARAM);
    LRESULT OnMDIActivate(WPARAM, LPARAM);
    LRESULT OnMouseActivate(WPARAM, LPARAM);
    LRESULT OnCommandHelp(WPARAM, LPARAM) { return 0; }
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM);
    LRESULT OnQueryOpen(WPARAM, LPARAM);
    LRESULT OnMoveMessage(WPARAM, LPARAM);
    LRESULT OnEnterSizeMove(WPARAM, LPARAM);
    LRESULT OnExitSizeMove(WPARAM, LPARAM);
    LRESULT OnMouseMoveMessage(WPARAM, LPARAM);
    LRESULT OnMouseLeaveMessage(WPARAM, LPARAM);
    LRESULT OnMouseWheelMessage(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    LRESULT OnNotifyMessage(WPARAM, LPARAM);
    /// Input-method messages go to the view host first; what it leaves takes
    /// the default path.
    template <UINT Message> LRESULT OnImeMessage(WPARAM wParam, LPARAM lParam) {
        return HandleImeMessage(Message, wParam, lParam);
    }
    LRESULT HandleImeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnImeSetContext(WPARAM, LPARAM);
    LRESULT OnImeReconvert(WPARAM, LPARAM);
    /// The registered message of an input method's reconversion request.
    static UINT GetReconvertMessage();
    void OnUpdateSysCommand(CCmdUI* commandUI);
    /// The system menu's items as the window's styles and the script state allow.
    void PrepareSystemMenu(HMENU menu);
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    /// A resize during the user's move or resize of the main frame tells the main
    /// frame, whose end of the move then runs the front window's trigger.
    LRESULT OnSizeMessage(WPARAM, LPARAM);
    LRESULT OnCreateControl(WPARAM, LPARAM);
    LRESULT OnCustomizationEnd(WPARAM, LPARAM);
    void OnCustomizeToolbars();
    void OnUpdateCustomizeToolbars(CCmdUI* commandUI);
    BOOL OnStatusCommand(UINT id);
    void OnUpdateStatusCommand(CCmdUI* commandUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateSizeBox(const RECT& client);
    HWND PendingActivationWindow() const;
    static void ActivatePendingWindow(HWND pending);
    /// The window's own card stands in front of it.
    bool IsCoveredByChildCard() const;
    static void ActivateWindowFrame(Quarn::OVWindowModel& model);
    bool IsScriptPausedElsewhere() const;
    void FireSizeTrigger();
    void KeepBelowFloatingWindows();
    void KeepCardStacking();
    CXTPToolBar* PrepareNavigationBar(CXTPToolBar* bar, int32_t mode, bool rebuild);
    void CloseThroughApplication();

    std::unique_ptr<CXTPCommandBars> mCommandBars;
    bool mBarEditHasFocus{false};
    int32_t mSysMenuClick{0};
    bool mCustomizing{false};
    CXTPToolBar* mBrowseNavigationBar{nullptr};
    CXTPToolBar* mBrowseStatusBar{nullptr};
    CXTPToolBar* mFindNavigationBar{nullptr};
    CXTPToolBar* mFindStatusBar{nullptr};
    CXTPToolBar* mPreviewNavigationBar{nullptr};
    CXTPToolBar* mPreviewStatusBar{nullptr};
    // The dialogs planted in the navigation toolbars and the bars' commands.
    std::unique_ptr<FrameStatusBars> mStatusBars;
    int32_t mMouseTracking{0};
    Quarn::CoordRect mRect;
    std::unique_ptr<CTopLevelView> mHostView;
    std::shared_ptr<const XAccelTable> mAccelerators;
    std::unique_ptr<CWnd> mSizeBox;
    int32_t mZOrderByCode{0};
    int32_t mSwallowNextActivate{0};
    int32_t mLastFrameWidth{0};
    int32_t mLastFrameHeight{0};
    UINT_PTR mTimerId{0};
    /// This card's creation suspended the running script until it shows.
    bool mHoldsScript{false};
    bool mDetached{false};
    std::unique_ptr<CFadeAnimationWnd> mFadeWindow;
    IImage::Ptr mCapture;
};
