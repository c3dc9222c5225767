#pragma once

#include "win/AfxWnd.h"

/// The native host of a top-level view, with its input gate.
class CBaseTopLevelView : public CWnd {
public:
    /// True when input is refused now; `buttonOrLeave` is set for button and
    /// leave messages.
    virtual bool IsInputBlocked(bool buttonOrLeave) = 0;
};
