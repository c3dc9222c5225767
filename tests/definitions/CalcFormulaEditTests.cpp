/*
 * Checks the text edits behind the formula box: operators, names and functions replace the current
 * selection, and each edit leaves a new caret or selection. A test sets a formula with
 * SetEditedFormula, applies edits and reads everything back with Get. Edits build on each other,
 * as each starts from the selection the last one left. An edit that would pass the length limit is
 * refused whole.
 */
#include "definitions/CalcFormulaEdit.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Quarn::unistring;

namespace {

struct Edited {
    unistring text;
    int32_t start;
    int32_t length;
    bool operator==(const Edited&) const = default;
};

Edited Get(const CalcFormulaEdit& edit) {
    Edited edited;
    edit.GetEditedFormula(edited.text, edited.start, edited.length);
    return edited;
}

// The operators' words and signs are the English module's.
class CalcFormulaEditTest : public ::testing::Test {
protected:
    // The operators' texts come from the current resource module, which is shared by the whole
    // process, so the previous one is kept and put back in TearDown.
    void SetUp() override {
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::shared_ptr<const Quarn::ResourceModule> module;
        ASSERT_EQ(Quarn::ResourceModule::Load(
                      Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                      .GetError(),
                  0);
        mBefore = Quarn::ResourceModule::GetCurrent();
        Quarn::ResourceModule::SetCurrent(module);
    }
    void TearDown() override { Quarn::ResourceModule::SetCurrent(mBefore); }

    std::shared_ptr<const Quarn::ResourceModule> mBefore;
};

TEST_F(CalcFormulaEditTest, EachOperatorGoesInPlaceOfTheSelection) {
    struct Case {
        int32_t number;
        const char16_t* formula;
        int32_t start, length;
        Edited expected;
    };
    // Operators 0 and 1 wrap the selection and keep it selected: "cd" at 3 moves to 4 behind the
    // opening sign. The others replace it and leave the caret after them, as 18 does with the
    // selected x. Number 19 is no operator, so the call returns false and changes nothing.
    const Case cases[] = {
        {0, u"ab cd", 3, 2, {u"ab \"cd\"", 4, 2}},  {1, u"ab cd", 3, 2, {u"ab (cd)", 4, 2}},
        {0, u"x", 1, 0, {u"x\"\"", 2, 0}},         {2, u"x", 1, 0, {u"x & ", 4, 0}},
        {3, u"x", 1, 0, {u"x\u00B6", 2, 0}},        {4, u"x", 1, 0, {u"x = ", 4, 0}},
        {5, u"x", 1, 0, {u"x \u2260 ", 4, 0}},     {6, u"x", 1, 0, {u"x > ", 4, 0}},
        {7, u"x", 1, 0, {u"x < ", 4, 0}},          {8, u"x", 1, 0, {u"x \u2265 ", 4, 0}},
        {9, u"x", 1, 0, {u"x \u2264 ", 4, 0}},     {10, u"x", 1, 0, {u"x + ", 4, 0}},
        {11, u"x", 1, 0, {u"x - ", 4, 0}},         {12, u"x", 1, 0, {u"x / ", 4, 0}},
        {13, u"x", 1, 0, {u"x * ", 4, 0}},         {14, u"x", 1, 0, {u"x and ", 6, 0}},
        {15, u"x", 1, 0, {u"x or ", 5, 0}},        {16, u"x", 1, 0, {u"x xor ", 6, 0}},
        {17, u"x", 1, 0, {u"x not ", 6, 0}},       {18, u"x", 0, 1, {u" ^ ", 3, 0}},
        {19, u"x", 1, 0, {u"x", 1, 0}},
    };
    for (const Case& c : cases) {
        CalcFormulaEdit edit;
        edit.SetEditedFormula(c.formula, c.start, c.length);
        EXPECT_EQ(edit.InsertOperator(c.number), c.number != 19) << c.number;
        EXPECT_EQ(Get(edit), c.expected) << c.number;
    }
}

TEST_F(CalcFormulaEditTest, AFormulaTakesUpToItsLimit) {
    CalcFormulaEdit edit;
    // One character below the limit: the pair of quotes would go one over and is refused, while
    // the single paragraph sign fits exactly.
    const unistring full(CalcFormulaEdit::kMaxFormulaLength - 1, u'a');
    edit.SetEditedFormula(full, CalcFormulaEdit::kMaxFormulaLength - 1, 0);
    EXPECT_FALSE(edit.InsertOperator(0));
    EXPECT_EQ(Get(edit).text, full);
    EXPECT_TRUE(edit.InsertOperator(3));
    EXPECT_EQ(Get(edit).text.size(), size_t(CalcFormulaEdit::kMaxFormulaLength));
    EXPECT_FALSE(edit.InsertName(u"b"));
    // In place of a selection, the selected characters make room.
    edit.SetEditedFormula(full + u"\u00B6", 0, 2);
    EXPECT_TRUE(edit.InsertName(u"xy"));
    // Three characters in place of two would pass the limit again; two for two keep the length.
    EXPECT_FALSE(edit.ReplaceToken(u"abc", 2));
    EXPECT_TRUE(edit.ReplaceToken(u"ab", 2));
}

TEST_F(CalcFormulaEditTest, APrototypeSelectsItsParameter) {
    struct Case {
        const char16_t* inserted;
        int32_t start;
        int32_t expectedStart, expectedLength;
    };
    // The start goes in as the place of the inserted text and comes out as that of the parameters:
    // 5 plus the 8 characters of "Upper ( " gives 13. Several parameters are selected as one
    // stretch. Without a closing parenthesis the whole text is selected.
    for (const Case& c : {Case{u"Upper ( text )", 5, 13, 4}, Case{u"Pi ( )", 0, 4, 0},
                          Case{u"Case ( a ; b )", 0, 7, 5}, Case{u"F (x", 2, 2, 4},
                          // No parenthesis: the caret after the text, nothing past it selected.
                          Case{u"Pi", 2, 4, 0}}) {
        int32_t start = c.start, length = -1;
        CalcFormulaEdit::SelectParameters(c.inserted, start, length);
        EXPECT_EQ(start, c.expectedStart) << Quarn::ToUTF8(c.inserted);
        EXPECT_EQ(length, c.expectedLength) << Quarn::ToUTF8(c.inserted);
    }
    CalcFormulaEdit edit;
    edit.SetEditedFormula(u"1 + ", 4, 0);
    ASSERT_TRUE(edit.InsertFunction(u"Upper", u"Upper ( text )", false));
    EXPECT_EQ(Get(edit), (Edited{u"1 + Upper ( text )", 12, 4}));
    ASSERT_TRUE(edit.InsertFunction(u"Pi", u"Pi", false));
    // The name replaces the selected "text" at 12, so the caret lands at 12 + 2 = 14.
    EXPECT_EQ(Get(edit), (Edited{u"1 + Upper ( Pi )", 14, 0}));
    edit.SetEditedFormula(u"Get (  )", 6, 0);
    ASSERT_TRUE(edit.InsertFunction(u"RecordID", u"RecordID", true));
    EXPECT_EQ(Get(edit), (Edited{u"Get ( RecordID )", 14, 0}));
}

} // namespace
