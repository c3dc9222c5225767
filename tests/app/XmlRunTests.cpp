// samples/runs/xml.txt: the sample supplier list imported through its style
// sheet into a new table, then exported as XML through the style sheet that
// makes an HTML table. Read back: the run's records, the file written, and
// the picture of the imported table.
#include "AppFixture.h"

#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using XmlRun = SampleRunFixture;

TEST_F(XmlRun, AForeignDocumentComesInThroughItsStyleSheetAndGoesOutThroughAnother) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path samples = std::filesystem::path(runs ? runs : "samples/runs") / "../xml";
    std::filesystem::create_directories(mFiles.Append("samples/xml"));
    for (const char* name : {"suppliers.xml", "suppliers-to-records.xsl", "records-to-html.xsl"})
        std::filesystem::copy_file(samples / name, mFiles.Append(std::string("samples/xml/") + name));
    ASSERT_EQ(Play("xml.txt"), 0);

    const struct {
        const char16_t* supplier;
        const char16_t* town;
        const char16_t* rating;
    } rows[] = {{u"Brennan Timber & Sons", u"Quillford", u"4"},
                {u"Voss Glaswerk", u"L\u00FCbeck", u"5"},
                {u"O'Dell \"Quick\" Freight", u"Cork", u"3"}};
    for (uint64_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", i + 1), rows[i].supplier) << i;
        EXPECT_EQ(TableText(Copy(), u"suppliers", u"Town", i + 1), rows[i].town) << i;
        EXPECT_EQ(TableText(Copy(), u"suppliers", u"Rating", i + 1), rows[i].rating) << i;
    }
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", 4), u"<no record>");

    // The export is the style sheet's HTML: a head of the fields' names, a
    // row per supplier, markup characters escaped once, the phones joined.
    const std::string page = FileBytes(mFiles.Append("build/suppliers.xml"));
    EXPECT_NE(page.find("<th>Supplier</th>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>Brennan Timber &amp; Sons</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("+353 1 555 0101, +353 87 555 0102"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>L\xC3\xBC" "beck</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("orvel-records"), std::string::npos) << page;

    // The table's picture: dark text in each of its three rows, none below.
    const IImage::Ptr picture = Picture("xml-import.png");
    ASSERT_TRUE(picture);
    const auto darkIn = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 24; x < 1060; ++x) {
                const uint32_t p = picture->GetPixel(x, y);
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
            }
        return dark;
    };
    EXPECT_GT(darkIn(20, 36), 100);
    EXPECT_GT(darkIn(40, 56), 100);
    EXPECT_GT(darkIn(60, 76), 100);
    EXPECT_EQ(darkIn(100, 300), 0);
}

// samples/runs/xml-step.txt: the sample's Import Suppliers step asks with the
// XML source dialog, where the document and its style sheet are chosen; the
// suppliers come into a new table.
TEST_F(XmlRun, AScriptStepImportsTheDocumentGivenInItsDialog) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path samples = std::filesystem::path(runs ? runs : "samples/runs") / "../xml";
    std::filesystem::create_directories(mFiles.Append("samples/xml"));
    for (const char* name : {"suppliers.xml", "suppliers-to-records.xsl"})
        std::filesystem::copy_file(samples / name, mFiles.Append(std::string("samples/xml/") + name));
    ASSERT_EQ(Play("xml-step.txt"), 0);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);

    const char16_t* suppliers[] = {u"Brennan Timber & Sons", u"Voss Glaswerk", u"O'Dell \"Quick\" Freight"};
    for (uint64_t i = 0; i < std::size(suppliers); ++i)
        EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", i + 1), suppliers[i]) << i;
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Town", 2), u"L\u00FCbeck");
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", 4), u"<no record>");

    const IImage::Ptr picture = Picture("xml-step.png");
    ASSERT_TRUE(picture);
    int dark = 0;
    for (int y = 20; y < 76; ++y)
        for (int x = 24; x < 1060; ++x) {
            const uint32_t p = picture->GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
        }
    EXPECT_GT(dark, 300);
}

// The XML Data Source item of File/Import Records asks for the document and
// style sheet straight away, and imports what they give.
TEST_F(XmlRun, TheXMLDataSourceItemAsksForTheDocumentAtOnce) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path samples = std::filesystem::path(runs ? runs : "samples/runs") / "../xml";
    std::filesystem::create_directories(mFiles.Append("samples/xml"));
    for (const char* name : {"suppliers.xml", "suppliers-to-records.xsl"})
        std::filesystem::copy_file(samples / name, mFiles.Append(std::string("samples/xml/") + name));
    ASSERT_EQ(Play("xml-menu.txt"), 0);
    // No file chooser came before the XML options.
    const auto& shown = Testing::ScriptedUser::GetTranscript();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(Testing::ScriptedUser::FormatLine(shown.front()).find("open-file"), std::string::npos)
        << Testing::ScriptedUser::FormatLine(shown.front());
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", 1), u"Brennan Timber & Sons");
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Town", 2), u"L\u00FCbeck");
    EXPECT_EQ(TableText(Copy(), u"suppliers", u"Supplier", 4), u"<no record>");
    EXPECT_TRUE(Picture("xml-menu.png"));
}

} // namespace
