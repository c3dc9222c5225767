/*
 * Drives the program's recurring work from one main timer, whose pace follows script activity and
 * whether the program is in front. A tick checks host connections, applies pending font and locale
 * changes, and then runs a background pass of idle work, delayed notifications, menu refresh,
 * quitting and queued files. Open dialogs, running scripts and nested messages each hold back part
 * of this. Requests arrive as pending work bits that other code sets and a later tick acts on.
 */
#include "app/MainLoop.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "app/StartupFiles.h"
#include "basekit/Locale.h"
#include "basekit/NotificationSubject.h"
#include "basekit/Task.h"
#include "basekit/Thread.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "definitions/CalculationDialog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "files/FileDialogs.h"
#include "platkit/XEvt.h"
#include "platkit/XFileDialog.h"
#include "platkit/XTextMisc.h"
#include "print/PrintDialogs.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ModalState.h"
#include "viewkit/DragSystem.h"
#include "viewkit/Viewkit.h"
#include "win/AfxWin.h"

namespace {

constexpr uint32_t kExitCommand = 57665;

// Greater than 0 while a background pass runs.
int sBackgroundDepth = 0;

HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

} // namespace

bool IsModalUIUp() {
    return sDialogModalCount > 0 || sSheetModalCount > 0 || sAlertModalCount > 0 || IsFileDialogOpen() ||
           sPrintDialogDepth > 0 || sPrintSetupDialogDepth > 0 || XFileDialog::IsXFileDialogUp() ||
           calcDialogDepth > 0;
}

// Script activity goes first: a running or queued script gives 10 ms even when the program is in
// the background. Otherwise it is 50 ms in front and 250 ms behind.
UINT MainTimerInterval() {
    ScriptRuntime* runtime = GetScriptRuntime();
    if (runtime && (runtime->IsRunning() || runtime->IsQueued())) return 10;
    return IsApplicationActive() ? 50 : 250;
}

// Setting a timer with an id the window already uses replaces it. The interval is worked out only
// here, so this must be called whenever something it depends on changes.
void ResetMainTimer() {
    SetTimer(MainWindow(), kMainTimerId, MainTimerInterval(), nullptr);
}

void StopMainTimer() {
    KillTimer(MainWindow(), kMainTimerId);
}

void OnMainTimer(UINT_PTR) {
    const bool modal = IsModalUIUp();
    ScriptRuntime* runtime = GetScriptRuntime();
    if (modal && runtime) ScriptRuntime::FlushPendingUIUpdate(runtime);

    // A long task outside modal interface keeps the host checks waiting.
    Quarn::TaskHandler* handler = Quarn::Thread::CurrentThread()->GetDefaultTaskHandler();
    // Hosts are checked when there is no task handler, when no task is under way, or when a dialog
    // is up even though a task runs.
    if (!handler || Quarn::TaskHandler::GetTaskCount() == 0 || modal) {
        if (OVAppSession* session = COVProApp::GetApp()->GetSession()) session->CheckHostConnections();
    }

    const bool topLevel = XEvt::GetMessageCount() == 1;
    if (topLevel) ApplyPendingSystemChanges();

    // The depth keeps passes from nesting: work in a pass may handle messages and so bring in
    // another tick, which then finds the depth at 1 and skips its pass. A nested tick is allowed
    // through only under a dialog.
    if (sBackgroundDepth == 0 && !DragSystem::DefinitelyInsideTrackDrag() && (topLevel || modal)) {
        ++sBackgroundDepth;
        DoBackgroundWork(modal);
        --sBackgroundDepth;
    }
}

void DoBackgroundWork(bool modal) {
    if (Viewkit::HandlingTimer()) return;
    if (OVAppSession* session = COVProApp::GetApp()->GetSession()) session->OnIdle(modal);
    // Asked after the session's idle work, so a shutdown begun by then keeps the rest of the pass
    // from running.
    if (IsShuttingDown()) return;
    Quarn::NotificationSubject::ProcessDelayedNotifications();

    ScriptRuntime* runtime = GetScriptRuntime();
    // A running script holds back the menu refresh, quitting and queued files, unless a dialog is
    // up. Their requests stay pending for a later pass.
    if (runtime && runtime->IsRunning() && !modal) return;
    if (HasPendingWork(kPendingMenuBarRefresh)) RefreshMenuBar(nullptr, 0);
    // The flag stays set: while quitting is refused or postponed, every pass asks again.
    if (!modal && IsQuitPending() && !(runtime && runtime->IsPaused()))
        PerformCommand(nullptr, kExitCommand, 0, 1);
    OpenNextQueuedFile();
}

void ApplyPendingSystemChanges() {
    const bool fonts = HasPendingWork(kPendingFontsChanged);
    const bool locale = HasPendingWork(kPendingLocaleChanged);
    if (!fonts && !locale) return;
    if (locale) {
        Quarn::Locale::ClearCachedSystemLocale();
        if (OVAppSession* session = COVProApp::GetApp()->GetSession()) session->ResetForeignFormatOfFiles();
    }
    if (fonts) {
        // The old widths are dropped before new ones are measured, and both come before the
        // windows are invalidated, so repainting uses the new fonts.
        XTextMisc::DeleteFontWidthCache();
        XTextMisc::InitFontWidthCache();
        RefreshMenuBar(GetVisibleActiveChildModel(), 18);
    }
    // Windows learn about changed fonts through their content; a file's cached font
    // mapping goes with it once files carry font mappers.
    ForEachEligibleWindowModel(
        [](Quarn::OVWindowModel& model) { OVDocWindow::InvalidateWindowContent(&model); });
    // Both bits are cleared together at the end, as one walk over the windows serves both changes.
    ClearPendingWork(kPendingFontsChanged | kPendingLocaleChanged);
}

void RefreshWindowsAfterSettingChange() {
    ForEachEligibleWindowModel(
        [](Quarn::OVWindowModel& model) { OVDocWindow::RefreshAfterSettingChange(&model); });
}
