// The summary field dialog on the sample's Contacts table, answered as a user
// would; the checks of a field type changed in place and the definition
// dialog each field type runs.

#include "ContactsFieldsFixture.h"

#include "definitions/FieldTypeChecks.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "definitions/SummaryDialog.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <string>

namespace {

using Quarn::DBError;
using Quarn::DBField;
using Quarn::DBFieldSpec;
using Quarn::KTSerialKey;
using Summary = Quarn::DBField::SummaryDef;

// The tests queue script lines first and then run the dialog, which takes its answers from that
// queue. In a line, "answer 1" presses OK and "answer 2" Cancel, and each "item" gives a control's
// number and the value to set. Results are read back through the field catalog.
class SummaryDialogTest : public ContactsFieldsFixture {
protected:
    KTSerialKey<9> NewField(const std::u16string& name, int32_t fieldType, int32_t dataType) const {
        KTSerialKey<9> key;
        // CreateField takes the data type before the field type, the reverse of this helper's own
        // order. Both are int32_t, so a swap would compile unnoticed.
        EXPECT_FALSE(Fields().CreateField(name, dataType, key, fieldType).IsError());
        return key;
    }
    /// The row a field has in the dialog's field lists.
    std::string Row(const char16_t* name) const {
        // The result is a position and not a key, so it holds only while the list keeps its order.
        // It is returned as text to be pasted into a script line.
        const OVFieldListData list(&Fields(), nullptr, false);
        return std::to_string(list.FindItemByKey(FieldKey(name)));
    }
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        // A line that does not parse ends this helper only; the calling test goes on with nothing
        // queued. The file name serves the parser, no such file is opened here.
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "summary.txt", script, error)) << error;
        // Testing::Answer has to be spelled out, as the method's own name hides the type inside
        // the class.
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
    }
};

// Each kind with its option, second field and repetitions, as stored on OK
// and as the dialog shows it again: OK a second time stores the same.
TEST_F(SummaryDialogTest, OkStoresTheKindItsOptionAndFieldsAsShown) {
    // The expected flags are the complete stored value, so a stray bit fails the case. A null
    // second field means that the stored one must equal an empty DBFieldSpec.
    struct Case {
        const char* what;
        std::string answer;
        int32_t type;
        uint8_t flags;
        const char16_t* field;
        const char16_t* second; // none: no second field
        bool secondHasOccurrence;
    };
    const std::string city = Row(u"City"), orders = Row(u"Orders");
    // Item 127 is the option box, and its meaning depends on the kind: it stores 0x1 for an
    // average or a standard deviation, 0x4 | 0x1 for a total with City as second field, and
    // nothing for a list. Ticking item 108 as well adds 0x10 to the total, giving 0x15.
    const Case cases[] = {
        {"the first field a total takes", "answer 1", Summary::kTotal, 0, u"Orders", nullptr, false},
        {"a count of text", "answer 1 item 102 1 item 109 " + city, Summary::kCount, 0, u"City", nullptr, false},
        {"a list ignores the option", "answer 1 item 107 1 item 127 1 item 109 " + city, Summary::kList, 0, u"City",
         nullptr, false},
        {"repetitions one by one for any kind", "answer 1 item 104 1 item 120 1", Summary::kMaximum, 0x2, u"Orders",
         nullptr, false},
        {"an average weighted by a field", "answer 1 item 101 1 item 127 1 item 110 " + orders, Summary::kAverage,
         0x1, u"Orders", u"Orders", false},
        {"a running total restarted by a field", "answer 1 item 127 1 item 108 1 item 110 " + city, Summary::kTotal,
         0x4 | 0x10 | 0x1, u"Orders", u"City", true},
        {"a running total keeps a second field picked", "answer 1 item 127 1 item 110 " + city, Summary::kTotal,
         0x4 | 0x1, u"Orders", u"City", true},
        {"a standard deviation by population", "answer 1 item 105 1 item 127 1", Summary::kStandardDeviation, 0x1,
         u"Orders", nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a field of its own, "Summary A", "Summary B" and so on, so no definition
        // left by an earlier case can show up in the dialog.
        DBField field(Fields(), NewField(u"Summary " + std::u16string(1, char16_t(u'A' + n++)), DBField::kFieldTypeSummary,
                                         DBField::kDataNumber));
        // The second pass sets no items, so the dialog must have loaded everything from the stored
        // definition. Had it opened on its defaults, the weighted average would come back as a
        // plain total of Orders, as in the first case.
        for (const std::string& answer : {c.answer, std::string("answer 1")}) {
            Answer(answer);
            CSummaryDlog dialog(field);
            ASSERT_EQ(dialog.DoModal(), IDOK);
            // The dialog commits by itself here; the test neither opens nor commits the field.
            EXPECT_FALSE(field.IsOpen());
            Summary stored;
            ASSERT_FALSE(DBField(Fields(), field.GetKey()).GetSummaryDef(stored).IsError());
            EXPECT_EQ(stored.GetSummaryType(), c.type);
            EXPECT_EQ(stored.GetFlags(), c.flags);
            EXPECT_EQ(stored.GetField().GetFieldKey(), FieldKey(c.field));
            if (c.second) {
                EXPECT_EQ(stored.GetAuxField().GetFieldKey(), FieldKey(c.second));
                // A running total's second field is stored with the Contacts occurrence, while the
                // weight of an average is stored with an unknown one.
                EXPECT_EQ(stored.GetAuxField().GetTableAliasKey(),
                          c.secondHasOccurrence ? mContacts : KTSerialKey<9>(Quarn::KUnknown));
            } else {
                EXPECT_EQ(stored.GetAuxField(), DBFieldSpec());
            }
        }
    }
}

// OK waits for what the kind needs; Cancel abandons the field's open
// changes, the caller's among them.
TEST_F(SummaryDialogTest, OkWaitsForANeededSecondFieldAndCancelKeepsNothing) {
    DBField field(Fields(), NewField(u"Weighted", DBField::kFieldTypeSummary, DBField::kDataNumber));
    // The first line asks for a weighted average but picks no weight through item 110, so OK
    // cannot go through. The second one chooses a count and then cancels.
    for (const char* answer : {"answer 1 item 101 1 item 127 1", "answer 2 item 102 1"}) {
        SCOPED_TRACE(answer);
        ASSERT_FALSE(field.Open().IsError());
        // This stands for a change the caller made before running the dialog. The repetitions must
        // be back at 1 afterwards, which shows that the whole open edit was dropped and not just
        // the dialog's part.
        ASSERT_FALSE(field.SetMaxRepetitions(2).IsError());
        Answer(answer);
        CSummaryDlog dialog(field);
        EXPECT_NE(dialog.DoModal(), IDOK);
        EXPECT_FALSE(field.IsOpen());
        Summary stored;
        // An error is expected because no definition was ever stored for this field, not even an
        // empty one.
        EXPECT_TRUE(field.GetSummaryDef(stored).IsError());
        EXPECT_EQ(field.GetMaxRepetitions(), 1);
    }
    // A kind's fields follow it: a count of City becomes a total of the
    // first field a total can take.
    Answer("answer 1 item 102 1 item 109 " + Row(u"City"));
    EXPECT_EQ(CSummaryDlog(field).DoModal(), IDOK);
    Answer("answer 1 item 102 0 item 100 1");
    EXPECT_EQ(CSummaryDlog(field).DoModal(), IDOK);
    // The transcript keeps the text as it was when the dialog came up, so it still names the count
    // although this answer turned it into a total.
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text, u"Count of City") << "as it opened";
    Summary stored;
    ASSERT_FALSE(field.GetSummaryDef(stored).IsError());
    EXPECT_EQ(stored.GetSummaryType(), Summary::kTotal);
    // The script picks no field for the total. City cannot be totalled, so the dialog must have
    // moved on to Orders by itself.
    EXPECT_EQ(stored.GetField().GetFieldKey(), FieldKey(u"Orders"));
}

// A text field made a summary where it stands is not yet kept as one: the
// lists still must not offer it, nor may the engine take a summary of itself.
TEST_F(SummaryDialogTest, ASummaryIsNeverOfItself) {
    const KTSerialKey<9> key = NewField(u"Self", DBField::kFieldTypeData, DBField::kDataText);
    DBField field(Fields(), key);
    ASSERT_FALSE(field.Open().IsError());
    // The change of type stays uncommitted, so the catalog still has Self as a text field, which a
    // count could otherwise accept.
    ASSERT_FALSE(field.SetFieldType(DBField::kFieldTypeSummary).IsError());
    Answer("answer 1 item 100 0 item 102 1 item 109 " + Row(u"Self") + " item 127 1 item 108 1 item 110 " + Row(u"Self"));
    EXPECT_NE(CSummaryDlog(field).DoModal(), IDOK) << "no second field could be picked";
    // The refused run also dropped the pending change of type, so it has to be made again before
    // the second try.
    ASSERT_FALSE(field.Open().IsError());
    ASSERT_FALSE(field.SetFieldType(DBField::kFieldTypeSummary).IsError());
    Answer("answer 1 item 100 0 item 102 1 item 109 " + Row(u"Self"));
    ASSERT_EQ(CSummaryDlog(field).DoModal(), IDOK);
    Summary stored;
    ASSERT_FALSE(field.GetSummaryDef(stored).IsError());
    // Picking its own row has no effect: OK goes through, but with another field than Self stored.
    EXPECT_NE(stored.GetField().GetFieldKey(), key);
    // Putting the field's own key into the definition by hand goes around the dialog's lists, so
    // the refusal below comes from the engine itself.
    stored.SetField(DBFieldSpec(KTSerialKey<9>(Quarn::KUnknown), key));
    EXPECT_EQ(field.SetSummaryDef(stored).GetError(), DBError::kInvalidRequest);
}

TEST_F(SummaryDialogTest, ChangesThatWouldLeaveTheRecordsValuesBehindAreRefused) {
    struct Case {
        const char* what;
        int32_t fromField, fromData, toField, toData;
        int32_t refusal;
    };
    constexpr int32_t kData = DBField::kFieldTypeData, kCalc = DBField::kFieldTypeCalculation,
                      kSummary = DBField::kFieldTypeSummary;
    // The verdict depends on the pair of types and on its direction. A number into a date is
    // refused while a timestamp into a date passes, and a refusal of 0 means the change is
    // allowed.
    const Case cases[] = {
        {"text into a calculation", kData, DBField::kDataText, kCalc, DBField::kDataText, 3203},
        {"a calculation into a summary", kCalc, DBField::kDataNumber, kSummary, DBField::kDataNumber, 0},
        {"number into date", kData, DBField::kDataNumber, kData, DBField::kDataDate, 3200},
        {"timestamp into date", kData, DBField::kDataTimestamp, kData, DBField::kDataDate, 0},
        {"a stored container into text", kData, DBField::kDataContainer, kData, DBField::kDataText, 3204},
        {"text into number", kData, DBField::kDataText, kData, DBField::kDataNumber, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBField field(Fields(), NewField(u"Typed " + std::u16string(1, char16_t(u'A' + n++)), c.fromField, c.fromData));
        // The new types are only pending in the open field when the check runs, and Abort at the
        // end of each round drops them.
        ASSERT_FALSE(field.Open().IsError());
        ASSERT_FALSE(field.SetFieldType(c.toField).IsError());
        ASSERT_FALSE(field.SetDataType(c.toData).IsError());
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        EXPECT_EQ(CheckFieldTypeChange(field, false).GetError(), c.refusal);
        // With false as second argument a refusal is shown to the user at once and adds one
        // transcript entry; an allowed change must add none.
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + (c.refusal ? 1 : 0)) << "shown at once";
        // With true the same change passes in every case, including those refused just above.
        EXPECT_FALSE(CheckFieldTypeChange(field, true).IsError());
        field.Abort();
    }
}

TEST_F(SummaryDialogTest, EachFieldTypeRunsItsOwnDefinitionDialog) {
    DBField field(Fields(), NewField(u"Shout", DBField::kFieldTypeCalculation, DBField::kDataText));
    ASSERT_FALSE(field.Open().IsError());
    Answer("answer 1 item 101 \"Upper ( City )\"");
    EXPECT_TRUE(RunFieldDefinitionForType(field, DBField::kFieldTypeCalculation, 0));
    EXPECT_TRUE(field.IsOpen()) << "the caller commits";
    // Unlike the summary dialog, the calculation's dialog leaves its formula in the open field, so
    // it has to be committed here.
    ASSERT_FALSE(field.Commit().IsError());
    KTSerialKey<9> context;
    Quarn::unistring formula;
    ASSERT_FALSE(field.GetCalculationText(DBField::kCalcFormula, context, formula).IsError());
    EXPECT_EQ(formula, u"Upper ( City )");

    // This field is not opened first, as the summary dialog opens and commits it on its own.
    // Cancel then has to come back as false and OK as true.
    DBField total(Fields(), NewField(u"Total", DBField::kFieldTypeSummary, DBField::kDataNumber));
    Answer("answer 2");
    EXPECT_FALSE(RunFieldDefinitionForType(total, DBField::kFieldTypeSummary, 0));
    Answer("answer 1");
    EXPECT_TRUE(RunFieldDefinitionForType(total, DBField::kFieldTypeSummary, 0));
    // A stored field's options sheet: Cancel is no definition; a kind without
    // a dialog passes.
    Answer("answer 2");
    // The type passed in picks the dialog, not the field's own: Shout is a calculation, yet it
    // gets the options sheet of a stored field here.
    EXPECT_FALSE(RunFieldDefinitionForType(field, DBField::kFieldTypeData, 0));
    // No answer is queued for this call, since no dialog is expected to come up.
    EXPECT_TRUE(RunFieldDefinitionForType(field, 4, 0));
}

} // namespace
