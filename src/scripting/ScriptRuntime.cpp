#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptBlockCheck.h"
#include "scripting/ScriptingManager.h"

#include "scripting/COpenURLDlog.h"
#include "scripting/DataViewer.h"

#include "scripting/ScriptCommands.h"
#include "ui/dialogs/AppWindowList.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMLWindow.h"
#include "scripting/MailSend.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include <algorithm>
#include <vector>

namespace {

ScriptRuntime* sScriptRuntime = nullptr;
void (*sRunStateFollower)(bool running) = nullptr;

// What a script reads for an error of the engine: the numbers the user's
// documentation lists, where the engine keeps finer ones of its own.
struct ErrorRenumbering {
    int32_t engineError;
    int32_t scriptError;
};
constexpr ErrorRenumbering kErrorRenumbering[] = {
    {2000, 816}, {2001, 806}, {2002, 301}, {2003, 301}, {2004, 200}, {2005, 2},   {2006, 2},   {2007, 101},
    {2011, 600}, {2012, 600}, {2013, 2},   {2014, 600}, {2015, 600}, {2016, 806}, {2017, 806}, {2022, 3},
    {2030, 700}, {2031, 511}, {2032, 708}, {2033, 408}, {2036, 301}, {2037, 201}, {2038, 201}, {2039, 413},
    {2041, 131}, {2042, 131}, {2043, 131}, {2044, 6},   {2046, 3},   {2051, 600},
};

// Errors the user sees even while the script captures errors.
constexpr int32_t kAlwaysReported[] = {903, 2000, 2001, 2016, 2017};
// Shown only while the step that opens Find/Replace runs.
constexpr int32_t kFindReplaceError = 905;
constexpr int32_t kOpenFindReplaceStep = 129;

// The part of the script model's display that follows the run state.
constexpr int32_t kRunStateUIUpdate = 10;
constexpr int32_t kDebugUpdateParts[] = {6, 7};

} // namespace

ScriptRuntime::~ScriptRuntime() {
    // The viewer reads this runtime's values: it goes first.
    CloseDataViewer();
    if (sScriptRuntime == this) SetScriptRuntime(nullptr);
}

void ScriptRuntime::FlushPendingUIUpdate(ScriptRuntime* runtime) {
    if (!runtime || !runtime->mPendingUIUpdate) return;
    runtime->mPendingUIUpdate = false;
    for (int32_t part : kDebugUpdateParts)
        runtime->DataModel().UIUpdate(part);
    RefreshDataViewer(true);
}

void ScriptRuntime::Shutdown() {
    CloseDataViewer();
    AbortScript();
    SetRunning(false);
    SetQueued(false);
    SetPaused(false);
}

bool ScriptRuntime::MustReportError(const Quarn::Error& error) const {
    const int32_t code = error.GetError();
    if (NeverSuppressError(code)) return true;
    if (sDialogModalCount > 0 || sSheetModalCount > 0 || sAlertModalCount > 0 || sManagedDialogModalCount > 0)
        return true;
    if (std::find(std::begin(kAlwaysReported), std::end(kAlwaysReported), code) != std::end(kAlwaysReported))
        return true;
    if (code == kFindReplaceError) return GetStepID() == kOpenFindReplaceStep;
    return false;
}

int32_t ScriptRuntime::MapError(int32_t error) const {
    const int32_t engine = Quarn::ScriptRuntimeBase::MapError(error);
    for (const ErrorRenumbering& row : kErrorRenumbering)
        if (row.engineError == engine) return row.scriptError;
    return engine;
}

bool ScriptRuntime::GetConfirmation() const {
    if (GetKeyState(VK_SHIFT) < 0) return false;
    return Quarn::ScriptRuntimeBase::GetConfirmation();
}

Quarn::DBError ScriptRuntime::ExecuteScriptStep() {
    const Quarn::DBError error = Quarn::ScriptRuntimeBase::ExecuteScriptStep();
    RefreshDataViewer(true);
    return error;
}

Quarn::DBError ScriptRuntime::Run() {
    // A Perform Script from the menus while a script runs does not start a
    // second one: the running one waits for the user instead.
    if (IsScriptRunning()) {
        PauseScript(true, -1.0);
        return {};
    }
    return Quarn::ScriptRuntimeBase::Run();
}

bool ScriptRuntime::HasScriptActivity() const {
    if (const Quarn::ScriptTriggerState* state = GetActiveTriggerState(); state && state->running) return true;
    if (IsScriptRunning() || IsQueued()) return true;
    return !IsPaused() && IsTriggerActive();
}

void ScriptRuntime::OnIdle() {
    if (!IsQueued() && !IsPaused()) mSkipScriptRuntime = false;
    if ((IsQueued() || IsPaused()) && mSkipScriptRuntime) return;
    Quarn::ScriptRuntimeBase::OnIdle();
    if (IsScriptRunning()) {
        SetCursorKind(kAbortableBusyCursor);
    } else if (IsTrulyPaused()) {
        Quarn::OVWindowModel* window = GetWindow(false);
        if (window && (window->IsMinimized() || (window != FrontWindowModel() && !window->IsWindowActive())))
            window->ShowWindow();
    }
}

void ScriptRuntime::OnRunStateChange(bool started) {
    mPendingUIUpdate = false;
    Notify(kRunStateChanged);
    DataModel().UIUpdate(kRunStateUIUpdate);
    if (Quarn::OVWindowModel* window = GetWindow(false)) {
        if (IsTrulyPaused()) {
            SetWindowFrozen(false);
            RefreshDataViewer(true);
            window->ShowWindow();
        }
        if (auto* document = dynamic_cast<OVDocWindow*>(window)) {
            if (started || IsPaused()) document->InvalidateStatusArea();
            if (started)
                if (DocViewController* controller = document->GetDocViewController()) controller->UpdateIfNeeded();
            // The script's window shows its new state before the script goes on.
            document->UpdateViewsNow(false);
        }
    }
    // What the inspector shows of the selection is read again.
    if (auto* document = dynamic_cast<OVDocWindow*>(FrontWindowModel());
        document && !IsScriptRunning() && !IsQueued())
        document->GetSelectionPropMgr().SetDirty();
    if (sRunStateFollower) sRunStateFollower(IsRunning());
    if (!IsRunning() && !IsPaused() && !IsQueued()) {
        SetWindowFrozen(false);
        RefreshDataViewer(true);
    }
}

void ScriptRuntime::ApplyMinimumWindowSize(Quarn::CoordRect& rect) {
    const Quarn::Coord minimumWidth =
        2 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFRAME)) + 16;
    const Quarn::Coord minimumHeight =
        GetSystemMetrics(SM_CYCAPTION) + 2 * (GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFRAME)) + 16;
    rect.width = std::max(rect.width, minimumWidth);
    rect.height = std::max(rect.height, minimumHeight);
}

void ScriptRuntime::OnWindowCreate(Quarn::CoordRect& rect, bool /*restore*/) {
    ApplyMinimumWindowSize(rect);
}

bool ScriptRuntime::OnStepCheck() {
    if (!IsRunning()) return false;
    if (AllowAbort() && PollEscapeKey()) {
        AbortScript();
        mPendingUIUpdate = true;
        return false;
    }
    bool paused = false;
    const Quarn::ScriptStackElement* frame = GetCurrentStackFrame();
    if (frame && frame->IsCheckable()) {
        const bool watchable = frame->access >= 2 || frame->fullAccess || frame->IsDebugExempt();
        if (GetStepList().IsStepEnabled(frame->next) && watchable && GetLastError() != 0 &&
            DataModel().GetPauseOnError() && !mPauseOnErrorFired) {
            mPauseOnErrorFired = true;
            paused = true;
            PauseScript(true, -1.0);
            RefreshDataViewer(true);
        }
    }
    mPendingUIUpdate = true;
    return paused;
}

void ScriptRuntime::OnSetLastError(int32_t) {
    mPauseOnErrorFired = false;
}

void ScriptRuntime::CheckError(const Quarn::DBError& error) {
    ShowScriptStepErrorAlert(error);
}

void ScriptRuntime::OnCloseFile(Quarn::OVFileUser& fileUser) {
    RefreshDataViewer(true);
    // A login given for debugging this file goes with it, and so do the
    // scripts kept open for editing (their windows asked about them before).
    mDebugLogins.erase(&fileUser);
    ResetDataViewerScriptContext();
    GetScriptingManager().RemoveFile(fileUser);
    Quarn::ScriptRuntimeBase::OnCloseFile(fileUser);
    OnDebugCleanup();
}

// ---- Debugging privilege ----

namespace {

bool AccountHasFullAccess(Quarn::OVFileUser& file, const Quarn::KTAbstractKey& accountKey) {
    if (accountKey.IsEmpty()) return file.HasGlobalAccess();
    Quarn::DBUserAccount account(file.GetUserAccountCatalog(), accountKey);
    return account.GetPrivilegesKey() == Quarn::DBPrivileges::KFullAccess;
}

// Two files share a host when both are local, or both are served by the same
// host: a login typed for one is never sent to another machine.
bool SameHost(const Quarn::OVFileUser& a, const Quarn::OVFileUser& b) {
    return a.IsLocal() && b.IsLocal();
}

} // namespace

bool ScriptRuntime::MayDebugFrame(const Quarn::ScriptStackElement& frame) const {
    if (frame.script && !frame.fullAccess) {
        if (frame.access == 3) return true;
    } else if (frame.IsButtonFrame()) {
        if (frame.fileUser && frame.fileUser->GetLayoutAccess(frame.buttonLayoutKey).layout == Quarn::kModifyAccess)
            return true;
    } else if (frame.fileUser && AccountHasFullAccess(*frame.fileUser, frame.fileUser->GetUserAccountKey())) {
        return true;
    }
    return frame.fileUser && HasDebugAuthentication(*frame.fileUser);
}

bool ScriptRuntime::HasDebugAuthentication(const Quarn::OVFileUser& fileUser) const {
    const auto found = mDebugLogins.find(&fileUser);
    return found != mDebugLogins.end() && found->second.fullAccess;
}

bool ScriptRuntime::CanDebugCurrentScript(bool recheck) {
    const Quarn::ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame) return false;
    if (MayDebugFrame(*frame)) return true;
    if (!recheck || frame->IsDebugExempt() || !frame->fileUser) return false;
    // The caller's debug login may open this frame too, but only for a file
    // of the same host; else the user is asked for a login of this file.
    const auto& stack = GetScriptStack();
    for (size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != frame) continue;
        const Quarn::ScriptStackElement& caller = *stack[i - 1];
        if (!caller.fileUser) return false;
        const auto login = mDebugLogins.find(caller.fileUser);
        if (login == mDebugLogins.end()) return false;
        if (!SameHost(*caller.fileUser, *frame->fileUser)) return false;
        const Quarn::DBAuthenticationInfo info = login->second.info;
        return AuthenticateForDebugging(info.GetAccountName(), info.GetPassword(), frame->fileUser, true).GetError() ==
               0;
    }
    return false;
}

Quarn::DBError ScriptRuntime::AuthenticateForDebugging(const Quarn::unistring& account,
                                                       const Quarn::unistring& password,
                                                       Quarn::OVFileUser* fileUser, bool refreshViewer) {
    Quarn::OVFileUser* file = fileUser;
    if (!file) {
        Quarn::OVWindowModel* window = GetWindow(false);
        if (!window) window = FrontWindowModel();
        if (window) file = &window->GetFileUser();
    }
    if (!file) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const Quarn::DBAuthenticationInfo info(account, password);
    Quarn::KTSerialKey<9> accountKey;
    const Quarn::DBError error = file->GetUserAccountCatalog().LoginValid(info, accountKey);
    if (error.IsError()) return error;
    if (!AccountHasFullAccess(*file, accountKey)) return Quarn::DBError(kDebugNeedsFullAccess);
    mDebugLogins[file] = DebugLogin{info, true};
    if (refreshViewer) RefreshDataViewer(true);
    (void)CanDebugCurrentScript(false);
    return {};
}

// ---- Engine requests that need a dialog ----

Quarn::DBError ScriptRuntime::SpecifyRecordNumber(Quarn::OVWindowModel& window, int32_t& number) {
    return Quarn::ScriptRuntimeBase::SpecifyRecordNumber(window, number);
}
Quarn::DBError ScriptRuntime::DoRelogin(Quarn::OVWindowModel&) {
    return Quarn::DBError(kStepNotAvailable);
}
Quarn::DBError ScriptRuntime::DoSendMail(Quarn::OVWindowModel& window) {
    // The step's own calculations 0 to 4 (to, cc, bcc, subject, message) when
    // it has any, else the options last used by Send Mail; step value 1 sends
    // through the desktop's mail program and 2 straight to the SMTP server.
    MailOptions options = GetSessionMailOptions();
    const Quarn::ScriptStackElement* frame = GetCurrentStackFrame();
    const Quarn::OVScript::Step* stored = frame && frame->script ? frame->script->GetStep(frame->index) : nullptr;
    bool own = false;
    for (int32_t field = 0; stored && field < MailOptions::kFieldCount; ++field) {
        const Quarn::unistring* text = stored->GetCalculation(field);
        if (!text || text->empty()) continue;
        if (!own) options = MailOptions{};
        own = true;
        options.formulas[size_t(field)] = *text;
    }
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (step && step->GetStepValue() == 1) options.viaSmtp = false;
    if (step && step->GetStepValue() == 2) options.viaSmtp = true;
    return SendRecordMail(window, options, !step || !step->HasFlag(Quarn::ScriptStep::kNoDialog));
}
Quarn::DBError ScriptRuntime::DoAskOpenFile(Quarn::OVWindowModel&) {
    return Quarn::DBError(kStepNotAvailable);
}
Quarn::DBError ScriptRuntime::DoChangePasswordUI(Quarn::OVWindowModel&) {
    return Quarn::DBError(kStepNotAvailable);
}
// Solutions may not install plug-in files here.
Quarn::DBError ScriptRuntime::DoInstallFile(Quarn::OVWindowModel&, Quarn::OVPluginHelper*) {
    return Quarn::DBError(kStepNotAvailable);
}
Quarn::DBError ScriptRuntime::DoInsertFromURLUI(Quarn::OVWindowModel&) {
    COpenURLDlog dialog(mInsertAddress, COpenURLDlog::kInsertFromURL);
    return dialog.DoModal() == IDOK ? Quarn::DBError() : Quarn::DBError(Quarn::Error::kUserCancel);
}
Quarn::DBError ScriptRuntime::DoExecuteSQLUI(Quarn::OVWindowModel& window, Quarn::unistring& statement,
                                             Quarn::OVODBCConnProfile& profile) {
    ScriptCommands* commands = GetScriptCommands();
    return commands && commands->RunSpecifySQLDialog(window, profile, statement)
               ? Quarn::DBError()
               : Quarn::DBError(Quarn::Error::kUserCancel);
}

// ---- The process-wide runtime ----

ScriptRuntime* GetScriptRuntime() {
    return sScriptRuntime;
}
void SetScriptRunStateFollower(void (*follower)(bool running)) {
    sRunStateFollower = follower;
}
void SetScriptRuntime(ScriptRuntime* runtime) {
    sScriptRuntime = runtime;
    SetRunningScript(runtime);
}

namespace {
int32_t sFullUIUpdateCount = 0;
int32_t sDataViewerRefreshCount = 0;
bool sDataViewerShown = false;
} // namespace

void ScriptRuntime::RefreshDataViewer(bool) {
    if (!sDataViewerShown) return;
    ++sDataViewerRefreshCount;
    RefreshShownDataViewer();
}

int32_t ScriptRuntime::GetDataViewerRefreshCount() {
    return sDataViewerRefreshCount;
}

bool ScriptRuntime::IsDataViewerShown() {
    return sDataViewerShown;
}

void ScriptRuntime::SetDataViewerShown(bool shown) {
    sDataViewerShown = shown;
}

void ScriptRuntime::FullUIUpdate() {
    ++sFullUIUpdateCount;
    if (sScriptRuntime) {
        sScriptRuntime->Notify(kFullUIUpdateMessage);
        sScriptRuntime->DataModel().FullUIUpdate();
    }
    // A window opening or closing changes what every other window offers (its
    // Window menu, the commands that need another window, the toolbars that
    // show them): each document window reads its status area and views afresh.
    // While two or more document-modal windows are up the others are out of
    // reach, and they are brought up to date when those close.
    std::vector<OVDocWindow*> windows;
    int modal = 0;
    for (XMLWindow* platform : XMLWindow::GetWindowList()) {
        auto* document = dynamic_cast<OVDocWindow*>(WindowModelFromXMLWindow(platform, true));
        if (!document) continue;
        windows.push_back(document);
        if (document->IsDocumentModal()) ++modal;
    }
    if (modal >= 2) return;
    // Each is marked for the refresh its next update pass performs, in the
    // order of the window's own work (a window still being made is brought up
    // to date when it first shows).
    for (OVDocWindow* window : windows)
        if (window->IsInitialized()) window->InvalidateWindowContent();
}

int32_t ScriptRuntime::GetFullUIUpdateCount() {
    return sFullUIUpdateCount;
}

bool ScriptRuntime::OkToPerformScript(Quarn::OVFileUser&) {
    return !GetScriptingManager().CheckBeforeScript().IsError();
}

Quarn::DBError ScriptRuntime::CheckScriptBeforeRun(const Quarn::OVScript& script) {
    std::vector<Quarn::ScriptStep> steps;
    steps.reserve(script.GetStepCount());
    for (size_t i = 0; i < script.GetStepCount(); ++i)
        steps.push_back(script.GetStep(i)->step);
    const Quarn::DBError error = ValidateScriptBlocks(steps);
    if (error.IsError()) ReportError(error);
    return error;
}
