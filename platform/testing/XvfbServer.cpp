/*
 * Starts Xvfb as a child process, learns its display number through a pipe, and stops and reaps it
 * by pid.
 */
#include "testing/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

pid_t StartXvfb(std::string& display, bool endsWithLastClient) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // The server writes the display number it took to the pipe.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               endsWithLastClient ? "-terminate" : "-noreset", static_cast<char*>(nullptr));
        // Reached only if execlp fails; _exit ends the child without running the parent's exit
        // handlers.
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe if the server died.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // No number means the server never came up; stopping it also reaps the child. Otherwise 99
    // becomes ":99".
    if (number.empty()) {
        StopXvfb(server);
        return 0;
    }
    display = ":" + number;
    return server;
}

void StopXvfb(pid_t server) {
    // kill would take 0 or a negative pid as a process group, so a failed start's 0 is ignored.
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

} // namespace Testing
