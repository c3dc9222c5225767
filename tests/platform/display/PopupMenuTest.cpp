// A pop-up menu on a real desktop (an X server of the test's own): the program
// goes on while it is open, and the window it is for going away closes it.

#include "XServerForTest.h"

#include "display/DesktopDisplay.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"
#include "win/WinUser.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string sDisplay;
int sShownWhileOpen = -1;
bool sTimerRan = false;

// The owner of the menu: its timer, due while the menu is open, destroys it.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        sTimerRan = true;
        sShownWhileOpen = XServerForTest::ShownPopups(sDisplay);
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs in a child process of its own: the toolkit, once started, stays for the
// process's life. Its exit code says how far it got.
[[noreturn]] void DestroyTheOwnerWhileItsMenuIsOpen() {
    const auto fail = [](int code, const char* why) {
        std::fprintf(stderr, "%s\n", why);
        std::_Exit(code);
    };
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) fail(2, error.c_str());
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = u"PopupOwner";
    RegisterClassExW(&windowClass);
    HWND owner = CreateWindowExW(0, u"PopupOwner", u"Owner", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!owner) fail(3, "the owner was not made");
    ShowWindow(owner, SW_SHOW);
    // Until the desktop has shown it.
    Win::IDisplay* display = Win::GetDisplay();
    for (int i = 0; i < 20; ++i)
        display->Wait(20);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, u"&First");
    AppendMenuW(menu, MF_STRING, 102, u"&Second");
    SetTimer(owner, 1, 300, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!sTimerRan) fail(4, "the owner's timer did not fire while its menu was open");
    if (sShownWhileOpen != 1) fail(5, "the menu was not shown while open");
    if (chosen != 0) fail(6, "a command was returned for a menu closed unchosen");
    if (IsWindow(owner)) fail(7, "the owner is still there");
    if (waited > std::chrono::seconds(20)) fail(8, "the menu stayed open long after its owner went");
    // The menu's window is gone from the screen.
    for (int i = 0; i < 100 && XServerForTest::ShownPopups(sDisplay) != 0; ++i)
        display->Wait(20);
    if (XServerForTest::ShownPopups(sDisplay) != 0) fail(9, "the menu is still on the screen");
    std::_Exit(0);
}

TEST(DesktopPopupMenu, TheOwnerDestroyedWhileItsMenuIsOpenClosesTheMenu) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(DestroyTheOwnerWhileItsMenuIsOpen(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

} // namespace
