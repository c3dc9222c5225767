// What the engine's script interpreter costs:
// - a loop of 100,000 passes (Set Variable, Exit Loop If, End Loop each pass),
//   in steps per second;
// - Set Field over a found set of 10,000 records (Go to Record first, then a
//   loop of Set Field and Go to Record next, leaving after the last), against
//   the same writes made directly through the engine: each record's field set
//   and committed in a transaction of its own, as the step does.
//
// Printed: medians of several runs and how many times longer the script takes.

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "testing/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Quarn;
using Clock = std::chrono::steady_clock;
namespace id = ScriptStepID;

// The loop script carries the same number as text in its Exit Loop If formula, so the two must be
// changed together.
constexpr int kLoopPasses = 100'000;
constexpr int kRecords = 10'000;
// An odd number of runs, so that the median is one measured time: with 5 values, Median picks
// index 2, the third smallest.
constexpr int kRuns = 5;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's list keeps its order. The list must not be empty.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

struct Bench {
    // Declared first so that it is destroyed last, after the file and the session that use the
    // folder.
    Testing::TemporaryFolder folder;
    OVSession session;
    RefCountedObjPtr<OVFileUser> file;
    KTSerialKey<9> table, occurrence, value, layout;
    OVWindowModel* window{nullptr};

    // Each part needs the one before: the records need the field, the layout needs the occurrence
    // and the field, and the window needs a layout to go to. The first failure returns false and
    // main stops there.
    bool Make() {
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        const UniversalPath path = UniversalPath::FromPlatform(folder.Append("Script.ovp12"));
        if (session.CreateFileUser(error, created, path, DBAuthenticationInfo()).IsError()) return false;
        file = RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
        if (!file || file->GetTableCatalog().CreateTable(u"Items", table).IsError() ||
            file->GetTableAliasCatalog().CreateTableAlias(u"Items", table, occurrence).IsError() ||
            file->GetFieldCatalog(table)->CreateField(u"Value", DBField::kDataNumber, value).IsError())
            return false;
        // Record values run from 0 to 9,999, each committed on its own. This is setup and lies
        // outside the measured times.
        for (int i = 0; i < kRecords; ++i) {
            DBRecord record(*file, table);
            DBData data;
            data.SetAsNumber(i);
            if (record.SetFieldData(value, data).IsError() || record.Commit().IsError()) return false;
        }
        OVLayout form(file->GetLayoutCatalog());
        if (form.Create(u"Items").IsError()) return false;
        // Ties the layout to the occurrence of Items. The window goes to this layout, and main
        // reads the found set from that window.
        form.SetTableAliasKey(occurrence);
        form.AddFieldObject(DBFieldSpec(occurrence, value), {10, 10, 200, 20});
        if (form.Commit().IsError()) return false;
        layout = form.GetKey();
        window = session.OpenWindow(*file, false, true);
        return window && !window->GotoLayout(layout).IsError();
    }

    // Stores the steps in the given order as a script of the file. An empty key comes back if the
    // script cannot be created or committed.
    KTSerialKey<9> Script(const unistring& name, const std::vector<OVScript::Step>& steps) {
        OVScript script(file->GetScriptCatalog());
        if (script.Create(name).IsError()) return {};
        for (const OVScript::Step& step : steps)
            script.AddStep(step.step, step.text, step.options);
        return script.Commit().IsError() ? KTSerialKey<9>() : script.GetKey();
    }
};

// Makes a step with empty options; callers fill in those that a step needs, such as a target
// field, on the returned copy.
OVScript::Step Step(int16_t stepId, const unistring& text = {}, uint16_t value = 0, uint32_t flags = 0) {
    OVScript::Step step{ScriptStep(stepId), text, {}};
    step.step.SetStepValue(value);
    step.step.SetFlags(flags);
    return step;
}

// The variable's name and formula go into the options, while Exit Loop If and Set Field carry
// their formula in the step's text.
OVScript::Step SetVariable(const unistring& name, const unistring& calc) {
    OVScript::Step step = Step(id::kSetVariable);
    step.options.name = name;
    step.options.calcs = {calc};
    return step;
}

} // namespace

int main() {
    Bench bench;
    if (!bench.Make()) {
        std::fprintf(stderr, "script_bench: cannot make the file\n");
        return 1;
    }
    ScriptRuntimeBase& runtime = *bench.session.GetScriptRuntime();

    // The variable is raised before it is tested, so it is 1 at the first test and reaches 100,000
    // in pass 100,000, where the loop is left.
    const KTSerialKey<9> loop = bench.Script(u"Loop", {
                                                          SetVariable(u"$i", u"0"),
                                                          Step(id::kLoop),
                                                          SetVariable(u"$i", u"$i + 1"),
                                                          Step(id::kExitLoopIf, u"$i >= 100000"),
                                                          Step(id::kEndLoop),
                                                      });
    // The text is the formula and the options name the target field. Adding 1 gives every record a
    // new value in each run, so no write stores what is already there.
    OVScript::Step setField = Step(id::kSetField, u"Value + 1");
    setField.options.field = {bench.occurrence, bench.value};
    // Going to the first record makes each run start at the top, wherever the run before left the
    // window. The exit flag on the last Go to Record is the loop's only way out.
    const KTSerialKey<9> fields = bench.Script(
        u"Set Fields", {
                           Step(id::kGoToRecord, {}, ScriptStep::kGotoFirst),
                           Step(id::kLoop),
                           setField,
                           Step(id::kGoToRecord, {}, ScriptStep::kGotoNext, ScriptStep::kExitAfterLast),
                           Step(id::kEndLoop),
                       });

    std::vector<double> loopTimes, scriptTimes, directTimes;
    // The three measurements take turns within each run, so a change in the machine's load touches
    // all of them. A run adds 1 to each value by script and 1 directly: the record that starts at
    // 0 holds 2 after the first run and 10 after the fifth.
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        // Both the call's own result and the runtime's last error must be clear, as an error
        // within a step counts as a failure too.
        if (runtime.CallScript(bench.window, *bench.file, loop, DBData()).IsError() ||
            runtime.GetLastError()) {
            std::fprintf(stderr, "script_bench: the loop failed\n");
            return 1;
        }
        loopTimes.push_back(Seconds(start));

        start = Clock::now();
        if (runtime.CallScript(bench.window, *bench.file, fields, DBData()).IsError() ||
            runtime.GetLastError()) {
            std::fprintf(stderr, "script_bench: Set Field failed\n");
            return 1;
        }
        scriptTimes.push_back(Seconds(start));

        start = Clock::now();
        const DBRowSet* rows = bench.window->GetRowSet();
        // Places in the found set count from 1, so the last one equals the row count and the
        // comparison is <=.
        for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset) {
            // Passing a row key opens that existing record; in Make, the form without a key starts
            // a new one.
            DBRecord record(*bench.file, bench.table, rows->GetRowKey(offset));
            DBData data;
            record.GetFieldData(bench.value, data);
            data.SetAsNumber(data.GetAsNumber() + 1);
            if (record.SetFieldData(bench.value, data).IsError() || record.Commit().IsError()) return 1;
        }
        directTimes.push_back(Seconds(start));
    }

    const double loopTime = Median(loopTimes);
    // Three steps for each pass and two before the loop: 3 * 100,000 + 2 = 300,002. A median of
    // 0.5 s would print 600,004 steps per second.
    const double steps = 3.0 * kLoopPasses + 2;
    std::printf("loop of %d passes: %.3f s, %.0f steps per second\n", kLoopPasses, loopTime,
                steps / loopTime);
    const double scriptTime = Median(scriptTimes);
    const double directTime = Median(directTimes);
    std::printf("Set Field over %d records: script %.3f s, direct %.3f s, ratio %.2f\n", kRecords, scriptTime,
                directTime, scriptTime / directTime);
    return 0;
}
