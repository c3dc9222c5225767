/*
 * Injects key states through the test harness and reads them back through GetKeyState and
 * GetAsyncKeyState. The fixture clears the shared key state around each test.
 */
#include "headless/HostState.h"
#include "win/WinKeyState.h"

#include <gtest/gtest.h>

namespace {

class WinKeyState : public ::testing::Test {
protected:
    void SetUp() override { Testing::KeyState::Reset(); }
    void TearDown() override { Testing::KeyState::Reset(); }
};

TEST_F(WinKeyState, ReportsInjectedKeysInWin32Form) {
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    Testing::KeyState::SetDown(0xA1); // right Shift
    Testing::KeyState::SetDown(VK_RBUTTON);
    // The high bit of the 16-bit result means held, which makes it negative; VK_SHIFT answers for
    // either Shift key.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);

    Testing::KeyState::SetToggled(VK_CAPITAL, true);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1); // on, not held
    EXPECT_EQ(GetAsyncKeyState(VK_CAPITAL), 0);
}

} // namespace
