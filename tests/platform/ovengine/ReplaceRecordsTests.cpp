// Replacing a field's contents writes every record of the found set through
// the engine: current contents, serial numbers or a formula's result, with
// records held by another window left alone and counted, and an abort
// keeping what was written.
#include "SolutionFixture.h"

#include "basekit/Task.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ReplaceSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace OVTest;

/// A window whose user answers the replace question by a test's function.
class ReplacingWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;
    // Takes the place of the dialog: it keeps the value offered as current, lets the test fill in
    // the settings and reports whether the user cancelled. With no function set, the settings stay
    // as ReplaceRecords passed them.
    void SpecifyReplace(DBError& error, ReplaceSettings& settings, const DBData& current, DBField&) override {
        shownValue = current.GetAsText();
        if (answer) answer(settings);
        error = DBError(cancel ? DBError::kUserCancel : 0);
    }
    std::function<void(ReplaceSettings&)> answer;
    bool cancel{false};
    // The text of the current value handed to the last question, so a test can check which
    // record's contents were offered.
    unistring shownValue;

protected:
    ActiveObjectBase* CreateActiveObject() override { return new ActiveObjectBase(*this); }
};

class ReplacingSession : public OVSession {
public:
    // Makes every window of the session a ReplacingWindow, which the cast in Open depends on.
    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                                      const CoordRect* rect, uint32_t windowId, uint32_t flags) override {
        return new ReplacingWindow(fileUser, layoutKey, name, rect, windowId, flags);
    }
};

/// Goes on until it has been asked `stopAt` times.
class StoppingHandler : public TaskHandler {
public:
    // Counts before comparing, so the request numbered stopAt is the first one refused. With
    // stopAt at 3 it answers yes, yes, no; left at 0 it refuses at once.
    bool Continue(Task&) override { return ++asked < stopAt; }
    int asked{0};
    int stopAt{0};
};

class ReplaceRecordsTest : public SolutionTest<ReplacingSession> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = Open();
    }
    // Each call opens another window on the same file user, which lets a test have two windows
    // working on the same records. Failures are noted with EXPECT because ASSERT cannot be used in
    // a function that returns a value, so callers have to be ready for null.
    ReplacingWindow* Open() {
        auto* opened = dynamic_cast<ReplacingWindow*>(session.OpenWindow(*fileUser, false, true));
        EXPECT_NE(opened, nullptr);
        if (opened) {
            EXPECT_FALSE(opened->GotoLayout(keys.formLayout).IsError());
        }
        return opened;
    }
    // Takes the window as an argument because a test may have two open, each with its own layout.
    KTSerialKey<9> FieldObject(OVWindowModel& in, const KTAbstractKey& field) const {
        for (const auto& object : in.GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject && object->GetFieldSpec().GetFieldKey() == field)
                return object->GetKey();
        return LayoutObject::kNoObjectKey;
    }
    /// The record at the offset made current and the field entered in it.
    void Enter(OVWindowModel& in, uint64_t offset, const KTAbstractKey& field) {
        // The record is chosen before the field is entered, because the field is entered in
        // whichever record is current. Offsets count from one, while keys.records counts from
        // zero.
        ASSERT_FALSE(in.SelectRow(offset).IsError());
        ASSERT_FALSE(in.GotoObject(FieldObject(in, field)).IsError());
    }
    // Writes and commits each city straight to its record, without going through a window. The
    // first city goes to the first key in keys.records and so on, so the list must not be longer
    // than the keys.
    void SetCities(const std::vector<unistring>& cities) {
        for (size_t i = 0; i < cities.size(); ++i) {
            DBRecord record(*fileUser, keys.table, keys.records[i]);
            DBData value;
            ASSERT_FALSE(value.SetAsText(cities[i]).IsError());
            ASSERT_FALSE(record.SetFieldData(keys.city, value).IsError());
            ASSERT_FALSE(record.Commit().IsError());
        }
    }
    // Reads the cities in the order of keys.records, whatever the found set looks like. A record
    // that a test creates without adding its key there does not appear in the result.
    std::vector<unistring> Cities() const {
        std::vector<unistring> cities;
        for (const auto& key : keys.records) {
            DBData value;
            EXPECT_FALSE(DBRecord(*fileUser, keys.table, key).GetFieldData(keys.city, value).IsError());
            cities.push_back(value.GetAsText());
        }
        return cities;
    }
    std::unique_ptr<DBCalcFormula> Formula(const unistring& text) const { return Formula(text, keys.occurrence); }
    // The context is the table occurrence the formula is read in. A test can pass another one to
    // see the formula refused, while the shorter form uses the fixture's own.
    std::unique_ptr<DBCalcFormula> Formula(const unistring& text, const KTAbstractKey& context) const {
        auto formula = std::make_unique<DBCalcFormula>();
        EXPECT_FALSE(formula->Set(DBCalcScan("en", &fileUser->GetTableAliasCatalog()), text, context, 0).IsError());
        return formula;
    }

    ReplacingWindow* window{nullptr};
};

// One choice in the dialog and the cities it should leave, in the order of keys.records. Values
// the action does not use are filled with an empty text or 1.
struct ReplaceCase {
    const char* name;
    int32_t action;
    const char16_t* serialStart;
    int32_t increment;
    const char16_t* formula;
    std::vector<unistring> expected;
};

TEST_F(ReplaceRecordsTest, EachChoiceWritesEveryRecordOfTheFoundSetAndOutlastsReopening) {
    // The serial case steps only the digits inside the text and keeps their width and
    // surroundings: C-098x plus 2 gives C-100x, then C-102x.
    const ReplaceCase cases[] = {
        {"current contents", ReplaceSettings::kCurrentContents, u"", 1, u"", {u"Brisa", u"Brisa", u"Brisa"}},
        {"serial numbers", ReplaceSettings::kSerialNumbers, u"C-098x", 2, u"", {u"C-098x", u"C-100x", u"C-102x"}},
        {"calculated result", ReplaceSettings::kCalculatedResult, u"", 1, u"Upper ( ${First Name} ) & \"!\"",
         {u"ADA!", u"BRUNO!", u"CHIARA!"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file, so each round starts by putting back the three cities the last
        // one overwrote.
        SetCities({u"Arden", u"Brisa", u"Cove"});
        // Starting from the middle record shows that rows both before and after the current one
        // are written, and that the current contents are Brisa and not the first row's.
        Enter(*window, 2, keys.city);
        window->answer = [&](ReplaceSettings& settings) {
            settings.SetReplaceAction(c.action);
            settings.SetSerialStartValue(c.serialStart);
            settings.SetSerialIncrementAmount(c.increment);
            // The settings take over the formula, so a new one is built for each answer.
            if (c.action == ReplaceSettings::kCalculatedResult) settings.AdoptCalcFormula(Formula(c.formula));
        };
        EXPECT_FALSE(window->ReplaceRecords().IsError());
        EXPECT_EQ(window->shownValue, u"Brisa");
        EXPECT_EQ(Cities(), c.expected);
        EXPECT_EQ(window->GetCursor()->GetRowOffset(), 2u) << "the current record stays";
    }
    DBError error;
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
    fileUser = OpenContactsFile(session, path);
    ASSERT_TRUE(fileUser);
    // Only the last round's results are left in the file, so these are the calculated ones.
    EXPECT_EQ(Cities(), (std::vector<unistring>{u"ADA!", u"BRUNO!", u"CHIARA!"}));
}

// A record deleted since the find is passed over by every choice: a formula
// that cannot be worked out for it stops nothing, and the records of the set
// around it are written.
TEST_F(ReplaceRecordsTest, ARecordDeletedSinceTheFindIsPassedOver) {
    // For Ada the formula gives ADA joined with 3 / 3, which is ADA1. For the blank record it
    // would be 0 / 0, an error that would end the run if the deleted record were not passed over.
    const ReplaceCase cases[] = {
        {"current contents", ReplaceSettings::kCurrentContents, u"", 1, u"", {u"Arden", u"Arden", u"Arden"}},
        {"serial numbers", ReplaceSettings::kSerialNumbers, u"7", 1, u"", {u"7", u"8", u"9"}},
        // Its empty name leaves nothing to divide by.
        {"calculated result", ReplaceSettings::kCalculatedResult, u"", 1,
         u"Upper ( ${First Name} ) & Length ( ${First Name} ) / Length ( ${First Name} )",
         {u"ADA1", u"BRUNO1", u"CHIARA1"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetCities({u"Arden", u"Brisa", u"Cove"});
        // A record found with the others, then deleted behind the window's back.
        DBRecord gone(*fileUser, keys.table);
        ASSERT_FALSE(gone.Commit().IsError());
        // The window has to find the records again to take in the new one. Each round counts four
        // and not more, because the record added by the round before was deleted.
        ASSERT_FALSE(window->ShowAllRecords().IsError());
        ASSERT_EQ(window->GetRowSet()->GetRowCount(), keys.records.size() + 1);
        Enter(*window, 1, keys.city);
        // Deleting through a DBRecord instead of the window leaves the key in the window's found
        // set, which is the state under test.
        ASSERT_FALSE(DBRecord(*fileUser, keys.table, gone.GetKey()).Delete().IsError());
        window->answer = [&](ReplaceSettings& settings) {
            settings.SetReplaceAction(c.action);
            settings.SetSerialStartValue(c.serialStart);
            settings.SetSerialIncrementAmount(c.increment);
            if (c.action == ReplaceSettings::kCalculatedResult) settings.AdoptCalcFormula(Formula(c.formula));
        };
        EXPECT_FALSE(window->ReplaceRecords().IsError());
        EXPECT_EQ(Cities(), c.expected);
        // Writing to the row must not bring the deleted record back.
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, gone.GetKey()).Exists());
    }
}

TEST_F(ReplaceRecordsTest, WhatIsTypedIsKeptFirstAndIsWhatReplacesTheOthers) {
    SetCities({u"Arden", u"Brisa", u"Cove"});
    Enter(*window, 3, keys.city);
    // The text is not committed here, so ReplaceRecords has to commit it itself before it takes
    // the current contents. Otherwise Cove would be spread over the records instead.
    ASSERT_FALSE(window->GetActiveObject()->SetText(u"Dunmore").IsError());
    window->answer = [](ReplaceSettings& settings) { settings.SetReplaceAction(ReplaceSettings::kCurrentContents); };
    EXPECT_FALSE(window->ReplaceRecords().IsError());
    EXPECT_EQ(Cities(), (std::vector<unistring>{u"Dunmore", u"Dunmore", u"Dunmore"}));
}

TEST_F(ReplaceRecordsTest, ARecordAnotherWindowIsChangingIsSkippedAndCounted) {
    SetCities({u"Arden", u"Brisa", u"Cove"});
    ReplacingWindow* other = Open();
    ASSERT_NE(other, nullptr);
    Enter(*other, 2, keys.city);
    // Changing the text, without committing it, is what makes the other window hold the second
    // record during the replace.
    ASSERT_FALSE(other->GetActiveObject()->SetText(u"Typed").IsError());
    Enter(*window, 1, keys.city);
    window->answer = [](ReplaceSettings& settings) { settings.SetReplaceAction(ReplaceSettings::kCurrentContents); };

    const DBError result = window->ReplaceRecords();
    EXPECT_EQ(result.GetError(), DataEntryView::kRecordsLocked);
    const auto counts = ErrorCount::Retrieve(result);
    ASSERT_TRUE(counts);
    // With this error the first count is the records skipped and the second the size of the found
    // set. When a run is stopped, the first count is the records written instead.
    EXPECT_EQ(counts->GetCount(), 1);
    EXPECT_EQ(counts->GetCount2(), 3);
    EXPECT_EQ(Cities(), (std::vector<unistring>{u"Arden", u"Brisa", u"Arden"}));
    // The other window's change is still its own to keep.
    ASSERT_FALSE(other->CommitRecord().IsError());
    EXPECT_EQ(Cities()[1], u"Typed");
}

// A new value that fails the field's rules that hold always leaves its
// record as it was, the others are replaced, and the run says how many were
// left; rules checked during data entry only let every value in.
TEST_F(ReplaceRecordsTest, ARecordWhoseNewValueFailsTheRulesIsLeftAndCounted) {
    for (const bool always : {true, false}) {
        SCOPED_TRACE(always ? "always" : "during data entry");
        // With xyz added, Ay and Co become five characters long and just fit, while Brisa becomes
        // eight and fails. All three also fit as they stand, so they can be written in the second
        // round, when the limit from the first is already on the field.
        SetCities({u"Ay", u"Brisa", u"Co"});
        DBField city(*fileUser->GetFieldCatalog(keys.table), keys.city);
        ASSERT_FALSE(city.SetValidMaxDataLength(5).IsError());
        // The options are set in full each round, so the second round drops the flag that makes
        // the rules hold always and keeps the limit itself.
        ASSERT_FALSE(city.SetValidationOptions(DBField::kValidMaxLength | DBField::kValidAllowOverride |
                                               (always ? uint32_t{DBField::kValidAlways} : 0u))
                         .IsError());
        Enter(*window, 1, keys.city);
        window->answer = [this](ReplaceSettings& settings) {
            settings.SetReplaceAction(ReplaceSettings::kCalculatedResult);
            settings.AdoptCalcFormula(Formula(u"City & \"xyz\""));
        };
        const DBError result = window->ReplaceRecords();
        if (always) {
            EXPECT_EQ(result.GetError(), DataEntryView::kRecordsNotValid);
            const auto counts = ErrorCount::Retrieve(result);
            ASSERT_TRUE(counts);
            EXPECT_EQ(counts->GetCount(), 1);
            EXPECT_EQ(counts->GetCount2(), 3);
            EXPECT_EQ(Cities(), (std::vector<unistring>{u"Ayxyz", u"Brisa", u"Coxyz"}));
        } else {
            EXPECT_FALSE(result.IsError());
            EXPECT_EQ(Cities(), (std::vector<unistring>{u"Ayxyz", u"Brisaxyz", u"Coxyz"}));
        }
        // Leaves the field before the next round writes the cities and the rules again.
        ASSERT_FALSE(window->Abort().IsError());
    }
}

TEST_F(ReplaceRecordsTest, AnAbortKeepsTheRecordsAlreadyWritten) {
    SetCities({u"Arden", u"Brisa", u"Cove"});
    Enter(*window, 1, keys.city);
    window->answer = [](ReplaceSettings& settings) {
        settings.SetReplaceAction(ReplaceSettings::kSerialNumbers);
        settings.SetSerialStartValue(u"7");
        settings.SetSerialIncrementAmount(1);
    };
    StoppingHandler handler;
    // The handler agrees twice and refuses the third time, so 7 and 8 are written and Cove stays.
    handler.stopAt = 3;
    TaskHandler::SetDefault(&handler);
    const DBError result = window->ReplaceRecords();
    // The default handler is shared and points at a local object, so it is taken back right after
    // the run. Doing it before the checks matters, since a failed ASSERT returns from the test at
    // once.
    TaskHandler::SetDefault(nullptr);
    EXPECT_EQ(result.GetError(), DataEntryView::kReplaceStopped);
    const auto counts = ErrorCount::Retrieve(result);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount(), 2);
    EXPECT_EQ(counts->GetCount2(), 3);
    EXPECT_EQ(Cities(), (std::vector<unistring>{u"7", u"8", u"Cove"}));
}

/// A found set of a few hundred contacts, each with a stored calculation
/// that follows its city, for runs that take several batches.
class ReplaceBatchesTest : public ReplaceRecordsTest {
protected:
    // The total with the fixture's own records included, so SetUp adds only the difference.
    static constexpr int kContacts = 300;
    // Builds on the base's open window, then adds the calculation, the records and the cities, and
    // ends with the first record's city entered and the formula ready. A test only has to call
    // ReplaceRecords.
    void SetUp() override {
        ReplaceRecordsTest::SetUp();
        DBFieldCatalog& fields = *fileUser->GetFieldCatalog(keys.table);
        ASSERT_FALSE(fields.CreateField(u"Shout", DBField::kDataText, shout, DBField::kFieldTypeCalculation)
                         .IsError());
        ASSERT_FALSE(DBField(fields, shout)
                         .SetCalculation(DBField::kCalcFormula, keys.occurrence, u"Upper ( City )", 0, "en")
                         .IsError());
        // One transaction spans the creation of the records and the writing of their cities. The
        // commits of single records happen inside it, and it is committed before the window looks
        // for them.
        KTTransaction transaction(*fileUser->GetMainFile());
        for (int i = static_cast<int>(keys.records.size()); i < kContacts; ++i) {
            // The name carries the record's index, so p150 is the record at keys.records[150]. The
            // formula and the limits in the tests depend on this.
            DBRecord record(*fileUser, keys.table);
            DBData value;
            ASSERT_FALSE(value.SetAsText(unistring(u"p") + unistring::FromNumber(i)).IsError());
            ASSERT_FALSE(record.SetFieldData(keys.firstName, value).IsError());
            ASSERT_FALSE(record.Commit().IsError());
            // Adding the key lets SetCities and CheckReplacedPrefix reach the new record by its
            // index.
            keys.records.push_back(record.GetKey());
        }
        std::vector<unistring> cities;
        for (int i = 0; i < kContacts; ++i) cities.push_back(unistring(u"c") + unistring::FromNumber(i));
        SetCities(cities);
        ASSERT_FALSE(transaction.Commit().IsError());
        // The window was opened when the file had three records, so it has to find all 300 before
        // the replace.
        ASSERT_FALSE(window->ShowAllRecords().IsError());
        Enter(*window, 1, keys.city);
        window->answer = [this](ReplaceSettings& settings) {
            settings.SetReplaceAction(ReplaceSettings::kCalculatedResult);
            // The comparison gives 1 for other names, so c7 becomes c7!1. For p150 it gives 0, and
            // the division fails there and nowhere else.
            settings.AdoptCalcFormula(Formula(u"City & \"!\" & 1 / ( First Name <> \"p150\" )"));
        };
    }
    /// How many records, from the first, were replaced; every one of them
    /// and none after must hold a whole record: its city and the stored
    /// result that follows it.
    int CheckReplacedPrefix() {
        int replaced = 0;
        for (int i = 0; i < kContacts; ++i) {
            DBRecord record(*fileUser, keys.table, keys.records[i]);
            DBData city, upper;
            EXPECT_FALSE(record.GetFieldData(keys.city, city).IsError());
            // Reads the calculation's value as stored in the main file, to show that it was
            // written together with the city it follows.
            EXPECT_FALSE(DBRecord::ReadValue(*fileUser->GetMainFile(), keys.table, keys.records[i], shout, 1,
                                             DBData::kTypeText, upper)
                             .IsError());
            const unistring before = unistring(u"c") + unistring::FromNumber(i);
            const bool changed = city.GetAsText() == before + u"!1";
            EXPECT_TRUE(changed || city.GetAsText() == before) << i;
            // The count equals the index only while the replaced records run without a gap from
            // the first. If 0, 1 and 3 were replaced, the count would be 2 at index 3 and the
            // check would fail.
            if (changed) { EXPECT_EQ(i, replaced++) << "replaced after one that was not"; }
            unistring expected = city.GetAsText();
            // The letter c is the only one in these cities, so raising it is all that Upper
            // changes: c7!1 gives C7!1. The same check therefore holds for replaced and untouched
            // records.
            for (char16_t& c : expected) c = c == u'c' ? u'C' : c;
            EXPECT_EQ(upper.GetAsText(), expected) << i;
        }
        return replaced;
    }
    KTSerialKey<9> shout;
};

TEST_F(ReplaceBatchesTest, ACancelledReplaceKeepsWholeBatchesAndSaysHowMany) {
    StoppingHandler handler;
    // Three requests are granted and the fourth is refused.
    handler.stopAt = 4;
    TaskHandler::SetDefault(&handler);
    const DBError result = window->ReplaceRecords();
    TaskHandler::SetDefault(nullptr);
    // The stop has to come before the run reaches p150, or the error would be kReplaceIncomplete.
    EXPECT_EQ(result.GetError(), DataEntryView::kReplaceStopped);
    const auto counts = ErrorCount::Retrieve(result);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount2(), kContacts);
    const int replaced = CheckReplacedPrefix();
    EXPECT_EQ(counts->GetCount(), replaced);
    // Three batches went through, and they were of more than one record.
    EXPECT_GT(replaced, 3);
    EXPECT_LT(replaced, kContacts);
}

TEST_F(ReplaceBatchesTest, AFailingBatchRollsBackItselfOnlyAndSaysHowFarTheRunCame) {
    const DBError result = window->ReplaceRecords();
    EXPECT_EQ(result.GetError(), DataEntryView::kReplaceIncomplete);
    // The main error says that the run did not finish, and the extended one carries the cause.
    EXPECT_EQ(result.GetExtendedError(), kCalcError);
    const auto counts = ErrorCount::Retrieve(result);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount2(), kContacts);
    const int replaced = CheckReplacedPrefix();
    EXPECT_EQ(counts->GetCount(), replaced);
    // The batches before the failing record's were kept, its own was not.
    EXPECT_GT(replaced, 0);
    // Indexes 0 to 149 come before the failing record, so at most 150 can have been replaced.
    EXPECT_LE(replaced, 150);
    // The batch that failed starts at index replaced and must reach 150. With at most 64 records
    // in it, it starts at 87 or later: 87 + 64 is 151, while 86 + 64 is only 150.
    EXPECT_GT(replaced + 64, 150);
}

TEST_F(ReplaceRecordsTest, RefusalsChangeNothing) {
    SetCities({u"Arden", u"Brisa", u"Cove"});
    const std::vector<unistring> before = Cities();
    Enter(*window, 1, keys.city);
    // Three starts that cannot be counted on from: an empty text, one without a digit, and one of
    // nineteen digits. Each is refused with an error that names the field.
    for (const char16_t* start : {u"", u"no digits", u"1234567890123456789"}) {
        SCOPED_TRACE(unistring(start).ToUTF8());
        window->answer = [&](ReplaceSettings& settings) {
            settings.SetReplaceAction(ReplaceSettings::kSerialNumbers);
            settings.SetSerialStartValue(start);
        };
        const DBError result = window->ReplaceRecords();
        EXPECT_EQ(result.GetError(), 510);
        const DBFieldError* field = DBFieldError::Retrieve(result);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetFieldName(), u"City");
        EXPECT_EQ(Cities(), before);
        // The field is entered again after each refusal, because a replace needs a field being
        // edited and the next one should fail for its own reason.
        Enter(*window, 1, keys.city);
    }
    // A formula read in no occurrence of the found set's table would read other records.
    window->answer = [&](ReplaceSettings& settings) {
        settings.SetReplaceAction(ReplaceSettings::kCalculatedResult);
        // KUnknown as the context leaves the formula without an occurrence to be read in, although
        // its text names the right field.
        settings.AdoptCalcFormula(Formula(u"Upper ( Contacts::City )", KUnknown));
    };
    EXPECT_EQ(window->ReplaceRecords().GetError(), DBError::kInvalidRequest);
    EXPECT_EQ(Cities(), before);
    Enter(*window, 1, keys.city);
    // With no function set, the only thing the question returns is the cancel.
    window->answer = nullptr;
    window->cancel = true;
    EXPECT_EQ(window->ReplaceRecords().GetError(), DBError::kUserCancel);
    EXPECT_EQ(Cities(), before);
    // Taken back so that the last refusal cannot come from the user cancelling.
    window->cancel = false;
    // Without a field being edited there is nothing to replace.
    ASSERT_FALSE(window->CommitRecord().IsError());
    EXPECT_EQ(window->ReplaceRecords().GetError(), DBError::kInvalidRequest);
    // The command follows the same condition as ReplaceRecords: off while no field is being
    // edited, and on again once one is entered.
    EXPECT_FALSE(window->IsCommandEnabled(50190, true));
    Enter(*window, 1, keys.city);
    EXPECT_TRUE(window->IsCommandEnabled(50190, true));
}

} // namespace
