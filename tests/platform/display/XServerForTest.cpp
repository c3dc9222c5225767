/*
 * Reads the state of a test's X server from outside the program under test. Both queries open a
 * connection of their own by display name, walk the direct children of the root window and close
 * the connection again, so they keep nothing between calls and can be polled. Start and Stop only
 * pass on to the Testing helpers.
 */
#include "XServerForTest.h"

#include "testing/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace XServerForTest {

pid_t Start(std::string& display) {
    return Testing::StartXvfb(display);
}

void Stop(pid_t server) {
    Testing::StopXvfb(server);
}

int ShownPopups(const std::string& name) {
    ::Display* display = XOpenDisplay(name.c_str());
    // Keeps a display that cannot be opened apart from one that shows no pop-up.
    if (!display) return -1;
    int shown = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            // Menus bypass the window manager, hence override_redirect. Both sides must exceed 16
            // pixels: a window of 16 by 300 is not counted.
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
            // Only children of the root are looked at: a window that a window manager had put
            // inside a frame would not be found by its title.
            const bool named = XFetchName(display, children[i], &windowName) && windowName && title == windowName;
            if (windowName) XFree(windowName);
            if (!named) continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so at most 1 << 20 items come back and a longer
            // property is cut there.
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
