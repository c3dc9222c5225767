/*
 * Checks how a scroller arranges the bands around a document: which ones its list holds for a mode
 * and view, in what order, and which insets and update bits follow. The usual path gives the
 * window's layout its parts, sets view and mode, builds a TestScroller on the top-level view and
 * runs an update pass, because a new scroller's list is empty until something fills it. The window
 * also has a scroller of its own, which the ruler drawing and zoom button tests use. Later tests
 * cover scroll margins, the toggle area's buttons and the padlock.
 */
#include "DocWindowFixture.h"

#include "constants/TableViewFlags.h"
#include "dbcore/DBConnection.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVToggleArea.h"
#include "docwindow/auxviews/GutterViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IViewScroller.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutPart;

// A scroller whose scroll bar style the test chooses and which notes the
// update bits handed to the bands.
class TestScroller : public ScrollerViewController {
public:
    TestScroller(OVDocWindow& window, IView* top, int32_t style)
        : ScrollerViewController(window, top, false), mStyle(style) {}

    // While the base constructor runs, a virtual call reaches the base version and mStyle is not
    // yet set, so the chosen style counts only for questions asked after construction.
    int32_t GetPreferredScrollerStyle() const override { return mStyle; }
    // Records the bits and then passes them on, so the base class still does its work. A call with
    // 0 is recorded too, which lets the vector's size count the handovers.
    void SetAuxiliaryUpdateBits(uint8_t bits) override {
        handedBits.push_back(bits);
        ScrollerViewController::SetAuxiliaryUpdateBits(bits);
    }

    std::vector<int> handedBits;

private:
    int32_t mStyle;
};

// Lends each test a top-level view of known size and room for one scroller at a time.
class ScrollerTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown, where resetting an empty scroller does nothing.
        ASSERT_NE(window->GetLayout(), nullptr);
        top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
        ASSERT_NE(top, nullptr);
        // The fixed height of 600 is what the toggle area frames in the tests rely on: y 580 with
        // height 20, or 585 with height 15, both end at the lower edge.
        top->SetFrame({0, 0, 800, 600});
    }

    void TearDown() override {
        // The scroller was built on the window and the top view, so it has to go before the base
        // fixture takes those down.
        scroller.reset();
        DocWindowFixture::TearDown();
    }

    // A layout whose bands all have a part: header 20, footer 25, top and
    // bottom navigation parts 30 and 40.
    void GiveLayoutEveryBand(bool withTopNavigation = true) {
        // Clears the list first, so parts the layout came with cannot add bands of their own. A
        // failed assertion leaves only this helper, and the calling test would go on with the
        // parts added so far.
        Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
        parts.RemoveAll();
        ASSERT_FALSE(parts.AddPart(LayoutPart::kHeaderPart, 20).IsError());
        ASSERT_FALSE(parts.AddPart(LayoutPart::kBodyPart, 50).IsError());
        ASSERT_FALSE(parts.AddPart(LayoutPart::kFooterPart, 25).IsError());
        if (withTopNavigation) {
            ASSERT_FALSE(parts.AddPart(LayoutPart::kTopNavPart, 30).IsError());
        }
        ASSERT_FALSE(parts.AddPart(LayoutPart::kBottomNavPart, 40).IsError());
        // A table shows the header and footer parts where its properties say so.
        Quarn::OVLayout& layout = *window->GetLayout();
        // The setter takes the whole set of flags, so the two bits are joined to those already
        // there instead of replacing them.
        layout.SetLayoutFlags(layout.GetLayoutFlags() | TableViewFlags::kHeaderPart | TableViewFlags::kFooterPart);
    }

    // Changes the window only. A scroller that already exists picks the change up at its next
    // RunPass, so tests either call this before MakeScroller or run another pass after it.
    void Show(int32_t mode, int32_t style) {
        ASSERT_FALSE(window->SetViewStyle(style).IsError());
        ASSERT_FALSE(window->SetUserMode(mode, false, false).IsError());
    }

    TestScroller& MakeScroller(int32_t scrollerStyle = IViewScroller::kLegacyStyle) {
        // The old scroller goes first, so its views have left the top view before the new one adds
        // its own. Assigning alone would build the new one while the old still stood. References
        // returned earlier are dead after this.
        scroller.reset();
        scroller = std::make_unique<TestScroller>(*window, top, scrollerStyle);
        return *scroller;
    }

    // Asks for a pass and runs it.
    void RunPass(uint8_t bits = 0) {
        DocViewController& controller = *scroller->GetDocViewController();
        // Asking is needed even without bits: a request with 0 still makes the pass run and hands
        // 0 to the bands.
        controller.SetNeedsUpdate(bits);
        controller.UpdateIfNeeded();
    }

    // The scroller's list by band names, in layout order.
    std::vector<std::string> ListedBands() {
        // Finds names by comparing pointers, so a failed comparison prints readable lists. The
        // table is rebuilt at each call, because MakeScroller may have replaced the controllers
        // since the last one.
        DocViewController& doc = *scroller->GetDocViewController();
        // The pointers are held as the common base type, so controllers of different classes can
        // be compared with the entries of the scroller's list.
        const std::pair<const AuxRulerViewController*, const char*> names[] = {
            {doc.GetHeaderController(), "header"},
            {doc.GetTableHeaderController(), "table header"},
            {doc.GetFooterController(), "footer"},
            {doc.GetGutterController(), "gutter"},
            {doc.GetBackgroundController(), "background"},
            {doc.GetTopNavPartController(), "top navigation"},
            {doc.GetBottomNavPartController(), "bottom navigation"},
            {scroller->GetHorizontalRulerController(), "horizontal ruler"},
            {scroller->GetVerticalRulerController(), "vertical ruler"},
        };
        std::vector<std::string> listed;
        for (const AuxRulerViewController* controller : scroller->GetAuxiliaryControllers()) {
            // Stays a question mark for a controller the table lacks, so an unexpected band shows
            // up as a mismatch and is not dropped. The search has no break: if two entries held
            // the same pointer, the later name would win.
            std::string name = "?";
            for (const auto& [candidate, text] : names)
                if (candidate == controller) name = text;
            listed.push_back(name);
        }
        return listed;
    }

    TopLevelViewWin32* top{nullptr};
    std::unique_ptr<TestScroller> scroller;
};

TEST_F(ScrollerTest, TheListKeepsEachControllerOnceAndIgnoresOnesNotInIt) {
    TestScroller& s = MakeScroller();
    // Both controllers are reached through the document controller and live on outside the list,
    // which is why the header can still be questioned after its removal.
    HeaderViewController* header = s.GetDocViewController()->GetHeaderController();
    FooterViewController* footer = s.GetDocViewController()->GetFooterController();

    s.AddAuxiliaryController(header);
    // The second call must change nothing. A plain append would give header twice.
    s.AddAuxiliaryController(header);
    EXPECT_EQ(ListedBands(), std::vector<std::string>{"header"});
    EXPECT_TRUE(header->IsAttached());
    EXPECT_EQ(header->GetContainerView()->GetParent(), static_cast<IView*>(s.GetScrollView()));

    // The footer was never added. Moving it must not bring it in, so a move done as remove and
    // then append would fail here with header, footer.
    s.RemoveAuxiliaryController(footer);
    s.MoveAuxiliaryControllerToEnd(footer);
    EXPECT_EQ(ListedBands(), std::vector<std::string>{"header"});

    // Removal has to undo both halves of adding: the entry in the list and the container's place
    // under the scroll view.
    s.RemoveAuxiliaryController(header);
    EXPECT_TRUE(ListedBands().empty());
    EXPECT_FALSE(header->IsAttached());
    EXPECT_EQ(header->GetContainerView()->GetParent(), nullptr);
}

TEST_F(ScrollerTest, RulersGoBeforeTheBackgroundWhichThenTakesWhatTheyLeave) {
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    Show(DataEntryView::kLayoutMode, DataEntryView::kFormView);
    TestScroller& s = MakeScroller();
    RunPass();
    // The pass leaves the rulers out although their flag is set; they come with the sync below.
    ASSERT_EQ(ListedBands(), std::vector<std::string>{"background"});

    // The result tells whether the list changed. The first call adds two rulers and gives true,
    // and the repeat finds them in place and gives false.
    EXPECT_TRUE(s.SyncRulerVisibility());
    EXPECT_EQ(ListedBands(), (std::vector<std::string>{"horizontal ruler", "vertical ruler", "background"}));
    EXPECT_FALSE(s.SyncRulerVisibility());

    // Frames are read after a layout, since the list's order takes effect there. The background
    // starts one thickness in on both axes, past the vertical ruler at its left and the horizontal
    // one above it.
    s.Layout();
    const CoordRect background =
        s.GetDocViewController()->GetBackgroundController()->GetContainerView()->GetFrame();
    EXPECT_EQ(background.x, RulerViewController::kThickness);
    EXPECT_EQ(background.y, RulerViewController::kThickness);

    window->SetFlag(OVDocWindow::kLayoutRulersFlag, false);
    EXPECT_TRUE(s.SyncRulerVisibility());
    EXPECT_EQ(ListedBands(), std::vector<std::string>{"background"});
}

TEST_F(ScrollerTest, TheWindowsRulerUpdateRedrawsTheAttachedRulers) {
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    Show(DataEntryView::kLayoutMode, DataEntryView::kFormView);
    // The redraw is asked of the window, so its own scroller must carry the rulers; one made by
    // MakeScroller would not do.
    ScrollerViewController& own = *window->GetScrollerViewController();
    ASSERT_TRUE(own.SyncRulerVisibility());
    own.Layout();
    // What the ruler shows: its container's part of the window.
    const auto scheduled = [&](const RulerViewController* ruler) {
        const IView* view = ruler->GetContainerView();
        // Turns the container's bounds into the top view's coordinates, the ones the scheduled
        // rectangles use, and cuts off what lies outside the view.
        const CoordRect rect =
            view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), top).Intersection(top->GetBounds());
        // A ruler with no visible part counts as not scheduled. Otherwise an empty rectangle might
        // pass as covered by some area.
        if (rect.IsEmpty()) return false;
        // An area covers the ruler when joining the two leaves the area as it was. For example,
        // 0-800 joined with 0-300 is still 0-800, but joined with 700-900 it grows to 0-900 and
        // fails. Two areas that cover the ruler only between them do not count.
        for (const CoordRect& area : top->GetScheduledRects())
            if (area.Union(rect) == area) return true;
        return false;
    };
    // Drops what the sync and the layout may have scheduled, so that what is found below comes
    // from UpdateRulers.
    top->ClearScheduledRects();
    window->UpdateRulers();
    EXPECT_TRUE(scheduled(own.GetHorizontalRulerController()));
    EXPECT_TRUE(scheduled(own.GetVerticalRulerController()));

    // Rulers taken down are not drawn.
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, false);
    ASSERT_TRUE(own.SyncRulerVisibility());
    top->ClearScheduledRects();
    window->UpdateRulers();
    // Stricter than asking for the two rulers: with none attached, the call may schedule nothing
    // at all.
    EXPECT_FALSE(top->HasScheduledRects());
}

TEST_F(ScrollerTest, PendingBitsReachTheBandsOnceAtThePass) {
    GiveLayoutEveryBand();
    Show(DataEntryView::kBrowseMode, DataEntryView::kTableView);
    TestScroller& s = MakeScroller();
    DocViewController& doc = *s.GetDocViewController();
    RunPass();
    // Forgets the handovers of the first pass, so the lists below start from here.
    s.handedBits.clear();

    doc.SetNeedsUpdate(2);
    // The second request joins the first instead of replacing it: 2 and 4 leave 6 pending, and the
    // pass hands over one 6, not a 2 and a 4.
    doc.SetNeedsUpdate(4);
    EXPECT_TRUE(s.handedBits.empty()) << "nothing runs before the pass";
    EXPECT_EQ(doc.GetPendingUpdateBits(), 6);
    doc.UpdateIfNeeded();
    EXPECT_EQ(s.handedBits, std::vector<int>{6});
    EXPECT_EQ(doc.GetTableHeaderController()->GetRebuildFlags(), 0) << "the bits had the column headers rebuilt";
    EXPECT_FALSE(doc.NeedsUpdate());

    // The bits were used up by the pass before, so this one hands over 0 and not 6 again.
    RunPass();
    EXPECT_EQ(s.handedBits, (std::vector<int>{6, 0}));

    // A pass asked for while one runs waits for the next call.
    doc.GetLayoutViewController()->SetInUpdatePass(true);
    doc.SetNeedsUpdate(2);
    doc.UpdateIfNeeded();
    doc.GetLayoutViewController()->SetInUpdatePass(false);
    EXPECT_EQ(s.handedBits.size(), 2u);
    EXPECT_TRUE(doc.NeedsUpdate());
}

TEST_F(ScrollerTest, LayoutModeHasTheSelectionViewsFromItsFirstPass) {
    TestScroller& s = MakeScroller();
    DocViewController& doc = *s.GetDocViewController();
    // One scroller is kept through the three modes, so the manager is seen to come and to go
    // again, and not just to be absent from a new scroller.
    RunPass();
    EXPECT_EQ(doc.GetSelectionViewManager(), nullptr);

    Show(DataEntryView::kLayoutMode, DataEntryView::kFormView);
    EXPECT_EQ(doc.GetSelectionViewManager(), nullptr) << "made at the pass, not before";
    RunPass();
    EXPECT_NE(doc.GetSelectionViewManager(), nullptr);

    Show(DataEntryView::kBrowseMode, DataEntryView::kFormView);
    RunPass();
    EXPECT_EQ(doc.GetSelectionViewManager(), nullptr);
}

TEST_F(ScrollerTest, EachModeAndViewArrangesItsBands) {
    using Bands = std::vector<std::string>;
    // The lists are compared in order, not as sets. Table view has the table header where list
    // view has the header. Layout mode leaves the parts' bands out although the layout has the
    // parts, and preview in list view lists nothing, not even the background.
    const struct {
        int32_t mode;
        int32_t style;
        Bands bands;
    } cases[] = {
        {DataEntryView::kBrowseMode,
         DataEntryView::kFormView,
         {"background", "top navigation", "bottom navigation"}},
        {DataEntryView::kBrowseMode,
         DataEntryView::kListView,
         {"background", "top navigation", "header", "bottom navigation", "footer", "gutter"}},
        {DataEntryView::kBrowseMode,
         DataEntryView::kTableView,
         {"background", "top navigation", "table header", "bottom navigation", "footer", "gutter"}},
        {DataEntryView::kFindMode,
         DataEntryView::kListView,
         {"background", "top navigation", "header", "bottom navigation", "footer", "gutter"}},
        {DataEntryView::kFindMode,
         DataEntryView::kFormView,
         {"background", "top navigation", "bottom navigation"}},
        {DataEntryView::kLayoutMode, DataEntryView::kListView, {"background"}},
        {DataEntryView::kLayoutMode, DataEntryView::kFormView, {"background"}},
        {DataEntryView::kPreviewMode, DataEntryView::kListView, {}},
    };
    GiveLayoutEveryBand();
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", view " + std::to_string(c.style));
        Show(c.mode, c.style);
        // Each case gets a new scroller, so no band or order can be left over from the case
        // before.
        MakeScroller();
        RunPass();
        EXPECT_EQ(ListedBands(), c.bands);
    }
    // A table whose properties hide the footer part has no footer band; its
    // header band stays for the column headers.
    Quarn::OVLayout& layout = *window->GetLayout();
    // Clears both bits that GiveLayoutEveryBand set and keeps the others. Compared with the table
    // case above, only the footer is missing from the list.
    layout.SetLayoutFlags(layout.GetLayoutFlags() & ~(TableViewFlags::kHeaderPart | TableViewFlags::kFooterPart));
    Show(DataEntryView::kBrowseMode, DataEntryView::kTableView);
    MakeScroller();
    RunPass();
    EXPECT_EQ(ListedBands(), (Bands{"background", "top navigation", "table header", "bottom navigation", "gutter"}));
}

TEST_F(ScrollerTest, ChangingModeOrViewTakesDownWhatNoLongerBelongs) {
    GiveLayoutEveryBand();
    Show(DataEntryView::kBrowseMode, DataEntryView::kListView);
    MakeScroller();
    RunPass();
    DocViewController& doc = *scroller->GetDocViewController();
    ASSERT_TRUE(doc.GetGutterShown());

    Show(DataEntryView::kLayoutMode, DataEntryView::kListView);
    // The same scroller runs both passes, so the second one has to remove bands and not merely
    // leave them out.
    RunPass();
    EXPECT_EQ(ListedBands(), std::vector<std::string>{"background"});
    EXPECT_FALSE(doc.GetGutterShown());
    // Being off the list is not enough; the controllers must be detached as well.
    EXPECT_FALSE(doc.GetTopNavPartController()->IsAttached());
    EXPECT_FALSE(doc.GetBottomNavPartController()->IsAttached());
}

TEST_F(ScrollerTest, ATableHeaderFollowsANavigationPartThatComesLater) {
    GiveLayoutEveryBand(false);
    Show(DataEntryView::kBrowseMode, DataEntryView::kTableView);
    MakeScroller();
    RunPass();
    ASSERT_EQ(ListedBands(), (std::vector<std::string>{"background", "table header", "bottom navigation",
                                                       "footer", "gutter"}));

    ASSERT_FALSE(window->GetLayout()->GetPartList().AddPart(LayoutPart::kTopNavPart, 30).IsError());
    // The new part's band goes to the end, where the table header must still follow it and the
    // gutter still come last. From background, table header, bottom navigation, footer, gutter
    // this gives the order below: the untouched bands close up and the other three stand behind
    // them.
    RunPass();
    EXPECT_EQ(ListedBands(), (std::vector<std::string>{"background", "bottom navigation", "footer",
                                                       "top navigation", "table header", "gutter"}));
}

TEST_F(ScrollerTest, OverlayInsetsFollowTheBandsOfEachModeAndView) {
    // The bottom is the toggle area's height of 20 plus the bottom navigation part's 40, so 60, or
    // 20 in layout mode where the parts do not count. The top is the navigation part's 30. The
    // left is 0 in form view, 3 in list view and 23 in table view.
    const struct {
        int32_t mode;
        int32_t style;
        Coord left, top, bottom;
    } cases[] = {
        // Navigation parts count outside layout mode; the gutter where it shows.
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, 0, 30, 60},
        {DataEntryView::kBrowseMode, DataEntryView::kListView, 3, 30, 60},
        {DataEntryView::kBrowseMode, DataEntryView::kTableView, 23, 30, 60},
        {DataEntryView::kFindMode, DataEntryView::kListView, 3, 30, 60},
        {DataEntryView::kLayoutMode, DataEntryView::kListView, 0, 0, 20},
        {DataEntryView::kPreviewMode, DataEntryView::kFormView, 0, 30, 60},
    };
    Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    // No header or footer part is added, so the navigation parts alone account for the top and
    // bottom values beyond the toggle area.
    parts.RemoveAll();
    ASSERT_FALSE(parts.AddPart(LayoutPart::kBodyPart, 50).IsError());
    ASSERT_FALSE(parts.AddPart(LayoutPart::kTopNavPart, 30).IsError());
    ASSERT_FALSE(parts.AddPart(LayoutPart::kBottomNavPart, 40).IsError());
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", view " + std::to_string(c.style));
        Show(c.mode, c.style);
        TestScroller& s = MakeScroller(IViewScroller::kOverlayStyle);
        CVToggleArea& toggle = *s.GetToggleArea();
        toggle.SetFrame({0, 580, 120, 20});
        RunPass();
        // No inset here can be -1, so a value that is still -1 afterwards was not written.
        Coord left = -1, topInset = -1, right = -1, bottom = -1;
        EXPECT_TRUE(s.GetScrollIndicatorInsets(left, topInset, right, bottom));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(topInset, c.top);
        EXPECT_EQ(right, -1) << "right is left untouched";
        EXPECT_EQ(bottom, c.bottom);
    }
}

TEST_F(ScrollerTest, ClassicInsetsGiveOnlyTheToggleAreaWidth) {
    TestScroller& s = MakeScroller(IViewScroller::kLegacyStyle);
    CVToggleArea& toggle = *s.GetToggleArea();
    // The area is 120 wide and 17 high, so a mix-up of the two sides would show. No pass is run,
    // as the answer needs only the frame.
    toggle.SetFrame({0, 583, 120, 17});
    Coord left = -1, topInset = -1, right = -1, bottom = -1;
    EXPECT_TRUE(s.GetScrollIndicatorInsets(left, topInset, right, bottom));
    EXPECT_EQ(left, 120);
    EXPECT_EQ(topInset, -1);
    EXPECT_EQ(right, -1);
    EXPECT_EQ(bottom, -1);
}

TEST_F(ScrollerTest, TheScrollerTakesItsViewsDownWithIt) {
    const size_t children = top->GetChildren().size();
    MakeScroller();
    // The IDs are taken while the views exist. After the reset the pointers could dangle, whereas
    // a lookup by ID may find nothing.
    const ViewID scrollView = scroller->GetScrollView()->ID();
    const ViewID toggleArea = scroller->GetToggleArea()->ID();
    // The two added children are the scroll view and the toggle area; the bands hang under the
    // scroll view.
    EXPECT_EQ(top->GetChildren().size(), children + 2);
    scroller.reset();
    EXPECT_EQ(top->GetChildren().size(), children);
    for (ViewID id : {scrollView, toggleArea}) {
        IView* view = IView::ViewByIDIfExists(id);
        // A view may outlive its scroller through another reference, which is fine as long as it
        // no longer has a parent.
        EXPECT_TRUE(view == nullptr || view->GetParent() == nullptr);
    }
}

TEST(DocumentView, AScrolledInRectangleKeepsAMarginOnTheSideItEntersFrom) {
    // The margin is 26, or less where the area is too narrow. A rectangle 100 wide leaves 200 of
    // the 300 free and gets all 26; one 290 wide leaves 10 and gets 10. At the left the margin
    // also moves x, from -150 to -176, while at the right only the width grows.
    const struct {
        CoordRect rect;
        CoordRect expected;
    } cases[] = {
        {{-150, 10, 100, 20}, {-176, 10, 126, 20}}, // left of the visible area: 26 more at the left
        {{-300, 10, 290, 20}, {-310, 10, 300, 20}}, // wide: only the room the area leaves
        {{350, 10, 100, 20}, {350, 10, 126, 20}},   // right of it: 26 more at the right
        {{-50, 10, 400, 20}, {-50, 10, 400, 20}},   // wider than the area: no margin
        {{50, 10, 100, 20}, {50, 10, 100, 20}},     // already inside
    };
    auto* view = new NDSDocumentView;
    const CoordRect visible{0, 0, 300, 200};
    for (const auto& c : cases) {
        // The call changes the rectangle in place, so it works on a copy of the case.
        CoordRect rect = c.rect;
        view->AdjustScrollRectOfDescendent(rect, visible, nullptr);
        EXPECT_EQ(rect, c.expected) << "rect at " << double(c.rect.x) << " wide " << double(c.rect.width);
    }
    // Views are counted by reference, so the one from new is given up here and not deleted.
    view->Release();
}

} // namespace

// The toggle area's buttons along a 15-high strip, as a window whose style
// shows the controls lays them out: percentage 0-23 (1.5 times the height,
// rounded up), zoom out, zoom in and status 20 each, the mode pop-up to the
// content's end at 170 and the filler beyond. Layout mode puts the part-labels
// button in front of the pop-up, which moves right by 20 and keeps its width.
TEST_F(ScrollerTest, TheToggleAreaLaysItsButtonsOutAndMakesRoomForThePartLabelsInLayoutMode) {
    // Set before the area exists, and joined to the present styles so that the window keeps the
    // others.
    window->SetWindowStyles(window->GetWindowStyles() | CVToggleArea::kControlsStyle);
    auto* area = new CVToggleArea(*window);
    Viewkit::AutoReleaseView(area);
    top->AddChild(area);
    area->InitWithPositionAndSize({0, 585}, {400, 15}, false);
    area->SetWidthFromScroller(nullptr);
    EXPECT_EQ(area->GetContentWidth(), 170);
    const auto frameOf = [area](CVToggleArea::Button button) { return area->GetButton(button)->GetFrame(); };
    // Each left edge is the one before plus its width: 0 + 23 = 23, then 43, 63 and 83, and 83 +
    // 87 = 170, where the filler starts. A changed width therefore moves every button after it.
    const struct {
        CVToggleArea::Button button;
        double left, width;
    } browse[] = {{CVToggleArea::kZoomPercentage, 0, 23}, {CVToggleArea::kZoomOut, 23, 20},
                  {CVToggleArea::kZoomIn, 43, 20},        {CVToggleArea::kStatusToolbar, 63, 20},
                  {CVToggleArea::kModePopup, 83, 87},     {CVToggleArea::kFiller, 170, 1}};
    for (const auto& c : browse) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(area->GetButton(c.button)->IsVisible());
        EXPECT_EQ(frameOf(c.button), (Quarn::CoordRect{c.left, 0, c.width, 15}));
    }
    EXPECT_FALSE(area->GetButton(CVToggleArea::kPartLabels)->IsVisible());
    EXPECT_FALSE(area->GetButton(CVToggleArea::kSecurity)->IsVisible());

    // Tells the area directly; the window's own mode stays as it is. The content grows from 170 to
    // 190, and the frame has to grow with it.
    area->OnModeChanged(DataEntryView::kLayoutMode);
    EXPECT_EQ(area->GetContentWidth(), 190);
    EXPECT_EQ(area->GetFrame().width, 190);
    EXPECT_TRUE(area->GetButton(CVToggleArea::kPartLabels)->IsVisible());
    EXPECT_EQ(frameOf(CVToggleArea::kPartLabels), (Quarn::CoordRect{83, 0, 20, 15}));
    EXPECT_EQ(frameOf(CVToggleArea::kModePopup), (Quarn::CoordRect{103, 0, 87, 15}));
    // Going back must give the room up again, or the pop-up would stay at 103.
    area->OnModeChanged(DataEntryView::kBrowseMode);
    EXPECT_EQ(area->GetFrame().width, 170);
    EXPECT_EQ(frameOf(CVToggleArea::kModePopup), (Quarn::CoordRect{83, 0, 87, 15}));
    area->RemoveFromParent();
}

// The zoom buttons follow the window's zoom and its lock: at 25 % zoom out is
// greyed, a locked zoom greys all three, and the percentage reads the zoom.
TEST_F(ScrollerTest, TheToggleAreasZoomButtonsFollowTheZoomAndItsLock) {
    ScrollerViewController& s = *window->GetScrollerViewController();
    CVToggleArea& area = *s.GetToggleArea();
    const auto disabled = [&area](CVToggleArea::Button button) { return area.GetButton(button)->IsDisabled(); };
    // The label follows SetZoom with no refresh from here, while the lock flag further down needs
    // RefreshToggleArea before the buttons show it.
    window->SetZoom(1.5f);
    EXPECT_EQ(area.GetButton(CVToggleArea::kZoomPercentage)->GetLabel(), u"150");
    EXPECT_FALSE(disabled(CVToggleArea::kZoomOut));
    EXPECT_FALSE(disabled(CVToggleArea::kZoomIn));
    window->SetZoom(0.25f);
    EXPECT_EQ(area.GetButton(CVToggleArea::kZoomPercentage)->GetLabel(), u"25");
    EXPECT_TRUE(disabled(CVToggleArea::kZoomOut));
    EXPECT_FALSE(disabled(CVToggleArea::kZoomIn));
    window->SetFlag(OVDocWindow::kZoomLockedFlag, true);
    s.RefreshToggleArea();
    // Zoom in was enabled a moment ago at the same zoom, so its greying can only come from the
    // lock.
    for (CVToggleArea::Button button : {CVToggleArea::kZoomPercentage, CVToggleArea::kZoomOut, CVToggleArea::kZoomIn})
        EXPECT_TRUE(disabled(button)) << button;
    EXPECT_FALSE(disabled(CVToggleArea::kStatusToolbar));
    window->SetFlag(OVDocWindow::kZoomLockedFlag, false);

    // The percentage is rounded: 0.29 held as a float is a hair below it.
    window->SetZoom(0.29f);
    // Cutting off the fraction would give 28. Only the first two characters are compared.
    EXPECT_EQ(area.GetButton(CVToggleArea::kZoomPercentage)->GetLabel().substr(0, 2), u"29");

    // A press dragged off a button and released there fires nothing.
    CVToggleAreaPushButton& zoomIn = *area.GetButton(CVToggleArea::kZoomIn);
    const float zoom = window->GetOperations().GetZoom();
    ViewEvent press;
    press.kind = ViewEvent::Kind::MouseDown;
    press.location = {5, 5};
    zoomIn.OnMouseDown(press);
    EXPECT_TRUE(zoomIn.IsPressed());
    press.kind = ViewEvent::Kind::MouseDrag;
    // x = -30 lies left of the button, and the press must be shown as lifted at once. The release
    // below reuses this location, so it also happens outside.
    press.location = {-30, 5};
    zoomIn.OnMouseDrag(press);
    EXPECT_FALSE(zoomIn.IsPressed());
    press.kind = ViewEvent::Kind::MouseUp;
    zoomIn.OnMouseUp(press);
    EXPECT_EQ(window->GetOperations().GetZoom(), zoom);
}

// The padlock follows the security the file's connection reports.
TEST(ToggleAreaSecurityTest, TheConnectionsSecurityPicksThePadlock) {
    // Only the two named values pick a padlock state; 0, 1 and 4 all give 0.
    const struct {
        int64_t connection;
        int32_t state;
    } cases[] = {{0, 0}, {1, 0}, {Quarn::kConnectionEncrypted, 1}, {Quarn::kConnectionVerified, 2}, {4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CVToggleArea::SecurityStateOfConnection(c.connection), c.state) << c.connection;
}
