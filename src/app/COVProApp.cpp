/*
 * Carries the program from process start to process end. The framework runs the start in two
 * stages: the engine, session and script runtime come first, then the main frame and the services
 * that need its window. While the message loop runs, the code here filters input, does idle work
 * and decides how a window may be closed. Lower layers receive raw pointers and callbacks into the
 * application object during the start, and these are withdrawn again on the way out. mStartFailed
 * runs through both stages and becomes the exit code of the process.
 */
#include "app/COVProApp.h"

#include "dbcore/DBBinaryData.h"
#include "entry/SpellOptions.h"
#include "entry/SpellTyping.h"
#include "entry/LookupDialog.h"
#include "definitions/CDefFieldsOptionsSheet.h"
#include "ovengine/FileFormats.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include "app/AppBus.h"
#include "app/AppServices.h"
#include "app/Automation.h"
#include "app/CAppPrefSheet.h"
#include "app/COVMainFrame.h"
#include "app/CloseAndQuit.h"
#include "app/FileAssociation.h"
#include "app/FileKeys.h"
#include "app/InterfaceLanguage.h"
#include "app/KioskMode.h"
#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "app/OpenBatch.h"
#include "app/PlugIns.h"
#include "app/PowerManagement.h"
#include "app/Preferences.h"
#include "app/SharingListener.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "app/ToolTipMeasure.h"
#include "basekit/ApplicationInfo.h"
#include "basekit/Debugger.h"
#include "basekit/Directory.h"
#include "basekit/File.h"
#include "basekit/Image2D.h"
#include "basekit/OpenSSL.h"
#include "bridgekit/CAppServices.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/DocWindowCommands.h"
#include "commands/FieldContextMenu.h"
#include "commands/HelpModuleState.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "commands/status/ButtonThemes.h"
#include "dbcore/DBFileThumbnails.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DbcoreController.h"
#include "dbcore/KTEngine.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/WindowList.h"
#include "entry/EntryServices.h"
#include "files/FileDialogs.h"
#include "layoutmode/commands/FormatPainter.h"
#include "layoutmode/inspector/InspectorPalette.h"
#include "ovengine/OV_XML.h"
#include "platkit/CWinGraphicControl.h"
#include "platkit/XDialog.h"
#include "platkit/XEvt.h"
#include "platkit/XMLWindow.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "platkit/XTextMisc.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ColourPalettePopup.h"
#include "ui/dialogs/OVTaskHandler.h"
#include "ui/dialogs/ProImageConstraint.h"
#include "viewkit/UIAutomation.h"
#include "win/WinKeyState.h"
#include "win/WinRegistry.h"
#include "win/WinSession.h"
#include "win/WinToolTip.h"
#include "xtp/XTPResourceManager.h"

#include <array>
#include <stdexcept>

namespace {

constexpr int kApplicationType = 2;
// Posted to the main window as the last act of a start, so the handler finds the program ready.
constexpr UINT kOpenHandedOverFilesMessage = 0x5F4;
constexpr int kBrowserBehaviorsValue = 1;
constexpr int kBrowserEmulationValue = 9000;

constexpr const char16_t* kFeatureBehaviorsKey =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BEHAVIORS";
constexpr const char16_t* kFeatureEmulationKey =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// Null until the main frame exists, so code that hands this window on, such as
// InitSessionServices, has to run after CreateMainFrame.
HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// Writes the DWORD only when the value is missing or holds no data.
void WriteFeatureValueIfMissing(const char16_t* keyPath, const Quarn::unistring& name, DWORD value) {
    // HKEY_CURRENT_USER can be written without administrator rights. RegCreateKeyExW opens the key
    // if it is there and creates it if not; on failure the setting is skipped and the start goes
    // on.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // With no data buffer the query reports just the stored size. A value that already has data,
    // whatever it is, is therefore kept, so a setting changed by hand survives every start.
    const LONG found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
    if (found != ERROR_SUCCESS || size == 0)
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

} // namespace

// MFC takes the first entry whose range holds the id. An EX handler returns a BOOL, and FALSE lets
// the command travel on to the next target; a plain range handler ends the search.
// OV_INDEXED_BLOCK(0x8700) covers 0x8700 to 0x87FF, 256 ids, with one entry to run the command and
// one to update its menu item. A new block must not overlap an existing one, or the later entry is
// never reached.
BEGIN_MESSAGE_MAP(COVProApp, XApp)
ON_COMMAND_EX_RANGE(0xC000, 0xEFFF, OnAppCommand)
ON_COMMAND_EX_RANGE(0xFF00, 0xFFFF, OnMDIWindowListCommand)
ON_UPDATE_COMMAND_UI_RANGE(0xC000, 0xEFFF, OnUpdateAppCommand)
ON_UPDATE_COMMAND_UI_RANGE(0xFF00, 0xFFFF, OnUpdateAppCommand)
#define OV_INDEXED_BLOCK(first)                                                                              \
    ON_COMMAND_RANGE(first, first + 0xFF, OnIndexedCommand)                                                  \
    ON_UPDATE_COMMAND_UI_RANGE(first, first + 0xFF, OnUpdateAppCommand)
OV_INDEXED_BLOCK(0x8000)
OV_INDEXED_BLOCK(0x8700)
OV_INDEXED_BLOCK(0xA300)
OV_INDEXED_BLOCK(0x8100)
OV_INDEXED_BLOCK(0x8500)
OV_INDEXED_BLOCK(0x8600)
OV_INDEXED_BLOCK(0x8900)
OV_INDEXED_BLOCK(0x8400)
OV_INDEXED_BLOCK(0xA200)
OV_INDEXED_BLOCK(0xA100)
OV_INDEXED_BLOCK(0xA000)
OV_INDEXED_BLOCK(0xA400)
OV_INDEXED_BLOCK(0x8800)
OV_INDEXED_BLOCK(0x8A00)
OV_INDEXED_BLOCK(0x8B00)
OV_INDEXED_BLOCK(0x8D00)
OV_INDEXED_BLOCK(0x8C00)
OV_INDEXED_BLOCK(0x8E00)
OV_INDEXED_BLOCK(0x8F00)
OV_INDEXED_BLOCK(0x9000)
OV_INDEXED_BLOCK(0x9100)
OV_INDEXED_BLOCK(0x9200)
OV_INDEXED_BLOCK(0x9300)
OV_INDEXED_BLOCK(0x9400)
OV_INDEXED_BLOCK(0x9500)
OV_INDEXED_BLOCK(0x9600)
OV_INDEXED_BLOCK(0x9700)
OV_INDEXED_BLOCK(0x9800)
OV_INDEXED_BLOCK(0x9C00)
#undef OV_INDEXED_BLOCK
// The block 0x8200 has no update entry: the framework leaves its items enabled.
ON_COMMAND_RANGE(0x8200, 0x82FF, OnIndexedCommand)
ON_COMMAND_RANGE(0xB400, 0xBBFF, OnIndexedCommand)
ON_UPDATE_COMMAND_UI_RANGE(0xB400, 0xBBFF, OnUpdateAppCommand)
END_MESSAGE_MAP()

Quarn::unistring COVProAppServices::GetSystemString(int64_t id) const {
    return Quarn::DBResource::GetResourceString(129, static_cast<int32_t>(id));
}

Quarn::unistring COVProAppServices::GetClientString(int64_t id) const {
    return Quarn::DBResource::GetResourceString(329, static_cast<int32_t>(id));
}

// The key context is created here because InitApplication passes its bare address to the
// encryption handler. It has to stay at that address until the destructor clears the callback.
COVProApp::COVProApp()
    : mFileKeyContext(std::make_unique<FileKeyContext>()), mOpenBatches(std::make_unique<OpenBatchStacks>()) {
    m_pszAppName = kApplicationId;
    EnableAutomation();
    InstallAppServices();
    InstallContextMenus();
}

// The cast is unchecked and relies on the running application being a COVProApp. A null from
// XGetApp stays null.
COVProApp* COVProApp::GetApp() {
    return static_cast<COVProApp*>(XGetApp());
}

// First stage of the start. FALSE ends the program: MFC then skips InitInstance and ExitInstance,
// so the destructor is the only cleanup that follows. Each failing step sets mStartFailed before
// it returns.
BOOL COVProApp::InitApplication() {
    const Quarn::unistring commandLine = GetCommandLineW();
    // Only a whole argument counts, so a path that happens to hold the text does not.
    if (CommandLineHasArgument(commandLine, u"/regserver")) {
        StartAutomationServerOnly();
        return FALSE;
    }
    // Only registers the file type (when it is not registered yet), then ends.
    const bool registerOnly = CommandLineHasArgument(commandLine, u"--register");

    // Has to precede the other thread calls, such as CurrentThread further down; ExitInstance
    // undoes it after its own last use of the thread.
    Quarn::Thread::InitializeSupport();
    Quarn::gDBFileThumbnails.Initialize();
    Quarn::gDBFileThumbnails.SetRegistry(&GetRegistry());
    Quarn::gDebugger.StartReleaseDebug();
    ProductPreferenceKey::EnsureFontSmoothingDefault(GetRegistryApplicationName());
    if (!LoadInterfaceLanguage(*this)) {
        mStartFailed = true;
        return FALSE;
    }
    SetInteropAppServices(&mServices);
    mServices.SetRegistryRoot(GetRegistry().GetRoot());
    if (!XApp::InitApplication()) {
        mStartFailed = true;
        return FALSE;
    }

    // Whatever is thrown in this block, the engine failure below included, ends as a failed start
    // and does not escape into the framework.
    try {
        // The handlers are in place before the engine starts, so a file key can be asked for from
        // the first file on. Both callbacks carry plain pointers, to the context and to this
        // object.
        Quarn::KTEncryptionHandler::SetFileEncryptionKeyCallback(FileKeyRequest, mFileKeyContext.get());
        Quarn::KTEncryptionHandler::SetFileEncryptionKeyStoragePathCallback(FileKeyStoragePath, this);
        mFileKeyContext->fallbackProvider = DefaultFileKeyProvider;
        mFileKeyContext->fallbackValue = nullptr;

        mEngineController = std::make_unique<Quarn::DbcoreController>();
        if (mEngineController->Start(false, GetCacheSizePreference(), nullptr, false).IsError())
            throw std::runtime_error("the database engine did not start");
        (void)Quarn::KTEngine::sEngine->Network().Initialize(nullptr, false);
        Quarn::File::SetUIAllowedOnResolve(true);
        Quarn::DBUserAccountCatalog::SetMaxConnections(1);
        // One extension, read from the resources, serves both as the engine's default and as the
        // registered file type, so the two cannot differ.
        const Quarn::unistring extension = XGetResString(229, 5, 2);
        Quarn::KTEngine::SetDefaultExtension(extension);
        (void)FileAssociationRegistrar::Register(extension);
        // Registering needs the extension but neither a session nor a window, so the run stops
        // here. Clearing mStartFailed makes the exit code 0.
        if (registerOnly) {
            mStartFailed = false;
            return FALSE;
        }

        mSession = std::make_unique<OVAppSession>();
        mSession->SetSessionName(GetPreferenceUserName());
        mSession->SetAllowDeadFileReconnect(true);
        // The runtime comes from the session, so this published pointer is good only while
        // mSession lives; the destructor clears it after releasing the session.
        SetScriptRuntime(static_cast<ScriptRuntime*>(mSession->GetScriptRuntime()));
        Quarn::Thread::CurrentThread()->SetDefaultTaskHandler(&sDefaultTaskHandler);
        Quarn::ApplicationInfo::GetInstance().SetApplicationInfo(u"Orvel", GetApplicationDisplayName(),
                                                                 kApplicationType);
        Quarn::KTEngine::SetClientOnlySharing(false);
        SetBrowserControlFeatureKeys();
    } catch (...) {
        mStartFailed = true;
        return FALSE;
    }

    ResetCursorStack();
    SetModalDisabledWindow(nullptr);
    mStartedByCOM = RunEmbedded() || RunAutomated();
    StartXMLService();
    // The system then shows no box of its own for critical errors, such as a drive without a disk;
    // the failing call returns the error to the program instead.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    if (!CWinGraphicControl::RegisterControlClass()) {
        mStartFailed = true;
        return FALSE;
    }
    // Reads back what SetApplicationInfo stored above, so it cannot move ahead of that block. The
    // result is dropped: a failure here does not stop the start.
    const Quarn::ApplicationInfo& info = Quarn::ApplicationInfo::GetInstance();
    (void)mEngineController->SetSSLContext(
        Quarn::OpenSSL::GetDefaultPemDirectory(info.GetVersionText(), info.GetApplicationType()));
    return TRUE;
}

// Second stage of the start. The order matters: the single instance check comes before any window
// is made, and InitSessionServices follows CreateMainFrame because it passes the main window to
// several services. mStartFailed stays true until the last step is done, so a new step that can
// fail needs only to return FALSE.
BOOL COVProApp::InitInstance() {
    if (mInstanceInitialised) return TRUE;
    mInstanceInitialised = true;

    // Any failing step below ends the start; the process then reports it.
    mStartFailed = true;
    if (!XApp::InitInstance()) return FALSE;
    Quarn::Image2D::SetConstraint(new ProImageConstraint);
    if (!EnsureSingleInstance(*this)) {
        // Another instance has what this start was given: ending here is success.
        mStartFailed = false;
        return FALSE;
    }
    SetPendingWorkExactly(kPendingWindowMenuUpdate);
    XTextMisc::InitFontWidthCache();
    // Tips are as wide as their text is drawn.
    Win::SetToolTipLineWidth(MeasureToolTipLine);
    LoadPlugIns();
    (void)StartSharingListener();
    if (!StartAutomationObjects(*this)) return FALSE;
    if (!CreateMainFrame()) return FALSE;
    if (!InitSessionServices()) return FALSE;
    (void)StartPowerManagement();
    ResetStartupState();
    // From here on MFC's profile calls use the registry under this company key and not an INI
    // file.
    SetRegistryKey(u"Orvel");
    AskUserNameAtFirstRun();
    StartXMLService();
    if (!FinishMainFrameStartup(m_lpCmdLine)) return FALSE;
    // Posted and not sent: the message waits in the queue until messages are next dispatched, by
    // which time mStartupFinished is set.
    PostMessageW(MainWindow(), kOpenHandedOverFilesMessage, 0, 0);
    mStartupFinished = true;
    UIAutomationProxyForIView::LoadAutomationCoreServices();
    mStartFailed = false;
    return TRUE;
}

// Needs the main frame. It returns true whatever its steps report, so InitInstance never stops
// here as it stands.
bool COVProApp::InitSessionServices() {
    SetApplicationActive(true);
    XEvt::SetCapture(nullptr);
    FillCursorTable();
    XScrap::Init(MainWindow(), nullptr);
    ResetBusyState();
    PrepareMenuBarUtilities();
    StartClassicDialogs();
    InstallInspectorPalette(MainWindow());
    InstallEnablingQueries();
    SetPreferencesSheetRunner(RunPreferencesDialog);
    SetLookupDialogRunner(RunLookupDialog);
    StartSpelling();
    InitKeyboardLayoutSupport();
    CopyCharacterMapFiles();
    SetUpContainerCache();
    sSaveACopyKindIndex = 0;
    // Comes before the text quality step, which applies a preference that has to be loaded first.
    LoadPreferencesAtStartup(0);
    ApplyTextQualityPreference();
    // Windows sends WM_WTSSESSION_CHANGE to a window only after this registration. The main frame
    // needs those messages to know whether the session is locked or connected.
    WTSRegisterSessionNotification(MainWindow(), NOTIFY_FOR_THIS_SESSION);
    // DirectComposition devices belong to Windows 8 and later; this platform has none.
    return true;
}

// The command layer sits below the application: what its rules ask of the
// application's own state is answered here. Owners not built keep no answer,
// which leaves their items disabled.
void COVProApp::InstallEnablingQueries() {
    // Starts from the queries already installed and puts the changed set back as a whole, so
    // answers not named below are kept. The lambdas capture nothing and look up the current state
    // each time they are asked.
    EnablingQueries queries = GetEnablingQueries();
    queries.hasSavedFindText = [] {
        const COVProApp* app = COVProApp::GetApp();
        return app && !app->mFindReplaceSettings.findText.empty();
    };
    queries.isInspectorVisible = [] { return GetInspectorUI().IsInspectorShown(); };
    queries.isInspectorSecondPanel = [] { return GetInspectorUI().IsSecondPaletteShown(); };
    queries.hasForeignFormats = [](Quarn::OVWindowModel& window) {
        // The cast gives null for a file user of another class, and the query then answers false.
        const auto* file = dynamic_cast<const Quarn::OVFileUser*>(&window.GetFileUser());
        return file && Quarn::HasForeignFormat(*file);
    };
    queries.hasMainDictionary = [](Quarn::OVWindowModel& window) { return HasMainDictionary(&window); };
    queries.hasUserDictionary = [](Quarn::OVWindowModel& window) { return HasUserDictionary(&window); };
    queries.isCorrectWordAvailable = [](Quarn::OVWindowModel&) { return IsCorrectWordAvailable(); };
    queries.isUserDictionaryWritable = [] { return IsUserDictionaryWritable(); };
    SetEnablingQueries(queries);
}

// Uses the menus and palettes, so it runs after the frame and the session services are ready. The
// quit flag starts cleared; OnIdle raises it once the session has no file left.
void COVProApp::ResetStartupState() {
    SetQuitPending(false);
    ClearWindowMenuExtraItemFlag();
    PlacePalettesDefault();
    RefreshMenuBar(nullptr, 0);
    CustomMenuManager::Instance().RegisterStandardMenus();
    SetCursorKind(kArrowCursor);
}

// Called in both stages of the start. The second call finds the service and does nothing, so the
// order of the two callers does not matter.
void COVProApp::StartXMLService() {
    if (mXMLService) return;
    mXMLService = std::make_unique<Quarn::OV_XML>();
    (void)mXMLService->Startup();
}

// MFC also calls this when InitInstance returns FALSE, so every step may meet a start that got
// only part of the way. A step added here must cope with something that was never set up.
int COVProApp::ExitInstance() {
    SetCursorKind(kWaitCursor);
    StopSharingListener();
    Quarn::DBPlugIn::ShutdownAll();
    ReleaseCustomMenuBar();
    StopSpelling();
    ReleaseCachedMenus();
    XTextMisc::DeleteFontWidthCache();
    ShutdownClassicDialogs();
    RemoveInspectorPalette();
    RemoveColorPalettePopup();
    XTPResourceManager()->Close();
    UnloadResourceModule();
    // The thread was given the address of a static handler at the start; it is taken back while
    // thread support is still running.
    Quarn::Thread::CurrentThread()->SetDefaultTaskHandler(nullptr);
    HelpModuleState::Release();
    // The desktop is given back however the program ends.
    LeaveKioskMode();
    // Kiosk mode has just been left, so a check still waiting would have nothing to look at.
    ClearPendingWork(kPendingKioskCheck);
    TerminateAutomationModule();
    StopPowerManagement();
    AppBus::Disconnect();
    ReleaseToolbarFaceImages();
    ReleaseToolbarIcons();
    CoUninitialize();
    UIAutomationProxyForIView::ReleaseAutomationCoreServices();
    // Null if the start ended before the service was made. The reset lets StartXMLService make a
    // new one if it were called again.
    if (mXMLService) {
        (void)mXMLService->Shutdown();
        mXMLService.reset();
    }
    // Kept behind the steps above because they may still use threads; the CurrentThread call is
    // one that does.
    Quarn::Thread::ShutdownSupport();
    return XApp::ExitInstance();
}

// The callbacks go first, since they point into this object. TerminateProcess ends the process on
// the spot: members not released above it, the base class and static objects get no destructor
// call. Whatever must be saved or deleted has to be done before that line.
COVProApp::~COVProApp() {
    Quarn::KTEncryptionHandler::SetFileEncryptionKeyCallback(nullptr, nullptr);
    Quarn::KTEncryptionHandler::SetFileEncryptionKeyStoragePathCallback(nullptr, nullptr);
    mSession.reset();
    SetScriptRuntime(nullptr);
    // The engine is missing when the start ended early, for example after a failed language load.
    // The temporary file is deleted by hand because no later cleanup runs.
    if (Quarn::KTEngine::sEngine) Quarn::KTEngine::sEngine->DeleteGlobalTempFile();
    // The process ends here; a start that failed reports it in the exit code.
    TerminateProcess(GetCurrentProcess(), mStartFailed ? 1 : 0);
}

// Shows string 5001 when the base class finds the system too old. The buffer holds 255 characters
// and the end mark, and longer text is cut; it starts zeroed, so a string that cannot be loaded
// gives an empty box, not stray characters.
BOOL COVProApp::MinimumSystemEnvironment() {
    if (XApp::MinimumSystemEnvironment()) return TRUE;
    std::array<char16_t, 256> text{};
    LoadStringW(GetResourceModuleHandle(), 5001, text.data(), static_cast<int>(text.size()));
    AfxMessageBox(text.data(), MB_ICONSTOP | MB_SYSTEMMODAL, static_cast<UINT>(-1));
    return FALSE;
}

bool COVProApp::StoreHandedOverCommandLine(const Quarn::unistring& commandLine) {
    return WriteHandedOverCommandLine(GetRegistry(), commandLine);
}

// The base class runs first and its answer is returned unchanged, so the steps added here neither
// prolong nor shorten the idle loop. The message count is raised for the whole pass; an early
// return between the two calls would leave it raised.
BOOL COVProApp::OnIdle(LONG count) {
    XEvt::IncrementMessageCount();
    const BOOL more = XApp::OnIdle(count);
    // Without a visible window the user would face an empty kiosk screen. The session is tested
    // first, as it may not exist.
    if (IsKioskModeOn() && mSession && mSession->GetVisibleWindowCount() == 0) LeaveKioskMode();
    if (mSession && mSession->GetFileUserList().AtomicCountOfItems() == 0) SetQuitPending(true);
    // The inspector follows the front window's selection, as it now stands.
    if (InspectorPalette* inspector = GetInspectorPalette()) inspector->Refresh();
    XEvt::DecrementMessageCount();
    return more;
}

// MFC starts a new round of OnIdle after a message for which this returns TRUE. Were timer
// messages let through, each tick would run the whole idle pass, inspector refresh included.
BOOL COVProApp::IsIdleMessage(MSG* msg) {
    if (!XApp::IsIdleMessage(msg)) return FALSE;
    // Timer ticks and the platform's two private messages never restart idle work.
    return msg->message != WM_TIMER && msg->message != 0x2A48 && msg->message != 0x2A49;
}

BOOL COVProApp::PreTranslateMessage(MSG* msg) {
    // Before any dialog, window or script: a kiosk can always be left.
    if (HandleKioskLeaveKey(*msg)) return TRUE;
    // TRUE means the message is used up and is not dispatched. The dialog gets its turn before the
    // base class, so Tab, Enter and Escape work in it and are not taken as the main window's
    // shortcuts.
    if (HWND dialog = GetCurrentModelessDialog(); dialog && IsDialogMessageW(dialog, msg)) return TRUE;
    return XApp::PreTranslateMessage(msg);
}

// Splits the line at spaces and tabs outside quotes, drops the quotes and compares each word as a
// whole. In app.exe "C:\My /regserver\a.txt" the second word is C:\My /regserver\a.txt, so
// /regserver is not found; written alone, with or without quotes, it is. The program's own name is
// compared too. An empty argument never matches.
bool CommandLineHasArgument(const Quarn::unistring& commandLine, const Quarn::unistring& argument) {
    size_t i = 0;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && (commandLine[i] == u' ' || commandLine[i] == u'\t'))
            ++i;
        Quarn::unistring word;
        bool quoted = false;
        for (; i < commandLine.size(); ++i) {
            const char16_t c = commandLine[i];
            // A quote only switches the state, even in the middle of a word or after a backslash.
            // If the closing quote is missing, the rest of the line becomes one word.
            if (c == u'"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == u' ' || c == u'\t')) break;
            word.push_back(c);
        }
        // The word is empty after trailing blanks or for a bare pair of quotes; the loop then
        // simply goes on.
        if (!word.empty() && word == argument) return true;
    }
    return false;
}

// Values below one million pass unchanged, 0 included: 999999 stays 999999, while 1000000 and
// above fall back to 0x20000, which is 131072.
uint32_t CacheSizeFromPreference(uint32_t preference) {
    return preference < 1000000 ? preference : 0x20000;
}

void SetBrowserControlFeatureKeys() {
    std::array<char16_t, 256> image{};
    // The limit of 255 leaves the last element of the zeroed array as the end mark. If the path
    // cannot be had, the registry is left alone.
    if (GetModuleFileNameW(nullptr, image.data(), 255) == 0) return;
    Quarn::unistring name(image.data());
    const size_t separator = name.find_last_of(u'/');
    if (separator != Quarn::unistring::npos) name.erase(0, separator + 1);
    WriteFeatureValueIfMissing(kFeatureBehaviorsKey, name, kBrowserBehaviorsValue);
    WriteFeatureValueIfMissing(kFeatureEmulationKey, name, kBrowserEmulationValue);
}

// The parent folder is created before the CMap folder inside it, and if either cannot be made
// nothing is copied. The result of each copy is dropped, so one locked file does not hold up the
// others or the start.
void CopyCharacterMapFiles() {
    const Quarn::UniversalPath userData = Quarn::Directory::GetDirectory(Quarn::Directory::kUserData);
    const Quarn::UniversalPath target = userData.Append(u"Orvel").Append(u"CMap");
    if (!Quarn::Directory::CreateIfMissing(userData.Append(u"Orvel")) ||
        !Quarn::Directory::CreateIfMissing(target))
        return;
    const Quarn::UniversalPath source =
        Quarn::Directory::GetDirectory(Quarn::Directory::kApplication).Append(u"CMap");
    Quarn::Directory::ForEachFile(source, [&target](const Quarn::UniversalPath& file) {
        (void)Quarn::File::CopyIfNewer(file, target.Append(file.GetName()));
    });
}

// The path is set only when both folders exist, parent first. Otherwise the cache setting stays as
// it was and the start continues.
void SetUpContainerCache() {
    const Quarn::UniversalPath orvel = Quarn::Directory::GetDirectory(Quarn::Directory::kUserData).Append(u"Orvel");
    const Quarn::UniversalPath folder = orvel.Append(u"Container Cache");
    if (Quarn::Directory::CreateIfMissing(orvel) && Quarn::Directory::CreateIfMissing(folder))
        Quarn::DBBinaryData::SetSharedCachePath(folder);
}

// A running script, the switch mCursorUpdate or context help can each hold the cursor as it is.
// Exists is asked before Instance, so the help state is touched only when there is one.
bool COVProApp::IsCursorUpdateAllowed() const {
    const ScriptRuntime* runtime = GetScriptRuntime();
    if (runtime && runtime->IsRunning()) return false;
    if (!mCursorUpdate) return false;
    return !(HelpModuleState::Exists() && HelpModuleState::Instance().IsContextHelpMode());
}

// The flags are tested in order and the first match decides: with both set, all windows close and
// the second flag is ignored. With neither, the front document window closes.
void COVProApp::CloseFrontWindows(uint32_t flags) {
    if (flags & kCloseAllWindows) {
        ::CloseAllWindows(kCloseFileWindows);
        return;
    }
    if (flags & kCloseFrontPlatformWindow) {
        // Posted, so the window closes after the caller has returned. Without an active window
        // nothing happens; the document window is not taken in its place.
        if (XMLWindow* active = GetActiveAppWindow()) PostMessageW(active->GetHWND(), WM_CLOSE, 0, 0);
        return;
    }
    if (Quarn::OVWindowModel* front = GetFrontWindowModel()) CloseDocumentWindow(*front);
}

// Document windows go through CloseDocumentWindow, which can refuse, and its answer is returned.
// Other windows are sent a Cancel and counted as closed whatever they do with it. The menu bar
// refresh is requested in both cases, but not for a null window.
bool COVProApp::CloseWindow(XMLWindow* window) {
    if (!window) return false;
    bool closed = false;
    if (Quarn::OVWindowModel* model = WindowModelFromXMLWindow(window, false)) {
        // The window's own close may ask questions the modal state would hold back.
        ScriptRuntime* runtime = GetScriptRuntime();
        // Left and entered again as a pair, also when the close is refused; a return between the
        // two calls would leave the script runtime outside its modal state.
        if (runtime) runtime->ExitModalWindowState();
        closed = CloseDocumentWindow(*model);
        if (runtime) runtime->EnterModalWindowState();
    } else {
        const int kind = window->GetWindowKind();
        // With Alt held, these three kinds of window first prepare all file windows for closing.
        // The result is not looked at, so the Cancel below is sent either way.
        if (kind >= 20011 && kind <= 20013 && XKeyIsDown(VK_MENU))
            ::CloseAllWindows(kClosePrepareOnly | kCloseFileWindows);
        // Sent, not posted: the window has handled the Cancel when this returns and may be gone,
        // so it must not be used afterwards.
        SendMessageW(window->GetHWND(), WM_COMMAND, IDCANCEL, 0);
        closed = true;
    }
    SetPendingWork(kPendingMenuBarRefresh);
    return closed;
}

// Stricter than CloseWindow: it can turn the request down, and it handles document windows only.
// True means the close went through; false covers a refusal, a window without a document model and
// a custom menu that took the command over.
bool COVProApp::RequestCloseWindow(XMLWindow* window) {
    constexpr uint32_t kCloseCommand = 57602;
    const ScriptRuntime* runtime = GetScriptRuntime();
    // A running script blocks the close only if it does not allow being aborted; a paused trigger
    // blocks it in any case. Without a runtime nothing is held.
    const bool scriptHolds =
        runtime && ((runtime->IsRunning() && !runtime->AllowAbort()) || runtime->IsTriggerAutoPaused());
    if (scriptHolds || HasModelessDialog()) {
        XSound::SysBeep(1);
        return false;
    }
    Quarn::OVWindowModel* model = WindowModelFromXMLWindow(window, false);
    if (!model) return false;
    // A custom menu may replace the Close command. When its override has run, the window is left
    // open here, and the Alt test below is skipped too.
    if (CustomMenuManager::Instance().ExecuteOverride(model, kCloseCommand)) return false;
    // Alt closes every window of every file.
    if (XKeyIsDown(VK_MENU)) return !::CloseAllWindows(kCloseFileWindows).IsError();
    return CloseWindow(window);
}
