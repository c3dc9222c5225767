/*
 * Checks that a root view built on an HWND takes its frame from the window's client area and that
 * areas marked dirty in the view tree arrive as the window's update rectangle. The fixture makes
 * one 300 by 200 window for each test, the test builds a root on it, and UpdateRect reads back
 * what has gathered there. The window system is global state, so it is reset before and after each
 * test.
 */
#include "viewkit/PlatformViewWin.h"
#include "ViewTestSupport.h"

#include "win/WinHost.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Quarn::CoordRect;

class PlatformViewWinTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Win::ResetWindowSystem();
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"OvViewHost";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
        mWindow = CreateWindowExW(0, u"OvViewHost", u"", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_TRUE(mWindow);
    }
    void TearDown() override {
        ViewTest::TearDown();
        Win::ResetWindowSystem();
    }

    // Reading does not validate the window, so areas from earlier steps of a test stay in the
    // result.
    RECT UpdateRect() const {
        RECT rect{};
        GetUpdateRect(mWindow, &rect, FALSE);
        return rect;
    }

    HWND mWindow{nullptr};
};

TEST_F(PlatformViewWinTest, RootTakesTheClientAreaAndItsInvalidationReachesTheWindow) {
    auto* root = new PlatformViewWin(mWindow);
    Viewkit::AutoReleaseView(root);
    EXPECT_EQ(root->GetHWND(), mWindow);
    EXPECT_TRUE(root->IsWindowRoot());
    EXPECT_EQ(root->GetFrame(), (CoordRect{0, 0, 300, 200}));
    EXPECT_FALSE(GetUpdateRect(mWindow, nullptr, FALSE));

    IView* child = MakeView({10, 20, 30, 40}, root);
    RECT rect = UpdateRect();
    EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
              (std::array<LONG, 4>{10, 20, 40, 60}));

    // Areas gather into one rectangle; a fraction of a unit is rounded out to whole pixels.
    root->NeedsDisplayInRect({100.5, 0.5, 10, 1});
    // The new area spans 100.5 to 110.5 across and 0.5 to 1.5 down, so it widens to 100..111 and
    // 0..2 before joining the child's 10, 20, 40, 60.
    rect = UpdateRect();
    EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
              (std::array<LONG, 4>{10, 0, 111, 60}));

    // A new window size and scale: the frame is the client area in view units,
    // and invalidation reaches the window in its pixels.
    MoveWindow(mWindow, 50, 60, 400, 300, FALSE);
    root->SetBackingScaleFactor(2);
    root->SizeToWindow();
    EXPECT_EQ(root->GetFrame(), (CoordRect{0, 0, 200, 150}));
    child->SetFrame({150, 100, 10, 10});
    rect = UpdateRect();
    // The child now ends at 160, 110 in view units, which is 320, 220 in pixels. Left and top
    // still hold older areas, so they are not compared.
    EXPECT_EQ((std::array{rect.right, rect.bottom}), (std::array<LONG, 2>{320, 220}));
}

TEST_F(PlatformViewWinTest, ADeadWindowLeavesAnEmptyRoot) {
    DestroyWindow(mWindow);
    auto* root = new PlatformViewWin(mWindow);
    Viewkit::AutoReleaseView(root);
    EXPECT_TRUE(root->GetFrame().IsEmpty());
    // Nothing is asserted here: the invalidation only has to return with no window behind it.
    MakeView({0, 0, 10, 10}, root)->NeedsDisplay();
}

} // namespace
