// The bundled solution as its user sees it scrolled and zoomed: Page Down
// brings later records of the list into the window, and a zoom of 150
// percent draws the form half as large again.
#include "EntryFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/FieldTextView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/WindowPicture.h"
#include "win/WinGdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Quarn::CoordRect;

constexpr double kListBodyHeight = 30; // the sample's list layout
constexpr uint32_t kPageDownKey = 0x22;
constexpr uint32_t kControlKey = 0x11;

class ScrollAndZoom : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
    }

    ScrollView& Scroller() const { return *Window()->GetScrollerViewController()->GetScrollView(); }
    /// What the window shows now.
    Win::WindowSurface Surface() const {
        ShowWindow();
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(),
                                           surface));
        return surface;
    }
    /// The rows of the list that show in the window, top to bottom.
    std::vector<PartsView*> ShownRows() const {
        MultiRowViewBuilder* builder = Window()->GetLayoutViewController()->GetMultiRowViewBuilder();
        std::vector<PartsView*> rows;
        if (!builder || !builder->GetRowStack()) return rows;
        const CoordRect shown = Scroller().GetContentView()->GetBoundingRectOfRectInTermsOfView(
            Scroller().GetVisibleDocumentRect(), LayoutRoot());
        for (IView* view : builder->GetRowStack()->GetLoadedViews())
            if (auto* row = dynamic_cast<PartsView*>(view);
                row && row->IsVisible() && row->GetOwnRow() && row->GetFrame().DoesIntersect(shown))
                rows.push_back(row);
        std::sort(rows.begin(), rows.end(),
                  [](const IView* a, const IView* b) { return a->GetFrame().y < b->GetFrame().y; });
        return rows;
    }
    /// The text a row shows for the named field.
    Quarn::unistring RowText(PartsView& row, const char16_t* name) const {
        for (IView* child : row.GetChildren()) {
            auto* field = dynamic_cast<FieldTextView*>(child);
            const Quarn::LayoutObject* object = field ? field->GetLayoutObject() : nullptr;
            if (!object || object->GetFieldSpec().GetName(Window()->GetFileUser()) != name) continue;
            Quarn::unistring text;
            bool placeholder = false;
            field->GetDisplayText(text, placeholder);
            return text;
        }
        return u"<no field>";
    }
    /// Whether the rectangle of the picture holds glyphs: pixels much darker than the boxes.
    static bool HasInk(const Win::WindowSurface& surface, const CoordRect& rect) {
        for (int y = std::max(0, int(rect.y)); y < std::min(surface.height, int(rect.Bottom())); ++y)
            for (int x = std::max(0, int(rect.x)); x < std::min(surface.width, int(rect.Right())); ++x) {
                const uint32_t p = surface.At(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96) return true;
            }
        return false;
    }
    void Keep(const std::string& name) const {
        const std::string path = mFiles.Append(name);
        EXPECT_FALSE(WriteWindowPicturePNG(Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(),
                                           Quarn::UniversalPath::FromPlatform(path))
                         .IsError());
    }
};

TEST_F(ScrollAndZoom, FivePageDownsBringLaterRecordsOfTheListIntoTheWindow) {
    // The list layout, as a layouts menu would switch to it.
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(Window()->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(Window()->GotoLayout(list).IsError());
    ASSERT_FALSE(Window()->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    Surface();
    std::vector<PartsView*> rows = ShownRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->GetOwnRow()->offset, 1u);
    const double page = Scroller().GetVisibleDocumentRect().height;
    const double end = Scroller().GetMaxScrollPos().y;
    ASSERT_GT(end, page) << "the sample's list is longer than a window";

    for (int i = 0; i < 5; ++i)
        Testing::ScriptedUser::QueueInput(Testing::Input::Key(kPageDownKey));
    PlayUser();
    const Win::WindowSurface scrolled = Surface();
    Keep("list-scrolled.png");

    EXPECT_EQ(Scroller().GetCurScrollPos().y, std::min(5 * page, end));
    rows = ShownRows();
    ASSERT_FALSE(rows.empty());
    const uint64_t first = rows.front()->GetOwnRow()->offset;
    EXPECT_EQ(first, uint64_t(Scroller().GetCurScrollPos().y / kListBodyHeight) + 1);
    EXPECT_EQ(rows.back()->GetOwnRow()->offset, Window()->GetRowSet()->GetRowCount())
        << "down to the last record";
    // Each row shows its own record, as the sample's file holds it, and the
    // picture shows text where the rows lie.
    const std::string sample = CopyOfSample("Records.ovp12");
    ASSERT_GE(rows.size(), 3u);
    for (PartsView* row : {rows[1], rows.back()}) {
        const uint64_t offset = row->GetOwnRow()->offset;
        EXPECT_EQ(RowText(*row, u"Last Name"), ContactText(sample, u"Last Name", offset)) << offset;
        const CoordRect where = row->GetBoundingRectOfRectInTermsOfView(row->GetBounds(), Top());
        EXPECT_TRUE(HasInk(scrolled, where)) << "row of record " << offset;
    }
}

TEST_F(ScrollAndZoom, AZoomOf150PercentDrawsTheFormHalfAsLargeAgain) {
    // Orders keeps its place and size whatever the window's size (it is
    // anchored to nothing but the layout's top left).
    const Quarn::LayoutObject* orders = Field(u"Orders");
    ASSERT_NE(orders, nullptr);
    const auto boxInPicture = [&] {
        const IView* view = ViewOf(*LayoutRoot(), *orders);
        return view ? view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), Top()) : CoordRect{};
    };
    const auto originInPicture = [&] {
        IView* document = Scroller().GetDocumentView();
        return document->ConvertPointToView({0, 0}, Top());
    };
    const Win::WindowSurface plain = Surface();
    const CoordRect before = boxInPicture();
    const Quarn::CoordPoint origin = originInPicture();

    Window()->SetZoom(1.5f);
    const Win::WindowSurface zoomed = Surface();
    Keep("form-zoomed.png");
    const CoordRect after = boxInPicture();
    EXPECT_EQ(Window()->GetScaleFactor(), 1.5);
    EXPECT_EQ(originInPicture(), origin);
    EXPECT_DOUBLE_EQ(after.width, 1.5 * before.width);
    EXPECT_DOUBLE_EQ(after.height, 1.5 * before.height);
    EXPECT_DOUBLE_EQ(after.x - origin.x, 1.5 * (before.x - origin.x));
    EXPECT_DOUBLE_EQ(after.y - origin.y, 1.5 * (before.y - origin.y));
    EXPECT_DOUBLE_EQ(Scroller().GetDocumentBounds().width, 1.5 * Window()->GetLayout()->GetLayoutWidth());
    // The photo, anchored to the window's right edge, is placed again for the
    // zoomed window and stays in sight.
    const IView* photo = ViewOf(*LayoutRoot(), *Field(u"Photo"));
    ASSERT_NE(photo, nullptr);
    EXPECT_LE(photo->GetBoundingRectOfRectInTermsOfView(photo->GetBounds(), Top()).Right(),
              Scroller()
                  .GetContentView()
                  ->GetBoundingRectOfRectInTermsOfView(Scroller().GetContentView()->GetBounds(), Top())
                  .Right());

    // The picture agrees: along the box's middle row its border (the darkest
    // blue of the theme; the shadow and the window are lighter) stands 1.5
    // times as far apart and 1.5 times as far from the document's edge.
    const auto borders = [](const Win::WindowSurface& surface, const CoordRect& box) {
        const int y = int(box.y + box.height / 2);
        int first = -1, last = -1;
        for (int x = int(box.x) - 2; x < std::min(surface.width, int(box.Right()) + 2); ++x)
            if (((surface.At(x, y) >> 16) & 0xFF) < 170) {
                if (first < 0) first = x;
                last = x;
            }
        return std::pair{first, last};
    };
    const auto [plainLeft, plainRight] = borders(plain, before);
    const auto [zoomLeft, zoomRight] = borders(zoomed, after);
    ASSERT_GE(plainLeft, 0);
    ASSERT_GE(zoomLeft, 0);
    EXPECT_NEAR(zoomRight - zoomLeft, 1.5 * (plainRight - plainLeft), 2);
    EXPECT_NEAR(zoomLeft - origin.x, 1.5 * (plainLeft - origin.x), 2);
}

TEST_F(ScrollAndZoom, ControlPageDownScrollsTheZoomedFormAcross) {
    Window()->SetZoom(3);
    Surface();
    const double across =
        std::min<double>(Scroller().GetVisibleDocumentRect().width, Scroller().GetMaxScrollPos().x);
    ASSERT_GT(across, 0);
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kPageDownKey, 0, {kControlKey}));
    PlayUser();
    EXPECT_EQ(Scroller().GetCurScrollPos(), (Quarn::CoordPoint{across, 0}));
    EXPECT_FALSE(Testing::KeyState::IsDown(int(kControlKey))) << "let go after the key";
}

TEST_F(ScrollAndZoom, AZoomLeavesTheFieldBeingEditedWithWhatWasTypedInIt) {
    const Quarn::unistring before = ValueOf(u"Last Name");
    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*Field(u"Last Name"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u" Jr"));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    Window()->SetZoom(2);
    EXPECT_FALSE(Active().IsActive());
    EXPECT_EQ(Window()->GetOperations().GetZoom(), 2.0f);
    EXPECT_EQ(ValueOf(u"Last Name"), before + u" Jr");
}

} // namespace
