#include "app/OVAppSession.h"

#include "app/KioskMode.h"
#include "app/OVAppFileUser.h"
#include "app/StartupFiles.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "entry/EntryServices.h"
#include "files/FileDialogs.h"
#include "headless/HostState.h"
#include "ovengine/OVTranslationData.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ConnectionLostModel.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "win/WinUser.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kNoVisualSpellingPreference = 0x10;
// What the re-check after a reconnection answers when nothing needs telling.
constexpr int32_t kCheckedWithoutChange = 20400;

/// A referred file the engine could not reach: the running script is told, the
/// user is not asked.
constexpr int32_t kFileNotReachable = 825;
/// The file error of a file that is not where the reference says.
constexpr int32_t kFileMissingOnDisk = 20405;
/// Failures after which locating the file would not help: an older file
/// (816), the user's cancel (1) and 20604.
constexpr int32_t kNotLocated[] = {816, 1, 20604};
constexpr int kWhereIsFileText = 1376;
constexpr int kLocateFileDialog = 134;

// Lets the program answer its messages while time passes, instead of blocking.
void WaitWhilePumping(int64_t ms) {
    bool done = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(ms), nullptr);
    MSG msg;
    while (!done && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
            done = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
    // A quit that arrived while waiting belongs to the main loop.
    if (!done) PostQuitMessage(static_cast<int>(msg.wParam));
}

} // namespace

Quarn::DBError OVAppSession::CreateFileUserObject(Quarn::DBFile& file, Quarn::KTFile& storage,
                                                  Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out) {
    IndicateNotIdle();
    out = new OVAppFileUser(*this, file, storage, IsExplicitOpen());
    return Quarn::DBError();
}

Quarn::DBError OVAppSession::FinishFileUserObject(Quarn::DBFileUser& fileUser, bool isNew) {
    Quarn::DBError result = Quarn::OVSession::FinishFileUserObject(fileUser, isNew);
    auto* file = dynamic_cast<OVAppFileUser*>(&fileUser);
    if (result.IsError() || !file) return result;
    if (isNew) file->GetPrintSettings().SetJobName(file->GetPath().GetBaseName());
    if (!IsBoundSolutionOpen()) SetBoundSolutionOpen(file->IsPrimaryFile());
    // The options are applied knowing whether the file underlines as it is typed.
    file->SetVisualSpelling(!(file->GetDocumentPreferences() & kNoVisualSpellingPreference));
    SetUpFileSpelling(*file);
    file->LoadFinds();
    return result;
}

bool OVAppSession::OverrideDefaultAuthentication() {
    return Testing::KeyState::IsDown(VK_SHIFT);
}

Quarn::DBError OVAppSession::OpenFileUserFailed(const Quarn::DBError& error, const Quarn::KTAbstractKey& key,
                                                Quarn::DBFileUser& referring,
                                                Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out) {
    ++sModalBusyCount;
    const Quarn::DBError result = LocateFailedFile(error, key, referring, out);
    --sModalBusyCount;
    return result;
}

Quarn::DBError OVAppSession::LocateFailedFile(const Quarn::DBError& error, const Quarn::KTAbstractKey& key,
                                              Quarn::DBFileUser& referring,
                                              Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out) {
    ScriptRuntime* runtime = ::GetScriptRuntime();
    if (referring.GetForeignDataSource(key)) {
        ReportError(error);
        return error;
    }
    if (error == kFileNotReachable) {
        if (runtime) runtime->SetLastError(error.GetError());
        return error;
    }
    ReportError(error);
    int textId = 0;
    Quarn::unistring name;
    const auto fileError = Quarn::DBFileError::Retrieve(error);
    if (error == Quarn::DBError::kFileIOError && fileError &&
        fileError->GetFileError() == kFileMissingOnDisk) {
        textId = kWhereIsFileText;
        name = error.GetFileName();
    }
    const bool capturing = runtime && runtime->CaptureErrors();
    if (capturing || std::ranges::find(kNotLocated, error.GetError()) != std::end(kNotLocated)) return error;
    Quarn::UniversalPath path;
    Quarn::QuadChar type = Quarn::OVTranslationData::FTOVPro;
    bool flag = false;
    if (!ChooseFileToOpen(path, type, flag, kLocateFileDialog, textId, name))
        return Quarn::DBError(Quarn::DBError::kFileNotFound);
    const Quarn::DBAuthenticationInfo credentials = referring.GetAuthenticationInfo();
    Quarn::DBError result;
    OpenFileUser(result, out, path, &referring, credentials, 0);
    if (result != kFileNotReachable) ReportError(result);
    if (runtime) runtime->SetLastError(result.GetError());
    return result;
}

Quarn::DBError OVAppSession::AddAuthorization(const Quarn::DBError& error, Quarn::DBFileUser&,
                                              Quarn::DBFileUser&) {
    // Files here refer to no other files, so no authorization is ever asked for.
    ReportError(error);
    return error;
}

void OVAppSession::ErrorParamText(const Quarn::unistring& p1, const Quarn::unistring& p2,
                                  const Quarn::unistring& p3, const Quarn::unistring& p4) {
    SetAlertParams(p1, p2, p3, p4);
}

void OVAppSession::HandleError(const Quarn::DBError& error) {
    const Quarn::DBError copy = error;
    if (ShowErrorAlert(copy)) Quarn::OVSession::HandleError(error);
}

int32_t OVAppSession::ConfirmAction(const Quarn::DBError& code) {
    return ShowCodeAlert(code);
}

void OVAppSession::OnIdle(bool modal) {
    if (modal) {
        if (ScriptRuntime* runtime = ::GetScriptRuntime()) ScriptRuntime::FlushPendingUIUpdate(runtime);
    } else {
        if (HasPendingWork(kPendingKioskCheck)) UpdateKioskMode(nullptr);
        ScriptRuntime* runtime = ::GetScriptRuntime();
        if (!(runtime && runtime->IsRunning())) {
            if (Quarn::OVWindowModel* front = GetFrontWindowModel()) front->OnIdle(false);
        }
    }
    Quarn::OVSession::OnIdle(modal);
}

void OVAppSession::OnWindowListChange() {
    // The lists go front to back as the screen stacks the windows, so that a
    // file's first window, the one its scripts and calculations act in, is the
    // one the user brought forward last. Windows the screen does not list yet
    // (one still opening) follow in the order they opened. Whether a window
    // is hidden is its model's: the screen shows a new window only after
    // this list has it.
    std::vector<Quarn::OVWindowModel*> ordered;
    const std::vector<Quarn::OVWindowModel*> held = GetAllWindows();
    ForEachEligibleWindowModel([&](Quarn::OVWindowModel& window) {
        if (std::find(held.begin(), held.end(), &window) != held.end() &&
            std::find(ordered.begin(), ordered.end(), &window) == ordered.end())
            ordered.push_back(&window);
    });
    for (Quarn::OVWindowModel* window : held)
        if (std::find(ordered.begin(), ordered.end(), window) == ordered.end()) ordered.push_back(window);
    {
        std::unique_lock lock(GetWindowListMutex());
        ClearWindowLists();
        for (Quarn::OVWindowModel* window : ordered)
            AddToWindowList(*window, !window->IsHidden(), window->IsMinimized());
    }
    RebuildAllFileWindowLists();
    SetPendingWork(kPendingKioskCheck | kPendingMenuBarRefresh);
    if (GetFileUserList().AtomicCountOfItems() == 0) SetQuitPending(true);
}

Quarn::OVWindowModel* OVAppSession::CreateWindowObject(Quarn::OVFileUser& fileUser,
                                                       const Quarn::KTAbstractKey& layoutKey,
                                                       const Quarn::unistring* windowName,
                                                       const Quarn::CoordRect* rect, uint32_t windowId,
                                                       uint32_t flags) {
    return new OVDocWindow(fileUser, layoutKey, windowName, rect, windowId, flags);
}

Quarn::OVWindowModel* OVAppSession::CreateWindowObject(Quarn::OVWindowModel& source,
                                                       const Quarn::KTAbstractKey& layoutKey,
                                                       const Quarn::unistring* windowName,
                                                       const Quarn::CoordRect* rect, uint32_t windowId,
                                                       uint32_t flags) {
    auto* document = dynamic_cast<OVDocWindow*>(&source);
    if (!document) return nullptr;
    return new OVDocWindow(*document, layoutKey, windowName, rect, windowId, flags);
}

namespace {

/// The session as the connection-lost model sees it.
class SessionRecovery : public IConnectionRecovery {
public:
    explicit SessionRecovery(OVAppSession& session) : mSession(session) {}
    Quarn::DBError ReconnectDeadFiles(bool interactive) override {
        return mSession.ReconnectDeadFiles(interactive);
    }
    Quarn::DBError CheckFilesAfterReconnect(NetworkResilienceModel& model) override {
        return mSession.CheckFilesAfterReconnect(&model);
    }
    Quarn::unistring GetDeadFileName() override {
        for (const auto& file : mSession.GetFileUserList().AtomicCopy()) {
            auto* appFile = dynamic_cast<OVAppFileUser*>(file.get());
            if (appFile && appFile->HasStateFlag(OVAppFileUser::kConnectionLost))
                return appFile->GetBaseName();
        }
        return {};
    }

private:
    OVAppSession& mSession;
};

} // namespace

bool OVAppSession::HandleReconnect() {
    if (mReconnecting) return true;
    mReconnecting = true;
    SessionRecovery recovery(*this);
    NetworkResilienceModel model(recovery);
    WaitWhilePumping(kReconnectDelayMs);
    Quarn::DBError status = ReconnectDeadFiles(false);
    if (!status.IsError()) {
        status = CheckFilesAfterReconnect(&model);
    } else {
        // The user is told and may try again from the window; a try there
        // that settled everything leaves nothing to do.
        CreateNetworkResilienceUI(&model)->DoModal();
        if (model.IsRetryRequested()) {
            status = ReconnectDeadFiles(true);
            if (!status.IsError())
                status = CheckFilesAfterReconnect(&model);
            else
                HandleError(status);
        } else if (model.IsResolved()) {
            status = Quarn::DBError();
        }
    }
    mReconnecting = false;
    return !status.IsError();
}

Quarn::DBError OVAppSession::CheckFilesAfterReconnect(NetworkResilienceModel* model) {
    ScriptRuntime* runtime = ::GetScriptRuntime();
    const bool triggers = runtime && runtime->AreUserTriggersEnabled();
    if (runtime) runtime->SetUserTriggersEnabled(false);
    const double minutes = model ? model->GetElapsedSeconds() / 60.0 : 0.0;
    const Quarn::DBError result = CheckFilesAndAuthentication(minutes);
    if (result.GetError() != kCheckedWithoutChange) HandleError(result);
    if (runtime) runtime->SetUserTriggersEnabled(triggers);
    return result;
}

Quarn::ScriptRuntimeBase* OVAppSession::CreateScriptRuntime() {
    auto* runtime = new ScriptRuntime(this);
    runtime->SetUserTriggersEnabled(true);
    return runtime;
}

Quarn::unistring GetApplicationDisplayName() {
    return Quarn::DBResource::GetResourceString(329, 479);
}
