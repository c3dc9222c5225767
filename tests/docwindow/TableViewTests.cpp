// Table view in the document window: the rulers' scale, the bands above and
// below the rows, the row gutter and the column headers.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/auxviews/GutterViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "headless/ScriptedUser.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/tableview/ProColumnHeaderViews.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/GutterViews.h"
#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "viewkit/CVScrollableContent.h"
#include "ui/dialogs/BusyCursor.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "ovengine/ThemeDef.h"
#include "ovengine/ViewTargetDescriptor.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "constants/TableViewFlags.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/TableGridView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/UIAutomation.h"
#include "docwindow/auxviews/CVToggleArea.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "win/WinUser.h"

#include <sys/resource.h>

#include <csignal>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutPart;
using Quarn::unistring;

// The marks of one unit and the first mark of the next.
TEST(RulerScaleTest, MarksAndLabelsFollowTheWindowsUnits) {
    // `units` is the window's unit number, `step` the distance between two neighbouring marks, and
    // `nextLabel` the number at the start of the next unit. `lengths` runs from the mark at 0 to
    // the first mark of the next unit, so an inch of eight steps lists nine lengths.
    struct Case {
        const char* what;
        int32_t units;
        double step;
        std::vector<int32_t> lengths;
        int64_t nextLabel;
    };
    // Lengths tell the marks apart: 14 starts a unit, and shorter marks divide it. An inch has
    // steps of 9, so its half lies at 36 with length 7, its quarters at 18 and 54 with 5, and its
    // eighths have 3. The last row uses unit number 7 to show that a number with no scale of its
    // own gets the scale of points.
    const Case kCases[] = {
        {"inches", 0, 9, {14, 3, 5, 3, 7, 3, 5, 3, 14}, 1},
        {"centimetres", 1, 28.346472 / 4, {14, 5, 7, 5, 14}, 1},
        {"points", 2, 10, {14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 14}, 100},
        {"other units as points", 7, 10, {14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 14}, 100},
    };
    for (const Case& c : kCases) {
        const RulerScale scale = RulerScale::ForWindowUnits(c.units, RulerViewController::kPointsPerInch);
        const double unit = scale.unitLength;
        // The range ends 0.001 past one unit so that the next unit's first mark falls inside it
        // while the mark after that does not. For inches this is 0 to 72.001, which takes in the
        // marks 0, 9 and so on up to 72.
        const std::vector<RulerTick> ticks = ComputeRulerTicks(scale, 0, 500, 0, unit + 0.001);
        // The loop below indexes `c.lengths` by mark, so a different count has to end the test
        // here.
        ASSERT_EQ(ticks.size(), c.lengths.size()) << c.what;
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i].position, i * c.step, 1e-9) << c.what << " mark " << i;
            EXPECT_EQ(ticks[i].length, c.lengths[i]) << c.what << " mark " << i;
            // Within one unit the labels stand at its two ends alone; the marks between carry no
            // number.
            EXPECT_EQ(ticks[i].labelled, i == 0 || i + 1 == ticks.size()) << c.what << " mark " << i;
        }
        EXPECT_EQ(ticks.front().label, 0) << c.what;
        EXPECT_EQ(ticks.back().label, c.nextLabel) << c.what;
    }
    EXPECT_NEAR(RulerScale::ForWindowUnits(1, 72).unitLength, 28.346472, 1e-9);

    // Points over a wider stretch: units every 100 labelled by hundreds, and
    // a scroll that starts inside a unit still draws that unit's later marks.
    const RulerScale points = RulerScale::ForWindowUnits(2, 72);
    // Over 0 to 250 the labelled marks are 0, 100 and 200. The unlabelled tens between them are
    // passed over, and the next label, 300, is out of range.
    std::vector<int64_t> labels;
    for (const RulerTick& tick : ComputeRulerTicks(points, 0, 250, 0, 250))
        if (tick.labelled) labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<int64_t>{0, 100, 200}));
    // The stretch begins at 150, halfway through the unit from 100 to 200. The first mark returned
    // is the one at 150 itself, with the length 7 of a mark inside a unit.
    const std::vector<RulerTick> scrolled = ComputeRulerTicks(points, 150, 250, 150, 250);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.front().position, 150);
    EXPECT_EQ(scrolled.front().length, 7);

    // Zoom and origin: layout 0 lies at the origin times the zoom.
    RulerScale zoomed = RulerScale::ForWindowUnits(0, 72);
    // The origin is given before zooming: 23 at zoom 2 puts the mark labelled 0 at 23 * 2 = 46.
    // Both values have to be set before the ticks are computed, since the scale is read at that
    // call.
    zoomed.zoom = 2;
    zoomed.origin = 23;
    const std::vector<RulerTick> shifted = ComputeRulerTicks(zoomed, 0, 200, 0, 200);
    ASSERT_FALSE(shifted.empty());
    // The zero is searched for by its label because it is not the first mark: the stretch from 0
    // to 46 belongs to the unit before it.
    const auto zero = std::ranges::find_if(shifted, [](const RulerTick& t) { return t.labelled && t.label == 0; });
    ASSERT_NE(zero, shifted.end());
    EXPECT_EQ(zero->position, 46);
    EXPECT_FALSE(shifted.front().labelled);
    EXPECT_LT(shifted.front().position, 46) << "the marks of the unit left of layout 0 show";
}

// The icon goes into the space left beside a centred title, half of what the text does not use. A
// text of 56 in a title 100 wide leaves (100 - 56) / 2 = 22 and gets an empty rectangle; 55 leaves
// 22.5 and gets the icon. It then lies 6 in from the title's left edge, 1 + 6 = 7, and is centred
// in the height, (20 - 10) / 2 = 5.
TEST(ColumnHeaderPartsTest, TheSortIconNeedsRoomBesideTheTitle) {
    const CoordRect title{1, 0, 100, 20};
    EXPECT_TRUE(CVColumnHeaderSortView::Placement(title, 56).IsEmpty()) << "22 on each side is too little";
    EXPECT_EQ(CVColumnHeaderSortView::Placement(title, 55), (CoordRect{7, 5, 10, 10}));
}

// The title is shortened in stages: the whole text if it fits, then the part from the "::" on,
// then as many leading characters as fit with an ellipsis, and at last nothing. A text exactly as
// wide as the room still fits.
TEST(ColumnHeaderPartsTest, ATitleThatDoesNotFitIsCutFromItsQualifierOn) {
    // Six units a character make the widths easy to work out and keep the test free of real fonts.
    // "Calls::Called On" has 16 characters and needs 96; from the "::" on it has 11 and needs 66.
    const auto measure = [](std::u16string_view text) { return 6.0 * double(text.size()); };
    struct Case {
        std::u16string title;
        double width;
        std::u16string shown;
    };
    // At 96 the qualified title fits exactly, and at 70 its 66-wide tail does. At 40 six
    // characters, 36 with the ellipsis, are the most that fit, as a seventh would need 42.
    // "Custome" and the ellipsis fill 48 exactly, and a width of 3 cannot hold even the ellipsis.
    const Case kCases[] = {
        {u"Last Name", 60, u"Last Name"},
        {u"Calls::Called On", 96, u"Calls::Called On"},
        {u"Calls::Called On", 70, u"::Called On"},
        {u"Calls::Called On", 40, u"::Cal\u2026"},
        {u"Customer Since", 48, u"Custome\u2026"},
        {u"Phone", 3, u""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CVColumnHeaderLayoutObjectView::FitTitle(c.title, c.width, measure), unistring(c.shown))
            << std::string(c.title.begin(), c.title.end()) << " in " << c.width;
}

// The arm length comes from the shorter side whichever way the cell lies: a side of 30 gives 10
// and one of 20 gives 5, which both match half the side less 5. The first bar reaches 10 to either
// side of the centre at 50, so it starts at 40 and is 20 wide, and its lower edge, 13.8 + 1.2,
// lies on the middle line at 15.
TEST(ColumnHeaderPartsTest, ThePlusOfTheNewFieldCellIsMeasuredAcrossItsShorterSide) {
    const CVColumnHeaderCellView::PlusBars wide = CVColumnHeaderCellView::ComputePlusBars({0, 0, 100, 30});
    EXPECT_DOUBLE_EQ(wide.length, 10);
    EXPECT_EQ(wide.bars[0], (CoordRect{40, 13.8, 20, 1.2}));
    EXPECT_DOUBLE_EQ(wide.bars[2].height, 12 + 10 / 1.2);
    EXPECT_DOUBLE_EQ(wide.bars[3].y, 15 + 10 / 1.2);
    EXPECT_DOUBLE_EQ(wide.bars[3].height, 4);
    EXPECT_DOUBLE_EQ(CVColumnHeaderCellView::ComputePlusBars({0, 0, 20, 40}).length, 5);
}

// The mark is centred in the cell, at 23 / 2 = 11.5 across and 20 / 2 = 10 down. At scale 2 the
// across arm reaches 5.5 from the centre and the down arm 2.75. The order of the drawing calls is
// part of what is checked, since the lines are picked by index.
TEST(GutterPartsTest, ThePlusMarkGrowsWithTheScale) {
    RecordingGraphics graphics;
    CVGutterCellViewBase::DrawPlusMark(graphics, 2, {0, 0, 23, 20});
    std::vector<RecordingGraphics::Call> lines;
    std::vector<double> widths;
    // Lines and stroke widths are gathered apart, each in the order they were recorded; other
    // kinds of call are passed over and cannot fail the test.
    for (const auto& call : graphics.GetCalls()) {
        if (call.op == RecordingGraphics::Op::Line) lines.push_back(call);
        if (call.op == RecordingGraphics::Op::StrokeWidth) widths.push_back(call.value);
    }
    // The count is asserted first because the checks below read `lines[1]` and `lines[3]`.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[1].from.x, 11.5 - 5.5) << "the across arm";
    EXPECT_DOUBLE_EQ(lines[1].to.x, 11.5 + 5.5);
    EXPECT_DOUBLE_EQ(lines[3].from.y, 10 - 2.75) << "the down arm";
    EXPECT_DOUBLE_EQ(lines[3].to.y, 10 + 2.75);
    EXPECT_EQ(widths, (std::vector<double>{0.75, 2}));
}

// The sample's "Contact Table": a 30-high header, rows of 22 and the
// columns Last Name, First Name, Company, City and Phone.
class TableViewTest : public DocWindowFixture {
protected:
    // Brings up the fixture's window, switches it to the table and settles the views, so that a
    // test starts with rows, gutter and headers in place.
    void SetUp() override {
        DocWindowFixture::SetUp();
        ShowContactTable();
        // A failed ASSERT inside `ShowContactTable` returns from that function alone. Without this
        // check the set-up would go on with a window that may not show the table.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(window->IsTableView());
        Update();
    }
    // Does at once what would otherwise wait for the window's own refreshes. The gutter comes last
    // because its cells are placed beside the rows, which the earlier steps lay out. Tests call
    // this after a change and before they read any frame.
    void Update() {
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
        window->ApplyPendingGutterRefresh();
    }
    DocViewController& Document() const { return *window->GetDocViewController(); }
    TableHeaderViewController& TableHeader() const { return *Document().GetTableHeaderController(); }
    CVColumnHeaderView& Headers() const {
        return *TableHeader().GetColumnHeaderController()->GetColumnHeaderView();
    }
    // The titles in column order, with the empty one of the column that makes a field at the end.
    // Callers that want the field columns alone drop the last entry.
    std::vector<unistring> Titles() const {
        std::vector<unistring> titles;
        for (size_t i = 0; i < Headers().GetCellCount(); ++i) titles.push_back(Headers().GetCell(i)->GetTitle());
        return titles;
    }
    // Gives the found set a sort order on the first field object in the layout's object store,
    // which in this sample is Last Name. Inserting another field before it in the store would sort
    // by that one instead.
    void SortByLastName() {
        Quarn::DBFieldSpec lastName;
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject) {
                lastName = object->GetFieldSpec();
                break;
            }
        Quarn::DBSortSpec order;
        order.AddEntry({lastName, false, {}, 0});
        Quarn::DBRowSet* rows = window->GetRowSet();
        // The set is handed its own rows back together with the order. The column headers are not
        // told here, so the caller refreshes the sort icons itself.
        rows->SetRows(rows->GetRows(), order);
    }
    // The gutter's cells stand beside the rows they mark, inside the band
    // that shows them.
    void ExpectCellsBesideRows(const char* after) const {
        // Cells and rows hang under different parents, so their frames cannot be compared once the
        // table is scrolled. Converting both to the top-level view's coordinates gives them a
        // common origin.
        const IView* root = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
        const auto top = [&](const IView* view) { return view->ConvertPointToView(view->GetBounds().Origin(), root).y; };
        const std::vector<IView*> rows =
            window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews();
        const std::vector<IView*>& cells = Document().GetGutterController()->GetGutterView()->GetChildren();
        // These asserts end this helper, not the test that called it. They guard the loop below,
        // which indexes cells and rows with the same number, and make sure that there are enough
        // rows for the comparison to mean something.
        ASSERT_GT(rows.size(), 3u) << after;
        ASSERT_EQ(cells.size(), rows.size()) << after;
        const IView& band = *Document().GetGutterController()->GetAuxView();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(top(cells[i]), top(rows[i])) << after << ", row " << i;
            const CoordRect cell = cells[i]->GetBounds();
            // The cell's lower edge is converted to the band's coordinates and held against the
            // band's bounds, so a cell that lies at the right height but sticks out below the
            // gutter is found as well.
            const double bottom = cells[i]->ConvertPointToView({cell.x, cell.Bottom()}, &band).y.Value();
            EXPECT_LE(bottom, band.GetBounds().Bottom().Value()) << after << ", row " << i;
        }
    }
    // Each gutter cell's top, by cell.
    std::map<double, ViewID> CellsByTop() const {
        // The top is the key, so two cells at the same height leave one entry.
        // `GutterCellsAreReusedByTop` uses this to find doubled cells by comparing the map's size
        // with the number of children.
        std::map<double, ViewID> cells;
        for (IView* child : Document().GetGutterController()->GetGutterView()->GetChildren())
            cells[child->GetFrame().y.Value()] = child->ID();
        return cells;
    }
};

TEST_F(TableViewTest, TheTableShowsColumnHeadersOverTheRowsWithTheGutterBeside) {
    ASSERT_TRUE(TableHeader().IsAttached());
    EXPECT_TRUE(TableHeader().ContainsColumnHeaders());
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"Last Name", u"First Name", u"Company", u"City", u"Phone", u""}))
        << "the field columns, then the one that makes a field";
    const CVColumnHeaderCellView& plus = *Headers().GetCell(5);
    EXPECT_FALSE(plus.HasField());
    // The five columns are 120, 110, 150, 110 and 130 wide, which sum to 620, so the sixth cell
    // starts there. Its own width is 100.
    EXPECT_EQ(plus.GetFrame(), (CoordRect{620, 0, 100, 20})) << "right after the last column";
    // The headers lie at the bottom of the 30-high header band, over the part's background.
    IView* row = TableHeader().GetColumnHeaderController()->GetView();
    // The band is 30 high and the headers take 20 of it, which puts their row at 30 - 20 = 10.
    EXPECT_EQ(row->GetFrame().y, 10);
    EXPECT_EQ(row->GetParent(), TableHeader().GetAuxView());
    // Being the last child is what puts the headers over the other views in the band.
    EXPECT_EQ(row->GetParent()->GetChildren().back(), row);

    GutterViewController& gutter = *Document().GetGutterController();
    ASSERT_TRUE(gutter.IsAttached());
    const std::vector<IView*> rows =
        window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews();
    ASSERT_GT(rows.size(), 3u);
    const std::vector<IView*>& cells = gutter.GetGutterView()->GetChildren();
    ASSERT_EQ(cells.size(), rows.size());
    // Nothing has been scrolled yet, so plain frames can be compared here; `ExpectCellsBesideRows`
    // does the same through the top-level view for scrolled tables.
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->GetFrame().y, rows[i]->GetFrame().y) << i;
    const auto* first = dynamic_cast<CVGutterCellViewBase*>(cells[0]);
    ASSERT_NE(first, nullptr);
    // The cursor starts on the first record, so its cell is the one marked as current.
    EXPECT_TRUE(first->IsCurrent());
    EXPECT_FALSE(first->IsNewRecord());

    // The ruler's 0 lies at the gutter's width.
    RulerViewController& ruler = *window->GetScrollerViewController()->GetHorizontalRulerController();
    EXPECT_EQ(ruler.GetOriginOffset(), window->GetGutterWidth());
}

// The check goes by view ID: a cell that was kept has the same ID, while one made anew at the same
// top has another.
TEST_F(TableViewTest, GutterCellsAreReusedByTop) {
    const std::map<double, ViewID> before = CellsByTop();
    Document().GetGutterController()->UpdateCells();
    EXPECT_EQ(CellsByTop(), before) << "rows in place keep their cells";

    // Scrolled by three rows: the rows at tops seen before keep their cells,
    // new rows get cells of their own, and no row has two.
    ScrollView& scroller = *window->GetScrollerViewController()->GetScrollView();
    // Three whole rows of 22 make 66, so rows still start on multiples of 22 after the scroll.
    scroller.ScrollTo({0, 3 * 22});
    Update();
    const std::map<double, ViewID> after = CellsByTop();
    // Counts the tops found both before and after. Without the check on this number below, the
    // loop could compare nothing and still pass.
    size_t shared = 0;
    for (const auto& [top, id] : after)
        if (before.contains(top)) {
            ++shared;
            EXPECT_EQ(before.at(top), id) << top;
        }
    EXPECT_GT(shared, 3u);
    // The map holds one entry for a top. As many entries as children therefore means that no two
    // cells stand at the same height.
    EXPECT_EQ(after.size(), Document().GetGutterController()->GetGutterView()->GetChildren().size());
}

// The wheel over the rows and the page keys scroll the table; the gutter's
// cells stand beside the rows they mark wherever the rows went.
TEST_F(TableViewTest, TheWheelAndThePageKeysScrollTheRowsAndTheGutterFollows) {
    CTopLevelView& host = *window->GetWindowController()->GetTopLevelView();
    ScrollView& scroller = *window->GetScrollerViewController()->GetScrollView();
    POINT middle{300, 250};
    ::ClientToScreen(host.GetSafeHwnd(), &middle);
    // The message carries the pointer in screen coordinates, which is why the point was converted:
    // x in the low word and y in the high word. The casts through `uint16_t` keep a negative
    // coordinate on one word instead of spreading its sign bits over the other.
    const LPARAM at = LPARAM(uint32_t(uint16_t(middle.x)) | (uint32_t(uint16_t(middle.y)) << 16));
    const auto turn = [&](int notches) {
        // One notch is 120 in the high word of the parameter, as a signed 16-bit number; the low
        // word, the keys held, stays 0. Two notches towards the end are -240, or 0xFF10. The long
        // turn below, -100 notches, is -12000 and still fits 16 bits, which would overflow from
        // 274 notches on.
        const WPARAM delta = WPARAM(uint32_t(uint16_t(int16_t(notches * 120))) << 16);
        ::SendMessageW(host.GetSafeHwnd(), WM_MOUSEWHEEL, delta, at);
        // `SendMessageW` returns after the message was handled, so the new scroll position is
        // known here and the rows and gutter can be brought up to it.
        Update();
    };
    ExpectCellsBesideRows("at the start");
    turn(-2);
    const double down = scroller.GetCurScrollPos().y.Value();
    EXPECT_GT(down, 0) << "two notches towards the end";
    ExpectCellsBesideRows("the wheel");
    turn(1);
    EXPECT_LT(scroller.GetCurScrollPos().y.Value(), down) << "a notch back";
    // A turn much longer than the table shows that the position stops at the end of the rows and
    // that the gutter still agrees with them there.
    turn(-100);
    EXPECT_GT(scroller.GetCurScrollPos().y.Value(), down) << "far towards the end, as far as the rows go";
    ExpectCellsBesideRows("a long turn");

    // Back to the start in both directions, so that the page step below is measured from 0 and not
    // from where the long turn ended. The first kind is for the horizontal direction and the
    // second for the vertical one.
    window->GetOperations().ScrollByKinds(DocWindowOperations::kToStart, DocWindowOperations::kToStart, 1);
    Update();
    window->GetOperations().ScrollByKinds(DocWindowOperations::kNoScroll, DocWindowOperations::kPageForward, 1);
    Update();
    EXPECT_GT(scroller.GetCurScrollPos().y.Value(), 200);
    ExpectCellsBesideRows("a page down");
}

// A taller window loads rows down to its new bottom, each with its cell.
TEST_F(TableViewTest, ATallerWindowShowsMoreRowsWithTheirCells) {
    // Asks the row stack afresh at each call, as resizing changes which rows are loaded.
    const auto rowCount = [&] {
        return window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews().size();
    };
    const size_t before = rowCount();
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 900, 900, TRUE);
    Update();
    // The expected gain is worked out in whole numbers: 400 / 22 is 18, less one for a row cut at
    // the edge, so at least 17 more rows. It is a lower bound, not the exact count.
    EXPECT_GE(rowCount(), before + 400 / 22 - 1);
    ExpectCellsBesideRows("a taller window");
}

TEST_F(TableViewTest, SortIconsShowForASortedFoundSetInBrowseModeOnly) {
    // One name for each column, empty where there is no icon. A missing sort view and a hidden one
    // give the same empty name; the column that makes a field has no sort view at all, so the null
    // test is needed.
    const auto shownIcons = [&] {
        std::vector<unistring> names;
        for (size_t i = 0; i < Headers().GetCellCount(); ++i) {
            const CVColumnHeaderSortView* sort = Headers().GetCell(i)->GetSortView();
            names.push_back(sort && sort->IsVisible() ? sort->GetIconName() : unistring());
        }
        return names;
    };
    // Six empty names, one for each of the five field columns and one for the column that makes a
    // field.
    const std::vector<unistring> none(6);
    EXPECT_EQ(shownIcons(), none) << "unsorted";
    EXPECT_EQ(Headers().GetCell(5)->GetSortView(), nullptr) << "the new-field column has none";

    SortByLastName();
    // The icons are brought up to date on the cells that exist. Setting the order on the rows is
    // followed by this explicit call here and after the change of mode below.
    Headers().UpdateSortIndicators();
    std::vector<unistring> sorted = none;
    // The sort order names one field, so the first cell alone gets an icon and the other five
    // names stay empty.
    sorted[0] = u"SortDescendingTableView";
    EXPECT_EQ(shownIcons(), sorted) << "without a rebuild";
    const CVColumnHeaderSortView& icon = *Headers().GetCell(0)->GetSortView();
    EXPECT_EQ(icon.GetFrame(), (CoordRect{6, 5, 10, 10})) << "Last Name leaves room in 120, 6 in from the cell's edge";

    // The found set keeps its order in find mode; it is the mode that hides the icons.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode, false, false).IsError());
    Headers().UpdateSortIndicators();
    EXPECT_EQ(shownIcons(), none) << "outside browse mode";
}

// The selection belongs to the columns, not to the cell views, so it has to be carried over when
// the cells are replaced. The second half makes sure that a cleared selection is not brought back
// the same way.
TEST_F(TableViewTest, ASelectedColumnStaysSelectedThroughRebuilds) {
    Headers().GetCell(1)->SetSelected(true);
    EXPECT_EQ(Headers().GetSelectedFieldList().GetCount(), 1u);
    // The ID is copied out because the cell itself does not outlive the rebuild. An ID also tells
    // old from new where a pointer might not, since a new cell could be given the old one's
    // address.
    const ViewID oldCell = Headers().GetCell(1)->ID();
    window->InvalidateColumnHeaders();
    ASSERT_NE(Headers().GetCell(1)->ID(), oldCell) << "the cells were made anew";
    for (size_t i = 0; i < Headers().GetCellCount(); ++i)
        EXPECT_EQ(Headers().GetCell(i)->IsSelected(), i == 1) << i;

    // Called on one cell, this clears the selection of the whole header: the list of selected
    // fields is empty afterwards.
    Headers().GetCell(1)->ClearAllSelection();
    window->InvalidateColumnHeaders();
    EXPECT_FALSE(Headers().GetCell(1)->IsSelected());
    EXPECT_TRUE(Headers().GetSelectedFieldList().IsEmpty());
}

TEST_F(TableViewTest, APartRebuildRebuildsTheCellsOnlyWhenAsked) {
    // Looks up the first cell each time, because the cell a test saw before may have been
    // replaced.
    const auto firstCell = [&] { return Headers().GetCell(0)->ID(); };
    ViewID cell = firstCell();
    TableHeader().RebuildPartContent();
    EXPECT_EQ(firstCell(), cell) << "no bits, no flag: the cells stay";
    // The bits are gathered until the next rebuild, which acts on them and sets them back to 0. A
    // second rebuild without new bits would again leave the cells alone.
    TableHeader().AddRebuildFlags(2);
    TableHeader().RebuildPartContent();
    EXPECT_NE(firstCell(), cell) << "pending bits";
    EXPECT_EQ(TableHeader().GetRebuildFlags(), 0);
}

TEST_F(TableViewTest, BandsTakeTheirHeightFromTheLayoutTheNavigationPartsNotTheZoom) {
    Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    // The layout's own parts are replaced by known ones, so the expected heights follow from the
    // numbers below and not from the sample.
    parts.RemoveAll();
    ASSERT_FALSE(parts.AddPart(LayoutPart::kHeaderPart, 40).IsError());
    ASSERT_FALSE(parts.AddPart(LayoutPart::kBodyPart, 22).IsError());
    window->GetOperations().SetZoom(1.5f);
    Update();
    const CoordRect content{0, 0, 600, 300};
    TableHeader().LayoutInRect(content);
    // The header part is 40 high and the zoom 1.5, so the band is 40 * 1.5 = 60 high.
    EXPECT_EQ(TableHeader().GetContainerView()->GetFrame().height, 60);
    EXPECT_EQ(TableHeader().GetContainerView()->GetFrame().x, window->GetGutterWidth()) << "beside the gutter";
    // The corner is checked where there is one: it fills the gutter's width to the left of the
    // band, which begins where the gutter ends.
    if (CVGutterSpacer* spacer = TableHeader().GetCornerSpacer()) {
        EXPECT_EQ(spacer->GetFrame().width, window->GetGutterWidth());
        EXPECT_TRUE(spacer->HasBottomLine());
    }
    ASSERT_FALSE(parts.AddPart(LayoutPart::kTopNavPart, 2000).IsError());
    Update();
    NavPartViewController& nav = *Document().GetTopNavPartController();
    nav.LayoutInRect(content);
    const double scrollerHeight = window->GetScrollerViewController()->GetScrollView()->GetFrame().height;
    // The part's 2000 must exceed the scroller's height, or the check below would not show that
    // the height is cut.
    ASSERT_LT(scrollerHeight, 2000);
    EXPECT_EQ(nav.GetContainerView()->GetFrame().height, scrollerHeight) << "no taller than the scroller";
}

// The header band shows only while it is lower than the scroller's height
// less 5 (zoomed) and the navigation parts; the footer besides leaves room
// for the header. Heights are set against the window's own scroller.
TEST_F(TableViewTest, AWindowTooShortForTheHeaderOrFooterHidesThem) {
    const double s = window->GetScrollerViewController()->GetScrollView()->GetFrame().height.Value();
    // Room enough that the heights taken from `s` below, down to s - 106, stay positive.
    ASSERT_GT(s, 200);
    struct Case {
        const char* what;
        double zoom, header, footer, topNav;
        bool headerShown, footerShown;
    };
    // At zoom 2 the limit becomes s - 10. A header of (s - 10) / 2 is drawn s - 10 high, which
    // reaches the limit and is hidden; one unit less is drawn s - 12 high and shows. A navigation
    // part of 100 lowers the limit at zoom 1 to s - 105.
    const Case kCases[] = {
        {"header just fits", 1, s - 6, 0, 0, true, false},
        {"header too high", 1, s - 5, 0, 0, false, false},
        {"footer just fits under the header", 1, 40, s - 46, 0, true, true},
        {"footer too high", 1, 40, s - 45, 0, true, false},
        {"the navigation part takes its room", 1, s - 105, 0, 100, false, false},
        {"beside the navigation part", 1, s - 106, 0, 100, true, false},
        {"zoomed too high", 2, (s - 10) / 2, 0, 0, false, false},
        {"zoomed just fits", 2, (s - 10) / 2 - 1, 0, 0, true, false},
    };
    Quarn::OVLayout& layout = *window->GetLayout();
    for (const Case& c : kCases) {
        Quarn::LayoutPartList& parts = layout.GetPartList();
        parts.RemoveAll();
        ASSERT_FALSE(parts.AddPart(LayoutPart::kHeaderPart, Quarn::Coord(c.header)).IsError());
        ASSERT_FALSE(parts.AddPart(LayoutPart::kBodyPart, 22).IsError());
        // A height of 0 in the table means that the layout has no such part, not a part without
        // height.
        if (c.footer > 0) {
            ASSERT_FALSE(parts.AddPart(LayoutPart::kFooterPart, Quarn::Coord(c.footer)).IsError());
        }
        if (c.topNav > 0) {
            ASSERT_FALSE(parts.AddPart(LayoutPart::kTopNavPart, Quarn::Coord(c.topNav)).IsError());
        }
        window->GetOperations().SetZoom(float(c.zoom));
        Update();
        // The expected results were worked out from `s`. If the new parts or the zoom had changed
        // the scroller's height, they would no longer hold, so the case stops here.
        ASSERT_EQ(window->GetScrollerViewController()->GetScrollView()->GetFrame().height.Value(), s) << c.what;
        EXPECT_EQ(ShouldDisplayMultiRowViewHeader(*window), c.headerShown) << c.what;
        EXPECT_EQ(ShouldDisplayMultiRowViewFooter(*window), c.footerShown) << c.what;
        TableHeader().LayoutInRect({0, 0, 600, s});
        // A hidden band may keep a height of up to 1, so anything above 1 counts as shown. This
        // ties the decision of `ShouldDisplayMultiRowViewHeader` to the band that is really laid
        // out.
        EXPECT_EQ(TableHeader().GetContainerView()->GetFrame().height > 1, c.headerShown) << c.what;
    }
}

// The colour is kept until the layout is loaded again.
TEST_F(TableViewTest, TheTableBackgroundIsTheBodysColourElseLightGrey) {
    // Where no style is read, the table is light grey.
    window->GetLayout()->SetAccess({Quarn::kNoAccess, Quarn::kModifyAccess});
    // The fallback grey is 242 of 255 in all three channels and opaque.
    const Quarn::OVStyle::Color grey{242 / 255.0f, 242 / 255.0f, 242 / 255.0f, 1};
    EXPECT_EQ(window->GetTableViewBackgroundColor(), grey);
    window->GetLayout()->SetAccess({Quarn::kModifyAccess, Quarn::kModifyAccess});
    // The right is back, but the colour worked out without it is still returned, also by way of
    // the free function.
    EXPECT_EQ(GetTableViewBackgroundColor(*window), grey) << "kept";
    // Going to the same layout loads it again, which drops the kept colour. The next question then
    // finds a style it may read.
    ASSERT_FALSE(window->GotoLayout(window->GetLayoutKey()).IsError());
    const Quarn::OVStyle::Color themed = window->GetTableViewBackgroundColor();
    EXPECT_TRUE(themed.HasColorFill());
    EXPECT_NE(themed, grey) << "the body's own colour";
}

// Where the colour comes from: the body's own, else its theme's background,
// else the theme's table colour, else light grey.
TEST_F(TableViewTest, TheTableBackgroundFallsFromTheBodyToItsThemesTableColour) {
    using Quarn::OVStyle;
    // Four colours that differ from one another, so the result tells which of the sources it came
    // from.
    const OVStyle::Color own{0.5f, 0.1f, 0.1f, 1}, themed{0.1f, 0.5f, 0.1f, 1}, table{0.1f, 0.1f, 0.5f, 1};
    const OVStyle::Color grey{242 / 255.0f, 242 / 255.0f, 242 / 255.0f, 1};
    struct Case {
        const char* what;
        OVStyle::Color partColour;
        OVStyle::Color themeColour;
        OVStyle::Color tableColour;
        OVStyle::Color expected;
    };
    // A row leaves out one more source than the row before it. A table colour that is set but
    // fully transparent counts as none and gives grey, just as if it were missing.
    const Case kCases[] = {
        {"the body's own", own, themed, table, own},
        {"the theme's body", OVStyle::kNoColor, themed, table, themed},
        {"the theme's table", OVStyle::kNoColor, OVStyle::kNoColor, table, table},
        {"a clear table colour", OVStyle::kNoColor, OVStyle::kNoColor, {0, 0, 0, 0}, grey},
        {"none", OVStyle::kNoColor, OVStyle::kNoColor, OVStyle::kNoColor, grey},
    };
    // The key is copied so that the test can come back to the table after it has shown another
    // layout.
    const Quarn::KTSerialKey<9> tableLayout = window->GetLayoutKey();
    Quarn::KTSerialKey<9> other;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(1, other));
    for (const Case& c : kCases) {
        // Fetched in each round, because the layout is left and loaded again at the end of the
        // round before.
        Quarn::OVLayout& layout = *window->GetLayout();
        Quarn::ThemeDef theme;
        ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(layout, theme).IsError());
        OVStyle& body = theme.EditStyle(OVStyle::kBodyPart);
        // An empty style first, so that no colour of the case before remains in the theme. The
        // colours of this case are then added, and `kNoColor` leaves the property out altogether.
        body = OVStyle();
        if (!c.themeColour.IsNoColor()) body.Set(OVStyle::kBackgroundColor, c.themeColour);
        if (!c.tableColour.IsNoColor()) body.Set(OVStyle::kTableBackgroundColor, c.tableColour);
        // Only the body's kind gives a table colour.
        theme.EditStyle(OVStyle::kHeaderPart).Set(OVStyle::kTableBackgroundColor, own);
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(layout, theme).IsError());
        // The body's own colour, as the layout keeps it.
        Quarn::OVLayout stored(window->GetFileUser().GetLayoutCatalog(), tableLayout);
        // This is a second object for the same layout, read from the catalog. Its changes reach
        // the window by being committed to the file and loaded again, not through the layout the
        // window holds.
        ASSERT_FALSE(stored.Open().IsError());
        Quarn::LayoutPart* part = stored.GetPartList().GetPart(stored.GetPartList().FindPart(LayoutPart::kBodyPart));
        ASSERT_NE(part, nullptr);
        // Clears the part's style for the same reason as the theme's: a background left from an
        // earlier case would win over the sources under test.
        part->EditStyle() = OVStyle();
        if (!c.partColour.IsNoColor()) part->SetBackgroundColor(c.partColour);
        ASSERT_FALSE(stored.Commit().IsError());
        // Both the theme and the colour are read afresh once another layout was shown between.
        ASSERT_FALSE(window->GotoLayout(other).IsError());
        (void)window->GetTableViewBackgroundColor();
        // Coming back loads the table's layout with the part and theme just written. The colour
        // asked for while the other layout was shown keeps the table's earlier one from being
        // returned.
        ASSERT_FALSE(window->GotoLayout(tableLayout).IsError());
        EXPECT_EQ(window->GetTableViewBackgroundColor(), c.expected) << c.what;
    }
}

// Every title is drawn in the text style of the body's first object, in
// black, whatever the style of its own column's field.
TEST_F(TableViewTest, TitlesTakeTheBodysFirstObjectsTextStyleInBlack) {
    using Quarn::OVStyle;
    // The first column's object is also the body's first object, the one whose style counts for
    // all titles. Company stands for a column with a style of its own.
    Quarn::LayoutObject* first = Headers().GetCell(0)->GetLayoutObject();
    Quarn::LayoutObject* company = Headers().GetCell(2)->GetLayoutObject();
    ASSERT_TRUE(first && company);
    // The size and weight should reach all the titles; the red text colour should reach none.
    // Company's smaller size and italics must not show even in its own title.
    first->EditOwnStyle().Set(OVStyle::kFontSize, OVStyle::Length{20, OVStyle::kUnitPoints});
    first->EditOwnStyle().Set(OVStyle::kFontWeight, int32_t(OVStyle::kWeightBold));
    first->EditOwnStyle().Set(OVStyle::kTextColor, OVStyle::Color{1, 0, 0, 1});
    company->EditOwnStyle().Set(OVStyle::kFontSize, OVStyle::Length{9, OVStyle::kUnitPoints});
    company->EditOwnStyle().Set(OVStyle::kFontStyle, int32_t(OVStyle::kFontItalic));
    // The titles take their style when the cells are built, so the changed styles are seen after a
    // rebuild.
    Headers().RebuildCells();

    // The five field columns; the sixth makes a field and is left out.
    for (size_t i = 0; i < 5; ++i) {
        const CVColumnHeaderLayoutObjectView* title = Headers().GetCell(i)->GetTitleView();
        ASSERT_NE(title, nullptr) << i;
        EXPECT_EQ(title->GetTitleStyle().size, 20) << i;
        EXPECT_TRUE(title->GetTitleStyle().bold) << i;
        EXPECT_FALSE(title->GetTitleStyle().italic) << i;
        // The shown text, which may have been shortened, has to fit in the title less 2 units when
        // measured in the same style. A title fitted in a smaller font than it is drawn in would
        // fail here.
        EXPECT_LE(igMeasureText(title->GetShownText(), title->GetTitleStyle()), title->GetBounds().width - 2)
            << "fitted in the font it is drawn in, " << i;
    }
    // The title is its text view's: centred both ways, in that style.
    CVColumnHeaderLayoutObjectView& title = *Headers().GetCell(0)->GetTitleView();
    ASSERT_NE(title.GetTitleTextView(), nullptr);
    XText* text = title.GetTitleTextView()->GetText();
    ASSERT_NE(text, nullptr);
    // The text view gets the fitted text and not the full field name, so the two must agree.
    EXPECT_EQ(text->GetCharacters(), title.GetShownText());
    EXPECT_EQ(text->GetAlignment(), XText::kAlignCenter);
    EXPECT_EQ(text->GetVerticalJustification(), XText::kVJustifyCenter);
    const XCharStyle& style = text->GetCharStyleAt(0);
    EXPECT_EQ(style.size, 20);
    EXPECT_TRUE(style.bold);
    EXPECT_FALSE(style.italic);
    // The object's own colour was set to red above, so black here shows that the colour is
    // replaced while size and weight are taken over.
    EXPECT_EQ(style.color, igColor::kBlack);
    RecordingGraphics graphics;
    // The text is drawn by the text view inside, so the title view itself must record no call at
    // all.
    title.DrawView(graphics, title.GetBounds());
    EXPECT_TRUE(graphics.GetCalls().empty()) << "no frame of its own while not edited";
}

// What Table View Properties keeps with the layout decides the bands and
// the rows: the header part shows only with its flag (the column headers'
// 20 stay), the rows take the layout's own height only with theirs.
TEST_F(TableViewTest, TheTablesPropertiesDecideItsBandsAndItsRowHeight) {
    Quarn::OVLayout& layout = *window->GetLayout();
    // The flags as the sample has them. The cases add or clear one flag on top of these, so the
    // others stay as made.
    const uint64_t made = layout.GetLayoutFlags();
    struct Case {
        const char* what;
        uint64_t flags;
        int16_t rowHeight;
        double band, rows;
        bool headerPart;
    };
    const uint64_t ownHeight = Quarn::OVLayout::kTableCustomRowHeightFlag;
    // Without the header part the band shrinks from 30 to the 20 of the column headers. A stored
    // row height of 34 counts while its flag is set; in the last case the same 34 is stored
    // without the flag and the rows stay 22 high.
    const Case kCases[] = {
        {"as made", made, 0, 30, 22, true},
        {"no header part", made & ~TableViewFlags::kHeaderPart, 0, 20, 22, false},
        {"a row height of its own", made | ownHeight, 34, 30, 34, true},
        {"a height without its flag", made & ~ownHeight, 34, 30, 22, true},
    };
    for (const Case& c : kCases) {
        layout.SetLayoutFlags(c.flags);
        layout.SetCustomRowHeight(c.rowHeight);
        // Flags and row height are changed directly on the layout, so the views have to be made
        // again before frames are read.
        window->ForceViewUpdate(true, true);
        window->RefreshWindowLayout();
        Update();
        EXPECT_EQ(TableHeader().GetContainerView()->GetFrame().height, c.band) << c.what;
        EXPECT_EQ(TableHeader().GetPartContentView() != nullptr, c.headerPart) << c.what;
        // The headers stay at the bottom of the band: 30 - 20 = 10 with the header part, and 20 -
        // 20 = 0 without it.
        EXPECT_EQ(TableHeader().GetColumnHeaderController()->GetView()->GetFrame().y, c.band - 20) << c.what;
        const std::vector<IView*> rows =
            window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews();
        ASSERT_GT(rows.size(), 2u) << c.what;
        EXPECT_EQ(rows[0]->GetFrame().height, c.rows) << c.what;
        // The second row starts where the first ends, so a new row height also has to move the
        // rows that follow.
        EXPECT_EQ(rows[1]->GetFrame().y, rows[0]->GetFrame().Bottom()) << c.what;
        ExpectCellsBesideRows(c.what);
    }
}

// The grid over a row of the table's columns (120, 110, 150, 110, 130 from
// 0): a line along the row's last unit under the columns, one in each
// column's last unit, in the grid style's colour and line style.
TEST_F(TableViewTest, TheGridDrawsTheLinesThePropertiesAskForInTheirStyleAndColour) {
    Quarn::OVLayout& layout = *window->GetLayout();
    const uint64_t made = layout.GetLayoutFlags();
    // The style is set on the top and right borders alone: the lines across and down take their
    // look from these two properties.
    const auto grid = [&](int32_t style, Quarn::OVStyle::Color color) {
        Quarn::OVStyle look;
        for (auto property : {Quarn::OVStyle::kBorderTopStyle, Quarn::OVStyle::kBorderRightStyle})
            look.Set(property, style);
        for (auto property : {Quarn::OVStyle::kBorderTopColor, Quarn::OVStyle::kBorderRightColor})
            look.Set(property, color);
        layout.SetTableViewGridStyle(look);
    };
    // `none` is a colour never set. It makes the grid fall back to its own light grey, 0xBFBFBF.
    const Quarn::OVStyle::Color red{1, 0, 0, 1}, none{};
    struct Case {
        const char* what;
        uint64_t flags;
        int32_t style; // the grid's: 1 solid, 5 dotted, 4 dashed, 3 double
        Quarn::OVStyle::Color color;
        uint32_t across, down; // the pixels on the lines, 0 for none
        bool broken, twice;
    };
    const uint64_t both = TableViewFlags::kHorizontalGrid | TableViewFlags::kVerticalGrid;
    // `across` and `down` are the expected pixel colours, so a 0 means that the line must be
    // missing. Style 0 with no colour still draws both lines, whole and in the fallback grey: the
    // flags decide whether there is a line, the style only how it looks.
    const Case kCases[] = {
        {"none asked for", 0, 1, red, 0, 0, false, false},
        {"across, solid red", TableViewFlags::kHorizontalGrid, 1, red, 0xFF0000, 0, false, false},
        {"down, solid red", TableViewFlags::kVerticalGrid, 1, red, 0, 0xFF0000, false, false},
        {"both, no colour chosen, no style", both, 0, none, 0xBFBFBF, 0xBFBFBF, false, false},
        {"dotted", both, 5, red, 0xFF0000, 0xFF0000, true, false},
        {"dashed", both, 4, red, 0xFF0000, 0xFF0000, true, false},
        {"double", both, 3, red, 0xFF0000, 0xFF0000, false, true},
    };
    for (const Case& c : kCases) {
        // The flags are added to those the layout was made with, so the case without a grid relies
        // on the sample having no grid flags of its own.
        layout.SetLayoutFlags(made | c.flags);
        grid(c.style, c.color);
        RasterGraphics graphics(720, 40);
        graphics.SetFillColor({1, 1, 1, 1});
        // White everywhere first, so that a pixel the grid did not touch reads as 0xFFFFFF.
        graphics.FillRect({0, 0, 720, 40});
        // The row is 22 high and lies at the top of a taller image, so its last unit is the pixel
        // row y = 21.
        TableGridView::DrawGrid(graphics, layout, {0, 0, 720, 22});
        const IImage& image = *graphics.GetImage();
        // Masks out the alpha byte, leaving the colour alone for the comparison.
        const auto rgb = [&](int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; };
        const uint32_t blank = 0xFFFFFF;
        // In the dotted and dashed cases too the pixel at x = 60 must be a painted one, so a
        // change in where the pattern starts can fail this line although the pattern itself is
        // right.
        EXPECT_EQ(rgb(60, 21), c.across ? c.across : blank) << c.what << ": under Last Name";
        // Last Name covers 0 to 120, so its last unit is x = 119. Phone ends at 620, which gives
        // 619 in the next check.
        EXPECT_EQ(rgb(119, 12), c.down ? c.down : blank) << c.what << ": Last Name's right edge";
        EXPECT_EQ(rgb(619, 12), c.down ? c.down : blank) << c.what << ": Phone's right edge";
        EXPECT_EQ(rgb(660, 21), blank) << c.what << ": nothing under the column that makes a field";
        EXPECT_EQ(rgb(60, 20), blank) << c.what << ": one unit high";
        EXPECT_EQ(rgb(118, 12), blank) << c.what << ": one unit wide";
        // The double style puts its second line two units further in, at y = 19, with y = 20 left
        // blank between the two.
        EXPECT_EQ(rgb(60, 19) != blank, c.twice) << c.what << ": a second line inside";
        int gaps = 0;
        // Counts the unpainted pixels from 10 to 109, clear of the line down at 119. A whole line
        // gives 0; dots and dashes leave gaps.
        for (int x = 10; x < 110; ++x) gaps += c.across && rgb(x, 21) == blank;
        EXPECT_EQ(gaps > 0, c.broken) << c.what;
    }
}

// The row that makes a record is a row of the table: the grid lies over it
// as over the records' rows.
TEST_F(TableViewTest, TheNewRecordRowHasTheRowsGrid) {
    // Tall enough for every row.
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 900, 1400, TRUE);
    Update();
    // The first grid among the row's direct children, or null when it has none.
    const auto gridOf = [](const IView& row) -> const IView* {
        for (const IView* child : row.GetChildren())
            if (dynamic_cast<const TableGridView*>(child)) return child;
        return nullptr;
    };
    const StackedRowEntry* plus = nullptr;
    const StackedRowEntry* record = nullptr;
    for (const StackedRowEntry& row :
         window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedRows()) {
        // The cast is unchecked: it relies on all the rows in this stack being keyed by
        // `MultiRowViewPartViewTypeKey`.
        const auto& key = static_cast<const MultiRowViewPartViewTypeKey&>(*row.typeKey);
        (key.IsEmptyRow() ? plus : record) = &row;
    }
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(record, nullptr);
    const IView* grid = gridOf(*plus->GetView());
    ASSERT_NE(grid, nullptr);
    // The grid covers the whole row, so its lines fall on the row's last unit.
    EXPECT_EQ(grid->GetFrame(), plus->GetView()->GetBounds());
    ASSERT_NE(gridOf(*record->GetView()), nullptr);
    EXPECT_EQ(grid->GetFrame().height, gridOf(*record->GetView())->GetFrame().height);
}

// Scrolled to the end, the row that makes a record shows at once and whole:
// laying out the bands around the rows again keeps the position.
TEST_F(TableViewTest, ScrolledToTheEndTheNewRecordRowShowsAtOnce) {
    ScrollView& scroller = *window->GetScrollerViewController()->GetScrollView();
    window->GetOperations().ScrollByKinds(DocWindowOperations::kNoScroll, DocWindowOperations::kToEnd, 1);
    Update();
    // Read after the update, so a layout pass that moved the rows back from the end would be
    // caught here.
    EXPECT_EQ(scroller.GetCurScrollPos().y, scroller.GetMaxScrollPos().y);
    const IView* plus = nullptr;
    for (const StackedRowEntry& row :
         window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedRows())
        if (static_cast<const MultiRowViewPartViewTypeKey&>(*row.typeKey).IsEmptyRow()) plus = row.GetView();
    ASSERT_NE(plus, nullptr);
    const IView* root = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    // Gives the top or the bottom edge of a view in the top-level view's coordinates, so that a
    // row and the scroller's content can be compared across their different parents.
    const auto rootY = [&](const IView& view, bool bottom) {
        const CoordRect b = view.GetBounds();
        return view.ConvertPointToView({b.x, bottom ? b.Bottom() : b.y}, root).y.Value();
    };
    const IView& content = *scroller.GetContentView();
    EXPECT_GE(rootY(*plus, false), rootY(content, false));
    EXPECT_LE(rootY(*plus, true), rootY(content, true)) << "the whole row is in reach";
}

// The view of the named column's field in the row, none when it has none.
LayoutObjectView* FieldViewIn(IView& row, const OVDocWindow& window, std::u16string_view name) {
    // Looks at the row's direct children only. Children that are no layout objects, such as the
    // grid, fail the cast and are skipped, as are objects that are not fields.
    for (IView* child : row.GetChildren()) {
        auto* view = dynamic_cast<LayoutObjectView*>(child);
        const Quarn::LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
        if (object && object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window.GetFileUser()) == name)
            return view;
    }
    return nullptr;
}

// A single press in the middle of the view, in the view's own coordinates. The start is the same
// point, so it cannot be taken for a drag.
ViewEvent PressIn(const IView& view, ViewEvent::Button button) {
    ViewEvent event;
    event.kind = ViewEvent::Kind::MouseDown;
    event.button = button;
    event.clickCount = 1;
    const CoordRect b = view.GetBounds();
    event.location = event.startLocation = {b.x + b.width / 2, b.y + b.height / 2};
    return event;
}

// A click on a field of the empty row under the last record makes a record
// and enters that field in it; a right click there makes none.
TEST_F(TableViewTest, AClickOnAFieldOfTheEmptyRowMakesARecordThere) {
    window->GetOperations().ScrollByKinds(DocWindowOperations::kNoScroll, DocWindowOperations::kToEnd, 1);
    Update();
    // Searches the loaded rows at each call and keeps no pointer, since a click or an update may
    // replace the rows. It gives null when the empty row is not loaded, which is why the table is
    // scrolled to the end first.
    const auto emptyRow = [&]() -> IView* {
        for (const StackedRowEntry& row :
             window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedRows())
            if (static_cast<const MultiRowViewPartViewTypeKey&>(*row.typeKey).IsEmptyRow()) return row.GetView();
        return nullptr;
    };
    const size_t rows = window->GetRowSet()->GetRows().size();
    ASSERT_NE(emptyRow(), nullptr);
    LayoutObjectView* city = FieldViewIn(*emptyRow(), *window, u"City");
    ASSERT_NE(city, nullptr);
    // Holds a reference for the length of the click: handling it may rebuild the rows and remove
    // this view while its own method is still running.
    Quarn::RefCountedObjPtr<IView> hold(city);
    city->OnMouseDown(PressIn(*city, ViewEvent::kRightButton));
    EXPECT_EQ(window->GetRowSet()->GetRows().size(), rows);

    // The key names the field beyond the life of this view, so it can be compared once the rows
    // have been made again.
    const Quarn::KTSerialKey<9> cityKey = city->GetLayoutObject()->GetKey();
    // The menu brought the views up to date: the rows may be new ones.
    window->GetOperations().ScrollByKinds(DocWindowOperations::kNoScroll, DocWindowOperations::kToEnd, 1);
    Update();
    ASSERT_NE(emptyRow(), nullptr);
    city = FieldViewIn(*emptyRow(), *window, u"City");
    ASSERT_NE(city, nullptr);
    // The holder now keeps the new view alive, for the same reason as before the first click, and
    // lets go of the old one.
    hold = city;
    city->OnMouseDown(PressIn(*city, ViewEvent::kLeftButton));
    EXPECT_EQ(window->GetRowSet()->GetRows().size(), rows + 1);
    const Quarn::ActiveObjectState state(*window);
    // Record offsets count from 1, so with `rows` records before the click the new last one has
    // the offset rows + 1.
    EXPECT_EQ(state.GetRowOffset(), rows + 1) << "the new record is current";
    EXPECT_EQ(state.GetObjectKey(), cityKey);
}

// A click on a field shown over the columns enters it in the record of its
// row, when it lies in one.
TEST_F(TableViewTest, AClickOnAColumnsFieldEntersItInItsRow) {
    const std::vector<IView*> rows =
        window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews();
    ASSERT_GT(rows.size(), 3u);
    LayoutObjectView* phone = FieldViewIn(*rows[2], *window, u"Phone");
    ASSERT_NE(phone, nullptr);
    // The offset is read before the click. The cast to a reference throws if the row is no
    // `PartsView`, so a wrong kind of row cannot pass unnoticed.
    const uint64_t offset = dynamic_cast<PartsView&>(*rows[2]).GetRowOffset();
    window->HandleColumnHeaderMenuEvent(phone, PressIn(*phone, ViewEvent::kLeftButton));
    const Quarn::ActiveObjectState state(*window);
    EXPECT_EQ(state.GetRowOffset(), offset);
    EXPECT_EQ(state.GetObjectKey(), phone->GetLayoutObject()->GetKey());
}

// The highlighted column is kept only where the table's fields may be changed.
TEST_F(TableViewTest, TheHighlightedColumnIsKeptWhereFieldsMayChange) {
    // City's place in the header row: it starts after the first three columns, at 120 + 110 + 150
    // = 380, and is 110 wide.
    const CoordRect city{380, 0, 110, 20};
    window->SetHighlightedColumnRect(city);
    EXPECT_EQ(window->GetHighlightedColumnRect(), city);
    window->SetHighlightedColumnRect({});
    EXPECT_TRUE(window->GetHighlightedColumnRect().IsEmpty());
    ASSERT_FALSE(window->EnterFindMode(false).IsError());
    window->SetHighlightedColumnRect(city);
    EXPECT_TRUE(window->GetHighlightedColumnRect().IsEmpty()) << "no field changes outside browse mode";
}

// Clicks and drags on the column headers, as the view system hands them to a
// cell: in the cell's coordinates, the drag's start kept.
class ColumnHeaderEditingTest : public TableViewTest {
protected:
    // An event at the middle height of the 20-high headers. `startX` is where the button went down
    // and stays the same through a drag, while `x` follows the pointer.
    static ViewEvent Mouse(ViewEvent::Kind kind, double x, double startX, uint64_t modifiers = 0) {
        ViewEvent event;
        event.kind = kind;
        event.location = {x, 10};
        event.startLocation = {startX, 10};
        event.modifiers = modifiers;
        return event;
    }
    // The selection changes as the button goes down, with the modifiers held then.
    void Click(size_t index, uint64_t modifiers) {
        // A click on the new-field column rebuilds the headers: the cell is held as the view system holds it.
        Quarn::RefCountedObjPtr<IView> cell(Headers().GetCell(index));
        // Both events go to the same held cell, even if the first one has already replaced the
        // cells of the header.
        cell->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, 20, 20, modifiers));
        cell->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, 20, 20, modifiers));
    }
    // The modifiers go with the release alone. Held at the press, Control would change the
    // selection before the drag had begun.
    void Drag(size_t index, double from, double to, uint64_t modifiers = 0) {
        CVColumnHeaderCellView& cell = *Headers().GetCell(index);
        ASSERT_TRUE(cell.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, from, from)));
        // Two moves, one halfway and one at the end, so the drag is tracked over steps and does
        // not arrive in one jump.
        cell.OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, (from + to) / 2, from));
        cell.OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, to, from));
        cell.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, to, from, modifiers));
        Update();
    }
    std::set<size_t> Selected() const {
        std::set<size_t> selected;
        for (size_t i = 0; i < Headers().GetCellCount(); ++i)
            if (Headers().GetCell(i)->IsSelected()) selected.insert(i);
        return selected;
    }
    // The columns' titles and widths as the file keeps them.
    std::vector<std::pair<unistring, double>> Stored() const {
        // Opens a second copy of the layout from the catalog, so changes that the window holds but
        // has not stored do not show here.
        Quarn::OVLayout stored(window->GetFileUser().GetLayoutCatalog(), window->GetLayout()->GetKey());
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(stored.Open().IsError());
        std::vector<std::pair<unistring, double>> columns;
        for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(stored))
            columns.emplace_back(column->GetFieldSpec().GetName(window->GetFileUser()), column->GetBounds().width.Value());
        return columns;
    }
    std::vector<double> Widths() const {
        std::vector<double> widths;
        // Written as `i + 1 <` to leave out the last cell, which makes a field, without wrapping
        // below 0 for a header with no cells.
        for (size_t i = 0; i + 1 < Headers().GetCellCount(); ++i)
            widths.push_back(Headers().GetCell(i)->GetFrame().width.Value());
        return widths;
    }
    // Counts all the alerts in the transcript so far. Tests take the number before a step and
    // compare it with the number after.
    static size_t ErrorAlerts() {
        size_t n = 0;
        for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
            n += e.shown.kind == Testing::ShownKind::kAlert;
        return n;
    }
};

TEST_F(ColumnHeaderEditingTest, ClicksSelectAColumnShiftARangeAndTheToggleOneMore) {
    struct Step {
        size_t cell;
        uint64_t modifiers;
        std::set<size_t> selected;
    };
    // A step starts from the selection the step before it left. Shift fills the range from 1 to 3,
    // Control takes 2 out again and then adds 4, and a plain click on 0 drops all the others.
    const Step kSteps[] = {
        {1, 0, {1}},
        {3, ViewEvent::kShift, {1, 2, 3}},
        {2, ViewEvent::kControl, {1, 3}},
        {4, ViewEvent::kControl, {1, 3, 4}},
        {0, 0, {0}},
    };
    for (const Step& step : kSteps) {
        Click(step.cell, step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << "after cell " << step.cell;
    }
    EXPECT_EQ(Headers().GetSelectedFieldList().GetCount(), 1u);
    // The column that makes a field has no object to select: its click clears
    // the selection and makes a field, whose column comes before the plus.
    Click(5, 0);
    EXPECT_EQ(Selected(), std::set<size_t>{});
    EXPECT_EQ(Headers().GetSelectedFieldList().GetCount(), 0u);
    // Five field columns, the new one and the plus make seven. The plus has moved from index 5 to
    // index 6.
    ASSERT_EQ(Headers().GetCellCount(), 7u);
    EXPECT_TRUE(Headers().GetCell(5)->HasField());
    EXPECT_FALSE(Headers().GetCell(6)->HasField());
}

// A column made by the plus widens the rows and the bands under the headers.
TEST_F(ColumnHeaderEditingTest, AColumnMadeByThePlusWidensTheRowsAndBands) {
    Click(5, 0);
    Update();
    ASSERT_EQ(Headers().GetCellCount(), 7u);
    // The new column takes the place the plus had, at 620, so its right edge must lie beyond that.
    const double right = Headers().GetCell(5)->GetFrame().Right().Value();
    EXPECT_GT(right, 620);
    const std::vector<IView*> rows =
        window->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack()->GetLoadedViews();
    ASSERT_FALSE(rows.empty());
    // The rows may be wider than the columns, but none may end before the new column does.
    for (const IView* row : rows) EXPECT_GE(row->GetFrame().width.Value(), right);
    EXPECT_EQ(window->GetLayoutContentWidth(), right) << "the bands reach across the new column";
}

TEST_F(ColumnHeaderEditingTest, AnEdgeDragResizesTheColumnOrEverySelectedOneAndIsStored) {
    const std::vector<double> kStart{120, 110, 150, 110, 130};
    ASSERT_EQ(Widths(), kStart);
    struct Case {
        const char* what;
        std::vector<size_t> select; // clicked, then Shift-clicked
        size_t cell;
        double by;
        uint64_t modifiers;
        std::vector<double> widths;
    };
    // The cases build on one another's widths. First 120 - 300 would be negative and stops at 20.
    // Then Company gets the width of the dragged First Name, 110 + 10 = 120, and not 10 more than
    // its own 150. With Control held, Company alone goes from 120 to 150. Last, Phone shrinks to
    // 130 - 30 = 100 while the selected City keeps its 110.
    const Case kCases[] = {
        {"below the least width", {}, 0, -300, 0, {20, 110, 150, 110, 130}},
        {"a selected column takes the others along", {1, 2}, 1, 10, 0, {20, 120, 120, 110, 130}},
        {"unless the toggle is held", {1, 2}, 2, 30, ViewEvent::kControl,
         {20, 120, 150, 110, 130}},
        {"a column not selected goes alone", {3}, 4, -30, 0, {20, 120, 150, 110, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A plain click first drops the selection left by the case before; a Shift-click then
        // extends it as far as the last column named.
        if (!c.select.empty()) Click(c.select.front(), 0);
        if (c.select.size() > 1) Click(c.select.back(), ViewEvent::kShift);
        // Two units in from the cell's right edge, which is inside the strip where a press starts
        // a resize and not a move.
        const double right = Headers().GetCell(c.cell)->GetFrame().width.Value() - 2;
        Drag(c.cell, right, right + c.by, c.modifiers);
        EXPECT_EQ(Widths(), c.widths);
        std::vector<double> stored;
        // The widths in the file must match those on screen, so the resize was committed and not
        // just drawn.
        for (const auto& column : Stored()) stored.push_back(column.second);
        EXPECT_EQ(stored, c.widths);
    }
    // The columns lie side by side after the resizes; the plus follows them.
    EXPECT_EQ(Headers().GetCell(5)->GetFrame().x, 20 + 120 + 150 + 110 + 100);
}

TEST_F(ColumnHeaderEditingTest, ColumnsMoveByADragOnlyWhereTheLayoutLetsThem) {
    using Columns = std::vector<unistring>;
    const Columns kStart{u"Last Name", u"First Name", u"Company", u"City", u"Phone"};
    // The titles without the empty last one, as the column that makes a field never takes part in
    // a move.
    const auto order = [&] {
        Columns titles = Titles();
        titles.pop_back();
        return titles;
    };
    Quarn::OVLayout& layout = *window->GetLayout();
    const uint64_t flags = layout.GetLayoutFlags();
    // The movable flag is cleared first to show that the same drag does nothing without it.
    layout.SetLayoutFlags(flags & ~uint64_t(Quarn::OVLayout::kTableColumnsMovableFlag));
    // Last Name dragged into City's right half.
    Drag(0, 50, 120 + 110 + 150 + 80);
    EXPECT_EQ(order(), kStart);
    EXPECT_EQ(Selected(), std::set<size_t>{0}) << "the press selects the column; the drag moves nothing";

    layout.SetLayoutFlags(flags | Quarn::OVLayout::kTableColumnsMovableFlag);
    Drag(0, 50, 120 + 110 + 150 + 80);
    // City covers 380 to 490 with its middle at 435. The drag ends at 380 + 80 = 460, in the right
    // half, so Last Name lands after City and not before it.
    const Columns moved{u"First Name", u"Company", u"City", u"Last Name", u"Phone"};
    EXPECT_EQ(order(), moved);
    Columns stored;
    for (const auto& column : Stored()) stored.push_back(column.first);
    EXPECT_EQ(stored, moved);
    EXPECT_EQ(Selected(), std::set<size_t>{3}) << "the moved column stays selected";

    // A drag starts a move on a column the press left unselected too.
    CVColumnHeaderCellView& cell = *Headers().GetCell(3);
    // Last Name is still selected from the move, so a press with Control takes it out of the
    // selection.
    cell.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, 50, 50, ViewEvent::kControl));
    ASSERT_FALSE(cell.IsSelected());
    // The pointer moves to 70, past the middle of the 120-wide cell at 60. The nearer edge is
    // therefore the right one, which is where the guide is expected.
    cell.OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, 70, 50));
    const auto& header = dynamic_cast<const ProColumnHeaderView&>(Headers());
    EXPECT_EQ(header.GetDragMode(), ProColumnHeaderView::kMoving);
    const IView* guide = header.GetGuide();
    // The guide is there only during the move: the release below removes it and brings the arrow
    // back.
    ASSERT_NE(guide, nullptr);
    // The guide stands at the near edge of the cell under the pointer, from
    // the headers' top down across the rows.
    EXPECT_EQ(header.GetGuideX(), cell.GetFrame().Right());
    EXPECT_EQ(guide->GetParent(), Headers().GetTopLevelView());
    CoordRect scrollable;
    window->GetScrollableViewBounds(scrollable);
    // The guide is as long as the header cell and the visible rows together.
    EXPECT_EQ(guide->GetFrame().height, scrollable.height + cell.GetFrame().height);
    EXPECT_EQ(guide->GetFrame().y, cell.ConvertPointToView({0, 0}, guide->GetParent()).y);
    EXPECT_EQ(GetCursorKind(), TopLevelViewWin32::MapCursorKind(ProColumnHeaderCellView::kResizeCursor))
        << "a move shows the edge's cursor";
    // Released over the column's own cell, the move ends where it began.
    cell.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, 70, 50));
    EXPECT_EQ(header.GetGuide(), nullptr);
    EXPECT_EQ(GetCursorKind(), kArrowCursor);
}

// Over a column's right edge the cursor is the edge's, elsewhere the arrow.
TEST_F(ColumnHeaderEditingTest, TheCursorShowsWhereADragResizes) {
    CVColumnHeaderCellView& cell = *Headers().GetCell(1);
    // Two units inside the right edge of First Name, at 110 - 2 = 108, the same distance that the
    // resizing drags use.
    const double edge = cell.GetFrame().width.Value() - 2;
    const struct {
        double x;
        int32_t cursor;
    } kCases[] = {{edge, ProColumnHeaderCellView::kResizeCursor}, {20, ProColumnHeaderCellView::kDefaultCursor}};
    for (const auto& c : kCases) {
        cell.OnMouseMove(Mouse(ViewEvent::Kind::MouseMove, c.x, c.x));
        EXPECT_EQ(GetCursorKind(), TopLevelViewWin32::MapCursorKind(c.cursor)) << "at " << c.x;
    }
}

// A change of the layout held in the window is stored before the columns
// change, also by a move that leaves the columns as they were.
TEST_F(ColumnHeaderEditingTest, TheLayoutsPendingChangesAreStoredBeforeTheColumnsChange) {
    Quarn::OVLayout& layout = *window->GetLayout();
    // The layout may already be open in the window; it is opened only if it is not, since it has
    // to be open for the change below.
    if (!layout.IsOpen()) {
        ASSERT_FALSE(layout.Open().IsError());
    }
    // Reads the number from the file through a separate layout object, so it changes once the
    // window's layout has been committed.
    const auto storedCount = [&] {
        Quarn::OVLayout stored(window->GetFileUser().GetLayoutCatalog(), layout.GetKey());
        EXPECT_FALSE(stored.Open().IsError());
        return stored.GetColumnCount();
    };
    const int16_t count = storedCount();
    // The number of columns serves as a visible pending change: it differs from the stored one by
    // 2 and does not affect the order of the table's fields.
    layout.SetColumns(int16_t(count + 2), 100);
    layout.SetDirty(true);
    const Quarn::KTSerialKey<9> first = Headers().GetCell(0)->GetLayoutObject()->GetKey();
    // Last Name is already first, so the move has nothing to change. The pending change must be
    // stored all the same.
    window->ReorderTableViewColumns(first, true);
    EXPECT_EQ(storedCount(), count + 2);
    EXPECT_EQ(Titles().front(), u"Last Name");
}

// Writes fail as on a full disk: the limit is the process's own.
class NoRoomToWrite {
public:
    // Lowers the file size limit to one byte, so that writes past it fail with an error. The limit
    // holds for the whole process, including any other file written in the meantime, so an
    // instance should live as briefly as possible.
    NoRoomToWrite() {
        // Going over the limit raises this signal, whose default action ends the process. It has
        // to be ignored before the limit is set, so that the write returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit limit = mSaved;
        // Only the soft limit is lowered. The hard one stays as it was, which lets the destructor
        // raise the soft limit again without special rights.
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~NoRoomToWrite() {
        // The limit is raised before the signal gets its default action back. In the other order a
        // write between the two could end the process.
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit mSaved{};
};

// Resizing and moving columns store the layout, so they ask the layout
// right as layout mode does: on a layout the account may only view, the user
// is told and the file keeps its columns.
TEST_F(ColumnHeaderEditingTest, ColumnsAreNotStoredOnALayoutTheAccountMayOnlyView) {
    // The layout right as it is now, to be put back below so that the same resize can be tried
    // with it.
    const auto level = Quarn::DBAccessLevel(window->GetLayout()->GetLayoutAccess());
    const auto stored = Stored();
    // The first value is the right on the layout, here reduced to viewing; the second stays at
    // modifying.
    window->GetLayout()->SetAccess({Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
    const size_t alerts = ErrorAlerts();
    const Quarn::KTSerialKey<9> first = Headers().GetCell(0)->GetLayoutObject()->GetKey();
    EXPECT_FALSE(window->ResizeTableViewColumns(60, Headers().GetCell(2)->GetLayoutObject()->GetKey()));
    EXPECT_FALSE(window->ReorderTableViewColumns(first, false));
    Update();
    // One alert for the refused resize and one for the refused move.
    EXPECT_EQ(ErrorAlerts(), alerts + 2);
    EXPECT_EQ(Stored(), stored);
    window->GetLayout()->SetAccess({level, Quarn::kModifyAccess});
    // The same call goes through with the right restored, so it was the right and nothing else in
    // the call that stopped it.
    EXPECT_TRUE(window->ResizeTableViewColumns(60, Headers().GetCell(2)->GetLayoutObject()->GetKey()));
    EXPECT_NE(Stored(), stored);
}

TEST_F(ColumnHeaderEditingTest, AResizeThatCannotBeStoredIsSaidAndTheHeadersStay) {
    const std::vector<double> widths = Widths();
    const size_t alerts = ErrorAlerts();
    {
        // The block bounds the limit's life: it ends with the brace, so the update and the checks
        // after it can write files again.
        NoRoomToWrite full;
        EXPECT_FALSE(window->ResizeTableViewColumns(60, Headers().GetCell(2)->GetLayoutObject()->GetKey()));
    }
    Update();
    EXPECT_EQ(ErrorAlerts(), alerts + 1);
    EXPECT_EQ(Widths(), widths);
    // The width is also unchanged in the layout object the window holds. Otherwise a later rebuild
    // would show a width that the file does not have.
    EXPECT_EQ(Headers().GetCell(2)->GetLayoutObject()->GetBounds().width, 150);
    // Once there is room again the same resize is stored.
    EXPECT_TRUE(window->ResizeTableViewColumns(60, Headers().GetCell(2)->GetLayoutObject()->GetKey()));
    Update();
    EXPECT_EQ(Widths()[2], 60);
}

} // namespace


TEST_F(TableViewTest, GutterCellsGoToTheirRecordAndARightClickGivesOneMenu) {
    // Looks the cell up again at each use, because a click can lead to new cells. The cast gives
    // null for another kind of cell, and an index past the end throws.
    const auto cellAt = [&](size_t i) {
        return dynamic_cast<CVGutterCellView*>(Document().GetGutterController()->GetGutterView()->GetChildren().at(i));
    };
    // Counts the menus in the transcript so far, for comparing before and after a click.
    const auto popups = [] {
        size_t n = 0;
        for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
            n += e.shown.kind == Testing::ShownKind::kPopupMenu;
        return n;
    };
    Quarn::DBRecordCursor* cursor = window->GetCursor();
    ASSERT_NE(cursor, nullptr);
    // Offsets count from 1 while the cells count from 0, so the cell at index 2 belongs to the
    // record at offset 3.
    ASSERT_EQ(cursor->GetRowOffset(), 1u);
    ViewEvent click;
    click.kind = ViewEvent::Kind::MouseDown;
    click.location = {5, 5};
    ASSERT_NE(cellAt(2), nullptr);
    cellAt(2)->OnMouseDown(click);
    EXPECT_EQ(cursor->GetRowOffset(), 3u) << "a left click goes to the cell's record";
    // The row is active while the button is held on its cell.
    PartsView* pressed = cellAt(2)->GetRow();
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(pressed->IsRowActive());
    // A copy of the press with the kind changed, so the release comes at the same point with the
    // same button.
    ViewEvent release = click;
    release.kind = ViewEvent::Kind::MouseUp;
    cellAt(2)->OnMouseUp(release);
    EXPECT_FALSE(pressed->IsRowActive());

    const size_t shown = popups();
    click.button = ViewEvent::kRightButton;
    cellAt(1)->OnMouseDown(click);
    EXPECT_EQ(cursor->GetRowOffset(), 2u) << "so does a right click";
    EXPECT_FALSE(cellAt(1)->GetRow()->IsRowActive()) << "which leaves the row as it was";
    EXPECT_EQ(popups(), shown + 1) << "and its row's menu shows once";
    // Kept to compare with the menu of the new record's cell below: that must have the same ID and
    // title.
    const Testing::Shown rowMenu = Testing::ScriptedUser::GetTranscript().back().shown;

    // The new record's cell: a right click gives the menu of its row's part,
    // as any row's, and makes no record.
    window->GetOperations().ScrollByKinds(DocWindowOperations::kNoScroll, DocWindowOperations::kToEnd, 1);
    Update();
    // The cell is found by what it marks and not by its index, as the number of loaded rows
    // depends on the window. The scroll to the end loads its row.
    CVGutterCellView* plus = nullptr;
    for (IView* child : Document().GetGutterController()->GetGutterView()->GetChildren())
        if (auto* cell = dynamic_cast<CVGutterCellView*>(child); cell && cell->IsNewRecord()) plus = cell;
    ASSERT_NE(plus, nullptr);
    // The number of records before the right click, which must be the same after it. `click` still
    // carries the right button from above.
    const uint64_t records = window->GetRowSet()->GetRowCount();
    plus->OnMouseDown(click);
    EXPECT_EQ(popups(), shown + 2);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, rowMenu.id);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.title, rowMenu.title);
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), records);

    // In a list the cells only mark the rows.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    Update();
    click.button = ViewEvent::kLeftButton;
    ASSERT_NE(cellAt(3), nullptr);
    cellAt(3)->OnMouseDown(click);
    // The cursor still stands on record 2, where the right click left it. A cell that acted on
    // this click would have moved it to 4.
    EXPECT_EQ(cursor->GetRowOffset(), 2u);
    EXPECT_FALSE(cellAt(3)->GetRow()->IsRowActive());
}

// Each view around the rows keeps its place along the axis it does not
// scroll on, as the window's scroll view floats such views in its document.
TEST_F(TableViewTest, TheBandsGutterAndRulersFloatAlongTheAxesTheyDoNotScrollOn) {
    ScrollerViewController& scroller = *window->GetScrollerViewController();
    // These two come before the view allocated below, so a failed assertion does not leave that
    // view behind.
    ASSERT_NE(TableHeader().GetCornerSpacer(), nullptr);
    ASSERT_NE(scroller.GetToggleArea(), nullptr);
    // Belongs to this test, which gives it up with `Release` at the end.
    auto* loose = new CVAuxRulerView; // no controller: it scrolls with the document
    struct Case {
        const char* what;
        const IView* view;
        int32_t option;
    };
    // The values add up as bits: 1 keeps a view in place horizontally, 2 vertically, and 3 both
    // ways. The header must stay at the top while the rows scroll, so it has 2; the gutter must
    // stay at the side, so it has 1. The ruler without a controller keeps neither and has 0.
    const Case kCases[] = {
        {"the table header", TableHeader().GetAuxView(), 2},
        {"the footer", Document().GetFooterController()->GetAuxView(), 2},
        {"the horizontal ruler", scroller.GetHorizontalRulerController()->GetAuxView(), 2},
        {"the gutter", Document().GetGutterController()->GetAuxView(), 1},
        {"the vertical ruler", scroller.GetVerticalRulerController()->GetAuxView(), 1},
        {"a navigation part", Document().GetTopNavPartController()->GetAuxView(), 3},
        {"the background", Document().GetBackgroundController()->GetAuxView(), 3},
        {"the gutter's corner", TableHeader().GetCornerSpacer(), 3},
        {"the toggle area", scroller.GetToggleArea(), 3},
        {"a band without a controller", loose, 0},
    };
    // EXPECT lets the loop run through to the release of the loose view even when a case fails.
    for (const Case& c : kCases) EXPECT_EQ(c.view->GetFloatingViewOption(), c.option) << c.what;
    loose->Release();
}

// Assistive tools hear the gutter, the bands, the rulers and the column
// headers by name; invoking a column opens its menu, the plus makes a field.
TEST_F(ColumnHeaderEditingTest, AssistiveToolsHearTheViewsAroundTheRowsAndInvokeTheColumns) {
    ScrollerViewController& scroller = *window->GetScrollerViewController();
    const auto* header = dynamic_cast<const CVHeaderView*>(TableHeader().GetAuxView());
    const CVGutterSpacer* spacer = TableHeader().GetCornerSpacer();
    const CVGutterView* gutter = Document().GetGutterController()->GetGutterView();
    const CVRulerView* across = scroller.GetHorizontalRulerController()->GetRulerView();
    const CVRulerView* down = scroller.GetVerticalRulerController()->GetRulerView();
    const auto* footer = dynamic_cast<const CVFooterView*>(Document().GetFooterController()->GetAuxView());
    const auto* top = dynamic_cast<const CVNavPartView*>(Document().GetTopNavPartController()->GetAuxView());
    const auto* bottom = dynamic_cast<const CVNavPartView*>(Document().GetBottomNavPartController()->GetAuxView());
    const CVToggleArea* toggles = scroller.GetToggleArea();
    auto* lastName = dynamic_cast<ProColumnHeaderCellView*>(Headers().GetCell(0));
    auto* plus = dynamic_cast<ProColumnHeaderCellView*>(Headers().GetCell(5));
    // All the pointers are checked at once, before `named` dereferences them while the table of
    // cases is built.
    ASSERT_TRUE(header && spacer && gutter && across && down && footer && top && bottom && toggles && lastName && plus);
    struct Case {
        std::pair<std::string, std::string> identificationAndTitle;
        std::string expectedIdentification, expectedTitle;
    };
    // Asks a view for its identification and its title for the user. The entry for Last Name is
    // written out instead, because it compares the cell's automation description with the expected
    // text.
    const auto named = [](const auto* view) {
        return std::pair{view->Automation_GetAutomationIdentificationAsUTF8String(),
                         view->Automation_GetMeaningfulTitleForUserAsUTF8String()};
    };
    const Case kCases[] = {
        {named(header), "Header View", "Header"},
        {named(footer), "Footer View", "Footer"},
        {named(top), "Top Navigation Part View", "Top Navigation"},
        {named(bottom), "Bottom Navigation Part View", "Bottom Navigation"},
        {named(gutter), "Gutter View", "Row Gutter"},
        {named(spacer), "Gutter Spacer View", "Gutter Corner"},
        {named(across), "Horizontal Ruler", "Horizontal Ruler"},
        {named(down), "Vertical Ruler", "Vertical Ruler"},
        {named(&Headers()), "Table View Header View", "Column Headers"},
        {{lastName->Automation_GetAutomationDescriptionAsUTF8String(),
          lastName->Automation_GetMeaningfulTitleForUserAsUTF8String()},
         "Column Header Cell: " + std::to_string(lastName->ID()), "Last Name"},
        {named(plus), "Column Header Cell: " + std::to_string(plus->ID()), "New Field"},
        {named(toggles), "Toggle Area View", "Zoom and Mode Controls"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.identificationAndTitle.first, c.expectedIdentification);
        EXPECT_EQ(c.identificationAndTitle.second, c.expectedTitle) << c.identificationAndTitle.first;
    }
    EXPECT_EQ(Headers().Automation_GetViewType(), 19);
    EXPECT_EQ(lastName->Automation_GetViewType(), 20);
    // The plus is a header cell by class but is reported with another type number than Last Name's
    // cell, 2 instead of 20.
    EXPECT_EQ(plus->Automation_GetViewType(), 2) << "the plus is a button";
    EXPECT_FALSE(toggles->Automation_IsIgnored());

    // Notes the view and the number of each event in the order they arrive. It keeps the target's
    // ID and no pointer, since the cells are replaced while it listens.
    struct Heard : IAutomationEventListener {
        std::vector<std::pair<ViewID, int32_t>> events;
        void OnAutomationEvent(IView& target, int32_t event) override { events.emplace_back(target.ID(), event); }
    } heard;
    // The listener is a local object, so it must be taken off again before the test ends. No
    // ASSERT stands between here and that line, as an early return would leave a dangling pointer
    // registered.
    UIAutomationProxyForIView::SetEventListener(&heard);
    // Selects Company, so that the selection of Last Name alone after the next step can only come
    // from invoking that column. A plain click adds nothing to the events checked at the end.
    Click(2, 0);
    // Last Name's menu opens with Last Name alone selected; the plus makes a field.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    EXPECT_TRUE(lastName->Automation_Invoke());
    // The answer queued for the menu has been used up, which shows that a menu did ask for it.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << "the column's menu was shown";
    EXPECT_EQ(Selected(), std::set<size_t>{0});
    // Making the field rebuilds the cells.
    const ViewID lastNameID = lastName->ID(), plusID = plus->ID();
    // The plus cell is replaced while its own method runs, so a reference keeps it alive until the
    // call has returned.
    Quarn::RefCountedObjPtr<IView> held(plus);
    EXPECT_TRUE(plus->Automation_Invoke());
    UIAutomationProxyForIView::SetEventListener(nullptr);
    EXPECT_EQ(Headers().GetCellCount(), 7u) << "a field and its column were made";
    // One event for each invocation, in order. The IDs were copied beforehand, because the cells
    // they name have been replaced by now.
    EXPECT_EQ(heard.events, (std::vector<std::pair<ViewID, int32_t>>{
                                {lastNameID, UIAutomationProxyForIView::kInvokedEvent},
                                {plusID, UIAutomationProxyForIView::kInvokedEvent}}));
}
