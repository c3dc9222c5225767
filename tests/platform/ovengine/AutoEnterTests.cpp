// What a field enters by itself lands in the stored record on every road a
// user takes: New Record, Duplicate Record, typing in a form or a table
// view, an import that performs the options (and none for one that does
// not). Serial numbers survive the program being killed between records;
// looked-up values follow the match field; a field whose changes are
// prohibited refuses the user's typing but not a script.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBAutoEnter.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/CursorFieldData.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace OVTest;

/// The fields the tests give entry options, by name.
struct EntryFields {
    KTSerialKey<9> serial;   // text, a serial number on creation from "INV0099"
    KTSerialKey<9> company;  // text, the constant "ACME"
    KTSerialKey<9> created;  // date, the creation date
    KTSerialKey<9> modifier; // text, the user name of the last change
    KTSerialKey<9> changed;  // timestamp, the time of the last change
    KTSerialKey<9> shout;    // text, calculated: Upper ( City )
    KTSerialKey<9> region;   // text, the value of the record last visited
    KTSerialKey<9> ticket;   // number, a serial number on commit from 10 by 5
};

unistring Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DBData today;
    today.SetAsDate(DBData::DateToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    return today.GetAsText();
}

/// An import whose user maps the columns by the names in the first row and
/// chooses whether the auto-enter options are performed.
class AutoEnterImport : public OVImportManager {
public:
    AutoEnterImport(OVWindowModel& window, bool autoEnter) : OVImportManager(window), mAutoEnter(autoEnter) {}
    DBError RunMappingDialog() override {
        GetTranslator()->SetFirstRowIsData(false);
        GetOptions().SetFlag(OVImportOptions::kAutoEnter, mAutoEnter);
        return ReorderByNameMatching();
    }

private:
    bool mAutoEnter;
};

class AutoEnterTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        session.SetSessionName(u"Tester");
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
        ASSERT_NE(fields, nullptr);
        const auto make = [&](const char16_t* name, int32_t dataType, KTSerialKey<9>& key) {
            ASSERT_FALSE(fields->CreateField(name, dataType, key).IsError());
        };
        make(u"Serial", DBField::kDataText, entry.serial);
        make(u"Company", DBField::kDataText, entry.company);
        make(u"Created", DBField::kDataDate, entry.created);
        make(u"Modifier", DBField::kDataText, entry.modifier);
        make(u"Changed", DBField::kDataTimestamp, entry.changed);
        make(u"Shout", DBField::kDataText, entry.shout);
        make(u"Region", DBField::kDataText, entry.region);
        make(u"Ticket", DBField::kDataNumber, entry.ticket);
        // The first contact is the one a new record's window was on, before any option was set.
        DBRecord ada(*fileUser, keys.table, keys.records[0]);
        ASSERT_FALSE(ada.SetFieldData(entry.region, Text(u"North")).IsError());
        ASSERT_FALSE(ada.SetFieldData(keys.city, Text(u"Oslo")).IsError());
        ASSERT_FALSE(ada.Commit().IsError());

        DBField serial(*fields, entry.serial);
        ASSERT_FALSE(serial.SetOptions(DBField::kOptionSerialOnCreate).IsError());
        ASSERT_FALSE(serial.SetNextSerialValue(u"INV0099").IsError());
        DBField company(*fields, entry.company);
        ASSERT_FALSE(company.SetOptions(DBField::kOptionEntryConstant).IsError());
        ASSERT_FALSE(company.SetEntryConstant(u"ACME").IsError());
        SetVariable(*fields, entry.created, 0);
        SetVariable(*fields, entry.modifier, 8);
        SetVariable(*fields, entry.changed, 7);
        DBField shout(*fields, entry.shout);
        ASSERT_FALSE(
            shout.SetCalculation(DBField::kCalcAutoEnter, keys.occurrence, u"Upper ( City )", 0, "en")
                .IsError());
        ASSERT_FALSE(shout.SetOptions(DBField::kOptionEntryCalc).IsError());
        ASSERT_FALSE(DBField(*fields, entry.region).SetOptions(DBField::kOptionPreviousValue).IsError());
        DBField ticket(*fields, entry.ticket);
        ASSERT_FALSE(ticket.SetOptions(DBField::kOptionSerialOnCommit).IsError());
        ASSERT_FALSE(ticket.SetNextSerialValue(u"10").IsError());
        ASSERT_FALSE(ticket.SetSerialIncrement(5).IsError());

        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    static DBData Text(const unistring& text) {
        DBData value;
        EXPECT_FALSE(value.SetAsText(text).IsError());
        return value;
    }
    void SetVariable(DBFieldCatalog& fields, const KTSerialKey<9>& key, int32_t variable) {
        DBField field(fields, key);
        ASSERT_FALSE(field.SetOptions(DBField::kOptionEntryVariable).IsError());
        ASSERT_FALSE(field.SetEntryVariable(variable).IsError());
    }
    KTSerialKey<9> FieldObject(const KTAbstractKey& field) const {
        return FieldObjectOf(*window->GetLayout(), field);
    }
    DBError Type(const KTAbstractKey& field, const unistring& text) {
        if (DBError error = window->GotoObject(FieldObject(field)); error.IsError()) return error;
        if (DBError error = window->GetActiveObject()->SetText(text); error.IsError()) return error;
        return window->CommitRecord();
    }
    unistring Value(const KTAbstractKey& record, const KTAbstractKey& field) const {
        DBData value;
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, record).GetFieldData(field, value).IsError());
        return value.GetAsText();
    }
    KTSerialKey<9> Current() const { return window->GetCursor()->GetRowKey(); }
    KTSerialKey<9> Import(const std::string& bytes, bool autoEnter) {
        const std::string path = folder.Append("people.csv");
        std::ofstream(path, std::ios::binary) << bytes;
        AutoEnterImport importer(*window, autoEnter);
        EXPECT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), false, false).IsError());
        EXPECT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
        EXPECT_EQ(importer.GetRecordsImported(), 1);
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        return all->GetRowKey(all->GetRowCount());
    }
    /// The test's file made anew under another name.
    void Restart(const std::string& name) {
        DBError error;
        window = nullptr;
        ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
        fileUser = nullptr;
        keys = ContactsFile{};
        path = UniversalPath::FromPlatform(folder.Append(name + ".ovp12"));
        SetUp();
    }

    OVWindowModel* window{nullptr};
    EntryFields entry;
};

TEST_F(AutoEnterTest, EveryRoadStoresWhatTheFieldsEnter) {
    enum Road { kNewRecord, kDuplicate, kFormTyping, kTableView, kImport, kImportWithout };
    const unistring today = Today();
    struct Case {
        const char* name;
        Road road;
        // Serial, Company, Created, Shout, Region, Ticket as stored; Modifier
        // and Changed are checked to be the user's and today's when `modified`.
        std::vector<unistring> values;
        bool modified;
    };
    const Case cases[] = {
        // The window was on the first contact: its region is the last visited one.
        {"new record", kNewRecord, {u"INV0099", u"ACME", today, u"", u"North", u"10"}, true},
        // A copy of a record that took the first numbers keeps its values and takes new numbers.
        {"duplicate", kDuplicate, {u"INV0100", u"Globex", today, u"LIMA", u"North", u"15"}, true},
        // A record made before the options: only what a change enters.
        {"typing in a form", kFormTyping, {u"", u"", u"", u"ROME", u"", u"10"}, true},
        {"typing in a table view", kTableView, {u"INV0099", u"ACME", today, u"LIMA", u"North", u"10"}, true},
        // No record was visited before an imported one.
        {"import performing the options", kImport, {u"INV0099", u"ACME", today, u"KYIV", u"", u"10"}, true},
        {"import without them", kImportWithout, {u"", u"", u"", u"", u"", u""}, false},
    };
    const std::vector<KTSerialKey<9>> checked{entry.serial, entry.company, entry.created,
                                              entry.shout,  entry.region,  entry.ticket};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(c.name);
        KTSerialKey<9> record;
        switch (c.road) {
        case kNewRecord:
            ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
            record = Current();
            break;
        case kDuplicate:
            ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
            ASSERT_FALSE(Type(keys.city, u"Lima").IsError());
            ASSERT_FALSE(Type(keys.firstName, u"Dora").IsError());
            ASSERT_FALSE(
                window->SetCurrentFieldData(DBFieldSpec(keys.occurrence, entry.company), Text(u"Globex"))
                    .IsError());
            ASSERT_FALSE(
                window->SetCurrentFieldData(DBFieldSpec(keys.occurrence, entry.region), Text(u"North"))
                    .IsError());
            ASSERT_FALSE(window->CreateRow(false, true, false, true).IsError());
            record = Current();
            EXPECT_EQ(Value(record, keys.firstName), u"Dora");
            break;
        case kFormTyping:
            ASSERT_FALSE(window->SelectRow(2).IsError());
            ASSERT_FALSE(Type(keys.city, u"Rome").IsError());
            record = keys.records[1];
            break;
        case kTableView:
            ASSERT_FALSE(window->SetViewStyle(DataEntryView::kTableView).IsError());
            ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
            record = Current();
            // Shown at once, before anything is typed or committed.
            EXPECT_EQ(Value(record, entry.serial), u"INV0099");
            ASSERT_FALSE(Type(keys.city, u"Lima").IsError());
            break;
        case kImport:
        case kImportWithout:
            record = Import("First Name,City\nIvo,Kyiv\n", c.road == kImport);
            EXPECT_EQ(Value(record, keys.city), u"Kyiv");
            break;
        }
        for (size_t i = 0; i < checked.size(); ++i)
            EXPECT_EQ(Value(record, checked[i]), c.values[i]) << "field " << i;
        EXPECT_EQ(Value(record, entry.modifier), c.modified ? u"Tester" : u"");
        EXPECT_EQ(Value(record, entry.changed).starts_with(today), c.modified)
            << Value(record, entry.changed).ToUTF8();
    }
}

TEST_F(AutoEnterTest, TheNextSerialValuesGoOnFromTheLastOneTaken) {
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    EXPECT_EQ(DBField(*fields, entry.serial).GetNextSerialValue(), u"INV0102");
    EXPECT_EQ(DBField(*fields, entry.ticket).GetNextSerialValue(), u"25");
    EXPECT_EQ(Value(Current(), entry.ticket), u"20");
    // Committing again takes no second number.
    ASSERT_FALSE(Type(keys.city, u"Bern").IsError());
    EXPECT_EQ(Value(Current(), entry.ticket), u"20");
    EXPECT_EQ(Value(Current(), entry.serial), u"INV0101");
}

// Taking a serial number writes the field's next value, not its definition:
// what the file keeps read of its definitions stays for the next record.
TEST_F(AutoEnterTest, TakingASerialKeepsTheDefinitionsRead) {
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    const auto entering = fileUser->GetEntryFields(keys.table);
    const uint64_t stamp = fileUser->GetDefinitionStamp();
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    EXPECT_EQ(fileUser->GetDefinitionStamp(), stamp);
    EXPECT_EQ(fileUser->GetEntryFields(keys.table), entering);
    EXPECT_EQ(Value(Current(), entry.serial), u"INV0102");
    EXPECT_EQ(DBField(*fileUser->GetFieldCatalog(keys.table), entry.serial).GetNextSerialValue(), u"INV0103");
}

TEST(AutoEnterSerials, TheNextValueCountsUpTheLastDigits) {
    const struct {
        const char16_t* value;
        int32_t increment;
        const char16_t* next;
    } cases[] = {
        {u"INV0099", 1, u"INV0100"},
        {u"9", 1, u"10"},
        {u"1", 5, u"6"},
        {u"A-99-X", 2, u"A-101-X"},
        {u"A", 1, u"A1"},
        {u"7", 0, u"8"},
        {u"5", -3, u"6"},
        {u"99999999999999999999", 1, u"100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBAutoEnter::NextSerialValue(c.value, c.increment), c.next) << unistring(c.value).ToUTF8();
}

// The user may not change a prohibited field; a script still may.
TEST_F(AutoEnterTest, AProhibitedFieldRefusesTheUserButNotAScript) {
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    ASSERT_FALSE(DBField(*fields, keys.city).SetOptions(DBField::kOptionProhibitModify).IsError());
    ASSERT_FALSE(window->GotoObject(FieldObject(keys.city)).IsError());
    ActiveObjectBase& active = *window->GetActiveObject();
    EXPECT_EQ(active.SetText(u"Paris").GetError(), DBError::kFieldNotModifiable);
    // The user has been told: what follows in the same entry is refused silently.
    EXPECT_EQ(active.InsertData(u"Paris").GetError(), DBError::kUserCancel);
    EXPECT_EQ(active.DeleteSelection().GetError(), DBError::kUserCancel);
    EXPECT_FALSE(active.IsDirty());
    // A script's Set Field goes in, also into the field the user is in.
    const DBFieldSpec city(keys.occurrence, keys.city);
    ASSERT_FALSE(SetCursorFieldData(*window, *window->GetCursor(), city, Text(u"Paris"), nullptr).IsError());
    ASSERT_FALSE(window->CommitRecord().IsError());
    EXPECT_EQ(Value(keys.records[0], keys.city), u"Paris");
    EXPECT_EQ(Value(keys.records[0], entry.shout), u"PARIS");
    ASSERT_FALSE(window->SetCurrentFieldData(city, Text(u"Lyon")).IsError());
    EXPECT_EQ(Value(keys.records[0], keys.city), u"Lyon");
}

// Duplicate Record makes no copy that fails a unique rule held always with
// no override; one whose rule may be overridden, or whose unique field takes
// a new serial number, is made.
TEST_F(AutoEnterTest, ADuplicateMeetsTheUniqueRulesThatHoldAlways) {
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    const struct {
        const char* name;
        KTSerialKey<9> field;
        uint32_t rules;
        bool copied;
    } cases[] = {
        {"unique city, no override", keys.city,
         DBField::kValidUnique | DBField::kValidAlways | DBField::kValidAllowOverride, false},
        {"unique city, override allowed", keys.city, DBField::kValidUnique | DBField::kValidAlways, true},
        {"unique during data entry only", keys.city, DBField::kValidUnique | DBField::kValidAllowOverride,
         true},
        {"unique serial, a new number", entry.serial,
         DBField::kValidUnique | DBField::kValidAlways | DBField::kValidAllowOverride, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(c.name);
        fields = fileUser->GetFieldCatalog(keys.table);
        ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
        ASSERT_FALSE(Type(keys.city, u"Lima").IsError());
        ASSERT_FALSE(DBField(*fields, c.field).SetValidationOptions(c.rules).IsError());
        RefCountedObjPtr<DBRowSet> all;
        ASSERT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        const uint64_t before = all->GetRowCount();
        const DBError duplicated = window->CreateRow(false, true, false, true);
        EXPECT_EQ(duplicated.GetError(), c.copied ? 0 : DataEntryView::kCopyNotValid);
        ASSERT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        EXPECT_EQ(all->GetRowCount(), before + (c.copied ? 1 : 0));
    }
}

// A calculation that fails enters an empty value, never a "?".
TEST_F(AutoEnterTest, ACalculationThatFailsEntersNothing) {
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    unistring huge = u"\"xxxxxxxxxx\"";
    for (int i = 0; i < 8; ++i)
        huge = u"Substitute ( " + huge + u" ; \"x\" ; \"xxxxxxxxxx\" )";
    ASSERT_FALSE(DBField(*fields, entry.shout)
                     .SetCalculation(DBField::kCalcAutoEnter, keys.occurrence, huge, 0, "en")
                     .IsError());
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    EXPECT_EQ(Value(Current(), entry.shout), u"");
    EXPECT_EQ(Value(Current(), entry.serial), u"INV0099");
}

// Looked-up values by kind: the related record's value; without one the
// value stays, the nearest lower or higher match gives it, or the constant;
// an empty source value is copied or skipped. A lookup whose table is gone
// leaves the value and lets the match value be stored.
TEST_F(AutoEnterTest, ALookedUpValueFollowsTheMatchFieldByItsKind) {
    KTSerialKey<9> rates, ratesOccurrence, name, rate, looked;
    ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Rates", rates).IsError());
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    ASSERT_FALSE(aliases.CreateTableAlias(u"Rates", rates, ratesOccurrence).IsError());
    DBFieldCatalog* rateFields = fileUser->GetFieldCatalog(rates);
    ASSERT_FALSE(rateFields->CreateField(u"Name", DBField::kDataText, name).IsError());
    ASSERT_FALSE(rateFields->CreateField(u"Rate", DBField::kDataText, rate).IsError());
    for (const auto& [n, r] : {std::pair{u"B", u"bee"}, {u"D", u"dee"}, {u"F", u""}}) {
        DBRecord record(*fileUser, rates);
        ASSERT_FALSE(record.SetFieldData(name, Text(n)).IsError());
        if (*r) {
            ASSERT_FALSE(record.SetFieldData(rate, Text(r)).IsError());
        }
        ASSERT_FALSE(record.Commit().IsError());
    }
    ASSERT_FALSE(aliases.CreateRelationship(keys.occurrence, keys.city, ratesOccurrence, name).IsError());
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    ASSERT_FALSE(fields->CreateField(u"Looked", DBField::kDataText, looked).IsError());
    DBField field(*fields, looked);
    ASSERT_FALSE(field.SetOptions(DBField::kOptionLookup).IsError());
    ASSERT_FALSE(field.SetLookupConstant(u"none").IsError());
    const struct {
        int32_t type;
        uint32_t flags;
        const char16_t* typed;
        const char16_t* stored;
    } cases[] = {
        {DBField::kLookupKeep, 0, u"D", u"dee"},
        {DBField::kLookupKeep, 0, u"C", u"old"},
        {DBField::kLookupNextLower, 0, u"C", u"bee"},
        {DBField::kLookupNextHigher, 0, u"C", u"dee"},
        {DBField::kLookupConstant, 0, u"C", u"none"},
        {DBField::kLookupKeep, 0, u"F", u""},
        {DBField::kLookupKeep, DBField::kLookupSkipEmpty, u"F", u"old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(unistring(c.typed).ToUTF8() + " kind " + std::to_string(c.type));
        DBField::LookupDef lookup;
        lookup.context = keys.occurrence;
        lookup.source = DBFieldSpec(ratesOccurrence, rate);
        lookup.type = c.type;
        lookup.flags = c.flags;
        ASSERT_FALSE(field.SetLookupDef(lookup).IsError());
        ASSERT_FALSE(
            window->SetCurrentFieldData(DBFieldSpec(keys.occurrence, looked), Text(u"old")).IsError());
        ASSERT_FALSE(Type(keys.city, c.typed).IsError());
        EXPECT_EQ(Value(keys.records[0], looked), c.stored);
    }
    // The looked-up field's source goes.
    ASSERT_FALSE(DBField(*rateFields, rate).DeleteField().IsError());
    ASSERT_FALSE(window->SetCurrentFieldData(DBFieldSpec(keys.occurrence, looked), Text(u"old")).IsError());
    EXPECT_FALSE(Type(keys.city, u"D").IsError());
    EXPECT_EQ(Value(keys.records[0], keys.city), u"D");
    EXPECT_EQ(Value(keys.records[0], looked), u"old");
}

// A program killed between two new records never hands one serial number to
// two records, and counts on past every number used when it starts again.
TEST_F(AutoEnterTest, AKilledProgramNeverHandsOutASerialTwice) {
    DBError closed;
    window = nullptr;
    ASSERT_FALSE(session.CloseFileUser(closed, fileUser.get()).IsError());
    fileUser = nullptr;
    for (int round = 0; round < 4; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            EntrySession<ActiveObjectBase> own;
            RefCountedObjPtr<OVFileUser> file = OpenContactsFile(own, path);
            OVWindowModel* made = file ? own.OpenWindow(*file, false, true) : nullptr;
            if (!made || made->GotoLayout(keys.formLayout).IsError()) _exit(2);
            for (int i = 0; i < 100000; ++i) {
                if (made->CreateRow(false, false, false, true).IsError()) _exit(3);
                const char done = 'r';
                if (write(pipeEnds[1], &done, 1) != 1) _exit(4);
            }
            _exit(0);
        }
        close(pipeEnds[1]);
        // Killed at once after some records, most often in the middle of the next one.
        char done = 0;
        for (int i = 0; i < 20 + round * 7; ++i)
            ASSERT_EQ(read(pipeEnds[0], &done, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeEnds[0]);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    fileUser = OpenContactsFile(session, path);
    ASSERT_TRUE(fileUser);
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
    std::set<unistring> serials;
    std::set<int64_t> tickets;
    for (uint64_t offset = 1; offset <= all->GetRowCount(); ++offset) {
        const KTSerialKey<9> record = all->GetRowKey(offset);
        if (std::ranges::find(keys.records, record) != keys.records.end()) continue;
        EXPECT_TRUE(serials.insert(Value(record, entry.serial)).second)
            << Value(record, entry.serial).ToUTF8();
        EXPECT_TRUE(tickets.insert(std::stoll(Value(record, entry.ticket).ToUTF8())).second);
    }
    ASSERT_GE(serials.size(), 4u * 20);
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    const unistring next = DBField(*fields, entry.serial).GetNextSerialValue();
    EXPECT_GT(next, *serials.rbegin());
    EXPECT_EQ(next, DBAutoEnter::NextSerialValue(*serials.rbegin(), 1));
    EXPECT_EQ(std::stoll(DBField(*fields, entry.ticket).GetNextSerialValue().ToUTF8()),
              *tickets.rbegin() + 5);
}

} // namespace
