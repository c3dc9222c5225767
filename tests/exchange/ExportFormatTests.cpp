// Records exported as a workbook, read back by an independent reader (the
// sheet, the header row, each cell with its kind, the limits of the format),
// and as a new database file of the program's own with a layout.
#include "WorkbookReader.h"

#include "FreshFile.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/OVExportManagerUI.h"
#include "exchange/export/SaveAsExcel.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/ExcelWriter2007.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace Quarn;
using WorkbookReader::Cell;

// Reads the whole file byte for byte, with no line-end translation, so two results can be compared
// to prove a file untouched. A file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// People: a text, a number, a date, a time, a timestamp and a text of three
// repetitions, all on one layout (the repetitions shown three at a time).
class PeopleExport : public ::testing::Test {
protected:
    // Builds the database from the inside out: table, occurrence, fields, layout, records, and the
    // window last. A failed ASSERT leaves SetUp at once; the test framework then skips the test
    // body but still runs TearDown.
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        DBError error;
        file = CreateFreshFile(session, folder.Append("People.ovp12"));
        ASSERT_NE(file, nullptr);
        ASSERT_FALSE(file->GetTableCatalog().CreateTable(u"People", table).IsError());
        ASSERT_FALSE(file->GetTableAliasCatalog().CreateTableAlias(u"People", table, occurrence).IsError());
        DBFieldCatalog* catalog = file->GetFieldCatalog(table);
        ASSERT_NE(catalog, nullptr);
        const std::pair<const char16_t*, int32_t> defs[] = {
            {u"Name", DBField::kDataText},      {u"Amount", DBField::kDataNumber}, {u"Born", DBField::kDataDate},
            {u"At", DBField::kDataTime},        {u"Seen", DBField::kDataTimestamp}, {u"Tags", DBField::kDataText},
        };
        // The new key is made inside the vector and filled by CreateField, so fields[i] stays in
        // step with defs[i]. Later code relies on this, above all on index 5 being Tags.
        for (const auto& [name, type] : defs)
            ASSERT_FALSE(catalog->CreateField(name, type, fields.emplace_back()).IsError());
        ASSERT_FALSE(DBField(*catalog, fields[5]).SetMaxRepetitions(3).IsError());
        OVLayout layout(file->GetLayoutCatalog());
        ASSERT_FALSE(layout.Create(u"People").IsError());
        layout.SetTableAliasKey(occurrence);
        for (size_t i = 0; i < fields.size(); ++i) {
            // Each object starts 30 below the one before: 10, 40 and so on to 160 for Tags.
            LayoutObject& object = layout.AddFieldObject(DBFieldSpec(occurrence, fields[i]),
                                                         {10, int32_t(10 + 30 * i), 200, 20});
            // The workbook is expected to join the three values in one cell because the layout
            // shows three; the field's own maximum was set separately above.
            if (i == 5) object.SetRepetitionsShown(3);
        }
        ASSERT_FALSE(layout.Commit().IsError());
        // Each row carries its own edge cases. The first has quotes and a two-character line
        // break, the second a character outside the 16-bit range and a negative number, the third
        // an empty name and a date too early for a workbook. Changing a value here means changing
        // the expectations of several tests.
        const std::vector<std::vector<const char16_t*>> rows = {
            {u"Ada \"the first\"\r\nof two lines", u"12.5", u"2024-02-29", u"13:45:30", u"2024-03-01 06:00:00", u"red"},
            {u"Br\u00fcno \U0001F600", u"-3", u"", u"", u"", u""},
            {u"", u"", u"1850-01-01", u"", u"", u""},
        };
        for (const auto& row : rows) {
            DBRecord record(*file, table);
            for (size_t i = 0; i < row.size(); ++i) {
                DBData value;
                // The text is converted by the type of its field, so the dates and numbers are
                // stored as such. Empty strings pass through here too and must be accepted for
                // each type.
                ASSERT_FALSE(value.SetAsText(row[i], i == 5 ? 1 : DBField(*catalog, fields[i]).GetDataType()).IsError());
                ASSERT_FALSE(record.SetFieldData(fields[i], value).IsError());
            }
            ASSERT_FALSE(record.Commit().IsError());
        }
        // The rows above gave Tags its first repetition alone. The first record is fetched again
        // by its key to add "green" as repetition 2 and "blue" as repetition 3.
        DBRecord first(*file, table, FirstRecordKey());
        for (uint16_t r = 2; r <= 3; ++r) {
            DBData value;
            ASSERT_FALSE(value.SetAsText(r == 2 ? u"green" : u"blue").IsError());
            ASSERT_FALSE(first.SetFieldData(fields[5], value, r).IsError());
        }
        ASSERT_FALSE(first.Commit().IsError());
        // The window is opened after the records are committed, and its row count is checked at
        // once, because the expected row counts below rest on a found set of three.
        window = session.OpenWindow(*file, true, false);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetRowSet(), nullptr);
        ASSERT_EQ(window->GetRowSet()->GetRowCount(), 3u);
    }
    // Also runs when SetUp stopped early, when file may still be null. The reset drops answers
    // left in the queue, which would otherwise reach the next test's dialogs.
    void TearDown() override {
        DBError error;
        if (file) (void)session.CloseFileUser(error, file);
        Testing::ScriptedUser::Reset();
    }
    // Rows count from 1, and the callers rely on row 1 being Ada. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    KTSerialKey<9> FirstRecordKey() {
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(file->FindAll(occurrence, all).IsError());
        return DBCursor(all.get(), 1).GetRowKey();
    }
    // Writes with a writer whose limits are given (0: the format's own).
    DBError Save(const std::string& name, const ExcelOptions& options, int64_t maxRows = 0, int32_t maxFields = 0) {
        // The same options go to the writer and to the walk over the records. The limits have to
        // be set between the two steps, before the first row is written.
        ExcelWriter2007 writer(*window, UniversalPath::FromPlatform(folder.Append(name)), &options);
        if (maxRows) writer.SetMaxSupportedRecords(maxRows);
        if (maxFields) writer.SetMaxSupportedFields(maxFields);
        return WriteRecordsAsExcel(*window, options, writer);
    }
    // Drops the kind of each cell, so that a row can be compared with a plain list of strings.
    static std::vector<std::string> Texts(const std::vector<Cell>& row) {
        std::vector<std::string> texts;
        for (const Cell& cell : row)
            texts.push_back(cell.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the session goes before the folder that holds its
    // database file, and the module goes last.
    EnglishModule english;
    Testing::TemporaryFolder folder;
    OVSession session;
    // A plain pointer: the file is closed through the session in TearDown, not deleted here. It
    // stays null until SetUp has made the file.
    OVFileUser* file{nullptr};
    OVWindowModel* window{nullptr};
    // The two keys are not interchangeable: records and the field catalog are reached by the
    // table, while layouts, field specs and found sets go by its occurrence.
    KTSerialKey<9> table, occurrence;
    std::vector<KTSerialKey<9>> fields;
};

// Writes the whole found set and checks it through a separate reader, so that a mistake in the
// writer cannot be hidden by the same mistake in reading.
TEST_F(PeopleExport, EveryCellComesBackWithItsKind) {
    ExcelOptions options;
    options.worksheet = u"People of 2024";
    options.text2 = u"Title";
    options.text3 = u"Subject";
    options.text4 = u"Author";
    ASSERT_FALSE(Save("people.xlsx", options).IsError());
    const auto book = WorkbookReader::Read(folder.Append("people.xlsx"));
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheetName, "People of 2024");
    EXPECT_EQ(book.title, "Title");
    EXPECT_EQ(book.subject, "Subject");
    EXPECT_EQ(book.author, "Author");
    // One header row and three records; the options leave the field names on unless told
    // otherwise.
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(Texts(book.rows[0]), (std::vector<std::string>{"Name", "Amount", "Born", "At", "Seen", "Tags"}));
    const auto& ada = book.rows[1];
    ASSERT_EQ(ada.size(), 6u);
    // A line break is the format's own line feed, never an escaped carriage return.
    EXPECT_EQ(ada[0].text, "Ada \"the first\"\nof two lines");
    EXPECT_FALSE(ada[0].number);
    EXPECT_TRUE(ada[1].number);
    // Compared as a number, since the spelling of 12.5 in the file is not what matters here.
    EXPECT_DOUBLE_EQ(std::stod(ada[1].text), 12.5);
    // Serial days from 30 December 1899, the time as the fraction of a day.
    EXPECT_TRUE(ada[2].date);
    // 1 January 2024 is day 45292; 29 February comes 59 days later, which gives 45351.
    EXPECT_EQ(ada[2].text, "45351");
    EXPECT_TRUE(ada[3].date);
    // 13:45:30 is 49530 seconds, about 0.57326 of a day. The tolerance of 1e-9 days is less than a
    // thousandth of a second.
    EXPECT_NEAR(std::stod(ada[3].text), (13 * 3600 + 45 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_TRUE(ada[4].date);
    // 1 March 2024 is day 45352, and 06:00 adds a quarter of a day.
    EXPECT_NEAR(std::stod(ada[4].text), 45352.25, 1e-9);
    // Three repetitions shown: one text cell, the values one a line.
    EXPECT_FALSE(ada[5].number);
    EXPECT_EQ(ada[5].text, "red\ngreen\nblue");
    const auto& bruno = book.rows[2];
    // The reader gives UTF-8: two bytes for the u with its dots and four for the emoji, which the
    // source text holds as a surrogate pair.
    EXPECT_EQ(bruno[0].text, "Br\xC3\xBCno \xF0\x9F\x98\x80");
    EXPECT_TRUE(bruno[1].number);
    EXPECT_EQ(bruno[1].text, "-3");
    EXPECT_EQ(bruno.size(), 2u); // empty values leave their cells empty
    // A date the format's serial numbers cannot hold goes as its text.
    const auto& old = book.rows[3];
    // Name and Amount are empty in this record, yet Born is expected at index 2: a row is indexed
    // by column, not by filled cell. The size is asserted first because indexing a shorter row
    // would read past its end.
    ASSERT_GE(old.size(), 3u);
    EXPECT_FALSE(old[2].number);
    EXPECT_EQ(old[2].text, "1850-01-01");
}

// Reaching a limit is not treated as a failure to save: error 736 comes back together with a
// readable workbook holding what fitted.
TEST_F(PeopleExport, TheFormatsLimitsWriteWhatFitsAndSaySo) {
    struct Case {
        const char* name;
        bool noFieldNames;
        int16_t records;
        // For this and the next member, 0 leaves the writer's own limit in place.
        int64_t maxRows;
        int32_t maxFields;
        int32_t result;
        // Counts the header row where there is one; columns is the width of the widest row.
        size_t rows;
        size_t columns;
    };
    // With a header and room for 3 rows, two records fit and the third is lost, hence 736. Without
    // the header all three fit and the result is 0; with room for 2 rows one record is lost again.
    // Room for 4 fields drops Seen and Tags but keeps all four rows. The current record alone
    // gives a header and one row.
    const Case cases[] = {
        // The found set fills the writer's rows exactly: the header takes one of them.
        {"header.xlsx", false, ExcelOptions::kFoundSet, 3, 0, 736, 3, 6},
        {"noheader.xlsx", true, ExcelOptions::kFoundSet, 3, 0, 0, 3, 6},
        {"more.xlsx", true, ExcelOptions::kFoundSet, 2, 0, 736, 2, 6},
        {"fields.xlsx", false, ExcelOptions::kFoundSet, 0, 4, 736, 4, 4},
        // The current record alone, whatever the found set.
        {"current.xlsx", false, ExcelOptions::kCurrentRecord, 0, 0, 0, 2, 6},
    };
    for (const Case& c : cases) {
        ExcelOptions options;
        options.noFieldNames = c.noFieldNames;
        options.records = c.records;
        // An EXPECT, so that the workbook is still read and checked when the code is not the one
        // expected.
        EXPECT_EQ(Save(c.name, options, c.maxRows, c.maxFields).GetError(), c.result) << c.name;
        const auto book = WorkbookReader::Read(folder.Append(c.name));
        ASSERT_TRUE(book.read) << c.name;
        EXPECT_EQ(book.rows.size(), c.rows) << c.name;
        // The widest row is taken because a row ends at its last filled cell: Bruno's has 2 cells
        // even when nothing was cut. The header, or Ada's row when there is no header, shows the
        // full width.
        size_t widest = 0;
        for (const auto& row : book.rows)
            widest = std::max(widest, row.size());
        EXPECT_EQ(widest, c.columns) << c.name;
    }
}

// Replaces the first record's name with 40000 characters, more than a cell may hold. The text must
// be cut to exactly the limit and reported as 736, without stopping the export.
TEST_F(PeopleExport, TooLongATextIsCutAndReported) {
    DBRecord first(*file, table, FirstRecordKey());
    DBData value;
    ASSERT_FALSE(value.SetAsText(unistring(40000, u'x')).IsError());
    ASSERT_FALSE(first.SetFieldData(fields[0], value).IsError());
    ASSERT_FALSE(first.Commit().IsError());
    ExcelOptions options;
    EXPECT_EQ(Save("long.xlsx", options).GetError(), 736);
    const auto book = WorkbookReader::Read(folder.Append("long.xlsx"));
    ASSERT_TRUE(book.read);
    // Row 0 is the header, so the long name is in row 1. Each x is one byte, so the byte count
    // equals the character count. A missing row makes at() throw instead of reading out of bounds.
    EXPECT_EQ(book.rows.at(1).at(0).text.size(), ExcelWriter2007::kMaxCellText);
    EXPECT_EQ(book.rows.size(), 4u); // the rest is written all the same
}

TEST_F(PeopleExport, WorksheetNamesTheFormatRefusesAreMended) {
    struct Case {
        const char16_t* given;
        const char16_t* made;
    };
    const Case cases[] = {
        {u"Q1 [draft]: a/b\\c*?", u"Q1 _draft__ a_b_c__"},
        {u"", u"Sheet1"},
        {u"A name of forty characters, far too long", u"A name of forty characters, far"},
    };
    // Each refused character becomes one underscore, so "]:" turns into two. An empty name gets a
    // default, and the long name is cut after 31 characters, which is where "far" ends.
    for (const Case& c : cases)
        EXPECT_EQ(ExcelWriter2007::MakeWorksheetName(c.given), unistring(c.made));
    ExcelOptions options;
    options.worksheet = u"a:b";
    // The same mending must happen within a normal save, without the caller asking for it.
    ASSERT_FALSE(Save("mended.xlsx", options).IsError());
    EXPECT_EQ(WorkbookReader::Read(folder.Append("mended.xlsx")).sheetName, "a_b");
}

TEST_F(PeopleExport, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = folder.Append("kept.xlsx");
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before its mode is changed.
    std::ofstream(path, std::ios::binary) << "old";
    ::chmod(path.c_str(), 0444);
    ExcelOptions options;
    EXPECT_TRUE(Save("kept.xlsx", options).IsError());
    EXPECT_EQ(FileBytes(path), "old");
    ::chmod(path.c_str(), 0644);
    // A stopped walk drops the workbook: nothing but the old file stays.
    ExcelWriter2007 writer(*window, UniversalPath::FromPlatform(path), &options);
    // The file is writable again by now, so what protects it here is the cancel and not its mode.
    // Handing an error to EndDocument abandons the workbook and returns that same error.
    ASSERT_FALSE(writer.BeginDocument({}).IsError());
    EXPECT_EQ(writer.EndDocument(DBError(DBError::kUserCancel)).GetError(), DBError::kUserCancel);
    EXPECT_EQ(FileBytes(path), "old");
    size_t files = 0;
    // Counts the names that contain "kept.xlsx", so a leftover with something added before or
    // after that name is found too. The folder also holds People.ovp12, so a plain count of its
    // entries would not do.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath()))
        files += entry.path().filename().string().find("kept.xlsx") != std::string::npos;
    EXPECT_EQ(files, 1u);
}

TEST_F(PeopleExport, TheOptionsDialogCutsLongTextsAndKeepsTheUsersChoice) {
    ExcelOptions options;
    // Both texts are longer than the dialog allows. The worksheet name is left alone by the user
    // and comes back cut from 40 to 31 characters; the other text is replaced by "Report".
    options.worksheet = unistring(40, u'w');
    options.text2 = unistring(3000, u't');
    // The answer is queued before the dialog runs, because DoModal does not return until it is
    // answered. Item 101 works the other way round from the option: setting it to 0 turns
    // noFieldNames on.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(101, 0).SetItem(107, u"Report"));
    CExcelOptionsRuntime dialog(options, false);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(options.worksheet, unistring(31, u'w'));
    EXPECT_EQ(options.text2, u"Report");
    EXPECT_TRUE(options.noFieldNames);
    // Cancel changes nothing.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).SetItem(106, u"Other"));
    CExcelOptionsRuntime again(options, true);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(options.worksheet, unistring(31, u'w'));
}

TEST_F(PeopleExport, SaveRecordsAsExcelAsksForTheFileAndWritesTheFoundSet) {
    // The name is given without an extension on purpose; the workbook is looked for under
    // "saved.xlsx" below.
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("saved")));
    DBError error;
    SaveRecordsAsExcel(error, *window);
    EXPECT_FALSE(error.IsError()) << error.GetError();
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    // A single entry shows that no alert or second dialog came up beside the save dialog.
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kSaveFile);
    EXPECT_EQ(transcript[0].shown.id, int(SaveAsExcelDlg::kDialogNumber));
    // The name takes the workbook's extension.
    const auto book = WorkbookReader::Read(folder.Append("saved.xlsx"));
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.rows.size(), 4u);

    // The records combo chooses the current record; Cancel is a quiet 1.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("one.xlsx")).SetItem(1138, 1));
    SaveRecordsAsExcel(error, *window);
    EXPECT_FALSE(error.IsError());
    // One header row and the current record. The same error variable serves all three saves, so
    // each call has to set its own result.
    EXPECT_EQ(WorkbookReader::Read(folder.Append("one.xlsx")).rows.size(), 2u);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    SaveRecordsAsExcel(error, *window);
    EXPECT_EQ(error.GetError(), DBError::kUserCancel);
}

// The save dialog's Options button opens the workbook's options over it; the
// save dialog stays up and takes the file afterwards, with the options chosen.
TEST_F(PeopleExport, TheSaveDialogsOptionsButtonSetsTheWorkbookBeforeTheFileIsChosen) {
    // The answers are used in the order queued, one for each time a dialog waits: Options is
    // pressed, the options are filled in, then the save dialog takes the path. That is why the
    // save dialog is in the transcript twice, at 0 and 2.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(SaveAsExcelDlg::kOptionsButton));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(106, u"Team").SetItem(101, 0));
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("team.xlsx")));
    DBError error;
    SaveRecordsAsExcel(error, *window);
    EXPECT_FALSE(error.IsError()) << error.GetError();
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[0].shown.id, int(SaveAsExcelDlg::kDialogNumber));
    EXPECT_EQ(transcript[1].shown.id, int(CExcelOptionsRuntime::kTemplate));
    EXPECT_EQ(transcript[2].shown.id, int(SaveAsExcelDlg::kDialogNumber));
    const auto book = WorkbookReader::Read(folder.Append("team.xlsx"));
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheetName, "Team");
    // No row of field names: the three records alone.
    EXPECT_EQ(book.rows.size(), 3u);

    // Options cancelled change nothing, and the dialog cancelled after them saves nothing.
    Testing::ScriptedUser::Reset();
    // The transcript was emptied just above, so the count of three at the end covers this second
    // round alone.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(SaveAsExcelDlg::kOptionsButton));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).SetItem(106, u"Other"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    SaveRecordsAsExcel(error, *window);
    EXPECT_EQ(error.GetError(), DBError::kUserCancel);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 3u);
}

TEST_F(PeopleExport, ANewDatabaseFileHoldsTheRecordsAndALayoutOfTheirFields) {
    const std::string path = folder.Append("Copy.ovp12");
    Testing::Answer answer = Testing::Answer::Path(path);
    // Entry 6 of the format list is the program's own file format here, as opening the result
    // below shows.
    answer.typeIndex = 6;
    Testing::ScriptedUser::Queue(answer);
    // Answers the field order dialog that follows the save dialog. Move All brings in all six
    // fields in layout order, which the expected list of names below depends on.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CExpFieldListPicker::kMoveAll));
    OVExportManagerUI exporter;
    ASSERT_FALSE(exporter.PerformExport(*window).IsError());
    EXPECT_EQ(exporter.GetRecordsExported(), 3);

    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    ASSERT_FALSE(session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr,
                                      DBAuthenticationInfo(), 0)
                     .IsError());
    // The session hands back the base type, while the layout catalog needs the derived one. A file
    // of another kind would give null and stop the test here.
    auto* copy = dynamic_cast<OVFileUser*>(opened.get());
    ASSERT_NE(copy, nullptr);
    const std::vector<KTSerialKey<9>> occurrences = copy->GetTableAliasCatalog().GetOrder(KList);
    ASSERT_EQ(occurrences.size(), 1u);
    const KTSerialKey<9> copied = occurrences.front();
    EXPECT_EQ(copy->GetTableAliasCatalog().GetMemberName(copied), u"People");

    // Its layout shows every field, named like the table occurrence.
    const std::vector<KTSerialKey<9>> layouts = copy->GetLayoutCatalog().GetOrder(KList);
    ASSERT_EQ(layouts.size(), 1u);
    OVLayout layout(copy->GetLayoutCatalog(), layouts.front());
    ASSERT_FALSE(layout.Open().IsError());
    EXPECT_EQ(copy->GetLayoutCatalog().GetMemberName(layouts.front()), u"People");
    EXPECT_EQ(layout.GetTableAliasKey(), copied);
    EXPECT_TRUE(layout.IsClassicTheme());
    // Objects that are not fields are passed over, so the list holds field names alone. Comparing
    // it as a whole checks the order of the fields as well as their presence.
    std::vector<unistring> placed;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject) placed.push_back(object->GetFieldSpec().GetName(*copy));
    EXPECT_EQ(placed, (std::vector<unistring>{u"Name", u"Amount", u"Born", u"At", u"Seen", u"Tags"}));

    // Value for value, each repetition and type kept.
    RefCountedObjPtr<DBRowSet> mine, theirs;
    ASSERT_FALSE(file->FindAll(occurrence, mine).IsError());
    ASSERT_FALSE(copy->FindAll(copied, theirs).IsError());
    ASSERT_EQ(theirs->GetRowCount(), 3u);
    // The field catalog belongs to the base table, so the occurrence is first traced back to it.
    DBFieldCatalog* copiedFields = copy->GetFieldCatalog(copy->GetTableAliasCatalog().GetBaseTableKey(copied));
    const std::vector<KTSerialKey<9>> copiedKeys = copiedFields->GetOrder(KList);
    // The copy has keys of its own, so fields are paired by position. This check must stand before
    // the loops, which index both lists with the same f.
    ASSERT_EQ(copiedKeys.size(), fields.size());
    for (uint64_t row = 1; row <= 3; ++row) {
        const DBCursor a(mine.get(), row), b(theirs.get(), row);
        for (size_t f = 0; f < fields.size(); ++f) {
            // Tags, at index 5, is compared for all three repetitions, the other fields for one.
            for (uint16_t r = 1; r <= (f == 5 ? 3 : 1); ++r) {
                DBData left, right;
                DBFieldSpec l(occurrence, fields[f]), c(copied, copiedKeys[f]);
                l.SetRepetition(r);
                c.SetRepetition(r);
                // Each file is read with its own field spec and its own cursor.
                ASSERT_FALSE(file->GetFieldData(l, a, left).IsError());
                ASSERT_FALSE(copy->GetFieldData(c, b, right).IsError());
                EXPECT_EQ(left, right) << row << " " << f << " " << r;
            }
        }
    }
    (void)session.CloseFileUser(error, copy);

    // A target that may not be replaced is refused before anything is written.
    ::chmod(path.c_str(), 0444);
    // Taken after the export that succeeded, so the comparison at the end shows that the refused
    // export left the finished copy untouched.
    const std::string before = FileBytes(path);
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(answer);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // yes, replace it
    OVExportManagerUI again;
    // The user has agreed to replace the file, so the error comes from the file's mode and not
    // from a cancel.
    EXPECT_EQ(again.PerformExport(*window).GetError(), DBError::kFileIOError);
    EXPECT_EQ(FileBytes(path), before);
    ::chmod(path.c_str(), 0644);
}

} // namespace
