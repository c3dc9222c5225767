/*
 * Both launch calls end in Hear, which prints the request, appends it to a list and returns the
 * current failure code. TakeShellRequests empties that list and SetShellFailure changes the code,
 * both for the whole process.
 */
#include "win/WinShellExecute.h"

#include "basekit/unistring.h"

#include <cstdio>
#include <utility>

namespace {
std::vector<Win::ShellRequest> sRequests;
intptr_t sFailure = kShellPathNotFound;

std::u16string TextOf(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

intptr_t Hear(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, ULONG mask) {
    Win::ShellRequest request{TextOf(verb), TextOf(file), TextOf(parameters), mask};
    // An empty verb is printed as "open", but the recorded request keeps it empty.
    std::string line = "shell: " + Quarn::ToUTF8(request.verb.empty() ? u"open" : request.verb) + " " +
                       Quarn::ToUTF8(request.file);
    if (!request.parameters.empty()) line += " " + Quarn::ToUTF8(request.parameters);
    std::printf("%s\n", line.c_str());
    // Flushed so that the line appears at once even when stdout is a pipe or a file.
    std::fflush(stdout);
    sRequests.push_back(std::move(request));
    return sFailure;
}
} // namespace

intptr_t ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int) {
    return Hear(verb, file, parameters, 0);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info) return FALSE;
    const intptr_t failure = Hear(info->lpVerb, info->lpFile, info->lpParameters, info->fMask);
    info->hInstApp = reinterpret_cast<HINSTANCE>(failure);
    info->hProcess = nullptr;
    return FALSE;
}

std::vector<Win::ShellRequest> Win::TakeShellRequests() {
    return std::exchange(sRequests, {});
}

void Win::SetShellFailure(intptr_t failure) {
    // Codes outside 1 to 32 fall back, so 33 gives 3 and cannot pass for success.
    sFailure = failure >= 1 && failure <= 32 ? failure : kShellPathNotFound;
}
