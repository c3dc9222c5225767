/*
 * Checks how the calculation dialog's function list is built, filtered and turned into list items.
 * Rows are four strings: name, prototype, category number and search key; a category header has
 * its title in front and filler in the rest. RebuildSharedFunctionRows puts a file's custom
 * functions into shared rows, which BuildFunctionViewRows then reads along with the built-in
 * table, so it must run again after a function is added or its access changes. GetFunctionRows
 * narrows a view by typed words, and AppendRowsAsItems makes the items from rows.
 */
#include "definitions/CalcFunctionCatalog.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTFile.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using Quarn::unistring;

namespace {

class CalcFunctionCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(file.Create(Quarn::UniversalPath::FromPlatform(folder.Append("f.ovk"))).IsError());
        RebuildSharedFunctionRows(functions, false);
    }
    // The custom rows are shared by the whole process, so they are emptied here to keep one test's
    // functions out of the next.
    void TearDown() override {
        sCustomFunctionRows.clear();
    }

    static std::vector<unistring> Names(const std::vector<CalcFunctionRow>& rows) {
        std::vector<unistring> names;
        for (const CalcFunctionRow& row : rows) names.push_back(row[0]);
        return names;
    }
    static bool Has(const std::vector<CalcFunctionRow>& rows, const unistring& name) {
        return std::ranges::any_of(rows, [&](const CalcFunctionRow& row) { return row[0] == name; });
    }

    // The order matters: the catalog refers to the file, which lies in the folder, and members are
    // destroyed in reverse.
    Testing::TemporaryFolder folder;
    Quarn::KTFile file;
    Quarn::DBFunctionCatalog functions{file};
};

TEST_F(CalcFunctionCatalogTest, EachViewShowsItsCategoryUnderItsTitle) {
    std::vector<CalcFunctionRow> all;
    // View 0 is the flat list: every function sorted by name, without headers.
    BuildFunctionViewRows(all, 0);
    EXPECT_EQ(all.size(), Quarn::GetCalcFunctionTable().size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(all[i][2], kFunctionListFiller);
        if (i > 0) {
            EXPECT_LE(Quarn::CompareCalcNames(all[i - 1][0], all[i][0]), 0);
        }
    }
    std::vector<CalcFunctionRow> together;
    for (int32_t view = 2; view <= 17; ++view) {
        std::vector<CalcFunctionRow> rows;
        BuildFunctionViewRows(rows, view);
        ASSERT_FALSE(rows.empty()) << view;
        // A view's number gives both its title and its category: view 2 has title 3 and rows of
        // category 4, and view 15 holds category 17.
        EXPECT_EQ(rows[0], (CalcFunctionRow{Quarn::DBResource::GetCategoryName(135, 1, view + 1), u"--", u"--", u"--"}));
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][2], unistring::FromNumber(view + 2));
        together.insert(together.end(), rows.begin(), rows.end());
    }
    std::vector<CalcFunctionRow> first;
    BuildFunctionViewRows(first, 1);
    // View 1 is the views 2 to 17 joined in order, headers included.
    EXPECT_EQ(first, together);
    std::vector<CalcFunctionRow> text, get;
    BuildFunctionViewRows(text, 2);
    EXPECT_EQ(text[0][0], u"Text functions");
    EXPECT_TRUE(Has(text, u"Upper"));
    BuildFunctionViewRows(get, 15);
    EXPECT_EQ(Names(get), (std::vector<unistring>{u"Get functions", u"Get"}));
    // No custom functions and no plug-ins: their views are empty.
    for (int32_t view : {18, 19}) {
        std::vector<CalcFunctionRow> rows;
        BuildFunctionViewRows(rows, view);
        EXPECT_TRUE(rows.empty()) << view;
    }
}

TEST_F(CalcFunctionCatalogTest, CustomFunctionsAreTheFilesAndHiddenOnesNeedGlobalAccess) {
    Quarn::KTSerialKey<9> key;
    ASSERT_FALSE(functions.CreateFunction(u"Halve", {u"x"}, u"x / 2", key).IsError());
    ASSERT_FALSE(functions.CreateFunction(u"Secret", {}, u"42", key).IsError());
    // The key was overwritten by each creation, so at this point it names Secret. This call must
    // stay ahead of the creation of Add.
    ASSERT_FALSE(Quarn::DBFunction(functions, key).SetIsAvailableToUser(false).IsError());
    ASSERT_FALSE(functions.CreateFunction(u"Add", {u"a", u"b"}, u"a + b", key).IsError());

    RebuildSharedFunctionRows(functions, false);
    std::vector<CalcFunctionRow> rows;
    BuildFunctionViewRows(rows, 18);
    // Sorted by name although Halve was created first. Secret is left out because the rows were
    // rebuilt without global access. Category 20 is again the view number plus 2.
    EXPECT_EQ(rows, (std::vector<CalcFunctionRow>{{u"Custom functions", u"--", u"--", u"--"},
                                                  {u"Add", u"Add ( a ; b )", u"20", u"Add|"},
                                                  {u"Halve", u"Halve ( x )", u"20", u"Halve|"}}));
    RebuildSharedFunctionRows(functions, true);
    rows.clear();
    BuildFunctionViewRows(rows, 18);
    EXPECT_EQ(Names(rows), (std::vector<unistring>{u"Custom functions", u"Add", u"Halve", u"Secret"}));
    // A function without parameters has its bare name as prototype, with no parentheses.
    EXPECT_EQ(rows[3][1], u"Secret");
    rows.clear();
    BuildFunctionViewRows(rows, 0);
    EXPECT_TRUE(Has(rows, u"Halve"));
    // Three custom functions come on top of the built-in ones; the header is not counted, as view
    // 0 has none.
    EXPECT_EQ(rows.size(), Quarn::GetCalcFunctionTable().size() + 3);
}

TEST_F(CalcFunctionCatalogTest, FilterWordsMatchWordBeginningsInOrder) {
    // Ceiling's words are "round up".
    EXPECT_TRUE(Has(GetFunctionRows(u"round up", 0), u"Ceiling"));
    // Case is ignored and each typed word needs only begin a word: "ROU" begins "round" and "U"
    // begins "up". The reverse order below finds nothing.
    EXPECT_TRUE(Has(GetFunctionRows(u"ROU U", 0), u"Ceiling"));
    EXPECT_FALSE(Has(GetFunctionRows(u"up round", 0), u"Ceiling"));
    // The prototype beginning with the whole filter keeps a row whose words do not match.
    EXPECT_TRUE(Has(GetFunctionRows(u"Left ( te", 0), u"Left"));
    const std::vector<CalcFunctionRow> dates = GetFunctionRows(u"date", 1);
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates[0][0], u"Date functions");
    // A category keeps its header only with rows retained under it.
    EXPECT_FALSE(Has(dates, u"Text functions"));
    // Two headers in a row would mean an empty category, and a header at the end would mean the
    // same for the last one.
    for (size_t i = 0; i + 1 < dates.size(); ++i)
        EXPECT_FALSE(dates[i][2] == kFunctionListFiller && dates[i + 1][2] == kFunctionListFiller);
    EXPECT_NE(dates.back()[2], kFunctionListFiller);
    EXPECT_TRUE(GetFunctionRows(u"nothing matches this", 1).empty());
}

TEST_F(CalcFunctionCatalogTest, RowsBecomeItemsWithTheirWordsAndDescription) {
    struct Case {
        const char16_t* key;
        const char16_t* prefix;
        const char16_t* words;
        const char16_t* description;
    };
    // The key is split at its last bar, so "w|x|the rest" keeps "w|x" as its words. Without a bar
    // the whole key is the description. A prefix goes in front with a blank line between, and an
    // empty one adds no blank line.
    for (const Case& c : {Case{u"a b|says what", u"", u"a b", u"says what"},
                          Case{u"no bar", u"", u"", u"no bar"}, Case{u"w|x|the rest", u"", u"w|x", u"the rest"},
                          Case{u"w|text", u"F ( x )", u"w", u"F ( x )\n\ntext"}}) {
        CalcListItem item;
        SplitSearchKey(item, c.key, c.prefix);
        EXPECT_EQ(item.searchWords, unistring(c.words)) << Quarn::ToUTF8(c.key);
        EXPECT_EQ(item.description, unistring(c.description)) << Quarn::ToUTF8(c.key);
    }
    std::vector<CalcListItem> items;
    AppendRowsAsItems({{u"Get functions", u"--", u"--", u"--"}, {u"Get", u"Get ( parameter )", u"17", u"Get w|d"},
                       {u"Abs", u"Abs ( number )", u"5", u"Abs|d"}},
                      items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, kHeader);
    EXPECT_EQ(items[1].kind, kParameterWord);
    EXPECT_EQ(items[2].kind, kFunction);
    // The row's prototype serves as the prefix of its description.
    EXPECT_EQ(items[2].description, u"Abs ( number )\n\nd");
}

} // namespace
