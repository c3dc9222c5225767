// Scripts really run in the engine: blocks and loops, variables, calls with
// parameters and results, pauses, aborts, errors, the stack limit, queueing,
// and the data steps the engine performs itself on the script's window.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataSourceFiles.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace OVTest;
namespace id = ScriptStepID;

/// The program's side as a test gives it: a step the engine does not know
/// (the custom dialog's id) starts another script while this one runs, the
/// errors the program would show are kept, and a step check may abort.
class TestRuntime : public ScriptRuntimeBase {
public:
    using ScriptRuntimeBase::ScriptRuntimeBase;

    // Stands in for the program at one step id and leaves the rest to the base class. The call
    // made here comes while the step's own script is still on the stack, so the started script
    // waits in the queue instead of nesting, which the queueing test proves by its log.
    DBError DispatchStep(bool& performed) override {
        if (GetStepID() != id::kShowCustomDialog) return ScriptRuntimeBase::DispatchStep(performed);
        // Setting performed marks the step as done by the program. The queueing test expects no
        // error in shown after it.
        performed = true;
        // The file comes from the current stack frame, so this line needs a running script;
        // DispatchStep is reached from a step, which gives it one. The empty DBData means the
        // queued script gets no parameter.
        return CallScript(GetWindow(true), *GetCurrentStackFrame()->fileUser, queueKey, DBData());
    }
    // Errors under error capture are dropped here, so shown holds just the numbers a user would
    // have met, in the order they came. Tests compare the whole list, so one extra or missing
    // report fails them.
    void CheckError(const DBError& error) override {
        if (!CaptureErrors()) shown.push_back(error.GetError());
    }
    // Stops a script from within, the way a user would stop an endless loop. It watches the global
    // $$n; while that variable is unset GetVariable gives false and nothing is aborted. True tells
    // the engine that the script was aborted.
    bool OnStepCheck() override {
        DBData count;
        // The test for abortAt above 0 comes first: without it the default of 0 would abort any
        // script as soon as $$n held 0 or more.
        if (abortAt > 0 && GetVariable(u"$$n", count) && count.GetAsNumber() >= abortAt) {
            AbortScript();
            return true;
        }
        return false;
    }

    // Must be set before a script with the custom dialog step runs, since DispatchStep passes it
    // on unchecked.
    KTSerialKey<9> queueKey;
    // Grows through the whole test and is not cleared between runs, so an expected list covers all
    // scripts run so far.
    std::vector<int32_t> shown;
    // The value of $$n at which OnStepCheck aborts; 0 switches the check off.
    double abortAt{0};
};

// A session whose scripts run in a TestRuntime. The fixture's cast in SetUp depends on this
// override.
class ScriptSession : public EntrySession<ActiveObjectBase> {
public:
    ScriptRuntimeBase* CreateScriptRuntime() override { return new TestRuntime(this); }
};

/// One step as a script of the test holds it.
struct S {
    // The tests fill this struct by position, as in {id::kPerformScript, {}, 0, {}, 0, inner}, so
    // the order of the members must not change. A negative id makes the step a disabled one.
    int16_t id;
    // Source of the step's calculation, not its value: a literal text needs its own quotes inside,
    // while a number or an expression stands as it is.
    unistring text;
    uint16_t value{0};
    ScriptStepOptions options{};
    uint32_t flags{0};
    // The script that a Perform Script step calls, or the layout that a Go to Layout step by key
    // shows.
    KTSerialKey<9> key{};
};

// Set Variable keeps both its parts in the options and leaves the step's text empty. As calc is
// compiled, the text one is passed as "\"one\"", while "$i + 1" is computed when the step runs.
S Set(const unistring& name, const unistring& calc) {
    S step{id::kSetVariable, {}};
    step.options.name = name;
    step.options.calcs = {calc};
    return step;
}

class ScriptInterpreterTest : public SolutionTest<ScriptSession> {
protected:
    // The base class must go first, as it provides the file and the keys used here. A failed
    // ASSERT ends SetUp, so a test body never starts with a null window or runtime.
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
        // The session hands out the base type; the cast reaches the test's own members and would
        // give null if the session had made another runtime.
        runtime = dynamic_cast<TestRuntime*>(session.GetScriptRuntime());
        ASSERT_NE(runtime, nullptr);
        // The clock reads the member at the moment it is asked, so a test lets time pass by adding
        // to now and never has to sleep.
        runtime->SetClock([this] { return now; });
    }

    // Stores a script and returns its key, by which Run and other scripts' steps call it. A script
    // that is called must therefore be made before its caller. The checks are EXPECT because
    // ASSERT needs a function that returns void.
    KTSerialKey<9> MakeScript(const unistring& name, std::initializer_list<S> steps) {
        OVScript script(fileUser->GetScriptCatalog());
        EXPECT_FALSE(script.Create(name).IsError());
        for (const S& s : steps) {
            ScriptStep step(s.id);
            step.SetStepValue(s.value);
            step.SetFlags(s.flags);
            step.SetKey(s.key);
            // The text and options travel beside the step object, so they are handed over here and
            // not set on it like the value, flags and key.
            script.AddStep(step, s.text, s.options);
        }
        EXPECT_FALSE(script.Commit().IsError());
        return script.GetKey();
    }
    // Returns once the script has ended, has paused or was queued behind another. Errors of single
    // steps do not come back here; they show in the last error and in shown, so a script with
    // failing steps still gives no error.
    DBError Run(const KTAbstractKey& script, const unistring& parameter = {}) {
        DBData value;
        // Without a parameter the value stays as constructed, so the script is called with no data
        // rather than with a text.
        if (!parameter.empty()) value.SetAsText(parameter);
        return runtime->CallScript(window, *fileUser, script, value);
    }
    // The marker tells a variable that was never set from one that holds an empty text. Tests use
    // it to prove that a step did not run.
    unistring Var(const unistring& name) const {
        DBData value;
        return runtime->GetVariable(name, value) ? value.GetAsText() : unistring(u"<unset>");
    }
    // Lists the found set in the window's present order, so a test checks with one comparison
    // which records were found and how they are sorted.
    std::vector<unistring> FirstNames() const {
        std::vector<unistring> names;
        const DBRowSet* rows = window->GetRowSet();
        // Row offsets count from 1 and the last one equals the row count, hence the <= in the
        // condition.
        for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset) {
            DBData value;
            // The value is read from the record by its key, so the cursor and the current record
            // stay where the script left them.
            DBRecord(*fileUser, keys.table, rows->GetRowKey(offset)).GetFieldData(keys.firstName, value);
            names.push_back(value.GetAsText());
        }
        return names;
    }
    // A field in a step's options is named together with the table occurrence through which it is
    // reached.
    ScriptStepOptions::FieldRef Field(const KTSerialKey<9>& field) const { return {keys.occurrence, field}; }

    OVWindowModel* window{nullptr};
    TestRuntime* runtime{nullptr};
    // Seconds as the runtime's clock sees them. The start value has no meaning of its own; the
    // differences count.
    double now{1000.0};
};

TEST_F(ScriptInterpreterTest, BlocksAndLoopsTakeTheirBranches) {
    struct Case {
        const char* what;
        // An initializer_list only refers to its steps. Brace initialization of the aggregate
        // keeps them alive as long as the array of cases, so a Case must not be copied out of this
        // function.
        std::initializer_list<S> steps;
        const char16_t* result;
    };
    // The nested loops trace to 39: in one outer turn $j runs from 1 to 4 and adds 1, 10, 1 and 1,
    // which is 13, and the outer loop makes three turns. The inner exit test stands after the If
    // block, so the turn with $j = 4 still counts.
    const Case cases[] = {
        {"if taken",
         {{id::kIf, u"1"},
          Set(u"$$r", u"\"if\""),
          {id::kElse, {}},
          Set(u"$$r", u"\"else\""),
          {id::kEndIf, {}}},
         u"if"},
        {"else if taken",
         {{id::kIf, u"0"},
          Set(u"$$r", u"\"if\""),
          {id::kElseIf, u"0"},
          Set(u"$$r", u"\"first\""),
          {id::kElseIf, u"2 > 1"},
          Set(u"$$r", u"\"second\""),
          {id::kElse, {}},
          Set(u"$$r", u"\"else\""),
          {id::kEndIf, {}}},
         u"second"},
        {"else taken",
         {{id::kIf, u"0"},
          Set(u"$$r", u"\"if\""),
          {id::kElseIf, u"\"\""},
          Set(u"$$r", u"\"elif\""),
          {id::kElse, {}},
          Set(u"$$r", u"\"else\""),
          {id::kEndIf, {}}},
         u"else"},
        {"nothing taken",
         {Set(u"$$r", u"\"none\""), {id::kIf, u"0"}, Set(u"$$r", u"\"if\""), {id::kEndIf, {}}},
         u"none"},
        {"nested if inside the taken branch",
         {{id::kIf, u"1"},
          {id::kIf, u"0"},
          Set(u"$$r", u"\"inner\""),
          {id::kElse, {}},
          Set(u"$$r", u"\"inner else\""),
          {id::kEndIf, {}},
          {id::kElse, {}},
          Set(u"$$r", u"\"outer else\""),
          {id::kEndIf, {}}},
         u"inner else"},
        {"loop counts to five",
         {Set(u"$i", u"0"),
          {id::kLoop, {}},
          Set(u"$i", u"$i + 1"),
          {id::kExitLoopIf, u"$i >= 5"},
          {id::kEndLoop, {}},
          Set(u"$$r", u"$i")},
         u"5"},
        {"nested loops with an if inside",
         {Set(u"$n", u"0"),
          Set(u"$i", u"0"),
          {id::kLoop, {}},
          Set(u"$i", u"$i + 1"),
          Set(u"$j", u"0"),
          {id::kLoop, {}},
          Set(u"$j", u"$j + 1"),
          {id::kIf, u"$j = 2"},
          Set(u"$n", u"$n + 10"),
          {id::kElse, {}},
          Set(u"$n", u"$n + 1"),
          {id::kEndIf, {}},
          {id::kExitLoopIf, u"$j >= 4"},
          {id::kEndLoop, {}},
          {id::kExitLoopIf, u"$i >= 3"},
          {id::kEndLoop, {}},
          Set(u"$$r", u"$n")},
         u"39"},
        {"exit loop if inside an if leaves the loop",
         {Set(u"$i", u"0"),
          {id::kLoop, {}},
          Set(u"$i", u"$i + 1"),
          {id::kIf, u"$i = 3"},
          {id::kExitLoopIf, u"1"},
          {id::kEndIf, {}},
          {id::kEndLoop, {}},
          Set(u"$$r", u"$i")},
         u"3"},
        {"a disabled step is passed over",
         {Set(u"$$r", u"\"on\""), {static_cast<int16_t>(-id::kSetVariable), {}}},
         u"on"},
    };
    // The global $$r outlives a script, so a case that set nothing would show the value of the
    // case before. No two cases expect the same text, which makes such a leftover visible.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KTSerialKey<9> script = MakeScript(unistring::FromUTF8(c.what), c.steps);
        EXPECT_FALSE(Run(script).IsError());
        // None of these scripts pauses, so the call must come back with the interpreter at rest.
        EXPECT_FALSE(runtime->IsRunning());
        EXPECT_EQ(Var(u"$$r"), c.result);
    }
}

TEST_F(ScriptInterpreterTest, LocalsBelongToTheirScriptAndGlobalsToAll) {
    // Looks at $x before setting it, while the caller holds a $x of its own. $$sawLocal therefore
    // tells whether a caller's locals leak into the script it calls.
    const KTSerialKey<9> inner = MakeScript(u"Inner", {
                                                          Set(u"$$sawLocal", u"IsEmpty ( $x )"),
                                                          Set(u"$x", u"\"inner\""),
                                                          Set(u"$$g", u"$$G + 1"),
                                                      });
    // Sets $x before the call and copies it to a global after it, because the local itself is gone
    // once the script ends and could not be read from the test.
    const KTSerialKey<9> outer = MakeScript(u"Outer", {
                                                          Set(u"$x", u"\"outer\""),
                                                          Set(u"$$g", u"1"),
                                                          {id::kPerformScript, {}, 0, {}, 0, inner},
                                                          Set(u"$$x", u"$x"),
                                                      });
    EXPECT_FALSE(Run(outer).IsError());
    // 1 means that $x was empty in the called script although its caller had set it.
    EXPECT_EQ(Var(u"$$sawLocal"), u"1");
    // The called script wrote "inner" to its own $x; the caller's value came through the call
    // unchanged.
    EXPECT_EQ(Var(u"$$x"), u"outer");
    EXPECT_EQ(Var(u"$$g"), u"2");      // names compare without regard to case
    EXPECT_EQ(Var(u"$x"), u"<unset>"); // no script runs: no locals
    // A name without its sign is no variable.
    EXPECT_TRUE(runtime->DoSetVariable(u"plain", DBData()).IsError());
}

TEST_F(ScriptInterpreterTest, PerformScriptPassesItsParameterAndReadsTheResult) {
    // Exit Script ends the script at that step and hands its calculation back as the result, so
    // the Set Variable behind it must leave no trace.
    const KTSerialKey<9> twice = MakeScript(u"Twice", {
                                                          {id::kExitScript, u"Get ( ScriptParameter ) * 2"},
                                                          Set(u"$$never", u"1"),
                                                      });
    // The text of a Perform Script step is the calculation of its parameter. It gives 21, the
    // called script doubles it, and the caller reads 42 through Get ( ScriptResult ).
    const KTSerialKey<9> caller = MakeScript(u"Caller", {
                                                            {id::kPerformScript, u"20 + 1", 0, {}, 0, twice},
                                                            Set(u"$$r", u"Get ( ScriptResult )"),
                                                            Set(u"$$p", u"Get ( ScriptParameter )"),
                                                        });
    EXPECT_FALSE(Run(caller, u"outer parameter").IsError());
    EXPECT_EQ(Var(u"$$r"), u"42");
    // Read after the call: the parameter belongs to the stack frame, so the 21 given to the called
    // script has not replaced the caller's own.
    EXPECT_EQ(Var(u"$$p"), u"outer parameter");
    EXPECT_EQ(Var(u"$$never"), u"<unset>");
    // The caller ends without an Exit Script, so the 42 of the script it called must not remain as
    // the final result of the run.
    EXPECT_EQ(runtime->GetFinalResult().GetAsText(), u"");
}

TEST_F(ScriptInterpreterTest, PausesWaitForTheClockOrTheUser) {
    struct Case {
        const char* what;
        // 1 takes the length of the pause from the step's text, 0 waits until the user goes on.
        uint16_t value;
        const char16_t* seconds;
        // What GetPauseTime reports: the seconds of a timed pause, or -1 for one without a limit.
        double pauseTime;
        bool resumesOnTime;
    };
    const Case cases[] = {{"timed", 1, u"5", 5.0, true}, {"unlimited", 0, u"", -1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KTSerialKey<9> script =
            MakeScript(unistring::FromUTF8(c.what), {
                                                        Set(u"$$step", u"1"),
                                                        {id::kPauseResume, c.seconds, c.value},
                                                        Set(u"$$step", u"2"),
                                                    });
        // A pause hands control back to the caller and is no error. The steps behind it run later,
        // from OnIdle or DoPauseResume.
        EXPECT_FALSE(Run(script).IsError());
        EXPECT_TRUE(runtime->IsPaused());
        // Paused and running exclude each other here, so code that asks whether a script is
        // unfinished has to look at both.
        EXPECT_FALSE(runtime->IsRunning());
        EXPECT_EQ(runtime->GetPausedWindow(), window);
        EXPECT_EQ(runtime->GetPauseTime(), c.pauseTime);
        EXPECT_EQ(Var(u"$$step"), u"1");
        // The first case pauses at 1000 for 5 seconds. At 1003 an idle call must leave it paused;
        // the second addition brings 1006, past the end at 1005.
        now += 3;
        runtime->OnIdle();
        EXPECT_TRUE(runtime->IsPaused());
        EXPECT_FALSE(runtime->Run().IsError()); // Run does not end a pause
        EXPECT_TRUE(runtime->IsPaused());
        now += 3;
        runtime->OnIdle();
        // The timed script has gone on by itself during OnIdle, while the unlimited one ignores
        // the clock however late it is.
        EXPECT_EQ(runtime->IsPaused(), !c.resumesOnTime);
        if (!c.resumesOnTime) {
            // Stands for the user going on. It ends the pause and also runs the remaining steps,
            // as $$step is 2 right afterwards.
            EXPECT_FALSE(runtime->DoPauseResume().IsError());
        }
        EXPECT_FALSE(runtime->IsPaused());
        EXPECT_FALSE(runtime->IsRunning());
        EXPECT_EQ(Var(u"$$step"), u"2");
    }
}

TEST_F(ScriptInterpreterTest, AbortStopsEveryScriptAtOnce) {
    // An endless loop stops when the step check aborts it.
    runtime->abortAt = 50;
    // The loop has no Exit Loop If, so nothing but OnStepCheck can end it. If the check were not
    // called between steps, this test would hang.
    const KTSerialKey<9> endless = MakeScript(u"Endless", {
                                                              Set(u"$$n", u"0"),
                                                              {id::kLoop, {}},
                                                              Set(u"$$n", u"$$n + 1"),
                                                              {id::kEndLoop, {}},
                                                          });
    // An abort is not reported to the caller as an error.
    EXPECT_FALSE(Run(endless).IsError());
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(runtime->GetScriptStack().empty());
    // Exactly 50 shows that the abort took effect before another turn of the loop could count on.
    EXPECT_EQ(Var(u"$$n"), u"50");

    // A paused script and the one queued behind it go too.
    runtime->abortAt = 0;
    const KTSerialKey<9> after = MakeScript(u"After", {Set(u"$$after", u"1")});
    // The step's value is 0, so the pause has no time limit and the script surely still waits when
    // the next one is started.
    const KTSerialKey<9> pausing = MakeScript(u"Pausing", {{id::kPauseResume, {}}, Set(u"$$resumed", u"1")});
    EXPECT_FALSE(Run(pausing).IsError());
    // The script is accepted without an error though it has not run; it is queued until the paused
    // one is through.
    EXPECT_FALSE(Run(after).IsError());
    EXPECT_TRUE(runtime->IsPaused());
    EXPECT_TRUE(runtime->IsQueued());
    runtime->AbortScript();
    EXPECT_FALSE(runtime->IsPaused());
    EXPECT_FALSE(runtime->IsQueued());
    EXPECT_TRUE(runtime->GetScriptStack().empty());
    // Idle time is when a pause could end, so it gets a chance here to wake up anything that the
    // abort left behind.
    runtime->OnIdle();
    EXPECT_EQ(Var(u"$$resumed"), u"<unset>");
    EXPECT_EQ(Var(u"$$after"), u"<unset>");
}

TEST_F(ScriptInterpreterTest, ErrorsAreKeptAsTheLastErrorAndCapturedPerScript) {
    // Fails with error 10, as no layout has that name. The text is a calculation and thus carries
    // inner quotes.
    S missingLayout{id::kGoToLayout, u"\"No Such Layout\"", ScriptStep::kLayoutByName};
    // Switches capture on for itself alone. Its failing step must stay out of shown, and the
    // setting must not reach back into the caller.
    const KTSerialKey<9> inner = MakeScript(u"Inner", {
                                                          {id::kSetErrorCapture, {}, 1},
                                                          missingLayout,
                                                      });
    // The order of the steps matters: the first Set Variable reads the error of the step before it
    // and, by succeeding, clears it, so the next one reads 0. Capture is switched on just before
    // the broken If, which keeps that error out of shown.
    const KTSerialKey<9> outer = MakeScript(
        u"Outer", {
                      missingLayout,
                      Set(u"$$first", u"Get ( LastError )"),
                      Set(u"$$cleared", u"Get ( LastError )"),
                      {id::kPerformScript, {}, 0, {}, 0, inner},
                      missingLayout, // the callee's capture ended with it
                      {id::kSetErrorCapture, {}, 1},
                      {id::kIf, u"1 +"}, // a calculation that does not compile: the branch is not taken
                      Set(u"$$bodyRan", u"1"),
                      {id::kEndIf, {}},
                  });
    // Steps that fail do not stop the script or make the call fail; the last error is where they
    // can be seen.
    EXPECT_FALSE(Run(outer).IsError());
    EXPECT_EQ(Var(u"$$first"), u"10");
    EXPECT_EQ(Var(u"$$cleared"), u"0");
    // Three Go to Layout steps fail, but two are listed: the caller's own, before and after the
    // call. The one in the called script and the If's error were captured.
    EXPECT_EQ(runtime->shown, (std::vector<int32_t>{10, 10}));
    EXPECT_EQ(Var(u"$$bodyRan"), u"<unset>");
    EXPECT_EQ(runtime->GetLastError(), kCalcOperandExpected); // the If's error: its block was passed over
}

TEST_F(ScriptInterpreterTest, GoToLayoutByNumberCountsTheLayoutsInTheirOrder) {
    const struct {
        const char16_t* number;
        int32_t error;
        // The layout shown afterwards. A failed step leaves the window where it was, on the form
        // layout chosen before the run.
        KTSerialKey<9> layout;
    } cases[] = {
        {u"2", 0, keys.listLayout},
        {u"1.9", 0, keys.formLayout}, // a fraction counts as its whole part
        {u"3", DBError::kDataMissing, keys.formLayout},
        {u"0", DBError::kDataMissing, keys.formLayout},
    };
    for (const auto& c : cases) {
        // Narrow copy of the number for the test's messages. Copying unit by unit works because
        // the numbers are plain ASCII.
        const std::string label(c.number, c.number + std::char_traits<char16_t>::length(c.number));
        // The first case ends on the list layout, so without this step back the later cases would
        // not start from the form layout they expect.
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
        // Capture keeps the expected failures out of shown; Get ( LastError ) still sees them in
        // the step that follows.
        const KTSerialKey<9> script = MakeScript(
            u"By Number " + unistring(c.number), {{id::kSetErrorCapture, {}, 1},
                           {id::kGoToLayout, c.number, ScriptStep::kLayoutByNumber},
                           Set(u"$$error", u"Get ( LastError )")});
        EXPECT_FALSE(Run(script).IsError()) << label;
        const std::string error = std::to_string(c.error);
        EXPECT_EQ(Var(u"$$error"), unistring(error.begin(), error.end())) << label;
        EXPECT_EQ(window->GetLayoutKey(), c.layout) << label;
    }
}

// The script calls itself, so it needs its own key in one of its steps. It is therefore stored
// empty first, then opened again and given its steps, which MakeScript cannot do.
TEST_F(ScriptInterpreterTest, EndlessSelfCallsStopAtTheStackLimit) {
    OVScript self(fileUser->GetScriptCatalog());
    ASSERT_FALSE(self.Create(u"Self").IsError());
    ASSERT_FALSE(self.Commit().IsError());
    ASSERT_FALSE(self.Open().IsError());
    ScriptStepOptions count;
    count.name = u"$$depth";
    // $$depth is unset at first and counts as 0 in the sum, so the outermost run makes it 1.
    count.calcs = {u"$$depth + 1"};
    self.AddStep(ScriptStep(id::kSetVariable), {}, count);
    ScriptStep call(id::kPerformScript);
    call.SetKey(self.GetKey());
    self.AddStep(call, {}, {});
    ASSERT_FALSE(self.Commit().IsError());

    // Reaching the limit ends the whole stack, yet the call reports no error; the cause is found
    // in the last error.
    EXPECT_FALSE(Run(self.GetKey()).IsError());
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(runtime->GetScriptStack().empty());
    // Each run adds 1 before it calls itself, so the count equals the number of frames that were
    // allowed. The call beyond the limit fails before its script can count.
    EXPECT_EQ(Var(u"$$depth"), unistring::FromUTF8(std::to_string(ScriptRuntimeBase::kMaxStackDepth)));
    EXPECT_EQ(runtime->GetLastError(), ScriptRuntimeBase::kStackTooDeep);
    // One entry, although many frames were open: the error is reported where the call failed and
    // not again for the callers.
    EXPECT_EQ(runtime->shown, std::vector<int32_t>{ScriptRuntimeBase::kStackTooDeep});
}

TEST_F(ScriptInterpreterTest, AScriptStartedWhileAnotherRunsWaitsForItsEnd) {
    // Adds its mark to the log that the first script began, so the log shows the order in which
    // the two scripts ran.
    runtime->queueKey = MakeScript(u"Queued", {Set(u"$$log", u"$$log & \"B\"")});
    // The dialog step makes TestRuntime start the other script in the middle of this one. The
    // steps behind it must still run first.
    const KTSerialKey<9> first = MakeScript(u"First", {
                                                          Set(u"$$log", u"\"A1\""),
                                                          {id::kShowCustomDialog, {}},
                                                          Set(u"$$queuedMeanwhile", u"1"),
                                                          Set(u"$$log", u"$$log & \"A2\""),
                                                      });
    EXPECT_FALSE(Run(first).IsError());
    // Had the second script run nested at the dialog step, the log would read A1BA2.
    EXPECT_EQ(Var(u"$$log"), u"A1A2B");
    EXPECT_FALSE(runtime->IsQueued());
    EXPECT_TRUE(runtime->GetScriptStack().empty());
    EXPECT_TRUE(runtime->shown.empty());
}

// One script takes the window through find, sort, layout change, loop and new record. The checks
// then read the window and the stored records, so they see the effect of the steps and not just
// their return values.
TEST_F(ScriptInterpreterTest, DataStepsActOnTheScriptsWindow) {
    ScriptStepOptions find;
    // Two requests, of which a record has to meet one, so Ada and Chiara are found and Bruno is
    // left out.
    find.requests = {{false, {{Field(keys.firstName), u"Ada"}}},
                     {false, {{Field(keys.firstName), u"Chiara"}}}};
    ScriptStepOptions byNameDescending;
    // True sorts downwards and puts Chiara before Ada.
    byNameDescending.sortLevels = {{Field(keys.firstName), true}};
    ScriptStepOptions setCity;
    setCity.field = Field(keys.city);
    // Go to Record with the exit flag ends the loop: with two records found, the body sets two
    // cities, and the third attempt to move never happens because the loop is left after the last
    // record. The new record is made after the loop and so gets a city of its own.
    const KTSerialKey<9> script = MakeScript(
        u"Data", {
                     {id::kPerformFind, {}, 0, find},
                     {id::kSortRecords, {}, 0, byNameDescending},
                     {id::kGoToLayout, {}, ScriptStep::kLayoutByKey, {}, 0, keys.listLayout},
                     // Every record of the found set gets its city, the loop leaving after the last.
                     {id::kGoToRecord, {}, ScriptStep::kGotoFirst},
                     {id::kLoop, {}},
                     {id::kSetField, u"\"City of \" & ${First Name}", 0, setCity},
                     {id::kGoToRecord, {}, ScriptStep::kGotoNext, {}, ScriptStep::kExitAfterLast},
                     {id::kEndLoop, {}},
                     {id::kNewRecord, {}},
                     {id::kSetField, u"\"Nowhere\"", 0, setCity},
                     Set(u"$$found", u"Get ( FoundCount )"),
                 });
    EXPECT_FALSE(Run(script).IsError());
    EXPECT_TRUE(runtime->shown.empty());
    EXPECT_EQ(window->GetLayoutKey(), keys.listLayout);
    // The two records found and the new one, which joins the found set without meeting the find.
    EXPECT_EQ(Var(u"$$found"), u"3");
    // The new record stands at the end despite the sort, and its first name is empty as no step
    // set it.
    EXPECT_EQ(FirstNames(), (std::vector<unistring>{u"Chiara", u"Ada", u""}));
    // Reads a record by its key, which also reaches records outside the window's found set.
    auto city = [&](const KTSerialKey<9>& record) {
        DBData value;
        DBRecord(*fileUser, keys.table, record).GetFieldData(keys.city, value);
        return value.GetAsText();
    };
    EXPECT_EQ(city(keys.records[0]), u"City of Ada");
    // Bruno was not in the found set, so the loop must not have touched him.
    EXPECT_EQ(city(keys.records[1]), u"");
    EXPECT_EQ(city(keys.records[2]), u"City of Chiara");
    // The cursor still stands on the record that New Record made, which is how the Set Field
    // behind it found its target.
    EXPECT_EQ(city(window->GetCursor()->GetRowKey()), u"Nowhere");

    // Go to Record past the end without leaving a loop is an error; an omit,
    // show all and unsort follow.
    const KTSerialKey<9> more = MakeScript(u"More", {
                                                        {id::kGoToRecord, {}, ScriptStep::kGotoLast},
                                                        {id::kGoToRecord, {}, ScriptStep::kGotoNext},
                                                        Set(u"$$pastEnd", u"Get ( LastError )"),
                                                        {id::kOmitRecord, {}},
                                                        Set(u"$$afterOmit", u"Get ( FoundCount )"),
                                                        {id::kShowAllRecords, {}},
                                                        {id::kUnsortRecords, {}},
                                                        Set(u"$$all", u"Get ( FoundCount )"),
                                                    });
    EXPECT_FALSE(Run(more).IsError());
    EXPECT_EQ(Var(u"$$pastEnd"), u"101");
    // Three were in the found set before the omit.
    EXPECT_EQ(Var(u"$$afterOmit"), u"2");
    // The file's three records and the one the first script added; an omit hides a record and does
    // not delete it.
    EXPECT_EQ(Var(u"$$all"), u"4");
    // Unsorted, the records stand in the order of their creation again, with Ada in front instead
    // of Chiara.
    EXPECT_EQ(FirstNames().front(), u"Ada");
}

// Fills the option members with values that differ from an empty ScriptStepOptions and compares
// them after storing. A new option member should be given a value here too, or its loss in storage
// would go unnoticed.
TEST_F(ScriptInterpreterTest, StepOptionsAreStoredWithTheStep) {
    ScriptStepOptions options;
    options.calcs = {u"1 + 1", u"\"two\""};
    options.name = u"$$name";
    options.field = Field(keys.city);
    // The second request has no criteria, so an empty request has to survive storing as well as a
    // filled one.
    options.requests = {{true, {{Field(keys.firstName), u"=Ada"}, {Field(keys.city), u"Rome"}}}, {false, {}}};
    options.sortLevels = {{Field(keys.city), true}, {Field(keys.firstName), false}};
    options.printSettings = {2, 0, 0xFF, 0x57};
    options.printType = 4;
    options.moreFields = {Field(keys.firstName), Field(keys.city)};
    const KTSerialKey<9> key = MakeScript(
        u"Stored", {{id::kPerformFind, u"text", 7, options, 0x80, keys.listLayout}, {id::kCommitRecord, {}}});
    // A fresh object opened by key, so the checks read what the catalog stored and not what
    // MakeScript still had in memory.
    OVScript script(fileUser->GetScriptCatalog(), key);
    ASSERT_FALSE(script.Open().IsError());
    // ASSERT, because the next line dereferences step 0. Steps are counted from 0 here.
    ASSERT_EQ(script.GetStepCount(), 2u);
    const OVScript::Step& step = *script.GetStep(0);
    EXPECT_EQ(step.step.GetStepID(), id::kPerformFind);
    EXPECT_EQ(step.step.GetStepValue(), 7);
    EXPECT_EQ(step.step.GetFlags(), 0x80u);
    EXPECT_EQ(step.step.GetLayoutKey(), keys.listLayout);
    EXPECT_EQ(step.text, u"text");
    EXPECT_EQ(step.options, options);
    // The number 2 gives the second entry of calcs, which has index 1 there; 3 lies past the last
    // one and gives null.
    EXPECT_EQ(*step.GetCalculation(2), u"\"two\"");
    EXPECT_EQ(step.GetCalculation(3), nullptr);
    // The second step was stored without options, so those of its neighbour must not have spilled
    // over to it.
    EXPECT_TRUE(script.GetStep(1)->options.IsEmpty());
}

} // namespace

// A window's trigger runs the script it names in the window's file, for that
// window, and the script's result decides whether the event goes on.
TEST_F(ScriptInterpreterTest, ATriggerRunsItsScriptAndItsResultDecides) {
    // The switch decides whether triggers run scripts at all; the case with triggers off checks
    // the other setting.
    runtime->SetUserTriggersEnabled(true);
    // Ends without a result, which lets the event go on just like a true one. The two scripts
    // below count the same way but return 0 and 1.
    MakeScript(u"Count", {Set(u"$$ran", u"$$ran + 1")});
    MakeScript(u"Refuse", {Set(u"$$ran", u"$$ran + 1"), {id::kExitScript, u"0"}});
    MakeScript(u"Allow", {Set(u"$$ran", u"$$ran + 1"), {id::kExitScript, u"1"}});
    LayoutObject* object = window->GetLayout()->GetObjectStore().GetAt(0);
    ASSERT_NE(object, nullptr);
    struct Case {
        const char* what;
        const char16_t* script; // the layout's trigger 111; none for nullptr
        bool onObject;          // the object's trigger 3 names the script instead
        bool triggersOn;
        bool held;
        int32_t error;
        // How often the script ran, which tells a refused event (ran once) from a trigger that
        // never fired.
        int ran;
    };
    const Case cases[] = {
        {"the layout's trigger", u"Count", false, true, false, 0, 1},
        {"the object's trigger", u"Count", true, true, false, 0, 1},
        {"no trigger for the event", nullptr, false, true, false, 0, 0},
        {"a false result cancels", u"Refuse", false, true, false, DBError::kUserCancel, 1},
        {"a true result goes on", u"Allow", true, true, false, 0, 1},
        {"a missing script", u"Gone", false, true, false, ScriptRuntimeBase::kScriptMissing, 0},
        {"triggers off", u"Count", false, false, false, 0, 0},
        {"triggers held by the window", u"Count", true, true, true, 0, 0},
    };
    DBData none;
    none.SetAsNumber(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to 0 for each case, so $$ran counts the runs of this case alone.
        runtime->DoSetVariable(u"$$ran", none);
        // Both triggers are written anew in each case, so a script name left by the case before
        // cannot answer the event.
        window->GetLayout()->SetScriptTrigger({111, c.script && !c.onObject ? c.script : u"", {}});
        object->SetScriptTrigger({3, c.script && c.onObject ? c.script : u"", {}});
        runtime->SetUserTriggersEnabled(c.triggersOn);
        // Held is a state of this window, while the enabled switch above belongs to the runtime.
        // Either one alone keeps the script from running.
        if (c.held) window->SetTriggerFlags(OVWindowModel::kTriggersHeld);
        const DBError error = c.onObject ? window->CallScriptTrigger(3, 4, object) : window->CallScriptTrigger(111, 0);
        // Cleared after each case, held or not, or the cases that follow would find their triggers
        // blocked.
        window->ClearTriggerFlags(OVWindowModel::kTriggersHeld);
        EXPECT_EQ(error.GetError(), c.error);
        EXPECT_EQ(Var(u"$$ran"), unistring::FromNumber(c.ran));
        EXPECT_FALSE(runtime->IsRunning());
        // The mark of an active trigger must be gone even where the script was missing or refused
        // the event.
        EXPECT_FALSE(runtime->IsTriggerActive());
    }
    // Behind a paused script the trigger's script waits, and the event goes
    // on; a trigger set off meanwhile does not run a second time.
    runtime->SetUserTriggersEnabled(true);
    window->GetLayout()->SetScriptTrigger({111, u"Count", {}});
    runtime->DoSetVariable(u"$$ran", none);
    const KTSerialKey<9> pausing = MakeScript(u"Pausing", {{id::kPauseResume, {}}, Set(u"$$resumed", u"1")});
    EXPECT_FALSE(Run(pausing).IsError());
    ASSERT_TRUE(runtime->IsPaused());
    // The result of a waiting script is not known yet, so the event cannot be refused and no error
    // comes back.
    EXPECT_FALSE(window->CallScriptTrigger(111, 0).IsError());
    EXPECT_EQ(Var(u"$$ran"), u"0");
    // Runs the paused script to its end and then the queued trigger script, both before it
    // returns.
    EXPECT_FALSE(runtime->ResumeScript().IsError());
    EXPECT_EQ(Var(u"$$resumed"), u"1");
    EXPECT_EQ(Var(u"$$ran"), u"1");
}

// The file's own triggers for its windows: the first window of the file and
// every window run theirs as they open, and a closing window runs the closing
// one (the last window also the last-closing one), whose false result keeps
// the window open until a later close that the script lets through.
TEST_F(ScriptInterpreterTest, TheFilesWindowTriggersRunAsWindowsOpenAndClose) {
    // The fixture's window is already open and ran no file triggers, as they are set further down
    // in this test.
    runtime->SetUserTriggersEnabled(true);
    DBData none;
    none.SetAsNumber(0);
    runtime->DoSetVariable(u"$$log", none);
    // Builds a step that adds one letter to the log: for F the calculation is $$log & "F". As
    // $$log starts as the number 0, the finished text begins with 0.
    const auto append = [](const char16_t* mark) { return Set(u"$$log", unistring(u"$$log & \"") + mark + u"\""); };
    MakeScript(u"First", {append(u"F")});
    MakeScript(u"Opened", {append(u"O")});
    // Its result is read from a global, so the test can change the answer between two attempts to
    // close without changing the script.
    MakeScript(u"Closing", {append(u"C"), {id::kExitScript, u"$$mayClose"}});
    MakeScript(u"Last", {append(u"L")});
    std::vector<OVFileUser::FileTrigger> triggers;
    // By the scripts tied to them, 201 is the file's first window, 204 a window opened, 205 a
    // window closing and 202 the last one closing.
    const std::pair<int32_t, const char16_t*> kOn[] = {{201, u"First"}, {204, u"Opened"}, {205, u"Closing"},
                                                        {202, u"Last"}};
    for (const auto& [event, script] : kOn)
        triggers.push_back({{event, script, {}, {}}, true});
    // A trigger whose box is off runs nothing.
    triggers.push_back({{206, u"Opened", {}, {}}, false});
    ASSERT_FALSE(fileUser->SetWindowTriggers(triggers).IsError());

    OVWindowModel* second = session.OpenWindow(*fileUser, false, true);
    ASSERT_NE(second, nullptr);
    // The file had a window already: only the window's own trigger ran.
    EXPECT_EQ(Var(u"$$log"), u"0O");
    DBData no;
    no.SetAsNumber(0);
    runtime->DoSetVariable(u"$$mayClose", no);
    // The refused attempt has still run the script, so it leaves its own C in the log.
    EXPECT_EQ(second->CloseWindow().GetError(), DBError::kUserCancel);
    EXPECT_EQ(fileUser->GetWindowCount(), 2u);
    DBData yes;
    yes.SetAsNumber(1);
    runtime->DoSetVariable(u"$$mayClose", yes);
    // $$mayClose is now 1 and stays so, which also lets the fixture's window close further down.
    EXPECT_FALSE(second->CloseWindow().IsError());
    EXPECT_EQ(fileUser->GetWindowCount(), 1u);
    // The file's last window runs the last-closing trigger after its own.
    EXPECT_FALSE(window->CloseWindow().IsError());
    // The three Cs are the refused close, the close let through and the close of the fixture's
    // window. L appears once, as just that last window left the file without any.
    EXPECT_EQ(Var(u"$$log"), u"0OCCCL");
    // The file's first window again runs the first-window trigger first.
    window = session.OpenWindow(*fileUser, false, true);
    ASSERT_NE(window, nullptr);
    // Once the file has had no window, the next one counts as the first again: F comes before the
    // window's own O.
    EXPECT_EQ(Var(u"$$log"), u"0OCCCLFO");
    EXPECT_FALSE(runtime->IsRunning());
}

// Continue resumes only a script that waits for the user.
TEST_F(ScriptInterpreterTest, ResumeGoesOnWithAPausedScriptOnly) {
    // With no script waiting, resuming is refused with an error and not silently ignored.
    EXPECT_EQ(runtime->ResumeScript().GetError(), ScriptRuntimeBase::kStepNotAvailable);
    const KTSerialKey<9> pausing =
        MakeScript(u"Pausing", {Set(u"$$step", u"1"), {id::kPauseResume, {}}, Set(u"$$step", u"2")});
    EXPECT_FALSE(Run(pausing).IsError());
    EXPECT_TRUE(runtime->IsTrulyPaused());
    EXPECT_EQ(Var(u"$$step"), u"1");
    // Runs the rest of the script before it returns, so $$step is 2 without any idle call.
    EXPECT_FALSE(runtime->ResumeScript().IsError());
    EXPECT_FALSE(runtime->IsPaused());
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_EQ(Var(u"$$step"), u"2");
}

TEST_F(ScriptInterpreterTest, FindMatchingRecordsFindsByTheFieldsValueInTheCurrentRecord) {
    // Ada and Chiara share a city; Bruno's holds a find operator, matched as characters.
    const unistring cities[] = {u"Oslo", u"=Oslo", u"Oslo"};
    // Keys and cities go by the same index: 0 is Ada, 1 Bruno and 2 Chiara. The values are
    // committed so that the finds below can meet them.
    for (size_t i = 0; i < keys.records.size(); ++i) {
        DBRecord record(*fileUser, keys.table, keys.records[i]);
        DBData value;
        ASSERT_FALSE(value.SetAsText(cities[i]).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.city, value).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    ScriptStepOptions adaOrBruno;
    adaOrBruno.requests = {{false, {{Field(keys.firstName), u"Ada"}}}, {false, {{Field(keys.firstName), u"Bruno"}}}};
    ScriptStepOptions byCity;
    byCity.field = Field(keys.city);
    struct Case {
        const char* what;
        // True starts from a found set of Ada and Bruno, false from all records. Constraining and
        // extending need the smaller set to show a difference.
        bool startWithAdaOrBruno;
        // Row of the current record, counted from 1 within the starting found set.
        uint16_t record;
        uint16_t value;
        bool withField;
        std::vector<unistring> found;
        const char16_t* error;
    };
    // Constraining Ada and Bruno by Ada's city keeps Ada; extending adds Chiara, who shares it.
    // Bruno's "=Oslo" finds himself alone, where an operator would have matched the other two. In
    // the last two cases the step fails and the found set stays as it was.
    const Case cases[] = {
        {"replacing", false, 1, ScriptStep::kMatchReplace, true, {u"Ada", u"Chiara"}, u"0"},
        {"no value replaces too", false, 3, 0, true, {u"Ada", u"Chiara"}, u"0"},
        {"an operator is a character", false, 2, ScriptStep::kMatchReplace, true, {u"Bruno"}, u"0"},
        {"constraining", true, 1, ScriptStep::kMatchConstrain, true, {u"Ada"}, u"0"},
        {"extending", true, 1, ScriptStep::kMatchExtend, true, {u"Ada", u"Bruno", u"Chiara"}, u"0"},
        {"no field being edited", true, 1, ScriptStep::kMatchReplace, false, {u"Ada", u"Bruno"}, u"5"},
        {"an unknown value", true, 1, 4, true, {u"Ada", u"Bruno"}, u"3"},
    };
    // Gives the two scripts of each case names of their own.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unistring number = unistring::FromNumber(++run);
        ASSERT_FALSE(window->ShowAllRecords().IsError());
        S start = c.startWithAdaOrBruno ? S{id::kPerformFind, {}, 0, adaOrBruno} : S{id::kShowAllRecords, {}};
        S match{id::kFindMatchingRecords, {}, c.value, c.withField ? byCity : ScriptStepOptions{}};
        // The start is a script of its own, apart from the match, because the test has to select
        // the current record between the two.
        const KTSerialKey<9> script = MakeScript(u"Start " + number, {
                                                               {id::kSetErrorCapture, {}, 1},
                                                               start,
                                                               {id::kGoToRecord, u"", ScriptStep::kGotoFirst},
                                                           });
        ASSERT_FALSE(Run(script).IsError());
        // The match takes its value from the current record, so this must follow the starting find
        // and come before the second script.
        ASSERT_FALSE(window->SelectRow(c.record).IsError());
        const KTSerialKey<9> find = MakeScript(u"Match " + number, {
                                                            {id::kSetErrorCapture, {}, 1},
                                                            match,
                                                            Set(u"$$error", u"Get ( LastError )"),
                                                        });
        ASSERT_FALSE(Run(find).IsError());
        EXPECT_EQ(Var(u"$$error"), c.error);
        // Checked for the failing cases too: a step that cannot run must not empty or change the
        // found set.
        EXPECT_EQ(FirstNames(), c.found);
    }
}

// A script's Set Field meets the field's rules only where they hold always;
// a value that fails one is not stored and the step's error says which rule.
TEST_F(ScriptInterpreterTest, SetFieldMeetsTheRulesThatHoldAlways) {
    ScriptStepOptions setCity;
    setCity.field = Field(keys.city);
    // One script serves both passes; what changes between them is the field's validation, not the
    // step.
    const KTSerialKey<9> script = MakeScript(u"Empty City", {
                                                                {id::kGoToRecord, {}, ScriptStep::kGotoFirst},
                                                                {id::kSetField, u"\"\"", 0, setCity},
                                                                Set(u"$$error", u"Get ( LastError )"),
                                                            });
    // Reads the stored value by the key of the cursor's record, so a rejected value cannot show up
    // here.
    const auto city = [&] {
        DBData value;
        DBRecord(*fileUser, keys.table, window->GetCursor()->GetRowKey()).GetFieldData(keys.city, value);
        return value.GetAsText();
    };
    DBField field(*fileUser->GetFieldCatalog(keys.table), keys.city);
    // The pass without the always flag goes first: there the rule is in place but the script's
    // empty value is stored all the same.
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "always" : "during entry only");
        ASSERT_FALSE(window->SelectRow(1).IsError());
        const KTSerialKey<9> record = window->GetCursor()->GetRowKey();
        // The town is put back for each pass, since the first one ends with an empty city and the
        // second must show that a filled one is kept.
        DBRecord put(*fileUser, keys.table, record);
        DBData town;
        ASSERT_FALSE(town.SetAsText(u"Oslo").IsError());
        ASSERT_FALSE(put.SetFieldData(keys.city, town).IsError());
        ASSERT_FALSE(put.Commit().IsError());
        // The not empty rule is set in both passes; the second adds the flag that makes it bind
        // scripts as well.
        ASSERT_FALSE(field
                         .SetValidationOptions(DBField::kValidNotEmpty |
                                               (always ? uint32_t{DBField::kValidAlways} : 0u))
                         .IsError());
        (void)Run(script);
        EXPECT_EQ(city(), always ? u"Oslo" : u"");
        // 509 is the error for a value that breaks the not empty rule.
        EXPECT_EQ(Var(u"$$error"), always ? u"509" : u"0");
    }
}

// A script of a file the script's file names as a data source runs in that
// file, in a window of it, whether a Perform Script step (its second key the
// data source) or a window trigger (its file reference the source's name)
// calls it; the caller goes on in its own window, and a source that names
// no file reaches no script.
TEST_F(ScriptInterpreterTest, AnotherFilesScriptRunsThereThroughTheFilesDataSource) {
    ContactsFile otherKeys;
    // Put in the same folder as the first file, because the references below give bare file names.
    const UniversalPath otherPath = UniversalPath::FromPlatform(folder.Append("Other.ovp12"));
    // Builds a second file with three records and keys of its own; its fields must be named
    // through otherKeys.
    BuildContactsFile(session, otherPath, otherKeys);
    KTSerialKey<9> source, missing;
    DBFileRefCatalog references(*fileUser->GetMainFile());
    // Read from the referring file's folder; the source without a file offers nothing.
    ASSERT_FALSE(references.CreateFileRef(u"Other", {u"file:Gone.ovp12", u"file:Other.ovp12"}, source).IsError());
    ASSERT_FALSE(references.CreateFileRef(u"Nowhere", {u"file:Gone.ovp12"}, missing).IsError());

    RefCountedObjPtr<DBFileUser> opened;
    ASSERT_FALSE(OpenDataSourceFile(*fileUser, source, opened).IsError());
    auto* other = dynamic_cast<OVFileUser*>(opened.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPath(), otherPath);
    EXPECT_TRUE(OpenDataSourceFile(*fileUser, missing, opened).IsError());
    // A failed open also clears the reference, so the file of the call before does not stay in it.
    EXPECT_FALSE(opened);

    // The other file's script makes a record in its own window.
    OVScript mark(other->GetScriptCatalog());
    ASSERT_FALSE(mark.Create(u"Mark").IsError());
    ScriptStepOptions setCity;
    setCity.field = {otherKeys.occurrence, otherKeys.city};
    mark.AddStep(ScriptStep(id::kNewRecord), {}, {});
    mark.AddStep(ScriptStep(id::kSetField), u"\"Marked\"", setCity);
    ASSERT_FALSE(mark.Commit().IsError());

    // Stores a script that calls Mark through the given data source and then makes a record
    // itself. That record shows in which window the caller goes on after the call.
    const auto callMark = [&](const KTSerialKey<9>& reference) {
        OVScript caller(fileUser->GetScriptCatalog());
        // The reference's number goes into the name, so the two callers made below are named
        // apart.
        EXPECT_FALSE(caller.Create(u"Call " + unistring::FromUTF8(std::to_string(reference.GetValue()))).IsError());
        ScriptStep call(id::kPerformScript);
        call.SetKey(mark.GetKey());
        // The first key names the script within its file, the second the data source through which
        // that file is found.
        call.SetSecondKey(reference);
        caller.AddStep(call, {}, {});
        caller.AddStep(ScriptStep(id::kNewRecord), {}, {});
        EXPECT_FALSE(caller.Commit().IsError());
        // The step keeps its data source when stored.
        OVScript stored(fileUser->GetScriptCatalog(), caller.GetKey());
        EXPECT_FALSE(stored.Open().IsError());
        EXPECT_EQ(KTSerialKey<9>(stored.GetStep(0)->step.GetSecondKey()), reference);
        return caller.GetKey();
    };
    EXPECT_FALSE(Run(callMark(source)).IsError());
    EXPECT_TRUE(runtime->shown.empty());
    OVWindowModel* otherWindow = session.GetWindowByFile(*other);
    ASSERT_NE(otherWindow, nullptr);
    // Lists the cities of the other file's window, read with the other file's table and field
    // keys.
    const auto otherCities = [&] {
        std::vector<unistring> cities;
        const DBRowSet* rows = otherWindow->GetRowSet();
        for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset) {
            DBData value;
            DBRecord(*other, otherKeys.table, rows->GetRowKey(offset)).GetFieldData(otherKeys.city, value);
            cities.push_back(value.GetAsText());
        }
        return cities;
    };
    // The three cities the file was built with are empty; the fourth record is the one Mark made.
    EXPECT_EQ(otherCities(), (std::vector<unistring>{u"", u"", u"", u"Marked"}));
    // The caller's next step made its record in its own window.
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), 4u);

    // The source names no file that exists, so the step fails with a missing script while the
    // caller itself ends without an error.
    EXPECT_FALSE(Run(callMark(missing)).IsError());
    EXPECT_EQ(runtime->shown, (std::vector<int32_t>{ScriptRuntimeBase::kScriptMissing}));
    EXPECT_EQ(otherCities().size(), 4u);

    // A window trigger of this file names the other file's script by the source's name.
    runtime->SetUserTriggersEnabled(true);
    // In a trigger the third member names the data source by its text, where a script step uses
    // the source's key.
    ASSERT_FALSE(fileUser->SetWindowTriggers({{{204, u"Mark", u"Other", {}}, true}}).IsError());
    ASSERT_NE(session.OpenWindow(*fileUser, false, true), nullptr);
    // The second marked record shows up in the same window as the first, so the trigger's script
    // ran in the window the other file already had.
    EXPECT_EQ(otherCities(), (std::vector<unistring>{u"", u"", u"", u"Marked", u"Marked"}));
    ASSERT_FALSE(fileUser->SetWindowTriggers({{{204, u"Mark", u"Nowhere", {}}, true}}).IsError());
    // A trigger whose script cannot be reached does not keep the new window from opening.
    ASSERT_NE(session.OpenWindow(*fileUser, false, true), nullptr);
    EXPECT_EQ(otherCities().size(), 5u);
}
