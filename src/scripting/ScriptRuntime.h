#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"

#include <map>

namespace Quarn {
class Error;
class OVFileUser;
} // namespace Quarn

/// The program's script runtime: the engine walks the scripts and performs the
/// data steps; every step that needs a window, a dialog or a menu command comes
/// here (DispatchStep), and so do the questions of which errors the user sees
/// and how the interface follows a script's run.
class ScriptRuntime : public DSScriptRuntimeBase, public RunningScript {
public:
    explicit ScriptRuntime(Quarn::OVSession* session) : DSScriptRuntimeBase(session) {}
    ~ScriptRuntime() override;

    /// Messages of the runtime's own observers.
    static constexpr int32_t kDisplayCaughtUp = 0;
    static constexpr int32_t kRunStateChanged = 1;
    static constexpr int32_t kFullUIUpdateMessage = 2;

    /// The error of a debug login whose account does not have full access.
    static constexpr int32_t kDebugNeedsFullAccess = 3461;

    // ---- The engine's calls ----
    void OnIdle() override;
    void OnCloseFile(Quarn::OVFileUser& fileUser) override;
    /// False while Shift is held, else the engine's answer.
    bool GetConfirmation() const override;
    Quarn::DBError ExecuteScriptStep() override;
    /// While a script runs, a second Run pauses it instead of starting another.
    Quarn::DBError Run() override;
    void SetSkipScriptRuntime(bool skip) override { mSkipScriptRuntime = skip; }
    /// Performs the current step for the engine: one table over the step ids.
    /// 4 leaves the step to the engine (ids without an entry), 3 refuses it
    /// (not available here, or its command is disabled).
    Quarn::DBError DispatchStep(bool& performed) override;
    /// The engine's numbering of an error, then the numbers a script reads.
    int32_t MapError(int32_t error) const override;
    void OnRunStateChange(bool started) override;
    /// Makes the rectangle at least as large as a window can be.
    void OnWindowCreate(Quarn::CoordRect& rect, bool restore) override;
    void OnDebugPreCleanup() override {}
    void OnDebugCleanup() override {}
    /// Before each step: Escape aborts (when the script allows it); the
    /// script pauses once on a new error when the debugger asks for it.
    bool OnStepCheck() override;
    void OnSetLastError(int32_t error) override;
    /// The error goes to the alert that lets the user stop the script.
    void CheckError(const Quarn::DBError& error) override;
    /// A script whose If chains or loops do not nest never starts: its fault
    /// is shown and is the result.
    Quarn::DBError CheckScriptBeforeRun(const Quarn::OVScript& script) override;
    /// Scripts changed in an edit are saved or dropped first, as the user says.
    bool OkToPerformScript(Quarn::OVFileUser& fileUser) override;
    Quarn::DBError SpecifyRecordNumber(Quarn::OVWindowModel& window, int32_t& number) override;
    Quarn::DBError DoRelogin(Quarn::OVWindowModel& window) override;
    Quarn::DBError DoSendMail(Quarn::OVWindowModel& window) override;
    Quarn::DBError DoAskOpenFile(Quarn::OVWindowModel& window) override;
    Quarn::DBError DoChangePasswordUI(Quarn::OVWindowModel& window) override;
    Quarn::DBError DoInstallFile(Quarn::OVWindowModel& window, Quarn::OVPluginHelper* helper) override;
    /// Edits the address Insert from URL is about to read (mInsertAddress).
    Quarn::DBError DoInsertFromURLUI(Quarn::OVWindowModel& window) override;
    /// The Specify SQL window over the step's connection: the statement the
    /// user lets run comes back in `statement`; a cancel is error 1.
    Quarn::DBError DoExecuteSQLUI(Quarn::OVWindowModel& window, Quarn::unistring& statement,
                                  Quarn::OVODBCConnProfile& profile) override;

    // ---- The program's calls ----
    /// Clears a pending user-interface update of the running script and brings
    /// the script's display up to date.
    static void FlushPendingUIUpdate(ScriptRuntime* runtime);
    void SetPendingUIUpdate(bool pending) { mPendingUIUpdate = pending; }
    bool HasPendingUIUpdate() const { return mPendingUIUpdate; }
    /// The data viewer watches expressions; it reads them again when refreshed
    /// while it is shown.
    static void RefreshDataViewer(bool force);
    static int32_t GetDataViewerRefreshCount();
    static bool IsDataViewerShown();
    static void SetDataViewerShown(bool shown);

    /// Tells the runtime's observers (the views it held back, the script
    /// debugger, the status areas) that the display was brought up to date.
    void NotifyObservers() { Notify(kDisplayCaughtUp); }

    /// Brings the whole interface (menus, status areas, windows) up to date with
    /// what scripts changed.
    static void FullUIUpdate();
    static int32_t GetFullUIUpdateCount();

    /// Stops running and queued scripts for good: the program is quitting.
    void Shutdown();
    /// Whether a step error reaches the user although the script captures errors.
    bool MustReportError(const Quarn::Error& error) const override;
    /// The name of the current script step as the user sees it; empty when none runs.
    const Quarn::unistring& GetStepName() const override { return mStepName; }
    Quarn::ScriptRuntimeBase& GetRuntimeBase() override { return *this; }
    bool IsWindowFrozen() const override { return DSScriptRuntimeBase::IsWindowFrozen(); }
    void SetStepName(const Quarn::unistring& name) { mStepName = name; }

    /// Whether a script runs, waits, or a trigger's script is under way.
    bool HasScriptActivity() const;
    /// The document window fires keystroke triggers only while this is on.
    bool AreKeystrokeTriggersEnabled() const { return mKeystrokeTriggersEnabled; }
    void SetKeystrokeTriggersEnabled(bool on) { mKeystrokeTriggersEnabled = on; }
    bool IsSkippingScriptRuntime() const { return mSkipScriptRuntime; }
    bool HasPausedOnError() const { return mPauseOnErrorFired; }

    /// Whether the user may watch the current script in the debugger. With
    /// `recheck`, a frame that fails may borrow its caller's debug login
    /// (files of the same host only).
    bool CanDebugCurrentScript(bool recheck);
    /// Checks a login for debugging against the account catalog of the file
    /// (the file user's, else the script window's, else the front window's).
    /// A full-access account's login is kept as the file's debug login; any
    /// other valid one gives kDebugNeedsFullAccess.
    Quarn::DBError AuthenticateForDebugging(const Quarn::unistring& account, const Quarn::unistring& password,
                                            Quarn::OVFileUser* fileUser, bool refreshViewer);
    /// Whether the frame may be watched: its script has access level 3 (and
    /// does not run with full access); else, for a button's frame, the
    /// button's layout may be changed; else the file's account has full
    /// access; failing that, the file has a debug login of full access.
    bool MayDebugFrame(const Quarn::ScriptStackElement& frame) const;
    /// The file's debug login is kept and grants full access.
    bool HasDebugAuthentication(const Quarn::OVFileUser& fileUser) const;
    /// Drops the file's debug login: what it unlocked is locked again.
    void ForgetDebugAuthentication(const Quarn::OVFileUser& fileUser) { mDebugLogins.erase(&fileUser); }

    /// Widens and heightens the rectangle to what a window can be at the least.
    static void ApplyMinimumWindowSize(Quarn::CoordRect& rect);

    // ---- Step handlers (DispatchStep) ----
    Quarn::DBError DoAdjustWindow(Quarn::OVWindowModel* window);
    Quarn::DBError DoMoveResizeWindow(Quarn::OVWindowModel* window);
    Quarn::DBError DoArrangeAllWindows(Quarn::OVWindowModel* window);
    Quarn::DBError DoAllowFormattingBar(Quarn::OVWindowModel* window);
    Quarn::DBError DoFreezeWindow(Quarn::OVWindowModel* window);
    /// Only in preview: 4 anywhere else, so that the engine moves the record.
    Quarn::DBError DoGoToRecordOrPage(Quarn::OVWindowModel* window);
    Quarn::DBError PerformUndoRedo(Quarn::OVWindowModel* window);
    bool DoNewFile(Quarn::OVWindowModel* window);
    Quarn::DBError DoBeep(Quarn::OVWindowModel* window);
    Quarn::DBError DoConvertFile(Quarn::OVWindowModel* window);
    Quarn::DBError DoSaveCopyAs(Quarn::OVWindowModel* window);
    Quarn::DBError DoGetDirectory(Quarn::OVWindowModel* window);
    Quarn::DBError DoSendEvent(Quarn::OVWindowModel* window);
    Quarn::DBError DoSendDDEExecute(Quarn::OVWindowModel* window);
    Quarn::DBError DoDialPhone(Quarn::OVWindowModel* window);
    Quarn::DBError DoOpenURL(Quarn::OVWindowModel* window);
    /// Reads an http or https address (calculation 0, shown for editing
    /// unless the step has no dialog) into the step's field as text.
    Quarn::DBError DoInsertFromURL(Quarn::OVWindowModel* window);
    Quarn::DBError DoPerformFindReplace(Quarn::OVWindowModel* window, bool& performed);
    /// The step's message with up to three buttons; the button pressed goes to
    /// the engine (SetLastMessageHit).
    Quarn::DBError DoShowCustomDialog(Quarn::OVWindowModel* window, bool& performed);

private:
    struct DebugLogin {
        Quarn::DBAuthenticationInfo info;
        bool fullAccess{false};
    };

    bool mPendingUIUpdate{false};
    bool mPauseOnErrorFired{false};
    bool mKeystrokeTriggersEnabled{true};
    bool mSkipScriptRuntime{false};
    /// The address Insert from URL reads, while its step runs.
    Quarn::unistring mInsertAddress;
    Quarn::unistring mStepName;
    std::map<const Quarn::OVFileUser*, DebugLogin> mDebugLogins;
};

/// The session's script runtime, set at start-up; none before and after.
ScriptRuntime* GetScriptRuntime();
void SetScriptRuntime(ScriptRuntime* runtime);

/// The first file of a step's list (one a line) that exists; a relative one
/// is looked for beside `base`, the database file's folder. None: false.
bool FindScriptStepFile(const Quarn::unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found);
/// The same for a folder: the first line of the list that names one.
bool FindScriptStepFolder(const Quarn::unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found);
