/*
 * Turns comma files, a workbook and a web page into new database files and checks the records that
 * end up in them. The first test plays a recorded run through the user interface and also looks at
 * the picture of the new window; the second calls the conversion directly, with and without a
 * destination folder. Both read the finished files back through TableText, whose record numbers
 * start at 1. Refused sources must leave neither a new file nor an open one.
 */
#include "AppFixture.h"

#include "app/ForeignFiles.h"
#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVTranslationData.h"

#include <filesystem>
#include <fstream>

#include <xlsxwriter.h>

namespace {

// Binary mode keeps the line ends as given. The stream is a temporary, so the file is written and
// closed when the statement ends, before the conversion reads it.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Counts over the whole transcript, so the figure adds up through a test: 0 while a destination is
// given, then 1 after the single time the user is asked.
size_t SaveDialogsShown() {
    size_t n = 0;
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == Testing::ShownKind::kSaveFile;
    return n;
}

} // namespace

// File/Open... on the sample's comma file: a new database file beside it whose
// table "records" holds the file's 50 rows, fields named from its first row.
TEST_F(SampleRunFixture, OpeningACommaFileMakesADatabaseOfItsRows) {
    // The variable names the folder of run scripts. Without it the path is relative to the working
    // directory; in both cases the sample data is taken from the folder beside the scripts.
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::filesystem::create_directories(mFiles.Append("samples/contacts"));
    std::filesystem::copy_file(std::filesystem::path(runs ? runs : "samples/runs") /
                                   "../contacts/records.csv",
                               mFiles.Append("samples/contacts/records.csv"));
    ASSERT_EQ(Play("open-foreign.txt"), 0);
    const std::string made = mFiles.Append("samples/contacts/records.ovp12");
    ASSERT_TRUE(std::filesystem::exists(made));
    // The first, a middle and the last record are compared with the sample's own contacts. Record
    // 51 then has to be missing, which fixes the number of rows at 50.
    for (const char16_t* field : {u"First Name", u"Last Name", u"City"})
        for (uint64_t offset : {1u, 25u, 50u})
            EXPECT_EQ(TableText(made, u"records", field, offset), ContactText(Copy(), field, offset))
                << Quarn::unistring(field).ToUTF8() << " " << offset;
    EXPECT_EQ(TableText(made, u"records", u"First Name", 51), u"<no record>");
    // The new file's window shows its layout: the first record's first value.
    const IImage::Ptr shown = Picture("new-from-csv.png");
    ASSERT_NE(shown, nullptr);
    // Counts the dark pixels in a box 32 wide and 18 high where the first value is drawn, judging
    // by the lowest colour byte. Asking for more than 20 keeps a few stray pixels from passing as
    // text.
    int ink = 0;
    for (int y = 48; y < 66; ++y)
        for (int x = 138; x < 170; ++x)
            ink += (shown->GetPixel(x, y) & 0xFF) < 0x80;
    EXPECT_GT(ink, 20) << "\"Ada\" in First Name";
}

// With a destination folder the new file takes a free name there, nobody
// asked; a source that cannot become a table leaves no file behind.
TEST_F(AppFixture, AForeignFileBecomesANewFileOrNoneAtAll) {
    PlaceSolution();
    StartProgram();
    const std::filesystem::path folder = mFiles.Append("made");
    std::filesystem::create_directories(folder);
    WriteText(mFiles.Append("people.csv"), "Name,Town,Born\nAda,Marrowby,1990\nCorin,Quillford,1987\n");
    // Takes the obvious name in advance. The conversion must leave this file alone and choose
    // "people 2.ovp12".
    WriteText(folder / "people.ovp12", "taken");
    WriteText(mFiles.Append("empty.csv"), "");
    WriteText(mFiles.Append("list.xml"), "<list/>");
    const Quarn::UniversalPath destination = Quarn::UniversalPath::FromPlatform(folder.string());

    const Quarn::DBError made =
        OpenForeignFileAsDatabase(Quarn::UniversalPath::FromPlatform(mFiles.Append("people.csv")),
                                  Quarn::OVTranslationData::FTNone, &destination, true);
    EXPECT_FALSE(made.IsError()) << made.GetError();
    EXPECT_EQ(SaveDialogsShown(), 0u);
    EXPECT_EQ(FileBytes((folder / "people.ovp12").string()), "taken");
    const std::string second = (folder / "people 2.ovp12").string();
    // The heading row gives the field names and is not a record, so Quillford is in record 2 and
    // there is no record 3.
    EXPECT_EQ(TableText(second, u"people", u"Town", 2), u"Quillford");
    EXPECT_EQ(TableText(second, u"people", u"Name", 3), u"<no record>");
    // closeAfter: only the solution's file is still open.
    EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 1u);

    // A workbook's first sheet becomes the table the same way.
    {
        // The library writes the workbook when it is closed, so the close must succeed before the
        // file can be opened as a source.
        lxw_workbook* book = workbook_new(mFiles.Append("staff.xlsx").c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 0, 0, "Name", nullptr);
        worksheet_write_string(sheet, 0, 1, "Age", nullptr);
        worksheet_write_string(sheet, 1, 0, "Ada", nullptr);
        // Written as a number, this cell is read back from the table as the text 34.
        worksheet_write_number(sheet, 1, 1, 34, nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    const Quarn::DBError fromSheet =
        OpenForeignFileAsDatabase(Quarn::UniversalPath::FromPlatform(mFiles.Append("staff.xlsx")),
                                  Quarn::OVTranslationData::FTNone, &destination, true);
    EXPECT_FALSE(fromSheet.IsError()) << fromSheet.GetError();
    EXPECT_EQ(TableText((folder / "staff.ovp12").string(), u"staff", u"Name", 1), u"Ada");
    EXPECT_EQ(TableText((folder / "staff.ovp12").string(), u"staff", u"Age", 1), u"34");

    // A page's first table is read as tab text: its rows become the records.
    WriteText(mFiles.Append("towns.html"), "<html><body><p>Towns</p><table><tr><th>Town</th><th>Rank</th></tr>"
                                           "<tr><td>Marrowby</td><td>3</td></tr></table></body></html>");
    // The heading cells become the field names, so Marrowby is already record 1. The paragraph
    // before the table adds no row.
    const Quarn::DBError fromPage =
        OpenForeignFileAsDatabase(Quarn::UniversalPath::FromPlatform(mFiles.Append("towns.html")),
                                  Quarn::OVTranslationData::FTNone, &destination, true);
    EXPECT_FALSE(fromPage.IsError()) << fromPage.GetError();
    EXPECT_EQ(TableText((folder / "towns.ovp12").string(), u"towns", u"Town", 1), u"Marrowby");
    EXPECT_EQ(TableText((folder / "towns.ovp12").string(), u"towns", u"Rank", 1), u"3");

    // Without a destination the user names the file; a refusal makes none.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // The null destination is what brings up the save dialog, and the queued answer refuses it.
    // The result is error 1, and no file appears beside the source.
    const Quarn::DBError refusedName =
        OpenForeignFileAsDatabase(Quarn::UniversalPath::FromPlatform(mFiles.Append("people.csv")),
                                  Quarn::OVTranslationData::FTNone, nullptr, false);
    EXPECT_EQ(refusedName.GetError(), 1);
    EXPECT_EQ(SaveDialogsShown(), 1u);
    EXPECT_FALSE(std::filesystem::exists(mFiles.Append("people.ovp12")));

    // An empty file has no row to take fields from and gives 106; the XML list gives 817.
    const struct {
        const char* source;
        int32_t error;
    } refused[] = {{"empty.csv", 106}, {"list.xml", 817}};
    for (const auto& c : refused) {
        // Here the new file would be left open on success, so the unchanged count of open files
        // shows that a refused source leaves nothing open.
        const Quarn::DBError error =
            OpenForeignFileAsDatabase(Quarn::UniversalPath::FromPlatform(mFiles.Append(c.source)),
                                      Quarn::OVTranslationData::FTNone, &destination, false);
        EXPECT_TRUE(error.IsError()) << c.source;
        // A row with code 0 would accept any error; both present rows demand their own.
        if (c.error) {
            EXPECT_EQ(error.GetError(), c.error) << c.source;
        }
        const std::string base = std::filesystem::path(c.source).stem().string();
        EXPECT_FALSE(std::filesystem::exists(folder / (base + ".ovp12"))) << c.source;
        EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 1u) << c.source;
    }
}
