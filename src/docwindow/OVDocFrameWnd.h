#pragma once

#include "win/AfxWin.h"

class OVDocWindow;

/// The MDI child frame of a document window; platform window kind 10.
class OVDocFrameWnd : public CMDIChildWnd {
public:
    explicit OVDocFrameWnd(OVDocWindow& window) : mWindow(&window) {}

    OVDocWindow* GetDocWindow() const { return mWindow; }
    void DetachDocWindow() { mWindow = nullptr; }

    void OnClose();
    void OnDestroy();
    /// A resize during the user's move or resize of the main frame tells the main
    /// frame, whose end of the move then runs the front window's trigger.
    LRESULT OnSizeMessage(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    OVDocWindow* mWindow;
};
