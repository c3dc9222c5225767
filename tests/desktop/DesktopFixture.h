#pragma once

// The desktop front, played as a person plays it: the real program starts on
// an X server of its own (Xvfb), shows its window, and is driven with real X
// events (xdotool); what it shows is read back from the server (xwd) and what
// it stored from the file.

#include "AppFixture.h"
#include "FirstStart.h"

#include "viewkit/IImage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace desktop_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the sample's form lies on the screen: the main window, maximised,
// fills the screen under no window manager, its menu bar above the document,
// which fills the rest.
constexpr int kLastNameX = 144, kLastNameY = 144;    // just inside the field's left edge
constexpr int kFirstNameY = 114;                      // First Name, a row above
constexpr int kLastNameBox[4] = {141, 136, 684, 154}; // the field's inside
constexpr int kRecordsMenuX = 410, kMenuBarY = 12;    // "Records" on the bar
constexpr int kNewRecordX = 437, kNewRecordY = 38;    // its first item

inline bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture of the screen as xwd writes it: 24 or 32 bits a pixel, in the
// server's byte order, after a header of big-endian 32-bit fields and the
// colour map.
struct ScreenPicture {
    int width{0};
    int height{0};
    std::vector<uint32_t> pixels; // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The pixels of a rectangle, row by row.
    std::vector<uint32_t> Region(int left, int top, int right, int bottom) const {
        std::vector<uint32_t> region;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                region.push_back(At(x, y));
        return region;
    }
    // The darkest pixel's brightness in a rectangle (0 black .. 255 white).
    int Darkest(int left, int top, int right, int bottom) const {
        int darkest = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t p = At(x, y);
                darkest = std::min(darkest, int(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3);
            }
        return darkest;
    }
};

// A picture a headless run wrote, as the screen's pixels are read.
inline ScreenPicture ReadPicture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ScreenPicture picture;
    const IImage::Ptr image = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    if (!image) return picture;
    picture.width = image->GetWidth();
    picture.height = image->GetHeight();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(image->GetPixel(x, y) & 0xFFFFFF);
    return picture;
}

// The pixels of a w x h region that differ between the screen at (sx, sy) and
// the picture at (px, py): by more than `levels` in a colour channel (0: any
// difference at all).
inline int Differing(const ScreenPicture& screen, int sx, int sy, const ScreenPicture& picture, int px,
                     int py, int w, int h, int levels = 0) {
    const auto apart = [levels](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > levels) return true;
        return false;
    };
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += apart(screen.At(sx + x, sy + y), picture.At(px + x, py + y));
    return differing;
}

inline bool ReadXwd(const std::string& path, ScreenPicture& picture) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) return false;
    const auto field = [&](int i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bytes.size() < start + size_t(bytesPerLine) * height) return false;
    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.assign(size_t(width) * height, 0);
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + size_t(y) * bytesPerLine + x * step;
            picture.pixels[size_t(y) * width + x] = byteOrder == 0 ? uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                                                   : uint32_t(p[step - 3]) << 16 | uint32_t(p[step - 2]) << 8 | p[step - 1];
        }
    return true;
}

// A window looked at may close between the listing of the screen's windows
// and the question about it; Xlib's own handler would end the test process
// there, leaving its server and program holding the test's output open.
inline int IgnoreVanishedWindow(Display*, XErrorEvent*) { return 0; }

// A test waiting on what never comes would hold its whole entry up to the
// entry's limit and say nothing of where: a program stopped while it holds
// the server keeps every question to the server unanswered, and a server that
// never starts leaves its pipe unwritten. The alarm ends the program, which
// frees the server; should the test still wait, it ends the server too, which
// frees every wait. The test then fails saying what it was doing.
struct Watchdog {
    static inline volatile sig_atomic_t program = 0, server = 0, barks = 0;
    static inline char doing[200] = "", hungWhile[200] = "";
    static constexpr unsigned kLimitSeconds = 240, kGraceSeconds = 30;

    static void Doing(const std::string& what) {
        const size_t size = std::min(what.size(), sizeof doing - 1);
        std::memcpy(doing, what.data(), size);
        doing[size] = 0;
    }
    static void Arm() {
        barks = 0;
        struct sigaction action{};
        action.sa_handler = Bark;
        action.sa_flags = SA_RESTART;
        sigaction(SIGALRM, &action, nullptr);
        alarm(kLimitSeconds);
    }
    static void Disarm() { alarm(0); }
    static void Bark(int) {
        static const char note[] = "\nthe test waited too long while ";
        ssize_t ignored = write(STDERR_FILENO, note, sizeof note - 1);
        ignored = write(STDERR_FILENO, doing, strnlen(doing, sizeof doing));
        ignored = write(STDERR_FILENO, "\n", 1);
        (void)ignored;
        if (barks == 0) std::memcpy(hungWhile, doing, sizeof doing);
        const pid_t target = barks == 0 ? program : server;
        barks = barks + 1;
        if (target > 0) kill(target, SIGKILL);
        if (barks == 1) alarm(kGraceSeconds);
    }
};

class DesktopFront : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Watchdog::Arm();
        XSetErrorHandler(IgnoreVanishedWindow);
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwd")) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        mFolder = fs::temp_directory_path() / ("ov-desktop-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "program");
        MarkFirstStartDone((mFolder / "config").string());
        StartServer();
        if (mWithWindowManager) StartWindowManager();
        PlaceProgram();
    }

    void TearDown() override {
        StopProgram();
        StopWindowManager();
        StopServer();
        Watchdog::Disarm();
        EXPECT_EQ(Watchdog::barks, 0) << "the test waited too long while " << Watchdog::hungWhile;
        if (!mFolder.empty()) fs::remove_all(mFolder);
        AppFixture::TearDown();
    }

    // A server that does not end when asked is ended.
    void StopServer() {
        if (mServer <= 0) return;
        Watchdog::Doing("ending the server");
        kill(mServer, SIGTERM);
        if (!WaitFor([&] { return waitpid(mServer, nullptr, WNOHANG) == mServer; }, 10s)) {
            kill(mServer, SIGKILL);
            waitpid(mServer, nullptr, 0);
        }
        mServer = 0;
        Watchdog::server = 0;
    }

    // The server picks a free display number and writes it to the pipe. It
    // must not reset when its last client leaves: a poll of xdotool ending
    // just as the program connects would leave the program without a display.
    void StartServer() {
        Watchdog::Doing("starting the server");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Everything the child needs is made before the fork: between fork and
        // exec it may only make system calls.
        const std::string fd = std::to_string(fds[1]);
        mServer = fork();
        if (mServer == 0) {
            // Should the test process die, its server goes with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        Watchdog::server = mServer;
        close(fds[1]);
        std::string number;
        char c = 0;
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < limit) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        ASSERT_TRUE(c == '\n' && !number.empty()) << "Xvfb did not start";
        mDisplay = ":" + number;
    }

    // A person's desktop has a window manager: openbox, with its own settings,
    // decorates the windows, gives the keyboard to the window clicked and
    // keeps each window's state (maximised, iconified) as the desktop has it.
    // Ready once it names itself on the root window.
    void StartWindowManager() {
        if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
        Watchdog::Doing("starting the window manager");
        const std::string display = "DISPLAY=" + mDisplay;
        const fs::path config = mFolder / "openbox";
        fs::create_directories(config);
        mWindowManager = fork();
        if (mWindowManager == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            putenv(const_cast<char*>(display.c_str()));
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(WaitFor([&] { return WindowManagerRuns(); }, 30s)) << "openbox did not start";
    }

    void StopWindowManager() {
        if (mWindowManager <= 0) return;
        kill(mWindowManager, SIGKILL);
        waitpid(mWindowManager, nullptr, 0);
        mWindowManager = 0;
    }

    bool WindowManagerRuns() const {
        Display* display = OpenDisplay("asking the server (WindowManagerRuns)");
        if (!display) return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &actual,
                                             &format, &count, &after, &data) == Success &&
                          data && count == 1;
        if (data) XFree(data);
        XCloseDisplay(display);
        return runs;
    }

    // The states the desktop keeps for a window (_NET_WM_STATE), by their
    // names without the prefix: "MAXIMIZED_VERT", "HIDDEN", ...
    std::vector<std::string> WindowStates(unsigned long window) const {
        std::vector<std::string> states;
        Display* display = OpenDisplay("asking the server (WindowStates)");
        if (!display) return states;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                               &actual, &format, &count, &after, &data) == Success &&
            data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (char* name = XGetAtomName(display, atoms[i])) {
                    std::string text(name);
                    XFree(name);
                    const std::string prefix = "_NET_WM_STATE_";
                    states.push_back(text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text);
                }
            XFree(data);
        }
        XCloseDisplay(display);
        return states;
    }

    bool IsMaximised(unsigned long window) const {
        const std::vector<std::string> states = WindowStates(window);
        return std::find(states.begin(), states.end(), "MAXIMIZED_VERT") != states.end() &&
               std::find(states.begin(), states.end(), "MAXIMIZED_HORZ") != states.end();
    }

    // The program as it is built, beside a copy of the sample of its own.
    void PlaceProgram() {
        const fs::path bin = std::getenv("OV_TEST_BIN_DIR");
        const fs::path program = mFolder / "program";
        std::error_code linked;
        fs::create_hard_link(bin / "orvel", program / "orvel", linked);
        if (linked) fs::copy_file(bin / "orvel", program / "orvel");
        fs::create_directory_symlink(bin / "English", program / "English");
        // The main dictionaries beside the program, as the build links them.
        fs::create_directories(program / "Plug-ins");
        fs::create_directory_symlink(bin / "Plug-ins" / "Dictionaries", program / "Plug-ins" / "Dictionaries");
        fs::copy_file(bin / "fonts.conf", program / "fonts.conf");
        mSolution = CopyOfSampleAt(program / "Orvel Sample.ovp12");
    }

    static std::string CopyOfSampleAt(const fs::path& path) {
        fs::copy_file(OV_TEST_SAMPLE_FILE, path, fs::copy_options::overwrite_existing);
        return path.string();
    }

    void StartProgram(const std::vector<std::string>& arguments = {}) {
        LaunchProgram(arguments);
        ASSERT_TRUE(WaitForMainWindow()) << "the program's window never showed; it wrote:\n"
                                         << Output() << Errors();
        // The window maps at its own size and is then maximised: on a loaded
        // machine the second comes late, and what is measured before it is
        // the smaller window's. Under a window manager the maximised window
        // lies below its title bar, in the screen's work area.
        if (mWithWindowManager) {
            ASSERT_TRUE(WaitFor([&] { return IsMaximised(mWindow); })) << "the program's window was never maximised";
            ASSERT_TRUE(WaitFor([&] {
                const Box box = WindowBox(mWindow);
                mOriginX = box.x;
                mOriginY = box.y;
                return box.y > 0 && box.width > 1000;
            })) << "the window manager never framed the program's window";
        } else {
            ASSERT_TRUE(WaitFor([&] { return FillsTheScreen(WindowBox(mWindow)); }))
                << "the program's window was never maximised";
        }
        // Mapped is not yet drawn: the first record's last name on the screen
        // says the program has opened the file and is taking input.
        ASSERT_TRUE(WaitFor([&] {
            return Screen().Darkest(mOriginX + kLastNameBox[0], mOriginY + kLastNameBox[1], mOriginX + kLastNameBox[2],
                                    mOriginY + kLastNameBox[3]) < 100;
        })) << "the form never showed; the program wrote:\n" << Output() << Errors();
        Settle();
    }

    // The program's main window: its shown window of the desktop's normal
    // kind (its dialogs are of the dialog kind, its menus pop-ups); 0 while
    // none shows.
    unsigned long MainWindow() const {
        const std::string listed = Tool("xdotool search --onlyvisible --pid " + std::to_string(mProgram));
        Display* display = OpenDisplay("asking the server (MainWindow)");
        if (!display) return 0;
        unsigned long found = 0;
        for (const char* at = listed.c_str(); *at && !found;) {
            char* end = nullptr;
            const unsigned long window = std::strtoul(at, &end, 10);
            if (end == at) break;
            if (IsWindowOfType(display, window, "_NET_WM_WINDOW_TYPE_NORMAL")) found = window;
            at = end;
        }
        XCloseDisplay(display);
        return found;
    }

    // Shown once the server knows the program's main window: kept in mWindow.
    bool WaitForMainWindow() {
        return WaitFor([&] { return (mWindow = MainWindow()) != 0; });
    }

    // The title the desktop shows for a window.
    std::string WindowTitle(unsigned long window) const {
        std::string title = Tool("xdotool getwindowname " + std::to_string(window));
        while (!title.empty() && title.back() == '\n')
            title.pop_back();
        return title;
    }

    // A message about a window of type `type`, its data filled by `fill`:
    // sent to the window, as the desktop sends it, or to the root window for
    // the window manager to act on.
    template <class Fill>
    void SendAbout(unsigned long window, const char* type, bool toRoot, Fill fill) const {
        Display* display = OpenDisplay((std::string("asking the server (") + type + ")").c_str());
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, type, False);
        event.xclient.format = 32;
        fill(display, event.xclient.data.l);
        if (toRoot)
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        else
            XSendEvent(display, window, False, NoEventMask, &event);
        XCloseDisplay(display);
    }

    // What a window manager's own controls do to the window's maximised
    // state (_NET_WM_STATE asked of the root window).
    void AskMaximised(unsigned long window, bool maximised) const {
        SendAbout(window, "_NET_WM_STATE", true, [maximised](Display* display, long* data) {
            data[0] = maximised ? 1 : 0; // add, remove
            data[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
            data[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
            data[3] = 1; // from an application
        });
    }

    // Starts the program, with the files to open beside the solution, and
    // leaves it to come up as it will.
    void LaunchProgram(const std::vector<std::string>& arguments = {}) {
        Watchdog::Doing("starting the program");
        const std::string output = (mFolder / "output.txt").string();
        const std::string errors = (mFolder / "errors.txt").string();
        const std::string path = (mFolder / "program" / "orvel").string();
        // The program's environment, made before the fork: a test process that
        // has started threads (the accessibility client's) may fork while one
        // of them holds the allocator, and a child that allocates then waits
        // for ever.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            const std::string_view name = text.substr(0, text.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "OV_RUN_SCRIPT" || name == "OV_CONFIG_HOME" ||
                name == "GDK_BACKEND" || name == "NO_AT_BRIDGE" || name == "GSETTINGS_BACKEND")
                continue;
            std::string kept(text);
            // The full stack walk the test process's leak check needs makes
            // every allocation of the program many times slower; the program
            // keeps the quick one.
            if (name == "ASAN_OPTIONS")
                for (size_t at; (at = kept.find("fast_unwind_on_malloc=0")) != std::string::npos;)
                    kept.replace(at, 23, "fast_unwind_on_malloc=1");
            environment.push_back(std::move(kept));
        }
        environment.push_back("DISPLAY=" + mDisplay);
        environment.push_back("OV_CONFIG_HOME=" + (mFolder / "config").string());
        environment.push_back("GDK_BACKEND=x11");
        // Without a bus of the test's own the bridge would look for the user's.
        if (!mWithAccessibilityBus) environment.push_back("NO_AT_BRIDGE=1");
        // The file chooser keeps its settings where no session bus is needed.
        environment.push_back("GSETTINGS_BACKEND=memory");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> words{path};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        mProgram = fork();
        if (mProgram == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        Watchdog::program = mProgram;
    }

    // Waits for the program to end; its exit code, none when it does not.
    std::optional<int> WaitForExit() {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(mProgram, &status, WNOHANG) == mProgram; });
        if (!ended) return std::nullopt;
        mProgram = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void StopProgram() {
        if (mProgram <= 0) return;
        kill(mProgram, SIGKILL);
        waitpid(mProgram, nullptr, 0);
        mProgram = 0;
        Watchdog::program = 0;
    }

    // A real program answers in real time: the test waits for what it looks for,
    // up to a generous limit of real time.
    template <class Condition>
    static bool WaitFor(Condition condition, std::chrono::seconds within = 60s) {
        const auto limit = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < limit) {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }

    std::string Tool(const std::string& command) const {
        // A tool that waits on the server (a --sync that never comes) fails the
        // test instead of hanging it.
        Watchdog::Doing(command);
        const std::string full = "DISPLAY=" + mDisplay + " timeout 20 " + command + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(full.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }

    // What the user did has reached the program and been drawn: xdotool's own
    // events are synchronous with the server, and the program draws within a
    // few frames.
    static void Settle() { std::this_thread::sleep_for(700ms); }

    ScreenPicture Screen() const {
        const std::string path = (mFolder / "screen.xwd").string();
        Tool("xwd -root -silent -out '" + path + "'");
        ScreenPicture picture;
        EXPECT_TRUE(ReadXwd(path, picture));
        return picture;
    }

    // A connection of the test's own to the server, the watchdog told what for.
    Display* OpenDisplay(const char* what) const {
        Watchdog::Doing(what);
        return XOpenDisplay(mDisplay.c_str());
    }

    // The close box: what the desktop sends the window (the program's main
    // window unless another is named) when the user clicks it.
    void PressCloseBox(unsigned long window = 0) const {
        SendAbout(window ? window : mWindow, "WM_PROTOCOLS", false, [](Display* display, long* data) {
            data[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            data[1] = CurrentTime;
        });
    }

    // A window's place on the screen, as the X server has it.
    struct Box {
        unsigned long window{0};
        int x{0}, y{0}, width{0}, height{0};
    };
    Box WindowBox(unsigned long window) const {
        Box box{window};
        Display* display = OpenDisplay("asking the server (WindowBox)");
        if (!display) return box;
        XWindowAttributes attributes{};
        Window child = 0;
        if (XGetWindowAttributes(display, window, &attributes)) {
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
            box.width = attributes.width;
            box.height = attributes.height;
        }
        XCloseDisplay(display);
        return box;
    }

    // The window covers the whole screen of the test's server.
    bool FillsTheScreen(const Box& box) const {
        Display* display = OpenDisplay("asking the server (FillsTheScreen)");
        if (!display) return false;
        const ::Screen* screen = DefaultScreenOfDisplay(display);
        const bool fills = box.x == 0 && box.y == 0 && box.width == WidthOfScreen(screen) &&
                           box.height == HeightOfScreen(screen);
        XCloseDisplay(display);
        return fills;
    }

    // A region of the screen once it has stopped changing: what a list shows
    // after it has been drawn in full.
    std::vector<uint32_t> SteadyRegion(int left, int top, int right, int bottom) const {
        std::vector<uint32_t> last = Screen().Region(left, top, right, bottom);
        WaitFor([&] {
            Settle();
            std::vector<uint32_t> now = Screen().Region(left, top, right, bottom);
            const bool same = now == last;
            last = std::move(now);
            return same;
        });
        return last;
    }

    // The pop-up windows shown now (menus): mapped windows the window manager
    // is told to leave alone.
    std::vector<Box> ShownPopups() const {
        std::vector<Box> popups;
        Display* display = OpenDisplay("asking the server (ShownPopups)");
        if (!display) return popups;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
                    a.width > 16 && a.height > 16)
                    popups.push_back({children[i], a.x, a.y, a.width, a.height});
            }
            XFree(children);
        }
        XCloseDisplay(display);
        return popups;
    }

    // The program's dialogs shown now: mapped top-level windows of the
    // dialog type.
    std::vector<Box> ShownDialogs() const {
        std::vector<Box> dialogs;
        Display* display = OpenDisplay("asking the server (ShownDialogs)");
        if (!display) return dialogs;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window manager puts each top-level window in a frame of its own:
        // the dialog is then a child of a child of the root.
        const auto look = [&](Window window) {
            XWindowAttributes a{};
            Window child = 0;
            int x = 0, y = 0;
            if (IsDialogWindow(display, window) && XGetWindowAttributes(display, window, &a) &&
                a.map_state == IsViewable && !a.override_redirect && a.width > 16 && a.height > 16 &&
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
                dialogs.push_back({window, x, y, a.width, a.height});
        };
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                look(children[i]);
                Window* inner = nullptr;
                unsigned innerCount = 0;
                if (mWithWindowManager && XQueryTree(display, children[i], &root, &parent, &inner, &innerCount)) {
                    for (unsigned j = 0; j < innerCount; ++j)
                        look(inner[j]);
                    if (inner) XFree(inner);
                }
            }
            XFree(children);
        }
        XCloseDisplay(display);
        return dialogs;
    }

    // A window the program told the desktop is a dialog (its window type).
    static bool IsDialogWindow(Display* display, Window window) {
        return IsWindowOfType(display, window, "_NET_WM_WINDOW_TYPE_DIALOG");
    }

    static bool IsWindowOfType(Display* display, Window window, const char* typeName) {
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom wanted = XInternAtom(display, typeName, False);
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, window, type, 0, 16, False, XA_ATOM, &actual, &format, &count, &after, &data) ==
                Success &&
            data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || atoms[i] == wanted;
            XFree(data);
        }
        return found;
    }

    // The one dialog shown, waited for; none (window 0) when it never came.
    Box WaitForDialog() const {
        std::vector<Box> dialogs;
        if (!WaitFor([&] { return (dialogs = ShownDialogs()).size() == 1; })) return Box{};
        return dialogs.front();
    }

    // A dialog shown that is none of those seen before, waited for and then
    // seen too; none (window 0) when none came.
    Box WaitForNewDialog(std::vector<unsigned long>& seen, std::chrono::seconds within = 60s) const {
        Box found;
        WaitFor([&] {
            for (const Box& box : ShownDialogs())
                if (std::find(seen.begin(), seen.end(), box.window) == seen.end()) {
                    found = box;
                    return true;
                }
            return false;
        }, within);
        if (found.window) seen.push_back(found.window);
        return found;
    }

    // A menu of the menu bar opened with a click; its pop-up, or none (window 0).
    // On a loaded machine xdotool's press and release can reach the server
    // far apart, and a menu held open that long closes on the release as
    // after a press-and-drag: a menu not shown is asked for again.
    Box OpenMenu(int x) const {
        std::vector<Box> popups;
        for (int attempt = 0; attempt < 3 && popups.empty(); ++attempt) {
            ClickIn(x, kMenuBarY);
            WaitFor([&] { return !(popups = ShownPopups()).empty(); }, 15s);
        }
        return popups.empty() ? Box{} : popups.front();
    }

    // An item of a menu of the bar chosen with the mouse (at a point of the
    // screen), and the dialog it opens, waited for and then seen; none
    // (window 0) when the menu or the dialog never showed.
    Box DialogFromMenu(int menuX, int itemX, int itemY, std::vector<unsigned long>& seen) const {
        if (!OpenMenu(menuX).window) return Box{};
        Settle();
        ClickAt(itemX, itemY);
        const Box dialog = WaitForNewDialog(seen);
        if (dialog.window) Settle();
        return dialog;
    }

    void ClickAt(int x, int y) const {
        Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // A click at a point of the main window's inside, where the window
    // manager put it (the screen's point without one).
    void ClickIn(int x, int y) const { ClickAt(mOriginX + x, mOriginY + y); }

    // After a sort: the next record's First Name takes "Sorted" before what it
    // holds, and the program is closed so that the file keeps it; the file is
    // then read to see which record came next.
    void MarkTheNextRecordAndClose() {
        KeysTo(mWindow, "ctrl+Down");
        Settle();
        ClickIn(kLastNameX, kFirstNameY);
        Settle();
        Tool("xdotool type --delay 30 Sorted");
        Tool("xdotool key Tab");
        Settle();
        PressCloseBox();
        ASSERT_TRUE(WaitForExit().has_value());
    }

    // Keys for a window: the keyboard is given to it first (there is no window
    // manager to give it).
    void KeysTo(unsigned long window, const std::string& keys) const {
        Tool("xdotool windowfocus " + std::to_string(window));
        Tool("xdotool key --delay 40 " + keys);
    }

    // The name of the pointer shape the server shows now, as the cursor theme
    // named it ("default", "text", ...); empty for an unnamed one.
    std::string PointerShape() const {
        std::string name;
        Display* display = OpenDisplay("asking the server (PointerShape)");
        if (!display) return name;
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            if (image->name) name = image->name;
            XFree(image);
        }
        XCloseDisplay(display);
        return name;
    }

    // Plays a run script headless as ./run.sh plays it, from the test's
    // folder (its pictures go to build/ there), on a copy of the sample
    // beside the program; true when the run ended well. What it printed is
    // in HeadlessOutput().
    bool PlayHeadless(const fs::path& script) {
        Watchdog::Doing("playing " + script.filename().string() + " headless");
        fs::create_directories(mFolder / "build");
        MarkFirstStartDone((mFolder / "headless-config").string());
        const std::string output = (mFolder / "headless.txt").string();
        const std::string folder = mFolder.string();
        const std::string path = (mFolder / "program" / "orvel").string();
        // Made before the fork, as the program's own environment is.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            const std::string_view name = text.substr(0, text.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "OV_RUN_SCRIPT" &&
                name != "OV_CONFIG_HOME")
                environment.emplace_back(text);
        }
        environment.push_back("OV_RUN_SCRIPT=" + script.string());
        environment.push_back("OV_CONFIG_HOME=" + (mFolder / "headless-config").string());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        const pid_t headless = fork();
        if (headless == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(126);
            execve(path.c_str(), argv, envp.data());
            _exit(127);
        }
        int status = 0;
        return headless > 0 && waitpid(headless, &status, 0) == headless && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    std::string HeadlessOutput() const { return FileText(mFolder / "headless.txt"); }

    std::string Output() const { return FileText(mFolder / "output.txt"); }
    std::string Errors() const { return FileText(mFolder / "errors.txt"); }

    static std::string FileText(const fs::path& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path mFolder;
    std::string mDisplay;
    std::string mSolution;
    pid_t mServer{0};
    pid_t mProgram{0};
    // The program may find the desktop's accessibility bus (a test started one).
    bool mWithAccessibilityBus{false};
    // Set before SetUp (DesktopUnderWindowManager): the server runs openbox.
    bool mWithWindowManager{false};
    pid_t mWindowManager{0};
    // Where the main window's inside lies on the screen: (0, 0) without a
    // window manager, below the title bar with one.
    int mOriginX{0}, mOriginY{0};
    unsigned long mWindow{0};
};

// The same front on a desktop with a window manager (openbox): decorations,
// focus given on a click, and the window's state kept by the manager.
class DesktopUnderWindowManager : public DesktopFront {
protected:
    DesktopUnderWindowManager() { mWithWindowManager = true; }
};


} // namespace desktop_test
