/*
 * Keeps the interface's process-wide flags in one struct, so that a reset is a single assignment.
 * The resource module and the command-state word sit outside it and survive the reset. Nothing
 * here takes a lock.
 */
#include "ui/dialogs/AppUIState.h"

namespace {

struct AppUIState {
    bool active{false};
    bool quitPending{false};
    uint8_t pendingWork{0};
    bool shuttingDown{false};
    HWND modelessDialog{nullptr};
    uint32_t preferences{0};
};

AppUIState sState;
// Kept apart from the state the reset puts back: the language stays loaded.
HMODULE sResourceModule = nullptr;

} // namespace

// Adds to the bits already recorded: 0x08 on top of 0x01 leaves 0x09.
void SetPendingWork(uint8_t bits) {
    sState.pendingWork |= bits;
}
void ClearPendingWork(uint8_t bits) {
    // The complement is computed as an int, hence the cast back to a byte: clearing 0x01 from 0x09
    // leaves 0x08.
    sState.pendingWork &= static_cast<uint8_t>(~bits);
}
// One matching bit is enough; a mask of several does not ask for all of them.
bool HasPendingWork(uint8_t bits) {
    return (sState.pendingWork & bits) != 0;
}
uint8_t GetPendingWork() {
    return sState.pendingWork;
}
void SetPendingWorkExactly(uint8_t bits) {
    sState.pendingWork = bits;
}

bool IsApplicationActive() {
    return sState.active;
}
void SetApplicationActive(bool active) {
    sState.active = active;
}

bool IsQuitPending() {
    return sState.quitPending;
}
void SetQuitPending(bool pending) {
    sState.quitPending = pending;
}

bool IsShuttingDown() {
    return sState.shuttingDown;
}
// Takes no argument because the change is one-way; only ResetAppUIState puts it back.
void SetShuttingDown() {
    sState.shuttingDown = true;
}

HWND GetCurrentModelessDialog() {
    return sState.modelessDialog;
}
void SetCurrentModelessDialog(HWND dialog) {
    sState.modelessDialog = dialog;
}

uint32_t GetApplicationPreferences() {
    return sState.preferences;
}
void SetApplicationPreferences(uint32_t bits) {
    sState.preferences = bits;
}

void ResetAppUIState() {
    sState = AppUIState{};
}

uint32_t& CommandStateWord() {
    static uint32_t word = 0;
    return word;
}

HMODULE GetResourceModuleHandle() {
    return sResourceModule;
}
void SetResourceModuleHandle(HMODULE module) {
    sResourceModule = module;
}
