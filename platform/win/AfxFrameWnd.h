#pragma once

// Frame windows: a top-level frame, the MDI frame with its "MDIClient" child, and
// the MDI children inside that client.
//
// A command that reaches a frame goes, in this order, to the active MDI child (for
// an MDI frame), to the frame's own map, and last to the application object.
// A child frame asked by its MDI frame leaves the application to the MDI frame,
// so the application sees each command once, after both frames.
//
// Frames are heap objects that delete themselves after their window's last
// message (PostNcDestroy); a frame whose creation failed is gone as well.

#include "win/AfxWnd.h"

#include <string>

class CMDIChildWnd;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    /// The system's choice of place and size.
    static const RECT rectDefault;

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, DWORD dwExStyle = 0);
    /// Creates the frame with its title from the string-table text nIDResource of
    /// the resource module (the part before a line feed; none for 0).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW,
                           CWnd* pParentWnd = nullptr);

    void SetTitle(LPCWSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : u""; }
    const std::u16string& GetTitle() const { return m_strTitle; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    void PostNcDestroy() override { delete this; }

protected:
    /// WM_CLOSE: the frame is destroyed.
    void OnClose();

    std::u16string m_strTitle;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    /// The active child, the one that came to the front last; none when there is no child.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);

    /// Makes the MDI client. The frame's scroll bar styles move to the client,
    /// which is what scrolls.
    virtual BOOL CreateClient(LPCREATESTRUCTW lpCreateStruct);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    /// The frame's default procedure: a size change left to it makes the MDI
    /// client fill the frame's client area anew.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// A window-list command (AFX_IDM_FIRST_MDICHILD and up) that no map took
    /// activates the child with that window id.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Before the menu bar opens (WM_INITMENU), its window menu (the menu
    /// holding the window commands, AFX_IDM_WINDOW_FIRST to _LAST) lists the
    /// shown children after a separator, "&1 title" and on, each under its
    /// window id, the active one checked.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWndMDIClient{nullptr};

protected:
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    /// Creates the child in the MDI client of pParentWnd (none: the main window),
    /// with the first free window id from AFX_IDM_FIRST_MDICHILD, and activates it.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CMDIFrameWnd* pParentWnd = nullptr);
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* pParentWnd = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    /// Destroys the child through its MDI client, which activates the next one.
    void MDIDestroy();
    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
};
