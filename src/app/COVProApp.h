#pragma once

#include "basekit/QuadChar.h"
#include "basekit/Thread.h"
#include "basekit/UniversalPath.h"
#include "bridgekit/CAppServices.h"
#include "docwindow/WindowApplication.h"
#include "find/FindsMenuCache.h"
#include "layoutmode/commands/FormatPainter.h"
#include "platkit/XApp.h"
#include "ui/dialogs/AppDocuments.h"

#include <memory>
#include <vector>

namespace Quarn {
class DBError;
class OVFileUser;
class OVWindowModel;
class DbcoreController;
class OV_XML;
} // namespace Quarn
class OVAppSession;
class XMLWindow;
class CCmdUI;

/// The services the managed-dialog bridge asks of the application.
class COVProAppServices : public CAppServices {
public:
    const Quarn::unistring& GetRegistryRoot() const { return mRegistryRoot; }
    void SetRegistryRoot(const Quarn::unistring& root) { mRegistryRoot = root; }
    Quarn::unistring GetSystemString(int64_t id) const;
    Quarn::unistring GetClientString(int64_t id) const;
    void DiscardString(Quarn::unistring) const {}

private:
    Quarn::unistring mRegistryRoot;
};

/// What the storage engine hands back to the key request of an encrypted file.
struct FileKeyContext;
struct OpenBatchStacks;

/// The one application object of the process: start-up, the main loop's
/// overrides, the command entry and shut-down.
class COVProApp : public XApp, public WindowApplication {
public:
    /// The framework's application identifier, also the main window class and the
    /// first part of the single-instance mutex name.
    static constexpr const char16_t* kApplicationId = u"OVPRO14.0RUNTIME";

    COVProApp();
    ~COVProApp() override;

    static COVProApp* GetApp();
    CFormatPainter& GetFormatPainter() { return mFormatPainter; }

    BOOL InitApplication() override;
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL IsIdleMessage(MSG* msg) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    /// Appends a second instance's command line to the hand-over value.
    virtual bool StoreHandedOverCommandLine(const Quarn::unistring& commandLine);
    BOOL MinimumSystemEnvironment() override;
    virtual OVAppSession* GetSession() { return mSession.get(); }
    FindsMenuCache& GetFindsMenuCache() override { return mFindsMenuCache; }
    FindReplaceSettings& GetFindReplaceSettings() { return mFindReplaceSettings; }
    /// The program lets no database be made (new, or recovered into a new file).
    bool GetNoNewDatabases() const { return mNoNewDatabases; }
    void SetNoNewDatabases(bool on) { mNoNewDatabases = on; }

    /// The basic open of a database file by path; every road that opens a file
    /// ends here. The new window model, or none with the error set.
    Quarn::OVWindowModel* OpenDatabaseFile(const Quarn::UniversalPath& path, Quarn::DBError& error,
                                           const Quarn::unistring& account, const Quarn::unistring& password,
                                           bool hidden, bool convertible, bool skipOpen);

    /// Opens one more window on a file that is open already.
    Quarn::OVWindowModel* OpenFileWindow(Quarn::OVFileUser& file, bool hidden);
    /// Asks for files with the chooser and opens them; the front window model after.
    Quarn::OVWindowModel* OpenFilesWithDialog(const OpenFilesRequest& request);
    bool IsRecoveryAtStart() const { return mRecoveryAtStart; }
    void SetRecoveryAtStart(bool on) { mRecoveryAtStart = on; }

    bool CreateMainFrame();
    bool FinishMainFrameStartup(const Quarn::unistring& commandLine);
    bool InitSessionServices();
    void ResetStartupState();
    void InstallEnablingQueries();

    /// Whether the cursor may follow the mouse now: no script runs, the
    /// cursor-update flag is set and context help is off.
    bool IsCursorUpdateAllowed() const override;
    /// The cursor-update flag; cleared while kiosk mode is entered or left.
    void SetCursorUpdateFlag(bool on) { mCursorUpdate = on; }
    bool IsCursorUpdateFlagSet() const { return mCursorUpdate; }

    bool IsStartedByCOM() const { return mStartedByCOM; }
    bool IsStartupFinished() const { return mStartupFinished; }
    /// True when a start-up stage failed: the process then ends with a non-zero code.
    bool DidStartFail() const { return mStartFailed; }

    COVProAppServices& GetServices() { return mServices; }
    FileKeyContext& GetFileKeyContext() { return *mFileKeyContext; }
    Quarn::OV_XML* GetXMLService() const { return mXMLService.get(); }
    size_t GetQueuedFileCount() const;
    OpenBatchStacks& GetOpenBatches() { return *mOpenBatches; }

    // The command entry: every program command reaches the command controller here.
    BOOL OnAppCommand(UINT id) override;
    void OnIndexedCommand(UINT id);
    void OnUpdateAppCommand(CCmdUI* commandUI);
    BOOL OnMDIWindowListCommand(UINT id);

    /// The user asks to close a document window. Refused with a beep while a
    /// script runs that may not be aborted, a trigger paused the script or a
    /// modeless dialog is up; a custom menu set's Close runs in place of the
    /// close. With Alt held every window of every file closes. False when the
    /// window stayed.
    bool RequestCloseWindow(XMLWindow* window) override;
    /// CloseFrontWindows' flags: the front platform window is a dialog-like
    /// window that closes itself; every document window closes.
    static constexpr uint32_t kCloseFrontPlatformWindow = 1;
    static constexpr uint32_t kCloseAllWindows = 2;
    /// Closes the front document window, the front platform window, or every
    /// window of every file (CloseAllWindows).
    void CloseFrontWindows(uint32_t flags);
    /// Closes one window: a document window through the session. False when it stayed.
    bool CloseWindow(XMLWindow* window);

    // What the document windows ask of the application (docwindow/WindowApplication.h).
    uint32_t RegisterAutomationDocument(Quarn::OVWindowModel& window) override;
    void RemoveAutomationDocument(uint32_t number) override;
    void ArmFormatPainter(OVDocWindow& window, bool sticky, bool pickUp) override;
    void DisarmFormatPainter() override;
    bool IsKioskModeActive() const override;

    DECLARE_MESSAGE_MAP()

private:
    void StartXMLService();

    std::unique_ptr<Quarn::DbcoreController> mEngineController;
    std::unique_ptr<OVAppSession> mSession;
    std::unique_ptr<Quarn::OV_XML> mXMLService;
    COVProAppServices mServices;
    std::unique_ptr<FileKeyContext> mFileKeyContext;
    std::unique_ptr<OpenBatchStacks> mOpenBatches;
    std::vector<Quarn::UniversalPath> mDeferredOpens;
    mutable Quarn::Mutex mDeferredOpensMutex;
    CFormatPainter mFormatPainter;
    FindReplaceSettings mFindReplaceSettings;
    bool mNoNewDatabases{false};
    FindsMenuCache mFindsMenuCache;
    bool mRecoveryAtStart{false};
    bool mCursorUpdate{true};
    bool mStartedByCOM{false};
    bool mStartupFinished{false};
    bool mInstanceInitialised{false};
    bool mStartFailed{false};

    friend void OpenNextQueuedFile();
    friend bool QueueFileToOpen(const Quarn::UniversalPath& path);
};

/// Runs the program's Help command on no particular window.
void RunHelpCommand();
/// Whether an argument of the command line is exactly `argument` (quoted
/// arguments count as one).
bool CommandLineHasArgument(const Quarn::unistring& commandLine, const Quarn::unistring& argument);
/// The preferences' cache size when it is below 1,000,000, else 131072.
uint32_t CacheSizeFromPreference(uint32_t preference);
/// Writes the browser-control feature keys of the program when they are missing.
void SetBrowserControlFeatureKeys();
/// Copies the character-map files into the user's data folder when they are newer.
void CopyCharacterMapFiles();
/// The folder of the files container pages show, in the user's data folder,
/// made when missing; the container cache of the process.
void SetUpContainerCache();
