// Related records of one record through a relationship: which, in what
// order, kept while alive, and made anew from the parent.
#include "platform/dbcore/DBSampleFile.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

// Every test starts from the same notes. The sample brings notes 1 and 2, and SetUp adds 3 and 5
// and 6 for Person 3 and 4 for Person 5. The serials written into the expectations depend on this
// order, so a note added or moved in SetUp shifts them throughout.
class DBRelatedSetTest : public ::testing::Test {
protected:
    // The relationship pairs a contact's name with a note's text, so a note belongs to a contact
    // when the two texts are equal. A failed assertion here keeps the test body from running.
    void SetUp() override {
        path = UniversalPath::FromPlatform(folder.Append("related.ovk"));
        BuildFile(path, keys);
        ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, kAdmin, 0).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog()
                         .CreateRelationship(keys.contactsAlias, keys.name, keys.notesAlias, keys.noteText)
                         .IsError());
        // Notes of Person 3, made out of order with one of Person 5 between.
        for (const char16_t* text : {u"Person 3", u"Person 5", u"Person 3", u"Person 3"}) AddNote(text);
        // The tests pass offsets in this found set as contacts. For the sample's contacts they use
        // the offset and the record serial alike, as with 3 and 5.
        ASSERT_FALSE(user->FindAll(keys.contactsAlias, contacts).IsError());
    }
    // Gives back the new note's serial, read after Commit. The checks are EXPECT because ASSERT
    // can't be used in a function that returns a value.
    uint64_t AddNote(const char16_t* text) {
        DBRecord note(*user, keys.notes);
        DBData data;
        data.SetAsText(text);
        EXPECT_FALSE(note.SetFieldData(keys.noteText, data).IsError());
        EXPECT_FALSE(note.Commit().IsError());
        return note.GetKey().GetValue();
    }
    // Takes the contact's row offset in contacts, not its serial. The cursor ends with this call,
    // so callers use a set that outlives the cursor it was made from. The set is null if Setup
    // failed, which is why callers assert on it first.
    std::unique_ptr<DBRelatedSet> SetOf(uint64_t contact, const DBRelatedSet::Listing& listing = {}) {
        DBRecordCursor cursor(contacts.get(), contact);
        // CursorsReadTheRelatedFieldAndKeepAccessFlags expects this flag on the cursors that the
        // set makes.
        cursor.SetAccessFlags(DBCursor::kAccessBrowse);
        std::unique_ptr<DBRelatedSet> set;
        EXPECT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, listing).IsError());
        return set;
    }
    // Gives the notes a date field and the dates of Person 3's notes 3, 5
    // and 6: listed by date they come 5, 6, 3.
    void DateTheNotes() {
        // CreateField fills in called, which SetCalled and a date-sorted Listed use. So this must
        // run before either of them.
        ASSERT_FALSE(user->GetFieldCatalog(keys.notes)->CreateField(u"Called", DBData::kTypeDate, called).IsError());
        const std::pair<uint64_t, int> years[] = {{3, 2020}, {5, 2022}, {6, 2021}};
        for (const auto& [note, year] : years) SetCalled(note, year);
    }
    // Each date is 1 March of its year, so the year alone decides the order.
    void SetCalled(uint64_t note, int year) {
        DBRecord record(*user, keys.notes, KTSerialKey<9>(note));
        DBData date;
        date.SetAsDate(DBData::DateToDays(year, 3, 1));
        ASSERT_FALSE(record.SetFieldData(called, date).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    // The false in the sort entry makes the order descending, newest date first. A null filter
    // leaves filterText empty, and then every related record is listed. The context is the notes
    // occurrence, from which a formula can name Called directly.
    DBRelatedSet::Listing Listed(bool byDateDown, const char16_t* filter) const {
        DBRelatedSet::Listing listing;
        if (byDateDown) listing.sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(keys.notesAlias, called), false));
        if (filter) listing.filterText = filter;
        listing.filterContextKey = keys.notesAlias;
        return listing;
    }
    // Keeps the set's own order, so one comparison checks both which records are there and how
    // they are listed.
    static std::vector<uint64_t> Serials(const DBRelatedSet& set) {
        std::vector<uint64_t> serials;
        set.GetRowSet()->ForEachRow([&](uint64_t serial) {
            serials.push_back(serial);
            return true;
        });
        return serials;
    }

    // Members are destroyed in reverse order of declaration. With the folder first, it is removed
    // only after the found set, the user and the session that work on the file in it are gone.
    Testing::TemporaryFolder folder;
    UniversalPath path;
    Keys keys;
    DBSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> user;
    RefCountedObjPtr<DBRowSet> contacts;
    KTSerialKey<9> called;
};

TEST_F(DBRelatedSetTest, HoldsTheMatchingRecordsInCreationOrder) {
    // Notes 1 and 2 are the sample's own; 3, 5 and 6 name Person 3.
    const struct {
        // Contact 1 has no note with its name. That gives an empty set and not an error, so SetOf
        // must still return one.
        uint64_t contact;
        std::vector<uint64_t> notes;
    } cases[] = {{3, {3, 5, 6}}, {5, {4}}, {1, {}}};
    for (const auto& c : cases) {
        auto set = SetOf(c.contact);
        ASSERT_TRUE(set) << c.contact;
        EXPECT_EQ(Serials(*set), c.notes) << c.contact;
        EXPECT_EQ(set->GetRelatedAliasKey(), keys.notesAlias);
    }
}

TEST_F(DBRelatedSetTest, CursorsReadTheRelatedFieldAndKeepAccessFlags) {
    auto set = SetOf(3);
    ASSERT_TRUE(set);
    // Offset 2 of notes 3, 5, 6 is note 5. The second argument is the read-ahead hint, which the
    // cursor hands back unchanged.
    auto cursor = set->MakeCursor(2, -4);
    EXPECT_EQ(cursor->GetRowKey().GetValue(), 5u);
    EXPECT_EQ(cursor->GetAccessFlags(), DBCursor::kAccessBrowse);
    EXPECT_EQ(cursor->GetReadAheadHint(), -4);
    DBData text;
    ASSERT_FALSE(user->GetFieldData(DBFieldSpec(keys.notesAlias, keys.noteText), *cursor, text).IsError());
    EXPECT_EQ(text.GetAsText(), u"Person 3");
    // The set has three rows, so offset 4 lies past the end. A cursor still comes back, but one
    // that is not valid.
    EXPECT_FALSE(set->MakeCursor(4)->IsValid());

    // A related record deleted since reads as missing, never as another's.
    ASSERT_FALSE(DBRecord(*user, keys.notes, KTSerialKey<9>(uint64_t(5))).Delete().IsError());
    // The set was not set up again, so its second row still stands for serial 5. The read fails
    // there and doesn't slide on to note 6.
    EXPECT_EQ(user->GetFieldData(DBFieldSpec(keys.notesAlias, keys.noteText), *cursor, text).GetError(),
              DBError::kDataMissing);
}

TEST_F(DBRelatedSetTest, IsCachedWhileTheSetLives) {
    // This cursor is a different object from the one inside SetOf, so the lookup has to go by the
    // parent record and not by the cursor.
    DBRecordCursor parent(contacts.get(), 3);
    {
        auto set = SetOf(3);
        EXPECT_TRUE(DBRelatedSet::IsCached(parent, keys.notes, KTSerialKey<9>(uint64_t(5))));
        // Note 4 exists but belongs to Person 5, so the set of contact 3 doesn't hold it.
        EXPECT_FALSE(DBRelatedSet::IsCached(parent, keys.notes, KTSerialKey<9>(uint64_t(4))));
        DBRecordCursor other(contacts.get(), 5);
        // Note 5 is held, but under contact 3. No set was made for contact 5.
        EXPECT_FALSE(DBRelatedSet::IsCached(other, keys.notes, KTSerialKey<9>(uint64_t(5))));
    }
    // The inner block has ended and destroyed the set, and its entry must have gone with it.
    EXPECT_FALSE(DBRelatedSet::IsCached(parent, keys.notes, KTSerialKey<9>(uint64_t(5))));
}

TEST_F(DBRelatedSetTest, SettingUpAgainKeepsTheSetUntilItsTableOrMatchValueChanges) {
    DBRecordCursor cursor(contacts.get(), 3);
    std::unique_ptr<DBRelatedSet> set;
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    // The address identifies the set: Setup either leaves the object in the pointer or puts
    // another in its place.
    const DBRelatedSet* first = set.get();
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(set.get(), first);
    // A record of another table changes nothing the set holds.
    DBRecord other(*user, keys.contacts, KTSerialKey<9>(uint64_t(1)));
    DBData text;
    text.SetAsText(u"Someone else");
    // This changes a match field, but in contact 1, which is not the parent of the set.
    ASSERT_FALSE(other.SetFieldData(keys.name, text).IsError());
    ASSERT_FALSE(other.Commit().IsError());
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(set.get(), first);

    // A note made, one deleted, and another contact with its own notes: each read anew.
    AddNote(u"Person 3");
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    // SetUp ended with note 6, so the new note gets serial 7 and stands last in creation order.
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 5, 6, 7}));
    ASSERT_FALSE(DBRecord(*user, keys.notes, KTSerialKey<9>(uint64_t(5))).Delete().IsError());
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 6, 7}));
    DBRecordCursor fifth(contacts.get(), 5);
    // The same pointer is passed with another parent, so Setup has to notice that the set it holds
    // belongs to contact 3.
    ASSERT_FALSE(DBRelatedSet::Setup(*user, fifth, keys.notesAlias, set).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{4}));
    EXPECT_EQ(set->GetParentRecordKey().GetValue(), 5u);
}

TEST_F(DBRelatedSetTest, ParentRecordsNewMatchValueIsSeenAtOnce) {
    DBRecordCursor cursor(contacts.get(), 3);
    std::unique_ptr<DBRelatedSet> set;
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    // Repeated with nothing changed, so that a set already kept once meets the renamed parent
    // below.
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 5, 6}));
    // The parent itself renamed: its notes are those of the new name.
    DBRecord parent(*user, keys.contacts, KTSerialKey<9>(uint64_t(3)));
    DBData text;
    text.SetAsText(u"Person 5");
    ASSERT_FALSE(parent.SetFieldData(keys.name, text).IsError());
    ASSERT_FALSE(parent.Commit().IsError());
    // The notes table is untouched and the cursor still stands on row 3. Only the parent's match
    // value tells Setup that the set is out of date. Note 4 is the one with the text Person 5.
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{4}));
}

TEST_F(DBRelatedSetTest, CreatesRelatedRecordsOnlyWhereTheRelationshipAllows) {
    auto set = SetOf(3);
    ASSERT_TRUE(set);
    // Creating related records is off until the relationship's option is set, and CreateRelated
    // then refuses with an error.
    EXPECT_FALSE(set->CanCreateRelated());
    KTSerialKey<9> made;
    EXPECT_EQ(set->CreateRelated(made).GetError(), DBError::kInvalidRequest);

    ASSERT_FALSE(user->GetTableAliasCatalog().SetCreatesRelated(keys.contactsAlias, keys.notesAlias, true).IsError());
    // The option holds for one direction: contacts may create notes, but notes may not create
    // contacts.
    EXPECT_FALSE(user->GetTableAliasCatalog().CreatesRelated(keys.notesAlias, keys.contactsAlias));
    // The option leaves the match fields as they were.
    KTSerialKey<9> own, far;
    ASSERT_TRUE(user->GetTableAliasCatalog().GetRelationship(keys.contactsAlias, keys.notesAlias, own, far));
    EXPECT_EQ(own, keys.name);
    EXPECT_EQ(far, keys.noteText);

    set = SetOf(3);
    ASSERT_TRUE(set->CanCreateRelated());
    ASSERT_FALSE(set->CreateRelated(made).IsError());
    // CreateRelated adds the record to this set itself, at the end and without another Setup.
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 5, 6, made.GetValue()}));
    // A set made anew finds the same records, which shows that the new note was stored with the
    // parent's match value.
    EXPECT_EQ(Serials(*SetOf(3)), Serials(*set));

    // A parent with no match value has nothing to give a new record.
    DBRecord blank(*user, keys.contacts);
    ASSERT_FALSE(blank.Commit().IsError());
    // The found set was taken before the blank contact existed. It is taken again so that FindRow
    // can give the offset SetOf needs.
    ASSERT_FALSE(user->FindAll(keys.contactsAlias, contacts).IsError());
    auto none = SetOf(contacts->FindRow(blank.GetKey()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetRecordCount(), 0u);
    EXPECT_FALSE(none->CanCreateRelated());
}

TEST_F(DBRelatedSetTest, ListsTheRecordsInTheSortOrderAndThroughTheFilter) {
    DateTheNotes();
    // DateTheNotes dated note 3 in 2020, note 5 in 2022 and note 6 in 2021. With a filter of years
    // before 2022, notes 3 and 6 remain, and newest first they come 6, 3.
    const struct {
        bool byDateDown;
        const char16_t* filter;
        std::vector<uint64_t> notes;
    } cases[] = {
        {false, nullptr, {3, 5, 6}},                      // the relation's order
        {true, nullptr, {5, 6, 3}},                       // newest first
        {false, u"Year ( Called ) >= 2021", {5, 6}},      // filtered, relation's order
        {true, u"Year ( Called ) >= 2021", {5, 6}},       // both
        {true, u"Year ( Called ) < 2022", {6, 3}},        // both, another cut
        {false, u"Year ( Called >=", {3, 5, 6}},          // does not compile: every record
        {true, u"Year ( Called ) >= ", {5, 6, 3}},        // the same, still sorted
        {false, u"Called + NoSuchField = 1", {3, 5, 6}},  // names nothing there
        {false, u"0", {}},                                // a filter may pass none
    };
    for (const auto& c : cases) {
        auto set = SetOf(3, Listed(c.byDateDown, c.filter));
        ASSERT_TRUE(set);
        EXPECT_EQ(Serials(*set), c.notes) << c.byDateDown << " " << (c.filter ? unistring(c.filter).ToUTF8() : "");
        EXPECT_EQ(set->GetRecordCount(), c.notes.size());
        // The check of the first row is skipped for an empty list, where front() would be
        // undefined.
        if (!c.notes.empty()) {
            EXPECT_EQ(set->MakeCursor(1)->GetRowKey().GetValue(), c.notes.front());
        }
    }
    // Worked out from the contacts' occurrence the formula would read contact
    // records by the notes' serials: it hides nothing instead.
    DBRelatedSet::Listing elsewhere = Listed(false, u"0");
    elsewhere.filterContextKey = keys.contactsAlias;
    // The filter 0 passes no record when it is applied, as the last case above shows. All three
    // notes here therefore mean that it was not applied.
    EXPECT_EQ(Serials(*SetOf(3, elsewhere)), (std::vector<uint64_t>{3, 5, 6}));
}

TEST_F(DBRelatedSetTest, AListedSetIsKeptUntilItsListingOrARecordChanges) {
    DateTheNotes();
    DBRecordCursor cursor(contacts.get(), 3);
    std::unique_ptr<DBRelatedSet> set;
    // One listing is used for each sorted Setup, so a rebuilt set can only come from a change
    // elsewhere.
    const DBRelatedSet::Listing sorted = Listed(true, nullptr);
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, sorted).IsError());
    const DBRelatedSet* first = set.get();
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, sorted).IsError());
    EXPECT_EQ(set.get(), first);
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{5, 6, 3}));

    // Another listing of the same records, then back: listed anew each time.
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 5, 6}));
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, sorted).IsError());
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{5, 6, 3}));

    // A date changed moves its record at once.
    SetCalled(3, 2030);
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, sorted).IsError());
    // Note 3 now has the latest date, 2030, ahead of 2022 and 2021, so it moves from last to
    // first.
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3, 5, 6}));

    // A filter reading the parent record follows the parent's changes
    // though the related table is untouched.
    DBRelatedSet::Listing byParent = Listed(false, u"Year ( Called ) > Contacts::Age");
    byParent.filterContextKey = keys.notesAlias;
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, byParent).IsError());
    // Counted now because the next Setup may replace the set.
    const size_t before = set->GetRecordCount();
    DBRecord parent(*user, keys.contacts, KTSerialKey<9>(uint64_t(3)));
    DBData age;
    // With 2025 as the parent's age, only note 3, dated 2030, still passes. Notes 5 and 6, from
    // 2022 and 2021, drop out.
    age.SetAsNumber(2025);
    ASSERT_FALSE(parent.SetFieldData(keys.age, age).IsError());
    ASSERT_FALSE(parent.Commit().IsError());
    ASSERT_FALSE(DBRelatedSet::Setup(*user, cursor, keys.notesAlias, set, byParent).IsError());
    EXPECT_EQ(before, 3u);
    EXPECT_EQ(Serials(*set), (std::vector<uint64_t>{3}));
}

TEST_F(DBRelatedSetTest, RefusesOccurrencesNotRelatedDirectly) {
    DBRecordCursor cursor(contacts.get(), 3);
    std::unique_ptr<DBRelatedSet> set;
    EXPECT_EQ(DBRelatedSet::Setup(*user, cursor, keys.contactsAgain, set).GetError(), DBError::kInvalidRequest);
    // A refused Setup leaves the pointer empty.
    EXPECT_FALSE(set);
    // The occurrence is a related one this time, but the found set has no row 1000. The missing
    // parent record gives a different error from the missing relationship.
    DBRecordCursor nowhere(contacts.get(), 1000);
    EXPECT_EQ(DBRelatedSet::Setup(*user, nowhere, keys.notesAlias, set).GetError(), DBError::kDataMissing);
}

} // namespace
