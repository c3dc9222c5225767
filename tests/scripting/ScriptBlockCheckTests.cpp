// The block check of scripts: which If chains and loops are refused, where the
// walk stops, and how the steps of a sound script are linked.
#include "AppFixture.h"

#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptBlockCheck.h"
#include "scripting/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace ID = Quarn::ScriptStepID;

// A parameter the check must overwrite; a step it leaves alone keeps it.
constexpr int32_t kUntouched = 77;
// Branch targets are indexes of steps and so never negative, which keeps this value apart from a
// real target. The parameter has its own mark, -1, for a step outside any loop.
constexpr int32_t kNotLinked = -2;

// What the check should leave in one step. The step, its branch and a parameter set by the check
// are indexes from 0, unlike the position of a case, which is one past the last step looked at.
struct Link {
    size_t step;
    int32_t branch; // kNotLinked: no branch target
    int32_t parameter;
};

// The position after a misplaced step is its index plus one; for a block left open it is the
// number of steps, as that shows only at the end. In {Other, EndIf, Other} the stray End If has
// index 1, so the position is 2.
struct Case {
    const char* what;
    std::vector<int16_t> ids; // a negative id is a disabled step
    int32_t error;
    size_t position;
    // Only the steps listed here are compared. Refused cases leave the list empty, so nothing is
    // said about links made before the fault.
    std::vector<Link> links;
};

} // namespace

TEST(ScriptBlockCheck, RefusesMisplacedAndOpenBlocksAndLinksSoundOnes) {
    const int16_t If = ID::kIf, ElseIf = ID::kElseIf, Else = ID::kElse, EndIf = ID::kEndIf, Loop = ID::kLoop,
                  Exit = ID::kExitLoopIf, EndLoop = ID::kEndLoop, GoTo = ID::kGoToRecord, Row = ID::kGoToPortalRow,
                  Other = ID::kSetVariable;
    // In the If chain, If at 0 goes to 1, each Else If to the next clause, and Else at 3 to End If
    // at 5; the Else Ifs also get 5 as their parameter. In the loop cases, Exit Loop If branches
    // to End Loop and End Loop back to Loop. A Go To step is not branched: it gets the End Loop's
    // index as its parameter, or -1 outside a loop.
    const Case cases[] = {
        {"End If at the top", {Other, EndIf, Other}, kMisplacedBlockStep, 2, {}},
        {"Loop never closed", {Loop, Other}, kBlockLeftOpen, 2, {}},
        {"disabled End If leaves the If open", {If, Other, -EndIf}, kBlockLeftOpen, 3, {}},
        {"Else after Else", {If, Else, Else, EndIf}, kMisplacedBlockStep, 3, {}},
        {"End Loop inside an If", {Loop, If, EndLoop}, kMisplacedBlockStep, 3, {}},
        {"Exit Loop If outside any loop", {If, Exit, EndIf}, kMisplacedBlockStep, 2, {}},
        {"Else If after Else", {If, Else, ElseIf, EndIf}, kMisplacedBlockStep, 3, {}},
        {"End If inside a Loop", {If, Loop, EndIf, EndLoop, EndIf}, kMisplacedBlockStep, 3, {}},
        {"Exit Loop If in an If in a Loop goes to the End Loop",
         {Loop, If, Exit, EndIf, EndLoop},
         0,
         5,
         {{0, 4, kUntouched}, {1, 3, kUntouched}, {2, 4, kUntouched}, {4, 0, kUntouched}}},
        {"Go to steps outside loops lose their parameter, inside they learn the End Loop",
         {GoTo, Loop, GoTo, If, Row, EndIf, EndLoop, Row, -GoTo},
         0,
         9,
         {{0, kNotLinked, -1}, {2, kNotLinked, 6}, {4, kNotLinked, 6}, {7, kNotLinked, -1}, {8, kNotLinked, kUntouched}}},
        {"each clause goes on at the next, Else If learns its End If",
         {If, ElseIf, ElseIf, Else, Other, EndIf},
         0,
         6,
         {{0, 1, kUntouched}, {1, 2, 5}, {2, 3, 5}, {3, 5, kUntouched}, {4, kNotLinked, kUntouched}}},
        {"a disabled block step takes no part", {If, -Else, -EndLoop, EndIf, -EndIf}, 0, 5, {{0, 3, kUntouched}}},
    };
    for (const Case& c : cases) {
        std::vector<Quarn::ScriptStep> steps;
        for (const int16_t id : c.ids) {
            steps.emplace_back(id);
            // The parameter is preset and the state flags are cleared, so whatever is found later
            // was put there by the check and not by the step's constructor.
            steps.back().SetBlockParameter(kUntouched);
            steps.back().SetStateFlags(0);
        }
        // The position works both ways: it says where the walk starts and comes back saying how
        // far it went.
        size_t position = 0;
        EXPECT_EQ(CheckScriptBlocksAt(steps, position).GetError(), c.error) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
        for (const Link& link : c.links) {
            const Quarn::ScriptStep& step = steps[link.step];
            // A branch target means something only when the linked flag is set, so a step without
            // it is compared as kNotLinked, whatever its target holds.
            const bool linked = step.HasStateFlag(Quarn::ScriptStep::kLinkedState);
            EXPECT_EQ(linked ? int32_t(step.GetBranchTarget()) : kNotLinked, link.branch)
                << c.what << ", step " << link.step;
            EXPECT_EQ(step.GetBlockParameter(), link.parameter) << c.what << ", step " << link.step;
        }
        // The copy is taken from steps that have already been checked, so this also shows that
        // links of an earlier check do not change the verdict.
        std::vector<Quarn::ScriptStep> again(steps);
        EXPECT_EQ(ValidateScriptBlocks(again).GetError(), c.error) << c.what;
    }
}

TEST(ScriptBlockCheck, StartsWhereItIsToldAndStopsAtTheFirstFault) {
    // From the middle, the steps before the start are not seen: the End If at
    // 1 closes nothing, and the fault after it is never reached.
    std::vector<Quarn::ScriptStep> steps{Quarn::ScriptStep(ID::kIf), Quarn::ScriptStep(ID::kEndIf),
                                         Quarn::ScriptStep(ID::kEndLoop)};
    size_t position = 1;
    EXPECT_EQ(CheckScriptBlocksAt(steps, position).GetError(), kMisplacedBlockStep);
    // Started at 0, the If would be closed by its End If and the walk would fail at the End Loop
    // with position 3. Here it ends at index 1, so the position is 2.
    EXPECT_EQ(position, 2u);
}

// A script whose blocks do not nest never starts: the user is told why, and
// its first step (which would set a variable) is never performed.
TEST_F(AppFixture, AScriptWithAFaultyBlockIsRefusedBeforeItsFirstStep) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    ScriptRuntime& runtime = *GetScriptRuntime();
    const struct {
        const char16_t* name;
        int16_t last; // the step after Set Variable
        int32_t error;
    } cases[] = {
        {u"Stray End If", ID::kEndIf, kMisplacedBlockStep},
        {u"Open Loop", ID::kLoop, kBlockLeftOpen},
        {u"Sound", ID::kSetVariable, 0},
    };
    for (const auto& c : cases) {
        Quarn::OVScript script(file.GetScriptCatalog());
        ASSERT_FALSE(script.Create(c.name).IsError());
        // Both steps share these options. In the sound script the second step is a Set Variable
        // too and needs them; the block steps have no use for them.
        Quarn::ScriptStepOptions set;
        set.name = u"$$ran";
        // A calculation, so the inner quotes make it the text yes and not the name of a field.
        set.calcs = {u"\"yes\""};
        script.AddStep(Quarn::ScriptStep(ID::kSetVariable), {}, set);
        script.AddStep(Quarn::ScriptStep(c.last), {}, set);
        ASSERT_FALSE(script.Commit().IsError());
        // The transcript is emptied for each case, so the count below is that of this script's own
        // alerts.
        Testing::ScriptedUser::Reset();
        Quarn::DBData cleared;
        // A $$ variable outlives the script that sets it, so it is emptied first. Otherwise a
        // value left by another run could pass for this one's.
        ASSERT_FALSE(runtime.DoSetVariable(u"$$ran", cleared).IsError());
        (void)runtime.CallScript(window, file, script.GetKey(), Quarn::DBData());
        Quarn::DBData ran;
        (void)runtime.GetVariable(u"$$ran", ran);
        // The variable is set by the step in front of the faulty one, so an empty text shows that
        // the blocks were checked before anything ran, not on reaching the fault.
        EXPECT_EQ(ran.GetAsText(), c.error ? u"" : u"yes") << Quarn::unistring(c.name).ToUTF8();
        EXPECT_EQ(runtime.GetLastError(), c.error) << Quarn::unistring(c.name).ToUTF8();
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), c.error ? 1u : 0u) << Quarn::unistring(c.name).ToUTF8();
    }
}
