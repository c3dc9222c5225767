// Which records an account sees: a privilege set's rule per table, kept in
// the file, limits every set the engine builds for its accounts (finds,
// related records) and never the full-access set's.
#include "platform/dbcore/DBSampleFile.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

// The name and the empty password must match what SetUp passes to CreateAccount, or opening the
// file with this login fails.
const DBAuthenticationInfo kClerk{u"Clerk", u""};

/// The sample file with notes related to contacts by name: Person 3 has
/// notes 3, 4 and 5, of which 4 is private. The set "Clerks" of the account
/// "Clerk" sees the contacts younger than 10 and the notes that are not private.
class DBRecordAccessTest : public ::testing::Test {
protected:
    // Everything is set up under the full-access login, in an order that matters: the field
    // "Private" must exist before a note can hold it and before a rule can name it, and the set
    // "Clerks" before the account that is given it. The admin is closed at the end, so each test
    // opens the file under the login it needs.
    void SetUp() override {
        path = UniversalPath::FromPlatform(folder.Append("access.ovk"));
        BuildFile(path, keys);
        RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
        ASSERT_TRUE(admin);
        ASSERT_FALSE(admin->GetTableAliasCatalog()
                         .CreateRelationship(keys.contactsAlias, keys.name, keys.notesAlias, keys.noteText)
                         .IsError());
        ASSERT_FALSE(admin->GetFieldCatalog(keys.notes)->CreateField(u"Private", DBData::kTypeText, privateField)
                         .IsError());
        // The file already has two notes, so these get serials 3, 4 and 5 with the values "",
        // "yes" and "no". The rule Private <> "yes" hides 4 alone; the empty value of note 3
        // passes it.
        for (const char16_t* privacy : {u"", u"yes", u"no"}) AddNote(*admin, u"Person 3", privacy);
        ASSERT_FALSE(admin->GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBPrivileges set(admin->GetPrivilegesCatalog(), clerks);
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
        ASSERT_FALSE(set.SetRecordViewRule(keys.contacts, {keys.contactsAlias, u"Age < 10"}).IsError());
        ASSERT_FALSE(set.SetRecordViewRule(keys.notes, {keys.notesAlias, u"Private <> \"yes\""}).IsError());
        KTSerialKey<9> account;
        ASSERT_FALSE(admin->GetUserAccountCatalog().CreateAccount(u"Clerk", u"", clerks, account).IsError());
        ASSERT_FALSE(session.CloseFileUser(error, admin.get()).IsError());
    }

    // ASSERT needs a function that returns void, so a failed open is only reported here and the
    // test runs on. Checking the returned pointer is what stops it.
    RefCountedObjPtr<DBFileUser> Open(const DBAuthenticationInfo& login) {
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_FALSE(session.OpenFileUser(error, user, path, nullptr, login, 0).IsError()) << error.GetError();
        return user;
    }
    // The note is written under the user passed in, even when that user's rule will hide it
    // afterwards. The serial is read after the commit, once the record is stored.
    uint64_t AddNote(DBFileUser& user, const char16_t* text, const char16_t* privacy) {
        DBRecord note(user, keys.notes);
        DBData data;
        data.SetAsText(text);
        EXPECT_FALSE(note.SetFieldData(keys.noteText, data).IsError());
        data.SetAsText(privacy);
        EXPECT_FALSE(note.SetFieldData(privateField, data).IsError());
        EXPECT_FALSE(note.Commit().IsError());
        return note.GetKey().GetValue();
    }
    // The serials come in the order of the rows, so comparing them checks the order as well as the
    // members. Returning true keeps the walk going to the last row.
    static std::vector<uint64_t> Serials(const DBRowSet& rows) {
        std::vector<uint64_t> serials;
        rows.ForEachRow([&](uint64_t serial) {
            serials.push_back(serial);
            return true;
        });
        return serials;
    }
    // Both ends are included: Range(1, 9) gives the nine serials 1 to 9.
    static std::vector<uint64_t> Range(uint64_t first, uint64_t last) {
        std::vector<uint64_t> serials;
        for (uint64_t serial = first; serial <= last; ++serial) serials.push_back(serial);
        return serials;
    }

    // Members are destroyed in reverse order, so the session goes before the folder that holds its
    // file.
    Testing::TemporaryFolder folder;
    UniversalPath path;
    Keys keys;
    KTSerialKey<9> clerks, privateField;
    DBSession session;
    DBError error;
};

TEST_F(DBRecordAccessTest, FoundSetsHoldOnlyTheRecordsTheAccountMaySee) {
    struct Case {
        const DBAuthenticationInfo* login;
        bool limited;
        // The serials expected from the four finds below, in the order they run.
        std::vector<uint64_t> contacts, notes, findPerson, quickFind;
    };
    // The clerk's find makes the name index first: it still names every record.
    const Case cases[] = {
        {&kClerk, true, Range(1, 9), {1, 2, 3, 5}, Range(1, 9), {1}},
        {&kAdmin, false, Range(1, 50), Range(1, 5), Range(1, 50), {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login->GetAccountName().ToUTF8());
        RefCountedObjPtr<DBFileUser> user = Open(*c.login);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->LimitsRecordView(keys.contacts), c.limited);
        RefCountedObjPtr<DBRowSet> rows;
        ASSERT_FALSE(user->FindAll(keys.contactsAlias, rows).IsError());
        EXPECT_EQ(Serials(*rows), c.contacts);
        ASSERT_FALSE(user->FindAll(keys.notesAlias, rows).IsError());
        EXPECT_EQ(Serials(*rows), c.notes);

        // For the admin the word "Person" meets all 50 contacts, so whatever the clerk's result
        // lacks was taken out by the rule and not by the criterion.
        DBRequestSet find(keys.contactsAlias);
        find.AddRequest({{DBFieldSpec(keys.contactsAlias, keys.name), u"Person", DBRequestSet::kMatchCriterion}});
        ASSERT_FALSE(user->FindRecords(find, rows).IsError());
        EXPECT_EQ(Serials(*rows), c.findPerson);
        ASSERT_FALSE(user->QuickFindRecords(keys.contactsAlias, {DBFieldSpec(keys.contactsAlias, keys.name)},
                                            u"Person 1", rows)
                         .IsError());
        EXPECT_EQ(Serials(*rows), c.quickFind);
        ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    }
    // A find that meets only records the account may not see meets none.
    RefCountedObjPtr<DBFileUser> clerk = Open(kClerk);
    // No contact can be over 20 and under 10, so the rule removes whatever the criterion meets.
    // FindRecords reports that as kNoRecordsMatch, whereas FindAll on a table with every record
    // hidden succeeds with an empty set.
    DBRequestSet older(keys.contactsAlias);
    older.AddRequest({{DBFieldSpec(keys.contactsAlias, keys.age), u">20", DBRequestSet::kMatchCriterion}});
    RefCountedObjPtr<DBRowSet> rows;
    EXPECT_EQ(clerk->FindRecords(older, rows).GetError(), DBError::kNoRecordsMatch);
}

// Visibility depends on the login alone. The flags are handed on from the contact's cursor to the
// cursors of the related set, but 0 and kAccessBrowse give the same notes.
TEST_F(DBRecordAccessTest, RelatedSetsLeaveOutHiddenRecordsWhateverTheCursorsAccessFlags) {
    struct Case {
        const DBAuthenticationInfo* login;
        uint32_t flags;
        std::vector<uint64_t> notes;
    };
    const Case cases[] = {
        {&kClerk, 0, {3, 5}},
        {&kClerk, DBCursor::kAccessBrowse, {3, 5}},
        {&kAdmin, 0, {3, 4, 5}},
        {&kAdmin, DBCursor::kAccessBrowse, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.login->GetAccountName().ToUTF8() << " flags " << c.flags);
        RefCountedObjPtr<DBFileUser> user = Open(*c.login);
        ASSERT_TRUE(user);
        RefCountedObjPtr<DBRowSet> contacts;
        ASSERT_FALSE(user->FindAll(keys.contactsAlias, contacts).IsError());
        // Row 3 is the same contact for both logins, because the clerk's set 1 to 9 and the
        // admin's 1 to 50 both begin with serials 1, 2, 3.
        DBRecordCursor cursor(contacts.get(), 3);
        cursor.SetAccessFlags(c.flags);
        std::unique_ptr<DBRelatedSet> set;
        ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
        EXPECT_EQ(Serials(*set->GetRowSet()), c.notes);
        std::vector<uint64_t> read;
        // Offsets count from 1 and the first invalid cursor marks the end. For the clerk, offset 1
        // is note 3, offset 2 is note 5 and offset 3 is invalid: the hidden note 4 leaves no gap
        // that would end the loop early.
        for (uint64_t offset = 1;; ++offset) {
            RefCountedObjPtr<DBCursor> related = set->MakeCursor(offset);
            if (!related->IsValid()) break;
            EXPECT_EQ(related->GetAccessFlags(), c.flags);
            read.push_back(related->GetRowKey().GetValue());
        }
        EXPECT_EQ(read, c.notes);
        // A hidden record made or changed since shows up only once it may be seen.
        const uint64_t made = AddNote(*user, u"Person 3", u"yes");
        // Setup runs again after each change to the note, so the set checked is built from the
        // records as they now stand.
        ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
        // FindRow gives 0 for a record that is not in the set. The logins are compared by address,
        // which works because the cases point at kClerk and kAdmin themselves.
        EXPECT_EQ(set->GetRowSet()->FindRow(KTSerialKey<9>(made)) != 0, c.login == &kAdmin);
        // The note is opened by its key, not through a set, so the clerk can change it here while
        // the rule still keeps it out of the related set.
        DBRecord note(*user, keys.notes, KTSerialKey<9>(made));
        DBData open;
        open.SetAsText(u"no");
        ASSERT_FALSE(note.SetFieldData(privateField, open).IsError());
        ASSERT_FALSE(note.Commit().IsError());
        ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
        EXPECT_NE(set->GetRowSet()->FindRow(KTSerialKey<9>(made)), 0u);
        // The next case expects just the notes made in SetUp, so the added one has to go before
        // the file is closed.
        ASSERT_FALSE(DBRecord(*user, keys.notes, KTSerialKey<9>(made)).Delete().IsError());
        ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    }
}

TEST_F(DBRecordAccessTest, ARelatedRecordMadeThatTheAccountMayNotSeeStaysOutOfTheSet) {
    // Now the clerks see only private notes, and may make notes from a contact.
    RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
    ASSERT_TRUE(admin);
    // The permission belongs to this direction, from contacts to notes. The later check of
    // CanCreateRelated depends on it.
    ASSERT_FALSE(
        admin->GetTableAliasCatalog().SetCreatesRelated(keys.contactsAlias, keys.notesAlias, true).IsError());
    DBPrivileges set(admin->GetPrivilegesCatalog(), clerks);
    // This replaces the rule SetUp stored for notes and turns it round: of notes 3, 4 and 5 only 4
    // passes now.
    ASSERT_FALSE(set.SetRecordViewRule(keys.notes, {keys.notesAlias, u"Private = \"yes\""}).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, admin.get()).IsError());

    RefCountedObjPtr<DBFileUser> clerk = Open(kClerk);
    ASSERT_TRUE(clerk);
    RefCountedObjPtr<DBRowSet> contacts;
    ASSERT_FALSE(clerk->FindAll(keys.contactsAlias, contacts).IsError());
    DBRecordCursor cursor(contacts.get(), 3);
    std::unique_ptr<DBRelatedSet> set3;
    ASSERT_FALSE(DBRelatedSet::Setup(*clerk, cursor, keys.notesAlias, set3).IsError());
    EXPECT_EQ(Serials(*set3->GetRowSet()), std::vector<uint64_t>{4});
    ASSERT_TRUE(set3->CanCreateRelated());
    KTSerialKey<9> made;
    // Nothing here gives the new note a value for "Private", so Private = "yes" does not hold for
    // it. The record exists, but the set it was made from still shows note 4 alone.
    ASSERT_FALSE(set3->CreateRelated(made).IsError());
    EXPECT_TRUE(DBRecord(*clerk, keys.notes, made).Exists());
    EXPECT_EQ(Serials(*set3->GetRowSet()), std::vector<uint64_t>{4});
}

// The rule on notes goes through three states in turn: the one from SetUp, which refused changes
// must leave in place, then a broken formula, then none at all.
TEST_F(DBRecordAccessTest, RulesAreCheckedWhenSetAndADamagedOneShowsNothing) {
    RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
    ASSERT_TRUE(admin);
    DBPrivilegesCatalog& sets = admin->GetPrivilegesCatalog();
    DBPrivileges set(sets, clerks);
    // This must be the very rule SetUp stored, because every refused change below is followed by a
    // comparison with it.
    const DBPrivileges::RecordViewRule stored{keys.notesAlias, u"Private <> \"yes\""};
    struct Case {
        const char* what;
        KTSerialKey<9> setKey, table;
        DBPrivileges::RecordViewRule rule;
        int32_t error;
    };
    // In each case one thing is wrong and the rest would pass: the first uses a valid rule on the
    // wrong set, and the formula "1" leaves occurrence 99 as the only fault. A wrong set or
    // occurrence gives kInvalidRequest, while a formula that does not compile gives the formula
    // compiler's own error.
    const Case cases[] = {
        {"the full-access set sees everything", DBPrivileges::KFullAccess, keys.notes, stored, DBError::kInvalidRequest},
        {"occurrence of another table", clerks, keys.notes, {keys.contactsAlias, u"Age < 10"}, DBError::kInvalidRequest},
        {"unknown occurrence", clerks, keys.notes, {KTSerialKey<9>(uint64_t{99}), u"1"}, DBError::kInvalidRequest},
        {"not a formula", clerks, keys.notes, {keys.notesAlias, u"Private <> ("}, kCalcOperandExpected},
        {"unknown field", clerks, keys.notes, {keys.notesAlias, u"Secret = 1"}, kCalcFieldMissing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DBPrivileges(sets, c.setKey).SetRecordViewRule(c.table, c.rule).GetError(), c.error) << c.what;
        EXPECT_EQ(set.GetRecordViewRule(keys.notes), stored) << c.what << ": nothing was stored";
    }
    EXPECT_FALSE(DBPrivileges(sets, DBPrivileges::KFullAccess).GetRecordViewRule(keys.notes).Limits());

    // A stored formula that no longer compiles hides every record of its table.
    KTPosition root = admin->GetMainFile()->GetRootPosition();
    // SetRecordViewRule would refuse this text, so it is put straight into the file under the key
    // where the set keeps its formula for notes.
    const char broken[] = "Private <> (";
    KTKey<255> formulaKey(KPrivilegesCatalog);
    // The order of the parts is the path down the key tree: the privileges catalog, its items, the
    // set, its records, the table, and last the formula.
    for (const KTAbstractKey* part : std::initializer_list<const KTAbstractKey*>{&KItems, &clerks, &KRecords, &keys.notes})
        formulaKey.Append(*part);
    formulaKey.Append(KFormula);
    // The length leaves out the closing zero of the array: sizeof is 13, and 12 bytes are stored.
    ASSERT_FALSE(root.Put(formulaKey, broken, sizeof broken - 1).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, admin.get()).IsError());
    RefCountedObjPtr<DBFileUser> clerk = Open(kClerk);
    RefCountedObjPtr<DBRowSet> rows;
    // The find itself succeeds. A rule that cannot be evaluated counts as false for every note, so
    // the set comes back empty and not unfiltered.
    ASSERT_FALSE(clerk->FindAll(keys.notesAlias, rows).IsError());
    EXPECT_TRUE(rows->IsEmpty());
    ASSERT_FALSE(session.CloseFileUser(error, clerk.get()).IsError());

    // An empty formula lets the set see every record again.
    admin = Open(kAdmin);
    // The empty rule is accepted although the one it replaces does not compile, so a damaged rule
    // can be cleared through the ordinary call.
    ASSERT_FALSE(DBPrivileges(admin->GetPrivilegesCatalog(), clerks).SetRecordViewRule(keys.notes, {}).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, admin.get()).IsError());
    clerk = Open(kClerk);
    ASSERT_FALSE(clerk->FindAll(keys.notesAlias, rows).IsError());
    EXPECT_EQ(Serials(*rows), Range(1, 5));
    EXPECT_FALSE(clerk->LimitsRecordView(keys.notes));
}

} // namespace
