// The program's script runtime inside the running program: which steps it
// performs, which errors a script reads and the user sees, how the interface
// follows the run state, and who may watch a script in the debugger.
#include "AppFixture.h"
#include "WorkbookReader.h"
#include "ClerkAccount.h"

#include "dbcore/DBRowSet.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptStepDispatch.h"
#include "testing/Testing.h"
#include "ui/dialogs/ModalState.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

ScriptRuntime& Runtime() {
    ScriptRuntime* runtime = GetScriptRuntime();
    EXPECT_NE(runtime, nullptr);
    return *runtime;
}

Quarn::OVFileUser& FrontFileUser() {
    return GetFrontWindowModel()->GetFileUser();
}

} // namespace

TEST_F(AppFixture, ScriptsReadTheDocumentedNumbersOfEngineErrors) {
    StartProgram();
    const struct {
        int32_t engine;
        int32_t script;
    } cases[] = {
        {2044, 6}, {2040, 2040}, {2000, 816}, {2001, 806}, {2017, 806}, {2003, 301}, {2004, 200}, {2013, 2},
        {2007, 101}, {2051, 600}, {2022, 3},  {2046, 3},    {2030, 700}, {2031, 511}, {2032, 708}, {2033, 408},
        {2036, 301}, {2038, 201}, {2039, 413}, {2043, 131}, {0, 0},      {401, 401},   {2045, 2045},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Runtime().MapError(c.engine), c.script) << c.engine;
}

TEST_F(AppFixture, CapturedErrorsReachTheUserOnlyWhereTheyMust) {
    StartProgram();
    ScriptRuntime& runtime = Runtime();
    const struct {
        int32_t error;
        int32_t step;
        bool modal;
        bool reported;
    } cases[] = {
        {903, 47, false, true},  {905, 129, false, true}, {905, 47, false, false}, {2000, 0, false, true},
        {2016, 0, false, true},  {401, 47, false, false}, {401, 47, true, true},   {0, 0, false, false},
    };
    for (const auto& c : cases) {
        runtime.SetCurrentStep(c.step, 0);
        sDialogModalCount = c.modal ? 1 : 0;
        EXPECT_EQ(runtime.MustReportError(Quarn::Error(c.error)), c.reported) << c.error << " in step " << c.step;
    }
    sDialogModalCount = 0;
    runtime.SetCurrentStep(0, 0);
}

TEST_F(AppFixture, ShiftTurnsTheQuestionsOfRecordCommandsOff) {
    StartProgram();
    EXPECT_TRUE(Runtime().GetConfirmation());
    Testing::KeyState::SetDown(VK_SHIFT, true);
    EXPECT_FALSE(Runtime().GetConfirmation());
    Testing::KeyState::SetDown(VK_SHIFT, false);
    Runtime().SetConfirmation(false);
    EXPECT_FALSE(Runtime().GetConfirmation());
    Runtime().SetConfirmation(true);
}

namespace {

// Hears the runtime's own observers and the script model, in the order they are told.
class RunStateWatcher : public Quarn::NotificationObserver {
public:
    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void*) override {
        heard.push_back({&subject, message});
        if (message == ScriptRuntime::kRunStateChanged) pendingWhenTold = GetScriptRuntime()->HasPendingUIUpdate();
    }
    std::vector<std::pair<Quarn::NotificationSubject*, int32_t>> heard;
    bool pendingWhenTold{true};
};

} // namespace

TEST_F(AppFixture, ARunStateChangeClearsThePendingUpdateThenTellsTheObserversThenTheScriptModel) {
    PlaceSolution();
    StartProgram();
    ScriptRuntime& runtime = Runtime();
    RunStateWatcher watcher;
    runtime.AddObserver(watcher);
    runtime.DataModel().AddObserver(watcher);
    runtime.SetPendingUIUpdate(true);
    runtime.SetWindowFrozen(true);

    runtime.SetRunning(true);
    runtime.OnRunStateChange(true);
    const std::vector<std::pair<Quarn::NotificationSubject*, int32_t>> started = {
        {&runtime, ScriptRuntime::kRunStateChanged}, {&runtime.DataModel(), 10}};
    EXPECT_EQ(watcher.heard, started);
    EXPECT_FALSE(watcher.pendingWhenTold);
    // A window frozen by the running script stays frozen while it runs.
    EXPECT_TRUE(runtime.IsWindowFrozen());

    watcher.heard.clear();
    runtime.SetRunning(false);
    runtime.OnRunStateChange(false);
    EXPECT_EQ(watcher.heard.size(), 2u);
    // Nothing runs, waits or pauses any more: the frozen window is let go.
    EXPECT_FALSE(runtime.IsWindowFrozen());
    runtime.RemoveObserver(watcher);
    runtime.DataModel().RemoveObserver(watcher);
}

TEST_F(AppFixture, EscapeAbortsARunningScriptOnlyWhenTheScriptAllowsIt) {
    StartProgram();
    ScriptRuntime& runtime = Runtime();
    for (const bool allow : {true, false}) {
        runtime.SetRunning(true);
        runtime.SetAllowAbort(allow);
        PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 0x1B, 0);
        EXPECT_FALSE(runtime.OnStepCheck());
        EXPECT_EQ(runtime.IsRunning(), !allow) << allow;
        EXPECT_TRUE(runtime.HasPendingUIUpdate());
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        }
    }
    runtime.SetAllowAbort(true);
    runtime.SetRunning(false);
}

TEST_F(AppFixture, AScriptWindowIsAtLeastAsLargeAsAWindowCanBe) {
    StartProgram();
    const Quarn::Coord width = 2 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFRAME)) + 16;
    const Quarn::Coord height =
        GetSystemMetrics(SM_CYCAPTION) + 2 * (GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFRAME)) + 16;
    Quarn::CoordRect tiny{10, 20, 1, 1};
    Runtime().OnWindowCreate(tiny, false);
    EXPECT_EQ(tiny.x, 10);
    EXPECT_EQ(tiny.y, 20);
    EXPECT_EQ(tiny.width, width);
    EXPECT_EQ(tiny.height, height);
    Quarn::CoordRect large{0, 0, 800, 600};
    Runtime().OnWindowCreate(large, false);
    EXPECT_EQ(large.width, 800);
    EXPECT_EQ(large.height, 600);
}

TEST_F(AppFixture, WhoMayWatchAScriptInTheDebugger) {
    const std::string path = PlaceSolution();
    AddClerkAccount(path, u"Contact List");
    StartProgram();
    ScriptRuntime& runtime = Runtime();
    Quarn::OVFileUser& file = FrontFileUser();
    ASSERT_EQ(file.GetUserAccountCatalog().GetMemberName(file.GetUserAccountKey()), u"Clerk");
    Quarn::KTSerialKey<9> open, barred;
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Contacts", open));
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Contact List", barred));
    auto script = std::make_shared<const Quarn::OVScript>(file.GetScriptCatalog());

    struct Case {
        const char* what;
        bool hasScript;
        int32_t access;
        bool fullAccess;
        Quarn::KTSerialKey<9> button;
        bool mayDebug;
    };
    const Case cases[] = {
        {"a script that may be changed", true, 3, false, {}, true},
        {"a script that may only be run", true, 1, false, {}, false},
        {"a script run with full access", true, 3, true, {}, false},
        {"a button on a layout that may be changed", false, 0, false, open, true},
        {"a button on a barred layout", false, 0, false, barred, false},
        {"neither: the account decides", false, 0, false, {}, false},
    };
    auto check = [&](bool loggedIn) {
        for (const Case& c : cases) {
            Quarn::ScriptStackElement frame;
            frame.fileUser = &file;
            if (c.hasScript) frame.script = script;
            frame.access = c.access;
            frame.fullAccess = c.fullAccess;
            frame.buttonLayoutKey = c.button;
            EXPECT_EQ(runtime.MayDebugFrame(frame), c.mayDebug || loggedIn) << c.what;
        }
    };
    check(false);

    // A login that is not the file's, or not of full access, opens nothing.
    EXPECT_EQ(runtime.AuthenticateForDebugging(u"Admin", u"wrong", &file, false).GetError(),
              Quarn::DBError::kInvalidLogin);
    EXPECT_EQ(runtime.AuthenticateForDebugging(u"Clerk", u"", &file, false).GetError(),
              ScriptRuntime::kDebugNeedsFullAccess);
    EXPECT_FALSE(runtime.HasDebugAuthentication(file));
    check(false);

    // A full-access login opens every frame of the file.
    EXPECT_EQ(runtime.AuthenticateForDebugging(u"Admin", u"inkwell", &file, false).GetError(), 0);
    EXPECT_TRUE(runtime.HasDebugAuthentication(file));
    check(true);
}

TEST_F(AppFixture, EveryStepIdGoesToItsHandlerOrToTheEngine) {
    PlaceSolution();
    StartProgram();
    ScriptRuntime& runtime = Runtime();
    ASSERT_NE(GetFrontWindowModel(), nullptr);

    // The steps the program performs, as the window stands in browse mode with
    // no field entered and no script running. Rows that open a dialog, leave
    // the program or write files (kShowsSomething) are checked only for being
    // the program's; every other id is run.
    constexpr int32_t kShowsSomething = -1;
    struct Expected {
        int32_t result;
        bool performed;
    };
    const std::map<int32_t, Expected> programSteps = {
        {11, {3, false}},  // Insert From Index: no index list here
        {16, {4, false}},  // Go to Record/Request/Page outside preview: the engine's
        {18, {kShowsSomething, false}}, {19, {kShowsSomething, false}},  {29, {3, false}},
        {31, {0, false}}, // Adjust Window without a choice leaves the window as it is
        {32, {kShowsSomething, false}}, {33, {kShowsSomething, false}}, {34, {kShowsSomething, false}},
        {35, {kShowsSomething, false}}, {36, {kShowsSomething, false}},
        {37, {kShowsSomething, false}}, // Save a Copy As without a path asks where
        {41, {kShowsSomething, false}}, {42, {kShowsSomething, false}}, {43, {kShowsSomething, false}},
        {44, {kShowsSomething, false}}, {45, {3, false}},
        {46, {3, false}}, // Cut without a field entered: disabled
        {47, {0, false}}, // Copy without a field entered copies the record
        {48, {3, false}}, // Paste without a field entered
        {49, {3, false}}, // Clear
        {50, {kShowsSomething, false}}, {56, {3, false}},
        {57, {5, false}}, // Send Event without a step to read
        {62, {3, false}}, {63, {kShowsSomething, false}},
        {64, {5, false}}, // Send DDE Execute without a step to read
        {65, {3, false}},
        {66, {3, false}}, {67, {3, false}}, {78, {3, false}},
        {79, {0, false}}, // Freeze Window
        {80, {kShowsSomething, false}},
        {81, {0, false}}, // Scroll Window without a value scrolls nothing
        {82, {kShowsSomething, false}}, {84, {3, false}},
        {87, {5, false}}, // Show Custom Dialog without a step to read
        {88, {3, false}},
        {93, {0, false}}, // Beep
        {94, {kShowsSomething, false}}, {95, {kShowsSomething, false}},
        {96, {3, false}}, {102, {3, false}}, {105, {kShowsSomething, false}},
        {106, {0, false}}, {108, {kShowsSomething, false}}, {109, {kShowsSomething, false}}, {111, {3, false}}, {113, {3, false}},
        {114, {kShowsSomething, false}},
        {115, {0, false}}, // Allow Formatting Bar
        {118, {3, false}},
        {119, {3, false}}, // Move/Resize Window without a step to read
        {120, {0, false}}, // Arrange All Windows without a choice
        {128, {5, false}}, // Perform Find/Replace without a step to read
        {129, {kShowsSomething, false}},
        {131, {3, false}}, {132, {3, false}}, {139, {3, false}}, {142, {3, false}},
        {143, {kShowsSomething, true}}, {144, {3, true}}, {148, {3, false}},
        {149, {kShowsSomething, false}}, {152, {3, true}}, {157, {3, false}},
        {158, {3, false}}, {159, {3, false}},
        {160, {5, false}}, // Insert from URL without a step to read
        {162, {3, false}},
        {163, {3, false}},
        {165, {kShowsSomething, false}}, // Manage Themes
        {166, {3, false}}, {170, {3, false}},
        {171, {3, false}}, {172, {3, false}}, {174, {0, false}}, {175, {3, false}},
        {181, {5, false}}, // Get Directory without a variable
    };
    for (int32_t id = 1; id <= 182; ++id) {
        const auto row = programSteps.find(id);
        EXPECT_EQ(IsStepDispatched(id), row != programSteps.end()) << "step " << id;
        if (row != programSteps.end() && row->second.result == kShowsSomething) continue;
        runtime.SetCurrentStep(id, 0);
        bool performed = false;
        const Quarn::DBError result = runtime.DispatchStep(performed);
        const Expected expected = row != programSteps.end() ? row->second : Expected{4, false};
        EXPECT_EQ(result.GetError(), expected.result) << "step " << id;
        EXPECT_EQ(performed, expected.performed) << "step " << id;
    }
    // A negative id is the same step, stored disabled.
    runtime.SetCurrentStep(-12, 0);
    bool performed = false;
    EXPECT_EQ(runtime.DispatchStep(performed).GetError(), 4);
    runtime.SetCurrentStep(0, 0);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 0u);
}

namespace {

Quarn::OVScript::Step Step(int16_t id) {
    Quarn::OVScript::Step step;
    step.step = Quarn::ScriptStep(id);
    return step;
}

Quarn::OVScript::Step SetVariable(const Quarn::unistring& name, const Quarn::unistring& calculation) {
    Quarn::OVScript::Step step = Step(Quarn::ScriptStepID::kSetVariable);
    step.options.name = name;
    step.options.calcs = {calculation};
    return step;
}

/// Adds a script of these steps to the file; its key.
Quarn::KTSerialKey<9> AddScript(Quarn::OVFileUser& file, const char16_t* name,
                                const std::vector<Quarn::OVScript::Step>& steps) {
    Quarn::OVScript script(file.GetScriptCatalog());
    EXPECT_FALSE(script.Create(name).IsError());
    for (const Quarn::OVScript::Step& step : steps)
        script.AddStep(step.step, step.text, step.options);
    EXPECT_FALSE(script.Commit().IsError());
    return script.GetKey();
}

/// The program's runtime with a look at each step as it is handed over: what
/// a step sees of the runtime while it runs.
class WatchedRuntime : public ScriptRuntime {
public:
    using ScriptRuntime::ScriptRuntime;
    Quarn::DBError DispatchStep(bool& performed) override {
        if (onStep) onStep(*this);
        return ScriptRuntime::DispatchStep(performed);
    }
    std::function<void(WatchedRuntime&)> onStep;
};

} // namespace

TEST_F(AppFixture, RunFromWithinARunningScriptPausesItInsteadOfStartingAnother) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> key =
        AddScript(file, u"Twice", {SetVariable(u"$a", u"1"), SetVariable(u"$b", u"2")});
    Quarn::RefCountedObjPtr<WatchedRuntime> runtime(new WatchedRuntime(&file.GetSession()));
    bool pausedInside = false;
    runtime->onStep = [&](WatchedRuntime& r) {
        if (r.IsPaused()) return;
        EXPECT_EQ(r.Run().GetError(), 0);
        pausedInside = r.IsPaused();
    };
    EXPECT_EQ(runtime->CallScript(window, file, key, Quarn::DBData()).GetError(), 0);
    EXPECT_TRUE(pausedInside);
    EXPECT_TRUE(runtime->IsPaused());
    // Still the one script, waiting after its first step.
    ASSERT_EQ(runtime->GetScriptStack().size(), 1u);
    EXPECT_EQ(runtime->GetScriptStack().back()->next, 1u);
    runtime->AbortScript();
}

TEST_F(AppFixture, EscapeStopsAnEndlessLoop) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> key = AddScript(
        file, u"Forever", {SetVariable(u"$i", u"0"), Step(Quarn::ScriptStepID::kLoop),
                           SetVariable(u"$i", u"$i + 1"), Step(Quarn::ScriptStepID::kEndLoop)});
    Quarn::RefCountedObjPtr<WatchedRuntime> runtime(new WatchedRuntime(&file.GetSession()));
    // The user presses Escape once the loop went round a hundred times.
    double rounds = 0;
    bool pressed = false;
    runtime->onStep = [&](WatchedRuntime& r) {
        Quarn::DBData i;
        if (r.GetVariable(u"$i", i)) rounds = i.GetAsNumber();
        if (rounds >= 100 && !pressed) {
            pressed = true;
            PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 0x1B, 0);
        }
    };
    EXPECT_EQ(runtime->CallScript(window, file, key, Quarn::DBData()).GetError(), 0);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_FALSE(runtime->IsPaused());
    EXPECT_TRUE(runtime->GetScriptStack().empty());
    // Stopped at the next step after the key, not a round later.
    EXPECT_LT(rounds, 102);
}

TEST_F(AppFixture, AScriptPausesOnceOnANewErrorWhenTheDebuggerAsks) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    // Speak is not available here (error 3); setting a variable succeeds.
    const Quarn::KTSerialKey<9> key = AddScript(
        file, u"Fails", {Step(66), SetVariable(u"$a", u"1"), SetVariable(u"$b", u"2")});
    Quarn::RefCountedObjPtr<WatchedRuntime> runtime(new WatchedRuntime(&file.GetSession()));
    runtime->DataModel().SetPauseOnError(true);
    EXPECT_EQ(runtime->CallScript(window, file, key, Quarn::DBData()).GetError(), 0);
    ASSERT_TRUE(runtime->IsPaused());
    EXPECT_TRUE(runtime->HasPausedOnError());
    EXPECT_EQ(runtime->GetLastError(), 3);
    ASSERT_EQ(runtime->GetScriptStack().size(), 1u);
    EXPECT_EQ(runtime->GetScriptStack().back()->next, 1u);

    // Resumed, the same error does not pause it again; the next step clears it.
    EXPECT_EQ(runtime->DoPauseResume().GetError(), 0);
    EXPECT_FALSE(runtime->IsPaused());
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_EQ(runtime->GetLastError(), 0);
}

TEST_F(AppFixture, AnEditStepWhoseFieldCannotBeEnteredEndsWithTheGoToFieldErrorButPasteWith3) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    // A field the layout does not show: it cannot be entered.
    auto missingField = [](int16_t id) {
        Quarn::OVScript::Step step = Step(id);
        step.options.field.fieldKey = Quarn::KTSerialKey<9>(uint64_t{9999});
        return step;
    };
    const int16_t kGoToField = Quarn::ScriptStepID::kGoToField;
    const Quarn::KTSerialKey<9> key = AddScript(
        file, u"Edits", {missingField(kGoToField), missingField(46), missingField(47), missingField(48), missingField(49)});

    class ResultsRuntime : public ScriptRuntime {
    public:
        using ScriptRuntime::ScriptRuntime;
        Quarn::DBError ExecuteScriptStep() override {
            const Quarn::DBError result = ScriptRuntime::ExecuteScriptStep();
            if (GetCurrentStep()) results[GetStepID()] = result.GetError();
            return result;
        }
        std::map<int32_t, int32_t> results;
    };
    Quarn::RefCountedObjPtr<ResultsRuntime> runtime(new ResultsRuntime(&file.GetSession()));
    runtime->SetCaptureErrors(true);
    EXPECT_EQ(runtime->CallScript(window, file, key, Quarn::DBData()).GetError(), 0);
    const int32_t goToFieldError = runtime->results[kGoToField];
    ASSERT_NE(goToFieldError, 0);
    ASSERT_NE(goToFieldError, 3);
    const std::map<int32_t, int32_t> expected = {
        {kGoToField, goToFieldError}, {46, goToFieldError}, {47, goToFieldError}, {48, 3}, {49, goToFieldError}};
    EXPECT_EQ(runtime->results, expected);
}

// Save Records as Excel with the file and options kept in the step: the first
// file that can be made is written without a word to the user; a step whose
// files can none be made ends with 800 and writes nothing.
TEST_F(AppFixture, ASaveAsWorkbookStepWithItsOwnFileWritesSilentlyOr800) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    const std::string folder = file.GetPath().GetParent().GetPlatformFormat();
    const uint64_t found = window->GetRowSet()->GetRowCount();
    const struct {
        const char16_t* script;
        const char16_t* paths;
        int32_t error;
        const char* written;
    } cases[] = {
        {u"Beside", u"no/such/folder/a.xlsx\rfile:kept.xlsx", 0, "kept.xlsx"},
        {u"Nowhere", u"no/such/folder/a.xlsx\r/nor/this/b.xlsx", 800, nullptr},
    };
    for (const auto& c : cases) {
        Quarn::OVScript::Step save = Step(143);
        save.step.SetFlags(32 | Quarn::ScriptStep::kNoDialog | 0x2000000);
        save.text = u"\"Kept\"";
        save.options.calcs = {u"\"The title\""};
        save.options.paths = c.paths;
        save.options.values = {{0, 1}}; // no row of field names
        const Quarn::KTSerialKey<9> key = AddScript(file, c.script, {save});
        Testing::ScriptedUser::Reset();
        ScriptRuntime& runtime = Runtime();
        runtime.SetCaptureErrors(true);
        EXPECT_EQ(runtime.CallScript(window, file, key, Quarn::DBData()).GetError(), 0);
        EXPECT_EQ(runtime.GetLastError(), c.error) << Quarn::unistring(c.paths).ToUTF8();
        EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
        if (!c.written) continue;
        const WorkbookReader::Workbook book = WorkbookReader::Read(folder + "/" + c.written);
        ASSERT_TRUE(book.read);
        EXPECT_EQ(book.sheetName, "Kept");
        EXPECT_EQ(book.title, "The title");
        EXPECT_EQ(book.rows.size(), found);
    }
}
