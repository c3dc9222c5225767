#include "ui/dialogs/BusyCursor.h"

#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XEvt.h"
#include "platkit/XFileDialog.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/DragSystem.h"
#include "win/AfxApp.h"
#include "win/WinCursor.h"

#include <array>

namespace {

struct SystemCursorKind {
    uint8_t kind;
    uint16_t cursorId;
};
constexpr SystemCursorKind kSystemCursorKinds[] = {
    {0, kIdcArrow},   {1, kIdcIBeam},   {2, kIdcCross},     {4, kIdcWait},
    {18, kIdcSizeWE}, {19, kIdcSizeNS}, {20, kIdcSizeNWSE}, {21, kIdcSizeNESW},
};
constexpr uint16_t kFirstSystemCursorId = 32512;
constexpr int kHandCursor = 14;
constexpr uint16_t kResourceCursorBase = 2000;
constexpr uint16_t kResourceCursorStep = 100;
// Every frame of an animation shares this many ticks, whatever their number.
constexpr uint32_t kAnimationCycleTicks = 30;
// Script steps during which a pushed cursor keeps the script's busy cursor even
// over a dialog.
constexpr int32_t kStepsKeepingBusyCursor[] = {18, 19, 20, 129};

struct CursorLevel {
    uint8_t kind{kArrowCursor};
    uint32_t dueTick{0}; // 0: shown; otherwise the tick after which it is shown
};

std::array<CursorTableEntry, kCursorKindCount> sCursorTable;
std::array<CursorLevel, kMaxCursorDepth + 1> sLevels;
int16_t sDepth = 0;
// Pushes ignored at the deepest level; their pops must not take a real level.
int sIgnoredPushes = 0;
uint16_t sFrame = 1;
uint32_t sLastFrameTick = 0;
bool sForcedVisible = false;

uint32_t Now() {
    return static_cast<uint32_t>(XEvt::TickCount());
}

CursorLevel& Current() {
    return sLevels[static_cast<size_t>(sDepth)];
}

bool IsBusyKind(int kind) {
    return kind >= 3 && kind <= 7;
}
bool IsDelayedKind(int kind) {
    return kind >= 3 && kind <= 5;
}

int ScriptBusyKind(const Quarn::ScriptRuntimeBase& runtime) {
    return runtime.AllowAbort() ? kAbortableBusyCursor : kWaitCursor;
}

bool IsModalUIUp() {
    return sDialogModalCount > 0 || sAlertModalCount > 0 || sSheetModalCount > 0 ||
           XFileDialog::IsXFileDialogUp();
}

enum class ScriptRuleCaller { kSet, kPush };

// While a script runs, the user sees from the cursor whether it may be stopped.
int ApplyScriptRule(int kind, ScriptRuleCaller caller) {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    if (!runtime || !runtime->IsRunning()) {
        if (caller == ScriptRuleCaller::kPush && kind == kWaitCursor &&
            Current().kind == kAbortableBusyCursor)
            return kAbortableBusyCursor;
        return kind;
    }
    if (kind == 5 || kind == 7) return kind;
    if (!IsModalUIUp()) return ScriptBusyKind(*runtime);
    if (caller == ScriptRuleCaller::kPush) {
        for (int32_t step : kStepsKeepingBusyCursor) {
            if (runtime->GetStepID() == step) return ScriptBusyKind(*runtime);
        }
    }
    return kArrowCursor;
}

void RestartAnimation() {
    sLastFrameTick = Now();
    sFrame = 1;
}

// Takes the kind from frame 1; with a delay the screen keeps its cursor until
// the idle step shows the new one.
void TakeKind(int kind, int32_t delayTicks) {
    RestartAnimation();
    if (delayTicks < 1) {
        Current() = {static_cast<uint8_t>(kind), 0};
        ApplyCursor(1);
        return;
    }
    Current() = {static_cast<uint8_t>(kind), Now() + static_cast<uint32_t>(delayTicks)};
}

void SetKindAfter(int kind, int32_t delayTicks) {
    if (Current().kind == kind) {
        ApplyCursor(sFrame);
        return;
    }
    TakeKind(kind, delayTicks);
}

void SetKindNow(int kind) {
    SetKindAfter(kind, 0);
}

// A new level copies the one below; false when the stack is full.
bool PushLevel() {
    if (sDepth >= kMaxCursorDepth) {
        ++sIgnoredPushes;
        return false;
    }
    const CursorLevel below = Current();
    ++sDepth;
    Current() = below;
    return true;
}

// Ticks compare by difference so that a counter that wraps stays in order.
bool IsPast(uint32_t tick) {
    return static_cast<int32_t>(Now() - tick) > 0;
}

// Without a mouse the cursor is hidden unless it says the program is busy.
void AdjustVisibilityWithoutMouse(int kind) {
    if (GetSystemMetrics(SM_MOUSEPRESENT) != 0) return;
    if (IsBusyKind(kind)) {
        if (sForcedVisible) return;
        sForcedVisible = true;
        if (IsApplicationActive()) {
            while (ShowCursor(TRUE) < 0) {
            }
        }
        return;
    }
    if (!sForcedVisible) return;
    sForcedVisible = false;
    if (!IsApplicationActive()) return;
    int count = ShowCursor(FALSE);
    while (count < -1)
        count = ShowCursor(TRUE);
    while (count > -1)
        count = ShowCursor(FALSE);
}

} // namespace

void InitCursorTable() {
    for (int kind = 0; kind < kCursorKindCount; ++kind) {
        CursorTableEntry& entry = sCursorTable[static_cast<size_t>(kind)];
        entry = {};
        for (const SystemCursorKind& system : kSystemCursorKinds) {
            if (system.kind == kind) entry = {1, system.cursorId};
        }
        if (entry.frameCount != 0) continue;
        entry.cursorId = static_cast<uint16_t>(kResourceCursorBase + kResourceCursorStep * kind);
        while (LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(entry.cursorId + entry.frameCount)))
            ++entry.frameCount;
    }
    int kind = kWaitCursor;
    if (const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime(); runtime && runtime->IsRunning())
        kind = IsModalUIUp() ? kArrowCursor : ScriptBusyKind(*runtime);
    SetKindNow(kind);
}

void FillCursorTable() {
    InitCursorTable();
}

const CursorTableEntry& GetCursorTableEntry(int kind) {
    return sCursorTable.at(static_cast<size_t>(kind));
}

void ResetCursorStack() {
    sLevels = {};
    sDepth = 0;
    sIgnoredPushes = 0;
    RestartAnimation();
    sForcedVisible = false;
    ApplyCursor(1);
}

void SetCursorKind(int kind) {
    SetKindNow(ApplyScriptRule(kind, ScriptRuleCaller::kSet));
}

void SetCursorKindDelayed(int kind, int32_t delayTicks) {
    SetKindAfter(kind, delayTicks);
}

int GetCursorKind() {
    return Current().kind;
}

int GetCursorStackDepth() {
    return sDepth;
}

void PushCursor(int kind) {
    kind = ApplyScriptRule(kind, ScriptRuleCaller::kPush);
    if (!PushLevel()) return;
    if (Current().kind == kind) {
        ApplyCursor(sFrame);
        return;
    }
    if (!IsDelayedKind(kind)) {
        SetKindNow(kind);
        return;
    }
    Current() = {static_cast<uint8_t>(kind), Now() + kBusyCursorDelayTicks};
    RestartAnimation();
}

void PushCursorDelayed(int kind, int32_t delayTicks) {
    if (PushLevel()) SetKindAfter(kind, delayTicks);
}

void PopCursor() {
    if (sIgnoredPushes > 0) {
        --sIgnoredPushes;
        return;
    }
    if (sDepth <= 1) return;
    const uint8_t poppedKind = Current().kind;
    --sDepth;
    const CursorLevel& level = Current();
    if (level.dueTick != 0) {
        // It keeps its own due time, or shows at once when that has passed.
        TakeKind(level.kind, static_cast<int32_t>(level.dueTick - Now()));
        return;
    }
    if (level.kind == poppedKind) {
        ApplyCursor(sFrame);
        return;
    }
    TakeKind(level.kind, 0);
}

void ApplyCursor(int frame) {
    // A drag being tracked shows its own cursor.
    if (DragSystem::DefinitelyInsideTrackDrag()) return;
    const int kind = Current().kind;
    const CursorTableEntry& entry = sCursorTable[static_cast<size_t>(kind)];
    HCURSOR cursor = nullptr;
    if (entry.cursorId >= kFirstSystemCursorId)
        cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(entry.cursorId));
    else if (entry.frameCount > 0)
        cursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(entry.cursorId + frame - 1));
    // A kind whose pictures the module lacks shows the nearest system cursor:
    // no cursor at all would hide the pointer.
    if (!cursor)
        cursor = LoadCursorW(nullptr, kind == kHandCursor ? IDC_HAND : IsBusyKind(kind) ? IDC_WAIT : IDC_ARROW);
    SetCursor(cursor);
    AdjustVisibilityWithoutMouse(kind);
}

bool IsBusyCursorForcedVisible() {
    return sForcedVisible;
}

void RefreshCursor() {
    ApplyCursor(sFrame);
}

void AnimateBusyCursor() {
    CursorLevel& level = Current();
    if (level.dueTick != 0) {
        if (IsPast(level.dueTick)) {
            ApplyCursor(sFrame);
            level.dueTick = 0;
        }
        return;
    }
    const uint16_t frames = sCursorTable[level.kind].frameCount;
    if (frames <= 1 || !IsPast(sLastFrameTick + kAnimationCycleTicks / frames)) return;
    sFrame = sFrame >= frames ? 1 : static_cast<uint16_t>(sFrame + 1);
    ApplyCursor(sFrame);
    sLastFrameTick = Now();
}

bool PollEscapeKey() {
    bool escape = false;
    MSG msg;
    if (IsApplicationActive() && PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
        msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        escape = true;
        constexpr UINT kLastKeyMessage = 0x109;
        // Peek before removing: the quit flag answers any filter and must stay.
        while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, kLastKeyMessage, PM_NOREMOVE) &&
               msg.message >= WM_KEYDOWN && msg.message <= kLastKeyMessage) {
            PeekMessageW(&msg, nullptr, WM_KEYDOWN, kLastKeyMessage, PM_REMOVE);
            if (msg.wParam == VK_ESCAPE) break;
        }
    }
    AnimateBusyCursor();
    return escape;
}

WatchCursor::WatchCursor() {
    if (PushLevel()) SetKindNow(kWaitCursor);
}

WatchCursor::~WatchCursor() {
    PopCursor();
}
