// The engine's find over the sample file: each operator on text, number,
// date and time fields, omit requests, several requests, a related field and
// the errors, as one table.
#include "platform/dbcore/DBSampleFile.h"

#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFieldValues.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

/// The contacts from first to last (from 1).
std::vector<uint64_t> Range(uint64_t first, uint64_t last) {
    // Both ends are included, so Range(1, 9) gives nine serials; a first past the last gives none.
    std::vector<uint64_t> serials;
    for (uint64_t i = first; i <= last; ++i)
        serials.push_back(i);
    return serials;
}

// Appends the parts in the order given and does not sort them. Results are compared element by
// element, so parts must be listed in ascending order: Join({{4}, Range(40, 49)}) gives 4 and then
// 40 to 49.
std::vector<uint64_t> Join(std::initializer_list<std::vector<uint64_t>> parts) {
    std::vector<uint64_t> serials;
    for (const auto& part : parts)
        serials.insert(serials.end(), part.begin(), part.end());
    return serials;
}

/// The sample file with notes that name two contacts, related to them by
/// name; built twice, once with fields that may be indexed and once with
/// fields that never are, so that each find runs both ways.
class DBFindTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs once for the suite, so both parameter values share the two files made here. One static
    // set of keys serves both files as well, so the tests rely on both builds giving the same
    // keys.
    static void SetUpTestSuite() {
        folder = new Testing::TemporaryFolder;
        for (const bool indexed : {true, false}) {
            const UniversalPath path = UniversalPath::FromPlatform(folder->Append(indexed ? "i.ovk" : "u.ovk"));
            BuildFile(path, keys);
            DBSession session;
            DBError error;
            RefCountedObjPtr<DBFileUser> user;
            ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, kAdmin, 0).IsError());
            ASSERT_FALSE(user->GetTableAliasCatalog()
                             .CreateRelationship(keys.contactsAlias, keys.name, keys.notesAlias, keys.noteText)
                             .IsError());
            // Contacts 2 lies two relationships away from Contacts, past Notes.
            ASSERT_FALSE(user->GetTableAliasCatalog()
                             .CreateRelationship(keys.notesAlias, keys.noteText, keys.contactsAgain, keys.name)
                             .IsError());
            // The notes name contacts 3 and 5 exactly, so a find through the relationship can
            // return only these two serials.
            for (const char16_t* text : {u"Person 3", u"Person 5"}) {
                DBRecord note(*user, keys.notes);
                DBData data;
                data.SetAsText(text);
                ASSERT_FALSE(note.SetFieldData(keys.noteText, data).IsError());
                ASSERT_FALSE(note.Commit().IsError());
            }
            // Prohibiting changes of entered values, a bit of the same options,
            // leaves indexing as it is.
            DBField name(*user->GetFieldCatalog(keys.contacts), keys.name);
            ASSERT_FALSE(name.SetOptions(name.GetOptions() | 0x100).IsError());
            if (!indexed) {
                // Covers the fields that the finds of this fixture search, including the note text
                // reached through the relationship. A field newly searched here must be added, or
                // the unindexed run could use an index on it. The option is OR-ed in so that the
                // bits already set stay.
                for (const auto& [table, field] : {std::pair{keys.contacts, keys.name}, {keys.contacts, keys.age},
                                                   {keys.contacts, keys.born}, {keys.contacts, keys.alarm},
                                                   {keys.contacts, keys.tags}, {keys.notes, keys.noteText}}) {
                    DBField member(*user->GetFieldCatalog(table), field);
                    ASSERT_FALSE(member.SetOptions(member.GetOptions() | DBField::kOptionNoAutoIndex).IsError());
                }
            }
            // The file is closed before its path is published, so each test opens it from disk. An
            // assertion that fails earlier returns from the function and leaves that path empty.
            ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
            (indexed ? indexedPath : unindexedPath) = path;
        }
    }
    static void TearDownTestSuite() { delete folder; }

    void SetUp() override {
        // Opens the shared file itself, not a copy. A test that changes records or field settings
        // must call OpenCopy first, or the tests after it would find different contacts.
        ASSERT_FALSE(session.OpenFileUser(error, user, GetParam() ? indexedPath : unindexedPath, nullptr, kAdmin, 0)
                         .IsError())
            << error.GetError();
    }
    // Looks only for a text index in English on the contacts table, so an index in another
    // language or of another type does not count.
    bool Indexed(const KTAbstractKey& field) {
        return DBFieldIndex(*user->GetMainFile(), keys.contacts, field, 1, DBData::kTypeText, "en").Exists();
    }
    std::vector<uint64_t> Find(const char16_t* name) { return FindIn(keys.name, name); }
    // Runs one request with one criterion and returns the serials in the order of the row set. The
    // error is dropped on purpose: a find that matches nothing and one that fails both give an
    // empty vector, so tests that care about the code call FindRecords themselves.
    std::vector<uint64_t> FindIn(const KTSerialKey<9>& field, const char16_t* criterion) {
        DBRequestSet set(keys.contactsAlias);
        set.AddRequest({{DBFieldSpec(keys.contactsAlias, field), criterion, DBRequestSet::kMatchCriterion}});
        RefCountedObjPtr<DBRowSet> rows;
        (void)user->FindRecords(set, rows);
        std::vector<uint64_t> found;
        if (rows) {
            for (const auto& key : rows->GetRows())
                found.push_back(key.GetValue());
        }
        return found;
    }

    /// A copy of the file of its own, so that the other finds see the file as built.
    void OpenCopy(const std::string& prefix) {
        // The open file is closed before the copy is made, and user then points to the copy, so
        // the helpers work on it without further change. The prefix keeps the tests' copies apart:
        // "c" gives ci.ovk or cu.ovk.
        ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
        const std::string copy = folder->Append(prefix + (GetParam() ? "i.ovk" : "u.ovk"));
        std::filesystem::copy_file((GetParam() ? indexedPath : unindexedPath).GetPlatformFormat(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_FALSE(
            session.OpenFileUser(error, user, UniversalPath::FromPlatform(copy), nullptr, kAdmin, 0).IsError());
    }
    // Sets the name alone and returns the serial of the new record for use in expectations. The
    // checks are EXPECT because ASSERT can't be used in a function that returns a value.
    uint64_t AddContact(const char16_t* name) {
        DBRecord added(*user, keys.contacts);
        DBData data;
        data.SetAsText(name);
        EXPECT_FALSE(added.SetFieldData(keys.name, data).IsError());
        EXPECT_FALSE(added.Commit().IsError());
        return added.GetKey().GetValue();
    }

    // Held by pointer so that the teardown of the suite can remove the folder, rather than static
    // destruction at exit.
    static inline Testing::TemporaryFolder* folder = nullptr;
    static inline UniversalPath indexedPath, unindexedPath;
    static inline Keys keys;

    // Members are destroyed in reverse order, so the file user is released before the session that
    // opened it.
    DBSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> user;
};

TEST_P(DBFindTest, OperatorsOmitSeveralRequestsRelatedFieldsAndErrors) {
    // Names fields and table occurrences by pointers to members of Keys, which the loop below
    // resolves against the keys of the built file. By default a criterion searches Contacts
    // itself, first repetition.
    struct Criterion {
        KTSerialKey<9> DBSample::Keys::*field;
        const char16_t* text;
        uint16_t repetition{1};
        KTSerialKey<9> DBSample::Keys::*occurrence{&Keys::contactsAlias};
    };
    struct Request {
        std::vector<Criterion> criteria;
        bool omit{false};
    };
    // The serials must come in the order the find returns them. An error of 0 means that the find
    // succeeds.
    struct Case {
        const char* what;
        std::vector<Request> requests;
        std::vector<uint64_t> found;
        int32_t error{0};
    };
    using K = Keys;
    // The expectations fit ages of the serial plus a half: ">48" finds 48 because it holds 48.5,
    // and "10...12" stops at 11 because 12.5 lies past the end. Text compares as text, so "<Person
    // 2" takes in 10 to 19. Birth months repeat every twelve contacts, which is why a January
    // range gives 12, 24, 36 and 48. With "Person 1", a "*" also allows nothing after the 1 and
    // finds contact 1, while "#" needs exactly one more digit and leaves it out.
    const Case cases[] = {
        // Text: word beginnings by collation, whole words, the whole field.
        {"words begin", {{{{&K::name, u"person 4"}}}}, Join({{4}, Range(40, 49)})},
        {"word beginnings", {{{{&K::name, u"pers 4"}}}}, Join({{4}, Range(40, 49)})},
        {"case and accents do not matter", {{{{&K::name, u"P\u00C9RSON 7"}}}}, {7}},
        {"whole word", {{{{&K::name, u"=7"}}}}, {7}},
        {"whole field", {{{{&K::name, u"==person 7"}}}}, {7}},
        {"whole field, no part of it", {{{{&K::name, u"==Person"}}}}, {}, DBError::kNoRecordsMatch},
        {"zero or more characters", {{{{&K::name, u"Person 1*"}}}}, Join({{1}, Range(10, 19)})},
        {"one digit", {{{{&K::name, u"Person 1#"}}}}, Range(10, 19)},
        {"one character, the word ending", {{{{&K::name, u"=Person @"}}}}, Range(1, 9)},
        {"phrase", {{{{&K::name, u"\"son 4\""}}}}, Join({{4}, Range(40, 49)})},
        {"phrase from a word's start", {{{{&K::name, u"*\"son 4\""}}}}, {}, DBError::kNoRecordsMatch},
        {"text less than", {{{{&K::name, u"<Person 2"}}}}, Join({{1}, Range(10, 19)})},
        {"text range", {{{{&K::name, u"Person 3...Person 4"}}}}, Join({{3, 4}, Range(30, 39)})},
        {"any value", {{{{&K::name, u"*"}}}}, Range(1, kContactCount)},
        {"empty", {{{{&K::name, u"="}}}}, {}, DBError::kNoRecordsMatch},
        {"empty repetition", {{{{&K::tags, u"=", 1}}}}, Range(1, kContactCount)},
        {"duplicates", {{{{&K::tags, u"!", kTagRepetitions}}}}, Range(1, kContactCount)},
        {"no duplicates", {{{{&K::name, u"!"}}}}, {}, DBError::kNoRecordsMatch},
        // Numbers by value.
        {"number equal", {{{{&K::age, u"7.5"}}}}, {7}},
        {"number greater", {{{{&K::age, u">48"}}}}, {48, 49, 50}},
        {"number at most", {{{{&K::age, u"\u22642.5"}}}}, {1, 2}},
        {"number range", {{{{&K::age, u"10...12"}}}}, {10, 11}},
        {"not a number", {{{{&K::age, u"ten"}}}}, {}, 502},
        // Dates and times by value.
        {"date equal", {{{{&K::born, u"1980-02-02"}}}}, {1}},
        {"date after", {{{{&K::born, u">1980-12-01"}}}}, {11, 23, 35, 47}},
        {"date range", {{{{&K::born, u"1980-01-01...1980-01-31"}}}}, {12, 24, 36, 48}},
        {"today", {{{{&K::born, u"//"}}}}, {}, DBError::kNoRecordsMatch},
        {"a bad date", {{{{&K::born, u"1980-13-45"}}}}, {}, 500},
        {"time equal", {{{{&K::alarm, u"0:05:00"}}}}, {5}},
        {"time before", {{{{&K::alarm, u"<0:03:00"}}}}, {1, 2}},
        {"not a time", {{{{&K::alarm, u"noon"}}}}, {}, 501},
        {"a comparison with nothing", {{{{&K::age, u">"}}}}, {}, 508},
        // Requests: criteria of one request all, requests any; omit takes out.
        {"two criteria", {{{{&K::name, u"Person 1*"}, {&K::age, u">15.5"}}}}, Range(16, 19)},
        {"several requests", {{{{&K::name, u"=Person 1"}}}, {{{&K::name, u"=Person 2"}}}}, {1, 2}},
        {"omit", {{{{&K::name, u"Person 1*"}}}, {{{&K::name, u"==Person 1"}}, true}}, Range(10, 19)},
        {"omit first", {{{{&K::age, u">2.5"}}, true}}, {1, 2}},
        {"no criteria", {{{}}}, {}, DBError::kNoFindCriteria},
        // A related field: the contacts that a note names.
        {"related", {{{{&K::noteText, u"person", 1, &K::notesAlias}}}}, {3, 5}},
        {"related whole field", {{{{&K::noteText, u"==Person 5", 1, &K::notesAlias}}}}, {5}},
        {"related, none", {{{{&K::noteText, u"note", 1, &K::notesAlias}}}}, {}, DBError::kNoRecordsMatch},
        // Two relationships away: the contacts a note names whose namesake
        // in Contacts 2 meets the criterion.
        {"two steps", {{{{&K::age, u"5.5", 1, &K::contactsAgain}}}}, {5}},
        {"two steps, either", {{{{&K::age, u"<10", 1, &K::contactsAgain}}}}, {3, 5}},
        {"two steps, none", {{{{&K::age, u">10", 1, &K::contactsAgain}}}}, {}, DBError::kNoRecordsMatch},
    };
    for (const Case& c : cases) {
        DBRequestSet set(keys.contactsAlias);
        for (const Request& request : c.requests) {
            // The specification combines the occurrence, the field and the repetition. The
            // occurrence decides whether the criterion is met by the contact itself or by a record
            // related to it, though the rows returned are contacts either way.
            DBRequestSet::Request criteria;
            for (const Criterion& criterion : request.criteria)
                criteria.push_back({DBFieldSpec(keys.*criterion.occurrence, keys.*criterion.field,
                                                criterion.repetition),
                                    criterion.text, DBRequestSet::kMatchCriterion});
            set.AddRequest(criteria, request.omit);
        }
        RefCountedObjPtr<DBRowSet> rows;
        const DBError result = user->FindRecords(set, rows);
        EXPECT_EQ(result.GetError(), c.error) << c.what;
        // The codes of 500 and above in the table concern a criterion that can't be read, and must
        // carry the field at fault. Those cases have a single criterion, so the first one is the
        // field to expect; a case with a bad second criterion would need more than this. No rows
        // are compared for them.
        if (c.error >= 500) {
            const DBFieldError* field = DBFieldError::Retrieve(result);
            ASSERT_NE(field, nullptr) << c.what;
            EXPECT_EQ(field->GetFieldSpec().GetFieldKey(), keys.*c.requests[0].criteria[0].field) << c.what;
            continue;
        }
        // Stays empty when the find returns no row set, which is what the cases with an error
        // below 500 expect.
        std::vector<uint64_t> found;
        if (rows) {
            for (const auto& key : rows->GetRows())
                found.push_back(key.GetValue());
        }
        EXPECT_EQ(found, c.found) << c.what;
    }
    // Checked after all the finds, on the shared file: the name index must exist where indexing is
    // allowed and must be absent where it is not. Without this, both runs could pass without an
    // index ever being used.
    EXPECT_EQ(Indexed(keys.name), GetParam()) << "the first find that could use an index made one";
}

TEST_P(DBFindTest, AnIndexFollowsEveryCommitAndDelete) {
    OpenCopy("c");
    // This find comes before the changes so that, where indexing is allowed, the index already
    // exists and the commits have to keep it up to date. With 50 contacts no name begins with
    // "Person 7" but that of contact 7.
    EXPECT_EQ(Find(u"Person 7"), std::vector<uint64_t>{7});
    DBRecord seventh(*user, keys.contacts, KTSerialKey<9>(7));
    DBData renamed;
    renamed.SetAsText(u"Someone Else");
    ASSERT_FALSE(seventh.SetFieldData(keys.name, renamed).IsError());
    ASSERT_FALSE(seventh.Commit().IsError());
    // Contact 8 goes and a new record takes over its name below, so the index has to drop one
    // serial and add another under the same words.
    ASSERT_FALSE(DBRecord(*user, keys.contacts, KTSerialKey<9>(8)).Delete().IsError());
    DBRecord added(*user, keys.contacts);
    DBData name;
    name.SetAsText(u"Person 8");
    ASSERT_FALSE(added.SetFieldData(keys.name, name).IsError());
    ASSERT_FALSE(added.Commit().IsError());

    EXPECT_EQ(Find(u"Person 7"), std::vector<uint64_t>{});
    // Matches the second word of the new name in another case, so each word of a changed value
    // must have been entered.
    EXPECT_EQ(Find(u"else"), std::vector<uint64_t>{7});
    EXPECT_EQ(Find(u"=Person 8"), std::vector<uint64_t>{added.GetKey().GetValue()});
}

// A number's index keeps whole values, so a comparison on it is answered by
// the index alone: it must name exactly what the records hold after each change.
TEST_P(DBFindTest, ANumberIndexNamesWhatTheRecordsHoldAfterEveryChange) {
    OpenCopy("n");
    DBData age;
    // The table of steps needs this serial before the record exists. It is taken to be the one
    // after the last contact, and the "added" step asserts that.
    const uint64_t added = kContactCount + 1;
    // The steps build on each other: each change works on what the earlier ones left, so they
    // can't be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void()> change;
        // Ages 6.5 and 7.5 lie in this range and 8.5 does not, so the built file gives 6 and 7.
        std::vector<uint64_t> found; // 6...8
        std::vector<uint64_t> above; // >99
    };
    // The first step changes nothing. Its finds give the engine the chance to make the index
    // before the first change, so that later steps test its upkeep.
    const Step steps[] = {
        {"as built", [] {}, {6, 7}, {}},
        {"changed",
         [&] {
             // Moving the age from 7.5 to 100 must take contact 7 out of the first find and into
             // the second; an old entry left behind would show it in both.
             DBRecord seventh(*user, keys.contacts, KTSerialKey<9>(7));
             ASSERT_FALSE(age.SetAsText(u"100", DBData::kTypeNumber).IsError());
             ASSERT_FALSE(seventh.SetFieldData(keys.age, age).IsError());
             ASSERT_FALSE(seventh.Commit().IsError());
         },
         {6}, {7}},
        {"added",
         [&] {
             DBRecord record(*user, keys.contacts);
             ASSERT_FALSE(age.SetAsText(u"7", DBData::kTypeNumber).IsError());
             ASSERT_FALSE(record.SetFieldData(keys.age, age).IsError());
             ASSERT_FALSE(record.Commit().IsError());
             ASSERT_EQ(record.GetKey().GetValue(), added);
         },
         {6, added}, {7}},
        {"deleted", [&] { ASSERT_FALSE(DBRecord(*user, keys.contacts, KTSerialKey<9>(6)).Delete().IsError()); },
         {added}, {7}},
        {"cleared",
         [&] {
             // These are the two records that either criterion still finds, holding 100 and 7.
             // Once cleared, both finds must come back empty, which also shows that the bulk
             // clearing updates the index as single commits do.
             const std::vector<KTSerialKey<9>> every{KTSerialKey<9>(7), KTSerialKey<9>(added)};
             ASSERT_FALSE(ClearFieldValues(*user, keys.contacts, every, keys.age).IsError());
         },
         {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The same two finds run after every step, so an entry that is missing and one that is out
        // of date both show.
        EXPECT_EQ(FindIn(keys.age, u"6...8"), step.found);
        EXPECT_EQ(FindIn(keys.age, u">99"), step.above);
    }
}

// Swedish keeps "ä" a letter of its own, after "z"; English takes it for "a".
TEST_P(DBFindTest, TextCollatesAndMatchesInItsFieldsIndexLanguage) {
    OpenCopy("l");
    // Adam is added first and has the lower serial, which is why the cases that find both list him
    // first.
    const uint64_t adam = AddContact(u"Adam Zorn");
    const uint64_t aerla = AddContact(u"Ärla Berg");
    DBField name(*user->GetFieldCatalog(keys.contacts), keys.name);
    // In Swedish "ä" follows "z" and comes before "ö", so "<b" leaves Ärla out and "y...ö" takes
    // her in. In English she sorts as "arla", before "b". The numbered contacts begin with "p" and
    // meet none of these criteria.
    struct Case {
        const char* language;
        const char16_t* criterion;
        std::vector<uint64_t> found;
    } const cases[] = {
        {"en", u"a", {adam, aerla}},      {"sv", u"a", {adam}},
        {"sv", u"ä", {aerla}},        {"en", u"ä", {adam, aerla}},
        {"sv", u"<b", {adam}},             {"en", u"<b", {adam, aerla}},
        {"sv", u"=ärla", {aerla}},    {"en", u"=arla", {aerla}},
        {"sv", u"y...ö", {aerla}},
    };
    for (const Case& c : cases) {
        // The language changes from each case to the next, so an index made for one case can't
        // answer the next. The last case is Swedish, and the checks after the loop depend on that.
        ASSERT_FALSE(name.SetIndexLanguage(c.language).IsError());
        EXPECT_EQ(Find(c.criterion), c.found) << c.language << " " << ToUTF8(c.criterion);
    }
    // The index was made again in the language the field has now.
    EXPECT_EQ(DBFieldIndex(*user->GetMainFile(), keys.contacts, keys.name, 1, DBData::kTypeText, "sv").Exists(),
              GetParam());
    // Holds in both runs: where indexing is allowed, the English index must have gone with the
    // change of language, and elsewhere none was ever made.
    EXPECT_FALSE(DBFieldIndex(*user->GetMainFile(), keys.contacts, keys.name, 1, DBData::kTypeText, "en").Exists());
}

// A word begins another when its primary collation key begins the other's,
// with the index or without: a letter that collates as two ("ß", "æ") counts
// as both, and a word longer than an index entry keeps is judged whole.
TEST_P(DBFindTest, WordBeginningsAreTheSameWithTheIndexAsWithout) {
    OpenCopy("w");
    const std::u16string longWord = std::u16string(50, u'q') + u"xyz";
    const uint64_t strasse = AddContact(u"Stra\u00DFe Nord");
    const uint64_t aeble = AddContact(u"\u00C6ble Vej");
    const uint64_t longer = AddContact((longWord + u" Kane").c_str());
    // The long word is 50 times "q" followed by "xyz". These two criteria agree with each other
    // for 50 characters and differ in the 51st, where only the first one matches, so a comparison
    // that stops sooner would find the record for both.
    const std::u16string longStart = std::u16string(50, u'q') + u"x";
    const std::u16string otherEnd = std::u16string(50, u'q') + u"y";
    // "ß" collates as "ss", so "stras" ends halfway through that letter and still matches, while
    // "strasx" does not. Where a criterion has two words, each must begin a word of the name.
    struct Case {
        std::u16string criterion;
        std::vector<uint64_t> found;
    } const cases[] = {
        {u"stras", {strasse}},      {u"STRASSE nor", {strasse}}, {u"strasx", {}},
        {u"ae", {aeble}},           {u"aeb vej", {aeble}},       {u"aex", {}},
        {longStart, {longer}},      {otherEnd, {}},              {longStart + u" kan", {longer}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.criterion.c_str()), c.found) << ToUTF8(c.criterion.c_str());
}

// The indexes' root is the named key after the last one the list names; a
// key added to the list must not take its number.
TEST(DBFieldIndexRoot, NoNamedKeyTakesItsNumber) {
    // Compares each listed key with the second element of the root's key content, the one that
    // holds its number. It needs no file and so stands outside the fixture.
    for (const auto& key : kKTNamedKeys)
        EXPECT_NE(key.value, KFieldIndexes.GetContent()[1]) << key.name;
}

// Bool() supplies false and true, so every TEST_P above runs once on each file and must expect the
// same finds from both.
INSTANTIATE_TEST_SUITE_P(IndexedOrNot, DBFindTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test's name, so it must
                             // differ between the two values and hold only characters that
                             // GoogleTest allows.
                             return info.param ? "Indexed" : "Unindexed";
                         });

} // namespace
