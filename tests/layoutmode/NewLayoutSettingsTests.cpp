// The settings a new layout is built from: the accessors' edges, and a layout
// built through them on a copy of the bundled solution.
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/NewLayoutCommand.h"
#include "layoutmode/commands/NewLayoutSettings.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVScript.h"
#include "testing/TemporaryFolder.h"

#include <fstream>
#include <string>

namespace {

using Quarn::LayoutObject;
using Quarn::unistring;
using Quarn::UniversalPath;

TEST(NewLayoutSettings, ItemsAndBandsOutsideTheirRangeReadAsNothing) {
    NewLayoutSettings settings;
    // Item n gets kind n + 1, so no stored kind is 0 and a 0 read back can only mean an item out
    // of range.
    for (int32_t item = 0; item < NewLayoutSettings::kItemCount; ++item)
        ASSERT_TRUE(settings.SetHeaderFooterItem(item, item + 1, u"item"));
    EXPECT_FALSE(settings.SetHeaderFooterItem(6, 1, u"no"));
    EXPECT_FALSE(settings.SetBandPicture(3, UniversalPath::FromPlatform(std::string("/tmp/x.png")), 1));
    struct Case {
        int32_t item;
        int32_t kind;
        unistring text;
    };
    // Items 0 and 5 are the two ends of the valid range, 6 and -1 the first indexes outside it.
    // The text starts as "before" to show that a bad index empties the caller's string instead of
    // leaving it as it was.
    for (const Case& c : {Case{0, 1, u"item"}, Case{5, 6, u"item"}, Case{6, 0, u""}, Case{-1, 0, u""}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(settings.GetHeaderFooterItemKind(c.item), c.kind);
        unistring text = u"before";
        settings.GetHeaderFooterItemText(c.item, text);
        EXPECT_EQ(text, c.text);
    }
    const UniversalPath header = UniversalPath::FromPlatform(std::string("/tmp/header.png"));
    const UniversalPath footer = UniversalPath::FromPlatform(std::string("/tmp/footer.png"));
    ASSERT_TRUE(settings.SetBandPicture(NewLayoutSettings::kHeaderBand, header, 3));
    ASSERT_TRUE(settings.SetBandPicture(NewLayoutSettings::kFooterBand, footer, 4));
    struct Band {
        int32_t band;
        std::string path;
        uint8_t byte;
    };
    // Unlike the item text, a band that is neither header nor footer leaves both outputs
    // untouched: bands 2 and 0 still read "/tmp/kept" and 9. Callers must therefore set their own
    // defaults before the call.
    for (const Band& b : {Band{1, "/tmp/header.png", 3}, Band{7, "/tmp/footer.png", 4}, Band{2, "/tmp/kept", 9},
                          Band{0, "/tmp/kept", 9}}) {
        SCOPED_TRACE(b.band);
        UniversalPath path = UniversalPath::FromPlatform(std::string("/tmp/kept"));
        uint8_t byte = 9;
        settings.GetBandPicture(b.band, path, byte);
        EXPECT_EQ(path.GetPlatformFormat(), b.path);
        EXPECT_EQ(byte, b.byte);
    }
    // A field stored with 0 and one never stored both read 0, so the getter alone can't tell them
    // apart. The building test below relies on both meaning that the field is not placed.
    const Quarn::KTSerialKey<9> chosen(5), zero(6), absent(7);
    settings.SetChosenFieldValue(chosen, 2);
    settings.SetChosenFieldValue(zero, 0);
    EXPECT_EQ(settings.GetChosenFieldValue(chosen), 2);
    EXPECT_EQ(settings.GetChosenFieldValue(zero), 0);
    EXPECT_EQ(settings.GetChosenFieldValue(absent), 0);
}

using NewLayoutBuilder = LayoutModeFixture;

// Fills the settings by hand, lets PlaceFieldsOnNewLayout build from them, then opens the layout
// again by its key and sorts its objects by type to compare them with what was asked for.
TEST_F(NewLayoutBuilder, PlacesTheChosenFieldsBandItemsPictureAndScript) {
    Quarn::OVFileUser& file = Window()->GetFileUser();
    const Quarn::KTSerialKey<9> occurrence = Layout()->GetTableAliasKey();
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    ASSERT_NE(fields, nullptr);
    const std::vector<Quarn::KTSerialKey<9>> order = fields->GetOrder(Quarn::KList);
    // The settings below index the first three fields, so a shorter table must stop the test here.
    ASSERT_GE(order.size(), 3u);

    Testing::TemporaryFolder folder;
    const std::string png = folder.Append("logo.png");
    {
        // The inner block closes the stream at its end, so the bytes are flushed to disk before
        // the builder looks for the picture.
        std::ofstream out(png, std::ios::binary);
        const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0,    0,   0,   4,   0,    0,    0,    4,    8, 6, 0, 0,  0};
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    NewLayoutSettings settings;
    // The second field maps to 0 and the rest are absent: only the first and
    // the third are placed.
    settings.SetChosenFieldValue(order[0], 1);
    settings.SetChosenFieldValue(order[1], 0);
    settings.SetChosenFieldValue(order[2], 3);
    settings.SetHeaderFooterItem(0, 1, u"Contacts Report");
    settings.SetHeaderFooterItem(1, NewLayoutSettings::kPictureItem, u"");
    // Two header items ask for the same band picture, yet a single graphic is expected, in the
    // place of item 1. The x range of 100 to 250 checked below tells that place from its
    // neighbours.
    settings.SetHeaderFooterItem(2, NewLayoutSettings::kPictureItem, u"");
    settings.SetHeaderFooterItem(4, 2, u"Page");
    // The footer asks for a picture that is not there: the layout is built without it.
    settings.SetHeaderFooterItem(5, NewLayoutSettings::kPictureItem, u"");
    settings.SetBandPicture(NewLayoutSettings::kHeaderBand, UniversalPath::FromPlatform(png), 1);
    settings.SetBandPicture(NewLayoutSettings::kFooterBand, UniversalPath::FromPlatform(folder.Append("gone.png")), 1);
    settings.SetScriptName(u"Print Contacts Report");

    Quarn::OVLayout layout(file.GetLayoutCatalog());
    // Create comes first and the table occurrence is set before placing, since the chosen field
    // keys belong to that occurrence's base table.
    ASSERT_FALSE(layout.Create(u"Contacts Report").IsError());
    layout.SetTableAliasKey(occurrence);
    ASSERT_FALSE(PlaceFieldsOnNewLayout(file, layout, settings).IsError());

    // A second layout object, opened by key, reads what the catalog holds. The test never saves
    // the layout itself, so the placing call has to have stored it.
    Quarn::OVLayout stored(file.GetLayoutCatalog(), layout.GetKey());
    ASSERT_FALSE(stored.Open().IsError());
    std::vector<Quarn::KTSerialKey<9>> placed;
    std::vector<unistring> texts;
    int pictures = 0;
    for (const auto& object : stored.GetObjectStore()) {
        if (object->GetType() == LayoutObject::kFieldObject) placed.push_back(object->GetFieldSpec().GetFieldKey());
        if (object->GetType() == LayoutObject::kTextObject) texts.push_back(object->GetText());
        if (object->GetType() == LayoutObject::kGraphicObject) {
            ++pictures;
            // The cast is to a reference, so an object that reports the graphic type but is of
            // another class throws and fails the test.
            const auto& picture = dynamic_cast<const Quarn::GraphicLayoutObject&>(*object);
            EXPECT_EQ(picture.GetPictureType(), Quarn::QuadChar::kType_PNG);
            // In the place of the first item that asked for it.
            EXPECT_LT(picture.GetBounds().y, stored.GetHeaderHeight());
            EXPECT_GT(picture.GetBounds().x, 100);
            EXPECT_LT(picture.GetBounds().x, 250);
        }
    }
    // Comparing whole vectors checks the count and the sequence too: the fields must come in the
    // order of the table's list, with no repeats.
    EXPECT_EQ(placed, (std::vector<Quarn::KTSerialKey<9>>{order[0], order[2]}));
    EXPECT_EQ(pictures, 1);
    EXPECT_NE(std::ranges::find(texts, unistring(u"Contacts Report")), texts.end());
    EXPECT_NE(std::ranges::find(texts, unistring(u"Page")), texts.end());
    // The field left out must not leave a label with its name behind either.
    EXPECT_EQ(std::ranges::find(texts, fields->GetMemberName(order[1])), texts.end());
    Quarn::KTSerialKey<9> script;
    EXPECT_TRUE(file.GetScriptCatalog().GetKeyByName(u"Print Contacts Report", script));
}

// Layouts > New Layout… makes a report from the texts typed in its dialog,
// which the dialog offers again next time for the same file.
TEST_F(NewLayoutBuilder, TheNewLayoutDialogBuildsAReportFromItsTextsAndRemembersThem) {
    Quarn::OVFileUser& file = Window()->GetFileUser();
    const Quarn::KTSerialKey<9> occurrence = Layout()->GetTableAliasKey();
    // The answer has to be queued before DoModal, which takes it instead of waiting for a user.
    // Button 1 ends the dialog with IDOK, and kind 3 is read back as kReport.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1)
                                     .SetItem(CNewLayoutDialog::kNameItem, unistring(u"Report of Contacts"))
                                     .SetItem(CNewLayoutDialog::kKindItem, int64_t(3))
                                     .SetItem(CNewLayoutDialog::kHeaderTextItem, unistring(u"Our Contacts"))
                                     .SetItem(CNewLayoutDialog::kFooterTextItem, unistring(u"Orvel"))
                                     .SetItem(CNewLayoutDialog::kScriptNameItem, unistring(u"Print the Report")));
    CNewLayoutDialog dialog(file, occurrence);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.GetKind(), NewLayoutKind::kReport);
    Quarn::KTSerialKey<9> key;
    // The call fills in key, which is then used to open the stored layout. The report settings are
    // passed by address and belong to the dialog, so the dialog must outlive the call.
    ASSERT_FALSE(CreateNewLayout(file, dialog.GetName(), dialog.GetOccurrence(), dialog.GetKind(), key, nullptr,
                                 &dialog.GetReportSettings())
                     .IsError());
    Quarn::OVLayout stored(file.GetLayoutCatalog(), key);
    ASSERT_FALSE(stored.Open().IsError());
    std::vector<unistring> texts;
    size_t placed = 0;
    for (const auto& object : stored.GetObjectStore()) {
        if (object->GetType() == LayoutObject::kTextObject) texts.push_back(object->GetText());
        // The comparison adds 1 for a field object and 0 for anything else.
        placed += object->GetType() == LayoutObject::kFieldObject;
    }
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    ASSERT_NE(fields, nullptr);
    // The answer picks no fields, and the report then gets the full list, whereas the test above
    // names its fields and gets just those.
    EXPECT_EQ(placed, fields->GetOrder(Quarn::KList).size()) << "every field of the table";
    EXPECT_NE(std::ranges::find(texts, unistring(u"Our Contacts")), texts.end());
    EXPECT_NE(std::ranges::find(texts, unistring(u"Orvel")), texts.end());
    Quarn::KTSerialKey<9> script;
    EXPECT_TRUE(file.GetScriptCatalog().GetKeyByName(u"Print the Report", script));

    // The next dialog offers the same texts; a footer cleared is no item.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(1)
            .SetItem(CNewLayoutDialog::kNameItem, unistring(u"Another"))
            .SetItem(CNewLayoutDialog::kFooterTextItem, unistring()));
    // This is a new dialog object, and its answer sets neither header text nor script name, so the
    // values read below can only come from what was remembered for the file.
    CNewLayoutDialog again(file, occurrence);
    ASSERT_EQ(again.DoModal(), IDOK);
    unistring header, footer, name;
    again.GetReportSettings().GetHeaderFooterItemText(0, header);
    again.GetReportSettings().GetScriptName(name);
    EXPECT_EQ(header, u"Our Contacts");
    EXPECT_EQ(name, u"Print the Report");
    EXPECT_EQ(again.GetReportSettings().GetHeaderFooterItemKind(0), CNewLayoutDialog::kTextItemKind);
    // Footer items follow the header's, so index kItemsPerBand is the footer's first. An empty
    // text has to turn it into kNoItem, not into a text item with nothing in it.
    EXPECT_EQ(again.GetReportSettings().GetHeaderFooterItemKind(NewLayoutSettings::kItemsPerBand),
              NewLayoutSettings::kNoItem);
}

} // namespace
