// samples/runs/folder-import.txt and sheet-import.txt: a folder of pictures
// and a workbook's named range imported into new tables as a user would.
// Read back: the run's records and the pictures of the tables.
#include "AppFixture.h"

#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ImportMoreRun = SampleRunFixture;

// Dark pixels in the rows of the picture from top to bottom.
int DarkIn(const IImage& picture, int top, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 24; x < 900; ++x) {
            const uint32_t p = picture.GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
        }
    return dark;
}

// A semicolon-separated file imported into a new table and through the
// mapping dialog; the new table's export starts from an order of its own,
// not from the order the contacts were exported with.
TEST_F(ImportMoreRun, ASemicolonFileIsReadByItsSeparatorAndItsTableExportsItsOwnFields) {
    std::ofstream("build/prices.csv", std::ios::binary)
        << "Item;Price;Note\r\nApple;1,5;\r\nPear;2,25;\"green; ripe\"\r\nPlum;0,8;red, sweet\r\n";
    ASSERT_EQ(Play("import-semicolon.txt"), 0);
    const char16_t* const rows[][3] = {
        {u"Apple", u"1,5", u""}, {u"Pear", u"2,25", u"green; ripe"}, {u"Plum", u"0,8", u"red, sweet"}};
    for (uint64_t record = 1; record <= 6; ++record) {
        const auto& row = rows[(record - 1) % 3];
        EXPECT_EQ(TableText(Copy(), u"prices", u"Item", record), row[0]) << record;
        EXPECT_EQ(TableText(Copy(), u"prices", u"Price", record), row[1]) << record;
        EXPECT_EQ(TableText(Copy(), u"prices", u"Note", record), row[2]) << record;
    }
    EXPECT_EQ(TableText(Copy(), u"prices", u"Item", 7), u"<no record>");
    EXPECT_EQ(FileBytes("build/prices-export.csv"),
              "\xEF\xBB\xBF"
              "Apple,\"1,5\",\r\nPear,\"2,25\",green; ripe\r\nPlum,\"0,8\",\"red, sweet\"\r\n");
}

TEST_F(ImportMoreRun, AFolderOfPicturesBecomesARecordForEachPicture) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path samples = std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/images";
    std::filesystem::create_directories(mFiles.Append("samples/contacts"));
    std::filesystem::copy(samples, mFiles.Append("samples/contacts/images"));
    ASSERT_EQ(Play("folder-import.txt"), 0);

    const char16_t* pictures[] = {u"ada-quillfeather.png", u"bram-oakhollow.png", u"corin-halvane.jpg",
                                  u"delphine-marsk.png",   u"edric-summerlea.png", u"orvel-stamp.gif"};
    for (uint64_t i = 0; i < std::size(pictures); ++i)
        EXPECT_EQ(TableText(Copy(), u"images", u"File Name", i + 1), pictures[i]) << i;
    EXPECT_EQ(TableText(Copy(), u"images", u"File Name", 7), u"<no record>");
    // The script beside the pictures is told as left out.
    bool told = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        told = told || entry.shown.text.find(u"1 files in the folder \"images\"") != Quarn::unistring::npos;
    EXPECT_TRUE(told);
    const IImage::Ptr picture = Picture("folder-import.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(DarkIn(*picture, 20, 36), 100);
}

TEST_F(ImportMoreRun, AWorkbooksNamedRangeBecomesATableOfTypedFields) {
    // The workbook the build wrote, where the run looks for it.
    std::filesystem::create_directories(mFiles.Append("build/samples/imports"));
    std::filesystem::copy_file(OV_SAMPLE_WORKBOOK, mFiles.Append("build/samples/imports/staff.xlsx"));
    ASSERT_EQ(Play("sheet-import.txt"), 0);

    EXPECT_EQ(TableText(Copy(), u"staff", u"Name", 1), u"Ada");
    EXPECT_EQ(TableText(Copy(), u"staff", u"Born", 1), u"1990-05-01");
    EXPECT_EQ(TableText(Copy(), u"staff", u"Age", 2), u"40");
    EXPECT_EQ(TableText(Copy(), u"staff", u"Name", 2), u"Ben");
    EXPECT_EQ(TableText(Copy(), u"staff", u"Name", 3), u"<no record>");
    const IImage::Ptr picture = Picture("sheet-import.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(DarkIn(*picture, 20, 36), 100);
    EXPECT_GT(DarkIn(*picture, 40, 56), 100);
    EXPECT_EQ(DarkIn(*picture, 80, 300), 0);
}

// The sample's script Import New Contacts: its step keeps the file, its first
// row and its map, and asks nothing; the columns go where the map sends them,
// not where their names would.
TEST_F(ImportMoreRun, AStepsKeptMapSendsTheColumnsToItsFields) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path source =
        std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/new-contacts.csv";
    std::filesystem::copy_file(source, ProgramFolder() + "/new-contacts.csv");
    ASSERT_EQ(Play("import-step.txt"), 0);
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        ADD_FAILURE() << "shown: " << Testing::ScriptedUser::FormatLine(entry);
    uint64_t count = 0;
    while (ContactText(Copy(), u"First Name", count + 1) != u"<no record>")
        ++count;
    ASSERT_GT(count, 2u);
    const struct {
        const char16_t *first, *last, *city;
    } made[] = {{u"Zephyrine", u"Ashgrove", u"Quillby"}, {u"Odalys", u"Fenwick", u"Marrowdale"}};
    for (uint64_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ContactText(Copy(), u"First Name", count - 1 + i), made[i].first) << i;
        EXPECT_EQ(ContactText(Copy(), u"Last Name", count - 1 + i), made[i].last) << i;
        EXPECT_EQ(ContactText(Copy(), u"City", count - 1 + i), made[i].city) << i;
    }
    EXPECT_TRUE(Picture("import-step.png"));
}

} // namespace
