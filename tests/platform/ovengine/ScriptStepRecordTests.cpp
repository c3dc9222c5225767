// A script's step records and the parameters the step editor describes them by.
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStepParameter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quarn;

namespace {

TEST(ScriptStepRecord, AStepReadsItsIdWithoutSignAndKnowsWhenItChanged) {
    ScriptStep step(-5);
    EXPECT_EQ(step.GetStepID(), 5);
    EXPECT_FALSE(step.IsEnabled());
    EXPECT_EQ(step.GetName(), ScriptStep::GetName(5));
    EXPECT_EQ(ScriptStep::GetName(-87), u"Show Custom Dialog");
    EXPECT_EQ(ScriptStep::GetName(9999), u"Step 9999");

    step.SetFlags(0);
    EXPECT_TRUE(step.IsDirty()); // whatever the flags, a set marks the step
    step.SetStateFlags(0);
    EXPECT_FALSE(step.IsDirty());
    EXPECT_EQ(step.GetFlags(), 0u);

    step.SetKey(KTSerialKey<9>(uint32_t{42}));
    step.SetSecondKey(KTSerialKey<9>(uint32_t{7}));
    step.SetStepValue(3);
    const ScriptStep copy = step;
    EXPECT_EQ(copy.GetLayoutKey(), KTSerialKey<9>(uint32_t{42}));
    EXPECT_EQ(copy.GetMenuSetKey(), copy.GetScriptKey());
    EXPECT_EQ(copy.GetSecondKey(), step.GetSecondKey());
    EXPECT_EQ(copy.GetStepValue(), 3);
    EXPECT_TRUE(copy.IsDirty());
}

TEST(ScriptStepRecord, ParametersReadTheStepTheyDescribe) {
    ScriptStep step(ScriptStepID::kGoToRecord);
    step.SetFlags(ScriptStep::kNoDialog);

    TextParameter matching(u"Text", ScriptStep::kNoDialog | ScriptStep::kExitAfterLast);
    TextParameter other(u"Text", ScriptStep::kOwnOptions);
    BoolParameter noDialog(u"With dialog", ScriptStep::kNoDialog);
    BoolParameter reversed(u"With dialog", ScriptStep::kNoDialog);
    reversed.SetReverseDisplay();
    for (ScriptStepParameter* p :
         {static_cast<ScriptStepParameter*>(&matching), static_cast<ScriptStepParameter*>(&other),
          static_cast<ScriptStepParameter*>(&noDialog), static_cast<ScriptStepParameter*>(&reversed)})
        p->Init(nullptr, &step);
    EXPECT_TRUE(matching.IsSpecified());
    EXPECT_FALSE(other.IsSpecified()); // no bit of its mask is on the step
    EXPECT_TRUE(noDialog.GetBoolValue());
    EXPECT_FALSE(reversed.GetBoolValue());
    EXPECT_EQ(reversed.GetDisplayValue(), u"Off");

    SeparatorParameter separator;
    separator.SetIndex(4);
    EXPECT_EQ(separator.GetIndex(), 0xFFFF);

    ListParameter list(u"Go to", {u"First", u"Last", u"Previous"}, {1, 2, 0x10003});
    list.SetIndex(0xFFFF);
    EXPECT_EQ(list.GetSelectedChildValue(), 0xFFFFu); // widened without sign
    list.SetDefaultValue(0x10003);
    EXPECT_EQ(list.GetIndex(), 3); // the low half of the value
    EXPECT_EQ(list.GetDisplayValue(), u"Previous");

    CalcParameter calc(u"Record", 2, 1);
    calc.SetPopoverLabel(u"");
    EXPECT_EQ(calc.GetPopoverLabel(), u"Record");
    calc.SetPopoverLabel(u"Number");
    EXPECT_EQ(calc.GetPopoverLabel(), u"Number");
    EXPECT_FALSE(calc.CanResetToDefault());
    ParameterResetBehavior reset;
    calc.SetCheckboxBehavior(&reset);
    const CalcParameter copy = calc;
    EXPECT_TRUE(copy.CanResetToDefault());
    EXPECT_EQ(copy.GetCalcIndex(), 1);
}

} // namespace

namespace {

// The readers of a step's small option values: what the options hold, 0 for
// a sub-key they lack, nothing at all for a step without data.
TEST(ScriptStepRecord, TheDataReadersReadTheOptionsTheStepKeeps) {
    ScriptStepOptions options;
    options.values = {{0, 3}, {1, 258}, {2, 0x1FF}, {3, -2}};
    const ScriptStep step(128);
    const struct {
        uint16_t subKey;
        uint8_t byte;
        int16_t word;
    } cases[] = {
        {0, 3, 3},          // a choice
        {1, 2, 258},        // 16 bits whole; a byte takes the low one
        {2, 0xFF, 0x1FF},   //
        {3, 0xFE, -2},      // a negative value keeps its sign in 16 bits
        {9, 0, 0},          // not kept
    };
    for (const auto& c : cases) {
        uint8_t byte = 7;
        int16_t word = 7;
        EXPECT_TRUE(step.GetDataByte(options, byte, c.subKey)) << c.subKey;
        EXPECT_TRUE(step.GetDataInt16(options, word, c.subKey)) << c.subKey;
        EXPECT_EQ(byte, c.byte) << c.subKey;
        EXPECT_EQ(word, c.word) << c.subKey;
    }
    uint8_t byte = 7;
    int16_t word = 7;
    EXPECT_FALSE(step.GetDataByte(ScriptStepOptions{}, byte, 0));
    EXPECT_FALSE(step.GetDataInt16(ScriptStepOptions{}, word, 0));
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(word, 0);
    // A step with a data key keeps data even when its options hold nothing yet.
    ScriptStep keyed(128);
    keyed.SetDataKey(KTInt32Key(uint32_t{5}));
    EXPECT_TRUE(keyed.GetDataInt16(ScriptStepOptions{}, word, 0));
    EXPECT_EQ(word, 0);
}

} // namespace
