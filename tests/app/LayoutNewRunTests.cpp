// Layouts made from scratch by Layouts > New Layout... in layout mode, played
// from the sample's run script: the pictures show them as made, and the file
// reopened on its own holds them as shown.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Quarn::LayoutObject;

/// What the file keeps of a layout: its view style, its parts, its field
/// objects (their left edges and the texts of their labels' right edges) and
/// its texts.
struct StoredLayout {
    bool found{false};
    int32_t viewStyle{-1};
    size_t parts{0};
    size_t fields{0};
    size_t fieldsOfTable{0};
    std::vector<double> fieldLefts;
    std::vector<double> labelRights;
    std::vector<double> textTops;
    std::vector<Quarn::unistring> texts;
};

StoredLayout ReadLayout(const std::string& path, const char16_t* name) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    StoredLayout stored;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(name, key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            stored.found = true;
            stored.viewStyle = layout.GetViewStyle();
            stored.parts = layout.GetPartList().GetCount();
            const Quarn::KTSerialKey<9> occurrence = layout.GetTableAliasKey();
            if (Quarn::DBFieldCatalog* fields =
                    file->GetFieldCatalog(file->GetTableAliasCatalog().GetBaseTableKey(occurrence)))
                stored.fieldsOfTable = fields->GetOrder(Quarn::KList).size();
            const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
            for (const auto& object : store) {
                if (object->GetType() == LayoutObject::kTextObject) {
                    stored.texts.push_back(object->GetText());
                    stored.textTops.push_back(double(object->GetBounds().y));
                }
                if (object->GetType() != LayoutObject::kFieldObject) continue;
                ++stored.fields;
                stored.fieldLefts.push_back(double(object->GetBounds().x));
                if (const LayoutObject* label = store.Get(object->GetLabelKey()))
                    stored.labelRights.push_back(double(label->GetBounds().Right()));
            }
        }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return stored;
}

/// Text is drawn in near black; the theme's fills are all lighter.
int InkIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            count += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 120 ? 1 : 0;
        }
    return count;
}

using LayoutNewRuns = SampleRunFixture;

TEST_F(LayoutNewRuns, BlankFormAndListLayoutsAreMadeThemedFilledAndStored) {
    ASSERT_EQ(Play("layout-new.txt"), 0);
    const IImage::Ptr blank = Picture("new-1.png"), field = Picture("new-2.png"), text = Picture("new-3.png"),
                      form = Picture("new-4.png"), list = Picture("new-5.png"), browse = Picture("new-6.png");
    ASSERT_TRUE(blank && field && text && form && list && browse);
    // The blank body shows nothing above its part label (at its bottom
    // left, from 226 down); the inserted field shows its label and
    // then the typed text below it; the form's labels end left of its
    // fields, whose names fill the column beside them; the list's header
    // shows the names, and browse mode the first record's values under them.
    EXPECT_EQ(InkIn(*blank, 0, 760, 45, 224), 0);
    EXPECT_GT(InkIn(*field, 60, 135, 60, 76), 20);
    EXPECT_EQ(InkIn(*field, 200, 760, 100, 235), 0);
    EXPECT_GT(InkIn(*text, 295, 340, 148, 166), 20);
    EXPECT_GT(InkIn(*form, 20, 128, 40, 60), 20);
    EXPECT_GT(InkIn(*form, 139, 390, 40, 60), 20);
    EXPECT_EQ(InkIn(*form, 128, 137, 40, 430), 0) << "labels end 11 short of their fields";
    EXPECT_GT(InkIn(*list, 0, 300, 36, 56), 40);
    EXPECT_GT(InkIn(*browse, 0, 300, 60, 75), 40);

    const StoredLayout quick = ReadLayout(Copy(), u"Quick Entry");
    ASSERT_TRUE(quick.found);
    EXPECT_EQ(quick.parts, 3u);
    EXPECT_EQ(quick.fields, 1u);
    ASSERT_EQ(quick.fieldLefts.size(), 1u);
    ASSERT_EQ(quick.labelRights.size(), 1u);
    EXPECT_EQ(quick.labelRights[0], std::floor(quick.fieldLefts[0]) - 11);
    EXPECT_EQ(quick.texts, (std::vector<Quarn::unistring>{u"Last Name", u"Notes"}));

    const StoredLayout column = ReadLayout(Copy(), u"Contact Column");
    ASSERT_TRUE(column.found);
    EXPECT_EQ(column.viewStyle, Quarn::OVLayout::kFormView);
    EXPECT_GT(column.fields, 5u);
    EXPECT_EQ(column.fields, column.fieldsOfTable);
    EXPECT_EQ(column.labelRights.size(), column.fields);
    for (double left : column.fieldLefts) EXPECT_EQ(left, 138);
    for (double right : column.labelRights) EXPECT_EQ(right, 127);
    EXPECT_NE(std::ranges::find(column.texts, Quarn::unistring(u"Last Name")), column.texts.end());

    const StoredLayout rows = ReadLayout(Copy(), u"Contact Rows");
    ASSERT_TRUE(rows.found);
    EXPECT_EQ(rows.viewStyle, Quarn::OVLayout::kListView);
    EXPECT_EQ(rows.parts, 3u);
    EXPECT_EQ(rows.fields, rows.fieldsOfTable);
    EXPECT_EQ(rows.texts.size(), rows.fields);
    for (double top : rows.textTops) EXPECT_EQ(top, 36);

    // Quick Entry's objects pasted on Contacts where they lay: its field
    // with its label's copy, and its text.
    const StoredLayout contacts = ReadLayout(Copy(), u"Contacts");
    ASSERT_TRUE(contacts.found);
    EXPECT_NE(std::ranges::find(contacts.texts, Quarn::unistring(u"Notes")), contacts.texts.end());
    ASSERT_FALSE(contacts.fieldLefts.empty());
    EXPECT_EQ(contacts.fieldLefts.back(), quick.fieldLefts[0]);
    ASSERT_FALSE(contacts.labelRights.empty());
    EXPECT_EQ(contacts.labelRights.back(), quick.labelRights[0]);
    const IImage::Ptr pasted = Picture("new-7.png");
    ASSERT_TRUE(pasted);
    EXPECT_GT(InkIn(*pasted, 60, 130, 61, 76), 20) << "the pasted label shows above the form's first field";

    // Another program's text pasted: a text object centred where Quick
    // Entry was last clicked.
    EXPECT_NE(std::ranges::find(contacts.texts, Quarn::unistring(u"Call back")), contacts.texts.end());
    const IImage::Ptr typed = Picture("new-8.png");
    ASSERT_TRUE(typed);
    EXPECT_GT(InkIn(*typed, 270, 332, 212, 226), InkIn(*pasted, 270, 332, 212, 226) + 20);
}

} // namespace

namespace {

using FieldRenameRuns = SampleRunFixture;

// City renamed to Town from the Contact Table's title: the Contacts form's
// label of it reads Town in the file, the other labels as they were.
TEST_F(FieldRenameRuns, AFieldRenamedInTableViewRenamesItsLabelsOnOtherLayouts) {
    ASSERT_EQ(Play("layout-field-rename.txt"), 0);
    const std::vector<Quarn::unistring> texts = LayoutTexts(Copy(), u"Contacts");
    EXPECT_NE(std::ranges::find(texts, Quarn::unistring(u"Town")), texts.end());
    EXPECT_EQ(std::ranges::find(texts, Quarn::unistring(u"City")), texts.end());
    EXPECT_NE(std::ranges::find(texts, Quarn::unistring(u"Category")), texts.end());
}

} // namespace

namespace {

using ReportRuns = SampleRunFixture;

// A report made by Layouts > New Layout…: its header and footer texts, the
// fields, and the script named with it, as the file keeps them.
TEST_F(ReportRuns, TheNewLayoutDialogsReportKeepsItsTextsAndMakesItsScript) {
    ASSERT_EQ(Play("layout-new-report.txt"), 0);
    EXPECT_TRUE(Picture("new-report-1.png"));
    EXPECT_TRUE(Picture("new-report-2.png"));
    const std::vector<Quarn::unistring> texts = LayoutTexts(Copy(), u"Contact Report");
    EXPECT_NE(std::ranges::find(texts, Quarn::unistring(u"Our Contacts")), texts.end());
    EXPECT_NE(std::ranges::find(texts, Quarn::unistring(u"Orvel")), texts.end());
    EXPECT_NE(std::ranges::find(texts, Quarn::unistring(u"Last Name")), texts.end());
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    Quarn::KTSerialKey<9> script;
    EXPECT_TRUE(dynamic_cast<Quarn::OVFileUser&>(*opened).GetScriptCatalog().GetKeyByName(u"Print Contact Report",
                                                                                         script));
}

} // namespace
