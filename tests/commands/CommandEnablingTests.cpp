#include "DocWindowFixture.h"

#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/WindowMenu.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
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

// An item is offered when its rule allows it and its handler is built: the
// rules' expectations below take effect as their handlers are built.
bool Offered(uint32_t command, bool byRule) {
    return byRule && IsCommandBuilt(MapCommandAlias(command));
}

// What the installed queries answer in the test that installs them.
bool sDictionaryAnswer = false;
bool sInspectorAnswer = false;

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
        {49156, false, {true, true, true, false, true, false}},     // layout mode, as its shortcut
        {49296, false, {true, false, false, false, true, false}},   // go to record: browse or preview
        {50227, false, {false, true, false, false, false, false}},  // go to request: find
        {51285, false, {false, false, true, false, false, false}},  // go to layout record: layout
        {49289, false, {true, true, true, true, true, true}},       // always
        {49325, false, {false, false, false, false, false, false}}, // never
        {57648, false, {true, true, true, false, false, false}},    // new window
        {50269, false, {true, true, true, false, false, false}},    // hide window
        {53200, false, {false, false, false, false, false, false}}, // a custom item, no custom bar in force
        {0x8005, false, {true, true, true, false, true, false}},    // Scripts menu item
        {0xFF01, false, {true, true, true, false, false, true}},    // a window-list entry
        {49173, false, {true, true, true, false, true, false}},     // show the status area
        {50166, false, {false, true, false, false, false, false}},  // find-mode status item
        {49167, false, {true, true, true, false, true, false}},     // spelling options
        // Find and replace reads only the window's access: the hidden window, still
        // the active one, answers for itself.
        {49273, false, {true, true, true, false, true, true}},
        // A record command: the engine agrees in browse mode only (find requests are not kept).
        {50157, false, {true, true, false, false, true, false}}, // new record; in find mode a new request
        {50164, false, {true, true, true, false, true, false}}, // show all records: any mode
        {50199, false, {true, true, false, false, true, false}}, // view as table: browse or find
        {49271, false, {true, true, true, false, false, true}},  // needs an open file
        {49332, false, {true, true, true, false, false, true}},  // an open-recent item
        {57665, false, {true, true, true, true, true, true}},    // exit
        {50200, false, {true, true, false, false, true, false}}, // ruler formats: not in layout mode
        {50294, false, {false, false, false, false, false, false}}, // table view's own: not outside it
        {0x8401,
         false,
         {true, false, true, false, false, false}}, // a table-view block item: not in find mode
        {51192, false, {false, false, true, false, false, false}}, // a layout view option
        {51164, false, {false, false, true, false, false, false}}, // a layout command
        {51324, false, {true, true, true, false, true, false}},    // a layout command of every mode
        {51240, false, {false, false, true, false, false, false}}, // a layout tool
    };
    for (size_t s = 0; s < std::size(states); ++s) {
        const State& st = states[s];
        ASSERT_FALSE(window->SetUserMode(st.mode).IsError()) << st.name;
        runtime->SetRunning(st.scriptRuns);
        runtime->SetPaused(st.paused);
        if (st.hidden) window->HideWindow();
        for (const Case& c : cases) {
            EXPECT_EQ(IsCommandEnabled(nullptr, c.command, c.forScript), Offered(c.command, c.expected[s]))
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
            EXPECT_EQ(bool(ui.m_bEnabled), Offered(command, true)) << command;
        }
    }
}

TEST_F(CommandEnablingTest, ViewStyleCommandsCarryTheRadioMarkOfTheWindowsViewStyle) {
    for (int32_t style : {0, 1, 2}) {
        ASSERT_FALSE(window->SetViewStyle(style).IsError());
        for (uint32_t command : {50197u, 50198u, 50199u}) {
            CCmdUI ui;
            ui.m_nID = command;
            UpdateCommandUI(window, &ui, 0);
            EXPECT_EQ(ui.m_nCheck != 0, int32_t(command - 50197) == style) << style << " " << command;
            EXPECT_TRUE(ui.m_bEnabled) << style << " " << command;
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
    EXPECT_EQ(bool(ui.m_bEnabled), Offered(49320, true));
    EXPECT_EQ(Quarn::unistring(ui.m_strText), joined(2198, 3));
    window->SetUndoState(-1, -1);
}

TEST_F(CommandEnablingTest, ANestedQueryChangesNothingOfTheOuterOne) {
    constexpr uint32_t kHideWindow = 50269;
    ASSERT_TRUE(IsCommandEnabled(nullptr, kHideWindow, false));
    ASSERT_EQ(GetFrontWindowKind(), kDocumentFront);
    ASSERT_TRUE(IsMenuContext());

    NestingCmdUI outer;
    outer.m_nID = kHideWindow;
    uint8_t kindInRule = 0;
    bool contextInRule = false;
    bool nestedEnabled = true;
    outer.onEnable = [&] {
        window->HideWindow(); // a nested query would now see no document window
        CCmdUI nested;
        nested.m_nID = kHideWindow;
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
        EXPECT_EQ(bool(ui.m_bEnabled), Offered(command, true)) << command;
        EXPECT_EQ(ui.m_nCheck, command == 51210 ? 1 : 0);
    }
    window->SetFlag(0x2, false);
    active->Exit(false);
}

TEST_F(CommandEnablingTest, AccessLevelsGateTheLayoutAndDataRules) {
    struct Case {
        uint32_t command;
        int32_t mode, layoutAccess, dataAccess;
        bool expected;
    };
    const Case cases[] = {
        {49273, 0, 3, 2, true},  {49273, 0, 3, 1, false},  // find and replace reads the data access
        {49273, 2, 2, 0, true},  {49273, 2, 1, 3, false},  // and in layout mode the layout access
        {50170, 0, 3, 3, true},  {50170, 0, 3, 2, false},  // import needs full data access
        {51164, 2, 3, 3, true},  {51164, 2, 2, 3, false},  // layout commands need full layout access
        {51163, 2, 2, 3, true},  {51163, 2, 1, 3, false},  //   or at least 2
        {51192, 2, 3, 3, true},  {51192, 2, 2, 3, false},  // view options
        {51282, 2, 3, 3, true},  {51282, 2, 2, 3, false},  // the format painter needs more than 2
        {0x9701, 0, 2, 3, true}, {0x9701, 0, 1, 3, false}, // block 0x9700 needs above 1
        {0x8401, 0, 0, 3, true}, {0x8401, 0, 1, 3, false}, // the table view refuses only access 1
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        window->GetLayout()->SetAccess(
            {Quarn::DBAccessLevel(c.layoutAccess), Quarn::DBAccessLevel(c.dataAccess)});
        EXPECT_EQ(IsCommandEnabled(window, c.command, false), Offered(c.command, c.expected))
            << c.command << " mode " << c.mode << " access " << c.layoutAccess << "/" << c.dataAccess;
    }
    window->GetLayout()->SetAccess({});
}

TEST_F(CommandEnablingTest, LayoutViewOptionsAreCheckedByTheirSetting) {
    ASSERT_FALSE(window->SetUserMode(2).IsError());
    struct Case {
        uint32_t command;
        std::function<void(bool)> set;
        bool checkedWhenSet;
    };
    const Case cases[] = {
        {51153, [&](bool on) { window->SetGridFlag(2, on); }, true},
        {51197, [&](bool on) { window->SetGridFlag(1, on); }, true},
        {51369, [&](bool on) { window->SetGuideFlag(4, on); }, true},
        {51192, [&](bool on) { window->SetFlag(2048, on); }, true},
        {51433, [&](bool on) { window->SetFlag(0x1000000, on); }, true},
        {51302, [&](bool on) { window->SetFlag(0x80000000, on); }, false}, // checked while clear
        {51321, [&](bool on) { window->SetFlag(0x8000, on); }, false},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            c.set(on);
            CCmdUI ui;
            ui.m_nID = c.command;
            UpdateCommandUI(window, &ui, 0);
            EXPECT_EQ(bool(ui.m_bEnabled), Offered(c.command, true)) << c.command;
            EXPECT_EQ(ui.m_nCheck != 0, on == c.checkedWhenSet) << c.command << " " << on;
        }
    }
}

TEST_F(CommandEnablingTest, RulesThatNeedAnotherPartOfTheProgramAskItsQueries) {
    EnablingQueries queries;
    queries.hasMainDictionary = [](Quarn::OVWindowModel&) { return sDictionaryAnswer; };
    queries.hasUserDictionary = [](Quarn::OVWindowModel&) { return sDictionaryAnswer; };
    queries.isInspectorVisible = [] { return sInspectorAnswer; };
    const EnablingQueries saved = GetEnablingQueries();
    SetEnablingQueries(queries);
    struct Case {
        uint32_t command;
        bool* answer;
    };
    const Case cases[] = {
        {49166, &sDictionaryAnswer}, {49164, &sDictionaryAnswer}, {51330, &sInspectorAnswer}};
    for (const Case& c : cases) {
        for (bool on : {false, true}) {
            *c.answer = on;
            EXPECT_EQ(IsCommandEnabled(window, c.command, false), Offered(c.command, on)) << c.command;
        }
    }
    SetEnablingQueries({});
    EXPECT_FALSE(IsCommandEnabled(window, 49166, false)); // nobody answers: disabled
    SetEnablingQueries(saved);
}

TEST_F(CommandEnablingTest, ImportAndExportFollowTheActiveObject) {
    Quarn::ActiveObjectBase* active = window->GetActiveObject();
    ASSERT_NE(active, nullptr);
    struct Case {
        int32_t kind;
        bool readOnly;
        bool insert, exportData, insertPicture, insertObject;
    };
    const Case cases[] = {
        {0, false, false, false, false, false}, {1, false, false, true, false, false},
        {2, false, true, true, true, false},    {2, true, false, true, false, false},
        {12, false, true, true, false, true},   {12, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        if (c.kind) {
            ASSERT_FALSE(active->Enter(c.kind, Quarn::KTSerialKey<9>(uint64_t{1})).IsError());
        }
        active->SetReadOnly(c.readOnly);
        EXPECT_EQ(IsCommandEnabled(window, 50216, false), Offered(50216, c.insert)) << c.kind << c.readOnly;
        EXPECT_EQ(IsCommandEnabled(window, 50217, false), Offered(50217, c.exportData))
            << c.kind << c.readOnly;
        EXPECT_EQ(IsCommandEnabled(window, 50257, false), Offered(50257, c.insertPicture))
            << c.kind << c.readOnly;
        EXPECT_EQ(IsCommandEnabled(window, 50301, false), Offered(50301, c.insertObject))
            << c.kind << c.readOnly;
        active->SetReadOnly(false);
        active->Exit(false);
    }
}
