#pragma once

// What the Win32 stand-in offers beside the Win32 calls: what Platkit's window
// layer keeps in each window, what the program's entry hands to the process
// calls, and a reset for tests.

#include "win/WinUser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
class ResourceModule;
}

namespace Win {

/// What Platkit's window layer keeps of a window beside the window system's own
/// state. The window owns it: it goes when the window goes.
class WindowRecord {
public:
    virtual ~WindowRecord() = default;
};
/// The window's record; none for a dead window or one that has none yet.
WindowRecord* GetWindowRecord(HWND window);
/// Gives a live window its record, replacing any it had; false for a dead
/// window, whose record is then dropped.
bool SetWindowRecord(HWND window, std::unique_ptr<WindowRecord> record);

/// Platkit's window kind (10 a document window, ...); 0 until set. False for a
/// dead window.
bool SetWindowKind(HWND window, int kind);
int GetWindowKind(HWND window);
/// Every top-level window, hidden ones too, in z-order: top first.
std::vector<HWND> GetTopLevelWindows();
/// Whether any live window is minimized, answered without visiting the windows.
bool AnyWindowMinimized();

/// The text GetCommandLineW gives.
void SetCommandLine(const std::u16string& commandLine);
/// The command line of a program started with these arguments (UTF-8, the first
/// the program's path): each is joined to the others with one blank, and one that
/// is empty or holds a blank, tab or double quote is quoted so that the command
/// line splits back into the same arguments: "a b", a\"b inside quotes, and the
/// backslashes before a quote doubled.
void SetCommandLineFromArgs(int argc, const char* const* argv);
/// The program's path for GetModuleFileNameW; by default the running program's
/// (/proc/self/exe, resolved).
void SetModuleFileName(const std::u16string& path);

/// Work that reaches the process from outside the window system (calls over the
/// session bus): the headless pump gives it a turn each time its queue is empty,
/// before it waits; it answers whether it handled something. On a desktop the
/// display's main loop serves the same sources. An empty function removes it.
void SetIdleDispatcher(std::function<bool()> dispatcher);

/// The resource module behind a handle from LoadLibraryW; none for any other handle.
std::shared_ptr<const Quarn::ResourceModule> GetResourceModule(HMODULE module);

/// What TerminateProcess does with the exit code. By default it flushes the C
/// streams and ends the process at once (std::_Exit); an empty hook puts that back.
void SetTerminateHook(std::function<void(int)> hook);

/// For tests: destroys every window (with their messages), empties the queue and
/// the quit flag, drops timers, the program's classes and loaded modules, clears
/// focus and activation, and puts the command line, module file name, error mode,
/// last error and terminate hook back. Testing::ResetAll cannot reach this (the
/// harness sits below platform/win): a test of windows calls both.
void ResetWindowSystem();

/// For tests: a program that has ended takes its message queue with it (its
/// messages, its quit and its timers), as the end of its process would, so that
/// a program started next in the same test hears only its own user.
void EndProgramMessages();

/// The longest the clock may move while the program waits for messages, from
/// the moment this is set; 0 (the default) sets no limit. A wait that would pass
/// it ends as if WM_QUIT had come and says so on stderr, so a headless run whose
/// user never closes it cannot run on for ever.
void SetWaitLimit(int64_t ms);

/// With the environment variable OV_LOG_WINDOWS set, the window system prints a
/// line to standard output for every document window (platform kind 10) and
/// top-level window that opens or closes, so a headless run shows what it did.
void LogWindow(const char* event, HWND window);

} // namespace Win
