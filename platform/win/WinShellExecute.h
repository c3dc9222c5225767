#pragma once

// The shell's launching of documents, addresses and programs. This machine has
// no shell to hand them to: every request is printed and refused as the shell
// refuses a path it cannot find (3). Nothing is launched, and no request is
// ever answered as done.

#include "win/WinUser.h"

#include <string>
#include <vector>

/// A result of 32 or below is the shell's error; above 32 would be success.
constexpr intptr_t kShellPathNotFound = 3;

/// Prints "shell: <verb> <file>" (and the parameters) and returns the shell's failure.
intptr_t ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                       int show);

// ShellExecuteEx's request flags.
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x400;

struct SHELLEXECUTEINFOW {
    DWORD cbSize{sizeof(SHELLEXECUTEINFOW)};
    ULONG fMask{0};
    HWND hwnd{nullptr};
    LPCWSTR lpVerb{nullptr};
    LPCWSTR lpFile{nullptr};
    LPCWSTR lpParameters{nullptr};
    LPCWSTR lpDirectory{nullptr};
    int nShow{0};
    /// The shell's answer: above 32 on success, else its error (2 file not found).
    HINSTANCE hInstApp{nullptr};
    /// The started process, when SEE_MASK_NOCLOSEPROCESS asked to keep it.
    HANDLE hProcess{nullptr};
};

/// Prints the request as ShellExecuteW does; answers FALSE with the shell's
/// failure in hInstApp and no process.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

namespace Win {
/// One request the shell heard: its verb, the file or address, and what else came with it.
struct ShellRequest {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    ULONG mask{0};
};
/// For tests: the requests since the last take, which empties the list.
std::vector<ShellRequest> TakeShellRequests();
/// For tests: the failure the shell answers from now on (1 to 32); 0 goes back
/// to kShellPathNotFound. The shell never succeeds.
void SetShellFailure(intptr_t failure);
} // namespace Win
