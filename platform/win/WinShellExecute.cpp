#include "win/WinShellExecute.h"

#include "basekit/unistring.h"

#include <cstdio>
#include <utility>

namespace {
std::vector<Win::ShellRequest> sRequests;

std::u16string TextOf(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}
} // namespace

intptr_t ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int) {
    Win::ShellRequest request{TextOf(verb), TextOf(file)};
    std::string line = "shell: " + Quarn::ToUTF8(request.verb.empty() ? u"open" : request.verb) + " " +
                       Quarn::ToUTF8(request.file);
    if (parameters && *parameters) line += " " + Quarn::ToUTF8(parameters);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    sRequests.push_back(std::move(request));
    return kShellPathNotFound;
}

std::vector<Win::ShellRequest> Win::TakeShellRequests() {
    return std::exchange(sRequests, {});
}
