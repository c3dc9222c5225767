#pragma once

#include "win/AfxApp.h"

/// Platkit's application base over the framework's.
class CWXApp : public CWinApp {
    DECLARE_DYNAMIC(CWXApp)
public:
    explicit CWXApp(LPCWSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}

    /// Whether the machine can run the program. Every machine this runs on can.
    virtual BOOL MinimumSystemEnvironment() { return TRUE; }
};
