// samples/runs/parts-guides.txt drags the form's parts by their lines and
// labels, deletes one with Delete and narrows the layout by its width
// handle; samples/runs/layout-setup.txt opens
// Part Setup from the body label's context menu. Each saved file is reopened
// on its own and its first layout's parts read. samples/runs/portal-sorted.txt
// sorts the form's Calls portal by Called On, newest first.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layoutmode/commands/PortalSetupDialog.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <string>
#include <vector>

namespace {

struct SavedPart {
    int32_t type = 0;
    double height = 0;
    std::u16string breakField;
    bool operator==(const SavedPart&) const = default;
};

struct SavedForm {
    std::vector<SavedPart> parts;
    double width = 0;
    /// The top of the text object of that text; -1 when there is none.
    double TopOf(const std::u16string& text) const {
        for (const auto& [name, top] : texts)
            if (name == text) return top;
        return -1;
    }
    std::vector<std::pair<std::u16string, double>> texts;
};

SavedForm ReadSavedForm(const std::string& path) {
    SavedForm form;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return form;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            form.width = layout.GetBaseWidth().Value();
            for (const Quarn::LayoutPart& part : layout.GetPartList())
                form.parts.push_back(
                    {part.GetType(), part.GetHeight().Value(),
                     part.GetBreakField().GetFieldKey() == Quarn::KTSerialKey<9>() ? std::u16string()
                                                                                 : part.GetBreakField().GetName(file)});
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kTextObject)
                    form.texts.emplace_back(object->GetText(), object->GetBounds().y.Value());
        }
    }
    (void)session.CloseFileUser(error, opened.get());
    return form;
}

/// The last portal of the saved file's first layout: its occurrence, rows
/// and the names of the fields in it.
struct SavedPortal {
    std::u16string table;
    int32_t rows = 0;
    std::vector<std::u16string> fields;
    /// Its sort order's fields, each with a '-' before it when descending,
    /// and whether the portal sorts its rows by it.
    std::vector<std::u16string> sortedBy;
    bool sorts = false;
};

SavedPortal ReadLastPortal(const std::string& path) {
    SavedPortal saved;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return saved;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        const Quarn::PortalLayoutObject* portal = nullptr;
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore())
                if (const auto* found = dynamic_cast<const Quarn::PortalLayoutObject*>(object.get())) portal = found;
        if (portal) {
            saved.table = Quarn::DBTableAlias(file.GetTableAliasCatalog(), portal->GetTableAliasKey()).GetName();
            saved.rows = portal->GetRowCount();
            for (const Quarn::LayoutObject* field : layout.GetObjectStore().GetChildren(portal->GetKey()))
                saved.fields.push_back(field->GetFieldSpec().GetName(file));
            for (const auto& entry : portal->GetSortSpec().GetEntryVector())
                saved.sortedBy.push_back((entry.ascending ? u"" : u"-") + entry.field.GetName(file));
            saved.sorts = portal->HasPortalFlag(PortalSetup::kSortFlag);
        }
    }
    (void)session.CloseFileUser(error, opened.get());
    return saved;
}

/// The portal Insert/Portal... made: Calls, three rows, two of its fields.
void ExpectInsertedPortal(const std::string& path) {
    const SavedPortal portal = ReadLastPortal(path);
    EXPECT_EQ(portal.table, u"Calls");
    EXPECT_EQ(portal.rows, 3);
    EXPECT_EQ(portal.fields.size(), 2u);
}

using P = Quarn::LayoutPart;
using PartsRun = SampleRunFixture;

TEST_F(PartsRun, PartsDraggedAndDeletedByTheirViewsAreSaved) {
    ASSERT_EQ(Play("parts-guides.txt"), 0);
    for (const char* picture : {"parts-1.png", "parts-2.png", "parts-3.png", "parts-4.png", "parts-5.png"})
        EXPECT_TRUE(Picture(picture)) << picture;
    const SavedForm form = ReadSavedForm(Copy());
    // The body 40 points taller, the header 20 (by its label); the footer,
    // deleted and brought back by Undo, lower by both with its text.
    EXPECT_EQ(form.parts, (std::vector<SavedPart>{
                              {P::kHeaderPart, 80, {}}, {P::kBodyPart, 540, {}}, {P::kFooterPart, 40, {}}}));
    EXPECT_EQ(form.TopOf(u"Orvel Sample"), 630);
    // The width handle dragged from 640 to 600.
    EXPECT_EQ(form.width, 600);
}

TEST_F(PartsRun, PartSetupFromTheBodyLabelsMenuMakesASubSummary) {
    ASSERT_EQ(Play("layout-setup.txt"), 0);
    EXPECT_TRUE(Picture("layout-setup-1.png"));
    EXPECT_TRUE(Picture("layout-setup-3.png"));
    ExpectInsertedPortal(Copy());
    const SavedForm form = ReadSavedForm(Copy());
    EXPECT_EQ(form.parts, (std::vector<SavedPart>{{P::kHeaderPart, 60, {}},
                                                  {P::kLeadingSubSummaryPart, 500, u"Category"},
                                                  {P::kFooterPart, 40, {}}}));
}

// Set up from the portal's own menu to sort by Called On descending, the
// first contact's six calls are listed newest first once back in browse
// mode, and typing into the first row changes the newest call.
TEST_F(PartsRun, APortalSortedByDateListsTheNewestCallFirstAndItsRowsEditWhatTheyShow) {
    ASSERT_EQ(Play("portal-sorted.txt"), 0);
    const IImage::Ptr made = Picture("portal-sorted-0.png");
    const IImage::Ptr sorted = Picture("portal-sorted.png");
    const IImage::Ptr typed = Picture("portal-sorted-2.png");
    ASSERT_TRUE(made && sorted && typed);
    // Rows of 23 from y = 390; Called On from x = 140, Note from 230 to 420.
    constexpr int kRow = 23, kTop = 390;
    const auto ink = [&](const IImage& picture, int row) {
        const int top = kTop + row * kRow + 2, bottom = kTop + (row + 1) * kRow - 2;
        return std::pair(InkIn(picture, 142, top, 228, bottom), InkIn(picture, 232, top, 418, bottom));
    };
    // As made the rows show calls 1 to 4; sorted, 6, 5, 4 and 3.
    EXPECT_EQ(ink(*sorted, 2), ink(*made, 3)) << "the fourth call is third now";
    EXPECT_EQ(ink(*sorted, 3), ink(*made, 2)) << "the third call is fourth now";
    for (int row : {0, 1})
        for (int other = 0; other < 4; ++other) EXPECT_NE(ink(*sorted, row), ink(*made, other)) << row << other;
    EXPECT_GT(ink(*typed, 0).second, ink(*sorted, 0).second) << "the typed text in the first row";
    EXPECT_EQ(ink(*typed, 1), ink(*sorted, 1));

    const std::string file = Copy();
    const SavedPortal portal = ReadLastPortal(file);
    EXPECT_EQ(portal.table, u"Calls");
    EXPECT_TRUE(portal.sorts);
    EXPECT_EQ(portal.sortedBy, (std::vector<std::u16string>{u"-Called On"}));
    // The first row was the newest call, made sixth; the first made is untouched.
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 6), u"Visit planned for August!");
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 1), u"Asked for the spring catalogue");
}

} // namespace
