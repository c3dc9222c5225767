#pragma once

#include "win/WinUser.h"

#include <cstdint>

/// Work that event handlers record and the idle and timer passes do later.
enum PendingWork : uint8_t {
    kPendingFontsChanged = 0x01,
    kPendingLocaleChanged = 0x02,
    kPendingMenuBarRefresh = 0x08,
    kPendingWindowMenuUpdate = 0x10,
    kPendingKioskCheck = 0x20,
};

void SetPendingWork(uint8_t bits);
void ClearPendingWork(uint8_t bits);
bool HasPendingWork(uint8_t bits);
uint8_t GetPendingWork();
/// Replaces every bit: instance start-up begins with exactly the window menu update.
void SetPendingWorkExactly(uint8_t bits);

/// True while the program is the foreground application.
bool IsApplicationActive();
void SetApplicationActive(bool active);

/// No file is open any more: the next background pass outside modal interface
/// and outside a paused script performs the exit command.
bool IsQuitPending();
void SetQuitPending(bool pending);

/// Set once every file has closed during the quit; never cleared.
bool IsShuttingDown();
void SetShuttingDown();

/// The dialog that sees each message first; nothing fills it yet.
HWND GetCurrentModelessDialog();
void SetCurrentModelessDialog(HWND dialog);

/// The application preferences word.
enum ApplicationPreference : uint32_t {
    /// Layout tools stay selected after use.
    kStickyLayoutToolsPreference = 0x1,
    /// The zoom follows the screen's resolution: the screen scale is its
    /// vertical DPI over 72.
    kZoomFollowsScreenPreference = 0x10,
};
uint32_t GetApplicationPreferences();
void SetApplicationPreferences(uint32_t bits);

/// The application's command-state word, read by menu enabling; the state
/// reset leaves it alone.
uint32_t& CommandStateWord();
/// Set when something outside the Edit commands put data on the clipboard;
/// the next rebuild of the clipboard mask takes it in and clears it.
constexpr uint32_t kClipboardChangedState = 0x100;

/// The interface language's resource module, which the language's texts are
/// loaded from; none before the language is loaded and after exit.
HMODULE GetResourceModuleHandle();
void SetResourceModuleHandle(HMODULE module);

/// Puts the state back to how the process starts (for tests).
void ResetAppUIState();
