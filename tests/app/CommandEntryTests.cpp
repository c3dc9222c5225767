#include "AppFixture.h"

#include "app/CloseAndQuit.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"

#include <span>

namespace {

// The command blocks of 256 ids that have a command and an update entry, in table order.
constexpr UINT kIndexedBlocks[] = {0x8000, 0x8700, 0xA300, 0x8100, 0x8500, 0x8600, 0x8900, 0x8400,
                                   0xA200, 0xA100, 0xA000, 0xA400, 0x8800, 0x8A00, 0x8B00, 0x8D00,
                                   0x8C00, 0x8E00, 0x8F00, 0x9000, 0x9100, 0x9200, 0x9300, 0x9400,
                                   0x9500, 0x9600, 0x9700, 0x9800, 0x9C00};

} // namespace

TEST(CommandEntry, TheApplicationMapHoldsItsEntriesInTableOrder) {
    struct Expected {
        int code;
        UINT first, last;
    };
    std::vector<Expected> expected = {
        {CN_COMMAND, 0xC000, 0xEFFF},
        {CN_COMMAND, 0xFF00, 0xFFFF},
        {CN_UPDATE_COMMAND_UI, 0xC000, 0xEFFF},
        {CN_UPDATE_COMMAND_UI, 0xFF00, 0xFFFF},
    };
    for (UINT block : kIndexedBlocks) {
        expected.push_back({CN_COMMAND, block, block + 0xFF});
        expected.push_back({CN_UPDATE_COMMAND_UI, block, block + 0xFF});
    }
    expected.push_back({CN_COMMAND, 0x8200, 0x82FF});
    expected.push_back({CN_COMMAND, 0xB400, 0xBBFF});
    expected.push_back({CN_UPDATE_COMMAND_UI, 0xB400, 0xBBFF});

    const AFX_MSGMAP* map = COVProApp::GetThisMessageMap();
    EXPECT_EQ(map->pBaseMap, XApp::GetThisMessageMap());
    size_t n = 0;
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e, ++n) {
        ASSERT_LT(n, expected.size());
        EXPECT_EQ(e->nMessage, static_cast<UINT>(WM_COMMAND)) << n;
        EXPECT_EQ(e->nCode, expected[n].code) << n;
        EXPECT_EQ(e->nID, expected[n].first) << n;
        EXPECT_EQ(e->nLastID, expected[n].last) << n;
    }
    EXPECT_EQ(n, 65u);
}

TEST_F(AppFixture, EveryCommandNumberReachesTheControllerAsTheMapSays) {
    StartProgram();
    // None of these commands is built yet: one the map routes reaches the
    // controller and is refused with a beep; one it does not route is not handled.
    // Routed: fixed numbers, the framework's help (the program's Help command)
    // and items of the indexed blocks.
    constexpr UINT kRouted[] = {0xC000, 0xC43C, 0xEFFF, 57666,  57669,  57670,  57671, 0x8100,
                                0x81FF, 0x8205, 0x9810, 0xA4FF, 0x8200, 0xB500, 0xBBFF};
    // Not routed: the framework's window arrangement, numbers without an entry,
    // and a window-list item with no such window.
    constexpr UINT kNotRouted[] = {57649, 57652, 0x8300, 0x9900, 0x9D00, 0xA500, 0xB3FF, 0xBC00, 0xFF00};
    for (bool routed : {true, false}) {
        for (UINT id : routed ? std::span<const UINT>(kRouted) : std::span<const UINT>(kNotRouted)) {
            const int beeps = XSound::GetBeepCount();
            EXPECT_EQ(bool(mApp->OnCmdMsg(id, CN_COMMAND, nullptr)), routed) << std::hex << id;
            EXPECT_EQ(XSound::GetBeepCount() - beeps, routed ? 1 : 0) << std::hex << id;
        }
    }
}

TEST_F(AppFixture, ItemsOfTheBlockWithoutUpdateEntryStayEnabled) {
    StartProgram();
    for (UINT id : {0x8200u, 0x82FFu}) {
        CCmdUI item;
        item.m_nID = id;
        EXPECT_FALSE(item.DoUpdate(mApp.get(), TRUE));
        EXPECT_TRUE(item.m_bEnabled) << std::hex << id;
    }
    CCmdUI unrouted;
    unrouted.m_nID = 0x8300;
    unrouted.DoUpdate(mApp.get(), TRUE);
    EXPECT_FALSE(unrouted.m_bEnabled);
}

TEST_F(AppFixture, CommandsWhileAMouseButtonIsHeldAreDroppedUnlessAScriptRuns) {
    StartProgram();
    Testing::KeyState::SetDown(VK_LBUTTON);

    const int beeps = XSound::GetBeepCount();
    EXPECT_TRUE(mApp->OnCmdMsg(0xC000, CN_COMMAND, nullptr));
    EXPECT_TRUE(mApp->OnCmdMsg(57665, CN_COMMAND, nullptr));
    EXPECT_EQ(XSound::GetBeepCount(), beeps); // the command never reached the controller
    EXPECT_NE(AfxGetMainWnd(), nullptr);      // the exit was dropped too

    GetScriptRuntime()->SetRunning(true);
    EXPECT_TRUE(mApp->OnCmdMsg(0xC000, CN_COMMAND, nullptr));
    EXPECT_EQ(XSound::GetBeepCount(), beeps + 1); // it did, and was refused as not built
    EXPECT_TRUE(mApp->OnCmdMsg(57665, CN_COMMAND, nullptr));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    GetScriptRuntime()->SetRunning(false);
}
