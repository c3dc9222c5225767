// The icons a window is given (WM_SETICON) on a real desktop (an X server of
// the test's own): the desktop window shows its own, else those of the
// document in front inside it, and follows them as they change.

#include "XServerForTest.h"

#include "display/DesktopDisplay.h"
#include "win/WinDisplay.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"
#include "win/WinUser.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string sIconDisplay;
HWND sFront = nullptr; // the document the client answers as active

constexpr UINT kMDIGetActive = 0x0229;

// An MDI client as the frame's own answers which document is in front.
LRESULT IconClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMDIGetActive) return reinterpret_cast<LRESULT>(sFront);
    return DefWindowProcW(window, message, wParam, lParam);
}

// A square picture of one opaque colour (0xRRGGBB), as a 32-bit DIB section.
HBITMAP Square(int side, uint32_t rgb) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return nullptr;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < side * side; ++i)
        pixels[i] = 0xFF000000u | rgb;
    return bitmap;
}

// The sizes and the colours of the icons the desktop shows for the window:
// "16x16:ff00ff00 32x32:ffff0000", or "" with none.
std::string ShownIcons(const std::string& title) {
    const std::vector<uint32_t> data = XServerForTest::IconOfWindow(sIconDisplay, title);
    std::string shown;
    for (size_t at = 0; at + 2 < data.size();) {
        const uint32_t width = data[at], height = data[at + 1];
        if (width == 0 || height == 0 || at + 2 + size_t(width) * height > data.size()) return "bad icon data";
        char one[48];
        std::snprintf(one, sizeof one, "%s%ux%u:%08x", shown.empty() ? "" : " ", width, height, data[at + 2]);
        shown += one;
        at += 2 + size_t(width) * height;
    }
    return shown;
}

void PumpIconEvents(Win::IDisplay* display, int times = 10) {
    for (int i = 0; i < times; ++i)
        display->Wait(20);
}

// Runs in a child process of its own: the toolkit, once started, stays for the
// process's life. Its exit code says how far it got.
[[noreturn]] void GiveIconsToAWindowAndToADocumentInIt() {
    const auto fail = [](int code, const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(code);
    };
    const auto expect = [&](int code, const std::string& title, const std::string& wanted) {
        std::string shown;
        for (int i = 0; i < 50 && (shown = ShownIcons(title)) != wanted; ++i)
            PumpIconEvents(Win::GetDisplay(), 1);
        if (shown != wanted) fail(code, title + " shows \"" + shown + "\", not \"" + wanted + "\"");
    };
    setenv("DISPLAY", sIconDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) fail(2, error);
    WNDCLASSEXW plain{};
    plain.cbSize = sizeof(plain);
    plain.lpfnWndProc = DefWindowProcW;
    plain.lpszClassName = u"IconWindow";
    RegisterClassExW(&plain);
    Win::IDisplay* display = Win::GetDisplay();

    // A window of its own: the desktop takes both its icons, and none again.
    HWND single = CreateWindowExW(0, u"IconWindow", u"Single", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ShowWindow(single, SW_SHOW);
    PumpIconEvents(display);
    expect(3, "Single", "");
    HBITMAP small = Square(16, 0x00FF00), big = Square(32, 0xFF0000);
    if (!small || !big) fail(4, "no pictures for the icons");
    SendMessageW(single, WM_SETICON, ICON_SMALL, LPARAM(small));
    SendMessageW(single, WM_SETICON, ICON_BIG, LPARAM(big));
    expect(5, "Single", "16x16:ff00ff00 32x32:ffff0000");
    SendMessageW(single, WM_SETICON, ICON_SMALL, 0);
    SendMessageW(single, WM_SETICON, ICON_BIG, 0);
    expect(6, "Single", "");

    // A main window with no icon of its own shows its front document's.
    HWND main = CreateWindowExW(0, u"IconWindow", u"Main", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    HWND client = CreateWindowExW(0, u"MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, main, nullptr,
                                  nullptr, nullptr);
    SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconClientProc));
    HWND first = CreateWindowExW(0, u"IconWindow", u"First", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, client, nullptr,
                                 nullptr, nullptr);
    HWND second = CreateWindowExW(0, u"IconWindow", u"Second", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, client,
                                  nullptr, nullptr, nullptr);
    if (!main || !client || !first || !second) fail(7, "the windows were not made");
    sFront = first;
    ShowWindow(main, SW_SHOW);
    PumpIconEvents(display);
    expect(8, "Main", "");
    SendMessageW(first, WM_SETICON, ICON_BIG, LPARAM(big));
    expect(9, "Main", "32x32:ffff0000");
    // The document behind changing its icon changes nothing shown.
    SendMessageW(second, WM_SETICON, ICON_SMALL, LPARAM(small));
    expect(10, "Main", "32x32:ffff0000");
    // The other document in front, the main window shows its icon once the
    // desktop looks at the window again (here: it is retitled).
    sFront = second;
    SetWindowTextW(main, u"Main again");
    expect(11, "Main again", "16x16:ff00ff00");
    std::_Exit(0);
}

TEST(DesktopWindowIcon, TheDesktopWindowShowsItsOwnIconsElseThoseOfTheDocumentInFront) {
    const pid_t server = XServerForTest::Start(sIconDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(GiveIconsToAWindowAndToADocumentInIt(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

} // namespace
