// samples/runs/xml.txt: the sample supplier list imported through its style
// sheet into a new table, then exported as XML through the style sheet that
// makes an HTML table. Read back: the run's records, the file written, and
// the pictures of the import's options and of the imported table.
#include "AppFixture.h"

#include "testing/ScriptedUser.h"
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
    const std::string page = FileBytes(mFiles.Append("build/suppliers.html"));
    EXPECT_NE(page.find("<th>Supplier</th>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>Brennan Timber &amp; Sons</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("+353 1 555 0101, +353 87 555 0102"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>L\xC3\xBC" "beck</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("orvel-records"), std::string::npos) << page;

    // Both dialogs and the table were pictured: each picture has dark text on it.
    for (const char* name : {"xml-source.png", "xml-import.png", "xml-export.png"}) {
        const IImage::Ptr picture = Picture(name);
        ASSERT_TRUE(picture) << name;
        int dark = 0;
        for (int y = 0; y < picture->GetHeight(); y += 2)
            for (int x = 0; x < picture->GetWidth(); x += 2) {
                const uint32_t p = picture->GetPixel(x, y);
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
            }
        EXPECT_GT(dark, 200) << name;
    }
}

} // namespace
