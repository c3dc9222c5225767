#pragma once

#include "win/AfxWnd.h"

/// The main frame's MDI client, subclassed at the frame's creation: a kiosk
/// shows black around its windows.
class COVMDIClientWnd : public CWnd {
public:
    /// How many times the client was erased black; this window system has no
    /// device to paint on, so the black fill is kept as a count.
    int GetBlackErasureCount() const { return mBlackErasures; }

    LRESULT OnEraseBackground(WPARAM deviceContext, LPARAM);
    LRESULT OnScroll(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    int mBlackErasures{0};
};
