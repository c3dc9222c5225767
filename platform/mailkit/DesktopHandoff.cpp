#include "mailkit/DesktopHandoff.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Mail {

HandoffResult OpenWithDesktop(const std::string& address) {
    // A leading dash would read as an option of xdg-open; a control character has no place in an address.
    if (address.empty() || address[0] == '-') return HandoffResult::kRefused;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return HandoffResult::kRefused;
    std::string tool = "xdg-open";
    char* const argv[] = {tool.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, tool.c_str(), nullptr, nullptr, argv, environ) != 0) return HandoffResult::kNoHandler;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return HandoffResult::kNoHandler;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? HandoffResult::kDone : HandoffResult::kNoHandler;
}

} // namespace Mail
