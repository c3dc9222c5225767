// Kiosk mode: a file whose options ask for it takes the screen for its window,
// without the frame's frame, menu bar and status bar; the leave key gives
// everything back whatever the windows do, and the file does not take the
// screen again until it is opened anew. samples/runs/kiosk.txt plays it as a
// user does and its pictures are read.
#include "AppFixture.h"

#include "app/COVMainFrame.h"
#include "app/KioskMode.h"
#include "commands/MenuBar.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/HostState.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"
#include "win/WinMenu.h"

#include <vector>

namespace {

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(AppFixture, AFileThatAsksForKioskModeTakesTheScreenUntilTheLeaveKey) {
    PlaceSolution();
    StartProgram();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    auto* frame = dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    const HWND main = frame->GetSafeHwnd();
    const RECT frameBefore = WindowRect(main);
    const RECT windowBefore = WindowRect(window->GetPlatformWindow());
    const HMENU menu = GetMenu(main);
    ASSERT_NE(menu, nullptr);

    // A file that does not ask leaves the program as it is.
    UpdateKioskMode(nullptr);
    EXPECT_FALSE(IsKioskModeOn());

    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::OVFileUser::FileOptions options = file.GetFileOptions();
    options.flags |= Quarn::OVFileUser::kKioskModePossible;
    ASSERT_FALSE(file.SetFileOptions(options).IsError());
    SetPendingWork(kPendingKioskCheck);
    UpdateKioskMode(nullptr);
    ASSERT_TRUE(IsKioskModeOn());
    EXPECT_FALSE(HasPendingWork(kPendingKioskCheck));
    const RECT screen{0, 0, Testing::Screen::GetWidth(), Testing::Screen::GetHeight()};
    EXPECT_TRUE(SameRect(WindowRect(main), screen));
    EXPECT_EQ(GetWindowLongPtrW(main, GWL_STYLE) & LONG_PTR(WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(GetMenu(main), nullptr);
    if (CStatusBar* bar = frame->GetStatusBar()) { EXPECT_FALSE(IsWindowVisible(bar->GetSafeHwnd())); }
    EXPECT_TRUE(window->IsKioskWindow());
    EXPECT_FALSE(window->IsStatusAreaVisible());
    EXPECT_TRUE(SameRect(WindowRect(window->GetPlatformWindow()), screen)) << "the window fills the screen";

    // Refreshing the menu bar does not bring it back while the mode is on.
    RefreshMenuBar(nullptr, 0);
    EXPECT_EQ(GetMenu(main), nullptr);

    // Only Escape with Control and Shift leaves, and before any window sees it.
    struct Case {
        std::vector<int> held;
        bool leaves;
    };
    const Case cases[] = {{{}, false}, {{VK_CONTROL}, false}, {{VK_SHIFT}, false}, {{VK_CONTROL, VK_SHIFT}, true}};
    for (const Case& c : cases) {
        for (int key : c.held)
            Testing::KeyState::SetDown(key, true);
        MSG message{window->GetPlatformWindow(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
        EXPECT_EQ(mApp->PreTranslateMessage(&message) != FALSE, c.leaves) << c.held.size() << " held";
        Testing::KeyState::Reset();
        EXPECT_EQ(IsKioskModeOn(), !c.leaves);
    }
    EXPECT_TRUE(SameRect(WindowRect(main), frameBefore));
    EXPECT_NE(GetWindowLongPtrW(main, GWL_STYLE) & LONG_PTR(WS_CAPTION), 0);
    EXPECT_EQ(GetMenu(main), menu);
    EXPECT_FALSE(window->IsKioskWindow());
    EXPECT_TRUE(SameRect(WindowRect(window->GetPlatformWindow()), windowBefore)) << "the window is back in place";

    // The file left does not take the screen again while it stays open.
    SetPendingWork(kPendingKioskCheck);
    UpdateKioskMode(nullptr);
    EXPECT_FALSE(IsKioskModeOn());
    EndProgram();
}

class KioskRun : public SampleRunFixture {};

// samples/runs/kiosk.txt: the window over the whole screen, then back in its
// frame once the leave key was pressed.
TEST_F(KioskRun, TheWindowCoversTheScreenAndTheLeaveKeyGivesItsFrameBack) {
    ASSERT_EQ(Play("kiosk.txt"), 0);
    const IImage::Ptr kiosk = Picture("kiosk.png");
    const IImage::Ptr left = Picture("kiosk-left.png");
    ASSERT_TRUE(kiosk && left);
    EXPECT_EQ(kiosk->GetWidth(), Testing::Screen::GetWidth());
    EXPECT_EQ(kiosk->GetHeight(), Testing::Screen::GetHeight());
    EXPECT_LT(left->GetWidth(), kiosk->GetWidth());
    EXPECT_LT(left->GetHeight(), kiosk->GetHeight());
    // The status bar's zoom and mode at the bottom left show only out of kiosk mode.
    const auto darkPixels = [](const IImage& image) {
        int dark = 0;
        for (int y = image.GetHeight() - 18; y < image.GetHeight(); ++y)
            for (int x = 20; x < 200; ++x) {
                const uint32_t p = image.GetPixel(x, y);
                dark += int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 100 ? 1 : 0;
            }
        return dark;
    };
    EXPECT_EQ(darkPixels(*kiosk), 0);
    EXPECT_GT(darkPixels(*left), 20);
}

} // namespace
