/*
 * Fills a table with nine places and checks the lists of values that DBValueListIter draws from a
 * field or from a custom list. The tests load an iterator by the list's key, then read its
 * entries, narrow them to those that match a typed prefix and look up rows. A field's list is
 * sorted, free of duplicates and blind to case, while a custom list keeps its own order and tells
 * case apart. Later tests edit or delete what a list is built on and load it again, and the last
 * one searches the lines of a single DBData without a database.
 */
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// A table of places whose cities repeat, differ in case and accents, and
/// sort differently by code unit and by collation; a list of the City
/// field's values and a custom list with a separator.
class DBValueListTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("v.ovk")), {}).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Places", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Places", table, alias).IsError());
        DBFieldCatalog& fields = *user->GetFieldCatalog(table);
        ASSERT_FALSE(fields.CreateField(u"City", DBData::kTypeText, city).IsError());
        ASSERT_FALSE(fields.CreateField(u"Since", DBData::kTypeDate, since).IsError());
        const char16_t* cities[] = {u"Quillford", u"zürich", u"Ålborg", u"Quarry", u"Zagreb", u"quillford",
                                    u"Ely",       u"",       u"Quay"};
        // The day number only spreads the dates: 10 % 3 + 10 is 11, then come 12 and 10, and so
        // on. Nine records thus share three dates, 10 to 12 March 2015, and the first record does
        // not have the earliest.
        int day = 10;
        for (const char16_t* name : cities) {
            DBRecord record(*user, table);
            DBData value;
            value.SetAsText(name);
            ASSERT_FALSE(record.SetFieldData(city, value).IsError());
            value.SetAsDate(DBData::DateToDays(2015, 3, day % 3 + 10));
            ++day;
            ASSERT_FALSE(record.SetFieldData(since, value).IsError());
            ASSERT_FALSE(record.Commit().IsError());
        }
        DBValueListCatalog& lists = user->GetValueListCatalog();
        ASSERT_FALSE(lists.CreateFieldValueList(u"Cities", alias, city, cities_).IsError());
        ASSERT_FALSE(lists.CreateValueList(u"Categories", {u"Customer", u"Supplier", u"-", u"Partner"}, categories)
                         .IsError());
    }

    // Collects the current subset by reading rows from 0 until GetSubsetEntryText returns false,
    // so it needs no count and can be compared with GetSubsetCount.
    std::vector<unistring> Subset(DBValueListIter& iter) {
        std::vector<unistring> texts;
        unistring text;
        for (size_t row = 0; iter.GetSubsetEntryText(row, text); ++row)
            texts.push_back(text);
        return texts;
    }

    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    // The keys cities_ and categories belong to value lists, city and since to fields.
    KTSerialKey<9> table, alias, city, since, cities_, categories;
};

TEST_F(DBValueListTest, FieldValuesAreDistinctAndCollated) {
    DBValueListIter iter;
    ASSERT_FALSE(iter.Load(*user, cities_).IsError());
    EXPECT_FALSE(iter.CanEditValueList());
    EXPECT_FALSE(iter.IsCaseSensitive());
    // Empty values are none; "quillford" is "Quillford" again; Å sorts as A
    // in the root collation, ü as u.
    const std::vector<unistring> expected{u"Ålborg", u"Ely", u"Quarry", u"Quay", u"Quillford", u"Zagreb", u"zürich"};
    // Nine records give seven entries: the empty name is left out and "quillford" falls together
    // with "Quillford", whose spelling from the earlier record is the one kept.
    ASSERT_EQ(iter.GetSavedCount(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row) {
        unistring text;
        ASSERT_TRUE(iter.GetEntryText(row, text));
        EXPECT_EQ(text, expected[row]) << row;
    }
    unistring past;
    // Rows count from 0, so the size of the list is the first row past its end.
    EXPECT_FALSE(iter.GetEntryText(expected.size(), past));

    // A date field's values by date, through Setup as the field's own list.
    DBValueListIterPtr dates;
    const DBField field(*user->GetFieldCatalog(table), since);
    ASSERT_FALSE(dates.Setup(*user, DBFieldSpec(alias, since), &field, nullptr, true, Locale(), false, false)
                     .IsError());
    // Nine records hold three different dates, and they come out in date order although the first
    // record has the 11th.
    ASSERT_EQ(dates->GetSavedCount(), 3u);
    DBData first;
    ASSERT_TRUE(dates->GetEntryValue(0, first));
    EXPECT_EQ(first.GetAsText(), u"2015-03-10");
    EXPECT_EQ(dates->GetValue(2), u"2015-03-12");
}

TEST_F(DBValueListTest, PrefixSubsetsWhileTyping) {
    DBValueListIter iter;
    ASSERT_FALSE(iter.Load(*user, cities_).IsError());
    struct Case {
        const char16_t* typed;
        std::vector<unistring> subset;
        bool exact;
    };
    // Matching ignores case, so "z" finds both Zagreb and zürich, while "Zü" leaves only zürich.
    // "QUAY" counts as exact although the value is written "Quay". A prefix that matches nothing
    // returns false and leaves an empty subset, not the whole list.
    const Case cases[] = {
        {u"qu", {u"Quarry", u"Quay", u"Quillford"}, false},
        {u"QUAY", {u"Quay"}, true},
        {u"z", {u"Zagreb", u"zürich"}, false},
        {u"Zü", {u"zürich"}, false},
        {u"x", {}, false},
    };
    for (const Case& c : cases) {
        // Starts as true so that the cases expecting false show that MatchPrefix sets it.
        bool exact = true;
        EXPECT_EQ(iter.MatchPrefix(c.typed, DBValueListIter::kTypingSubsetLimit, exact), !c.subset.empty());
        EXPECT_EQ(Subset(iter), c.subset) << unistring(c.typed).ToUTF8();
        EXPECT_EQ(exact, c.exact) << unistring(c.typed).ToUTF8();
        EXPECT_EQ(iter.GetSubsetCount(), c.subset.size());
    }
    bool exact = false;
    // Three values begin with "qu", but the limit of 2 keeps the first two in list order.
    ASSERT_TRUE(iter.MatchPrefix(u"qu", 2, exact));
    EXPECT_EQ(Subset(iter), (std::vector<unistring>{u"Quarry", u"Quay"}));
    // Rows are counted within the subset: Quay is row 1 of Quarry and Quay, though it is row 3 of
    // the whole list. Ely is in the list but not in the subset, so it is not found until the
    // subset is cleared.
    EXPECT_EQ(iter.FindRow(u"quay"), 1u);
    EXPECT_EQ(iter.FindRow(u"Ely"), DBValueListIter::kNoRow);
    iter.ClearSubset();
    EXPECT_EQ(iter.GetSubsetCount(), 7u);
    EXPECT_EQ(iter.FindRow(u"Ely"), 1u);

    struct Length {
        const char16_t* typed;
        const char16_t* value;
        size_t length;
    };
    // The length is counted in the value and not in what was typed, since the two can differ: the
    // six letters of "STRASS" cover the five of "Straß", because ß matches "ss". Without a match,
    // or with nothing typed, it is 0.
    const Length lengths[] = {{u"qu", u"Quillford", 2}, {u"STRASS", u"Straße", 5}, {u"strasse", u"Straße", 6},
                              {u"x", u"Quay", 0},       {u"", u"Quay", 0}};
    for (const Length& l : lengths)
        EXPECT_EQ(DBValueListIter::GetPrefixMatchLength(l.typed, l.value), l.length) << unistring(l.typed).ToUTF8();
}

TEST_F(DBValueListTest, CustomValuesKeepTheirOrderCaseAndSeparators) {
    DBValueListIter iter;
    ASSERT_FALSE(iter.Load(*user, categories).IsError());
    EXPECT_TRUE(iter.CanEditValueList());
    EXPECT_TRUE(iter.IsCaseSensitive());
    // The separator takes up a row like any other entry, so Partner is row 3.
    ASSERT_EQ(iter.GetSavedCount(), 4u);
    EXPECT_TRUE(DBValueListIter::IsSeparator(iter.GetValue(2)));
    EXPECT_EQ(iter.FindRow(u"Partner"), 3u);
    EXPECT_EQ(iter.FindRow(u"partner"), DBValueListIter::kNoRow);
    // Type-ahead walks on from a row, wraps, and never stops on a separator.
    EXPECT_EQ(iter.FindPrefixFrom(0, u"p"), 3u);
    EXPECT_EQ(iter.FindPrefixFrom(2, u"c"), 0u);
    // Row 2 does begin with "-", but it is a separator and so does not count as a match.
    EXPECT_EQ(iter.FindPrefixFrom(0, u"-"), DBValueListIter::kNoRow);
    bool exact = false;
    // An empty prefix matches all the values except the separator, and the limit of 0 does not cut
    // the subset short.
    EXPECT_TRUE(iter.MatchPrefix(u"", 0, exact));
    EXPECT_EQ(Subset(iter), (std::vector<unistring>{u"Customer", u"Supplier", u"Partner"}));

    // Edited values are read again by a reload, with a new serial.
    const uint64_t serial = iter.GetDataSerial();
    // The edit goes through a separate DBValueList on the catalog, so the iterator has to be
    // reloaded to see it.
    DBValueList list(user->GetValueListCatalog(), categories);
    ASSERT_FALSE(list.SetCustomListData(u"Customer\r\nFriend\n\nPartner").IsError());
    ASSERT_FALSE(iter.Reload().IsError());
    EXPECT_NE(iter.GetDataSerial(), serial);
    // The pair \r\n ends one line, not two, and the empty line before Partner gives no entry, so
    // three values remain.
    EXPECT_EQ(iter.GetSavedCount(), 3u);
    EXPECT_EQ(iter.GetValue(1), u"Friend");
    // The name of a list is found regardless of case, unlike the values in this list. A name that
    // no list has gives the key KUnknown.
    EXPECT_EQ(user->GetValueListCatalog().FindValueList(u"categories"), categories);
    EXPECT_EQ(user->GetValueListCatalog().FindValueList(u"Nothing"), KTSerialKey<9>(KUnknown));
}

TEST_F(DBValueListTest, ListOfADeletedFieldHasStatusNineAndNoValues) {
    ASSERT_FALSE(user->GetFieldCatalog(table)->DeleteMember(city).IsError());
    DBValueListIter iter;
    // The list itself still exists and only its field is gone. Load returns the error, GetStatus
    // keeps it, and reads and searches after it find nothing rather than fail.
    EXPECT_EQ(iter.Load(*user, cities_).GetError(), DBError::kValueListFieldMissing);
    EXPECT_EQ(iter.GetStatus().GetError(), DBError::kValueListFieldMissing);
    EXPECT_EQ(iter.GetSavedCount(), 0u);
    unistring text;
    EXPECT_FALSE(iter.GetEntryText(0, text));
    bool exact = false;
    EXPECT_FALSE(iter.MatchPrefix(u"Q", 100, exact));
    EXPECT_EQ(iter.FindRow(u"Quay"), DBValueListIter::kNoRow);

    // A list of a deleted occurrence, and a list that is gone.
    ASSERT_FALSE(user->GetTableAliasCatalog().DeleteMember(alias).IsError());
    EXPECT_EQ(iter.Load(*user, cities_).GetError(), DBError::kValueListFieldMissing);
    // No list has the key 77, so the error differs from that of a list whose field is missing.
    EXPECT_EQ(iter.Load(*user, KTSerialKey<9>(uint64_t{77})).GetError(), DBError::kDataMissing);
}

TEST(DBDataValueList, FindsAValueAmongTheLinesHeld) {
    DBData held;
    held.SetAsText(u"Customer\rPartner\nFriend");
    struct Case {
        const char16_t* value;
        bool caseSensitive;
        bool found;
    };
    // A value has to equal a whole line, so "Part" does not match Partner, and a value that itself
    // spans two lines matches neither. Both \r and \n end a line in the held text. An empty value
    // is not found even when case is ignored.
    const Case cases[] = {{u"Partner", true, true},  {u"partner", true, false}, {u"partner", false, true},
                          {u"Friend", true, true},   {u"Part", true, false},    {u"", false, false},
                          {u"Customer\rPartner", true, false}};
    for (const Case& c : cases) {
        DBData value;
        value.SetAsText(c.value);
        EXPECT_EQ(held.FindValueInList(value, c.caseSensitive), c.found) << unistring(c.value).ToUTF8();
    }
    // Data that was never set holds no lines, so nothing can be found in it.
    EXPECT_FALSE(DBData().FindValueInList(held, false));
}

} // namespace
