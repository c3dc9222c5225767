#include "XServerForTest.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace XServerForTest {

pid_t Start(std::string& display) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        Stop(server);
        return 0;
    }
    display = ":" + number;
    return server;
}

void Stop(pid_t server) {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

int ShownPopups(const std::string& name) {
    ::Display* display = XOpenDisplay(name.c_str());
    if (!display) return -1;
    int shown = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
                a.width > 16 && a.height > 16)
                ++shown;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

} // namespace XServerForTest
