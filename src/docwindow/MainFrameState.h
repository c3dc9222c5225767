#pragma once

#include "win/WinTypes.h"

/// Where a user move or resize of the main frame stands.
enum class SizeMoveState : int { kIdle = 0, kMoving = 1, kDocumentResized = 2 };

/// What the document frames share with the main frame above them: the state of the
/// user's move or resize of it, the frame to be activated first, and the window that
/// last gave up its activation. The program's main frame is this itself; with no such
/// main window the document frames keep to themselves.
class MainFrameState {
public:
    /// A document frame resized during the user's move or resize of the frame
    /// marks it, so that the front window's trigger runs when the move ends.
    virtual SizeMoveState GetSizeMoveState() const = 0;
    virtual void SetSizeMoveState(SizeMoveState state) = 0;
    /// A document frame to be activated before any other; none once it is gone.
    virtual HWND GetPendingActivationWindow() const = 0;
    /// The document window that last gave up its activation to another.
    virtual void SetLastActiveDocWindow(HWND frame) = 0;

protected:
    ~MainFrameState() = default;
};
