#pragma once

#include "basekit/unistring.h"
#include "platkit/CWXApp.h"
#include "platkit/XRegistry.h"

class CFrameWnd;

/// Platkit's application object: the application's registry, the resource
/// module of the interface language, and the main frame's creation. Its message
/// map is the base of the application's.
class XApp : public CWXApp {
    DECLARE_DYNAMIC(XApp)
public:
    /// Wakes the message loop when the view system has a message or timer due.
    explicit XApp(LPCWSTR lpszAppName = nullptr);
    ~XApp() override;

    /// Fails when the machine does not have what the program needs.
    BOOL InitApplication() override;
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    /// One turn of the one pump, in its fixed order: the next posted message, then
    /// the view system's due messages and timers, then its autorelease flush.
    BOOL PumpMessage() override;
    /// The view system's due messages and timers, then its autorelease flush.
    void AfterMessage() override;

    XRegistry& GetRegistry() { return XGetAppRegistry(); }
    /// The application's name in the registry's key paths.
    const Quarn::unistring& GetRegistryApplicationName() const { return mRegistryApplicationName; }
    void SetRegistryApplicationName(const Quarn::unistring& name) { mRegistryApplicationName = name; }

    /// Makes a loaded resource module (LoadLibraryW) the one every resource text
    /// comes from. Refused, with nothing changed, for a handle that is not a
    /// loaded resource module or a module without any text.
    static bool SetMLResourceInstance(HINSTANCE module);
    /// The accepted module; none before one was accepted.
    static HINSTANCE GetMLResourceInstance();

    /// Creates the frame window (the frame's title is the string-table text
    /// nIDResource) and makes it the main window. On failure the frame is gone.
    bool LoadMainFrame(CFrameWnd* frame, UINT nIDResource);

    DECLARE_MESSAGE_MAP()

private:
    Quarn::unistring mRegistryApplicationName{u"Orvel Pro"};
};

/// The application object; none when it is not an XApp.
XApp* XGetApp();
