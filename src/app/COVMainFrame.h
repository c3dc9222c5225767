#pragma once

#include "app/COVMDIClientWnd.h"
#include "basekit/unistring.h"
#include "docwindow/MainFrameState.h"
#include "win/AfxStatusBar.h"
#include "win/AfxWin.h"
#include "xtp/XTPFrameWnd.h"

namespace Quarn {
class OVWindowModel;
}

/// Where the main frame opens: the four numbers for its creation (CW_USEDEFAULT
/// leaves them to the system) and the show command it is shown with.
struct MainWindowPlacement {
    int left{CW_USEDEFAULT};
    int top{CW_USEDEFAULT};
    int width{CW_USEDEFAULT};
    int height{CW_USEDEFAULT};
    int showCommand{SW_SHOWNORMAL};
};

/// The registry section of the main window's placement (resource string 24072).
Quarn::unistring MainWindowPlacementSection();
/// The placement from the stored "Window" value: "left top width height", kept
/// on the screen; an empty value with a normal show command opens maximised, a
/// value that does not parse leaves everything to the system.
MainWindowPlacement PlacementFromSetting(const Quarn::unistring& value, int showCommand);
/// Stores the frame's placement: empty when maximised; the last normal rectangle
/// when minimised or in kiosk mode; else its window rectangle.
void SaveMainWindowPlacement(CWnd& window, const RECT& lastNormalRect);

/// The terminal session as the main frame last heard of it: sounds play only
/// while the console is connected and the session is not locked.
bool IsConsoleConnected();
bool IsSessionLocked();
/// Back to a connected, unlocked session, as at start-up.
void ResetSessionState();

/// The program's single top-level window: an MDI frame whose client holds the
/// document windows. It gets the main timer, the system's messages and the close
/// of the program.
class COVMainFrame : public CXTPMDIFrameWnd, public MainFrameState {
public:
    COVMainFrame() = default;

    /// The placement the next frame is created with.
    static void SetCreationPlacement(const MainWindowPlacement& placement);

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const RECT& GetLastNormalRect() const { return mLastNormalRect; }
    SizeMoveState GetSizeMoveState() const override { return mSizeMoveState; }
    void SetSizeMoveState(SizeMoveState state) override { mSizeMoveState = state; }
    HWND GetPendingActivationWindow() const override;
    void SetPendingActivationWindow(HWND frame) { mPendingActivation = frame; }
    /// The document window that last gave up its activation to another; none
    /// once that window is gone.
    Quarn::OVWindowModel* GetLastActiveDocWindow() const;
    void SetLastActiveDocWindow(HWND frame) override { mLastActiveDocWindow = frame; }

    int OnCreate(LPCREATESTRUCTW createStruct);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnDestroy();
    void OnActivateApp(BOOL active, DWORD threadId);
    void OnSettingChange(UINT flags, LPCWSTR section);
    void OnFontChange();
    LRESULT OnCopyDataMessage(WPARAM sender, LPARAM data);
    LRESULT OnMoveMessage(WPARAM, LPARAM);
    LRESULT OnSizeMessage(WPARAM sizeKind, LPARAM);
    LRESULT OnAbortScript(WPARAM, LPARAM);
    LRESULT OnOpenHandedOverFiles(WPARAM, LPARAM);
    LRESULT OnApplySystemChanges(WPARAM, LPARAM);
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    LRESULT OnCommandHelp(WPARAM, LPARAM contextId);
    LRESULT OnSetCursorMessage(WPARAM window, LPARAM hitTest);
    LRESULT OnSessionChange(WPARAM event, LPARAM);
    LRESULT OnSendEscape(WPARAM, LPARAM);
    LRESULT OnTouchKeyboard(WPARAM, LPARAM);
    LRESULT OnContextHelp(WPARAM contextId, LPARAM);
    LRESULT OnInitMenuMessage(WPARAM, LPARAM);
    LRESULT OnEnterSizeMove(WPARAM, LPARAM);
    LRESULT OnExitSizeMove(WPARAM, LPARAM);
    LRESULT OnDropFiles(WPARAM drop, LPARAM);
    LRESULT OnNonClientClick(WPARAM hitTest, LPARAM);
    LRESULT OnNcDestroyMessage(WPARAM, LPARAM);
    LRESULT OnHelpMessage(WPARAM, LPARAM);
    LRESULT OnActivateMessage(WPARAM state, LPARAM);
    LRESULT OnShowWindowMessage(WPARAM show, LPARAM);
    LRESULT OnDrawClipboard(WPARAM, LPARAM);
    LRESULT OnChangeClipboardChain(WPARAM, LPARAM);
    LRESULT OnRenderFormat(WPARAM format, LPARAM);
    LRESULT OnRenderAllFormats(WPARAM, LPARAM);
    LRESULT OnDestroyClipboard(WPARAM, LPARAM);
    LRESULT OnRefreshMenuBar(WPARAM, LPARAM);
    LRESULT OnDefaultHandling(WPARAM, LPARAM);

    /// The status bar; none in kiosk mode.
    CStatusBar* GetStatusBar() { return mStatusBar.GetSafeHwnd() ? &mStatusBar : nullptr; }
    COVMDIClientWnd& GetMDIClient() { return mMDIClient; }

    DECLARE_MESSAGE_MAP()

private:
    void RememberNormalRect();

    bool CreateStatusBar();

    COVMDIClientWnd mMDIClient;
    CStatusBar mStatusBar;
    RECT mLastNormalRect{};
    SizeMoveState mSizeMoveState{SizeMoveState::kIdle};
    HWND mPendingActivation{nullptr};
    // Kept by its handle: a window closed since is found no more.
    HWND mLastActiveDocWindow{nullptr};
};
