// The calculation editor on the sample file: what each kind of formula
// reports, the editor's run (OK, Cancel, modal state, schema changes while it
// is open), the storage options of a calculation field, the function list
// of one file beside another, and a loaded plug-in's functions.

#include "ContactsFieldsFixture.h"

#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "docwindow/OVDocWindow.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Quarn::DBField;
using Quarn::KTSerialKey;
using Quarn::unistring;

class CalcEditorTest : public ContactsFieldsFixture {
protected:
    // Gives null when nothing has been shown yet. The pointer leads into the scripted user's own
    // transcript, so it should be used before anything else is shown or the transcript is reset.
    static const Testing::TranscriptEntry* LastShown() {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return transcript.empty() ? nullptr : &transcript.back();
    }
    static std::string ToUTF8(const unistring& text) { return Quarn::ToUTF8(text); }
};

TEST_F(CalcEditorTest, EachKindOfFormulaReportsItsDialogAndResultType) {
    // Orders is a number field: a test and a path keep their own result types.
    DBField orders(Fields(), FieldKey(u"Orders"));
    struct Case {
        int32_t purpose;
        CalcDialogType dialog;
        int32_t result;
    };
    // The formula and auto-enter rows follow the field's number type. Validation gives a Boolean
    // and a storage path gives text, whatever the field holds.
    const Case cases[] = {
        {DBField::kCalcFormula, kCalcDialogField, DBField::kDataNumber},
        {DBField::kCalcAutoEnter, kCalcDialogAutoEnter, DBField::kDataNumber},
        {DBField::kCalcValidation, kCalcDialogValidation, CalcModel::kResultBoolean},
        {DBField::kCalcStoragePath, kCalcDialogStoragePath, DBField::kDataText},
    };
    for (const Case& c : cases) {
        FieldCalcModel model(orders, c.purpose);
        EXPECT_EQ(model.GetDialogType(), c.dialog) << c.purpose;
        EXPECT_EQ(model.GetResultType(), c.result) << c.purpose;
    }
    FieldCalcModel number(orders, DBField::kCalcFormula);
    // Row 1 stands for number and row 0 for text. Choosing a row writes straight into the field
    // definition the model was built on, which is why `orders` itself is asked for its type
    // afterwards.
    EXPECT_EQ(number.GetResultTypeIndex(), 1);
    number.SetResultTypeIndex(0);
    EXPECT_EQ(orders.GetDataType(), DBField::kDataText);
    number.SetResultTypeIndex(6); // no such row
    EXPECT_EQ(orders.GetDataType(), DBField::kDataText);
    // The changed data type was only a trial in the open definition, so it is given up and not
    // committed.
    orders.Abort();

    // These models belong to no field. The first two are handed their result type by the caller;
    // the portal filter takes none, as its result is Boolean.
    FromLayoutCalcModel fromLayout(File(), u"City", DBField::kDataText, mContacts, nullptr, false, false, false);
    SpecifyCalcModel specify(File(), u"City", DBField::kDataNumber, mContacts, nullptr, false);
    PortalFilterCalcModel filter(File(), u"City", mContacts);
    EXPECT_EQ(fromLayout.GetDialogType(), kCalcDialogFormula);
    EXPECT_EQ(fromLayout.GetResultType(), DBField::kDataText);
    EXPECT_EQ(specify.GetDialogType(), kCalcDialogFormula);
    EXPECT_EQ(specify.GetResultType(), DBField::kDataNumber);
    EXPECT_EQ(filter.GetDialogType(), kCalcDialogPortalFilter);
    EXPECT_EQ(filter.GetResultType(), CalcModel::kResultBoolean);
    EXPECT_EQ(filter.GetDataTypeName(filter.GetResultType()), u"Boolean");
    // A type without a name of its own gives a placeholder text, not an empty string.
    EXPECT_EQ(filter.GetDataTypeName(0), u"Unknown");
}

TEST_F(CalcEditorTest, TheFieldListGroupsOccurrencesAroundTheContextAndInsertsNamesAsFormulasWriteThem) {
    Quarn::DBTableAliasCatalog& aliases = File().GetTableAliasCatalog();
    KTSerialKey<9> calls;
    KTSerialKey<9> lonely;
    ASSERT_TRUE(aliases.GetKeyByName(u"Calls", calls));
    // The new occurrence shares the base table of Calls but has no relationship to the context. It
    // must therefore land under the unrelated heading, even though its table is also reached
    // through Calls.
    ASSERT_FALSE(aliases.CreateTableAlias(u"Lonely & Odd", aliases.GetBaseTableKey(calls), lonely).IsError());
    DBField city(Fields(), FieldKey(u"City"));
    FieldCalcModel model(city, DBField::kCalcFormula);

    std::vector<unistring> texts;
    std::vector<bool> enabled;
    model.GetFieldTableItems(texts, enabled);
    // The context heads the list; the others are under their headings.
    EXPECT_EQ(texts, (std::vector<unistring>{u"Current Table (\"Contacts\")", u"-", u"Related Tables", u"    Calls",
                                             u"Unrelated Tables", u"    Lonely & Odd"}));
    // Rows count from 0: the context, the separator, a heading, Calls, a heading, Lonely & Odd.
    // The headings report disabled but the separator reports enabled, so this list alone does not
    // tell which rows can be chosen.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, false, true}));
    EXPECT_EQ(model.GetFieldTableIndex(), 0);
    std::vector<unistring> contexts;
    model.GetContextTableNames(contexts);
    EXPECT_EQ(contexts, (std::vector<unistring>{u"Contacts"}));

    auto names = [](const std::vector<IFieldResult*>& fields) {
        std::vector<unistring> found;
        for (IFieldResult* field : fields) found.push_back(field->GetName() + u" " + field->GetTypeText());
        return found;
    };
    // The filter ignores case: `NAME` finds the three fields with Name in them, here in the order
    // they were created.
    EXPECT_EQ(names(model.GetFields(u"NAME", Quarn::DBCatalog::kOrderByCreation)),
              (std::vector<unistring>{u"First Name Text", u"Last Name Text", u"Full Name Calculation (Text)"}));
    const std::vector<IFieldResult*> own = model.GetFields({}, Quarn::DBCatalog::kOrderByName);
    // The order passed to GetFields is remembered by the model, so asking for a list also changes
    // this setting.
    EXPECT_EQ(model.GetFieldOrder(), Quarn::DBCatalog::kOrderByName);
    EXPECT_EQ(own.front()->GetName(), u"Category");
    ASSERT_TRUE(model.InsertField(own.front()));

    // Another occurrence's fields are listed after "::" and inserted with its name.
    model.SetFieldTableIndex(3);
    // The same call now answers for the occurrence chosen above, since GetFields lists the fields
    // of the current row.
    const std::vector<IFieldResult*> related = model.GetFields({}, Quarn::DBCatalog::kOrderByCreation);
    ASSERT_FALSE(related.empty());
    EXPECT_EQ(related.front()->GetName(), u"::Email");
    // Each insertion goes in after the one before. Category, the operator in row 2 and the related
    // field build `Category & Calls::Email`, with the spaces supplied by the model and the caret
    // left at the end.
    ASSERT_TRUE(model.InsertOperator(2));
    ASSERT_TRUE(model.InsertField(related.front()));
    unistring formula;
    int32_t start = 0;
    int32_t length = 0;
    model.GetEditedFormula(formula, start, length);
    EXPECT_EQ(formula, u"Category & Calls::Email");
    EXPECT_EQ(start, static_cast<int32_t>(formula.size()));
    // The separator and the headings are no choice.
    for (const int32_t row : {1, 2, 4}) {
        model.SetFieldTableIndex(row);
        // A refused row leaves the earlier choice standing, so the index stays at 3 and does not
        // fall back to the context.
        EXPECT_EQ(model.GetFieldTableIndex(), 3) << row;
    }
    city.Abort();
}

TEST_F(CalcEditorTest, GivenALayoutTheFieldListStartsWithTheFieldsPlacedOnIt) {
    Quarn::OVLayout* layout = Window()->GetLayout();
    ASSERT_NE(layout, nullptr);
    // Passing a layout puts a row for it on top and moves the others down by one. Row 3 is now the
    // Related Tables heading and row 4 is Calls, where the test above had 2 and 3.
    SpecifyCalcModel model(File(), {}, DBField::kDataText, mContacts, layout, false);
    ASSERT_TRUE(model.HasCurrentLayout());
    // Reads the rows first and the index after, as a window refilling its list would, then joins
    // the chosen row's text with the names of its fields, each followed by a comma.
    auto shown = [&model] {
        std::vector<unistring> texts;
        std::vector<bool> enabled;
        model.GetFieldTableItems(texts, enabled);
        unistring names;
        for (IFieldResult* field : model.GetFields({}, Quarn::DBCatalog::kOrderByName)) names += field->GetName() + u",";
        return texts[size_t(model.GetFieldTableIndex())] + u": " + names;
    };
    const unistring placed = u"Current Layout (\"Contacts\"): Category,City,Company,Customer Since,Email,First Name,"
                             u"Full Name,Last Name,Notes,Orders,Other Phones,Phone,Photo,Website,Calls::Called On,Calls::Note,";
    // The context's own fields come first, sorted by name, and the related ones follow with their
    // occurrence's name.
    EXPECT_EQ(shown(), placed);
    model.SetFieldTableIndex(3); // a heading
    // The refused heading leaves the layout's row chosen, so the same text comes back.
    EXPECT_EQ(shown(), placed);
    // A filter with a word break in it is looked for anywhere in the name.
    for (const auto& [filter, found] : {std::pair{u"f", u"First Name,Full Name,"}, {u"st N", u"First Name,Last Name,"},
                                        {u"ame", u""}}) {
        unistring names;
        for (IFieldResult* field : model.GetFields(filter, Quarn::DBCatalog::kOrderByName))
            names += field->GetName() + u",";
        // Without a break, a filter must begin a word: `f` finds First Name and Full Name, while
        // `ame` finds nothing although both contain it. `st N` has a space in it and so matches
        // inside First Name and Last Name.
        EXPECT_EQ(names, unistring(found)) << ToUTF8(filter);
    }
    // An occurrence chosen stays chosen when the window reads the rows again.
    model.SetFieldTableIndex(4);
    // The occurrence lists Email, which is not among the Calls fields placed on the layout, so
    // this row shows the table's fields and not just the placed ones.
    EXPECT_EQ(shown(), u"    Calls: Called On,Email,Note,");
    EXPECT_EQ(shown(), u"    Calls: Called On,Email,Note,");
    model.SetFieldTableIndex(0);
    EXPECT_EQ(shown(), placed);
}

TEST_F(CalcEditorTest, ListEntriesLightWhatTheTypedWordsBegin) {
    using Run = std::pair<bool, int32_t>; // blue, length
    struct Case {
        const char16_t* name;
        const char16_t* prototype;
        const char16_t* category;
        const char16_t* words;
        const char16_t* typed;
        bool usePrototype;
        std::vector<Run> runs;
    };
    // The search words decide where a match may start, and the runs cover the shown text. For
    // `text`, the third word of `Get As Text` matches, giving 5 plain letters and 4 blue. With the
    // prototype, `get` gives 3 blue and 15 plain, together the 18 characters of `GetAsText ( data
    // )`. Typed text that matches nothing gives one plain run, and no typed text gives no runs. An
    // underscore also starts a word, so `date` lights the end of Ship_Date.
    const Case cases[] = {
        {u"GetAsText", u"GetAsText ( data )", u"5", u"Get As Text", u"", false, {}},
        {u"GetAsText", u"GetAsText ( data )", u"5", u"Get As Text", u"zz", false, {{false, 9}}},
        {u"GetAsText", u"GetAsText ( data )", u"5", u"Get As Text", u"text", false, {{false, 5}, {true, 4}}},
        {u"GetAsText", u"GetAsText ( data )", u"5", u"Get As Text", u"get", true, {{true, 3}, {false, 15}}},
        {u"Ship_Date", u"Ship_Date ( order )", u"20", u"Ship_Date", u"date", false, {{false, 5}, {true, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.typed));
        CalcListItem item;
        item.name = c.name;
        item.prototype = c.prototype;
        item.category = c.category;
        item.searchWords = c.words;
        NativeCalcCompletionResult entry(item, c.typed);
        std::vector<Run> runs;
        // The flag chooses which text the runs measure, the name or the whole prototype. A blue
        // channel at its full value of 1 marks a lit run.
        for (ITextRun* run : entry.GetTextRuns(c.usePrototype))
            runs.emplace_back(run->GetColor().blue == 1, run->GetLength());
        EXPECT_EQ(runs, c.runs);
    }
    // An item without a name takes it from the prototype, up to the space before the parenthesis.
    CalcListItem nameless;
    nameless.prototype = u"Pi ( )";
    EXPECT_EQ(NativeCalcCompletionResult(nameless, {}).GetName(), u"Pi");
}

TEST_F(CalcEditorTest, TypingOffersTheFileNamesAndAPickCompletesTheFormula) {
    // One model serves all the cases in turn, so each GetCompletions call must replace the
    // candidates of the case before.
    FromLayoutCalcModel model(File(), {}, DBField::kDataText, mContacts, nullptr, false, false, false);
    struct Case {
        const char16_t* typed; // the caret at its end
        std::vector<unistring> offered;
        const char16_t* after; // the first offered is picked; the caret ends the formula
        bool again;
        const char16_t* thenOffered{};
    };
    // Text inside an open quotation mark offers nothing. A picked field replaces just the typed
    // word, so `Upper ( Fir` becomes `Upper ( First Name`. A picked occurrence adds `::` and asks
    // for another round, and a picked Get parameter brings its closing parenthesis. `Nick` finds
    // nothing yet, because that field is made further down.
    const Case cases[] = {
        {u"Upper ( \"Fir", {}, u"", false},
        {u"Upper ( Fir", {u"First Name"}, u"Upper ( First Name", false},
        {u"Cal", {u"Calls"}, u"Calls::", true, u"Email"},
        {u"Calls::Em", {u"Email"}, u"Calls::Email", false},
        {u"Get ( Rec", {u"RecordID"}, u"Get ( RecordID )", false},
        {u"Nick", {}, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.typed));
        const unistring typed(c.typed);
        int32_t defaultIndex = -1;
        unistring prefix;
        bool functionContext = true;
        const std::vector<ICalcCompletionResult*> results =
            model.GetCompletions(typed, static_cast<int32_t>(typed.size()), defaultIndex, prefix, functionContext);
        std::vector<unistring> offered;
        for (ICalcCompletionResult* result : results) offered.push_back(result->GetName());
        // Functions whose words the typed word begins come along; the case
        // names the file's own candidates.
        std::erase_if(offered, [&](const unistring& name) {
            // Drops a name only if the case does not expect it and it is a known function. An
            // unexpected field or occurrence stays in the list and makes the comparison fail.
            return std::ranges::find(c.offered, name) == c.offered.end() && Quarn::FindCalcFunction(name);
        });
        EXPECT_EQ(offered, c.offered);
        if (c.offered.empty()) continue;
        // Searched in `results` and not in `offered`, because ApplyCompletion counts positions in
        // the model's full list, including the functions filtered out above.
        const auto picked = std::ranges::find_if(
            results, [&](ICalcCompletionResult* result) { return result->GetName() == c.offered.front(); });
        ASSERT_NE(picked, results.end());
        const int32_t pick = static_cast<int32_t>(picked - results.begin());
        // Only parameter words light the typed text.
        EXPECT_EQ(functionContext, typed.find(u"Get (") == unistring::npos);
        // In a function context the entries carry no runs at all. Within `Get (` the context flag
        // is false and the runs are there.
        EXPECT_EQ((*picked)->GetTextRuns(false).empty(), functionContext);

        unistring formula;
        int32_t start = -1;
        int32_t length = 0;
        bool again = false;
        // The index refers to the candidates of the latest GetCompletions call, so no other call
        // for candidates may come between the two.
        ASSERT_TRUE(model.ApplyCompletion(pick, formula, start, length, again));
        EXPECT_EQ(formula, unistring(c.after));
        EXPECT_EQ(start, static_cast<int32_t>(formula.size()));
        EXPECT_EQ(again, c.again);
        unistring edited;
        int32_t editedStart = 0;
        int32_t editedLength = 0;
        // The model keeps its own copy of the edited text, which has to agree with the formula
        // handed back to the caller.
        model.GetEditedFormula(edited, editedStart, editedLength);
        EXPECT_EQ(edited, formula);
        if (!again) continue;
        offered.clear();
        // The second round starts from the completed text with the caret where the pick left it:
        // after `Calls::` the fields of that occurrence are offered though nothing of a name has
        // been typed.
        for (ICalcCompletionResult* result : model.GetCompletions(formula, start, defaultIndex, prefix, functionContext))
            offered.push_back(result->GetName());
        EXPECT_NE(std::ranges::find(offered, unistring(c.thenOffered)), offered.end());
    }
    unistring formula = u"kept";
    int32_t start = 3;
    int32_t length = 0;
    bool again = false;
    // The last case offered nothing, so 7 is past the end of the list. The pick is refused and the
    // caller's formula stays untouched.
    EXPECT_FALSE(model.ApplyCompletion(7, formula, start, length, again));
    EXPECT_EQ(formula, u"kept");
    // A script step's formula names the context's fields with their occurrence.
    SpecifyCalcModel step(File(), {}, DBField::kDataText, mContacts, nullptr, false);
    int32_t defaultIndex = -1;
    unistring prefix;
    bool functionContext = true;
    ASSERT_FALSE(step.GetCompletions(u"Fir", 3, defaultIndex, prefix, functionContext).empty());
    // `defaultIndex` went in as -1, so this pick also shows that GetCompletions set it to a usable
    // candidate.
    ASSERT_TRUE(step.ApplyCompletion(defaultIndex, formula, start, length, again));
    EXPECT_EQ(formula, u"Contacts::First Name");

    // A field made while the editor is open is offered at once.
    KTSerialKey<9> key;
    // The model was built before this field existed and the same word found nothing in the table
    // above, so the single result shows that the names are not a copy taken once.
    ASSERT_FALSE(Fields().CreateField(u"Nickname", DBField::kDataText, key).IsError());
    defaultIndex = -1;
    const std::vector<ICalcCompletionResult*> results =
        model.GetCompletions(u"Nick", 4, defaultIndex, prefix, functionContext);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front()->GetName(), u"Nickname");
    EXPECT_EQ(defaultIndex, 0);
}

TEST_F(CalcEditorTest, PanelWidthsAreKeptBetweenRuns) {
    SpecifyCalcModel model(File(), {}, DBField::kDataText, mContacts, nullptr, false);
    // -1 for each panel means that no width has been saved so far.
    EXPECT_EQ(model.LoadPanelWidths(), (std::vector<int32_t>{-1, -1}));
    model.SavePanelWidths({180, 240});
    EXPECT_EQ(model.LoadPanelWidths(), (std::vector<int32_t>{180, 240}));
    model.SetFunctionsView(5);
    // A view that was set need not be the one in force: 5 reads back as 1, so callers should ask
    // the model and not remember what they passed.
    EXPECT_EQ(model.GetFunctionsView(), 1);
}

TEST_F(CalcEditorTest, AFaultyFormulaIsExplainedAndStaysAFaultWithItsPlace) {
    struct Case {
        const char16_t* formula;
        int button;       // the alert's answer
        int32_t error;    // the check's outcome
        int32_t start;    // -1: no place given
        int32_t length;
    };
    // Places count from 0: in `Upper ( City` the open parenthesis is character 6, and in `Upper (
    // Nowhere )` the unknown name starts at 8 and is 7 long. The two rows with the same fault
    // differ only in the alert's button: answer 1 gives the fault's own code, answer 2 the code 1,
    // and the place is reported either way.
    const Case cases[] = {
        {u"Upper ( City )", 0, 0, -1, 0},
        {u"Upper ( City", 1, Quarn::kCalcParenthesesUnbalanced, 6, 1},
        {u"Upper ( City", 2, 1, 6, 1},
        {u"Upper ( Nowhere )", 1, Quarn::kCalcFieldMissing, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.formula));
        // Clears the transcript, so the count checked below covers this case alone.
        Testing::ScriptedUser::Reset();
        if (c.button) Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        FromLayoutCalcModel model(File(), {}, DBField::kDataText, mContacts, nullptr, false, false, false);
        int32_t start = -1;
        int32_t length = 0;
        // CheckFormula hands over an outcome object even when the formula is good, and the caller
        // must delete it. For a good formula `start` and `length` keep the values they came in
        // with.
        const std::unique_ptr<IError> outcome(model.CheckFormula(c.formula, start, length));
        EXPECT_EQ(outcome->GetError(), c.error);
        EXPECT_EQ(outcome->OK(), c.error == 0);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), c.button ? 1u : 0u);
        // The model keeps the text as typed even when it is faulty, so the user's work is not lost
        // with the failed check.
        EXPECT_EQ(model.GetFormula(), c.formula);
        // Only a formula that passed is handed over compiled.
        EXPECT_EQ(model.ReleaseCompiledFormula() != nullptr, c.error == 0);
    }
}

// A model that notes what the open editor asked of it and, when the user
// presses OK, changes the file's schema under it.
class WatchedModel : public FromLayoutCalcModel {
public:
    WatchedModel(Quarn::OVFileUser& file, const KTSerialKey<9>& context, Quarn::DBFieldCatalog& fields)
        : FromLayoutCalcModel(file, u"City", DBField::kDataText, context, nullptr, false, false, false),
          mFields(fields) {}
    // The open editor fills its field list through this call. Noting the names here shows what the
    // window displays without looking into the window; each call replaces the names of the one
    // before.
    std::vector<IFieldResult*> GetFields(const unistring& filter, int32_t ordering) override {
        std::vector<IFieldResult*> fields = FromLayoutCalcModel::GetFields(filter, ordering);
        lastFieldNames.clear();
        for (IFieldResult* field : fields) lastFieldNames.push_back(field->GetName());
        return fields;
    }
    // Runs when OK is pressed, while the window is still open, so this is the point to observe the
    // modal state and to change the schema under a live editor.
    IError* CheckFormula(const unistring& text, int32_t& start, int32_t& length) override {
        modalWhileOpen = IsModalUIUp() && calcDialogDepth == 1;
        // Creating the field must make the window read its list again before CreateField returns.
        // That goes through GetFields above, so `lastFieldNames` already holds the new name when
        // it is copied on the last line of this block.
        if (addField) {
            KTSerialKey<9> key;
            EXPECT_FALSE(mFields.CreateField(u"Nickname", DBField::kDataText, key).IsError());
            namesAfterChange = lastFieldNames;
        }
        // The real check still decides the outcome, so the editor closes or stays open just as it
        // would with the plain model.
        return FromLayoutCalcModel::CheckFormula(text, start, length);
    }

    std::vector<unistring> lastFieldNames;
    std::vector<unistring> namesAfterChange;
    bool modalWhileOpen{false};
    bool addField{false};

private:
    // Must be the catalog of the file being edited, or the window would have no change to follow.
    // It is held by reference and has to outlive the model.
    Quarn::DBFieldCatalog& mFields;
};

TEST_F(CalcEditorTest, TheEditorGivesTheFormulaOnOKKeepsTheOutputOnCancelAndFollowsTheSchema) {
    WatchedModel model(File(), mContacts, Fields());
    unistring output = u"kept";
    // The answer types into item 101, the formula, before it presses Cancel, so there is an edit
    // to throw away and an unchanged output means something.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL).SetItem(101, u"Lower ( City )"));
    EXPECT_FALSE(EditCalculationFormula(output, &model));
    EXPECT_EQ(output, u"kept");
    ASSERT_NE(LastShown(), nullptr);
    EXPECT_EQ(LastShown()->shown.id, 8102);
    // The window showed the formula's occurrence with its fields.
    EXPECT_EQ(LastShown()->shown.text.substr(0, 24), u"Contacts: First Name, La");
    // Filled although the run was cancelled: the list is read when the window opens, not when a
    // formula is accepted.
    EXPECT_NE(std::ranges::find(model.lastFieldNames, u"City"), model.lastFieldNames.end());

    model.addField = true;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(101, u"Upper ( City )"));
    // The same model is run a second time, so a cancelled run must leave it fit for another.
    EXPECT_TRUE(EditCalculationFormula(output, &model));
    EXPECT_EQ(output, u"Upper ( City )");
    EXPECT_TRUE(model.modalWhileOpen);
    // Both the depth count and the modal state have to be back where they were, or the program
    // would go on behaving as if a dialog were open.
    EXPECT_EQ(calcDialogDepth, 0);
    EXPECT_FALSE(IsModalUIUp());
    // The new field reached the open window's list at once.
    EXPECT_NE(std::ranges::find(model.namesAfterChange, u"Nickname"), model.namesAfterChange.end());
    // The compiled form waits in the model after OK, for the caller to take.
    EXPECT_NE(model.ReleaseCompiledFormula(), nullptr);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    // The window is gone: a later change asks nothing of it.
    const std::vector<unistring> shown = model.lastFieldNames;
    KTSerialKey<9> key;
    ASSERT_FALSE(Fields().CreateField(u"Pet Name", DBField::kDataText, key).IsError());
    // Had the closed window still been listening, the new field would have made it call GetFields
    // and the noted names would now include Pet Name.
    EXPECT_EQ(model.lastFieldNames, shown);
}

TEST_F(CalcEditorTest, AFaultyFormulaKeepsTheEditorOpenUntilTheUserGivesUp) {
    FromLayoutCalcModel model(File(), {}, DBField::kDataText, mContacts, nullptr, false, false, false);
    unistring output = u"kept";
    // OK on a formula with an open parenthesis: the alert, then the window
    // stays open; its default press meets the same fault, and Cancel ends it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(101, u"Upper ( City"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    // Pressing OK is not enough for true: the output is written only with a formula that passed
    // its check, so here it keeps its old text.
    EXPECT_FALSE(EditCalculationFormula(output, &model));
    EXPECT_EQ(output, u"kept");
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    // The editor is the first entry, which makes the alert about the open parenthesis entry 1.
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[1].shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript[1].shown.id, 2512);
}

TEST_F(CalcEditorTest, StoringTheResultsOfAFormulaThatCannotHaveThemIsRefused) {
    KTSerialKey<9> key;
    ASSERT_FALSE(Fields().CreateField(u"Greeting", DBField::kDataText, key, DBField::kFieldTypeCalculation).IsError());
    DBField greeting(Fields(), key);
    FieldCalcModel model(greeting, DBField::kCalcFormula);
    int32_t start = -1;
    int32_t length = 0;
    // A variable's value is not the record's: the results cannot be kept.
    const std::unique_ptr<IError> outcome(model.CheckFormula(u"$greeting & City", start, length));
    ASSERT_TRUE(outcome->OK());
    // The user clears "not stored" and presses OK: told why not, and the box
    // is checked again; the next OK takes it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(104, int64_t{0}));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    model.ShowStorageOptions();
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].shown.id, 8101);
    EXPECT_EQ(transcript[1].shown.id, 2512);
    // The refusal names the field, so the user can tell which definition it is about.
    EXPECT_NE(transcript[1].shown.text.find(u"Greeting"), unistring::npos) << ToUTF8(transcript[1].shown.text);
    // The cleared box did not reach the definition: the field still counts as unstored after the
    // dialog has closed with OK.
    EXPECT_TRUE(greeting.HasAnyOfOptions(DBField::kOptionUnstored));
    EXPECT_EQ(model.CommitField(), 0);

    // Cancel takes back what the dialog changed and leaves the definition open.
    Testing::ScriptedUser::Reset();
    // The box is changed before Cancel is pressed, so the dialog has something to take back. The
    // unstored option accepted earlier must survive that.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL).SetItem(114, int64_t{1}));
    model.ShowStorageOptions();
    EXPECT_FALSE(greeting.HasAnyOfOptions(DBField::kOptionGlobal));
    EXPECT_TRUE(greeting.HasAnyOfOptions(DBField::kOptionUnstored));
}

TEST_F(CalcEditorTest, AFieldDefinitionThatCannotBeStoredIsReported) {
    KTSerialKey<9> key;
    ASSERT_FALSE(Fields().CreateField(u"Scratch", DBField::kDataText, key).IsError());
    DBField scratch(Fields(), key);
    FieldCalcModel model(scratch, DBField::kCalcAutoEnter);
    // The new name so far exists only in this open definition. The catalog does not hold it yet,
    // so the second field can still be created under it below, and the clash comes to light at the
    // commit.
    ASSERT_FALSE(scratch.SetName(u"Scratch Pad").IsError());
    // Another holder takes the name meanwhile: the definition cannot be stored.
    KTSerialKey<9> other;
    ASSERT_FALSE(Fields().CreateField(u"Scratch Pad", DBField::kDataText, other).IsError());
    const int32_t code = model.CommitField();
    // The commit both returns the code and shows an alert, so a caller need not report the failure
    // a second time.
    EXPECT_EQ(code, Quarn::DBError::kNameInUse);
    ASSERT_NE(LastShown(), nullptr) << code;
    EXPECT_EQ(LastShown()->shown.kind, Testing::ShownKind::kAlert);
    // The refused rename is still pending in the open definition, so it is given up here.
    model.AbortField();
}

TEST_F(CalcEditorTest, EachEditorListsTheCustomFunctionsOfItsOwnFile) {
    const std::string otherPath = CopyOfSample("Other.ovk");
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    // The second file is opened in a session of its own, next to the one the fixture's program
    // already has open.
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(otherPath), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    auto& other = static_cast<Quarn::OVFileUser&>(*opened);
    {
        Quarn::DBFunctionCatalog functions(*other.GetMainFile());
        KTSerialKey<9> key;
        // Made in the other file alone. Both files come from the same sample and share Joined, so
        // Halve is what tells their lists apart.
        ASSERT_FALSE(functions.CreateFunction(u"Halve", {u"x"}, u"x / 2", key).IsError());
    }
    KTSerialKey<9> otherContacts;
    ASSERT_TRUE(other.GetTableAliasCatalog().GetKeyByName(u"Contacts", otherContacts));
    // The view of the function list that holds the custom functions, headed by a row of its own.
    constexpr int32_t kCustomView = 18;
    auto names = [](CalcModel& model) {
        std::vector<unistring> found;
        for (ICalcCompletionResult* row : model.GetFunctions({}, kCustomView)) found.push_back(row->GetName());
        return found;
    };
    {
        // Both editors are alive together, and this one is asked after the other was built.
        // Function lists shared between models would therefore show Halve here. The block ends
        // both before the file that `theirs` refers to is closed.
        SpecifyCalcModel mine(File(), {}, DBField::kDataText, mContacts, nullptr, false);
        SpecifyCalcModel theirs(other, {}, DBField::kDataText, otherContacts, nullptr, false);
        // Built last, the other file's editor must not lend its functions to this one.
        EXPECT_EQ(names(mine), (std::vector<unistring>{u"Custom functions", u"Joined"}));
        EXPECT_EQ(names(theirs), (std::vector<unistring>{u"Custom functions", u"Halve", u"Joined"}));
    }
    session.CloseFileUser(error, opened.get());
}

TEST_F(CalcEditorTest, AnEnabledPlugInsFunctionsAreListedUnderItsNameAndCalculateThroughIt) {
    // Declared before the field and the model, so it is destroyed after them and the plug-in stays
    // loaded as long as they may use it. It also runs when a failed ASSERT leaves the test early.
    struct Unload {
        ~Unload() { Quarn::DBPlugIn::ShutdownAll(); }
    } unload;
    const std::string library = std::string(std::getenv("OV_TEST_BIN_DIR")) + "/Plug-ins/SampleFunctions.so";
    Quarn::DBPlugIn* plugIn = Quarn::DBPlugIn::AddPlugIn(Quarn::UniversalPath::FromPlatform(library), 0);
    ASSERT_NE(plugIn, nullptr);

    KTSerialKey<9> key;
    ASSERT_FALSE(Fields().CreateField(u"Greeting", DBField::kDataText, key, DBField::kFieldTypeCalculation).IsError());
    DBField greeting(Fields(), key);
    FieldCalcModel model(greeting, DBField::kCalcFormula);
    constexpr int32_t kAllView = 0;
    constexpr int32_t kPlugInView = 19;
    auto names = [](const std::vector<ICalcCompletionResult*>& rows) {
        std::vector<unistring> found;
        for (ICalcCompletionResult* row : rows) found.push_back(row->GetName());
        return found;
    };
    // Row 0 is the heading with the plug-in's name and the functions follow in order of name, so
    // index 3 is SampleTwice.
    const std::vector<ICalcCompletionResult*> own = model.GetFunctions({}, kPlugInView);
    EXPECT_EQ(names(own), (std::vector<unistring>{u"Sample functions", u"SampleGreeting", u"SampleRunScript",
                                                  u"SampleTwice"}));
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0]->GetKind(), kHeader);
    EXPECT_TRUE(own[3]->IsPlugInFunction());
    EXPECT_EQ(own[3]->GetPrototype(), u"SampleTwice ( number )");
    EXPECT_NE(own[3]->GetDescription().find(u"Sample functions"), unistring::npos);
    // Among every function, and found by what the user types.
    const std::vector<unistring> all = names(model.GetFunctions({}, kAllView));
    EXPECT_NE(std::ranges::find(all, u"SampleGreeting"), all.end());
    // Typed text ignores case and leaves out the heading row: `sampletw` gives the one function
    // and nothing else.
    EXPECT_EQ(names(model.GetFunctions(u"sampletw", kAllView)), (std::vector<unistring>{u"SampleTwice"}));

    // Picked from the list into a field's formula, the engine calculates it
    // through the plug-in.
    const std::vector<ICalcCompletionResult*> listed = model.GetFunctions({}, kPlugInView);
    ASSERT_EQ(listed.size(), 4u);
    // The rows were listed anew because the calls in between made the model list others. Row 0 is
    // the heading, so row 1 is SampleGreeting.
    ASSERT_TRUE(model.InsertFunction(listed[1]));
    unistring formula;
    int32_t start = 0;
    int32_t length = 0;
    model.GetEditedFormula(formula, start, length);
    // Just the first 16 characters are compared, the name and its open parenthesis.
    EXPECT_EQ(formula.substr(0, 16), u"SampleGreeting (");
    // Checks a complete call on City in place of the inserted text, which still has the
    // placeholder of its parameter.
    const std::unique_ptr<IError> outcome(model.CheckFormula(u"SampleGreeting ( City )", start, length));
    ASSERT_TRUE(outcome->OK());
    // The engine calculates from the stored definition, so the field must be committed before
    // Greeting is evaluated.
    ASSERT_EQ(model.CommitField(), 0);
    Quarn::DBData city;
    Quarn::DBData greeted;
    Quarn::ScriptRuntimeBase* runtime = mApp->GetSession()->GetScriptRuntime();
    ASSERT_FALSE(runtime->EvaluateInContext(u"City", city).IsError());
    ASSERT_FALSE(runtime->EvaluateInContext(u"Greeting", greeted).IsError());
    // City is evaluated as well and used to build the expected text, so the test does not depend
    // on which record is current.
    EXPECT_EQ(greeted.GetAsText(), u"Hello, " + city.GetAsText());

    // Turned off, its functions leave the lists.
    plugIn->SetStatus(Quarn::DBPlugIn::kDisabled);
    // The plug-in is still loaded and the model is the same one, so the lists must look at its
    // status each time they are asked for.
    EXPECT_TRUE(model.GetFunctions({}, kPlugInView).empty());
    EXPECT_TRUE(model.GetFunctions(u"sampletw", kAllView).empty());
}

// A script step's ODBC query stated as a calculation of the file: choosing
// that mode opens the calculation editor at once, and cancelling it keeps the
// calculation there was; Specify edits it again and OK keeps the new one.
TEST_F(CalcEditorTest, AnODBCStepQueryAsACalculationOpensTheEditorAtOnce) {
    using Dialog = CSpecifyODBCQueryDlogBase;
    OVImportODBCUI import;
    import.GetProfile().SetODBCCalcString(u"\"SELECT 1\"");
    // The answers are used in the order they are queued: the radio button in the query dialog,
    // Cancel in the editor that opens, Specify, OK in the editor with a new text, and OK in the
    // query dialog. If the editor did not open at once, each later answer would go to the wrong
    // window.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(Dialog::kCalcRadio));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL).SetItem(101, u"\"SELECT 2\""));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(Dialog::kSpecify));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(101, u"\"SELECT \" & Upper ( \"x\" )"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    Quarn::DBError error;
    const bool ok = import.SpecifyImportSourceForStep(File(), error);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    std::string shown;
    for (const Testing::TranscriptEntry& entry : transcript)
        shown += Testing::ScriptedUser::FormatLine(entry) + "\n";
    // Everything that was shown is added to the message, because a missing or extra dialog shifts
    // the rest and is hard to see from the result alone.
    ASSERT_TRUE(ok) << shown;
    ASSERT_GE(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].shown.id, static_cast<int>(CSpecifyODBCQueryDlogDefinition::kTemplate));
    EXPECT_NE(transcript[1].shown.id, transcript[0].shown.id) << "the editor came at once";
    ASSERT_GE(transcript.size(), 3u);
    // Entry 2 is the query dialog again after the cancelled editor, showing the calculation it
    // started with and not the discarded SELECT 2.
    EXPECT_EQ(transcript[2].shown.text, u"\"SELECT 1\"") << "the cancelled edit left the calculation as it was";
    EXPECT_EQ(import.GetProfile().GetQueryKind(), Quarn::OVODBCConnProfile::kQueryCalculated);
    // The calculation is kept as its formula text, with quotes and operator, and not as the query
    // it would evaluate to.
    EXPECT_EQ(import.GetProfile().GetODBCCalcString(), u"\"SELECT \" & Upper ( \"x\" )") << shown;
}

} // namespace
