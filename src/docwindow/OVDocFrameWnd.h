#pragma once

#include "win/AfxWin.h"

#include <memory>

class CTopLevelView;
class OVDocWindow;

/// The MDI child frame of a document window; platform window kind 10.
class OVDocFrameWnd : public CMDIChildWnd {
public:
    explicit OVDocFrameWnd(OVDocWindow& window);
    ~OVDocFrameWnd() override;

    OVDocWindow* GetDocWindow() const { return mWindow; }
    void DetachDocWindow() { mWindow = nullptr; }

    /// The host of the window's view tree; it fills the client area.
    CTopLevelView* GetTopLevelView() const { return mTopLevelView.get(); }

    LRESULT OnCreateMessage(WPARAM, LPARAM);
    void OnClose();
    void OnDestroy();
    /// A resize during the user's move or resize of the main frame tells the main
    /// frame, whose end of the move then runs the front window's trigger.
    LRESULT OnSizeMessage(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    OVDocWindow* mWindow;
    std::unique_ptr<CTopLevelView> mTopLevelView;
};
