// The document window's command handlers: the gates before their work, the
// keys and menu items that reach them, and the refusals an account sees.
#include "ClerkAccount.h"
#include "EntryFixture.h"

#include "app/COVProApp.h"
#include "commands/Accelerators.h"
#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "commands/DocWindowCommands.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "entry/ActiveObject.h"
#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XScrap.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::DBError;

// These are Windows virtual key codes, equal to VK_SHIFT, VK_CONTROL, VK_INSERT and VK_TAB, in the
// form the scripted key input takes. Letter keys need no constant, because their code is the
// capital letter itself.
constexpr uint32_t kShift = 0x10, kControl = 0x11, kInsert = 0x2D, kTab = 0x09;

/// What the edit executors were asked: 'x' cut, 'c' copy, 'v' paste, and
/// whether as text only.
struct EditCall {
    char what;
    // Stays false for a cut, whose executor is not told about text only.
    bool textOnly;
    // Lets a test compare the whole list of calls at once, which checks their number and order
    // along with their content.
    bool operator==(const EditCall&) const = default;
};
// Shared by the recorders, which capture nothing and so need a place outside themselves to write
// to. A test clears it before each case, and TearDown clears it again, so that no call is counted
// for the wrong case.
std::vector<EditCall> sEditCalls;

/// A window of the file outside the session's lists whose active object
/// answers what the test needs of it.
class StubActiveObject : public Quarn::ActiveObjectBase {
public:
    // The two errors answer two different ways out of the object: leave is what ExitNonDataEntry
    // returns, exit is what ExitObject returns. Keeping them apart lets a test fail one and pass
    // the other, and so tell which of them a handler asked.
    StubActiveObject(Quarn::OVWindowModel& window, DBError leave, DBError exit)
        : ActiveObjectBase(window), mLeave(leave), mExit(exit) {}
    DBError ExitNonDataEntry() override { return mLeave; }
    // Gives the same answer whatever the argument is, so a test does not depend on how the handler
    // asks to leave.
    DBError ExitObject(bool) override { return mExit; }

private:
    DBError mLeave;
    DBError mExit;
};

// Borrows the file user and layout key of a real window, so a handler given this one works on the
// same open file, while its active object is the stub above. The real window must outlive it, and
// the program must have been started before one is built.
class StubWindow : public Quarn::OVWindowModel {
public:
    // The owner defaults to data entry, an ordinary field being edited. The undo test passes the
    // table view's owner instead, to stand for a column title being edited.
    StubWindow(Quarn::OVWindowModel& like, DBError leave, DBError exit,
               int32_t owner = Quarn::ActiveObjectBase::kDataEntryOwner)
        : OVWindowModel(like.GetFileUser(), like.GetLayoutKey(), nullptr, nullptr, 0x7777),
          mActive(std::make_unique<StubActiveObject>(*this, leave, exit)) {
        (void)mActive->Enter(Quarn::ActiveObjectBase::kTextKind, Quarn::KTSerialKey<9>(uint64_t{1}));
        mActive->SetOwner(owner);
    }
    // The caller gets a plain pointer; the object still belongs to this window and goes away with
    // it.
    Quarn::ActiveObjectBase* GetActiveObject() const override { return mActive.get(); }

private:
    std::unique_ptr<StubActiveObject> mActive;
};

// Fixture for tests that change state outside themselves: the edit executors, the keys held down
// and the script step in progress. A test may leave these changed, as TearDown puts them back.
// Other global settings, such as the enabling queries or the app's ban on new databases, are not
// covered and must be restored by the test that sets them.
class DocWindowCommandTest : public EntryFixture {
protected:
    // Undoes what the tests of this class change before the base fixture takes down its own part,
    // so that the next test starts with the default executors, no keys held and no script step.
    void TearDown() override {
        SetEditCommandExecutors(GetDefaultEditCommandExecutors());
        sEditCalls.clear();
        Testing::KeyState::Reset();
        // There may be no runtime, and then there is no step to clear. Otherwise both the running
        // state and the step's flags are reset, since a leftover flag such as kPasteTextOnly would
        // change how a later paste behaves.
        if (ScriptRuntime* runtime = GetScriptRuntime()) {
            runtime->SetRunning(false);
            runtime->SetCurrentStep(0, 0);
        }
        EntryFixture::TearDown();
    }

    // Replaces cut, copy and paste, in that order, with recorders that note the call and report
    // success. The field's text and the clipboard are not touched by them, so a test sees what the
    // handler decided and not what the edit did.
    static void RecordEdits() {
        SetEditCommandExecutors({
            [](Quarn::OVWindowModel&) {
                sEditCalls.push_back({'x', false});
                return DBError();
            },
            [](Quarn::OVWindowModel&, bool textOnly) {
                sEditCalls.push_back({'c', textOnly});
                return DBError();
            },
            [](Quarn::OVWindowModel&, bool textOnly) {
                sEditCalls.push_back({'v', textOnly});
                return DBError();
            },
        });
    }

    // Counts what has been shown since the transcript was last reset. Tests that show more than
    // one thing take the count beforehand and compare the difference.
    static size_t Shown() { return Testing::ScriptedUser::GetTranscript().size(); }

    // Enters the field through the window, without mouse input, so the window need not be shown
    // first. A failed ASSERT here returns from this helper and not from the test that called it,
    // which then goes on without the field entered.
    void EnterFirstName() {
        const Quarn::LayoutObject* first = Field(u"First Name");
        ASSERT_NE(first, nullptr);
        ASSERT_FALSE(Window()->GotoObject(first->GetKey()).IsError());
    }
};

} // namespace

// Checks the textOnly flag that reaches the executors by two roads: real key presses through the
// shortcuts, and commands run directly with keys marked as held or a script step in progress.
TEST_F(DocWindowCommandTest, PasteAndCopyTakeStyleUnlessShiftOrTheStepSaysTextOnly) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*Field(u"First Name"));
    // Cut and copy are offered for a selection, paste for text on the clipboard.
    XScrap::ClearScrap();
    XScrap::PutText(u"pasted");
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('A', 0, {kControl}));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    // Installed after the click and Ctrl+A have played. From here on no cut or paste alters the
    // text, so the one selection made above serves all the cases that follow.
    RecordEdits();

    // Keys as the user presses them, through the main window's shortcuts.
    struct KeyCase {
        const char* what;
        uint32_t key;
        std::vector<uint32_t> held;
        EditCall call;
    };
    // Shift alone does not settle the matter. In Shift+Insert it is part of the paste shortcut
    // itself, so the style is kept; added to Ctrl+V, which pastes without it, it asks for text
    // only.
    const KeyCase keys[] = {
        {"Shift+Insert pastes with style", kInsert, {kShift}, {'v', false}},
        {"Shift+Ctrl+V pastes text only", 'V', {kShift, kControl}, {'v', true}},
        {"Ctrl+V pastes with style", 'V', {kControl}, {'v', false}},
        {"Ctrl+Insert copies with style", kInsert, {kControl}, {'c', false}},
        {"Ctrl+X cuts", 'X', {kControl}, {'x', false}},
    };
    for (const KeyCase& c : keys) {
        sEditCalls.clear();
        Testing::ScriptedUser::QueueInput(Testing::Input::Key(c.key, 0, c.held));
        PlayUser();
        // Comparing with a list of one call also fails when the key did nothing or ran its command
        // twice.
        EXPECT_EQ(sEditCalls, std::vector<EditCall>{c.call}) << c.what;
    }

    // Commands as menus and scripts issue them, with the keys held then.
    struct CommandCase {
        const char* what;
        uint32_t command;
        std::vector<int> held;
        // Zero means that no script step is running and the keys alone decide.
        uint32_t stepFlags;
        EditCall call;
    };
    // Insert held with Shift turns a paste back to one with style, as those two keys are the paste
    // shortcut. It does not do so for a copy, which stays text only with both held. Cut has no
    // text-only form, so Shift changes nothing there.
    const CommandCase commands[] = {
        {"Paste with Shift", 57637, {VK_SHIFT}, 0, {'v', true}},
        {"Paste with Shift and Insert", 57637, {VK_SHIFT, VK_INSERT}, 0, {'v', false}},
        {"Paste of a step without style", 57637, {}, StepFlags::kPasteTextOnly, {'v', true}},
        {"Paste of the shortcut menu with Shift", 50306, {VK_SHIFT}, 0, {'v', true}},
        {"Paste Text Only", 49245, {}, 0, {'v', true}},
        {"Copy with Shift", 57634, {VK_SHIFT}, 0, {'c', true}},
        {"Copy with Shift and Insert", 57634, {VK_SHIFT, VK_INSERT}, 0, {'c', true}},
        {"Copy Text Only", 50156, {}, 0, {'c', true}},
        {"Cut with Shift", 57635, {VK_SHIFT}, 0, {'x', false}},
    };
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    for (const CommandCase& c : commands) {
        sEditCalls.clear();
        // Held keys add up from case to case, so they are let go first; otherwise the Insert of
        // one case would still count in the next.
        Testing::KeyState::Reset();
        for (int key : c.held)
            Testing::KeyState::SetDown(key);
        // A case with flags runs as step 1 of a running script. A case without them sets step 0
        // and not running, which also clears the flags that the case before may have left, such as
        // kPasteTextOnly.
        runtime->SetRunning(c.stepFlags != 0);
        runtime->SetCurrentStep(c.stepFlags ? 1 : 0, c.stepFlags);
        EXPECT_TRUE(ExecuteCommand(Window(), c.command, 1)) << c.what;
        EXPECT_EQ(sEditCalls, std::vector<EditCall>{c.call}) << c.what;
    }
    EXPECT_EQ(Shown(), 0u);
}

// Uses the default executors, so here the text really travels from the field to the clipboard and
// back, and the outcome is read from the record.
TEST_F(DocWindowCommandTest, TheEditShortcutsWorkOnTheEnteredFieldAndItsRecordKeepsTheResult) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");
    // With an empty value the cut and the doubling below would both hold even if no shortcut
    // worked.
    ASSERT_FALSE(before.empty());
    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*Field(u"First Name"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('A', 0, {kControl}));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('X', 0, {kControl}));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    // The cut has emptied the entry while the field is still active, so the text now exists on the
    // clipboard alone and the pastes must bring it back.
    EXPECT_TRUE(Active().GetTextObj().empty());

    // Two pastes by two different shortcuts: if the value were "Ann", the first would give "Ann"
    // and the second "AnnAnn". One shortcut that failed would leave a single copy, and the
    // comparison at the end would catch it.
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kInsert, 0, {kShift}));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('V', 0, {kControl}));
    // Tab leaves the field, which is what carries the edited text into the record that ValueOf is
    // compared on.
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTab));
    PlayUser();
    EXPECT_EQ(Shown(), 0u);
    EXPECT_EQ(ValueOf(u"First Name"), before + before);
}

// Compares three things that must agree: the text of the menu items, the shortcut known for a
// command, and whether the command is built. A command added to one of them without the others
// fails here.
TEST_F(DocWindowCommandTest, MenuItemsShowTheShortcutsOfBuiltCommandsOnly) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    // Moves the test clock one millisecond past the window list's refresh interval before the menu
    // bar is refreshed, so the refresh does not fall within it.
    Testing::Clock::Advance(kWindowListRefreshMs + 1);
    RefreshMenuBar(nullptr, 0);
    XMenuBar* bar = CWinGetMainMenuBar(false);
    ASSERT_NE(bar, nullptr);

    // The everyday edit commands are built and show their first shortcut.
    struct Item {
        uint32_t command;
        const char16_t* shortcut;
    };
    const Item items[] = {
        {49320, u"Ctrl+Z"}, {57635, u"Ctrl+X"}, {57634, u"Ctrl+C"}, {57637, u"Ctrl+V"}, {57642, u"Ctrl+A"}};
    for (const Item& item : items) {
        const Quarn::unistring text = bar->FindMenu(2)->GetCommandText(item.command);
        // An item's text holds its name and shortcut in one string with a tab between them, as in
        // "Cut\tCtrl+X". What follows the tab is the shortcut, here "Ctrl+X".
        const size_t tab = text.find(u'\t');
        ASSERT_NE(tab, Quarn::unistring::npos) << item.command;
        EXPECT_EQ(text.substr(tab + 1), item.shortcut) << item.command;
    }
    // Every item: a shortcut beside it only when its command is built.
    for (int m = 0; m < bar->GetMenuCount(); ++m) {
        const XMenu& menu = *bar->GetMenuAt(m);
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const uint32_t command = menu.GetItemCommand(i);
            // A command of 0 belongs to an item that runs nothing itself, so there is no shortcut
            // to look up for it.
            if (!command) continue;
            const Quarn::unistring text = menu.GetItemText(i);
            const size_t tab = text.find(u'\t');
            // Holds both ways: an item with a known shortcut must show it, and an item without one
            // must not have a tab in its text.
            EXPECT_EQ(tab != Quarn::unistring::npos, !GetShortcutText(command).empty()) << command;
            if (tab != Quarn::unistring::npos) {
                EXPECT_TRUE(IsCommandBuilt(command)) << command;
            }
        }
    }
    // The table of keys is checked as well as the menus, because a key could reach a command that
    // has no menu item.
    for (const Quarn::AcceleratorKey& key : GetMainAccelerators())
        EXPECT_TRUE(IsCommandBuilt(key.command)) << key.command;

    // A shortcut of a command that is not built does nothing.
    const int32_t mode = Window()->GetUserMode();
    // Applies for as long as command 49158 is not built. Once it is, Ctrl+F may change the mode
    // and this part steps aside by itself.
    if (!IsCommandBuilt(49158)) {
        Testing::ScriptedUser::QueueInput(Testing::Input::Key('F', 0, {kControl}));
        PlayUser();
        EXPECT_EQ(Window()->GetUserMode(), mode);
    }
}

// Import Records from an ODBC data source or an XML source asks for the
// source in its own dialog, with no file chooser before it; a cancel there
// imports nothing and is the command's answer.
TEST_F(DocWindowCommandTest, TheODBCAndXMLImportsAskForTheirSourceFirst) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // Each command is paired with the number of the dialog it must open. The number is text
    // because it is looked for in the formatted line of the transcript.
    for (const auto& [command, dialog] : {std::pair{50218u, "4109"}, std::pair{50219u, "5048"}}) {
        // Empties the transcript, so the count of 1 below holds for the second command as well as
        // the first.
        Testing::ScriptedUser::Reset();
        ASSERT_TRUE(IsCommandEnabled(window, command, false)) << command;
        // The answer is queued before the command runs, since the dialog takes its answer from the
        // queue when it opens.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        EXPECT_EQ(DoImportExportCommand(window, command).GetError(), DBError::kUserCancel) << command;
        // Exactly one thing shown means that no file chooser came before the source's dialog and
        // that no alert followed the cancel.
        ASSERT_EQ(Shown(), 1u) << command;
        EXPECT_NE(Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript().front()).find(dialog),
                  std::string::npos)
            << Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript().front());
    }
}

// Walks through commands that end early, each with its own error. The number of things shown runs
// on through the whole test: 0 until the recover chooser, 1 after it, and 2 once Manage Themes has
// opened.
TEST_F(DocWindowCommandTest, GatesAndLeastFormsEndWithTheirOwnErrorsAndShowNothing) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    COVProApp* app = COVProApp::GetApp();

    // Import while the command is disabled (in find mode) reports 3, which shows nothing.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kFindMode).IsError());
    for (const uint32_t command : {50218u, 50219u}) {
        EXPECT_FALSE(IsCommandEnabled(window, command, false)) << command;
        EXPECT_EQ(DoImportExportCommand(window, command).GetError(), kCommandNotAllowed) << command;
    }
    // Back to browse mode, so that find mode has no part in the results that follow.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());

    // Recover with new databases disallowed: 2022, and no dialog.
    app->SetNoNewDatabases(true);
    EXPECT_EQ(DoRecoverFileCommand().GetError(), kNoNewDatabases);
    // The ban is kept by the app and not by the window. Left on, it would end the next call with
    // kNoNewDatabases before the chooser could open, and TearDown does not lift it.
    app->SetNoNewDatabases(false);
    // Otherwise the damaged-file chooser asks; cancelled, nothing else is shown.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(DoRecoverFileCommand().GetError(), DBError::kUserCancel);
    EXPECT_EQ(Shown(), 1u);

    // Work not built yet never answers success.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table may not capture anything; the
        // window comes in as the argument.
        DBError (*run)(Quarn::OVWindowModel*);
    };
    const Case cases[] = {
        {"Insert Picture", [](Quarn::OVWindowModel* w) { return DoInsertFileCommand(w, 50216); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(window).GetError(), kCommandNotAllowed) << c.what;
    EXPECT_EQ(Shown(), 1u); // the chooser only
    // Manage Themes opens its dialog; cancelled, it changes nothing and reports nothing.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(DoManageThemesCommand(window).IsError());
    // One from the chooser and one from this dialog. The assertion stops the test before the last
    // transcript entry is taken for the wrong dialog.
    ASSERT_EQ(Shown(), 2u);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, 8262);
}

TEST_F(DocWindowCommandTest,
       PageSetupOfAStepWithoutDialogCountsAsConfirmedAndTellsTheMainWindowOfItsOptions) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    // The notice is sent to the main window and not to the document window, so its queue is the
    // one to look in.
    HWND main = AfxGetMainWnd()->GetSafeHwnd();
    // The number lies above WM_USER (0x400), in the range Windows leaves to an application's own
    // messages.
    constexpr UINT kPageFormatChanged = 0x5F5;
    struct Case {
        uint32_t stepFlags;
        int32_t error;
        bool told;
    };
    // Both steps succeed without a dialog. They differ in the notice: kNoDialog alone sends none,
    // while adding kOwnOptions means the step brings page options of its own, and the main window
    // is told.
    const Case cases[] = {
        {StepFlags::kNoDialog, 0, false},
        {StepFlags::kNoDialog | StepFlags::kOwnOptions, 0, true},
    };
    for (const Case& c : cases) {
        runtime->SetRunning(c.stepFlags != 0);
        runtime->SetCurrentStep(c.stepFlags ? 1 : 0, c.stepFlags);
        EXPECT_EQ(DoPrintSetupCommand(Window()).GetError(), c.error) << c.stepFlags;
        MSG message{};
        // The filter has the same number at both ends, so other waiting messages are left alone.
        // PM_REMOVE takes the notice out of the queue, or it would be found again by a later case.
        // The comparison with FALSE turns the BOOL into a bool that can be matched with told.
        EXPECT_EQ(PeekMessageW(&message, main, kPageFormatChanged, kPageFormatChanged, PM_REMOVE) != FALSE,
                  c.told)
            << c.stepFlags;
    }
    EXPECT_EQ(Shown(), 0u);
}

// Prepares a changed layout once and then runs three commands on it, cancelling each time. That
// works because a cancel leaves the layout as changed as before, so the next command has to ask
// again.
TEST_F(DocWindowCommandTest, PrintAndSaveAsExcelAskAboutTheLayoutsChangesAndStopOnCancel) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    ASSERT_FALSE(window->OpenLayoutForEditing().IsError());
    Quarn::OVLayout* layout = window->GetLayout();
    ASSERT_NE(layout, nullptr);
    Quarn::LayoutObject& first = *layout->GetObjectStore().GetAt(0);
    Quarn::CoordRect moved = first.GetBounds();
    // Any real change of position will do. The new bounds are kept in moved, to show later that
    // the cancel did not put the object back.
    moved.x = moved.x + 7;
    first.SetBounds(moved);
    // Marks the layout as changed explicitly, as this flag is what the loop checks after each
    // cancel.
    layout->SetDirty(true);

    // Cancel in the layout's question ends the command: no print dialog, no
    // file dialog, nothing reported, the changes kept.
    constexpr int kCancel = 2;
    for (uint32_t command : {49160u, 49169u, 50281u}) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(kCancel));
        const size_t before = Shown();
        // 50281 is an export and has its own handler; the other two are print commands. All three
        // must ask the same question first.
        const DBError result =
            command == 50281 ? DoImportExportCommand(window, command) : DoPrintCommand(window, command);
        EXPECT_EQ(result.GetError(), 1) << command;
        // One more entry is the layout's question itself. A print or file dialog opened after the
        // cancel would make it two.
        ASSERT_EQ(Shown(), before + 1) << command;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, 11076) << command;
        EXPECT_TRUE(layout->IsDirty()) << command;
        EXPECT_EQ(first.GetBounds(), moved) << command;
    }
}

TEST_F(DocWindowCommandTest, AnInsertWhoseEntryCannotBeLeftReportsThatFailure) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    // Fails the first way out, ExitNonDataEntry, and lets ExitObject pass, so the error that comes
    // back can be traced to the first.
    StubWindow stuck(*Window(), DBError(DBError::kFileIOError), DBError());
    const size_t before = Shown();
    EXPECT_EQ(DoInsertFileCommand(&stuck, 50216).GetError(), DBError::kFileIOError);
    // The failure is both returned and shown to the user as an alert, so a caller that showed the
    // returned error again would report it twice.
    ASSERT_EQ(Shown(), before + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
}

// Leaving a field can run a script trigger. Error 3000 from ExitObject says that the trigger has
// taken the command over, and the command is then captured in the runtime to be run later.
TEST_F(DocWindowCommandTest, ATriggerThatTakesTheCommandOverRunsItAgainAfterItsScript) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    StubWindow triggered(*Window(), DBError(), DBError(3000));
    // Taken as a starting point, since the checks below are about how many actions are added and
    // not about the total.
    const size_t captured = runtime->GetCapturedActionCount();
    // False means that the caller must not go on now. It is the same answer for a command taken
    // over and for one refused, so the captured count is what tells the two apart.
    EXPECT_FALSE(ExitActiveObjectForCommand(triggered, 49164));
    EXPECT_EQ(DoSpellingCommand(&triggered, 49165).GetError(), 0);
    // One action comes from the direct call and one from the spelling command, which leaves the
    // object by the same rule and returns 0, since a command put off is not a failure.
    EXPECT_EQ(runtime->GetCapturedActionCount(), captured + 2);

    // An ordinary error from the same place is a real refusal: the command stops and nothing is
    // captured, so the count stays at two more than at the start.
    StubWindow refused(*Window(), DBError(), DBError(DBError::kFieldValueNotValid));
    EXPECT_FALSE(ExitActiveObjectForCommand(refused, 49164));
    EXPECT_EQ(runtime->GetCapturedActionCount(), captured + 2);
}

// The stub's ExitObject fails with a known error. If undo returns that error the title's commit
// was tried first; if it does not, the commit played no part.
TEST_F(DocWindowCommandTest, UndoOnAColumnTitleBeingEditedCommitsTheTitleFirst) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    // The commit's failure comes back: the title was committed before the undo.
    const DBError refused(DBError::kFieldValueNotValid);
    // The table view as owner is the one difference between this window and the field window
    // below, which fails its exit with the same error.
    StubWindow title(*Window(), DBError(), refused, Quarn::ActiveObjectBase::kTableViewOwner);
    for (uint32_t command : {49320u, 57643u})
        EXPECT_EQ(DoEditCommand(&title, command).GetError(), refused.GetError()) << command;
    // A field's entry is not committed by undo.
    StubWindow field(*Window(), DBError(), refused);
    // The exit would fail here too, so success shows that undo does not pass on an exit error for
    // a field. Committing first would also leave the user's typing with nothing to undo.
    EXPECT_FALSE(DoEditCommand(&field, 49320).IsError());
}

// Tries the three conditions in turn: nothing entered, a field of the wrong kind, and then a
// suitable field whose options decide.
TEST_F(DocWindowCommandTest, InsertFromIndexNeedsAnIndexableFieldThatMayBeWritten) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(CanInsertFromIndex(*Window())); // nothing entered
    const Quarn::LayoutObject* photo = Field(u"Photo");
    ASSERT_NE(photo, nullptr);
    ASSERT_FALSE(Window()->GotoObject(photo->GetKey()).IsError());
    EXPECT_FALSE(CanInsertFromIndex(*Window())); // a container

    EnterFirstName();
    const Quarn::DBFieldSpec& fieldRef = Active().GetFieldSpec();
    // Built from the catalog and key of the field that is entered, so setting options through it
    // changes the very field that CanInsertFromIndex looks at.
    Quarn::DBField field(*fieldRef.GetFieldCatalog(Window()->GetFileUser()), fieldRef.GetFieldKey());
    struct Case {
        uint32_t options;
        bool allowed;
    };
    // 0x10000, 0x20000 and 0x40000000 each refuse when set alone. The last is lifted when
    // 0x80000000 or 0x20000000 is set with it: 0xC0000000 is 0x80000000 plus 0x40000000 and is
    // allowed. 0x80000000 does not lift 0x10000, as the last case shows.
    constexpr Case kCases[] = {
        {0, true},
        {0x10000, false},
        {0x20000, false},
        {0x40000000, false},
        {0xC0000000, true},
        {0x20000000 | 0x40000000, true},
        {0x80000000 | 0x10000, false},
    };
    for (const Case& c : kCases) {
        ASSERT_FALSE(field.SetOptions(c.options).IsError());
        EXPECT_EQ(CanInsertFromIndex(*Window()), c.allowed) << std::hex << c.options;
    }
    // The loop ends with a refusing value in the field's options, so they are put back to 0, the
    // first case's value.
    ASSERT_FALSE(field.SetOptions(0).IsError());
}

TEST_F(DocWindowCommandTest, FindAgainKeepsTheSavedDirectionAndTakesTheSelectionWhenAsked) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    COVProApp* app = COVProApp::GetApp();
    // A reference to the app's own settings and not a copy, so the checks see what a command has
    // written there.
    FindReplaceSettings& settings = app->GetFindReplaceSettings();
    settings.findText = u"before";
    // Four commands with three saved directions each make twelve runs. Whether the text is found
    // does not matter; what counts is that a search from the menu does not overwrite the settings
    // the user saved.
    for (uint32_t command : {49274u, 49275u, 49276u, 49277u}) {
        for (int32_t direction : {FindReplaceSettings::kForward, FindReplaceSettings::kAll,
                                  FindReplaceSettings::kBackward}) {
            settings.direction = direction;
            // Set again before each run to a mode that a plain search would not use, so a handler
            // that stored its own mode would be noticed.
            settings.mode = FindReplaceSettings::kReplaceAll;
            (void)DoFindReplaceCommand(Window(), command);
            EXPECT_EQ(settings.direction, direction) << command;
            EXPECT_EQ(settings.mode, FindReplaceSettings::kReplaceAll) << command;
            EXPECT_EQ(settings.findText, u"before") << command;
        }
    }
    EnterFirstName();
    ASSERT_FALSE(Active().DoSelectAll().IsError());
    const Quarn::unistring selected = Active().GetTextObj();
    (void)DoFindReplaceCommand(Window(), 49279);
    // This command takes the selected text as the new text to find, in place of "before". The
    // direction is still kBackward, the last one set by the loop above.
    EXPECT_EQ(settings.findText, selected);
    EXPECT_EQ(settings.direction, FindReplaceSettings::kBackward);
}

TEST_F(DocWindowCommandTest, SystemFormatsFollowTheStepOrToggleOnlyForAFileWithForeignFormats) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    // Tried first with the default queries. The command succeeds without doing anything, so the
    // flag is still off when the cases begin.
    EXPECT_FALSE(DoRulerOrSystemFormatsCommand(window, 50201).IsError());
    EXPECT_FALSE(window->HasFlag(kUseSystemFormatsFlag)); // no foreign formats: nothing

    EnablingQueries queries;
    // Makes any file count as one with foreign formats, so the command has something to switch
    // without such a file being needed.
    queries.hasForeignFormats = [](Quarn::OVWindowModel&) { return true; };
    SetEnablingQueries(queries);
    struct Case {
        uint32_t stepFlags; // 0: the user's toggle
        bool on;
    };
    // The order matters, as each case starts from the state the last one left. The user's toggle
    // goes on and then off. A step that sets the state gives the same result when repeated: on,
    // on, then off, off, where a toggle would have alternated.
    const Case cases[] = {{0, true},
                          {0, false},
                          {StepFlags::kSetsState | StepFlags::kStateOn, true},
                          {StepFlags::kSetsState | StepFlags::kStateOn, true},
                          {StepFlags::kSetsState, false},
                          {StepFlags::kSetsState, false}};
    for (const Case& c : cases) {
        runtime->SetRunning(c.stepFlags != 0);
        runtime->SetCurrentStep(c.stepFlags ? 1 : 0, c.stepFlags);
        EXPECT_FALSE(DoRulerOrSystemFormatsCommand(window, 50201).IsError());
        EXPECT_EQ(window->HasFlag(kUseSystemFormatsFlag), c.on) << c.stepFlags;
        EXPECT_TRUE(window->GetRefreshCoordinator().HasFullRefreshRequest());
    }
    // Takes the replaced query out again. TearDown does not do this, and a leftover answer of true
    // would reach the tests that follow.
    SetEnablingQueries({});
}

TEST_F(DocWindowCommandTest, ARestrictedAccountIsShownTheRefusalsOfTheHandlers) {
    // The clerk may use the menus but neither print, edit records nor manage the file.
    AddClerkAccount(PlaceSolution(), u"Contact List", Quarn::DBPrivileges::kNormalMenusPrivilege);
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // An account with full access would pass all the gates, and the refusals below would have
    // nothing to test.
    ASSERT_FALSE(window->GetFileUser().HasGlobalAccess());

    struct Case {
        const char* what;
        DBError (*run)(Quarn::OVWindowModel*);
        // Some handlers show the refusal before returning it and others just return it. Changing a
        // handler from one kind to the other needs its caller changed too, or the user sees the
        // refusal twice or not at all.
        bool reportsItself; // else its caller reports what it returns
    };
    const Case cases[] = {
        {"File Options", [](Quarn::OVWindowModel* w) { return DoPreferencesCommand(w, 49154); }, true},
        {"Edit User Dictionary", [](Quarn::OVWindowModel* w) { return DoSpellingCommand(w, 49166); }, true},
        {"Import Records", [](Quarn::OVWindowModel* w) { return DoImportExportCommand(w, 50170); }, true},
        {"Import Records Into New Table", [](Quarn::OVWindowModel* w) { return DoImportExportCommand(w, 50286); },
         true},
        {"Print", [](Quarn::OVWindowModel* w) { return DoPrintCommand(w, 49160); }, false},
        {"Print Setup", [](Quarn::OVWindowModel* w) { return DoPrintSetupCommand(w); }, false},
        {"Manage Themes", [](Quarn::OVWindowModel* w) { return DoManageThemesCommand(w); }, false},
        {"Recover", [](Quarn::OVWindowModel*) { return DoRecoverFileCommand(); }, false},
    };
    for (const Case& c : cases) {
        const size_t before = Shown();
        EXPECT_EQ(c.run(window).GetError(), DBError::kAccessDenied) << c.what;
        // The flag adds 1 to the expected count for a handler that shows its own refusal and 0 for
        // the others, which must stay silent.
        EXPECT_EQ(Shown(), before + (c.reportsItself ? 1 : 0)) << c.what;
    }
    // File Options is built: the menu's road shows the refusal too, and no sheet.
    const size_t before = Shown();
    // True although access is denied: the command counts as handled, and the refusal reaches the
    // user as an alert. A second alert from the caller would break the count below.
    EXPECT_TRUE(ExecuteCommand(window, 49154, 1));
    ASSERT_EQ(Shown(), before + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
}

TEST_F(DocWindowCommandTest, FileOptionsOpenTheSheetOfTheWindowsFile) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    // Button 2 is IDCANCEL, which closes the sheet again without accepting it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_TRUE(ExecuteCommand(Window(), 49154, 1));
    ASSERT_EQ(Shown(), 1u);
    // The same command gives an alert for the restricted account in the test above; a dialog here
    // shows that the sheet itself was opened.
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kDialog);
}

// The menu item is offered exactly where the shortcut enters layout mode.
TEST_F(DocWindowCommandTest, CtrlLAndItsMenuItemAreRefusedAlikeAndEnterLayoutModeOtherwise) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ShowWindow();
    constexpr uint32_t kLayoutMode = 49156;
    // The starting point: with neither refusal in force the item is offered, so a refusal below
    // comes from the condition that was set.
    EXPECT_TRUE(IsCommandEnabled(window, kLayoutMode, false));

    // Refused with 3, which shows nothing: the window stays in browse mode.
    StubWindow parent(*window, {}, {});
    struct Case {
        const char* what;
        // Sets one condition when on is true and takes it away again when it is false, so the loop
        // can use the same function before and after the key press.
        void (*set)(OVDocWindow&, ScriptRuntime&, Quarn::OVWindowModel&, bool on);
    };
    const Case refusals[] = {
        {"a script runs",
         [](OVDocWindow&, ScriptRuntime& r, Quarn::OVWindowModel&, bool on) { r.SetRunning(on); }},
        {"a card window", [](OVDocWindow& w, ScriptRuntime&, Quarn::OVWindowModel& p,
                             bool on) { w.SetCardWindowParent(on ? &p : nullptr); }},
    };
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    for (const Case& c : refusals) {
        c.set(*window, *runtime, parent, true);
        // The menu item's state and the key's effect are checked under the same condition, so the
        // two cannot drift apart unnoticed.
        EXPECT_FALSE(IsCommandEnabled(window, kLayoutMode, false)) << c.what;
        Testing::ScriptedUser::QueueInput(Testing::Input::Key('L', 0, {kControl}));
        PlayUser();
        // Lifted before the mode is checked, so that a failed case does not carry its condition
        // into the next one or into the Ctrl+L at the end.
        c.set(*window, *runtime, parent, false);
        EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode) << c.what;
    }
    EXPECT_EQ(Shown(), 0u);

    // The same key as in the loop, now with both conditions gone. That it works here shows that
    // the refusals above were not simply a key that never arrived.
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('L', 0, {kControl}));
    PlayUser();
    EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"View", u"Browse Mode"}));
    PlayUser();
    EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
}

TEST_F(DocWindowCommandTest, SortCommandsOrderByTheActiveFieldAndUnsortRestoresTheOrderOfCreation) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const Quarn::DBFieldSpec firstName = Field(u"First Name")->GetFieldSpec();
    // Reads the first name of the records in the row set's present order. Offsets start at 1, so
    // the loop runs up to and including the row count; it is called again after each sort to see
    // the new order.
    const auto names = [&] {
        std::vector<Quarn::unistring> shown;
        Quarn::DBRowSet& rows = *window->GetRowSet();
        for (uint64_t offset = 1; offset <= rows.GetRowCount(); ++offset) {
            Quarn::DBCursor cursor(&rows, offset);
            Quarn::DBData value;
            EXPECT_FALSE(window->GetFileUser().GetFieldData(firstName, cursor, value).IsError());
            shown.push_back(value.GetAsText());
        }
        return shown;
    };
    const std::vector<Quarn::unistring> created = names();
    // The keys are kept along with the names because two records may share a first name, and names
    // alone could not show that each record is back in its old place.
    const std::vector<Quarn::KTSerialKey<9>> createdRows = window->GetRowSet()->GetRows();
    EXPECT_FALSE(IsCommandEnabled(window, 50213, false)) << "nothing to unsort";
    EXPECT_FALSE(IsCommandEnabled(window, 50223, false)) << "no active field";

    // Makes the third record current rather than the first, so that a sort which simply jumped to
    // the top, or kept the offset and not the record, would be noticed.
    ASSERT_FALSE(window->SelectRow(3).IsError());
    const Quarn::KTSerialKey<9> current = window->GetCursor()->GetRowKey();
    struct Case {
        uint32_t command;
        bool ascending;
    };
    // Starts with the descending sort. 0x8901 is another command that sorts ascending, and must
    // give the same order as 50222.
    for (const Case& c : {Case{50223, false}, Case{50222, true}, Case{0x8901, true}}) {
        SCOPED_TRACE(c.command);
        // A sort leaves the field, keeping what was typed.
        EnterFirstName();
        ASSERT_TRUE(IsCommandEnabled(window, c.command, false));
        EXPECT_TRUE(ExecuteCommand(window, c.command, 1));
        // Worked out afresh from the order of creation and not from the sort before, so an error
        // in one pass cannot hide in the next.
        std::vector<Quarn::unistring> expected = created;
        std::sort(expected.begin(), expected.end());
        if (!c.ascending) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected);
        // 1 stands for a sorted set here; after the unsort further down the value is 0.
        EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 1);
        EXPECT_EQ(window->GetCursor()->GetRowKey(), current);
    }
    // A sort from the menus keeps its records in sorted order: a record changed in
    // the set moves to its place and the set stays sorted.
    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*Field(u"First Name"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    // The last sort was ascending, so the changed name must move to where it belongs in that
    // order, and a plain is_sorted is enough to check it.
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"z"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTab));
    PlayUser();
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 1);
    const std::vector<Quarn::unistring> afterEdit = names();
    EXPECT_TRUE(std::is_sorted(afterEdit.begin(), afterEdit.end()));

    ASSERT_TRUE(IsCommandEnabled(window, 50213, false));
    EXPECT_TRUE(ExecuteCommand(window, 50213, 1));
    // Compares keys and not names, so records that share a name must also be back in their first
    // order.
    EXPECT_EQ(window->GetRowSet()->GetRows(), createdRows);
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), current);
}

// Records > Sort by Field sorts by the field being edited. A related field of
// the Calls portal orders each contact by its first call's note; contacts
// without calls have no value and come first going up, last going down.
TEST_F(DocWindowCommandTest, SortByFieldOrdersByTheEditedFieldARelatedOneByItsFirstRelatedRecord) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ShowWindow();
    const Quarn::LayoutObject* note = Field(u"Note");
    ASSERT_NE(note, nullptr);
    const Quarn::DBFieldSpec email = Field(u"Email")->GetFieldSpec();
    // Lists the contacts by email address, which names each one, since the notes they are sorted
    // by belong to the related calls.
    const auto emails = [&] {
        std::vector<Quarn::unistring> shown;
        Quarn::DBRowSet& rows = *window->GetRowSet();
        for (uint64_t offset = 1; offset <= rows.GetRowCount(); ++offset) {
            Quarn::DBCursor cursor(&rows, offset);
            Quarn::DBData value;
            EXPECT_FALSE(window->GetFileUser().GetFieldData(email, cursor, value).IsError());
            shown.push_back(value.GetAsText());
        }
        return shown;
    };
    const size_t total = emails().size();
    // Three contacts have calls. At least one more without any is needed, or the first three and
    // the last three could be the same records.
    ASSERT_GT(total, 3u);
    const Quarn::unistring ada = u"ada.quillfeather@lumenforge.example", bram = u"bram@oakhollow.example",
                           corin = u"corin.halvane@brightwater.example";
    struct Case {
        const char16_t* item;
        std::vector<Quarn::unistring> withCalls; // in the order sorted
        bool last;                               // they stand last, else first
    };
    // Ascending puts the contacts without a value first, so the three with calls stand at the end;
    // descending reverses both their own order and their place in the list.
    const Case cases[] = {{u"Ascending", {ada, corin, bram}, true}, {u"Descending", {bram, corin, ada}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.item).ToUTF8());
        // Ada, the current contact, has calls: her first one's note is entered.
        const Quarn::CoordPoint point = CentreOf(*note);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
        PlayUser();
        ASSERT_TRUE(Active().IsActive());
        // Makes sure that the click landed in the note and not in another field, as the menu item
        // sorts by whichever field is active.
        ASSERT_EQ(Active().GetFieldSpec().GetFieldKey(), note->GetFieldSpec().GetFieldKey());
        Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Records", u"Sort by Field", c.item}));
        PlayUser();
        const std::vector<Quarn::unistring> sorted = emails();
        ASSERT_EQ(sorted.size(), total);
        // Picks the three places where the contacts with calls must stand. With 10 contacts,
        // ascending looks at positions 7 to 9 counted from 0, and descending at 0 to 2.
        const auto begin = c.last ? sorted.end() - 3 : sorted.begin();
        EXPECT_EQ(std::vector<Quarn::unistring>(begin, begin + 3), c.withCalls);
        EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 1);
    }
}

// Records are never sorted by a container: Sort by Field's items are greyed
// while one is entered, so that the menu, the field's menu or a script
// refuses the command without running it; a text field entered after it
// offers them again. Run all the same, the sort tells the user why and
// leaves the order as it was.
TEST_F(DocWindowCommandTest, SortByFieldIsGreyedOnAContainerAndRefusedWhenRunAnyway) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // The order before anything is tried, to compare with once the refused sort has run.
    const std::vector<Quarn::KTSerialKey<9>> created = window->GetRowSet()->GetRows();
    const Quarn::LayoutObject* photo = Field(u"Photo");
    ASSERT_NE(photo, nullptr);
    ASSERT_FALSE(window->GotoObject(photo->GetKey()).IsError());
    ASSERT_TRUE(Active().IsActive());
    const size_t before = Shown();
    for (const uint32_t command : {50222u, 50223u, 0x8901u}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(IsCommandEnabled(window, command, false));
        // Asks by the road that checks whether the command is enabled first, so the sort is not
        // started and no alert appears.
        EXPECT_FALSE(PerformCommand(window, command));
    }
    EXPECT_EQ(Shown(), before) << "a greyed command shows nothing";
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
    EnterFirstName();
    for (const uint32_t command : {50222u, 50223u, 0x8901u})
        EXPECT_TRUE(IsCommandEnabled(window, command, false)) << command;

    // The photo has to be entered again, because the check of the text field above moved the entry
    // away from it.
    ASSERT_FALSE(window->GotoObject(photo->GetKey()).IsError());
    // Calls the sort itself, past the check of whether the command is enabled, to reach the
    // refusal inside it. This one tells the user why, where the greyed command stayed silent.
    SortByActiveField(*window, 50223);
    ASSERT_EQ(Shown(), before + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(window->GetRowSet()->GetRows(), created);
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
}

TEST_F(DocWindowCommandTest, SortRecordsOpensOnTheFormsOwnFieldsAndSortsByTheOneMovedIn) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    struct Case {
        // The place in the dialog's list of fields, counted from 0.
        int64_t row;
        const char16_t* field;
    };
    // The form's fields by name; the table's own list would start with First Name.
    for (const Case& c : {Case{0, u"Category"}, Case{7, u"Last Name"}}) {
        SCOPED_TRACE(c.row);
        Testing::Answer answer = Testing::Answer::Button(102);
        // Selects the row in the dialog's item 105 before the button of the answer is pressed.
        answer.SetItem(105, c.row);
        Testing::ScriptedUser::Queue(answer);
        // An empty order to start from. In the second pass it also keeps Category, sorted by in
        // the first, from standing ahead of Last Name.
        const Quarn::DBSortSpec none;
        EXPECT_FALSE(window->SortRecords(true, &none).IsError());
        const Quarn::DBSortSpec& sorted = window->GetRowSet()->GetSortSpec();
        // One level means that the field moved in is the whole sort, and it guards the access to
        // the first entry below.
        ASSERT_EQ(sorted.GetMaxLevel(), 1);
        EXPECT_EQ(sorted.GetEntryVector()[0].field, Field(c.field)->GetFieldSpec());
    }
}

TEST_F(DocWindowCommandTest, TheSortDialogIsAnsweredForStepsWithoutItAndItsCancelMovesNothing) {
    PlaceSolution();
    StartProgram();
    OVDocWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    const std::vector<Quarn::KTSerialKey<9>> created = window->GetRowSet()->GetRows();
    Quarn::DBSortSpec byName;
    byName.AddEntry({Field(u"First Name")->GetFieldSpec(), false});

    // Shown to the user, its Cancel moves nothing.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // The cancel comes back as an error, so a caller can tell it from a sort that was carried out.
    EXPECT_EQ(window->SortRecords(true, &byName), DBError::kUserCancel);
    EXPECT_EQ(window->GetRowSet()->GetRows(), created);

    struct Case {
        int32_t step;
        uint32_t flags;
        int32_t error;
        int32_t rowOrder;
    };
    // The cases share one window, so the order expected after a cancel is the one left by the case
    // before. Unsort gives 0, step -39 sorts again and gives 1, and the two cancelled cases after
    // it leave that 1 in place.
    const Case cases[] = {
        {39, StepFlags::kNoDialog, 0, 1},                    // Sort Records: the order as given
        {21, StepFlags::kNoDialog, 0, 0},                    // Unsort
        {-39, StepFlags::kNoDialog, 0, 1},                   // a step's id counts without its sign
        {17, StepFlags::kNoDialog, DBError::kUserCancel, 1}, // any other step cancels
        {39, 0, DBError::kUserCancel, 1},                    // a step with its dialog shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The script is not set running here; the step's number and flags alone decide how the
        // dialog is answered.
        runtime->SetCurrentStep(c.step, c.flags);
        // A dialog that is shown takes the user's Cancel.
        if (!(c.flags & StepFlags::kNoDialog)) Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
        EXPECT_EQ(window->SortRecords(true, &byName).GetError(), c.error);
        EXPECT_EQ(window->GetRowSet()->GetRowOrder(), c.rowOrder);
    }
    // The last two cases were cancelled, so this is still the order made by step -39. That it
    // differs from the order of creation shows that the records were really moved and not just
    // marked as sorted.
    std::vector<Quarn::KTSerialKey<9>> descending = window->GetRowSet()->GetRows();
    EXPECT_NE(descending, created);
}
