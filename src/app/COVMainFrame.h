#pragma once

#include "win/AfxWin.h"

/// The program's single top-level window: an MDI frame whose client holds the
/// document windows. It gets the main timer and the close of the program.
class COVMainFrame : public CMDIFrameWnd {
public:
    COVMainFrame() = default;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int OnCreate(LPCREATESTRUCTW createStruct);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnDestroy();
    LRESULT OnOpenHandedOverFiles(WPARAM, LPARAM);
    LRESULT OnApplySystemChanges(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
