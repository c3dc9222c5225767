// The Options sheet of a stored field on the sample file, driven as its user
// drives it: pages brought to the front by their tabs, boxes clicked, items
// set, then OK or Cancel; what the field keeps is read back afterwards.

#include "EntryFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/CDefFieldsOptionsSheet.h"
#include "definitions/ContainerStorageChangeSet.h"
#include "docwindow/OVDocWindow.h"
#include "entry/LookupDialog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "win/AfxDialog.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace {

using Quarn::DBField;
using Quarn::KTSerialKey;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

// A page's tab is clicked as this base plus the page's index from 0, the same index SetStartPage
// takes: 0 is auto-enter, 1 validation, 2 storage, 3 furigana. So kTab + 2 brings the storage page
// to the front.
constexpr int kTab = CPropertySheet::kPageTabBase;

// The tests share one pattern. Run queues the user's answers and lets the sheet run to its end,
// and Stored then opens a new DBField on the same key. The checks therefore read what reached the
// catalog, not what the sheet held while it was open.
class FieldOptionsSheetTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        // Drops whatever starting the program left in the transcript, since the tests read it by
        // position, from its first entry.
        ScriptedUser::Reset();
        // The start page is static and outlives a sheet, so without this a test would open on the
        // page where an earlier one in the same process ended.
        CDefFieldsOptionsSheet::SetStartPage(0);
    }
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    // The name is that of a table occurrence: it gives the alias key, that gives the base table's
    // key, and only the latter finds the field catalog. gtest's ASSERT macros need a function
    // returning void, hence EXPECT here and in Key.
    Quarn::DBFieldCatalog& Fields(const char16_t* table = u"Contacts") const {
        KTSerialKey<9> alias;
        EXPECT_TRUE(File().GetTableAliasCatalog().GetKeyByName(table, alias));
        return *File().GetFieldCatalog(File().GetTableAliasCatalog().GetBaseTableKey(alias));
    }
    // Field keys belong to one table's catalog, so a field outside Contacts needs its table named
    // too, as the lookup test does for Note in Calls. A name that is not found is printed with the
    // failure.
    KTSerialKey<9> Key(const char16_t* name, const char16_t* table = u"Contacts") const {
        KTSerialKey<9> key;
        EXPECT_TRUE(Fields(table).GetKeyByName(name, key)) << Quarn::ToUTF8(name);
        return key;
    }
    /// The field as stored, read afresh.
    DBField Stored(const char16_t* name) const { return DBField(Fields(), Key(name)); }
    /// Runs the sheet on the field with the answers queued.
    bool Run(const char16_t* name, const std::vector<Answer>& answers, ContainerStorageChangeSet* changes = nullptr) {
        // All answers must be queued before the sheet starts, because the call below returns only
        // once the sheet has closed. Each showing of a page, dialog or alert takes one answer, so
        // a click that leaves the sheet open needs another answer after it.
        for (const Answer& answer : answers)
            ScriptedUser::Queue(answer);
        DBField field(Fields(), Key(name));
        const bool ok = RunFieldOptionsSheet(field, 0, changes);
        // A leftover answer means that an alert or dialog the test counted on did not appear, or
        // that the sheet closed too early. This is how tests that never look at the transcript
        // still notice a missing alert.
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        return ok;
    }
    /// The templates of the sheet's pages as the user saw them, in order.
    static std::vector<int> PagesShown() {
        // Alerts are left out. A page that comes up again is listed again, so a refused OK on the
        // storage page gives 8422 twice.
        std::vector<int> pages;
        for (const auto& entry : ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kDialog) pages.push_back(entry.shown.id);
        return pages;
    }
};

TEST_F(FieldOptionsSheetTest, TheSheetOpensOnThePageShownLastAndCancelStoresNothing) {
    // Two answers make two showings: page 0 (template 5001) takes the tab click, then page 2
    // (template 8422) takes OK.
    ASSERT_TRUE(Run(u"City", {Answer::Button(kTab + 2), Answer::Button(IDOK)}));
    EXPECT_EQ(PagesShown(), (std::vector<int>{5001, 8422}));
    EXPECT_EQ(ScriptedUser::GetTranscript().front().shown.title, u"Options for Field \"City\"");

    // Cancel, from the page the last sheet ended on, after changes on two pages.
    ScriptedUser::Reset();
    // Items set on an answer go in before its button is pressed, so the constant text is already
    // typed when Cancel comes. That makes it a real change for Cancel to discard.
    EXPECT_FALSE(Run(u"City", {Answer::Button(kTab + 1), Answer::Button(CValidationOptionsPage::kNotEmpty),
                               Answer::Button(kTab + 0), Answer::Button(CAutoEnterOptionsPage::kConstant),
                               Answer::Button(IDCANCEL).SetItem(CAutoEnterOptionsPage::kConstantText, u"x")}));
    // Reset clears the script and the transcript but not the start page, so this sheet opens on
    // the storage page where the first one closed.
    EXPECT_EQ(PagesShown().front(), 8422);
    // Only the bits under the mask are compared; other option bits the field may carry do not
    // matter here.
    EXPECT_EQ(Stored(u"City").GetOptions() & 0x7FF, 0u);
    EXPECT_EQ(Stored(u"City").GetEntryConstant(), u"");
    EXPECT_EQ(Stored(u"City").GetValidationOptions(), 0u);
    // Cancel on the first page is remembered too.
    EXPECT_EQ(CDefFieldsOptionsSheet::GetStartPage(), 0);
}

TEST_F(FieldOptionsSheetTest, AFieldThatCannotBeOpenedShowsNoPage) {
    DBField missing(Fields(), KTSerialKey<9>(uint64_t{999}));
    // Cancel returns false as well, so the empty list of pages below is what shows that the sheet
    // never opened.
    EXPECT_FALSE(RunFieldOptionsSheet(missing, 0, nullptr));
    EXPECT_TRUE(PagesShown().empty());
}

TEST_F(FieldOptionsSheetTest, AutoEnterChoicesAreStoredOnOK) {
    using P = CAutoEnterOptionsPage;
    // The expected values are complete for each case: where no serial number is set, the next
    // value stays "1" and the increment 1, and where no variable is chosen, the variable is 0.
    struct Case {
        const char* name;
        const char16_t* field;
        std::vector<Answer> answers;
        uint32_t options;
        int32_t variable;
        unistring next;
        int32_t increment;
        unistring constant;
    };
    // The cases run in order on one file, and Orders occurs twice. The serial number on commit
    // stored by the second case is still there when the fourth picks a modification time, and the
    // fourth expects the variable's bit alone. Moving or adding cases on a field already used
    // changes what they start from.
    const std::vector<Case> cases = {
        {"serial on creation", u"City",
         {Answer::Button(P::kSerial), Answer::Button(IDOK).SetItem(P::kSerialNext, u"A100").SetItem(P::kSerialIncrement, u"5")},
         DBField::kOptionSerialOnCreate, 0, u"A100", 5, u""},
        {"serial on commit", u"Orders",
         {Answer::Button(P::kSerial), Answer::Button(P::kSerialOnCommit), Answer::Button(IDOK)},
         DBField::kOptionSerialOnCommit, 0, u"1", 1, u""},
        {"a date field's creation date", u"Customer Since", {Answer::Button(P::kCreation), Answer::Button(IDOK)},
         DBField::kOptionEntryVariable, 0, u"1", 1, u""},
        {"a modification time picked from the list", u"Orders",
         {Answer::Button(IDOK).SetItem(P::kModificationPopup, int64_t{1})},
         DBField::kOptionEntryVariable, 6, u"1", 1, u""},
        {"constant data", u"Company", {Answer::Button(P::kConstant), Answer::Button(IDOK).SetItem(P::kConstantText, u"Acme")},
         DBField::kOptionEntryConstant, 0, u"1", 1, u"Acme"},
        {"a calculated value", u"Email",
         {Answer::Button(P::kSpecifyCalc), Answer::Button(IDOK).SetItem(101, u"Lower ( City )"), Answer::Button(IDOK)},
         DBField::kOptionEntryCalc, 0, u"1", 1, u""},
        {"a calculation cancelled", u"Website", {Answer::Button(P::kCalculated), Answer::Button(IDCANCEL), Answer::Button(IDOK)},
         0, 0, u"1", 1, u""},
        {"a container takes no creation value", u"Photo", {Answer::Button(P::kCreation), Answer::Button(IDOK)}, 0, 0,
         u"1", 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        CDefFieldsOptionsSheet::SetStartPage(0);
        EXPECT_TRUE(Run(c.field, c.answers));
        const DBField field = Stored(c.field);
        // This mask leaves out the two bits 0x60 that the 0x7FF of the first test includes, so a
        // change in those goes unnoticed here.
        EXPECT_EQ(field.GetOptions() & 0x79F, c.options);
        // The stored number is not the row of the pop-up: row 1 of the modification list is kept
        // as 6. A creation date is kept as 0, the same as no variable, so only the option bit
        // tells those two apart.
        EXPECT_EQ(field.GetEntryVariable(), c.variable);
        EXPECT_EQ(field.GetNextSerialValue(), c.next);
        EXPECT_EQ(field.GetSerialIncrement(), c.increment);
        EXPECT_EQ(field.GetEntryConstant(), c.constant);
    }
}

TEST_F(FieldOptionsSheetTest, TurningASerialOffResetsItAndCancelKeepsACalculatedValue) {
    using P = CAutoEnterOptionsPage;
    // The setters write through to the catalog, so the sheet that Run opens with its own DBField
    // starts from these values.
    DBField city = Stored(u"City");
    ASSERT_FALSE(city.SetOptions(DBField::kOptionSerialOnCreate | DBField::kOptionEntryCalc).IsError());
    // Neither "C7" nor the increment 3 is a default, so the return to "1" and 1 checked at the end
    // can only come from turning the serial number off.
    ASSERT_FALSE(city.SetNextSerialValue(u"C7").IsError());
    ASSERT_FALSE(city.SetSerialIncrement(3).IsError());

    // Clearing the calculated value drops its bit from the open definition at once; Cancel takes it back.
    EXPECT_FALSE(Run(u"City", {Answer::Button(P::kCalculated), Answer::Button(IDCANCEL)}));
    EXPECT_TRUE(Stored(u"City").HasOptions(DBField::kOptionEntryCalc));

    // The box is on from the setup above, so this click clears it. The same click on a field
    // without a serial number would turn one on.
    EXPECT_TRUE(Run(u"City", {Answer::Button(P::kSerial), Answer::Button(IDOK)}));
    EXPECT_FALSE(Stored(u"City").HasAnyOfOptions(DBField::kOptionSerialOnCreate));
    EXPECT_EQ(Stored(u"City").GetNextSerialValue(), u"1");
    EXPECT_EQ(Stored(u"City").GetSerialIncrement(), 1);
}

// A serial number never counts by 0 or backwards: OK with such an increment
// is refused with its alert, wherever the focus is, and the sheet stays.
TEST_F(FieldOptionsSheetTest, ASerialIncrementBelowOneIsRefused) {
    using P = CAutoEnterOptionsPage;
    for (const char16_t* increment : {u"0", u"-4"}) {
        // The first round ends with the serial number on. Without this the click on kSerial in the
        // second round would turn it off instead of on.
        ASSERT_FALSE(Stored(u"City").SetOptions(0).IsError());
        ScriptedUser::Reset();
        CDefFieldsOptionsSheet::SetStartPage(0);
        // The answers in turn: the box, OK with the bad increment, OK on the alert, then OK with
        // the increment 2. The next value "A1" is typed only once, with the refused OK, so finding
        // it stored shows that the sheet kept its items.
        EXPECT_TRUE(
            Run(u"City",
                {Answer::Button(P::kSerial),
                 Answer::Button(IDOK).SetItem(P::kSerialNext, u"A1").SetItem(P::kSerialIncrement, increment),
                 Answer::Button(IDOK), Answer::Button(IDOK).SetItem(P::kSerialIncrement, u"2")}));
        const auto& transcript = ScriptedUser::GetTranscript();
        // The alert is recognized by the upper limit it names, 32767, so its wording can change as
        // long as that number stays in it.
        EXPECT_TRUE(std::ranges::any_of(transcript, [](const Testing::TranscriptEntry& entry) {
            return entry.shown.kind == Testing::ShownKind::kAlert &&
                   entry.shown.text.find(u"32767") != unistring::npos;
        }));
        EXPECT_TRUE(Stored(u"City").HasAnyOfOptions(DBField::kOptionSerialOnCreate));
        EXPECT_EQ(Stored(u"City").GetSerialIncrement(), 2);
        EXPECT_EQ(Stored(u"City").GetNextSerialValue(), u"A1");
    }
}

TEST_F(FieldOptionsSheetTest, ValidationRulesAreStoredOnOK) {
    using P = CValidationOptionsPage;
    KTSerialKey<9> categories;
    ASSERT_TRUE(File().GetValueListCatalog().GetKeyByName(u"Categories", categories));
    // The function in before, where there is one, puts the stored field into a starting state that
    // the sheet's own clicks would not reach in that case.
    struct Case {
        const char* name;
        const char16_t* field;
        std::function<void(DBField&)> before;
        std::vector<Answer> answers;
        uint32_t options;
        unistring message;
    };
    // Choosing a row in the strict type or value list pop-up turns its rule on without a click on
    // a box. Row 0 gives the number type in one and the list Categories in the other.
    const std::vector<Case> cases = {
        {"checks and a message", u"City", nullptr,
         {Answer::Button(P::kNotEmpty), Answer::Button(P::kUnique), Answer::Button(P::kMessage),
          Answer::Button(IDOK).SetItem(P::kMessageText, u"Say where")},
         DBField::kValidNotEmpty | DBField::kValidUnique | DBField::kValidMessage, u"Say where"},
        {"a range", u"Orders", nullptr,
         {Answer::Button(P::kRange), Answer::Button(IDOK).SetItem(P::kRangeMin, u"1").SetItem(P::kRangeMax, u"10")},
         DBField::kValidRange, u""},
        {"a strict type picked from its list", u"Last Name", nullptr,
         {Answer::Button(IDOK).SetItem(P::kStrictPopup, int64_t{0})}, DBField::kValidStrictNumber, u""},
        {"a value list", u"Category", nullptr, {Answer::Button(IDOK).SetItem(P::kValueListPopup, int64_t{0})},
         DBField::kValidValueList, u""},
        {"clearing every rule drops the message", u"Phone",
         [](DBField& f) {
             // Once the only real rule is cleared, the message bit has nothing left to report on
             // and goes too, so 0 is expected. The text itself stays in the field, which is why
             // the case still expects "old".
             f.SetValidationOptions(DBField::kValidNotEmpty | DBField::kValidMessage);
             f.SetValidationMessage(u"old");
         },
         {Answer::Button(P::kNotEmpty), Answer::Button(IDOK)}, 0, u"old"},
        {"unique refused without an index", u"Email",
         [](DBField& f) { f.SetOptions(f.GetOptions() | P::kOptionNoAutoIndex); },
         {Answer::Button(P::kUnique), Answer::Button(1), Answer::Button(IDOK)}, 0, u""},
        {"a container's length", u"Photo", nullptr,
         {Answer::Button(P::kMaxLength), Answer::Button(IDOK).SetItem(P::kMaxLengthValue, u"300")},
         DBField::kValidMaxLength, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        // Set again for each case so that the sheet opens on the validation page, whose boxes the
        // answers name directly without a tab click first.
        CDefFieldsOptionsSheet::SetStartPage(1);
        DBField field = Stored(c.field);
        if (c.before) c.before(field);
        EXPECT_TRUE(Run(c.field, c.answers));
        const DBField stored = Stored(c.field);
        // Overriding stays allowed and validation runs only during entry.
        EXPECT_EQ(stored.GetValidationOptions(), c.options);
        EXPECT_EQ(stored.GetValidationMessage(), c.message);
    }
    // No field occurs in two cases, so what each case stored is still there after the loop and can
    // be checked here.
    EXPECT_EQ(Stored(u"Orders").GetValidRangeMaxValue(), u"10");
    EXPECT_EQ(Stored(u"Category").GetValidValueListKey(), categories);
    EXPECT_EQ(Stored(u"Photo").GetValidMaxDataLength(), 300);
}

// A range or a maximum length that cannot work is said when the page is
// left; the sheet stays for the user to put it right, and what Cancel leaves
// is the field as it was.
TEST_F(FieldOptionsSheetTest, ARangeOrLengthThatCannotWorkIsSaidAndNothingIsStored) {
    using P = CValidationOptionsPage;
    struct Case {
        const char* name;
        const char16_t* field;
        std::vector<Answer> answers;
        unistring alert;
    };
    // The bounds are compared as the field's type orders them. "10" above "9" is wrong for the
    // number field Orders, while as text "10" would come before "9". The two lengths lie just
    // outside their limits: 0 is one below the minimum of 1, and 4000001 one above a container's
    // 4000000.
    const Case cases[] = {
        {"a minimum above the maximum",
         u"Orders",
         {Answer::Button(P::kRange),
          Answer::Button(IDOK).SetItem(P::kRangeMin, u"10").SetItem(P::kRangeMax, u"9")},
         u"The range's minimum \"10\" comes after its maximum \"9\". Give a minimum that comes first."},
        {"dates in the wrong order",
         u"Customer Since",
         {Answer::Button(P::kRange),
          Answer::Button(IDOK).SetItem(P::kRangeMin, u"2020-01-01").SetItem(P::kRangeMax, u"2019-12-31")},
         u"The range's minimum \"2020-01-01\" comes after its maximum \"2019-12-31\". Give a minimum that "
         u"comes "
         u"first."},
        {"texts in the wrong order",
         u"Company",
         {Answer::Button(P::kRange),
          Answer::Button(IDOK).SetItem(P::kRangeMin, u"m").SetItem(P::kRangeMax, u"B")},
         u"The range's minimum \"m\" comes after its maximum \"B\". Give a minimum that comes first."},
        {"a bound that is no number",
         u"Orders",
         {Answer::Button(P::kRange),
          Answer::Button(IDOK).SetItem(P::kRangeMin, u"1").SetItem(P::kRangeMax, u"ten")},
         u"\"ten\" cannot be a bound of the range: it is not a value the field \"Orders\" holds."},
        {"a bound missing",
         u"Orders",
         {Answer::Button(P::kRange), Answer::Button(IDOK).SetItem(P::kRangeMin, u"1")},
         u"A range needs both a minimum and a maximum."},
        {"a length of 0",
         u"Company",
         {Answer::Button(P::kMaxLength), Answer::Button(IDOK).SetItem(P::kMaxLengthValue, u"0")},
         u"Please enter a number from 1 to 2147483647."},
        {"a container's length beyond its limit",
         u"Photo",
         {Answer::Button(P::kMaxLength), Answer::Button(IDOK).SetItem(P::kMaxLengthValue, u"4000001")},
         u"Please enter a number from 1 to 4000000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        CDefFieldsOptionsSheet::SetStartPage(1);
        // Every case ends alike: button 1 closes the alert, then Cancel leaves the sheet that the
        // alert kept open.
        std::vector<Answer> answers = c.answers;
        answers.push_back(Answer::Button(1));
        answers.push_back(Answer::Button(IDCANCEL));
        EXPECT_FALSE(Run(c.field, answers));
        std::vector<unistring> alerts;
        for (const auto& entry : ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert) alerts.push_back(entry.shown.text);
        // Comparing the whole list also shows that there was just one alert: Cancel does not check
        // the page a second time, though the bad values are still in it.
        EXPECT_EQ(alerts, std::vector<unistring>{c.alert});
        // As nothing is stored, Orders can serve in three cases and the click on its range box
        // turns the rule on each time.
        EXPECT_EQ(Stored(c.field).GetValidationOptions(), 0u);
        EXPECT_EQ(Stored(c.field).GetValidMaxDataLength(), 0);
    }
    // Put right after the alert, the range is kept.
    ScriptedUser::Reset();
    // Only the maximum is typed again after the alert. The minimum "10" comes from the refused
    // attempt, so the range kept is 10 to 90.
    EXPECT_TRUE(Run(u"Orders", {Answer::Button(P::kRange),
                                Answer::Button(IDOK).SetItem(P::kRangeMin, u"10").SetItem(P::kRangeMax, u"9"),
                                Answer::Button(1), Answer::Button(IDOK).SetItem(P::kRangeMax, u"90")}));
    EXPECT_EQ(Stored(u"Orders").GetValidationOptions(), DBField::kValidRange);
    EXPECT_EQ(Stored(u"Orders").GetValidRangeMinValue(), u"10");
    EXPECT_EQ(Stored(u"Orders").GetValidRangeMaxValue(), u"90");
}

// A validation calculation that does not compile is said by the calculation
// editor, and a cancelled editor leaves the field without the rule.
TEST_F(FieldOptionsSheetTest, AValidationCalculationThatDoesNotCompileIsNotKept) {
    using P = CValidationOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(1);
    // The box opens the calculation editor. OK on a formula without its closing parenthesis brings
    // the alert, button 1 closes that, Cancel leaves the editor, and the last OK is for the sheet
    // itself.
    EXPECT_TRUE(Run(u"Phone", {Answer::Button(P::kCalc), Answer::Button(1).SetItem(101, u"Length ( Phone"),
                               Answer::Button(1), Answer::Button(IDCANCEL), Answer::Button(IDOK)}));
    bool said = false;
    for (const auto& entry : ScriptedUser::GetTranscript())
        said = said || entry.shown.kind == Testing::ShownKind::kAlert;
    EXPECT_TRUE(said);
    EXPECT_EQ(Stored(u"Phone").GetValidationOptions(), 0u);
    Quarn::KTSerialKey<9> context;
    unistring text;
    // The cleared bit alone would not show that no formula stayed behind; asking for the text has
    // to fail as well.
    EXPECT_TRUE(Stored(u"Phone").GetCalculationText(DBField::kCalcValidation, context, text).IsError());
}

TEST_F(FieldOptionsSheetTest, ThePopupsLastRowManagesTheListsAndTheOneMadeThereIsTheFields) {
    using P = CValidationOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(1);
    // Rows count from 0, so with n lists the separator is row n and the managing row n + 1: with 3
    // lists, rows 3 and 4. The count is taken before the new list is made.
    const int64_t lists = File().GetValueListCatalog().GetMemberCount();
    // The rows: the file's lists, a separator, then Define Value Lists.
    ScriptedUser::Queue(Answer::Button(IDOK).SetItem(P::kValueListPopup, lists + 1));
    // This and the next two answers go to the dialogs the pop-up row opens: button 100 leads to
    // the one that takes the name and the values, one value to a line, and the last OK closes the
    // manager. The sheet's own OK, given with the pop-up row, takes effect after them.
    ScriptedUser::Queue(Answer::Button(100));
    ScriptedUser::Queue(Answer::Button(IDOK).SetItem(101, u"Regions").SetItem(105, u"North\nSouth"));
    ScriptedUser::Queue(Answer::Button(IDOK));
    DBField field(Fields(), Key(u"Category"));
    ASSERT_TRUE(RunFieldOptionsSheet(field, 0, nullptr));
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    const KTSerialKey<9> regions = File().GetValueListCatalog().FindValueList(u"Regions");
    // Checked first, so that the comparison below is made with the key of a list that exists.
    ASSERT_FALSE(regions == Quarn::KUnknown);
    EXPECT_EQ(Stored(u"Category").GetValidValueListKey(), regions);
    EXPECT_TRUE(Stored(u"Category").HasValidationOptions(DBField::kValidValueList));
}

TEST_F(FieldOptionsSheetTest, StorageSettingsAreStoredAndADefinitionThatDoesNotValidateKeepsThePage) {
    using P = CStorageOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(2);
    // Global storage of an existing field is confirmed first; Cancel there puts the box back.
    EXPECT_TRUE(Run(u"Notes", {Answer::Button(P::kGlobal), Answer::Button(2), Answer::Button(IDOK)}));
    // Answer 2 declined the confirmation, and the OK on the sheet that followed stored the field
    // without global storage. The next run gives 1 instead and keeps it.
    EXPECT_FALSE(Stored(u"Notes").HasAnyOfOptions(DBField::kOptionGlobal));
    ScriptedUser::Reset();
    EXPECT_TRUE(Run(u"Notes", {Answer::Button(P::kGlobal), Answer::Button(1), Answer::Button(IDOK)}));
    EXPECT_TRUE(Stored(u"Notes").HasAnyOfOptions(DBField::kOptionGlobal));

    ScriptedUser::Reset();
    // The fifth row of the language list is Catalan.
    EXPECT_TRUE(Run(u"Website", {Answer::Button(P::kIndexAll), Answer::Button(IDOK)
                                                                  .SetItem(P::kRepetitions, u"4")
                                                                  .SetItem(P::kLanguagePopup, int64_t{4})}));
    EXPECT_EQ(Stored(u"Website").GetMaxRepetitions(), 4);
    EXPECT_EQ(Stored(u"Website").GetIndexingChoice(), 2);
    EXPECT_EQ(Stored(u"Website").GetIndexLanguage(), "ca");

    // A range without bounds cannot go in: OK keeps the sheet on this page until the user gives up.
    DBField phone = Stored(u"Phone");
    // Set on the field directly, because the validation page would not let such a range pass. The
    // sheet opens on the storage page and never shows the validation page, so the fault comes to
    // light only when OK stores the definition.
    ASSERT_FALSE(phone.SetValidationOptions(DBField::kValidRange).IsError());
    ScriptedUser::Reset();
    EXPECT_FALSE(Run(u"Phone", {Answer::Button(IDOK).SetItem(P::kRepetitions, u"2"), Answer::Button(1),
                                Answer::Button(IDCANCEL)}));
    // The same page before and after the alert: the sheet neither closed nor moved to the page
    // where the range is set.
    EXPECT_EQ(PagesShown(), (std::vector<int>{8422, 8422}));
    // The 2 typed with the refused OK is gone after Cancel, so a definition that fails is not
    // stored in part.
    EXPECT_EQ(Stored(u"Phone").GetMaxRepetitions(), 1);
}

TEST_F(FieldOptionsSheetTest, AContainerFieldsStorageChangesAreCollected) {
    using P = CStorageOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(2);
    // The caller owns the set and hands it in by pointer; the sheet adds an entry for a container
    // field whose storage changed.
    ContainerStorageChangeSet changes;
    EXPECT_TRUE(Run(u"Photo", {Answer::Button(P::kExternal), Answer::Button(P::kOpen), Answer::Button(IDOK)}, &changes));
    const DBField photo = Stored(u"Photo");
    EXPECT_TRUE(photo.HasOptions(DBField::kOptionStoredExternally | DBField::kOptionOpenStorage));
    ASSERT_EQ(changes.GetEntries().size(), 1u);
    EXPECT_EQ(changes.GetEntries().begin()->second.storageKind, ContainerStorageChangeSet::kExternalOpen);
    // Opening the page wrote the open storage path as the field's path formula.
    KTSerialKey<9> context;
    unistring path;
    EXPECT_FALSE(photo.GetCalculationText(DBField::kCalcStoragePath, context, path).IsError());
    // The path is a calculation, so the folder is kept as a quoted text, quotes included. Its
    // default is named after the field.
    EXPECT_EQ(path, u"\"Photo/\"");
}

// OK on a storage change brings the records' pictures along: out into the
// folder the field names, and back into the file, each reading as before.
TEST_F(FieldOptionsSheetTest, ContainersGoWhereTheStorageChosenOnOKKeepsThem) {
    using P = CStorageOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(2);
    Quarn::DBFile& file = *File().GetMainFile();
    // The open storage path the sheet proposes is "Photo/", taken from the folder the database
    // file is in, so that is where the files should turn up.
    const std::filesystem::path folder =
        std::filesystem::path(file.GetPath().GetPlatformFormat()).parent_path() / "Photo";
    const KTSerialKey<9> table = Fields().GetBaseTableKey();
    // The pictures the contacts have, by record.
    std::map<uint64_t, Quarn::DBData> pictures;
    const uint64_t wanted[] = {Key(u"Photo").GetValue()};
    ASSERT_FALSE(
        Quarn::DBRecord::ForEachValue(file, table, wanted,
                                      [&](uint64_t record, uint64_t, uint16_t, Quarn::DBRecord::Bytes) {
                                          // Indexing the map only makes an entry for the record;
                                          // the bytes passed in are not used. Returning true goes
                                          // on to the next value, and a record met twice still has
                                          // one entry.
                                          pictures[record];
                                          return true;
                                      })
            .IsError());
    // With no pictures, the file counts below would compare 0 with 0 and the test would prove
    // nothing.
    ASSERT_FALSE(pictures.empty()) << "the sample's contacts have photos";
    // The values are read the way any reader of the field gets them, before the storage changes,
    // so they can be compared with the same kind of read afterwards.
    for (auto& [record, value] : pictures)
        ASSERT_FALSE(Quarn::DBRecord(File(), table, KTSerialKey<9>(record))
                         .GetFieldData(Key(u"Photo"), value)
                         .IsError());
    const auto filesOutside = [&] {
        size_t count = 0;
        // directory_iterator throws on a folder that does not exist, so a missing folder is
        // counted as 0 files. Subfolders are not searched.
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    };
    const auto readAsBefore = [&] {
        for (const auto& [record, value] : pictures) {
            Quarn::DBData now;
            EXPECT_FALSE(Quarn::DBRecord(File(), table, KTSerialKey<9>(record))
                             .GetFieldData(Key(u"Photo"), now)
                             .IsError());
            EXPECT_EQ(now, value) << record;
        }
    };
    // Run passes no change set here, and the pictures are expected to have moved by the time it
    // returns.
    EXPECT_TRUE(
        Run(u"Photo", {Answer::Button(P::kExternal), Answer::Button(P::kOpen), Answer::Button(IDOK)}));
    // One file for each record that has a picture.
    EXPECT_EQ(filesOutside(), pictures.size());
    // The pending mark must be gone once the pictures are out.
    EXPECT_FALSE(Stored(u"Photo").HasAnyOfOptions(DBField::kOptionTransferPending));
    readAsBefore();
    ScriptedUser::Reset();
    // External storage is on from the run above, so this click turns it off and OK brings the
    // pictures back into the file.
    EXPECT_TRUE(Run(u"Photo", {Answer::Button(P::kExternal), Answer::Button(IDOK)}));
    // Pictures left outside after their return would be counted here. Whether the empty folder
    // itself remains makes no difference.
    EXPECT_EQ(filesOutside(), 0u);
    readAsBefore();
}

TEST_F(FieldOptionsSheetTest, AStoragePathOutsideTheFilesFolderIsRefusedWithItsAlert) {
    using P = CStorageOptionsPage;
    CDefFieldsOptionsSheet::SetStartPage(2);
    // OK with a path that leads out of the file's folder: the alert, the page
    // kept; a path inside then goes in.
    EXPECT_TRUE(
        Run(u"Photo", {Answer::Button(P::kExternal), Answer::Button(P::kOpen),
                       Answer::Button(IDOK).SetItem(P::kStoragePath, u"\"../../elsewhere/\""),
                       Answer::Button(1), Answer::Button(IDOK).SetItem(P::kStoragePath, u"\"Pictures/\"")}));
    std::vector<unistring> alerts;
    for (const auto& entry : ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert) alerts.push_back(entry.shown.text);
    // Just one alert: the path inside the folder, given after the refusal, raised none.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(u"inside the folder of the database file"), unistring::npos)
        << Quarn::ToUTF8(alerts[0]);
    KTSerialKey<9> context;
    unistring path;
    EXPECT_FALSE(Stored(u"Photo").GetCalculationText(DBField::kCalcStoragePath, context, path).IsError());
    EXPECT_EQ(path, u"\"Pictures/\"");

    // A global field cannot store outside: the box is cleared with its alert.
    ScriptedUser::Reset();
    // Photo starts this run stored outside, as the run above left it. Each of the two answers 1
    // closes the message brought up by the click before it.
    EXPECT_TRUE(Run(u"Photo", {Answer::Button(P::kGlobal), Answer::Button(1), Answer::Button(P::kExternal),
                               Answer::Button(1), Answer::Button(IDOK)}));
    EXPECT_TRUE(Stored(u"Photo").HasAnyOfOptions(DBField::kOptionGlobal));
    EXPECT_FALSE(Stored(u"Photo").HasAnyOfOptions(DBField::kOptionStoredExternally));
    const auto& shown = ScriptedUser::GetTranscript();
    // The search goes by part of the text over the whole transcript, so neither the alert's
    // position nor the rest of its wording matters.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& entry) {
        return entry.shown.text.find(u"global field cannot store container data") != unistring::npos;
    }));
}

TEST_F(FieldOptionsSheetTest, FuriganaPairsOnlyWithAnotherTextField) {
    using P = CEnterFuriganaPage;
    // The form has a value only where a pairing is expected; the other cases leave it empty and
    // the pairing is not read for them.
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        bool on;
        std::optional<int32_t> form;
    };
    // Rows are the table's fields in order: First Name is row 0, City row 5.
    const std::vector<Case> cases = {
        {"on without a field", {Answer::Button(P::kOn), Answer::Button(IDOK)}, false, std::nullopt},
        {"its own row", {Answer::Button(P::kOn), Answer::Button(IDOK).SetItem(P::kFieldList, int64_t{5})}, false,
         std::nullopt},
        {"paired with First Name",
         {Answer::Button(P::kOn), Answer::Button(IDOK).SetItem(P::kFieldList, int64_t{0}).SetItem(P::kFormPopup, int64_t{2})},
         true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        CDefFieldsOptionsSheet::SetStartPage(3);
        DBField city = Stored(u"City");
        // Starts each case with the option off, so that the click on kOn turns it on whatever the
        // case before it stored.
        city.SetOptions(0);
        EXPECT_TRUE(Run(u"City", c.answers));
        const DBField stored = Stored(u"City");
        // In the first two cases the sheet still closes on OK and no answer is queued for an
        // alert: an option without a usable partner field is dropped silently. Row 5 is City
        // itself, which cannot be its own partner.
        EXPECT_EQ(stored.HasAnyOfOptions(DBField::kOptionFurigana), c.on);
        // No form is numbered -1 in the cases, so a call that succeeded without filling it in
        // would be noticed.
        int32_t form = -1;
        KTSerialKey<9> paired;
        if (c.form) {
            ASSERT_TRUE(stored.GetYomiganaInput(form, paired));
            EXPECT_EQ(form, *c.form);
            EXPECT_EQ(paired, Key(u"First Name"));
        }
    }
}

TEST_F(FieldOptionsSheetTest, TheLookupIsDefinedInItsOwnDialogAndCommittedByIt) {
    using P = CAutoEnterOptionsPage;
    using L = CLookupDlog;
    // Gives the definition whether or not the field's lookup option is on; the two are stored
    // separately, and the end of this test relies on that.
    const auto lookupOf = [&](const char16_t* name) {
        DBField::LookupDef lookup;
        return Stored(name).GetLookupDef(lookup) ? std::optional<DBField::LookupDef>(lookup) : std::nullopt;
    };
    const std::optional<DBField::LookupDef> before = lookupOf(u"Opening Note");
    ASSERT_TRUE(before);
    // The sample's lookup must not be of the constant kind already, or the change made further
    // down would not show.
    ASSERT_EQ(before->type, DBField::kLookupKeep);

    // Specify on a field that has one: the dialog starts on it; Cancel there
    // keeps it and the box stays checked.
    EXPECT_TRUE(Run(u"Opening Note", {Answer::Button(P::kSpecifyLookup), Answer::Button(IDCANCEL), Answer::Button(IDOK)}));
    EXPECT_TRUE(Stored(u"Opening Note").HasAnyOfOptions(DBField::kOptionLookup));
    EXPECT_EQ(lookupOf(u"Opening Note")->type, DBField::kLookupKeep);
    const auto& shown = ScriptedUser::GetTranscript();
    // Guards the index below: entry 0 is the sheet's page and entry 1 the lookup dialog opened
    // over it.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1].shown.id, static_cast<int>(L::kTemplate));
    EXPECT_EQ(shown[1].shown.title, u"Lookup for Field \"Opening Note\"");

    // A constant when nothing matches, empty values not copied.
    ScriptedUser::Reset();
    EXPECT_TRUE(Run(u"Opening Note",
                    {Answer::Button(P::kSpecifyLookup),
                     Answer::Button(IDOK).SetItem(L::kConstant, 1).SetItem(L::kConstantText, u"(no calls)").SetItem(L::kCopyEmpty, 0),
                     Answer::Button(IDOK)}));
    std::optional<DBField::LookupDef> after = lookupOf(u"Opening Note");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, DBField::kLookupConstant);
    // The flag is the reverse of the box: clearing "copy empty" sets kLookupSkipEmpty.
    EXPECT_EQ(after->flags, DBField::kLookupSkipEmpty);
    // The dialog started from the existing definition, so the source and context nobody touched
    // must come back unchanged.
    EXPECT_EQ(after->source.GetFieldKey(), before->source.GetFieldKey());
    EXPECT_EQ(after->context, before->context);
    EXPECT_EQ(Stored(u"Opening Note").GetLookupConstant(), u"(no calls)");

    // A field without one: OK stays greyed until a field is picked, so the
    // dialog ends cancelled and the box is cleared again.
    ScriptedUser::Reset();
    // Checking the box on a field without a lookup opens the dialog by itself. The first OK is
    // meant for that dialog and the second for the sheet.
    EXPECT_TRUE(Run(u"City", {Answer::Button(P::kLookup), Answer::Button(IDOK), Answer::Button(IDOK)}));
    EXPECT_FALSE(Stored(u"City").HasAnyOfOptions(DBField::kOptionLookup));
    EXPECT_FALSE(lookupOf(u"City"));

    // The source pop-up lists Contacts, a line, the related heading, then
    // Calls, whose fields are Email, Called On and Note.
    constexpr int64_t kCallsRow = 3;
    // Picked from the related occurrence's fields, then the sheet cancelled:
    // what the dialog committed stays, the sheet's own box does not.
    ScriptedUser::Reset();
    EXPECT_FALSE(Run(u"City", {Answer::Button(P::kLookup),
                               Answer::Button(IDOK).SetItem(L::kSourcePopup, kCallsRow).SetItem(L::kFieldList, int64_t{2}),
                               Answer::Button(IDCANCEL)}));
    EXPECT_FALSE(Stored(u"City").HasAnyOfOptions(DBField::kOptionLookup));
    // The definition is there although the option is off, so its presence alone does not mean that
    // the field looks anything up.
    ASSERT_TRUE(lookupOf(u"City"));
    EXPECT_EQ(lookupOf(u"City")->source.GetFieldKey(), Key(u"Note", u"Calls"));
}

} // namespace
