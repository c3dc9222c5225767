/*
 * Checks completion in the formula box: what is offered for the text before the caret, and what a
 * pick writes. GetCompletions must come first, because ApplyCompletion receives just an index and
 * works on the text, caret and offers of the last call. A pick may ask to complete again, as after
 * a table occurrence, whose fields come next. Fields are fetched through a callback and kept, and
 * a second callback gives a context field's name its final form.
 */
#include "definitions/FormulaCompletion.h"

#include <gtest/gtest.h>

#include <map>

using Quarn::unistring;

namespace {

// Prototype and search words are optional, since occurrences and fields are found by name alone.
CalcListItem Item(const unistring& name, int32_t kind, const unistring& prototype = {},
                  const unistring& searchWords = {}) {
    CalcListItem item;
    item.name = name;
    item.kind = kind;
    item.prototype = prototype;
    item.searchWords = searchWords;
    return item;
}

class FormulaCompletionTest : public ::testing::Test {
protected:
    FormulaCompletionTest() {
        // Sorted by name, as the model hands them over.
        completion.SetCandidates(
            {
                Item(u"2024 Orders", kTableOccurrence),
                Item(u"City", kContextField),
                Item(u"Contacts", kTableOccurrence),
                Item(u"Full_Name_Of", kFunction, u"Full_Name_Of ( first ; last )"),
                Item(u"Get", kFunction, u"Get ( parameter )"),
                Item(u"Old Contacts", kTableOccurrence),
                Item(u"Pi", kFunction, u"Pi"),
                Item(u"Upper", kFunction, u"Upper ( text )"),
            },
            {
                Item(u"CalculationRepetitionNumber", kParameterWord, {}, u"Calculation Repetition Number"),
                Item(u"RecordID", kParameterWord, {}, u"Record ID"),
                Item(u"TableName", kParameterWord, {}, u"Table Name"),
            },
            u"Get");
    }

    std::map<unistring, std::vector<CalcListItem>> fields{
        {u"Contacts", {Item(u"City", kTableField), Item(u"First Name", kTableField), Item(u"Zip-Code", kTableField)}},
        {u"Old Contacts", {Item(u"Archived On", kTableField)}},
        {u"2024 Orders", {Item(u"Total", kTableField)}},
    };
    // Records every request for fields, so the test can tell a kept answer from a second fetch. It
    // stands before the completion object, whose callback writes to it.
    std::vector<unistring> loaded;
    FormulaCompletion completion{[this](const unistring& name) {
                                     loaded.push_back(name);
                                     const auto found = fields.find(name);
                                     return found == fields.end() ? std::vector<CalcListItem>{} : found->second;
                                 },
                                 [](unistring& name) { name = u"::" + name; }};
};

/// A formula with "|" at the caret, or with its selection in "[" and "]".
unistring Marked(const unistring& formula, int32_t start, int32_t length) {
    // The closing bracket goes in first: inserting the opening one earlier would shift the end of
    // the selection by one.
    unistring marked = formula;
    if (length == 0) return marked.insert(size_t(start), u"|");
    marked.insert(size_t(start + length), u"]");
    return marked.insert(size_t(start), u"[");
}

TEST_F(FormulaCompletionTest, OffersAndInsertsByWhatStandsBeforeTheCaret) {
    struct Case {
        const char16_t* text; // "|" is the caret
        std::vector<unistring> offered;
        int32_t defaultIndex;
        int32_t pick; // -1: nothing is picked
        const char16_t* after;
        bool again;
        std::vector<unistring> thenOffered{}; // when completing again at the new caret
    };
    // Names are wrapped in ${ } when they contain a hyphen or begin with a digit, as Zip-Code and
    // 2024 Orders do; a space alone does not need it, as First Name shows. The preselected index
    // can differ from the picked one: for "c" the list opens on Contacts at 1, while the row picks
    // City at 0.
    const std::vector<Case> cases = {
        // Inside a text constant, straight and curly quotes counted together.
        {u"\"abc|", {}, -1, -1, u"", false},
        {u"\u201Cx\u201D & \"Up|", {}, -1, -1, u"", false},
        {u"\"x\" & Up|", {u"Upper"}, 0, 0, u"\"x\" & Upper ( [text] )", false},
        // Word beginnings in the typed order, or the name's beginning.
        {u"fu\u2010na|", {u"Full_Name_Of"}, 0, 0, u"Full_Name_Of ( [first ; last] )", false},
        {u"na\u2010fu|", {}, -1, -1, u"", false},
        {u"P|", {u"Pi"}, 0, 0, u"Pi|", false},
        {u"1\u00A0+\tPi|", {u"Pi"}, 0, 0, u"1\u00A0+\tPi|", false},
        {u"Upper(Fi|", {}, -1, -1, u"", false},
        // A context field first, then the occurrences: the first occurrence is preselected.
        {u"1 + c|", {u"City", u"Contacts", u"Old Contacts"}, 1, 0, u"1 + ::City|", false},
        // After an occurrence's name and "::" its fields; the longer name wins.
        {u"Contacts::|", {u"City", u"First Name", u"Zip-Code"}, 0, 2, u"Contacts::${Zip-Code}|", false},
        {u"1+Old Contacts::|", {u"Archived On"}, 0, 0, u"1+Old Contacts::Archived On|", false},
        {u"x & contacts::fi|", {u"First Name"}, 0, 0, u"x & contacts::First Name|", false},
        {u"${2024 Orders}::T|", {u"Total"}, 0, 0, u"${2024 Orders}::Total|", false},
        {u"${Old Contacts}::|", {u"Archived On"}, 0, -1, u"", false},
        {u"Nowhere::|", {}, -1, -1, u"", false},
        // Picking an occurrence adds "::", quoted when its name needs it, and completes again.
        {u"Con|", {u"Contacts", u"Old Contacts"}, 0, 0, u"Contacts::|", true, {u"City", u"First Name", u"Zip-Code"}},
        {u"20|", {u"2024 Orders"}, 0, 0, u"${2024 Orders}::|", true, {u"Total"}},
        {u"1 + ::|", {}, -1, -1, u"", false},
        // The parameter function goes in with its parentheses and the caret between them.
        {u"Ge|", {u"Get"}, 0, 0, u"Get ( | )", true, {u"CalculationRepetitionNumber", u"RecordID", u"TableName"}},
        {u"Get ( |", {u"CalculationRepetitionNumber", u"RecordID", u"TableName"}, 0, 1, u"Get ( RecordID )|", false},
        {u"Get (Rec|", {u"RecordID"}, 0, 0, u"Get (RecordID)|", false},
        {u"get ( t n|", {u"TableName"}, 0, 0, u"get ( TableName )|", false},
        {u"Get ( Rec|  ) & 1", {u"RecordID"}, 0, 0, u"Get ( RecordID  )| & 1", false},
        {u"xGet ( Rec|", {}, -1, -1, u"", false},
    };
    for (const Case& c : cases) {
        const unistring marked(c.text);
        // The marker gives the caret's position and is then removed, so the completion sees the
        // plain text.
        const size_t caret = marked.find(u'|');
        unistring text = marked;
        text.erase(caret, 1);
        SCOPED_TRACE(marked.ToUTF8());
        int32_t defaultIndex = -1;
        unistring prefix;
        // Starts false, so the true expected for ordinary text has to be written by the call.
        // Inside the parentheses of Get it must be false when words are offered; "xGet ( Rec"
        // contains the same characters but offers nothing, so true is expected there.
        bool functionContext = false;
        std::vector<unistring> offered;
        for (const CalcListItem* item : completion.GetCompletions(text, int32_t(caret), defaultIndex, prefix,
                                                                  functionContext))
            offered.push_back(item->name);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(defaultIndex, c.defaultIndex);
        // Only parameter words are offered outside the function context.
        EXPECT_EQ(functionContext, marked.find(u"et (") == unistring::npos || offered.empty());
        if (c.pick < 0) continue;
        unistring formula;
        int32_t start = -1, length = 0;
        bool again = false;
        // Writes the whole new formula, not just the inserted part, together with the caret or
        // selection in it.
        EXPECT_TRUE(completion.ApplyCompletion(c.pick, formula, start, length, again));
        EXPECT_EQ(Marked(formula, start, length), c.after);
        EXPECT_EQ(again, c.again);
        // The new formula and caret go straight back in, as the dialog would do, to show that the
        // pick left the caret where the next list can open.
        if (!again) continue;
        offered.clear();
        for (const CalcListItem* item : completion.GetCompletions(formula, start, defaultIndex, prefix, functionContext))
            offered.push_back(item->name);
        EXPECT_EQ(offered, c.thenOffered);
    }
    // Each occurrence's fields were read once.
    EXPECT_EQ(loaded, (std::vector<unistring>{u"Contacts", u"Old Contacts", u"2024 Orders", u"Nowhere"}));
}

TEST_F(FormulaCompletionTest, NoPickPassesTheLengthLimit) {
    // The parameter word fits on its own, its closing parenthesis does not.
    struct Case {
        int32_t padding;
        const char16_t* typed;
        int32_t pick;
        const char16_t* after; // empty: the formula stays as it was
    };
    // The refused rows all come to 30001 characters and the accepted ones to 30000. "Get (
    // RecordID )" has 16, so 29984 spaces leave room and 29985 do not. "Upper ( text )" has 14,
    // "Contacts::" has 10 and "Get (  )" has 8, so the marks and parentheses added to a name count
    // as well.
    const std::vector<Case> cases = {
        {29985, u"Get ( Rec", 0, u""},
        {29984, u"Get ( Rec", 0, u"Get ( RecordID )"},
        {29987, u"Up", 0, u""},
        {29986, u"Up", 0, u"Upper ( text )"},
        {29991, u"Con", 0, u""},
        {29993, u"Ge", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padding);
        const unistring text = unistring(size_t(c.padding), u' ') + c.typed;
        int32_t defaultIndex = -1;
        unistring prefix;
        bool functionContext = false;
        // Besides checking that something is offered, this call sets up the state that the pick
        // below works on.
        ASSERT_FALSE(completion.GetCompletions(text, int32_t(text.size()), defaultIndex, prefix, functionContext).empty());
        unistring formula;
        int32_t start = 0, length = 0;
        // Starts true so that the check further down proves a refused pick sets it to false.
        bool again = true;
        const unistring after(c.after);
        EXPECT_EQ(completion.ApplyCompletion(c.pick, formula, start, length, again), !after.empty());
        // A pick refused for its length still hands back the unchanged text; the formula began
        // empty, so it must have been written.
        const unistring expected = after.empty() ? text : unistring(unistring(size_t(c.padding), u' ') + after);
        EXPECT_EQ(formula, expected);
        EXPECT_LE(formula.size(), size_t(FormulaCompletion::kMaxFormulaLength));
        if (after.empty()) {
            EXPECT_FALSE(again);
        }
    }
    // A pick out of range writes nothing.
    unistring formula = u"kept";
    // Odd starting values, to show any write. The last completion, for "Ge", offered one item, so
    // both 5 and -1 are out of range. Unlike a pick refused for its length, these leave even the
    // repeat flag as it was.
    int32_t start = 7, length = 8;
    bool again = true;
    EXPECT_FALSE(completion.ApplyCompletion(5, formula, start, length, again));
    EXPECT_FALSE(completion.ApplyCompletion(-1, formula, start, length, again));
    EXPECT_EQ(formula, u"kept");
    EXPECT_EQ(start, 7);
    EXPECT_TRUE(again);
}

} // namespace
