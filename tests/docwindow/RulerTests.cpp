// The rulers and the bands around a window's records: the text ruler's
// scale, the units menu, and bands following the document's scroll.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/auxviews/CVUnitTileView.h"
#include "docwindow/auxviews/UnitTileViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "headless/ScriptedUser.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/LayoutRulerMarks.h"
#include "ui/dialogs/AppUIState.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/WinUser.h"
#include "ovengine/CommandManager.h"

#include <algorithm>
#include <vector>

namespace {

using Quarn::CoordPoint;

TEST(TextRulerScaleTest, MeasuresFromTheTextAreasLeftEdgeToItsWidth) {
    RulerScale scale = RulerScale::ForWindowUnits(0, RulerViewController::kPointsPerInch);
    scale.textRuler = true;
    scale.textLeft = 40;
    scale.textWidth = 150;
    scale.origin = 23; // the gutter's offset has no part in a text ruler
    // Scrolled far: the text ruler starts at unit 0 whatever is visible.
    const std::vector<RulerTick> ticks = ComputeRulerTicks(scale, 500, 900, 40, 190);
    std::vector<double> labelled;
    std::vector<int64_t> labels;
    for (const RulerTick& tick : ticks)
        if (tick.labelled) {
            labelled.push_back(tick.position);
            labels.push_back(tick.label);
        }
    EXPECT_EQ(labels, (std::vector<int64_t>{0, 1, 2})) << "no unit beyond the width";
    EXPECT_EQ(labelled, (std::vector<double>{40, 112, 184}));
    EXPECT_LE(ticks.back().position, 190);

    // At zoom 2 a unit spans twice as much from the same left edge.
    scale.zoom = 2;
    scale.textWidth = 300;
    const std::vector<RulerTick> zoomed = ComputeRulerTicks(scale, 0, 900, 40, 340);
    ASSERT_GE(zoomed.size(), 9u);
    EXPECT_EQ(zoomed[0].position, 40);
    EXPECT_EQ(zoomed[8].position, 40 + 144);
    EXPECT_EQ(zoomed[8].label, 1);
}

// The left ruler's numbers read upwards: each turned a quarter about a point
// at the ruler's right edge, so that it ends just below its own mark.
TEST(VerticalRulerTest, LabelsReadUpwardsAlongTheRightEdgeBelowTheirMarks) {
    auto* ruler = new CVRulerView;
    ruler->InitRuler(true, 12);
    ruler->SetFrame({0, 0, 22, 250});
    RecordingGraphics graphics;
    ruler->DrawView(graphics, ruler->GetBounds());
    const std::vector<RecordingGraphics::Call>& calls = graphics.GetCalls();
    std::vector<std::u16string> labels;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op != RecordingGraphics::Op::Text) continue;
        labels.push_back(calls[i].text);
        ASSERT_GE(i, 2u);
        const RecordingGraphics::Call& turn = calls[i - 1];
        const RecordingGraphics::Call& to = calls[i - 2];
        ASSERT_EQ(turn.op, RecordingGraphics::Op::Concat);
        ASSERT_EQ(turn.values.size(), 6u);
        EXPECT_NEAR(turn.values[0], 0, 1e-9);
        EXPECT_NEAR(turn.values[1], -1, 1e-9) << "the text's run goes up the ruler";
        EXPECT_NEAR(turn.values[2], 1, 1e-9);
        EXPECT_NEAR(turn.values[3], 0, 1e-9);
        ASSERT_EQ(to.op, RecordingGraphics::Op::Translate);
        const double mark = 100.0 * double(labels.size() - 1);
        const double width = igFontModel::Measure(calls[i].text) * calls[i].value;
        EXPECT_EQ(to.to.x, 20);
        EXPECT_DOUBLE_EQ(to.to.y.Value(), mark + 2 + width) << "the text ends 2 below its mark";
        EXPECT_EQ(calls[i].from, (CoordPoint{0, 0}));
    }
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"0", u"100", u"200"}));
    ruler->Release();
}

/// The sample's "Contact Table": rows of 22 under a 30-high header, with the row gutter.
class AuxViewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ShowContactTable();
        if (HasFatalFailure()) return;
        Update();
    }
    void Update() {
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    }
    RulerViewController& HorizontalRuler() const {
        return *window->GetScrollerViewController()->GetHorizontalRulerController();
    }
};

TEST_F(AuxViewTest, AZoomedTopBandFollowsTheDocumentAcrossOnly) {
    window->GetOperations().SetZoom(2.0f);
    Update();
    ScrollView& scroller = *window->GetScrollerViewController()->GetScrollView();
    scroller.ScrollTo({200, 50});
    TableHeaderViewController& header = *window->GetDocViewController()->GetTableHeaderController();
    ASSERT_TRUE(header.IsAttached());
    ASSERT_TRUE(header.ScalesWithZoom());
    const double yBefore = header.GetAuxView()->GetVisibleBounds().y.Value();
    header.FollowDocumentScroll(scroller.GetDocumentView());
    EXPECT_EQ(header.GetAuxView()->GetVisibleBounds().x, 100) << "200 at zoom 2";
    EXPECT_EQ(header.GetAuxView()->GetVisibleBounds().y, yBefore);
}

TEST_F(AuxViewTest, TheRulersZeroSitsAtTheGutterAndItsUnitsMenuSetsTheWindowsUnits) {
    RulerViewController& ruler = HorizontalRuler();
    CVRulerView& view = *ruler.GetRulerView();
    const std::vector<RulerTick> ticks = ComputeRulerTicks(view.GetScale(), 0, 300, 0, 300);
    const auto zero = std::ranges::find_if(ticks, [](const RulerTick& t) { return t.labelled && t.label == 0; });
    ASSERT_NE(zero, ticks.end());
    EXPECT_EQ(zero->position, window->GetGutterWidth());
    EXPECT_FALSE(ruler.IsTextRuler()) << "no text is being edited";

    struct Case {
        const char16_t* chosen; // none: the menu is dismissed
        int32_t units;
        int32_t rulerUnit;
    };
    const Case kCases[] = {
        {u"Centimeters", Quarn::OVWindowModel::kCentimeters, RulerScale::kCentimeterUnit},
        {nullptr, Quarn::OVWindowModel::kCentimeters, RulerScale::kCentimeterUnit},
        {u"Points", Quarn::OVWindowModel::kPoints, RulerScale::kPointUnit},
        {u"Inches", Quarn::OVWindowModel::kInches, RulerScale::kInchUnit},
    };
    ViewEvent rightClick;
    rightClick.kind = ViewEvent::Kind::MouseDown;
    rightClick.button = ViewEvent::kRightButton;
    for (const Case& c : kCases) {
        Testing::ScriptedUser::Queue(c.chosen ? Testing::Answer::Choice(c.chosen) : Testing::Answer::Button(0));
        view.OnMouseDown(rightClick);
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << "the menu was shown";
        EXPECT_EQ(window->GetRulerUnits(), c.units);
        EXPECT_EQ(view.GetScale().unit, c.rulerUnit);
    }
    // A left click opens nothing.
    ViewEvent leftClick = rightClick;
    leftClick.button = ViewEvent::kLeftButton;
    view.OnMouseDown(leftClick);
    EXPECT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kInches);
}

// A layout-mode drag marks its rectangle on both rulers, in an active
// application's window with the layout rulers shown, and nowhere else.
TEST_F(AuxViewTest, ALayoutDragMarksItsRectangleOnTheRulersShown) {
    RulerViewController& horizontal = HorizontalRuler();
    RulerViewController& vertical = *window->GetScrollerViewController()->GetVerticalRulerController();
    const bool wasActive = IsApplicationActive();
    struct Case {
        const char* what;
        int32_t mode;
        bool rulers, active, marks;
    };
    const Case cases[] = {
        {"layout mode, rulers shown", Quarn::DataEntryView::kLayoutMode, true, true, true},
        {"browse mode", Quarn::DataEntryView::kBrowseMode, true, true, false},
        {"rulers hidden", Quarn::DataEntryView::kLayoutMode, false, true, false},
        {"in the background", Quarn::DataEntryView::kLayoutMode, true, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(window->SetUserMode(c.mode, false, false).IsError()) << c.what;
        window->SetFlag(OVDocWindow::kLayoutRulersFlag, c.rulers);
        SetApplicationActive(c.active);
        // Marks left from before stay where nothing marks.
        horizontal.SetShowsTrackingMarks(true);
        horizontal.SetTrackingMarks(1, 2);
        vertical.SetShowsTrackingMarks(false);
        ShowLayoutRulerMarks(*window, {10, 20, 100, 50});
        EXPECT_TRUE(horizontal.ShowsTrackingMarks()) << c.what;
        EXPECT_EQ(vertical.ShowsTrackingMarks(), c.marks) << c.what;
        EXPECT_EQ(horizontal.GetTrackingStart(), c.marks ? 10 : 1) << c.what;
        EXPECT_EQ(horizontal.GetTrackingLength(), c.marks ? 100 : 2) << c.what;
        if (c.marks) {
            EXPECT_EQ(vertical.GetTrackingStart(), 20);
            EXPECT_EQ(vertical.GetTrackingLength(), 50);
        }
        HideLayoutRulerMarks(*window);
        EXPECT_EQ(horizontal.ShowsTrackingMarks(), !c.marks) << c.what;
        EXPECT_FALSE(vertical.ShowsTrackingMarks()) << c.what;
    }
    SetApplicationActive(wasActive);
}

// A window without the layout-mode views (as this fixture builds it) has no
// guides to drag out: a press on a ruler in layout mode makes no guide and
// leaves the layout and its objects as they were. (The program's own
// layout-mode window drags them out: samples/runs/guides.txt.)
TEST_F(AuxViewTest, ARulerOffersNoGuideWithoutTheLayoutModeViews) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode, false, false).IsError());
    Update();
    for (RulerViewController* ruler : {&HorizontalRuler(), window->GetScrollerViewController()->GetVerticalRulerController()}) {
        CVRulerView& view = *ruler->GetRulerView();
        EXPECT_FALSE(view.OffersGuides()) << view.Automation_GetAutomationIdentificationAsUTF8String();
        const int32_t undoKind = window->GetLayoutUndoManager().GetUndoKind();
        const size_t objects = window->GetLayout()->GetObjectStore().GetCount();
        ViewEvent press;
        press.kind = ViewEvent::Kind::MouseDown;
        press.button = ViewEvent::kLeftButton;
        press.location = {40, 10};
        EXPECT_TRUE(view.OnMouseDown(press));
        press.kind = ViewEvent::Kind::MouseUp;
        view.OnMouseUp(press);
        EXPECT_FALSE(view.IsDraggingGuide());
        EXPECT_TRUE(window->GetLayout()->GetGuides().IsEmpty());
        EXPECT_EQ(window->GetLayoutUndoManager().GetUndoKind(), undoKind);
        EXPECT_EQ(window->GetLayout()->GetObjectStore().GetCount(), objects);
        EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
    }
}

// The tile in the rulers' corner, shown with the layout rulers: left clicks
// go inches, centimetres, points and round, the rulers following; a press
// dragged off the tile changes nothing; a right click opens the units menu.
TEST_F(AuxViewTest, TheUnitTileCyclesTheRulersUnitsAndOpensTheirMenu) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode, false, false).IsError());
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    Update();
    ScrollerViewController& scroller = *window->GetScrollerViewController();
    ASSERT_TRUE(scroller.GetVerticalRulerController()->IsAttached());
    UnitTileViewController& controller = *scroller.GetUnitTileController();
    CVUnitTileView& tile = *controller.GetTile();
    ASSERT_TRUE(controller.IsTileShown());
    ASSERT_NE(tile.GetParent(), nullptr);
    EXPECT_EQ(tile.GetFrame().width, RulerViewController::kThickness);
    const auto event = [](ViewEvent::Kind kind, Quarn::CoordPoint at, uint8_t button = ViewEvent::kLeftButton) {
        ViewEvent e;
        e.kind = kind;
        e.button = button;
        e.location = at;
        return e;
    };
    const CoordPoint inside{5, 5};
    const auto click = [&] {
        tile.OnMouseDown(event(ViewEvent::Kind::MouseDown, inside));
        EXPECT_TRUE(tile.IsPressed());
        tile.OnMouseUp(event(ViewEvent::Kind::MouseUp, inside));
    };
    struct Step {
        int32_t units;
        int32_t rulerUnit;
        const char16_t* label;
    };
    const Step steps[] = {
        {Quarn::OVWindowModel::kCentimeters, RulerScale::kCentimeterUnit, u"cm"},
        {Quarn::OVWindowModel::kPoints, RulerScale::kPointUnit, u"pt"},
        {Quarn::OVWindowModel::kInches, RulerScale::kInchUnit, u"in"},
    };
    ASSERT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kInches);
    for (const Step& step : steps) {
        click();
        EXPECT_FALSE(tile.IsPressed());
        EXPECT_EQ(window->GetRulerUnits(), step.units);
        EXPECT_EQ(tile.GetLabel(), step.label);
        for (RulerViewController* ruler : {&HorizontalRuler(), scroller.GetVerticalRulerController()})
            EXPECT_EQ(ruler->GetRulerView()->GetScale().unit, step.rulerUnit);
    }
    click();
    EXPECT_EQ(tile.Automation_GetMeaningfulTitleForUserAsUTF8String(), "Ruler Units - cm");

    // Pressed, dragged off and released there: nothing changes, nothing stays pressed.
    tile.OnMouseDown(event(ViewEvent::Kind::MouseDown, inside));
    tile.OnMouseDrag(event(ViewEvent::Kind::MouseDrag, {60, 60}));
    EXPECT_FALSE(tile.IsPressed());
    tile.OnMouseUp(event(ViewEvent::Kind::MouseUp, {60, 60}));
    EXPECT_FALSE(tile.IsPressed());
    EXPECT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kCentimeters);

    // A right click shows the units menu and, dismissed, leaves the units.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    tile.OnMouseDown(event(ViewEvent::Kind::MouseDown, inside, ViewEvent::kRightButton));
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << "the menu was shown";
    EXPECT_FALSE(tile.IsPressed());
    EXPECT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kCentimeters);

    // The layout rulers put away take the tile with them.
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, false);
    Update();
    EXPECT_FALSE(controller.IsTileShown());
    EXPECT_EQ(tile.GetParent(), nullptr);
}

} // namespace
