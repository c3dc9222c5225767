// samples/runs/parts-guides.txt drags the form's parts by their lines and
// labels, deletes one with Delete and narrows the layout by its width
// handle; samples/runs/layout-setup.txt opens
// Part Setup from the body label's context menu and places a tab control,
// and samples/runs/tab-setup.txt a slide control and a tab control. Each saved file is reopened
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
#include "ovengine/OVTheme.h"
#include "ovengine/TabLayoutObject.h"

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
    /// The file's themes, in order, and whether each is a custom one.
    std::vector<bool> customThemes;
    double width = 0;
    /// The top of the text object of that text; -1 when there is none.
    double TopOf(const std::u16string& text) const {
        for (const auto& [name, top] : texts)
            if (name == text) return top;
        return -1;
    }
    std::vector<std::pair<std::u16string, double>> texts;
    /// Each tab control's panel labels, in the control's order, and its default panel.
    std::vector<std::vector<std::u16string>> tabs;
    std::vector<std::u16string> defaultTabs;
    /// Each slide control's number of slides.
    std::vector<size_t> slides;
};

SavedForm ReadSavedForm(const std::string& path) {
    SavedForm form;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return form;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    for (const Quarn::KTSerialKey<9>& theme : file.GetThemeCatalog().GetOrder(Quarn::KList))
        form.customThemes.push_back(Quarn::OVTheme(file.GetThemeCatalog(), theme).IsCustom());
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
            const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
            for (const auto& object : store) {
                if (object->GetType() == Quarn::LayoutObject::kSlideControlObject)
                    form.slides.push_back(store.GetChildren(object->GetKey()).size());
                const auto* control = dynamic_cast<const Quarn::TabLayoutObject*>(object.get());
                if (!control) continue;
                form.tabs.emplace_back();
                for (const Quarn::TabLayoutObject::Panel* panel : control->GetPanels(store))
                    form.tabs.back().push_back(panel->GetLabel());
                const Quarn::TabLayoutObject::Panel* first = control->GetDefaultPanel(store);
                form.defaultTabs.push_back(first ? first->GetLabel() : u"");
            }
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

/// The dark pixels of a new control's tab strip, across [left, right) of the
/// window's picture: a tab's name written there.
int TabStripInk(const IImage& image, int left, int right) {
    int count = 0;
    for (int y = 436; y < 452; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            count += ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
        }
    return count;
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
    // Insert > Tab Control...: the two tabs created in the dialog, in order,
    // each a calculation of its quoted name; the first is shown first.
    const IImage::Ptr before = Picture("layout-setup-1.png"), after = Picture("layout-setup-2.png");
    ASSERT_TRUE(before && after);
    // The two tabs stand side by side where the body was empty, each with its name.
    EXPECT_EQ(TabStripInk(*before, 25, 135), 0);
    EXPECT_GE(TabStripInk(*after, 25, 75), 15) << "Home";
    EXPECT_GE(TabStripInk(*after, 85, 130), 15) << "Work";
    // The layout's own tab control comes first; the new one lies in front of everything.
    ASSERT_FALSE(form.tabs.empty());
    EXPECT_EQ(form.tabs.back(), (std::vector<std::u16string>{u"\"Home\"", u"\"Work\""}));
    EXPECT_EQ(form.defaultTabs.back(), u"\"Home\"");
    // Manage Themes' Duplicate kept a custom copy of the sample's theme.
    EXPECT_EQ(form.customThemes, (std::vector<bool>{false, true}));

    // The next start finds the layout as it was saved: the two tabs' names
    // where the run drew them.
    ASSERT_EQ(Play("layout-setup-kept.txt"), 0);
    const IImage::Ptr kept = Picture("layout-setup-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_GE(TabStripInk(*kept, 25, 75), 15) << "Home";
    EXPECT_GE(TabStripInk(*kept, 85, 130), 15) << "Work";
}

TEST_F(PartsRun, InsertedSlideAndTabControlsAreSavedWithTheirSlidesAndTabs) {
    ASSERT_EQ(Play("tab-setup.txt"), 0);
    const IImage::Ptr slides = Picture("tab-setup-1.png"), tabs = Picture("tab-setup-2.png");
    ASSERT_TRUE(slides && tabs);
    // Three, dragged to the top, then Two; One was deleted.
    EXPECT_EQ(TabStripInk(*slides, 405, 510), 0);
    EXPECT_GE(TabStripInk(*tabs, 405, 455), 15) << "Three";
    EXPECT_GE(TabStripInk(*tabs, 462, 505), 15) << "Two";
    const SavedForm form = ReadSavedForm(Copy());
    EXPECT_EQ(form.slides, (std::vector<size_t>{3}));
    ASSERT_FALSE(form.tabs.empty());
    EXPECT_EQ(form.tabs.back(), (std::vector<std::u16string>{u"\"Three\"", u"\"Two\""}));
    EXPECT_EQ(form.defaultTabs.back(), u"\"Two\"");
}

// Built again while it is selected, the sample's tab control draws its tabs
// as it did before: named, as wide, its front panel's text where it was.
TEST_F(PartsRun, ATabControlSelectedWhileTheViewsAreBuiltAgainKeepsItsTabs) {
    ASSERT_EQ(Play("tab-front.txt"), 0);
    const IImage::Ptr before = Picture("tab-front-1.png"), after = Picture("tab-front-2.png");
    ASSERT_TRUE(before && after);
    int differing = 0, ink = 0;
    for (int y = 489; y < 556; ++y)
        for (int x = 22; x < 438; ++x) {
            const uint32_t pixel = after->GetPixel(x, y);
            differing += (before->GetPixel(x, y) & 0xFFFFFF) != (pixel & 0xFFFFFF);
            ink += y < 512 && ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(ink, 30) << "the tabs' names";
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
