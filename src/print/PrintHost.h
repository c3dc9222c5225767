#pragma once

#include "win/WinUser.h"

/// What printing asks of the program above it: the platform window of the
/// document window the user works in, which owns a print's progress and names
/// it. The application stands above printing, so the program implements this
/// and installs it when its application object is made; with none installed
/// no document window is known and the main frame owns the print.
class PrintHost {
public:
    /// The active document window's platform window (hidden ones only with
    /// `hiddenToo`); none when no document window is active.
    virtual HWND GetActiveDocumentWindow(bool hiddenToo) = 0;

protected:
    ~PrintHost() = default;
};

PrintHost* GetPrintHost();
void SetPrintHost(PrintHost* host);
