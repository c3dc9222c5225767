#pragma once

#include "basekit/unistring.h"
#include "win/AfxWin.h"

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

/// The program's single top-level window: an MDI frame whose client holds the
/// document windows. It gets the main timer, the system's messages and the close
/// of the program.
class COVMainFrame : public CMDIFrameWnd {
public:
    COVMainFrame() = default;

    /// The placement the next frame is created with.
    static void SetCreationPlacement(const MainWindowPlacement& placement);

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const RECT& GetLastNormalRect() const { return mLastNormalRect; }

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

    DECLARE_MESSAGE_MAP()

private:
    void RememberNormalRect();

    RECT mLastNormalRect;
};
