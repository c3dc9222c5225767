#pragma once

// CWnd: a window object over a window of the window list. One process-wide map
// leads from a window handle to its permanent object. Windows that the framework
// creates are attached to their object with their first message (WM_NCCREATE),
// so the object sees WM_NCCREATE and WM_CREATE; a window of any other class is
// attached and subclassed once it exists.

#include "win/AfxCmdTarget.h"

#include <string>

/// The window class that the framework registers for its own windows.
constexpr const WCHAR* AFX_WND_CLASS = u"AfxWnd";

/// The procedure of every framework window: finds the window's object and calls
/// its WindowProc. A class registered with it belongs to the framework.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    /// Destroys a window that is still attached.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    /// The permanent object of a window, else a temporary one that lives until
    /// the next idle time (DeleteTempMap). None for a null handle.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    static void DeleteTempMap();

    BOOL Attach(HWND hWndNew);
    HWND Detach();
    /// Attaches and puts AfxWndProc in front of the window's own procedure, which
    /// then gets what the object leaves to DefWindowProc.
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    /// Creates the window. PreCreateWindow may change every argument; an unknown
    /// class name is registered with AfxWndProc first, and none means AFX_WND_CLASS.
    /// On failure PostNcDestroy has run (a frame has deleted itself).
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    virtual BOOL DestroyWindow();

    /// The map's window-message entries first (WM_COMMAND through OnCommand),
    /// then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// The procedure under the object: the subclassed window's own, else the system's.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// A menu, accelerator or control command: routed through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    /// Called after the window's last message, when the object is detached.
    virtual void PostNcDestroy() {}
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);

    /// The message being handled, given to the default procedure.
    LRESULT Default();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    CWnd* GetParent() const;
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    std::u16string GetWindowText() const;
    int GetDlgCtrlID() const { return static_cast<int>(::GetWindowLongPtrW(m_hWnd, GWLP_ID)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }

    HWND m_hWnd{nullptr};

protected:
    // Handlers of the window-message entries below; each does the default handling.
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
    void OnFontChange();

    WNDPROC m_pfnSuper{nullptr};

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    void OnFinalMessage();
};

// Window messages, each with the handler's usual signature. A new one is the same
// four lines: the message, the handler's signature, and how wParam and lParam
// become its arguments and its result.
// clang-format off
#define ON_WM_CREATE()                                                                         \
    {WM_CREATE, 0, 0, 0, AFX_THUNK(                                                            \
        int (ThisClass::*afxFn)(LPCREATESTRUCTW) = &ThisClass::OnCreate;                       \
        afxCall.lResult = (afxThis->*afxFn)(reinterpret_cast<LPCREATESTRUCTW>(afxCall.lParam)); \
        return TRUE;)},
#define ON_WM_DESTROY()                                                                        \
    {WM_DESTROY, 0, 0, 0, AFX_THUNK(                                                           \
        void (ThisClass::*afxFn)() = &ThisClass::OnDestroy;                                    \
        (afxThis->*afxFn)();                                                                   \
        return TRUE;)},
#define ON_WM_CLOSE()                                                                          \
    {WM_CLOSE, 0, 0, 0, AFX_THUNK(                                                             \
        void (ThisClass::*afxFn)() = &ThisClass::OnClose;                                      \
        (afxThis->*afxFn)();                                                                   \
        return TRUE;)},
#define ON_WM_TIMER()                                                                          \
    {WM_TIMER, 0, 0, 0, AFX_THUNK(                                                             \
        void (ThisClass::*afxFn)(UINT_PTR) = &ThisClass::OnTimer;                              \
        (afxThis->*afxFn)(afxCall.wParam);                                                     \
        return TRUE;)},
#define ON_WM_COPYDATA()                                                                       \
    {WM_COPYDATA, 0, 0, 0, AFX_THUNK(                                                          \
        BOOL (ThisClass::*afxFn)(CWnd*, COPYDATASTRUCT*) = &ThisClass::OnCopyData;             \
        afxCall.lResult = (afxThis->*afxFn)(CWnd::FromHandle(reinterpret_cast<HWND>(afxCall.wParam)), \
                                            reinterpret_cast<COPYDATASTRUCT*>(afxCall.lParam)); \
        return TRUE;)},
#define ON_WM_ACTIVATEAPP()                                                                    \
    {WM_ACTIVATEAPP, 0, 0, 0, AFX_THUNK(                                                       \
        void (ThisClass::*afxFn)(BOOL, DWORD) = &ThisClass::OnActivateApp;                     \
        (afxThis->*afxFn)(static_cast<BOOL>(afxCall.wParam), static_cast<DWORD>(afxCall.lParam)); \
        return TRUE;)},
#define ON_WM_SETTINGCHANGE()                                                                  \
    {WM_SETTINGCHANGE, 0, 0, 0, AFX_THUNK(                                                     \
        void (ThisClass::*afxFn)(UINT, LPCWSTR) = &ThisClass::OnSettingChange;                 \
        (afxThis->*afxFn)(static_cast<UINT>(afxCall.wParam), reinterpret_cast<LPCWSTR>(afxCall.lParam)); \
        return TRUE;)},
#define ON_WM_FONTCHANGE()                                                                     \
    {WM_FONTCHANGE, 0, 0, 0, AFX_THUNK(                                                        \
        void (ThisClass::*afxFn)() = &ThisClass::OnFontChange;                                 \
        (afxThis->*afxFn)();                                                                   \
        return TRUE;)},
// clang-format on
