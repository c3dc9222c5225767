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

/// Prints "shell: <verb> <file>" (and the parameters) and returns kShellPathNotFound.
intptr_t ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                       int show);

namespace Win {
/// One request the shell heard: its verb and the file or address.
struct ShellRequest {
    std::u16string verb;
    std::u16string file;
};
/// For tests: the requests since the last take, which empties the list.
std::vector<ShellRequest> TakeShellRequests();
} // namespace Win
