/*
 * Opens files for the running program: the bound solution at start-up, the files or addresses of a
 * command line, files picked in a dialog, queued files and the sample file. OpenStartupFiles
 * drives the start: it prepares a run's copy of the solution, opens the solution, falls back to a
 * dialog, then works through the command line. Single files go through
 * COVProApp::OpenDatabaseFile, lists go through an open batch. What the start found out is kept in
 * sState, which the small functions at the end read and change. A run's copy mode has to be set
 * before the start, because the solution's path depends on it.
 */
#include "app/StartupFiles.h"

#include "app/AppURLRequest.h"

#include "app/COVProApp.h"
#include "app/CommandLinePaths.h"
#include "app/OVAppSession.h"
#include "app/OpenBatch.h"
#include "basekit/Directory.h"
#include "basekit/File.h"
#include "commands/CommandController.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTEngine.h"
#include "docwindow/WindowList.h"
#include "files/FileDialogs.h"
#include "files/remote/FavoriteFiles.h"
#include "headless/HostState.h"
#include "headless/RunCopy.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVDevToolNode.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMLWindow.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/AfxWin.h"

#include <string>

namespace {

// OpenDatabaseFile clears this error and shows the open file's window instead of failing.
constexpr int32_t kAlreadyOpen = 13;
// Leads to ConvertFile, but only when the caller of OpenDatabaseFile allows conversion.
constexpr int32_t kNeedsConversion = 816;
constexpr int32_t kTooManyLogins = 214;
// The file, or the place it lies in, may not be written: it opened read-only.
constexpr int32_t kFileWriteProtected = 803;
constexpr int32_t kSolutionMissing = 4546;
constexpr int32_t kSolutionFailed = 4547;
constexpr uint32_t kRecoverCommand = 0xC047;
constexpr uint32_t kMaximizeRequestFlag = 0x200000;
// The value of WM_MDIMAXIMIZE, whose WPARAM is the handle of the child to maximize.
constexpr UINT kMDIMaximize = 0x225;
constexpr int kSampleFileId = 1151;
// 130 is 0x82, so the bits that OpenFilesWithDialog adds do not overlap it: the first and third
// choices together give 0x108A.
constexpr int kChooseDatabaseFlags = 130;

struct StartupState {
    // Means that no further attempt is needed, not that a file is open: it is also set when the
    // open ended in an error that makes the program quit.
    bool solutionOpened{false};
    // Set for a primary file only, so a solution that opened without being one leaves this false
    // while solutionOpened is true.
    bool boundSolution{false};
    bool kioskPossible{false};
    // 0 when the solution's settings switch the splash off.
    uint32_t closeSplashOptions{Quarn::OVDevToolNode::GetDefaultCloseSplashOptions()};
    int32_t closeSplashDelay{Quarn::OVDevToolNode::GetDefaultCloseSplashSecsDelay()};
    /// The solution opened at start-up carries developer settings of its own:
    /// it was bound for running, and says farewell when the program quits.
    bool runtimeSolution{false};
    // The one field that OpenBoundSolution does not reset, since the path it is about to open
    // depends on it.
    RunSolutionCopy runCopy{RunSolutionCopy::kNone};
};
StartupState sState;

Quarn::unistring SolutionName() {
    return Quarn::DBResource::GetResourceString(329, 1923);
}

// The name is set before the report, so that it is in place when the alert is built.
void ReportWithSolutionName(int32_t code) {
    SetAlertParams(SolutionName());
    ReportError(Quarn::DBError(code));
}

// May be null, so callers test it; the application object itself must exist.
OVAppSession* Session() {
    return COVProApp::GetApp()->GetSession();
}

Quarn::UniversalPath SolutionBesideProgram() {
    return Quarn::Directory::GetApplicationDirectory().Append(SolutionName() +
                                                              Quarn::KTEngine::GetDefaultExtension());
}

// What a fresh run copy is made from: the solution beside the program, or its
// build without automatic login in the folder "protected" beside it.
Quarn::UniversalPath RunSolutionSource() {
    // A kiosk copy also comes from the plain solution: it differs only in a file option set after
    // it is opened.
    if (sState.runCopy != RunSolutionCopy::kFreshProtected) return SolutionBesideProgram();
    return Quarn::Directory::GetApplicationDirectory()
        .Append(u"protected")
        .Append(SolutionName() + Quarn::KTEngine::GetDefaultExtension());
}

// A run makes its copy of the solution before opening it; false, with the
// reason on the run's account, when there is none to open.
bool PrepareRunSolutionCopy() {
    // Without a copy mode the file beside the program is opened itself, so nothing has to be
    // prepared.
    if (sState.runCopy == RunSolutionCopy::kNone) return true;
    // The same path that OpenBoundSolution opens later, which is why the copy has to be ready
    // before that call.
    const std::string copy = GetBoundSolutionPath().GetPlatformFormat();
    std::string error;
    const bool ready =
        sState.runCopy == RunSolutionCopy::kKept
            ? Testing::RunCopy::UseKept(copy, error)
            : Testing::RunCopy::MakeFresh(RunSolutionSource().GetPlatformFormat(), copy, error);
    if (!ready) Testing::ScriptedUser::EchoLine("no solution to open: " + error);
    return ready;
}

// A run's copy made to show kiosk mode asks for it in its file options, as a
// developer's file does.
void AskForKioskMode(Quarn::OVFileUser& file) {
    // The options are read, extended by one flag and written back, so the other flags survive. A
    // failure is only echoed, and the start goes on without kiosk mode.
    Quarn::OVFileUser::FileOptions options = file.GetFileOptions();
    options.flags |= Quarn::OVFileUser::kKioskModePossible;
    const Quarn::DBError error = file.SetFileOptions(options);
    if (error.IsError())
        Testing::ScriptedUser::EchoLine("kiosk mode not asked for: error " + std::to_string(error.GetError()));
}

// Reads the solution's closing splash from its developer settings.
void ReadSolutionSettings(Quarn::OVFileUser& file) {
    // Both values are set before the settings are checked, so a solution without usable developer
    // settings still counts as bound and can still allow kiosk mode.
    sState.boundSolution = true;
    sState.kioskPossible = file.IsKioskModePossible();
    Quarn::OVDevToolNode settings(file);
    const Quarn::DBError read = settings.Read();
    // Leaving here keeps runtimeSolution false and the default splash values in place, and
    // GetClosingSplash then answers false.
    if (read.GetError() == 10 || !settings.HasValidChecksum()) return;
    sState.runtimeSolution = true;
    sState.closeSplashOptions = settings.IsCloseSplashOn() ? settings.GetOptions() : 0;
    sState.closeSplashDelay = settings.GetCloseSplashSecsDelay();
    // A delay below the minimum becomes the default, not the minimum. With a minimum of 2 and a
    // default of 4, say, a stored 1 becomes 4 while a stored 2 stays.
    if (sState.closeSplashDelay < Quarn::OVDevToolNode::GetMinCloseSplashSecsDelay())
        sState.closeSplashDelay = Quarn::OVDevToolNode::GetDefaultCloseSplashSecsDelay();
}

Quarn::OVFileUser* FileOf(Quarn::OVWindowModel* window) {
    return window ? &window->GetFileUser() : nullptr;
}

} // namespace

// Opens a file, converts it if allowed, and gives it a window or brings its present one forward.
// The result can be null while `error` is clear, for instance without a session or when the first
// window could not be made, so callers have to look at both.
Quarn::OVWindowModel* COVProApp::OpenDatabaseFile(const Quarn::UniversalPath& path, Quarn::DBError& error,
                                                  const Quarn::unistring& account,
                                                  const Quarn::unistring& password, bool hidden,
                                                  bool convertible, bool skipOpen) {
    const Quarn::DBAuthenticationInfo authentication(account, password);
    // Paired with the PopCursor near the end. There is no return in between; an early one would
    // leave the wait cursor on.
    PushCursor(kWaitCursor);
    error = Quarn::DBError();
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> fileUser;
    Quarn::UniversalPath openedPath = path;
    OVAppSession* session = GetSession();
    if (!skipOpen && session) session->OpenFileUser(error, fileUser, path, nullptr, authentication, 0);
    // With skipOpen the first attempt is left out and the file goes straight to conversion;
    // otherwise only error 816 leads here.
    if (convertible && session && (error.GetError() == kNeedsConversion || skipOpen)) {
        Quarn::UniversalPath newPath;
        Quarn::DBError conversion;
        ConvertFile(conversion, path, newPath, false);
        // Replaces the 816 of the first attempt, so that a successful conversion lets the new file
        // open.
        error = conversion;
        if (!error.IsError()) session->OpenFileUser(error, fileUser, newPath, nullptr, authentication, 0);
        openedPath = newPath;
    }
    Quarn::OVWindowModel* window = nullptr;
    // A file that is open already opens no second window: its front window comes
    // forward instead (a file that shows no window yet gets one).
    auto* openFile = dynamic_cast<Quarn::OVFileUser*>(fileUser.get());
    bool broughtForward = false;
    // Relies on the session handing back the open file together with error 13; without it the
    // error stands.
    if (error.GetError() == kAlreadyOpen && openFile && openFile->IsOpen()) {
        if (XMLWindow* front = GetFrontWindowOfFile(*openFile, hidden)) {
            if (!hidden) ShowWindowModelWindow(front);
            window = WindowModelOf(front);
            broughtForward = true;
        }
        // Cleared even when no front window was found: the next block then makes a window for the
        // open file.
        error = Quarn::DBError();
    }
    if (!broughtForward && !error.IsError() && fileUser && fileUser->IsOpen()) {
        if (openFile) window = session->OpenWindow(*openFile, hidden, true);
        if (window && !hidden) {
            if (window->HasFlag(kMaximizeRequestFlag)) {
                if (CWnd* main = AfxGetMainWnd())
                    main->SendMessage(kMDIMaximize, reinterpret_cast<WPARAM>(GetPlatformWindowOf(window)), 0);
            }
            // The file was open when this block was entered, so a remote file found closed here
            // was lost while its window was being made. It becomes error 802, and the null window
            // keeps the later steps from treating it as opened.
            if (fileUser->IsRemote() && !fileUser->IsOpen()) {
                error = Quarn::DBError(802);
                error.AttachFileName(path.GetName());
                error.AttachExtendedError(20602);
                Quarn::DBError closing;
                session->CloseFileUser(closing, fileUser.get());
                window = nullptr;
            }
        }
    }
    // A headless run says which file it works on.
    if (window && !error.IsError())
        Testing::ScriptedUser::EchoLine((broughtForward ? "already open " : "opened ") +
                                        openedPath.GetPlatformFormat());
    // A file that may only be read opens read-only, and the user hears so
    // before typing anything that could not be kept.
    if (window && !error.IsError() && !broughtForward && !hidden && openFile && openFile->IsReadOnly() &&
        openFile->IsLocal()) {
        // Reported from an error of its own: `error` stays clear, so the caller sees a successful
        // open.
        Quarn::DBError readOnly(kFileWriteProtected);
        readOnly.AttachFileName(openedPath.GetName());
        ReportError(readOnly);
    }
    // A file opened here whose first window could not be made (the window has
    // reported why: a damaged layout, say) closes again, so that no file stays
    // open that no window shows and the user could not close.
    if (!window && !error.IsError() && fileUser && fileUser->IsOpen()) {
        auto* file = dynamic_cast<Quarn::OVFileUser*>(fileUser.get());
        Quarn::DBError closing;
        // The window count protects a file that was already open and has other windows: only one
        // without any is closed.
        if (file && file->GetWindowCount() == 0) session->CloseFileUser(closing, fileUser.get());
    }
    PopCursor();
    // Left for the caller, who does the reporting; it names the path asked for, not a converted
    // file's.
    if (error.IsError()) SetAlertParams(path.GetName());
    // A favourite that named this file through the host's address now names
    // it as it was opened, by the host's name.
    if (window) ManageFavoritesSingleton::Get().RefreshPath(window);
    return window;
}

// For a solution S in folder P this gives P/S, or P/runs/S in a run on a copy. Every copy mode
// shares the one path, which is how kKept finds what an earlier run left.
Quarn::UniversalPath GetBoundSolutionPath() {
    const Quarn::UniversalPath beside = SolutionBesideProgram();
    if (sState.runCopy == RunSolutionCopy::kNone) return beside;
    return beside.GetParent().Append(u"runs").Append(beside.GetName());
}

void SetRunSolutionCopy(RunSolutionCopy copy) {
    sState.runCopy = copy;
}

// When the script cannot be loaded, the copy mode stays as it was.
bool BeginScriptedRun(const std::string& scriptPath, std::string& error) {
    bool keep = false;
    bool protectedCopy = false;
    bool kioskCopy = false;
    if (!Testing::ScriptedUser::LoadRunScript(scriptPath, error, &keep, &protectedCopy, &kioskCopy)) return false;
    // The first flag that is set wins, in the order keep, protected, kiosk. With both keep and
    // kiosk the result is kKept, and OpenBoundSolution then does not ask for kiosk mode.
    SetRunSolutionCopy(keep            ? RunSolutionCopy::kKept
                       : protectedCopy ? RunSolutionCopy::kFreshProtected
                       : kioskCopy     ? RunSolutionCopy::kFreshKiosk
                                       : RunSolutionCopy::kFresh);
    return true;
}

Quarn::OVWindowModel* COVProApp::OpenFileWindow(Quarn::OVFileUser& file, bool hidden) {
    return GetSession() ? GetSession()->OpenWindow(file, hidden, true) : nullptr;
}

// The result tells whether a window came up, not whether the file was a primary one. With
// atStartup false, the state is not reset and no settings are read.
bool OpenBoundSolution(bool atStartup) {
    const Quarn::UniversalPath path = GetBoundSolutionPath();
    // Forgets the previous attempt, so that a failure now cannot leave an older solution's kiosk
    // or splash values behind.
    if (atStartup) {
        sState.solutionOpened = false;
        sState.boundSolution = false;
        sState.kioskPossible = false;
        sState.closeSplashOptions = Quarn::OVDevToolNode::GetDefaultCloseSplashOptions();
        sState.closeSplashDelay = Quarn::OVDevToolNode::GetDefaultCloseSplashSecsDelay();
        sState.runtimeSolution = false;
    }
    if (!Quarn::File::Exists(path)) {
        ReportWithSolutionName(kSolutionMissing);
        return false;
    }
    Quarn::DBError error;
    Quarn::OVWindowModel* window =
        COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false);
    if (window && !error.IsError()) {
        sState.solutionOpened = true;
        Quarn::OVFileUser* file = FileOf(window);
        // Has to come before ReadSolutionSettings, which reads the kiosk option that is written
        // here.
        if (atStartup && file && sState.runCopy == RunSolutionCopy::kFreshKiosk) AskForKioskMode(*file);
        if (atStartup && file && file->IsPrimaryFile())
            ReadSolutionSettings(*file);
        else if (atStartup)
            ReportWithSolutionName(kSolutionFailed);
        return true;
    }
    const int32_t code = error.GetError();
    if (code == kTooManyLogins) ReportError(error);
    // These codes end the program instead of leading to a message about the solution; only 214 is
    // reported. Setting solutionOpened keeps a later handed-over command line from trying again.
    if (code == kTooManyLogins || code == 1 || code == -1) {
        sState.solutionOpened = true;
        SetQuitPending(true);
    } else {
        // 806 keeps its own number and the remaining codes become the general failure: 802, for
        // example, is reported as 4547.
        ReportWithSolutionName(code == 806 ? 806 : kSolutionFailed);
    }
    return false;
}

void OpenSolutionWithDialog() {
    if (sState.boundSolution) return;
    Quarn::UniversalPath path;
    Quarn::QuadChar type = Quarn::OVTranslationData::FTOVPro;
    bool flag = false;
    if (!ChooseFileToOpen(path, type, flag, kChooseDatabaseFlags, 0, {})) return;
    Quarn::DBError error;
    // Unlike the bound solution, a file chosen here may be converted: the flags stand for hidden,
    // convertible and skipOpen.
    Quarn::OVWindowModel* window =
        COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, true, false);
    Quarn::OVFileUser* file = FileOf(window);
    if (file && file->IsPrimaryFile())
        sState.boundSolution = true;
    else
        ReportError(error);
}

// The solution comes first and the command line after it. At start-up a failed solution leads to
// the dialog, and to quitting if no file is open after that; for a handed-over command line the
// solution is tried again only if it has not been dealt with before.
void OpenStartupFiles(int atStartup) {
    COVProApp* app = COVProApp::GetApp();
    if (atStartup) {
        if (Testing::KeyState::IsDown(VK_SHIFT) && Testing::KeyState::IsDown(VK_CONTROL)) {
            app->SetRecoveryAtStart(true);
            // The body is empty because the command does the work in the condition. The loop ends
            // when the command returns false or when something clears the recovery flag meanwhile.
            while (app->IsRecoveryAtStart() && ExecuteCommand(nullptr, kRecoverCommand, 1)) {
            }
            app->SetRecoveryAtStart(false);
        }
        if (!PrepareRunSolutionCopy()) {
            SetQuitPending(true);
            return;
        }
        if (!OpenBoundSolution(true)) {
            CWnd* main = AfxGetMainWnd();
            // A minimized main window gets no dialog.
            if (!(main && IsIconic(main->GetSafeHwnd()))) OpenSolutionWithDialog();
            if (!sState.boundSolution && Session() && Session()->GetFileUserList().AtomicCountOfItems() == 0)
                SetQuitPending(true);
        }
    } else if (!sState.solutionOpened) {
        // Passes true although this is not the start, so that the state is reset and the
        // solution's settings are read.
        OpenBoundSolution(true);
    }

    const Quarn::unistring commandLine =
        app->m_lpCmdLine ? Quarn::unistring(app->m_lpCmdLine) : Quarn::unistring();
    ScriptRuntime* runtime = GetScriptRuntime();
    const bool scriptBusy = runtime && (runtime->IsRunning() || runtime->IsPaused());
    const bool modalWindow = Session() && Session()->GetLastModalDocWnd();
    // Nothing from the command line is opened while a script runs or is paused, or while a modal
    // document window is up.
    if (scriptBusy || modalWindow) return;
    // A command line is taken either as addresses or as paths, never as a mixture: this branch
    // returns before the paths are read.
    if (IsProductAddressCommandLine(commandLine)) {
        // Each address opens its file and may run a script there; one that fails
        // is reported and the next still tried.
        for (const Quarn::unistring& address : ExtractCommandLineAddresses(commandLine)) {
            AppURLRequest request(address);
            const Quarn::DBError error = request.Execute();
            if (error.IsError() && error.GetError() != Quarn::DBError::kUserCancel) ReportError(error);
        }
        return;
    }
    const std::vector<CommandLinePath> paths = ExtractCommandLinePaths(commandLine);
    if (paths.empty()) return;
    BeginOpenBatch();
    for (size_t n = 0; n < paths.size(); ++n) {
        // Counts the files still to come after this one: 2, 1, 0 for three paths.
        const int remaining = static_cast<int>(paths.size() - n - 1);
        if (!paths[n].valid) {
            // A path too long for the platform is refused, never opened as an empty path.
            Quarn::DBError error(802);
            error.AttachFileError(Quarn::File::kFileNotFound);
            SetAlertParams(Quarn::unistring());
            // A false answer ends the whole batch, a true one goes on to the next path. Breaking
            // out still reaches EndOpenBatch, which every begun batch needs.
            if (!HandleBatchFileError(error, remaining, {})) break;
            continue;
        }
        const Quarn::UniversalPath path = Quarn::UniversalPath::FromPlatform(paths[n].FullPath());
        if (!AddOutsidePathToOpenBatch(path, remaining)) break;
    }
    EndOpenBatch(nullptr);
}

Quarn::OVWindowModel* OpenFileList(const std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar fileType) {
    BeginOpenBatch();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!AddFileToOpenBatch(paths[i], fileType, static_cast<int>(paths.size() - i - 1), {}, {})) break;
    }
    bool opened = false;
    EndOpenBatch(&opened);
    // Also null when files opened but the active child is hidden or is no document window.
    return opened ? GetVisibleActiveChildModel() : nullptr;
}

Quarn::OVWindowModel* COVProApp::OpenFilesWithDialog(const OpenFilesRequest& request) {
    int flags = kChooseDatabaseFlags;
    if (request.firstChoice) flags |= 0x08;
    if (request.thirdChoice) flags |= 0x1000;
    if (request.secondChoice) flags |= 0x4000;
    // Goes in holding the start path and comes back holding the chosen files.
    std::vector<Quarn::UniversalPath> paths{request.startPath};
    Quarn::QuadChar type = request.fileType;
    bool flag = false;
    if (!ChooseFilesToOpen(paths, type, flag, static_cast<uint32_t>(flags), 0, {}, request.passThrough1 != 0,
                           nullptr, request.passThrough2 != 0))
        return nullptr;
    return OpenFileList(paths, type);
}

void OpenNextQueuedFile() {
    COVProApp* app = COVProApp::GetApp();
    // Held until the return, thus over the whole open: another thread that queues or counts files
    // waits that long.
    Quarn::Mutex::Locker lock(app->mDeferredOpensMutex);
    if (app->mDeferredOpens.empty()) return;
    Quarn::UniversalPath path = app->mDeferredOpens.front();
    Quarn::unistring extension = path.GetExtension();
    for (char16_t& c : extension) {
        // Lowers only the letters A to Z, and only in this copy of the extension; the path keeps
        // its spelling.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    // Any other extension cuts the name to its base name. "Sales.OVP12" compares equal after
    // lowering and keeps its name.
    if (extension != u"ovp12") path.SetName(path.GetBaseName());
    BeginOpenBatch();
    AddFileToOpenBatch(path, Quarn::OVTranslationData::FTOVPro, 0, {}, {});
    EndOpenBatch(nullptr);
    // Removed whatever the outcome, so a file that fails to open is not tried again and cannot
    // block those behind it.
    app->mDeferredOpens.erase(app->mDeferredOpens.begin());
}

bool QueueFileToOpen(const Quarn::UniversalPath& path) {
    COVProApp* app = COVProApp::GetApp();
    Quarn::Mutex::Locker lock(app->mDeferredOpensMutex);
    // Added at the back and taken from the front, so files open in the order they were queued.
    app->mDeferredOpens.push_back(path);
    return true;
}

size_t COVProApp::GetQueuedFileCount() const {
    Quarn::Mutex::Locker lock(mDeferredOpensMutex);
    return mDeferredOpens.size();
}

Quarn::DBError FindProgramFile(Quarn::DBError& error, Quarn::UniversalPath& path, int id) {
    const Quarn::unistring name = Quarn::DBResource::GetResourceString(329, id);
    // Starts out as the failure and is cleared only when the file is found. Until then `path` is
    // left untouched, and the name is already set for the caller's report.
    error = Quarn::DBError(822);
    SetAlertParams(name);
    Quarn::UniversalPath folder =
        Quarn::Directory::GetApplicationDirectory().Append(Quarn::DBResource::GetResourceString(329, 481));
    if (id != kSampleFileId) folder = folder.Append(Quarn::DBResource::GetResourceString(329, 1149));
    const Quarn::UniversalPath candidate = folder.Append(name);
    if (Quarn::Directory::IsFolder(folder) && Quarn::File::Exists(candidate)) {
        path = candidate;
        error = Quarn::DBError();
    }
    return error;
}

bool OpenSampleFile() {
    Quarn::DBError error;
    Quarn::UniversalPath source;
    if (FindProgramFile(error, source, kSampleFileId).IsError()) {
        ReportError(error);
        return false;
    }
    const Quarn::UniversalPath target = Quarn::Directory::GetDirectory(Quarn::Directory::kDocuments)
                                            .Append(Quarn::DBResource::GetResourceString(329, kSampleFileId));
    // A copy already in the documents folder is never overwritten, so the user's changes to it
    // survive; `error` is still clear from the search above.
    if (!Quarn::File::Exists(target)) error = Quarn::File::CopyIfNewer(source, target);
    if (!error.IsError()) {
        if (!COVProApp::GetApp()->OpenDatabaseFile(target, error, {}, {}, false, true, false))
            ReportError(error);
    } else {
        ReportError(error);
    }
    return !error.IsError();
}

bool IsSolutionOpened() {
    return sState.solutionOpened;
}
bool IsBoundSolutionOpen() {
    return sState.boundSolution;
}
// Needs both flags, so SetBoundSolutionOpen(false) also turns the splash off. The two outputs are
// written only when the answer is true.
bool GetClosingSplash(uint32_t& options, int32_t& delaySeconds) {
    if (!sState.boundSolution || !sState.runtimeSolution) return false;
    options = sState.closeSplashOptions;
    delaySeconds = sState.closeSplashDelay;
    return true;
}
void SetBoundSolutionOpen(bool open) {
    sState.boundSolution = open;
}
bool IsKioskModePossibleForSolution() {
    return sState.kioskPossible;
}
// Goes further than the reset in OpenBoundSolution: the run's copy mode also falls back to kNone.
void ResetStartupFilesState() {
    sState = StartupState{};
}
