#include "XServerForTest.h"

#include <X11/Xatom.h>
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

std::vector<uint32_t> IconOfWindow(const std::string& name, const std::string& title) {
    std::vector<uint32_t> icon;
    ::Display* display = XOpenDisplay(name.c_str());
    if (!display) return icon;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && icon.empty(); ++i) {
            char* windowName = nullptr;
            const bool named = XFetchName(display, children[i], &windowName) && windowName && title == windowName;
            if (windowName) XFree(windowName);
            if (!named) continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], property, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data && format == 32) {
                // Xlib hands 32-bit items over as longs.
                const auto* values = reinterpret_cast<const unsigned long*>(data);
                for (unsigned long k = 0; k < items; ++k)
                    icon.push_back(uint32_t(values[k]));
            }
            if (data) XFree(data);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return icon;
}

} // namespace XServerForTest
