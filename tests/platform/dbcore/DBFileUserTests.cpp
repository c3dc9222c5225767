/*
 * Exercises a file-backed database through a logged-in user: catalogs, reads by field and cursor,
 * finds, saved request sets, the temporary store, privileges and claims on definitions. Two
 * fixtures carry the tests. DBFileUserTest opens one sample file built for the whole suite, so a
 * test that changes it must roll back or delete what it wrote; DBLayoutAccessTest makes a new file
 * for each test and needs no such care. Tests mostly find a row set, place a cursor in it and read
 * fields through an occurrence key. Several read, change a definition and read again, to show that
 * no stale answer survives.
 */
#include "platform/dbcore/DBSampleFile.h"

#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

// Collects names in iteration order, so comparing the result checks order as well as content. The
// iterator starts before the first member, which is why Next() comes before Current().
template <typename Catalog, typename Member> std::vector<unistring> NamesOf(Catalog& catalog) {
    std::vector<unistring> names;
    DBKeyIterator<Catalog, Member> it(catalog, 0);
    while (it.Next())
        names.push_back(it.Current()->GetName());
    return names;
}

// Keeps the row order of the set, so the expected vectors in the tests fix the order of the rows
// found and not just which rows they are.
std::vector<uint64_t> SerialsOf(const DBRowSet& rows) {
    std::vector<uint64_t> serials;
    for (const auto& key : rows.GetRows())
        serials.push_back(key.GetValue());
    return serials;
}

/// The sample file, made once for the suite and reopened by every test.
class DBFileUserTest : public ::testing::Test {
protected:
    // The path has to be set before BuildFile uses it. BuildFile also receives keys, through which
    // the tests later name tables, occurrences and fields.
    static void SetUpTestSuite() {
        folder = new Testing::TemporaryFolder;
        path = UniversalPath::FromPlatform(folder->Append("sample.ovk"));
        BuildFile(path, keys);
    }
    // The folder is held by pointer so that its life ends here, after the last test of the suite,
    // and not at static destruction.
    static void TearDownTestSuite() { delete folder; }

    // A fatal failure here makes GoogleTest skip the test body, so the tests may use user without
    // checking it first.
    void SetUp() override {
        ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, kAdmin, 0).IsError())
            << error.GetError();
    }

    // Reads through the contactsAlias occurrence whichever occurrence the cursor's rows were found
    // by; this works as long as both show the same base table. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value, so after a failed read
    // the test goes on with whatever data holds.
    DBData Read(const KTAbstractKey& field, const DBCursor& cursor, uint16_t repetition = 1) {
        DBData data;
        EXPECT_FALSE(
            user->GetFieldData(DBFieldSpec(keys.contactsAlias, field, repetition), cursor, data).IsError());
        return data;
    }

    // Each inner list is one request. The row set is returned even when an error is expected, so a
    // caller can also check what a failed find leaves behind.
    RefCountedObjPtr<DBRowSet> Find(std::vector<DBRequestSet::Request> requests, int32_t expectedError = 0) {
        DBRequestSet set(keys.contactsAlias);
        for (auto& request : requests)
            set.AddRequest(std::move(request));
        RefCountedObjPtr<DBRowSet> rows;
        EXPECT_EQ(user->FindRecords(set, rows).GetError(), expectedError);
        return rows;
    }

    DBRequestSet::Criterion NameIs(const char16_t* text, DBRequestSet::Match match) {
        return {DBFieldSpec(keys.contactsAlias, keys.name), text, match};
    }

    // Shared by all tests of the suite; the members after these are made anew for each test.
    static inline Testing::TemporaryFolder* folder = nullptr;
    static inline UniversalPath path;
    static inline Keys keys;

    // Members are destroyed in reverse order, so user lets go of its reference before the session
    // that opened it goes away.
    DBSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> user;
};

} // namespace

TEST_F(DBFileUserTest, CatalogsListTheirMembersInTheOrderTheyWereMade) {
    EXPECT_EQ((NamesOf<DBTableCatalog, DBTable>(user->GetTableCatalog())),
              (std::vector<unistring>{u"Contacts", u"Notes"}));
    // Contacts has two occurrences, so the occurrence catalog holds three members for two tables.
    // The next check ties the second one back to its base table.
    EXPECT_EQ((NamesOf<DBTableAliasCatalog, DBTableAlias>(user->GetTableAliasCatalog())),
              (std::vector<unistring>{u"Contacts", u"Notes", u"Contacts 2"}));
    EXPECT_EQ(user->GetTableAliasCatalog().GetBaseTableKey(keys.contactsAgain), keys.contacts);
    EXPECT_EQ((NamesOf<DBPrivilegesCatalog, DBPrivileges>(user->GetPrivilegesCatalog())),
              (std::vector<unistring>{u"[Full Access]"}));
    EXPECT_EQ(user->GetUserAccountKey(), KTSerialKey<9>(uint64_t{1}));
    EXPECT_EQ(DBUserAccount(user->GetUserAccountCatalog(), user->GetUserAccountKey()).GetPrivilegesKey(),
              DBPrivileges::KFullAccess);

    // Fields belong to the base table, so the catalog is asked for by table key and not by
    // occurrence key.
    DBFieldCatalog* fields = user->GetFieldCatalog(keys.contacts);
    ASSERT_NE(fields, nullptr);
    struct Expected {
        const char16_t* name;
        int32_t fieldType;
        int32_t dataType;
        int32_t repetitions;
    };
    // Columns are name, field type, data type and maximum repetitions. Tags shares its data type
    // with Name but has three repetitions; Score is the one row with field type 2.
    const Expected expected[] = {
        {u"Name", 1, 1, 1},    {u"Age", 1, 2, 1},   {u"Born", 1, 3, 1}, {u"Alarm", 1, 4, 1},
        {u"Updated", 1, 5, 1}, {u"Photo", 1, 6, 1}, {u"Tags", 1, 1, 3}, {u"Score", 2, 2, 1},
    };
    DBKeyIterator<DBFieldCatalog, DBField> it(*fields, 0);
    for (const auto& field : expected) {
        // Fatal, because Current() is dereferenced right after it and must not be used past the
        // end.
        ASSERT_TRUE(it.Next()) << unistring(field.name).ToUTF8();
        EXPECT_EQ(it.Current()->GetName(), field.name);
        EXPECT_EQ(it.Current()->GetFieldType(), field.fieldType) << unistring(field.name).ToUTF8();
        EXPECT_EQ(it.Current()->GetDataType(), field.dataType) << unistring(field.name).ToUTF8();
        EXPECT_EQ(it.Current()->GetMaxRepetitions(), field.repetitions) << unistring(field.name).ToUTF8();
    }
    // The eight expected fields are all there are; a ninth would make this fail.
    EXPECT_FALSE(it.Next());
    // An unknown table key gives a null catalog and not an empty one, so callers must check the
    // pointer.
    EXPECT_EQ(user->GetFieldCatalog(KTSerialKey<9>(uint64_t{99})), nullptr);
    // The qualified name takes the occurrence's name, not that of the base table, which would have
    // given Contacts::Born.
    EXPECT_EQ(DBFieldSpec(keys.contactsAgain, keys.born).GetName(*user, DBFieldSpec::kNameQualified),
              u"Contacts 2::Born");

    DBValueList colours(user->GetValueListCatalog(), keys.colours);
    RefCountedObjPtr<DBValueListIter> values(new DBValueListIter(colours));
    // Must hold before a value is fetched by index. Indexes count from zero, so 1 is the second
    // value, Green.
    ASSERT_EQ(values->GetCount(), 3u);
    EXPECT_EQ(values->GetValue(1), u"Green");
    // The custom list is kept as one text with carriage returns between the values.
    EXPECT_EQ(colours.GetCustomListData(), u"Red\rGreen\rBlue");
}

TEST_F(DBFileUserTest, RecordsReadBackWithEveryDataType) {
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(keys.contactsAlias, all).IsError());
    // First, middle and last record. 17 is odd and the last, 50, is even, so both tag texts are
    // covered.
    for (int i : {1, 17, kContactCount}) {
        DBCursor cursor(all.get(), static_cast<uint64_t>(i));
        EXPECT_EQ(Read(keys.name, cursor), Name(i));
        // The text form keeps the digits as entered: record 17 reads as "17.50", while its number
        // is 17.5.
        EXPECT_EQ(Read(keys.age, cursor).GetAsText(), Text(std::to_string(i) + ".50"));
        EXPECT_DOUBLE_EQ(Read(keys.age, cursor).GetAsNumber(), i + 0.5);
        EXPECT_EQ(Read(keys.born, cursor), Born(i));
        EXPECT_EQ(Read(keys.alarm, cursor), Alarm(i));
        EXPECT_EQ(Read(keys.updated, cursor), Updated(i));
        EXPECT_EQ(Read(keys.photo, cursor), Photo(i));
        // The tag sits in the last repetition, not the first: "odd" for records 1 and 17, "even"
        // for 50.
        EXPECT_EQ(Read(keys.tags, cursor, kTagRepetitions).GetAsText(), i % 2 ? u"odd" : u"even");
        // A repetition within the field's range but without a value is no error: Read expects
        // success, and the empty value still has the field's text type.
        DBData unset = Read(keys.tags, cursor, 2);
        EXPECT_TRUE(unset.IsEmpty());
        EXPECT_EQ(unset.GetDataType(), DBData::kTypeText);
    }

    // This cursor is made without naming a row. The three reads that follow must fail, and the
    // error tells the reason: kInvalidRequest for a field of another table or a repetition out of
    // range, kDataMissing for a field that does not exist.
    DBCursor cursor(all.get());
    DBData data;
    EXPECT_EQ(user->GetFieldData(DBFieldSpec(keys.notesAlias, keys.noteText), cursor, data).GetError(),
              DBError::kInvalidRequest)
        << "a Notes field is not read from a Contacts row";
    // Tags has three repetitions, so this asks for the fourth. Compare repetition 2 above, which
    // is in range and reads as empty.
    EXPECT_EQ(
        user->GetFieldData(DBFieldSpec(keys.contactsAlias, keys.tags, kTagRepetitions + 1), cursor, data)
            .GetError(),
        DBError::kInvalidRequest);
    EXPECT_EQ(user->GetFieldData(DBFieldSpec(keys.contactsAlias, KTSerialKey<9>(uint64_t{77})), cursor, data)
                  .GetError(),
              DBError::kDataMissing);
}

TEST_F(DBFileUserTest, ValuesReadFollowTheirFieldsDefinitionsThroughChangesAndTheirRollBack) {
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(keys.contactsAlias, all).IsError());
    const DBCursor cursor(all.get(), 1);
    DBData data;
    // Returns just the error code; the value stays in the shared data variable, where a later
    // check looks at it.
    const auto readTag = [&](uint16_t repetition) {
        return user->GetFieldData(DBFieldSpec(keys.contactsAlias, keys.tags, repetition), cursor, data).GetError();
    };
    // Reads the same value by a second route, through DBRecord instead of a field spec and cursor,
    // since both routes have to notice a changed definition.
    const auto readName = [&]() {
        DBData value;
        EXPECT_FALSE(DBRecord(*user, keys.contacts, cursor.GetRowKey()).GetFieldData(keys.name, value).IsError());
        return value;
    };
    // Read once before each change, so that what the reads knew of the
    // definitions is put to the test.
    ASSERT_EQ(readTag(kTagRepetitions + 1), DBError::kInvalidRequest);
    ASSERT_EQ(Read(keys.name, cursor), Name(1));
    ASSERT_EQ(readName(), Name(1));

    DBFieldCatalog& fields = *user->GetFieldCatalog(keys.contacts);
    {
        // The suite's file is shared: every change is rolled back.
        KTTransaction transaction(*user->GetMainFile());
        // The transaction is not committed, so leaving this block undoes the three changes made in
        // it.
        ASSERT_FALSE(transaction.GetError().IsError());
        ASSERT_FALSE(DBField(fields, keys.tags).SetMaxRepetitions(kTagRepetitions + 1).IsError());
        // The fourth repetition was refused a moment ago and must now succeed. It reads as empty,
        // since no record has a value there.
        EXPECT_EQ(readTag(kTagRepetitions + 1), 0) << "a repetition added is read";
        EXPECT_TRUE(data.IsEmpty());
        // The field has been given no global value, so both routes now read empty, although the
        // record still holds Name(1).
        ASSERT_FALSE(DBField(fields, keys.name).SetOptions(DBField::kOptionGlobal).IsError());
        EXPECT_TRUE(Read(keys.name, cursor).IsEmpty()) << "a field made global reads its global value";
        EXPECT_TRUE(readName().IsEmpty());
        // A deleted field answers like one that was never there, with kDataMissing.
        ASSERT_FALSE(DBField(fields, keys.age).DeleteField().IsError());
        EXPECT_EQ(user->GetFieldData(DBFieldSpec(keys.contactsAlias, keys.age), cursor, data).GetError(),
                  DBError::kDataMissing);
    }
    // The roll back must itself undo what the reads learned inside the transaction: the fourth
    // repetition is refused again, Name is the record's own value once more and Age is back.
    EXPECT_EQ(readTag(kTagRepetitions + 1), DBError::kInvalidRequest);
    EXPECT_EQ(Read(keys.name, cursor), Name(1));
    EXPECT_EQ(readName(), Name(1));
    EXPECT_EQ(Read(keys.age, cursor), Age(1));
}

TEST_F(DBFileUserTest, ValuesReadFollowARepointedOccurrenceAndADeletedRecordAtOnce) {
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(keys.contactsAgain, all).IsError());
    const DBCursor cursor(all.get(), 1);
    // Gives error and value together, so one comparison checks both. After a failed read only the
    // error is compared.
    const auto read = [&](const KTAbstractKey& alias) {
        DBData data;
        const int32_t error = user->GetFieldData(DBFieldSpec(alias, keys.name), cursor, data).GetError();
        return std::pair{error, data};
    };
    // Read once before each change, so that what the reads knew of the
    // occurrence and the record is put to the test.
    ASSERT_EQ(read(keys.contactsAgain), std::pair(0, Name(1)));
    // The rows were found through contactsAgain, yet this occurrence reads them too, because both
    // have contacts as their base table.
    ASSERT_EQ(read(keys.contactsAlias), std::pair(0, Name(1)));
    {
        // The suite's file is shared: every change is rolled back.
        KTTransaction transaction(*user->GetMainFile());
        ASSERT_FALSE(transaction.GetError().IsError());
        // The cursor's rows are still contacts, so once the occurrence points to notes the two no
        // longer agree and the read is refused as invalid.
        ASSERT_FALSE(DBTableAlias(user->GetTableAliasCatalog(), keys.contactsAgain)
                         .SetBaseTableKey(keys.notes)
                         .IsError());
        EXPECT_EQ(read(keys.contactsAgain).first, DBError::kInvalidRequest)
            << "the occurrence now shows notes";
        // The record is deleted by its table and row key, without going through an occurrence.
        // contactsAlias still shows contacts, so the read fails for want of the record and not for
        // a mismatch of tables.
        ASSERT_FALSE(DBRecord(*user, keys.contacts, cursor.GetRowKey()).Delete().IsError());
        EXPECT_EQ(read(keys.contactsAlias).first, DBError::kDataMissing) << "the record is gone";
    }
    // After the roll back both reads must succeed with the old value, without the row set being
    // found again.
    EXPECT_EQ(read(keys.contactsAgain), std::pair(0, Name(1)));
    EXPECT_EQ(read(keys.contactsAlias), std::pair(0, Name(1)));
}

TEST_F(DBFileUserTest, FindAllGivesEveryRecordInCreationOrderAndTheCursorWalksBothWays) {
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(keys.contactsAgain, all).IsError());
    // Checked apart from the loop below, which would pass without a single comparison on an empty
    // set.
    EXPECT_EQ(all->GetRowCount(), uint64_t{kContactCount});
    EXPECT_EQ(all->GetTableKey(), keys.contacts);
    EXPECT_EQ(all->GetRowOrder(), 0);
    std::vector<uint64_t> serials = SerialsOf(*all);
    // Serials start at 1 while the vector starts at 0, so index 0 holds serial 1 and index 49
    // holds 50.
    for (size_t i = 0; i < serials.size(); ++i)
        ASSERT_EQ(serials[i], i + 1);

    // Placed by record key, not by position. The offset matches the serial here because offsets
    // count from 1 and the set holds all records in order.
    RefCountedObjPtr<DBCursor> cursor = DBCursor::MakeCursor(all.get(), KTSerialKey<9>(uint64_t{48}));
    EXPECT_EQ(cursor->GetRowOffset(), 48u);
    // From 48 the two moves reach 49 and 50, the last row, so the third has nowhere to go.
    EXPECT_FALSE(cursor->GetNext().IsError());
    EXPECT_FALSE(cursor->GetNext().IsError());
    EXPECT_EQ(cursor->GetNext().GetError(), DBError::kDataMissing);
    EXPECT_EQ(cursor->GetRowOffset(), 50u) << "a failed move stays put";
    int steps = 0;
    // Since the failed move left the cursor at 50, 49 steps lead back to row 1 and the next one
    // fails, ending the loop.
    while (!cursor->GetPrev().IsError())
        ++steps;
    EXPECT_EQ(steps, kContactCount - 1);
    EXPECT_EQ(cursor->GetRowKey(), KTSerialKey<9>(uint64_t{1}));
    EXPECT_FALSE(cursor->GetEnd().IsError());
    EXPECT_EQ(Read(keys.name, *cursor), Name(kContactCount));
    // A key that is not in the set is reported as missing data.
    EXPECT_EQ(cursor->Set(KTSerialKey<9>(uint64_t{99})).GetError(), DBError::kDataMissing);

    RefCountedObjPtr<DBRowSet> notes;
    ASSERT_FALSE(user->FindAll(keys.notesAlias, notes).IsError());
    EXPECT_EQ(notes->GetRowCount(), 2u);
}

TEST_F(DBFileUserTest, LiteralFindsMatchTextWithoutRegardToCase) {
    using enum DBRequestSet::Match;
    // Matches the name anywhere and in either case: "Person 1" itself and 10 to 19, which begin
    // with the same text, but not 21 or 31.
    RefCountedObjPtr<DBRowSet> rows = Find({{NameIs(u"person 1", kMatchContains)}});
    EXPECT_EQ(SerialsOf(*rows), (std::vector<uint64_t>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(rows->GetTableAliasKey(), keys.contactsAlias);

    // With kMatchEquals the whole name has to match, so "PERSON 1" finds record 1 and leaves out
    // 10 to 19.
    rows = Find({{NameIs(u"PERSON 1", kMatchEquals)}, {NameIs(u"Person 42", kMatchEquals)}});
    EXPECT_EQ(SerialsOf(*rows), (std::vector<uint64_t>{1, 42})) << "requests add up";

    DBRequestSet::Criterion even{DBFieldSpec(keys.contactsAlias, keys.tags, kTagRepetitions), u"EVEN",
                                 kMatchEquals};
    // Both criteria are in one request, so a record must meet both. The name alone gives 2 and 20
    // to 29; the tag then drops the odd ones.
    rows = Find({{NameIs(u"Person 2", kMatchContains), even}});
    EXPECT_EQ(SerialsOf(*rows), (std::vector<uint64_t>{2, 20, 22, 24, 26, 28})) << "criteria narrow";

    // The search text is taken from the value's own text form, so the test does not depend on how
    // a date is written.
    DBRequestSet::Criterion born{DBFieldSpec(keys.contactsAlias, keys.born), Born(5).GetAsText(),
                                 kMatchEquals};
    EXPECT_EQ(SerialsOf(*Find({{born}})), (std::vector<uint64_t>{5}));

    // A find without matches reports an error and still hands back a row set, which is empty and
    // not null.
    rows = Find({{NameIs(u"Nobody", kMatchContains)}}, DBError::kNoRecordsMatch);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->IsEmpty());
    // A request without criteria does not mean every record; it is refused with an error of its
    // own.
    Find({{}}, DBError::kNoFindCriteria);
}

TEST_F(DBFileUserTest, TheTemporaryStoreStartsWithTheClientDataLastSavedIntoTheFile) {
    // This node is written to the main file, and is expected under the same key in the temporary
    // store once the file has been reopened.
    const KTKey<255> entry =
        KTAbstractKey::Concat(KStatus, KClientUserData, KTKey<2>(uint8_t{16}), KIndex, KTInt32Key(1));
    const uint8_t value[] = {7, 8};
    KTPosition main;
    ASSERT_FALSE(main.SetAnchorToRoot(*user->GetMainFile()).IsError());
    ASSERT_FALSE(main.Put(entry, value, sizeof value).IsError());
    // What is only in the temporary store is gone with it.
    KTPosition temp = user->GetTempFilePos();
    // Written to the temporary store alone, as a node without a value, to show that closing does
    // not carry it over.
    ASSERT_FALSE(temp.Put(KTAbstractKey::Concat(KStatus, KClientUserData, KCount)).IsError());
    // The close and reopen is the step under test: the temporary store is filled from the file
    // when the user is opened. Positions taken before it belong to the earlier opening, so both
    // are set again below.
    ASSERT_FALSE(user->Close().IsError());
    ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, kAdmin, 0).IsError());

    temp = user->GetTempFilePos();
    std::vector<uint8_t> bytes;
    // Get returns 1 when the key has a value.
    ASSERT_EQ(temp.Get(entry, bytes), 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8}));
    EXPECT_FALSE(temp.NodeExists(KTAbstractKey::Concat(KStatus, KClientUserData, KCount)));
    ASSERT_FALSE(main.SetAnchorToRoot(*user->GetMainFile()).IsError());
    // Removes what was written, since the file is shared by the suite and no transaction rolls
    // this test back.
    ASSERT_FALSE(main.Delete(KTAbstractKey::Concat(KStatus, KClientUserData)).IsError());
}

TEST_F(DBFileUserTest, OmitRequestsTakeOutWhatTheRequestsBeforeThemFound) {
    using enum DBRequestSet::Match;
    // Requests work in order on the rows found so far. In the second case 4 and 40 to 49 are
    // found, all are taken out, then 41 is added. In the third the first request omits, so it
    // starts from all records: taking out 1 to 4 and 10 to 49 leaves 5 to 9 and 50. In the last, a
    // set emptied by an omit stays empty; the next omit does not start from all records again.
    const struct {
        std::vector<std::pair<const char16_t*, bool>> requests; // name contains, omit
        std::vector<uint64_t> found;
    } cases[] = {
        {{{u"Person 1", false}, {u"Person 1", true}}, {}},
        {{{u"Person 4", false}, {u"Person 4", true}, {u"Person 41", false}}, {41}},
        {{{u"Person 1", true}, {u"Person 2", true}, {u"Person 3", true}, {u"Person 4", true}}, {5, 6, 7, 8, 9, 50}},
        {{{u"Person 1", false}, {u"Person 1", true}, {u"Person 2", true}}, {}},
    };
    for (const auto& c : cases) {
        DBRequestSet set(keys.contactsAlias);
        for (const auto& [text, omit] : c.requests)
            set.AddRequest({NameIs(text, kMatchContains)}, omit);
        RefCountedObjPtr<DBRowSet> rows;
        // The error is not checked, because two of the cases rightly end without rows. The row set
        // must be there in those cases too.
        user->FindRecords(set, rows);
        ASSERT_TRUE(rows);
        EXPECT_EQ(SerialsOf(*rows), c.found) << unistring(c.requests.front().first).ToUTF8();
    }
}

TEST_F(DBFileUserTest, ARequestSetComesBackFromWhereItWasSavedAndDamageIsRefused) {
    DBRequestSet set(keys.contactsAlias);
    // Chosen to strain the stored form: a carriage return and a letter outside ASCII in the text,
    // a field repetition other than the first, and then an omit request without criteria.
    set.AddRequest({NameIs(u"Smith\r\u00E9", DBRequestSet::kMatchEquals),
                    {DBFieldSpec(keys.contactsAlias, keys.tags, 3), u"odd", DBRequestSet::kMatchContains}});
    set.AddRequest({}, true);
    KTPosition store = user->GetTempFilePos();
    ASSERT_FALSE(set.Save(store, KRequests).IsError());
    DBRequestSet loaded;
    ASSERT_FALSE(loaded.Load(store, KRequests).IsError());
    EXPECT_TRUE(loaded.ContentsIdentical(set));
    // Requests are counted from zero, so this is the second one, added with the omit flag.
    EXPECT_TRUE(loaded.IsOmitRequest(1));

    // Starts before the first request, so Next() comes first; after the last one Current() is
    // null.
    DBRequestCursor cursor(loaded);
    std::vector<std::pair<size_t, bool>> walked;
    while (cursor.Next())
        walked.push_back({cursor.Current()->size(), cursor.IsOmitRequest()});
    EXPECT_EQ(walked, (std::vector<std::pair<size_t, bool>>{{2, false}, {0, true}}));
    EXPECT_EQ(cursor.Current(), nullptr);

    // Applies one change to a copy and tells whether the comparison notices it, so set itself
    // stays as it was for the checks after this.
    const auto differs = [&](auto change) {
        DBRequestSet other = set;
        change(other);
        return !other.ContentsIdentical(set);
    };
    EXPECT_TRUE(differs([](DBRequestSet& other) { other.AddRequest({}); }));
    EXPECT_TRUE(differs([&](DBRequestSet& other) { other = DBRequestSet(keys.notesAlias); }));
    // Builds the same two requests again with the first turned into an omit request, so the flag
    // is the only difference.
    EXPECT_TRUE(differs([&](DBRequestSet& other) {
        other.Clear();
        other.AddRequest(set.GetRequests()[0], true);
        other.AddRequest({}, true);
    }));

    // Every cut of the stored value, and a byte too many, is damage; the set stays as it was.
    const std::vector<uint8_t> bytes = set.Encode();
    // For a value of 10 bytes this stores the first 1 to 9, skips 10, which would load, and ends
    // with all 10 and a zero byte after them. The min keeps the copy within the value in that last
    // round.
    for (size_t length = 1; length <= bytes.size() + 1; ++length) {
        if (length == bytes.size()) continue;
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
        if (length > bytes.size()) cut.push_back(0);
        ASSERT_FALSE(store.Put(KDescription, cut.data(), static_cast<uint32_t>(cut.size())).IsError());
        EXPECT_EQ(loaded.Load(store, KDescription).GetError(), DBError::kFileDamaged) << length;
        EXPECT_TRUE(loaded.ContentsIdentical(set));
    }
    // Nothing is stored under this key, which is reported as missing and not as damage.
    EXPECT_EQ(loaded.Load(store, KCount).GetError(), DBError::kDataMissing);
}

namespace {

/// A file of its own, made by kAdmin, with a privilege set "Clerks" (access
/// bits kNormalMenusPrivilege only) and its account "Clerk" (no password).
class DBLayoutAccessTest : public ::testing::Test {
protected:
    // The file is written by a session of its own and closed at the end, so the tests see what was
    // stored and not what the maker still had in memory. The privilege set comes before the
    // account, which needs its key.
    void SetUp() override {
        path = UniversalPath::FromPlatform(folder.Append("access.ovk"));
        DBSession maker;
        RefCountedObjPtr<DBFileUser> admin;
        ASSERT_FALSE(maker.CreateFileUser(error, admin, path, kAdmin).IsError()) << error.GetError();
        ASSERT_FALSE(admin->GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBPrivileges set(admin->GetPrivilegesCatalog(), clerks);
        ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege).IsError());
        // The entry under KUnknown is the one for all layouts without an entry of their own.
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {kViewOnlyAccess, kModifyAccess}).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(kBarred, {kNoAccess, kNoAccess}).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(kReadOnly, {kModifyAccess, kViewOnlyAccess}).IsError());
        KTSerialKey<9> account;
        ASSERT_FALSE(admin->GetUserAccountCatalog().CreateAccount(u"Clerk", u"", clerks, account).IsError());
        ASSERT_FALSE(maker.CloseFileUser(error, admin.get()).IsError());
    }

    // Cannot stop the test on failure, as it returns a value, so callers must check the pointer
    // before using it.
    RefCountedObjPtr<DBFileUser> Open(const DBAuthenticationInfo& login) {
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_FALSE(session.OpenFileUser(error, user, path, nullptr, login, 0).IsError())
            << error.GetError();
        return user;
    }

    // Plain keys; SetUp creates no layouts for them. kOther is given no entry there, so it falls
    // back on the one under KUnknown.
    static constexpr KTSerialKey<9> kBarred{uint64_t{7}};
    static constexpr KTSerialKey<9> kReadOnly{uint64_t{8}};
    static constexpr KTSerialKey<9> kOther{uint64_t{9}};
    // Declared before the session, so it is destroyed after it and the file's folder outlives the
    // session using it.
    Testing::TemporaryFolder folder;
    UniversalPath path;
    KTSerialKey<9> clerks;
    DBSession session;
    DBError error;
};

} // namespace

TEST_F(DBLayoutAccessTest, TheAccountsSetGivesEachLayoutItsOwnEntryOrTheOneOfAllOthers) {
    using Access = DBPrivileges::LayoutAccess;
    RefCountedObjPtr<DBFileUser> clerk = Open(DBAuthenticationInfo(u"Clerk", u""));
    ASSERT_TRUE(clerk);
    struct Case {
        KTSerialKey<9> layout;
        Access clerkGets;
    };
    const Case cases[] = {
        {kBarred, {kNoAccess, kNoAccess}},
        {kReadOnly, {kModifyAccess, kViewOnlyAccess}},
        {kOther, {kViewOnlyAccess, kModifyAccess}}, // the entry of all other layouts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clerk->GetLayoutAccess(c.layout), c.clerkGets) << c.layout.GetValue();
    }
    // The set was given the bit for the normal menus alone.
    EXPECT_FALSE(clerk->HasAccess(DBPrivileges::kEditPrivilege));
    // The clerk is closed before the same session opens the file again as the administrator.
    ASSERT_FALSE(session.CloseFileUser(error, clerk.get()).IsError());

    // The full-access set allows everything, whatever the entries say.
    RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
    ASSERT_TRUE(admin);
    // A default-made LayoutAccess is the unrestricted one, and even kBarred must give it here.
    for (const Case& c : cases)
        EXPECT_EQ(admin->GetLayoutAccess(c.layout), Access{});
}

TEST_F(DBLayoutAccessTest, ASetWithoutAnEntryOrWithADamagedOneAllowsNothing) {
    using Access = DBPrivileges::LayoutAccess;
    RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
    ASSERT_TRUE(admin);
    DBPrivilegesCatalog& sets = admin->GetPrivilegesCatalog();
    KTSerialKey<9> empty;
    ASSERT_FALSE(sets.CreateMember(u"Empty", empty).IsError());
    // The new set has neither an entry for this layout nor one under KUnknown, so there is nothing
    // to fall back on and access is denied.
    EXPECT_EQ(DBPrivileges(sets, empty).GetLayoutAccess(kOther), (Access{kNoAccess, kNoAccess}));

    DBPrivileges set(sets, clerks);
    // The level is refused before anything is written, so kOther goes on using the entry for all
    // other layouts, as the next check shows.
    EXPECT_EQ(set.SetLayoutAccess(kOther, {DBAccessLevel(4), kModifyAccess}).GetError(),
              DBError::kInvalidRequest);
    EXPECT_EQ(set.GetLayoutAccess(kOther), (Access{kViewOnlyAccess, kModifyAccess})) << "nothing was stored";
    // A stored level that is not one, as a damaged file would have it.
    const uint8_t damaged[] = {3, 0};
    // Written straight to the file's keys, because SetLayoutAccess would refuse it. The entry now
    // exists, so the answer must be no access and not the fallback's view-only and modify.
    KTPosition root = admin->GetMainFile()->GetRootPosition();
    ASSERT_FALSE(root.Put(KTAbstractKey::Concat(KPrivilegesCatalog, KItems, clerks, KLayoutDefs, kOther),
                          damaged, sizeof damaged)
                     .IsError());
    EXPECT_EQ(set.GetLayoutAccess(kOther), (Access{kNoAccess, kNoAccess}));
}

// A field's own entry, else its table's entry for the other fields, else
// what the layouts allow; stored with the set, and never for the full-access set.
TEST_F(DBLayoutAccessTest, TheAccountsSetGivesEachFieldItsOwnEntryOrItsTablesOrModifyAccess) {
    constexpr KTSerialKey<9> kTable{uint64_t{130}}, kOtherTable{uint64_t{131}};
    constexpr KTSerialKey<9> kHidden{uint64_t{1}}, kShown{uint64_t{2}}, kPlain{uint64_t{3}};
    {
        RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
        ASSERT_TRUE(admin);
        DBFieldPrivileges set(admin->GetPrivilegesCatalog(), clerks);
        // With KUnknown in place of the field, this is the table's entry for the fields that have
        // none of their own.
        ASSERT_FALSE(set.SetFieldAccess(kTable, KUnknown, kViewOnlyAccess).IsError());
        ASSERT_FALSE(set.SetFieldAccess(kTable, kHidden, kNoAccess).IsError());
        ASSERT_FALSE(set.SetFieldAccess(kTable, kShown, kModifyAccess).IsError());
        // This table gets an entry for one field but none for the others, so its remaining fields
        // end at modify access.
        ASSERT_FALSE(set.SetFieldAccess(kOtherTable, kHidden, kNoAccess).IsError());
        EXPECT_EQ(set.SetFieldAccess(kTable, kPlain, DBAccessLevel(0)).GetError(), DBError::kInvalidRequest);
        // The entries belong to the clerks' set, and the administrator's full access is not
        // touched by them.
        for (const KTSerialKey<9>& field : {kHidden, kShown, kPlain})
            EXPECT_EQ(GetFieldAccess(*admin, kTable, field), kModifyAccess) << "full access: " << field.GetValue();
        ASSERT_FALSE(session.CloseFileUser(error, admin.get()).IsError());
    }
    RefCountedObjPtr<DBFileUser> clerk = Open(DBAuthenticationInfo(u"Clerk", u""));
    ASSERT_TRUE(clerk);
    struct Case {
        KTSerialKey<9> table;
        KTSerialKey<9> field;
        DBAccessLevel clerkGets;
    };
    const Case kCases[] = {
        {kTable, kHidden, kNoAccess},
        {kTable, kShown, kModifyAccess},
        {kTable, kPlain, kViewOnlyAccess},       // the table's entry; the refused level was not stored
        {kOtherTable, kHidden, kNoAccess},
        {kOtherTable, kPlain, kModifyAccess},    // no entry of its own nor of its table
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetFieldAccess(*clerk, c.table, c.field), c.clerkGets) << c.table.GetValue() << "/" << c.field.GetValue();
    // A stored level that is not one, as a damaged file would have it, allows nothing.
    const uint8_t damaged[] = {9};
    KTPosition root = clerk->GetMainFile()->GetRootPosition();
    // Overwrites the entry of kShown, which has just been read as modify access. The new answer
    // must be no access at once: neither the earlier answer nor the table's view-only entry may be
    // used.
    ASSERT_FALSE(root.Put(KTAbstractKey::Concat(KPrivilegesCatalog, KItems, clerks, KFieldCatalog, kTable, kShown),
                          damaged, sizeof damaged)
                     .IsError());
    EXPECT_EQ(GetFieldAccess(*clerk, kTable, kShown), kNoAccess);
}

TEST_F(DBLayoutAccessTest, AClaimedDefinitionIsRefusedToOthersUntilItsClaimantReleasesIt) {
    RefCountedObjPtr<DBFileUser> admin = Open(kAdmin);
    ASSERT_TRUE(admin);
    // From here on path is the key of a definition and hides the fixture's file path, which Open()
    // has already used.
    const auto path = KTAbstractKey::Concat(KLayoutDefs, KItems, kOther);
    const auto otherPath = KTAbstractKey::Concat(KLayoutDefs, KItems, kBarred);
    // A claimant is told apart by the pointer it passes, so two separate variables serve as two
    // claimants.
    const int first = 1, second = 2;
    EXPECT_FALSE(admin->ClaimDefinition(path, &first).IsError());
    EXPECT_FALSE(admin->ClaimDefinition(path, &first).IsError()) << "a claimant may claim again";
    EXPECT_EQ(admin->ClaimDefinition(path, &second).GetError(), DBError::kDefinitionInUse);
    // A claim covers its own definition and leaves others free.
    EXPECT_FALSE(admin->ClaimDefinition(otherPath, &second).IsError());
    // Releasing another's claim reports nothing; that it had no effect shows in the claim refused
    // next.
    admin->ReleaseDefinition(path, &second);
    EXPECT_EQ(admin->ClaimDefinition(path, &second).GetError(), DBError::kDefinitionInUse)
        << "only the claimant releases its claim";
    admin->ReleaseDefinition(path, &first);
    EXPECT_FALSE(admin->ClaimDefinition(path, &second).IsError());
    // Nothing of it reached the file.
    std::vector<uint8_t> stored;
    KTPosition root = admin->GetMainFile()->GetRootPosition();
    // Looked up while the second claimant still holds its claim, so a claim written to the file
    // would be found. Get returns 0 when the key has no value.
    EXPECT_EQ(root.Get(path, stored), 0);
}

// A value waiting in a record keeps what its field was when it was set only
// while no definition changes: a field made global before the commit takes
// the value as its own, and the record's own value stays as it was.
TEST_F(DBFileUserTest, ACommitFollowsAFieldMadeGlobalAfterItsValueWasSet) {
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(keys.contactsAlias, all).IsError());
    const DBCursor cursor(all.get(), 1);
    DBFieldCatalog& fields = *user->GetFieldCatalog(keys.contacts);
    {
        // The suite's file is shared: every change is rolled back.
        KTTransaction transaction(*user->GetMainFile());
        ASSERT_FALSE(transaction.GetError().IsError());
        DBRecord record(*user, keys.contacts, cursor.GetRowKey());
        // The value waits in the record until Commit(), which leaves room for the definition to
        // change in between.
        ASSERT_FALSE(record.SetFieldData(keys.name, Name(2)).IsError());
        DBField name(fields, keys.name);
        // Kept so that the field can be put back as it was; adding the global bit to it leaves the
        // other options alone.
        const uint32_t options = name.GetOptions();
        ASSERT_FALSE(name.SetOptions(options | DBField::kOptionGlobal).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        DBData global;
        ASSERT_FALSE(DBField(fields, keys.name).GetGlobalValue(global).IsError());
        EXPECT_EQ(global, Name(2));
        // While the field is global a read would give the global value, Name(2). With the old
        // options back the read shows the record's own value, and Name(1) proves that the commit
        // did not write there.
        ASSERT_FALSE(DBField(fields, keys.name).SetOptions(options).IsError());
        EXPECT_EQ(Read(keys.name, cursor), Name(1));
    }
}
