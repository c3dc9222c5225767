// A workbook's sheets and named ranges read and imported as records; the
// chooser that picks one; workbooks that cannot be read, or pass a limit,
// refused.
#include "exchange/import/OVImportExcelUI.h"
#include "exchange/import/OVImportManagerUI.h"

#include "FreshFile.h"
#include "../platform/ovengine/BiffWorkbook.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace Quarn;
using Parser = Excel2007FileParser;
using Chooser = OVExcel2007ChooseWorksheetDlg;

// Each test gets a fresh fixture, so every one starts from its own copy of the same small
// workbook, written by libxlsxwriter and then read back by the code under test. The rows, names
// and order of sheets set up here are what the tests' expected values rest on: a row or column
// added to People also shifts the limit cases.
class WorkbookImport : public ::testing::Test {
protected:
    // The scripted user is reset before anything can ask, so no answer left by an earlier test is
    // taken for this one.
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        UseEnglishModule();
        // Two sheets; a range of the first; a range of the same name on each
        // sheet, the first sheet's later in the table; a name that is no range.
        path = folder.Append("staff_2026.xlsx");
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* people = workbook_add_worksheet(book, "People");
        lxw_worksheet* towns = workbook_add_worksheet(book, "Towns");
        lxw_format* date = workbook_add_format(book);
        // A workbook stores a date as a plain serial number; the number format is what marks the
        // cell as a date. Without it the Born column would hold numbers, and the checks for a date
        // cell and a date field would fail.
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(people, 0, 0, "Name", nullptr);
        worksheet_write_string(people, 0, 1, "Born", nullptr);
        worksheet_write_string(people, 0, 2, "Age", nullptr);
        struct {
            const char* name;
            lxw_datetime born;
            double age;
        } rows[] = {{"Ada", {1990, 5, 1, 0, 0, 0}, 35}, {"Ben", {1985, 12, 31, 0, 0, 0}, 40.5}};
        // Rows and columns count from 0 in libxlsxwriter and the header fills row 0, so record r
        // goes to row r + 1: Ada to row 1, Ben to row 2. People is thus 3 rows by 3 columns.
        for (lxw_row_t r = 0; r < 2; ++r) {
            worksheet_write_string(people, r + 1, 0, rows[r].name, nullptr);
            worksheet_write_datetime(people, r + 1, 1, &rows[r].born, date);
            worksheet_write_number(people, r + 1, 2, rows[r].age, nullptr);
        }
        worksheet_write_string(towns, 0, 0, "Town", nullptr);
        worksheet_write_string(towns, 1, 0, "Oslo", nullptr);
        worksheet_write_string(towns, 2, 0, "Rome", nullptr);
        // A bare name belongs to the whole workbook, one written as Sheet!Name to that sheet
        // alone, which is how two names Pick can stand side by side. In A1 notation rows count
        // from 1, so Towns!$A$2:$A$3 is Oslo and Rome without the header, and People!$A$2:$A$2 is
        // the single cell Ada.
        workbook_define_name(book, "Adults", "=People!$A$1:$C$3");
        workbook_define_name(book, "Towns!Pick", "=Towns!$A$2:$A$3");
        workbook_define_name(book, "People!Pick", "=People!$A$2:$A$2");
        // A constant, not cells: it counts among the defined names but not among the usable
        // ranges, hence 4 names and 3 ranges in the tests.
        workbook_define_name(book, "Rate", "=0.25");
        // Closing is what writes the file and frees the book with its sheets and formats; until
        // then there is nothing at the path to open, and afterwards none of these pointers may be
        // used.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    void TearDown() override {
        Testing::ScriptedUser::Reset();
        ResourceModule::SetCurrent(nullptr);
    }
    // Reduces cells to their text so that whole grids compare with one equality. The kind of a
    // cell is lost here and has to be checked on the rows themselves. A row without cells still
    // gives an empty inner vector, so the count of rows is kept.
    static std::vector<std::vector<unistring>> Texts(const Parser::Rows& rows) {
        std::vector<std::vector<unistring>> texts;
        for (const auto& row : rows) {
            texts.emplace_back();
            for (const Parser::Cell& cell : row)
                texts.back().push_back(cell.text);
        }
        return texts;
    }

    Testing::TemporaryFolder folder;
    std::string path;
};

TEST_F(WorkbookImport, TheSheetsRangesAndCellsAreRead) {
    Parser parser;
    ASSERT_FALSE(parser.Open(UniversalPath::FromPlatform(path)).IsError());
    EXPECT_EQ(parser.GetWorksheetRecords(), (std::vector<unistring>{u"People", u"Towns"}));
    std::vector<std::pair<unistring, bool>> names;
    for (const Parser::DefinedName& name : parser.GetDefinedNames())
        names.emplace_back(name.name, name.usable);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(parser.GetUsableRangeCount(), 3u);
    // The same rows object is handed to the sheet read and to each range read below. The
    // comparisons therefore also require a read to replace what an earlier one left, not to append
    // to it.
    Parser::Rows rows;
    ASSERT_FALSE(parser.ReadSheet(0, rows).IsError());
    EXPECT_EQ(Texts(rows), (std::vector<std::vector<unistring>>{{u"Name", u"Born", u"Age"},
                                                                 {u"Ada", u"1990-05-01", u"35"},
                                                                 {u"Ben", u"1985-12-31", u"40.5"}}));
    // Row 1 is Ada's, below the header. The text alone would not tell a real date from a string
    // spelled the same way.
    EXPECT_EQ(rows[1][1].kind, Parser::CellKind::kDate);
    EXPECT_EQ(rows[1][2].kind, Parser::CellKind::kNumber);
    // Each usable range gives just its rectangle.
    std::vector<std::vector<std::vector<unistring>>> ranges;
    // ReadRange takes a position in the full table of names, not one among the usable, so the loop
    // runs over all the names and skips those that are no range.
    for (size_t i = 0; i < parser.GetDefinedNames().size(); ++i)
        if (parser.GetDefinedNames()[i].usable) {
            ASSERT_FALSE(parser.ReadRange(i, rows).IsError());
            ranges.push_back(Texts(rows));
        }
    // The two ranges are searched for among the results, so the order of the names in the table
    // does not matter here.
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::vector<std::vector<unistring>>{{u"Oslo"}, {u"Rome"}}),
              ranges.end());
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::vector<std::vector<unistring>>{{u"Ada"}}), ranges.end());
}

// A choice value tells a range from a worksheet by the bit 0x1000: a name
// at that position or later would read as another, and is not offered.
TEST_F(WorkbookImport, ANameAtPosition0x1000OrLaterIsNotUsable) {
    // 4098 names, positions 0 to 0x1001, reach two past the last usable one. The number is padded
    // to five digits so that sorting the names by text keeps them in the order of their numbers.
    const std::string many = folder.Append("many.xlsx");
    lxw_workbook* book = workbook_new(many.c_str());
    (void)workbook_add_worksheet(book, "Data");
    for (int i = 0; i < 0x1000 + 2; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%05d", i);
        ASSERT_EQ(workbook_define_name(book, name, "=Data!$A$1:$B$2"), LXW_NO_ERROR);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    Parser parser;
    ASSERT_FALSE(parser.Open(UniversalPath::FromPlatform(many)).IsError());
    ASSERT_EQ(parser.GetDefinedNames().size(), size_t(0x1000 + 2));
    // The edge itself: 0x0FFF with the bit set is 0x1FFF, still distinct. 0x1000 already contains
    // the bit, so setting it changes nothing and the value equals that of position 0; 0x1001 would
    // likewise read as position 1.
    EXPECT_TRUE(parser.GetDefinedNames()[0x0FFF].usable);
    EXPECT_FALSE(parser.GetDefinedNames()[0x1000].usable);
    EXPECT_FALSE(parser.GetDefinedNames()[0x1001].usable);
    EXPECT_EQ(parser.GetUsableRangeCount(), size_t(0x1000));
}

TEST_F(WorkbookImport, AWorkbookThatCannotBeReadOrPassesALimitIsRefused) {
    // The file begins with the signature of a ZIP entry but holds no archive after it, so looking
    // at the first four bytes is not enough to refuse it. The second file lacks even the
    // signature. Each stream is a temporary, closed at the end of its statement, so both files are
    // complete before a parser opens them.
    std::ofstream(folder.Append("fake.xlsx"), std::ios::binary) << "PK\x03\x04 no archive";
    std::ofstream(folder.Append("text.xlsx"), std::ios::binary) << "Name,Town\n";
    // Empty braces keep the default limits. In the other cases one limit is tight and the rest are
    // roomy, so a refusal points to that one: People has 3 rows and 3 columns, and a limit of 2 is
    // passed by just one.
    const struct {
        std::string file;
        Parser::Limits limits;
        int32_t error;
    } cases[] = {
        {"gone.xlsx", {}, DBError::kFileNotFound},
        {"fake.xlsx", {}, Parser::kRefused},
        {"text.xlsx", {}, Parser::kRefused},
        // An entry larger than allowed, all of them together, too many rows or columns.
        {"staff_2026.xlsx", {200, 1 << 20, 1048576, 16384}, Parser::kRefused},
        {"staff_2026.xlsx", {1 << 20, 2000, 1048576, 16384}, Parser::kRefused},
        {"staff_2026.xlsx", {1 << 20, 1 << 20, 2, 16384}, Parser::kRefused},
        {"staff_2026.xlsx", {1 << 20, 1 << 20, 1048576, 2}, Parser::kRefused},
    };
    for (const auto& c : cases) {
        Parser parser;
        // Set before Open, since opening may already be the step that refuses.
        parser.SetLimits(c.limits);
        DBError error = parser.Open(UniversalPath::FromPlatform(folder.Append(c.file)));
        Parser::Rows rows;
        // Either step may refuse, and the first error is the one compared. The sheet is read only
        // if the workbook opened.
        if (!error.IsError()) error = parser.ReadSheet(0, rows);
        EXPECT_EQ(error.GetError(), c.error) << c.file << " " << c.limits.entryBytes << " " << c.limits.rows;
        // A refusal must leave no partial result: with a limit of 2 rows, the two that would have
        // fitted are not handed back either.
        EXPECT_TRUE(rows.empty()) << c.file;
    }
}

// The chooser over the workbook: where it opens, how the ranges are listed,
// what a choice writes; the workbook's "_" doubled in the prompt.
TEST_F(WorkbookImport, TheChooserOpensOnThePreviousChoiceAndWritesTheNewOne) {
    Parser parser;
    ASSERT_FALSE(parser.Open(UniversalPath::FromPlatform(path)).IsError());
    // The ranges in table order: Adults, then the two of name Pick.
    int32_t towns = -1, people = -1;
    // The two names Pick differ only by their sheet, counted from 0, so 1 is Towns. Positions are
    // looked up rather than written down, as the order of the table is up to the writer of the
    // workbook.
    for (size_t i = 0; i < parser.GetDefinedNames().size(); ++i) {
        const Parser::DefinedName& name = parser.GetDefinedNames()[i];
        if (name.name == u"Pick") (name.sheet == 1 ? towns : people) = int32_t(i);
    }
    // Both must be found before towns is combined with the range bit below: -1 has all bits set
    // and would pass through unchanged as a wrong choice.
    ASSERT_GE(towns, 0);
    ASSERT_GE(people, 0);
    const std::vector<unistring> texts = Chooser::RangeTexts(parser);
    ASSERT_EQ(texts.size(), 3u);
    // The first of the two of one name shows its sheet; the last its name alone.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), u"Pick"), 1);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const unistring& t) { return t.ends_with(u"!Pick"); }), 1);

    // The cases in turn: a previous worksheet is kept; the same value without hasPrevious is
    // ignored and the first sheet taken; a previous value with the range bit opens on that range;
    // and a click on the ranges item followed by row 2 picks the third range. A written value of
    // -2 stands for a position worked out in the loop.
    const struct {
        int32_t previous;
        bool hasPrevious;
        int press; // the item clicked first, 0 for none
        int row;   // the row chosen, -1 to keep the one selected
        std::vector<unistring> shown;
        int32_t written;
    } cases[] = {
        {1, true, 0, -1, {u"People", u"Towns"}, 1},
        {1, false, 0, -1, {u"People", u"Towns"}, 0},
        {towns | Parser::kRangeBit, true, 0, -1, texts, towns | Parser::kRangeBit},
        {0, false, Chooser::kRanges, 2, texts, -2},
    };
    for (const auto& c : cases) {
        // Reset for each case, because the prompt is checked on the first entry of the transcript,
        // which must come from this case's dialog.
        Testing::ScriptedUser::Reset();
        Testing::Answer answer = Testing::Answer::Button(1);
        if (c.press) answer = Testing::Answer::Button(c.press);
        Testing::ScriptedUser::Queue(answer);
        // A click on an item does not end the dialog, so it needs a second answer, which selects
        // the row and presses button 1. Both are queued beforehand because DoModal returns only
        // when the dialog is done.
        if (c.press) {
            Testing::Answer then = Testing::Answer::Button(1);
            if (c.row >= 0) then.SetItem(Chooser::kList, int64_t(c.row));
            Testing::ScriptedUser::Queue(then);
        }
        OVExcelProfile profile;
        Chooser dialog(profile, parser, c.previous, c.hasPrevious);
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.previous;
        // -2: the third usable range, by its place in the table.
        int32_t third = -1;
        // Counts usable names only but keeps the position in the full table. With Adults, Pick,
        // Pick, Rate the third is at 2; were Rate at 1, it would be at 3.
        for (size_t i = 0, seen = 0; i < parser.GetDefinedNames().size() && third < 0; ++i)
            if (parser.GetDefinedNames()[i].usable && ++seen == 3) third = int32_t(i);
        const int32_t expected = c.written == -2 ? third | Parser::kRangeBit : c.written;
        EXPECT_EQ(profile.GetWorksheetIndex(), expected) << c.previous;
        // The dialog's answer is the written value plus one: worksheet 1 gives 2, and the range at
        // position 2, written as 0x1002, gives 0x1003.
        EXPECT_EQ(dialog.GetAnswer(), expected + 1) << c.previous;
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_FALSE(transcript.empty());
        EXPECT_NE(transcript.front().shown.text.find(u"staff__2026.xlsx"), unistring::npos)
            << transcript.front().shown.text.ToUTF8();
    }
}

// Through the import: the chosen sheet becomes a new table, its first row
// the fields' names, a column of dates a date field, of numbers a number field.
TEST_F(WorkbookImport, TheChosenSheetBecomesATableOfTypedFields) {
    Testing::TemporaryFolder elsewhere;
    OVSession session;
    DBError error;
    auto* file = CreateFreshFile(session, elsewhere.Append("Fresh.ovp12"));
    ASSERT_NE(file, nullptr);
    OVWindowModel* window = session.OpenWindow(*file, true, false);
    ASSERT_NE(window, nullptr);
    // Queued before the import begins, since the chooser asks in the course of it. Row 0 is
    // People, the sheet with a text, a date and a number column.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(Chooser::kList, int64_t(0)));
    OVImportManagerUI importer(*window);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    // The import reports the key of the table alias it made. Fields and records belong to the base
    // table, so its key is looked up from the alias, while FindAll below takes the alias key.
    const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
    const KTSerialKey<9> table = file->GetTableAliasCatalog().GetBaseTableKey(made);
    DBFieldCatalog* fields = file->GetFieldCatalog(table);
    ASSERT_NE(fields, nullptr);
    std::vector<unistring> names;
    std::vector<int32_t> types;
    // Fields are visited in list order, so the comparisons check the order of the columns as well
    // as their names and types.
    for (const KTSerialKey<9>& key : fields->GetOrder(KList)) {
        names.push_back(fields->GetMemberName(key));
        types.push_back(DBField(*fields, key).GetDataType());
    }
    EXPECT_EQ(names, (std::vector<unistring>{u"Name", u"Born", u"Age"}));
    EXPECT_EQ(types, (std::vector<int32_t>{DBField::kDataText, DBField::kDataDate, DBField::kDataNumber}));
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(file->FindAll(made, all).IsError());
    std::vector<std::vector<unistring>> records;
    // Offsets into the row set count from 1, so the last one equals the row count and the loop
    // includes it.
    for (uint64_t offset = 1; offset <= all->GetRowCount(); ++offset) {
        DBRecord record(*file, table, all->GetRowKey(offset));
        records.emplace_back();
        for (const KTSerialKey<9>& key : fields->GetOrder(KList)) {
            DBData data;
            (void)record.GetFieldData(key, data);
            records.back().push_back(data.GetAsText());
        }
    }
    // Two records, not three: the header row went into the field names and must not appear as
    // data.
    EXPECT_EQ(records, (std::vector<std::vector<unistring>>{{u"Ada", u"1990-05-01", u"35"},
                                                            {u"Ben", u"1985-12-31", u"40.5"}}));
    (void)session.CloseFileUser(error, file);
}

// An older .xls workbook asks with the same chooser, which lists its
// worksheets; the one chosen becomes the new table.
TEST_F(WorkbookImport, AnOlderWorkbooksChosenWorksheetIsImported) {
    const std::string old = folder.Append("older.xls");
    // The workbook is built in memory as bytes and written in binary mode, so that no byte is
    // altered as a line ending. The two sheets differ in width and rows, so importing the wrong
    // one could not pass.
    std::ofstream(old, std::ios::binary) << BiffTest::XlsFile(
        {{u"People", {{u"Name"}, {u"Ada"}}}, {u"Towns", {{u"Town", u"Land"}, {u"Oslo", u"Norway"}, {u"Rome", u"Italy"}}}});
    Testing::TemporaryFolder elsewhere;
    OVSession session;
    DBError error;
    auto* file = CreateFreshFile(session, elsewhere.Append("Fresh.ovp12"));
    ASSERT_NE(file, nullptr);
    OVWindowModel* window = session.OpenWindow(*file, true, false);
    ASSERT_NE(window, nullptr);
    // Row 1 is Towns. Choosing a sheet other than the first shows that the selection is followed
    // and not merely a default.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(Chooser::kList, int64_t(1)));
    OVImportManagerUI importer(*window);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(old), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_FALSE(transcript.empty());
    EXPECT_NE(Testing::ScriptedUser::FormatLine(transcript.front()).find("4100"), std::string::npos)
        << Testing::ScriptedUser::FormatLine(transcript.front());
    const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
    const KTSerialKey<9> table = file->GetTableAliasCatalog().GetBaseTableKey(made);
    DBFieldCatalog* fields = file->GetFieldCatalog(table);
    ASSERT_NE(fields, nullptr);
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(file->FindAll(made, all).IsError());
    std::vector<std::vector<unistring>> records;
    for (uint64_t offset = 1; offset <= all->GetRowCount(); ++offset) {
        DBRecord record(*file, table, all->GetRowKey(offset));
        records.emplace_back();
        for (const KTSerialKey<9>& key : fields->GetOrder(KList)) {
            DBData data;
            (void)record.GetFieldData(key, data);
            records.back().push_back(data.GetAsText());
        }
    }
    // Unlike the .xlsx import above, the first row stays a record here: Town and Land come back as
    // data, giving three records for the sheet's three rows.
    EXPECT_EQ(records, (std::vector<std::vector<unistring>>{
                           {u"Town", u"Land"}, {u"Oslo", u"Norway"}, {u"Rome", u"Italy"}}));
}

} // namespace
