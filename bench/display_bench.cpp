// The desktop front's presenting, on an X server of its own (Xvfb, 1920 x 1200):
// the program on a copy of the sample, its window shown by the display layer.
//
// - A keystroke: a real key press (XTest) typed into the City field, timed until
//   the server has the changed pixels (X Damage reports them drawn on the
//   window). The area the server was given for the keystroke is printed beside
//   the window's: a keystroke presents only what it damaged.
// - A full present: the window made 1920 x 1080, all of it damaged, timed until
//   the server has drawn all of it; against a bare cairo paint of the same
//   buffer onto the same window, timed the same way. The ratio is the cost of
//   the display's presenting over the copy itself.

#include "BenchTiming.h"
#include "DisplayBenchProgram.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kKeystrokes = 200;
constexpr int kPresents = 30;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCityX = 300, kCityY = 262;

// An X server of the bench's own, on a free display number.
pid_t StartServer(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) return -1;
    display = ":" + number;
    return server;
}

void PumpFor(double ms) {
    const auto start = Clock::now();
    while (Milliseconds(start, Clock::now()) < ms)
        DisplayBench::PumpOnce();
}

// The server's account of what was drawn on a window, on a connection of the
// bench's own.
class DamageWatch {
public:
    DamageWatch(Display* x, Window window) : mX(x) {
        int error = 0;
        XDamageQueryExtension(x, &mEventBase, &error);
        mDamage = XDamageCreate(x, window, XDamageReportRawRectangles);
        XSync(x, False);
    }
    ~DamageWatch() { XDamageDestroy(mX, mDamage); }

    void Forget() {
        XSync(mX, False);
        while (XPending(mX)) {
            XEvent event;
            XNextEvent(mX, &event);
        }
    }
    // The rectangles drawn since the last look.
    std::vector<XRectangle> Drawn() {
        std::vector<XRectangle> drawn;
        XSync(mX, False);
        while (XPending(mX)) {
            XEvent event;
            XNextEvent(mX, &event);
            if (event.type == mEventBase + XDamageNotify) drawn.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).area);
        }
        return drawn;
    }

private:
    Display* mX;
    int mEventBase{0};
    Damage mDamage{0};
};

// The desktop's window that shows the program's main window: the one top-level
// window of the server's root that is mapped.
Window ShownWindow(Display* x) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window shown = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
                attributes.width > 100)
                shown = children[i];
        }
        XFree(children);
    }
    return shown;
}

int Area(const std::vector<XRectangle>& rects) {
    int area = 0;
    for (const XRectangle& r : rects)
        area += int(r.width) * int(r.height);
    return area;
}

bool Covers(const std::vector<XRectangle>& rects, int width, int height) {
    int left = width, top = height, right = 0, bottom = 0;
    for (const XRectangle& r : rects) {
        left = std::min(left, int(r.x));
        top = std::min(top, int(r.y));
        right = std::max(right, int(r.x) + int(r.width));
        bottom = std::max(bottom, int(r.y) + int(r.height));
    }
    return left <= 0 && right >= width && bottom - top >= height;
}

} // namespace

int main() {
    std::string display;
    const pid_t server = StartServer(display);
    if (server <= 0) {
        std::fprintf(stderr, "display_bench: Xvfb could not be started\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    int result = 1;
    {
        std::string error;
        const bool started = DisplayBench::Start(error);
        Display* x = XOpenDisplay(display.c_str());
        PumpFor(1500);
        const Window shown = x ? ShownWindow(x) : 0;
        if (!started || !shown) {
            std::fprintf(stderr, "display_bench: the sample's window did not show%s%s\n", error.empty() ? "" : ": ",
                         error.c_str());
        } else {
            PumpFor(500);
            XWindowAttributes attributes;
            XGetWindowAttributes(x, shown, &attributes);
            const int windowArea = attributes.width * attributes.height;

            // The keyboard's focus on the window, as a window manager gives it to a
            // window that shows.
            XSetInputFocus(x, shown, RevertToParent, CurrentTime);
            // A click into the City field (the form's sixth row, at the left of
            // its text) gives the document the keyboard, as a user's does.
            XTestFakeMotionEvent(x, -1, kCityX, kCityY, 0);
            XTestFakeButtonEvent(x, 1, True, 0);
            XTestFakeButtonEvent(x, 1, False, 0);
            XSync(x, False);
            PumpFor(500);

            // Keystrokes: a letter, then Backspace taking it back, each timed to its pixels.
            DamageWatch watch(x, shown);
            const KeyCode letter = XKeysymToKeycode(x, XK_a), backspace = XKeysymToKeycode(x, XK_BackSpace);
            std::vector<double> keyTimes;
            std::vector<double> keyAreas;
            for (int i = 0; i < kKeystrokes; ++i) {
                PumpFor(20);
                watch.Forget();
                const KeyCode key = i % 2 == 0 ? letter : backspace;
                const auto start = Clock::now();
                XTestFakeKeyEvent(x, key, True, 0);
                XTestFakeKeyEvent(x, key, False, 0);
                XFlush(x);
                // The caret's blinking draws a sliver: the keystroke's pixels are
                // the first drawing wider than that.
                std::vector<XRectangle> drawn;
                bool done = false;
                while (!done && Milliseconds(start, Clock::now()) < 2000) {
                    DisplayBench::PumpOnce();
                    for (const XRectangle& r : watch.Drawn()) {
                        drawn.push_back(r);
                        if (r.width > 4) done = true;
                    }
                }
                if (!done) {
                    // None came: the rest would wait as long for nothing.
                    if (i >= 3 && keyTimes.empty()) break;
                    continue;
                }
                keyTimes.push_back(Milliseconds(start, Clock::now()));
                PumpFor(30); // the rest of the keystroke's drawing, for its area
                for (const XRectangle& r : watch.Drawn())
                    drawn.push_back(r);
                keyAreas.push_back(Area(drawn));
            }

            // The full window: 1920 x 1080 presented, and the same buffer painted bare.
            DisplayBench::ResizeMain(kWidth, kHeight);
            PumpFor(1500);
            XGetWindowAttributes(x, shown, &attributes);
            const int top = attributes.height - kHeight; // the menu bar's height above the program's client area
            std::vector<double> presentTimes, bareTimes;
            int surfaceWidth = 0, surfaceHeight = 0;
            const uint32_t* pixels = DisplayBench::DocumentPixels(surfaceWidth, surfaceHeight);
            std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFFFFFF);
            for (int y = 0; pixels && y < std::min(surfaceHeight, kHeight); ++y)
                std::copy_n(pixels + size_t(y) * surfaceWidth, std::min(surfaceWidth, kWidth), buffer.data() + size_t(y) * kWidth);
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(buffer.data()), CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
            cairo_surface_t* target = cairo_xlib_surface_create(x, shown, attributes.visual, attributes.width, attributes.height);
            for (int i = 0; i < kPresents; ++i) {
                PumpFor(50);
                watch.Forget();
                auto start = Clock::now();
                DisplayBench::DamageAll();
                std::vector<XRectangle> drawn;
                while (!Covers(drawn, kWidth, kHeight) && Milliseconds(start, Clock::now()) < 5000) {
                    DisplayBench::PumpOnce();
                    for (const XRectangle& r : watch.Drawn())
                        drawn.push_back(r);
                }
                presentTimes.push_back(Milliseconds(start, Clock::now()));

                PumpFor(50);
                watch.Forget();
                start = Clock::now();
                cairo_t* cr = cairo_create(target);
                cairo_set_source_surface(cr, image, 0, top);
                cairo_rectangle(cr, 0, top, kWidth, kHeight);
                cairo_fill(cr);
                cairo_destroy(cr);
                cairo_surface_flush(target);
                drawn.clear();
                while (!Covers(drawn, kWidth, kHeight) && Milliseconds(start, Clock::now()) < 5000)
                    for (const XRectangle& r : watch.Drawn())
                        drawn.push_back(r);
                bareTimes.push_back(Milliseconds(start, Clock::now()));
            }
            cairo_surface_destroy(target);
            cairo_surface_destroy(image);

            if (keyTimes.empty())
                std::fprintf(stderr, "display_bench: no keystroke's pixels reached the server\n");
            if (presentTimes.empty())
                std::fprintf(stderr, "display_bench: no present reached the server\n");
            if (!keyTimes.empty()) {
                const double key = Median(keyTimes), area = Median(keyAreas);
                std::printf("a keystroke, pressed to its pixels on the server: %8.2f ms (%zu of %d keystrokes)\n",
                            key, keyTimes.size(), kKeystrokes);
                std::printf("  pixels presented for it: %.0f of the window's %d (%.2f %%)\n", area, windowArea,
                            100.0 * area / windowArea);
            }
            if (!presentTimes.empty()) {
                const double present = Median(presentTimes), bare = Median(bareTimes);
                std::printf("a full present of %d x %d:                    %8.2f ms\n", kWidth, kHeight, present);
                std::printf("a bare cairo paint of the same buffer:        %8.2f ms\n", bare);
                std::printf("  the present takes %.2f times as long as the bare paint\n", present / bare);
            }
            if (!keyTimes.empty() && !presentTimes.empty()) result = 0;
        }
        DisplayBench::Stop();
        if (x) XCloseDisplay(x);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return result;
}
