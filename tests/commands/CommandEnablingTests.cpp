#include "DocWindowFixture.h"

#include "app/AppUIState.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/WindowMenu.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/ActiveObjectBase.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxCmdTarget.h"

#include <functional>

namespace {

// Runs a nested query from inside the outer query's rule.
class NestingCmdUI : public CCmdUI {
public:
    std::function<void()> onEnable;
    void Enable(BOOL on) override {
        if (onEnable) onEnable();
        CCmdUI::Enable(on);
    }
};

class CommandEnablingTest : public DocWindowFixture {};

} // namespace

TEST_F(CommandEnablingTest, RuleFamiliesFollowModeScriptAndKind) {
    struct State {
        const char* name;
        int32_t mode;
        bool scriptRuns;
        bool paused;
        bool hidden; // no document window in front
    };
    struct Case {
        uint32_t command;
        bool forScript;
        // Expected in: browse, find, layout, script runs, paused, no window in front.
        bool expected[6];
    };
    const State states[] = {
        {"browse", 0, false, false, false}, {"find", 1, false, false, false},
        {"layout", 2, false, false, false}, {"script runs", 0, true, false, false},
        {"paused", 0, false, true, false},  {"hidden", 0, false, false, true},
    };
    const Case cases[] = {
        {49153, false, {true, true, true, false, false, true}},     // preferences
        {49155, false, {true, true, true, false, true, false}},     // browse mode
        {49155, true, {true, true, true, true, true, false}},       // browse mode for a script
        {49156, false, {false, false, false, false, false, false}}, // layout mode: never
        {49296, false, {true, false, false, false, true, false}},   // go to record: browse or preview
        {50227, false, {false, true, false, false, false, false}},   // go to request: find
        {51285, false, {false, false, true, false, false, false}},   // go to layout record: layout
        {49289, false, {true, true, true, true, true, true}},       // always
        {49325, false, {false, false, false, false, false, false}}, // never
        {57648, false, {true, true, true, false, false, false}},    // new window
        {50269, false, {true, true, true, false, false, false}},    // hide window
        {53200, false, {true, true, true, false, true, false}},     // a custom menu item
        {0x8005, false, {true, true, true, false, true, false}},    // Scripts menu item
        {0xFF01, false, {true, true, true, false, false, true}},    // a window-list entry
    };
    for (size_t s = 0; s < std::size(states); ++s) {
        const State& st = states[s];
        ASSERT_FALSE(window->SetUserMode(st.mode).IsError()) << st.name;
        runtime->SetRunning(st.scriptRuns);
        runtime->SetPaused(st.paused);
        if (st.hidden) window->HideWindow();
        for (const Case& c : cases) {
            EXPECT_EQ(IsCommandEnabled(nullptr, c.command, c.forScript), c.expected[s])
                << st.name << " " << c.command;
        }
        if (st.hidden) window->ShowWindow();
        runtime->SetRunning(false);
        runtime->SetPaused(false);
    }
}

TEST_F(CommandEnablingTest, ModeCommandsCarryTheRadioMarkOfTheCurrentMode) {
    for (int32_t mode : {0, 1, 2}) {
        ASSERT_FALSE(window->SetUserMode(mode).IsError());
        for (uint32_t command : {49155u, 49156u, 49158u}) {
            CCmdUI ui;
            ui.m_nID = command;
            UpdateCommandUI(window, &ui, 0);
            const bool marked = (command == 49155 && mode == 0) || (command == 49158 && mode == 1) ||
                                (command == 49156 && mode == 2);
            EXPECT_EQ(ui.m_nCheck != 0, marked) << mode << " " << command;
            if (command == 49156) {
                EXPECT_FALSE(ui.m_bEnabled);
            }
        }
    }
}

TEST_F(CommandEnablingTest, UndoAndRedoItemsNameTheOperation) {
    const auto text = [](int n) { return XGetResString(329, n); };
    const auto joined = [&](int verb, int operation) { return text(verb) + u" " + text(operation + 2201); };
    struct Case {
        int32_t undo, redo;
        uint32_t command;
        Quarn::unistring expected;
    };
    const Case cases[] = {
        {-1, -1, 57643, text(2200)},     {3, -1, 57643, joined(2198, 3)}, {3, 5, 57643, joined(2199, 5)},
        {-1, -1, 49320, text(2200)},     {4, -1, 49320, joined(2198, 4)}, {-1, -1, 49321, text(2201)},
        {-1, 2, 49321, joined(2199, 2)},
    };
    for (const Case& c : cases) {
        window->SetUndoState(c.undo, c.redo);
        EXPECT_EQ(GetUndoRedoText(c.command, window, true), c.expected) << c.command;
    }
    EXPECT_EQ(GetUndoRedoText(57643, nullptr, true), text(2198));
    EXPECT_EQ(GetUndoRedoText(57643, nullptr, false), text(2200));
    EXPECT_EQ(GetUndoRedoText(49321, nullptr, true), text(2199));

    // The menu item takes the text with its state.
    window->SetUndoState(3, -1);
    CCmdUI ui;
    ui.m_nID = 49320;
    UpdateCommandUI(window, &ui, 0);
    EXPECT_TRUE(ui.m_bEnabled);
    EXPECT_EQ(Quarn::unistring(ui.m_strText), joined(2198, 3));
    window->SetUndoState(-1, -1);
}

TEST_F(CommandEnablingTest, ANestedQueryChangesNothingOfTheOuterOne) {
    ASSERT_TRUE(IsCommandEnabled(nullptr, 49159, false));
    ASSERT_EQ(GetFrontWindowKind(), kDocumentFront);
    ASSERT_TRUE(IsMenuContext());

    NestingCmdUI outer;
    outer.m_nID = 49159;
    uint8_t kindInRule = 0;
    bool contextInRule = false;
    bool nestedEnabled = true;
    outer.onEnable = [&] {
        window->HideWindow(); // a nested query would now see no document window
        CCmdUI nested;
        nested.m_nID = 49159;
        nested.m_bEnabled = FALSE;
        UpdateCommandUI(nullptr, &nested, 1);
        nestedEnabled = nested.m_bEnabled;
        nested.m_bEnableChanged = FALSE;
        kindInRule = GetFrontWindowKind();
        contextInRule = IsMenuContext();
        window->ShowWindow();
    };
    UpdateCommandUI(window, &outer, 0);
    EXPECT_FALSE(nestedEnabled); // the nested item was left as it was
    EXPECT_EQ(kindInRule, kDocumentFront);
    EXPECT_TRUE(contextInRule);
    EXPECT_TRUE(outer.m_bEnabled);
}

TEST_F(CommandEnablingTest, AKindChangeAsksForAMenuBarRebuild) {
    IsCommandEnabled(nullptr, 49159, false);
    ClearPendingWork(kPendingMenuBarRefresh);
    IsCommandEnabled(nullptr, 49159, false);
    EXPECT_FALSE(HasPendingWork(kPendingMenuBarRefresh));
    window->HideWindow();
    IsCommandEnabled(nullptr, 49159, false);
    EXPECT_TRUE(HasPendingWork(kPendingMenuBarRefresh));
    window->ShowWindow();
}

TEST_F(CommandEnablingTest, TheArrangeItemsNeedAnEditableTextField) {
    for (uint32_t command : {51209u, 51210u})
        EXPECT_FALSE(IsCommandEnabled(window, command, false)) << command;
    Quarn::ActiveObjectBase* active = window->GetActiveObject();
    ASSERT_NE(active, nullptr);
    ASSERT_FALSE(active->Enter(1, Quarn::KTSerialKey<9>(uint64_t{1})).IsError());
    window->SetFlag(0x2, true);
    for (uint32_t command : {51209u, 51210u}) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(window, &ui, 0);
        EXPECT_TRUE(ui.m_bEnabled) << command;
        EXPECT_EQ(ui.m_nCheck, command == 51210 ? 1 : 0);
    }
    window->SetFlag(0x2, false);
    active->Exit(false);
}
