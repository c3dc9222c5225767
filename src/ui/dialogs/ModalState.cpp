/*
 * Keeps the counts that tell whether something modal is up, and joins them with the open classic
 * and modeless dialogs into one answer. Each run must lower the count it raised, or the program
 * stays modal. A close asked for under running dialogs is put off here by cancelling them.
 */
#include "ui/dialogs/ModalState.h"

#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XSound.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/RunningScript.h"
#include "win/RunningDialogs.h"

int sDialogModalCount = 0;
int sSheetModalCount = 0;
int sAlertModalCount = 0;
int sManagedDialogModalCount = 0;
int sModalBusyCount = 0;

namespace {
int sModalWindowCount = 0;
} // namespace

void EnterModalWindowCount() {
    ++sModalWindowCount;
}
void LeaveModalWindowCount() {
    // The floor at 0 keeps an unmatched leave from hiding the next window that enters.
    if (sModalWindowCount > 0) --sModalWindowCount;
}
bool IsModalWindowUp() {
    return sModalWindowCount > 0;
}

bool IsModalInterfaceUp() {
    if (sDialogModalCount > 0) return true;
    if (sSheetModalCount > 0) return true;
    if (sManagedDialogModalCount > 0) return true;
    if (sModalBusyCount > 0) return true;
    if (GetFrontClassicDialog() != nullptr) return true;
    if (GetModalDisabledWindow() != nullptr) return true;
    if (GetCurrentModelessDialog() != nullptr) return true;
    return IsModalWindowUp();
}

bool IsInModalState() {
    if (IsModalInterfaceUp()) return true;
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && (runtime->IsRunning() || runtime->IsPaused());
}

namespace {
/// Rounds a close waits for dialogs to unwind before it gives up.
constexpr int kCloseRoundsUnderDialogs = 8;
int sCloseRoundsUnderDialogs = 0;
} // namespace

bool PostponeCloseUnderDialogs(HWND window) {
    if (GetClassicDialogCount() == 0 && Win::GetRunningDialogCount() == 0) {
        sCloseRoundsUnderDialogs = 0;
        return false;
    }
    CancelClassicDialogs();
    Win::CancelRunningDialogs();
    // Calls 1 to 8 post the close again; the ninth beeps, posts nothing and sets the count back to
    // 0.
    if (++sCloseRoundsUnderDialogs <= kCloseRoundsUnderDialogs) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        sCloseRoundsUnderDialogs = 0;
        XSound::SysBeep(1);
    }
    return true;
}
