// Tab controls: the tab-and-panel outline and the popover's arrow outline,
// the panel in front following the engine, clicks on tabs in browse and
// layout mode, and what the control tells the image cache.
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/objects/TabLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/boxes/PopoverBoxRenderer.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/boxes/IBlockPositionSource.h"
#include "layout/render/boxes/TabBoxRenderer.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/StyleStateSet.h"
#include "ovengine/TabLayoutObject.h"
#include "platkit/XText.h"
#include "viewkit/BaseView.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/RasterGraphics.h"
#include "basekit/UniversalPath.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Quarn::TabLayoutObject;
using Op = RecordingGraphics::Op;

namespace {

// A control 200 by 100 whose strip is 24 high.
TabShape Shape(double tabLeft, double tabWidth, bool front = true) {
    TabShape shape;
    shape.panelBounds = shape.controlBounds = {0, 0, 200, 100};
    shape.stripHeight = 24;
    shape.tabLeft = tabLeft;
    shape.tabWidth = tabWidth;
    shape.front = front;
    return shape;
}

void Round(StyleImagedBox& box, double body, double tab) {
    box.topLeftRadius = box.topRightRadius = box.bottomLeftRadius = box.bottomRightRadius = {body, body};
    box.tabTopLeftRadius = box.tabTopRightRadius = {tab, tab};
}

std::vector<RecordingGraphics::Call> Outline(const StyleImagedBox& box, const TabShape& shape) {
    RecordingGraphics g;
    TabBoxRenderer(&g, &box, nullptr, shape).EmitOuterPath();
    return g.GetCalls();
}

TEST(TabBoxRenderer, TheBodysTopCornersMeetTheTabAsItsPlaceAllows) {
    StyleImagedBox box;
    box.rect = {0, 0, 200, 100};
    Round(box, 20, 6);
    const struct {
        const char* what;
        double tabLeft;
        Op second;          // what follows the move to the body's left side
        CoordPoint secondTo; // where it ends
    } cases[] = {
        // At the far left the side runs straight up into the tab's corner.
        {"tab at the left edge", 0, Op::LineTo, {0, 6}},
        // 10 from the edge: the body's corner of 20 shrinks to 10 both ways.
        {"corner wider than the room", 10, Op::CurveTo, {10, 24}},
        {"room for the whole corner", 60, Op::CurveTo, {20, 24}},
    };
    for (const auto& c : cases) {
        const auto calls = Outline(box, Shape(c.tabLeft, 60));
        ASSERT_GE(calls.size(), 3u) << c.what;
        EXPECT_EQ(calls[0].op, Op::MoveTo) << c.what;
        EXPECT_EQ(calls[1].op, c.second) << c.what;
        EXPECT_EQ(calls[1].to, c.secondTo) << c.what;
        EXPECT_EQ(calls.back().op, Op::ClosePath) << c.what;
    }
    // A tab that starts left of the body's edge leaves that corner square.
    TabShape outside = Shape(0, 60);
    outside.panelBounds = {10, 0, 190, 100};
    const auto calls = Outline(box, outside);
    EXPECT_EQ(calls[1].op, Op::LineTo);
    EXPECT_EQ(calls[1].to, (CoordPoint{10, 6}));

    // No tab: the body alone, rounded; a body of no height: the tab alone, square below.
    const auto bodyOnly = Outline(box, Shape(0, 0));
    ASSERT_EQ(bodyOnly.size(), 1u);
    EXPECT_EQ(bodyOnly[0].op, Op::RoundedRect);
    EXPECT_EQ(bodyOnly[0].rect, (CoordRect{0, 24, 200, 76}));
    TabShape tabOnly = Shape(30, 60);
    tabOnly.stripHeight = 100;
    const auto tab = Outline(box, tabOnly);
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].rect, (CoordRect{30, 0, 60, 100}));
    EXPECT_EQ(tab[0].values, (std::vector<double>{6, 6, 6, 6, 0, 0, 0, 0}));
}

// The sides of the box and what lies inside the corners are the body's, not the tab's.
TEST(TabBoxRenderer, SideClipsAndContentsKeepToTheBody) {
    StyleImagedBox box;
    box.rect = {0, 0, 200, 100};
    Round(box, 20, 6);
    RecordingGraphics g;
    TabBoxRenderer renderer(&g, &box, nullptr, Shape(30, 60));
    renderer.ClipToSideRange(0, 0);
    ASSERT_EQ(g.GetCalls().size(), 1u);
    const auto& clip = g.GetCalls()[0];
    ASSERT_EQ(clip.op, Op::ClipPolygon);
    // The band of the top side reaches halfway into the body (76 high) from its top at 24.
    double inner = -1e9;
    for (size_t i = 1; i < clip.values.size(); i += 2) inner = std::max(inner, clip.values[i]);
    EXPECT_EQ(inner, 24 + 38) << "the top side is the body's, below the strip";
    EXPECT_EQ(renderer.GetHomogeneousRect(false), (CoordRect{20, 44, 160, 36}));
}

TEST(TabBoxRenderer, ClassicBackTabsSitLowerAndBackPanelsPaintOnlyTheirTab) {
    StyleImagedBox box;
    box.rect = {0, 0, 200, 100};
    box.backgroundLayers.backgroundColor = {1, 1, 1, 1};
    box.borders.top = {{0, 0, 0, 1}, 1, OVStyle::kBorderSolid};
    const struct {
        bool classic, front;
        double tabTop;
    } tops[] = {{false, false, 0}, {true, true, 0}, {true, false, 2}};
    for (const auto& c : tops) {
        TabShape shape = Shape(40, 60, c.front);
        shape.classicTheme = c.classic;
        EXPECT_EQ(double(TabBoxRenderer(nullptr, &box, nullptr, shape).TabRect(false).y), c.tabTop)
            << c.classic << c.front;
    }
    const auto clipOf = [&](bool front) {
        RecordingGraphics g;
        TabBoxRenderer(&g, &box, nullptr, Shape(40, 60, front)).Paint();
        for (const auto& call : g.GetCalls())
            if (call.op == Op::Clip) return call.rect;
        return CoordRect{};
    };
    EXPECT_EQ(clipOf(false), (CoordRect{-100, 0, 400, 24})) << "nothing below the strip";
    EXPECT_TRUE(clipOf(true).IsEmpty()) << "the front panel paints tab and body";

    // A border of no alpha paints no ring: only the background's fill.
    const auto fills = [&]() {
        RecordingGraphics g;
        TabBoxRenderer(&g, &box, nullptr, Shape(40, 60)).Paint();
        return std::count_if(g.GetCalls().begin(), g.GetCalls().end(),
                             [](const auto& call) { return call.op == Op::FillPathEvenOdd; });
    };
    EXPECT_EQ(fills(), 2);
    box.borders.top.color.alpha = 0;
    EXPECT_EQ(fills(), 1);
}

// The one ring round tab and body takes the top border's style as well as
// its colour and width.
TEST(TabBoxRenderer, TheRingIsDrawnInTheTopBordersStyle) {
    const struct {
        int32_t style;
        bool gaps;
    } cases[] = {{OVStyle::kBorderSolid, false}, {OVStyle::kBorderDashed, true}, {OVStyle::kBorderDotted, true}};
    for (const auto& c : cases) {
        StyleImagedBox box;
        box.rect = {0, 0, 200, 100};
        box.backgroundLayers.backgroundColor = {0, 0, 0, 0};
        box.borders.top = {{0, 0, 0, 1}, 2, c.style};
        RasterGraphics graphics(200, 100);
        TabBoxRenderer renderer(&graphics, &box, nullptr, Shape(40, 60));
        renderer.paintBorders = true;
        renderer.Paint();
        // Down the body's left side, below the strip.
        int inked = 0, blank = 0;
        for (int y = 30; y < 90; ++y) (graphics.GetImage()->GetPixel(0, y) >> 24 ? inked : blank)++;
        EXPECT_GT(inked, 0) << c.style;
        EXPECT_EQ(blank > 0, c.gaps) << c.style;
    }
}

TEST(PopoverOutline, TheArrowIsClampedClearOfTheCornersAndHitInsideItsTriangle) {
    const CoordRect rect{0, 0, 200, 100};
    const std::array<double, 4> radii{6, 6, 6, 6};
    const PopoverOutline::Arrow arrow = PopoverOutline::ComputeArrow(rect, radii, {1, {5, 0}});
    ASSERT_TRUE(arrow.has);
    EXPECT_EQ(arrow.points[0], (CoordPoint{6, 0}));
    EXPECT_EQ(arrow.points[1], (CoordPoint{17, -11}));
    EXPECT_EQ(arrow.points[2], (CoordPoint{28, 0}));
    EXPECT_TRUE(PopoverOutline::IsPointInArrow({17, -5}, rect, radii, {1, {5, 0}}));
    EXPECT_TRUE(PopoverOutline::IsPointInArrow({17, 0}, rect, radii, {1, {5, 0}})) << "on its base";
    EXPECT_FALSE(PopoverOutline::IsPointInArrow({40, -5}, rect, radii, {1, {5, 0}}));

    // Beyond its side (edge 0 runs down the left side): no arrow, no hit.
    for (double y : {0.0, -4.0, 100.0, 130.0}) {
        EXPECT_FALSE(PopoverOutline::ComputeArrow(rect, radii, {0, {0, y}}).has) << y;
        EXPECT_FALSE(PopoverOutline::IsPointInArrow({-5, 50}, rect, radii, {0, {0, y}})) << y;
    }
    // The outline starts on the left side 11 above the bottom and runs through the tip.
    RecordingGraphics g;
    PopoverOutline::Emit(g, rect, radii, {1, {5, 0}});
    EXPECT_EQ(g.GetCalls().front().to, (CoordPoint{0, 89}));
    EXPECT_TRUE(std::any_of(g.GetCalls().begin(), g.GetCalls().end(), [](const auto& call) {
        return call.op == Op::LineTo && call.to == CoordPoint{17, -11};
    }));
    EXPECT_EQ(g.GetCalls().back().op, Op::ClosePath);
}

// The popover's border ring keeps its style; its shadow takes the arrow in.
TEST(PopoverBoxRenderer, TheRingKeepsItsStyleAndTheShadowTakesTheArrowIn) {
    const struct {
        int32_t style;
        bool gaps;
    } cases[] = {{OVStyle::kBorderSolid, false}, {OVStyle::kBorderDashed, true}};
    for (const auto& c : cases) {
        StyleImagedBox box;
        box.rect = {20, 20, 200, 100};
        box.backgroundLayers.backgroundColor = {0, 0, 0, 0};
        box.borders.top = box.borders.right = box.borders.bottom = box.borders.left = {{0, 0, 0, 1}, 2, c.style};
        RasterGraphics graphics(240, 140);
        PopoverBoxRenderer renderer(&graphics, &box, nullptr, {1, {60, 0}});
        renderer.Paint();
        int inked = 0, blank = 0;
        for (int y = 40; y < 100; ++y) (graphics.GetImage()->GetPixel(20, y) >> 24 ? inked : blank)++;
        EXPECT_GT(inked, 0) << c.style;
        EXPECT_EQ(blank > 0, c.gaps) << c.style;
        const CoordRect shadow = renderer.GetShadowRect(BoxShadow{}, &box.rect, false);
        // A shadow of no blur or offset reaches 1 beyond what it shades: here the paint bounds.
        EXPECT_EQ(shadow, renderer.GetPaintBounds().Outset(1, 1)) << c.style;
        EXPECT_LT(double(shadow.y), 20 - PopoverOutline::kArrowLength / 2) << "round the arrow";
    }
}

/// The sample's form, whose tab control "Details" has the panels "Notes"
/// (in front) and "Web".
class TabViewTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& object : window->GetLayout()->GetObjectStore()) {
            if (auto* tabs = dynamic_cast<TabLayoutObject*>(object.get())) control = tabs;
            if (object->GetType() == LayoutObject::kTabPanelObject)
                (object->GetText() == u"Notes" ? notes : web) = dynamic_cast<TabLayoutObject::Panel*>(object.get());
        }
        ASSERT_TRUE(control && notes && web);
    }
    LayoutView& Layout() { return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(); }
    /// Browse mode keeps no map of object views: the tree is searched.
    static LayoutObjectView* Find(IView* view, const Quarn::KTAbstractKey& key) {
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            objectView && objectView->GetLayoutObjectKey() == key)
            return objectView;
        for (IView* child : view->GetChildren())
            if (LayoutObjectView* found = Find(child, key)) return found;
        return nullptr;
    }
    template <typename View> View* ViewOf(const LayoutObject& object) {
        if (LayoutObjectView* mapped = Layout().FindViewForObjectKey(object.GetKey(), 1, true))
            return dynamic_cast<View*>(mapped);
        return dynamic_cast<View*>(Find(&Layout(), object.GetKey()));
    }
    /// The control's view with its panels' blocks built and its tabs laid out.
    TabLayoutObjectView* Control() {
        TabLayoutObjectView* view = ViewOf<TabLayoutObjectView>(*control);
        if (!view) return nullptr;
        view->BuildSubviewsIfNeeded();
        for (TabPanelLayoutObjectView* panel : view->GetPanelViews())
            panel->BuildSubviewsIfNeeded();
        view->LayoutIfNeeded(true);
        return view;
    }
    TabPanelLayoutObjectView* Panel(const LayoutObject& panel) { return ViewOf<TabPanelLayoutObjectView>(panel); }
    bool InFront(const TabLayoutObject::Panel& panel) {
        return panel.IsActivePanel(window->GetLayout()->GetObjectStore());
    }
    ViewEvent Press(TabPanelLayoutObjectView& view, CoordPoint at) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.button = ViewEvent::kLeftButton;
        event.location = at;
        event.startLocation = at;
        event.clickCount = 1;
        view.OnMouseDown(event);
        Viewkit::DeliverPostedMessages();
        return event;
    }
    /// A point inside the panel's tab, clear of its edges.
    static CoordPoint OnTab(const TabPanelLayoutObjectView& view) {
        return {view.GetTabLeft() + view.GetTabWidth() / 2, view.GetTabStripHeight() / 2};
    }

    TabLayoutObject* control{nullptr};
    TabLayoutObject::Panel* notes{nullptr};
    TabLayoutObject::Panel* web{nullptr};
};

TEST_F(TabViewTest, TheEnginesPanelIsInFrontAndEachTabKeepsItsWidth) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(view && front && back);
    ASSERT_TRUE(view->AreTabsLaidOut());
    EXPECT_EQ(view->GetFrontPanel(), front);
    EXPECT_TRUE(front->GetObjectContainer()->IsVisible());
    EXPECT_FALSE(back->GetObjectContainer()->IsVisible()) << "the objects behind are hidden";
    EXPECT_GT(front->GetTabStripHeight(), 0);
    EXPECT_EQ(back->GetTabLeft(), front->GetTabLeft() + front->GetTabWidth());
    std::vector<IView*> labels;
    EXPECT_EQ(view->GetTabLabels(labels), 0);
    EXPECT_EQ(labels.size(), 2u);

    // The front tab's label is bold, yet no tab changes width as it comes forward.
    const double notesWidth = front->GetTabWidth(), webWidth = back->GetTabWidth();
    back->BringToFront(false);
    view->LayoutIfNeeded(true);
    EXPECT_EQ(view->GetFrontPanel(), back);
    EXPECT_TRUE(InFront(*web));
    EXPECT_TRUE(back->GetObjectContainer()->IsVisible());
    EXPECT_FALSE(front->GetObjectContainer()->IsVisible());
    EXPECT_EQ(front->GetTabWidth(), notesWidth);
    EXPECT_EQ(back->GetTabWidth(), webWidth);
    EXPECT_EQ(back->GetBlockState(), OVStyle::kChecked);

    // Bringing the front panel forward again changes nothing, even when the
    // engine was told otherwise meanwhile.
    notes->MakePanelActive(window->GetLayout()->GetObjectStore());
    back->BringToFront(false);
    EXPECT_TRUE(InFront(*notes));
    EXPECT_EQ(view->GetFrontPanel(), back);
}

// The window draws the control's own blocks as well as its panels': neither
// may stand in for the other's picture.
TEST_F(TabViewTest, ThePanelInFrontDrawsItsBodysOutlineFromTheFirstPicture) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    const CoordRect frame = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), &Layout());
    const auto picture = [&]() {
        auto graphics = std::make_unique<RasterGraphics>(int(Layout().GetBounds().width),
                                                         int(Layout().GetBounds().height));
        graphics->SetFillColor(igColor::kBlack);
        graphics->FillRect(Layout().GetBounds());
        Layout().Draw(*graphics, frame);
        return graphics;
    };
    // The sample's panel body: border 1 solid #8AA4C8 round a white box.
    const auto isBorder = [](uint32_t p) {
        const auto near = [](uint32_t v, uint32_t want) { return (v > want ? v - want : want - v) <= 24; };
        return near((p >> 16) & 0xFF, 0x8A) && near((p >> 8) & 0xFF, 0xA4) && near(p & 0xFF, 0xC8);
    };
    const int left = int(frame.x), right = int(frame.Right()) - 1,
              bottom = int(frame.Bottom()) - 1, middle = int(frame.y + frame.height * 0.7);
    const struct {
        const char* front;
        TabLayoutObject::Panel* panel;
    } cases[] = {{"as first built", notes}, {"once the other is brought forward", web}};
    for (const auto& c : cases) {
        Panel(*c.panel)->BringToFront(false);
        view->LayoutIfNeeded(true);
        const auto graphics = picture();
        const IImage& image = *graphics->GetImage();
        EXPECT_TRUE(isBorder(image.GetPixel(left, middle))) << c.front << ": left side";
        EXPECT_TRUE(isBorder(image.GetPixel(right, middle))) << c.front << ": right side";
        EXPECT_TRUE(isBorder(image.GetPixel(int(frame.x + frame.width / 2), bottom))) << c.front << ": bottom";
        EXPECT_EQ(image.GetPixel(left + 4, middle), 0xFFFFFFFFu) << c.front << ": white inside";
    }
}

TEST_F(TabViewTest, APanelBehindPaintsNothingBelowTheStrip) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    const struct {
        const char* what;
        TabLayoutObject::Panel* front;
        TabLayoutObject::Panel* behind;
    } cases[] = {{"behind from the first", notes, web}, {"sent behind", web, notes}};
    for (const auto& c : cases) {
        Panel(*c.front)->BringToFront(false);
        view->LayoutIfNeeded(true);
        TabPanelLayoutObjectView* back = Panel(*c.behind);
        ASSERT_FALSE(back->IsFrontPanel()) << c.what;
        const CoordRect bounds = back->GetBounds();
        RasterGraphics graphics(int(bounds.width), int(bounds.height));
        back->Draw(graphics, bounds);
        const IImage& image = *graphics.GetImage();
        const int strip = int(back->GetTabStripHeight());
        bool tabInked = false, bodyInked = false;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                (y < strip ? tabInked : bodyInked) |= image.GetPixel(x, y) != 0;
        EXPECT_TRUE(tabInked) << c.what;
        EXPECT_FALSE(bodyInked) << c.what;
    }
}

TEST_F(TabViewTest, ABackTabsClickInBrowseModeGoesThroughTheActiveObject) {
    ASSERT_TRUE(Control());
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(front && back);
    // The tab starts just right of its left edge; the front panel takes its
    // body, a back panel does not.
    const double tabLeft = back->GetTabLeft();
    EXPECT_FALSE(back->HitTestTabOrBody({tabLeft, 5}, true));
    EXPECT_TRUE(back->HitTestTabOrBody({tabLeft + 1, 5}, true));
    const CoordPoint body{20, front->GetTabStripHeight() + 20};
    EXPECT_TRUE(front->HitTestTabOrBody(body, false));
    EXPECT_FALSE(back->HitTestTabOrBody(body, false));
    EXPECT_EQ(back->HitTest(body), nullptr);

    Press(*back, OnTab(*back));
    Quarn::ActiveObjectBase* active = window->GetActiveObject();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetKind(), Quarn::ActiveObjectBase::kPanelTabKind);
    EXPECT_EQ(active->GetSelectedPanelKey(), web->GetKey());
    EXPECT_TRUE(InFront(*web));
    EXPECT_EQ(Control()->GetFrontPanel(), back);
    // The clicked tab holds the keyboard and shows it by a black ring inside its edge.
    const auto ringShown = [&]() {
        TabLayoutObjectView* view = Control();
        const CoordRect frame = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), &Layout());
        RasterGraphics graphics(int(Layout().GetBounds().width), int(Layout().GetBounds().height));
        Layout().Draw(graphics, frame);
        const uint32_t pixel =
            graphics.GetImage()->GetPixel(int(frame.x + back->GetTabLeft() + 1), int(frame.y + 12));
        return (pixel & 0xFFFFFF) == 0;
    };
    EXPECT_TRUE(back->LabelHasFocus());
    EXPECT_FALSE(front->LabelHasFocus());
    EXPECT_EQ(Control()->GetFocusedPanel(), back);
    EXPECT_TRUE(ringShown());
    ASSERT_FALSE(active->ExitObject(true).IsError());
    EXPECT_FALSE(back->LabelHasFocus());
    EXPECT_EQ(Control()->GetFocusedPanel(), nullptr);
    EXPECT_FALSE(ringShown());
    // The shaded look is the back tab's now: 92 % of its white.
    igColor color;
    ASSERT_TRUE(front->GetBackgroundColorOverride(OVStyle::kSelf, front->GetBlockState(), color));
    EXPECT_FLOAT_EQ(color.red, 0.92f);
    EXPECT_FLOAT_EQ(color.alpha, 1.0f);
    EXPECT_FALSE(back->GetBackgroundColorOverride(OVStyle::kSelf, back->GetBlockState(), color));

    // The views follow the engine only as it reports a panel moved (10004),
    // and only for the panel it has active.
    notes->MakePanelActive(window->GetLayout()->GetObjectStore());
    EXPECT_EQ(Control()->GetFrontPanel(), back) << "not before the report";
    back->HandleViewMessage(LayoutObjectRenderProxyManager::kBoundsChangedMessage);
    EXPECT_EQ(Control()->GetFrontPanel(), back) << "a report on a panel the engine has behind";
    front->HandleViewMessage(LayoutObjectRenderProxyManager::kBoundsChangedMessage);
    EXPECT_EQ(Control()->GetFrontPanel(), front);
}

// A panel behind claims the events on its own tab before the views inside
// it; never a mouse-up, never the front panel.
TEST_F(TabViewTest, APanelBehindClaimsTheEventsOnItsTab) {
    ASSERT_TRUE(Control());
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(front && back);
    ViewEvent down, up;
    down.kind = ViewEvent::Kind::MouseDown;
    up.kind = ViewEvent::Kind::MouseUp;
    const CoordPoint body{20, back->GetTabStripHeight() + 20};
    const struct {
        const char* what;
        TabPanelLayoutObjectView* panel;
        const ViewEvent* event;
        CoordPoint at;
        bool claims;
    } cases[] = {
        {"a press on the tab behind", back, &down, OnTab(*back), true},
        {"no event, anywhere", back, nullptr, {-1, -1}, true},
        {"a release on the tab behind", back, &up, OnTab(*back), false},
        {"the body behind", back, &down, body, false},
        {"the tab's left edge", back, &down, {back->GetTabLeft(), 5}, false},
        {"the front panel's tab", front, &down, OnTab(*front), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.panel->HasEventPriority(c.event, c.at), c.claims) << c.what;
}

// The tab holding the keyboard is checked and focused at once: its checked
// fill stays, and what its focus look sets is drawn over it.
TEST_F(TabViewTest, TheFrontTabTakingTheKeyboardKeepsItsCheckedLook) {
    const OVStyle::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    for (TabLayoutObject::Panel* panel : {notes, web}) {
        panel->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kChecked, OVStyle::kBackgroundColor, red);
        panel->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kFocus, OVStyle::kBorderTopColor, green);
        window->GetRenderProxyManager()->InvalidateObjectAppearance(panel->GetKey());
    }
    ASSERT_TRUE(Control());
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(back);
    const auto tabFill = [&]() {
        TabLayoutObjectView* view = Control();
        const CoordRect frame = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), &Layout());
        RasterGraphics graphics(int(Layout().GetBounds().width), int(Layout().GetBounds().height));
        Layout().Draw(graphics, frame);
        // Inside the tab, clear of the keyboard's ring and of the label's text.
        return graphics.GetImage()->GetPixel(int(frame.x + back->GetTabLeft() + 6),
                                             int(frame.y + back->GetTabStripHeight() / 2));
    };
    Press(*back, OnTab(*back));
    ASSERT_TRUE(back->IsFrontPanel());
    ASSERT_TRUE(back->LabelHasFocus());
    const OVStyle::State state = back->GetBlockState();
    EXPECT_EQ(Quarn::StyleStateSet::Shown(state), OVStyle::kFocus);
    EXPECT_TRUE(Quarn::StyleStateSet::Has(state, OVStyle::kChecked));
    const StyleImagedBox* box = back->GetStyleBox(back->GetBlockRect(), OVStyle::kSelf, state);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->backgroundLayers.backgroundColor, (igColor{1, 0, 0, 1}));
    EXPECT_EQ(box->borders.top.color, (igColor{0, 1, 0, 1}));
    EXPECT_EQ(tabFill(), 0xFFFF0000u);

    // Leaving it: checked only, and still red.
    ASSERT_FALSE(window->GetActiveObject()->ExitObject(true).IsError());
    EXPECT_EQ(back->GetBlockState(), OVStyle::kChecked);
    EXPECT_EQ(tabFill(), 0xFFFF0000u);
}

TEST_F(TabViewTest, ABackTabsClickInLayoutModeBringsItForwardAtOnce) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    ASSERT_TRUE(Control());
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(back);
    ASSERT_FALSE(back->IsFrontPanel());
    Press(*back, OnTab(*back));
    EXPECT_TRUE(back->IsFrontPanel());
    EXPECT_TRUE(InFront(*web));
    auto* design = dynamic_cast<DesignLayoutObjectBehavior*>(back->GetBehavior().get());
    ASSERT_TRUE(design);
    EXPECT_TRUE(design->IsDragVetoed()) << "bringing a panel forward does not start a move";
    // In layout mode the tab holds the keyboard while its panel is selected.
    for (bool selected : {true, false}) {
        web->Select(selected);
        EXPECT_EQ(back->LabelHasFocus(), selected);
    }
}

// In layout mode the front tab looks checked unless its panel is selected,
// when it shows the look the inspector edits; a tab behind is never checked.
TEST_F(TabViewTest, InLayoutModeTheFrontTabLooksCheckedUnlessItIsSelected) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(front && back && front->IsFrontPanel());
    const struct {
        bool selected;
        OVStyle::State front;
    } cases[] = {{false, OVStyle::kChecked}, {true, OVStyle::kNormal}};
    for (const auto& c : cases) {
        notes->Select(c.selected);
        web->Select(c.selected);
        EXPECT_EQ(front->GetBlockState(), c.front) << c.selected;
        EXPECT_EQ(back->GetBlockState(), OVStyle::kNormal) << c.selected;
    }
}

// In layout mode a popover open from a button on the panel going behind
// closes; one opened from elsewhere stays open.
TEST_F(TabViewTest, APopoverOfAPanelGoingBehindClosesInLayoutMode) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Quarn::OVLayout& layout = *window->GetLayout();
    const CoordRect onNotes = notes->GetBounds();
    const struct {
        const char* where;
        LayoutObject* parent;
        CoordRect bounds;
        bool closes;
    } cases[] = {
        {"on the panel in front", notes, {onNotes.x + 10, onNotes.y + 40, 60, 20}, true},
        {"outside the control", nullptr, {20, 20, 60, 20}, false},
    };
    for (const auto& c : cases) {
        notes->MakePanelActive(layout.GetObjectStore());
        LayoutObject* button = layout.AddObject(LayoutObject::kPopoverButtonObject, c.bounds);
        if (c.parent) button->SetParentKey(c.parent->GetKey());
        LayoutObject* popover = layout.AddObject(LayoutObject::kPopoverObject, {c.bounds.x, 200, 200, 100});
        popover->SetParentKey(button->GetKey());
        layout.GetObjectStore().SetActivePopover(popover->GetKey());
        BuildWindowViews();
        ASSERT_TRUE(Control()) << c.where;
        ASSERT_NE(Layout().GetActivePopoverView(), nullptr) << c.where;
        ASSERT_TRUE(Panel(*notes)->IsFrontPanel()) << c.where;
        Press(*Panel(*web), OnTab(*Panel(*web)));
        ASSERT_TRUE(Panel(*web)->IsFrontPanel()) << c.where;
        EXPECT_EQ(layout.GetObjectStore().GetActivePopover() == nullptr, c.closes) << c.where;
        EXPECT_EQ(Layout().GetActivePopoverView() == nullptr, c.closes) << c.where;
        layout.GetObjectStore().SetActivePopover(Quarn::KUnknown);
    }
}

// A panel whose blocks are not shared has the whole control laid out again
// as its data changes; the objects of a panel coming forward that format by
// conditions look at their data again.
TEST_F(TabViewTest, DataChangesAndComingForwardRefreshWhatDependsOnThem) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(back);
    for (bool unshared : {false, true}) {
        web->SetPanelFlag(TabLayoutObject::Panel::kNoSharedBlockViewsFlag, unshared);
        for (uint64_t message : {LayoutObjectRenderProxyManager::kDataChangedMessage,
                                 LayoutObjectRenderProxyManager::kContentsChangedMessage}) {
            view->LayoutIfNeeded(true);
            ASSERT_FALSE(view->HasViewFlag(LayoutObjectView::kNeedsBlockLayoutFlag));
            back->HandleViewMessage(message);
            EXPECT_EQ(view->HasViewFlag(LayoutObjectView::kNeedsBlockLayoutFlag), unshared) << message;
        }
    }
    web->SetPanelFlag(TabLayoutObject::Panel::kNoSharedBlockViewsFlag, false);

    // The field on "Web": fetched while behind, stale once its panel comes forward.
    LayoutObject* field = nullptr;
    for (LayoutObject* child : window->GetLayout()->GetObjectStore().GetChildren(web->GetKey())) field = child;
    ASSERT_TRUE(field);
    field->SetFlag(LayoutObject::kConditionalFormattingFlag, true);
    LayoutObjectView* fieldView = Find(&Layout(), field->GetKey());
    ASSERT_TRUE(fieldView && fieldView->GetRenderProxy());
    fieldView->GetRenderProxy()->RefetchIfStale();
    ASSERT_FALSE(fieldView->GetRenderProxy()->IsStale());
    back->BringToFront(false);
    EXPECT_TRUE(fieldView->GetRenderProxy()->IsStale());
}

TEST_F(TabViewTest, PanelsCacheKeysSharingAndStretchInsets) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->BuildImageCacheKey().empty());
    view->SetBlockViewSharingEnabled(true);
    EXPECT_TRUE(view->IsBlockViewSharingEnabled());
    web->SetPanelFlag(TabLayoutObject::Panel::kNoSharedBlockViewsFlag, true);
    view->SetBlockViewSharingEnabled(true);
    EXPECT_FALSE(view->IsBlockViewSharingEnabled()) << "one panel stops all of them sharing";
    for (TabPanelLayoutObjectView* panel : view->GetPanelViews()) {
        panel->SetBlockViewSharingEnabled(true);
        EXPECT_FALSE(panel->IsBlockViewSharingEnabled()) << panel->GetLabel().ToUTF8();
    }

    TabImageCacheEntryDelegate delegate(control, view);
    EXPECT_EQ(delegate.GetStyle(), view->GetFrontPanel()->GetObjectStyle()) << "the panel in front's";
    const LayoutObjectImageCacheEntryDelegate& asAnyObject = delegate;
    ASSERT_NE(view->GetFrontPanel()->GetSelfBlockView(), nullptr);
    EXPECT_EQ(asAnyObject.GetOuterBlockView(), view->GetFrontPanel()->GetSelfBlockView())
        << "the panel in front's self block carries the picture's box";
    EXPECT_EQ(delegate.GetState(), view->GetFrontPanel()->GetBlockState());
    const auto insets = delegate.GetStretchInsets();
    EXPECT_EQ(insets.left, 0);
    EXPECT_EQ(insets.right, 0);
    EXPECT_GE(insets.top, double(control->GetTabStripHeight()));
    EXPECT_GT(insets.top, 0);

    // A control without panels: no labels, no front, an empty key.
    LayoutObject* bare = window->GetLayout()->AddObject(LayoutObject::kTabControlObject, {20, 420, 100, 80});
    BuildWindowViews();
    TabLayoutObjectView* empty = ViewOf<TabLayoutObjectView>(*bare);
    ASSERT_TRUE(empty);
    std::vector<IView*> labels;
    EXPECT_EQ(empty->GetTabLabels(labels), -1);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(empty->BuildImageCacheKey().empty());
    EXPECT_EQ(empty->GetFrontPanel(), nullptr);
    auto bareDelegate = empty->CreateImageCacheEntryDelegate();
    ASSERT_TRUE(bareDelegate) << "with no panel in front it answers as for any object";
    EXPECT_EQ(bareDelegate->GetStyle(), empty->GetObjectStyle());
    auto* bareObjectDelegate = dynamic_cast<LayoutObjectImageCacheEntryDelegate*>(bareDelegate.get());
    ASSERT_TRUE(bareObjectDelegate);
    EXPECT_EQ(bareObjectDelegate->GetOuterBlockView(), empty->GetSelfBlockView());
}

// The cached picture stretches up and down only, and only over a fill and a
// top border a stretch keeps.
TEST_F(TabViewTest, ThePictureStretchesOnlyOverAFillThatKeepsItsLook) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabImageCacheEntryDelegate delegate(control, view);
    const CoordRect bounds = view->GetBounds();
    const struct {
        int32_t fillEffect;
        std::optional<OVStyle::Color> background;
        bool stretches;
    } rows[] = {
        {0, std::nullopt, true},
        {0, OVStyle::Color{0.2f, 0.4f, 0.6f, 1}, true},
        {1, OVStyle::Color{0.2f, 0.4f, 0.6f, 1}, true},
        {2, std::nullopt, true},
        {4, std::nullopt, false},
    };
    for (const auto& row : rows) {
        notes->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFillEffect, row.fillEffect);
        if (row.background)
            notes->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, *row.background);
        const StyleConverter converter(bounds, Panel(*notes)->GetObjectStyle(), OVStyle::kSelf, OVStyle::kNormal);
        EXPECT_EQ(delegate.CanStretchBackground(converter), row.stretches) << row.fillEffect;
        EXPECT_EQ(delegate.GetStretchMode(converter), 1);
        EXPECT_FALSE(delegate.HasBorderImageBackground(converter));
    }
}

// A tab's label shows the values of its merge fields in the record shown,
// in its text view and in the tab's width, and follows the record as it
// changes; the control's picture is then no longer shared between records.
TEST_F(TabViewTest, ATabsLabelShowsItsMergeFieldsValuesForTheRecord) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(back && back->GetRenderProxy());
    const Quarn::DBFieldSpec firstName = [&] {
        Quarn::KTSerialKey<9> key;
        const Quarn::DBFieldSpec table(window->GetLayout()->GetTableAliasKey(), Quarn::KTSerialKey<9>());
        EXPECT_TRUE(table.GetFieldCatalog(window->GetFileUser())->GetKeyByName(u"First Name", key));
        return Quarn::DBFieldSpec(table.GetTableAliasKey(), key);
    }();
    const auto shownFirstName = [&] {
        Quarn::DBData value;
        EXPECT_FALSE(window->GetFileUser().GetFieldData(firstName, *window->GetCursor(), value).IsError());
        return value.GetAsText();
    };
    const double plainWidth = back->GetTabWidth();
    EXPECT_EQ(back->GetLabel(), u"Web");

    web->SetText(u"Web of <<First Name>>");
    ASSERT_TRUE(web->HasTextFlag(LayoutObject::kMergeFieldsTextFlag));
    EXPECT_FALSE(control->IsAllPanelTextConstant(window->GetLayout()->GetObjectStore()));
    const auto refresh = [&] {
        window->GetRenderProxyManager()->RefreshAllObjectData();
        back->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
        view->LayoutIfNeeded(true);
    };
    refresh();
    const Quarn::unistring first = shownFirstName();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(back->GetLabel(), u"Web of " + first);
    auto* text = dynamic_cast<TextView*>(back->GetLabelTextView());
    ASSERT_TRUE(text && text->GetTextObjectProvider());
    XText* shownText = text->GetTextObjectProvider()->AcquireTextObject();
    ASSERT_TRUE(shownText);
    EXPECT_EQ(shownText->GetCharacters(), back->GetLabel()) << "the tab shows the merged text";
    EXPECT_GT(back->GetTabWidth(), plainWidth) << "and is as wide as it";

    // Another record, another name.
    const uint64_t shown = window->GetCursor()->GetRowOffset();
    ASSERT_FALSE(window->GetCursor()->Get(shown == 1 ? 2 : 1).IsError());
    refresh();
    ASSERT_NE(shownFirstName(), first);
    EXPECT_EQ(back->GetLabel(), u"Web of " + shownFirstName());
}

// The tab's text is shown by its label's text view; drawn with the default
// appearance, it stands 2 taller than the label and is not cut off by it.
TEST_F(TabViewTest, TheDefaultAppearanceGivesTheTabsTextRoomBelow) {
    for (int32_t defaultAppearance : {0, 1}) {
        notes->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kUseDefaultAppearance,
                                  defaultAppearance);
        window->GetRenderProxyManager()->InvalidateObjectAppearance(notes->GetKey());
        TabLayoutObjectView* view = Control();
        ASSERT_TRUE(view);
        TabPanelLayoutObjectView* panel = Panel(*notes);
        ASSERT_TRUE(panel && panel->GetLabelView());
        IView* label = panel->GetLabelView();
        IView* text = panel->GetLabelTextView();
        ASSERT_TRUE(text) << defaultAppearance;
        CSSBlockView* textBlock = panel->GetTextBlock();
        ASSERT_TRUE(textBlock);
        EXPECT_EQ(label->GetFrame(),
                  textBlock->GetBoundingRectOfRectInTermsOfView(textBlock->GetBounds(), panel->GetSelfBlockView()))
            << "over the tab's text box";
        EXPECT_EQ(text->GetFrame().height, label->GetBounds().height + 2 * defaultAppearance) << defaultAppearance;
        EXPECT_EQ(label->GetDisplayRect().Bottom(), text->GetFrame().Bottom()) << defaultAppearance;
        // New record data gives the text view its text afresh.
        panel->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
        EXPECT_NE(static_cast<TextView*>(text)->GetTextObjectProvider(), nullptr);
    }
}

// A panel stands for its control: shown and hidden with it, drawn over its
// tab as well, and sized with it.
TEST_F(TabViewTest, APanelFollowsItsControl) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(back);
    const CoordRect tab = back->GetTabRect();
    ASSERT_FALSE(tab.IsEmpty());
    EXPECT_EQ(back->GetDisplayRect().Union(tab), back->GetDisplayRect());
    EXPECT_EQ(back->GetTabLabelOffset(), (CoordPoint{0, 0})) << "the label ends where the tab's box does";

    back->SetVisibleAndRedisplay(false);
    EXPECT_FALSE(view->IsVisible());
    back->SetVisibleAndRedisplay(true);
    EXPECT_TRUE(view->IsVisible());

    // The panels' objects are resized with the control's; its view tells theirs.
    CoordRect grown = control->GetBounds();
    grown.width += 40;
    grown.height += 20;
    for (LayoutObject* object : {static_cast<LayoutObject*>(control), static_cast<LayoutObject*>(notes),
                                 static_cast<LayoutObject*>(web)})
        object->SetBounds(grown);
    view->OnObjectBoundsChanged();
    for (TabPanelLayoutObjectView* panel : view->GetPanelViews()) {
        EXPECT_EQ(panel->GetBounds().width, grown.width) << panel->GetLabel().ToUTF8();
        EXPECT_EQ(panel->GetBounds().height, grown.height) << panel->GetLabel().ToUTF8();
    }
}

// What the cached picture must keep whole beyond the outline: the body's own
// boxes' borders, and what the control casts.
TEST_F(TabViewTest, StretchInsetsKeepTheBodysBordersAndTheControlsShadowWhole) {
    using Px = OVStyle::Length;
    const auto set = [&](LayoutObject& object, OVStyle::Component component, OVStyle::Property property,
                         OVStyle::Value value) {
        object.EditOwnStyle().Set(component, OVStyle::kNormal, property, std::move(value));
        window->GetRenderProxyManager()->InvalidateObjectAppearance(object.GetKey());
    };
    for (LayoutObject* panel : {static_cast<LayoutObject*>(notes), static_cast<LayoutObject*>(web)})
        for (auto component : {OVStyle::kPanel, OVStyle::kPanelInnerBorder})
            for (auto property : {OVStyle::kBorderTopWidth, OVStyle::kBorderBottomWidth})
                set(*panel, component, property, Px::Pixels(0));
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    const auto insets = [&]() {
        Control();
        return TabImageCacheEntryDelegate(control, view).GetStretchInsets();
    };
    const auto base = insets();
    const OVStyle::Shadow below{OVStyle::kShadowOn, false, {0, 0, 0, 1}, Px::Pixels(0), Px::Pixels(4),
                                Px::Pixels(0), Px::Pixels(0)};
    const struct {
        const char* what;
        std::function<void()> change;
        double top, bottom; // grown by, from the start, over the rows so far
    } rows[] = {
        {"the body's borders",
         [&] {
             set(*notes, OVStyle::kPanel, OVStyle::kBorderTopWidth, Px::Pixels(3));
             set(*notes, OVStyle::kPanel, OVStyle::kBorderTopStyle, int32_t(OVStyle::kBorderSolid));
             set(*notes, OVStyle::kPanel, OVStyle::kBorderBottomWidth, Px::Pixels(2));
         },
         3, 2},
        {"the inner border's, though of no style",
         [&] { set(*notes, OVStyle::kPanelInnerBorder, OVStyle::kBorderTopWidth, Px::Pixels(4)); }, 7, 2},
        {"a panel behind changes nothing",
         [&] { set(*web, OVStyle::kPanel, OVStyle::kBorderTopWidth, Px::Pixels(9)); }, 7, 2},
        {"a shadow cast 4 below the control",
         [&] { set(*control, OVStyle::kSelf, OVStyle::kBoxShadow, std::vector{below}); }, 7, 6},
    };
    for (const auto& row : rows) {
        row.change();
        const auto now = insets();
        EXPECT_EQ(now.top, base.top + row.top) << row.what;
        EXPECT_EQ(now.bottom, base.bottom + row.bottom) << row.what;
        EXPECT_EQ(now.left, 0) << row.what;
        EXPECT_EQ(now.right, 0) << row.what;
    }
}

} // namespace


// A block placed by its six lengths inside its parent's content box: auto
// lengths take what the others leave.
TEST(BasicBlockPositionSource, PlacesABlockByItsLengths) {
    const auto abs = [](double v) { return BoxLength::Absolute(v); };
    const BoxLength none = BoxLength::Auto();
    const struct {
        const char* what;
        BoxLength left, top, right, bottom, width, height;
        CoordRect want;
    } cases[] = {
        {"left, top and size", abs(30), abs(0), none, none, abs(60), abs(23), {40, 5, 60, 23}},
        {"pinned on every side", abs(0), abs(24), abs(0), abs(0), none, none, {10, 29, 200, 56}},
        {"from the right", none, none, abs(10), abs(5), abs(50), abs(20), {150, 60, 50, 20}},
        {"a percentage of the box", BoxLength::Percent(50), abs(0), none, none, BoxLength::Percent(25), abs(10),
         {110, 5, 50, 10}},
        {"nothing left over", abs(150), abs(0), abs(150), abs(0), none, none, {160, 5, 0, 80}},
    };
    for (const auto& c : cases) {
        BasicBlockPositionSource source;
        source.left = c.left, source.top = c.top, source.right = c.right, source.bottom = c.bottom;
        source.width = c.width, source.height = c.height;
        EXPECT_EQ(PlaceBySource(source, {10, 5, 200, 80}), c.want) << c.what;
    }
}

// The control's contents box and its strip, and each panel's tab with its
// text and its body with its contents, are boxes of their own components,
// laid out where the tabs are.
TEST_F(TabViewTest, TheTabsAndBodiesAreBoxesOfTheirOwnComponents) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    const double strip = double(control->GetTabStripHeight());
    CSSBlockView* header = view->GetTabHeaderBlock();
    CSSBlockView* contents = view->GetContentsBlock();
    ASSERT_TRUE(header && contents);
    EXPECT_EQ(header->GetComponent(), Quarn::OVStyle::kTabHeader);
    EXPECT_EQ(view->GetChildren().front(), header) << "behind everything in the control";
    EXPECT_EQ(header->GetFrame(), (CoordRect{0, 0, view->GetBounds().width, strip}));
    EXPECT_EQ(contents->GetComponent(), OVStyle::kContents);
    EXPECT_EQ(contents->GetParent(), view->GetInnerBlockView());

    for (TabPanelLayoutObjectView* panel : view->GetPanelViews()) {
        const std::string name = panel->GetLabel().ToUTF8();
        CSSBlockView* self = panel->GetSelfBlockView();
        ASSERT_TRUE(dynamic_cast<TabPanelBlockView*>(self)) << name;
        EXPECT_TRUE(dynamic_cast<TabPanelInnerBorderBlockView*>(panel->GetInnerBlockView()))
            << name << ": the self block's shape draws the inner border";
        const struct {
            CSSBlockView* block;
            Quarn::OVStyle::Component component;
            CSSBlockView* parent;
        } blocks[] = {
            {panel->GetTabBlock(), Quarn::OVStyle::kTab, self},
            {panel->GetTabInnerBorderBlock(), OVStyle::kTabInnerBorder, panel->GetTabBlock()},
            {panel->GetTextBlock(), OVStyle::kText, panel->GetTabInnerBorderBlock()},
            {panel->GetPanelBlock(), OVStyle::kPanel, self},
            {panel->GetPanelInnerBorderBlock(), OVStyle::kPanelInnerBorder, panel->GetPanelBlock()},
            {panel->GetContentsBlock(), OVStyle::kContents, panel->GetPanelInnerBorderBlock()},
        };
        for (const auto& b : blocks) {
            ASSERT_TRUE(b.block) << name << " " << b.component;
            EXPECT_EQ(b.block->GetComponent(), b.component) << name;
            EXPECT_EQ(b.block->GetParent(), b.parent) << name << " " << b.component;
        }
        EXPECT_TRUE(dynamic_cast<TabBlockView*>(panel->GetTabBlock())) << name;

        // The tab stands at its place inside the self block's borders; the
        // text fills it and the label lies over the text.
        const double left = double(self->GetBorderLeft() + self->GetPaddingLeft()),
                     right = double(self->GetBorderRight() + self->GetPaddingRight()),
                     top = double(self->GetBorderTop() + self->GetPaddingTop());
        EXPECT_GT(left, 0) << name << ": the sample's panels have a border";
        const CoordRect tab{left + double(panel->GetTabLeft()), top, double(panel->GetTabWidth()) - left - right,
                            strip - top};
        EXPECT_EQ(panel->GetTabBlock()->GetFrame(), tab) << name;
        CSSBlockView* text = panel->GetTextBlock();
        const CoordRect textRect = text->GetBoundingRectOfRectInTermsOfView(text->GetBounds(), self);
        EXPECT_EQ(textRect, tab) << name;
        EXPECT_EQ(panel->GetLabelView()->GetFrame(), textRect) << name;
        EXPECT_TRUE(panel->GetDisplayRect().Contains(tab.Origin())) << name;

        // The body fills the control below the strip and shows only in front.
        const CoordRect body = panel->GetPanelBlock()->GetFrame();
        EXPECT_EQ(double(body.y), top + strip) << name;
        EXPECT_EQ(double(body.Bottom()), double(panel->GetBounds().height) - top) << name;
        EXPECT_EQ(panel->GetPanelBlock()->IsVisible(), panel->IsFrontPanel()) << name;
    }
    // Coming forward shows the body's box with the objects.
    TabPanelLayoutObjectView* web_ = Panel(*web);
    web_->BringToFront(false);
    EXPECT_TRUE(web_->GetPanelBlock()->IsVisible());
    EXPECT_FALSE(Panel(*notes)->GetPanelBlock()->IsVisible());
}

// With sharing on, the first view of a panel stores its eight boxes; the
// next takes them all as they stand.
TEST_F(TabViewTest, SharedViewsOfAPanelTakeEveryBoxFromTheFirst) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    view->SetBlockViewSharingEnabled(true);
    ASSERT_TRUE(view->IsBlockViewSharingEnabled());
    TabPanelLayoutObjectView* panel = Panel(*web);
    const auto make = [&]() {
        auto* made = new TabPanelLayoutObjectView(*window, panel->GetLayoutObjectKey(), panel->GetRecordKey(), 1);
        Layout().AddChild(made);
        made->Release();
        made->SetTabControlView(view);
        made->SetBlockViewSharingEnabled(true);
        made->BuildSubviews();
        return made;
    };
    TabPanelLayoutObjectView* first = make();
    ASSERT_TRUE(first->IsBlockViewSharingEnabled());
    TabPanelLayoutObjectView* second = make();
    LayoutView::SharedBlockViewEntry* entry =
        Layout().FindSharedBlockViewEntry(panel->GetLayoutObjectKey(), 1);
    ASSERT_TRUE(entry);
    const struct {
        Quarn::OVStyle::Component component;
        std::function<CSSBlockView*(TabPanelLayoutObjectView&)> block;
    } slots[] = {
        {OVStyle::kSelf, [](auto& v) { return v.GetSelfBlockView(); }},
        {OVStyle::kInnerBorder, [](auto& v) { return v.GetInnerBlockView(); }},
        {Quarn::OVStyle::kTab, [](auto& v) { return v.GetTabBlock(); }},
        {OVStyle::kTabInnerBorder, [](auto& v) { return v.GetTabInnerBorderBlock(); }},
        {OVStyle::kText, [](auto& v) { return v.GetTextBlock(); }},
        {OVStyle::kPanel, [](auto& v) { return v.GetPanelBlock(); }},
        {OVStyle::kPanelInnerBorder, [](auto& v) { return v.GetPanelInnerBorderBlock(); }},
        {OVStyle::kContents, [](auto& v) { return v.GetContentsBlock(); }},
    };
    for (const auto& slot : slots) {
        CSSBlockView* stored = slot.block(*first);
        ASSERT_TRUE(stored) << slot.component;
        EXPECT_EQ(entry->GetView(slot.component), stored) << slot.component;
        EXPECT_EQ(slot.block(*second), stored) << slot.component;
        EXPECT_EQ(stored->GetBlockHost(), second) << slot.component << ": lent to the view that took it";
    }
    for (TabPanelLayoutObjectView* made : {first, second}) made->RemoveFromParent();
    Layout().ClearSharedBlockViews();
}

TEST_F(TabViewTest, AssistiveToolsSeeTheControlAndItsTabs) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    const std::string control = "Tab Control: " + std::to_string(view->ID());
    EXPECT_EQ(view->Automation_GetViewType(), 3);
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Tab Control");
    EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(), control);
    const std::string frontTab = "Tab Panel: " + std::to_string(front->GetLabelView()->ID());
    EXPECT_EQ(front->Automation_GetAutomationIdentificationAsUTF8String(), frontTab);
    EXPECT_EQ(front->Automation_GetAutomationDescriptionAsUTF8String(), frontTab) << "no accessibility title";
    EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), control + " selected: " + frontTab);
    EXPECT_EQ(view->Automation_GetSelectedView(), front);
    EXPECT_TRUE(view->Automation_IsSelectionRequired());
    std::vector<IView*> labels;
    EXPECT_EQ(view->Automation_GetTabLabels(labels), 0);
    EXPECT_EQ(labels, (std::vector<IView*>{front->GetLabelView(), back->GetLabelView()}));
    EXPECT_TRUE(front->Automation_IsSelected());
    EXPECT_FALSE(back->Automation_IsSelected());
    EXPECT_EQ(back->Automation_GetParentViewByType(), view);
    EXPECT_EQ(back->Automation_GetSelectionContainer(), view);
    EXPECT_EQ(view->Automation_GetSelection(), (std::vector<IView*>{front}));
    EXPECT_FALSE(view->Automation_CanSelectMultiple());
    EXPECT_EQ(back->Automation_GetLocalisedHelpTextAsUTF8String(), "");

    // Selecting a tab behind goes, in browse mode, through the active object.
    EXPECT_TRUE(back->Automation_Select());
    Viewkit::DeliverPostedMessages();
    EXPECT_TRUE(InFront(*web));
    EXPECT_EQ(Control()->GetFrontPanel(), back);
    EXPECT_TRUE(back->Automation_IsSelected());
    // Focusing the other one goes to the control first, then selects it.
    front->Automation_SetFocus();
    Viewkit::DeliverPostedMessages();
    ASSERT_TRUE(window->GetActiveObject());
    EXPECT_EQ(window->GetActiveObject()->GetSelectedPanelKey(), notes->GetKey()) << "reported for the new panel";
    EXPECT_TRUE(InFront(*notes));
    EXPECT_EQ(Control()->GetFrontPanel(), front);
}

// Assistive tools hear the control's selection change whenever another panel
// comes forward or the panels are set up afresh, and a panel take the focus
// as it comes forward or restyles holding the keyboard.
TEST_F(TabViewTest, AssistiveToolsHearThePanelsComeForward) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    using Heard = std::vector<std::pair<ViewID, int32_t>>;
    struct : IAutomationEventListener {
        Heard events;
        void OnAutomationEvent(IView& target, int32_t event) override { events.emplace_back(target.ID(), event); }
    } heard;
    constexpr int32_t kSelection = UIAutomationProxyForIView::kSelectionChangedEvent;
    constexpr int32_t kFocus = UIAutomationProxyForIView::kFocusChangedEvent;
    UIAutomationProxyForIView::SetEventListener(&heard);
    back->BringToFront(false);
    EXPECT_EQ(heard.events, (Heard{{view->ID(), kSelection}, {back->ID(), kFocus}}));
    heard.events.clear();
    back->BringToFront(false);
    front->Restyle();
    back->Restyle();
    EXPECT_EQ(heard.events, Heard{}) << "the front panel again, and restyles without the keyboard";

    view->MarkContentObjectViewsBuilt();
    EXPECT_EQ(heard.events, (Heard{{view->ID(), kSelection}, {view->ID(), kSelection}, {back->ID(), kFocus}}));
    EXPECT_EQ(view->GetFrontPanel(), back);
    UIAutomationProxyForIView::SetEventListener(nullptr);

    // In layout mode a selected panel's tab holds the keyboard.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    ASSERT_TRUE(Control());
    back = Panel(*web);
    ASSERT_TRUE(back && back->IsFrontPanel());
    web->Select(true);
    ASSERT_TRUE(back->LabelHasFocus());
    UIAutomationProxyForIView::SetEventListener(&heard);
    heard.events.clear();
    back->Restyle();
    UIAutomationProxyForIView::SetEventListener(nullptr);
    EXPECT_EQ(heard.events, (Heard{{back->ID(), kFocus}}));
}

// A tab that restyles holding the keyboard comes forward over its
// neighbours with its shadow right beneath it; the panel in front stays
// over both.
TEST_F(TabViewTest, ATabHoldingTheKeyboardComesForwardWithItsShadow) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* front = Panel(*notes);
    TabPanelLayoutObjectView* back = Panel(*web);
    ASSERT_TRUE(front && back && front->IsFrontPanel() && !back->IsFrontPanel());
    auto* shadow = new CVBasic;
    back->PlaceShadowView(shadow, back->GetSelfBlockView());
    shadow->Release();
    ASSERT_EQ(shadow->GetParent(), view) << "placed beneath the panel";
    view->SendChildViewToBack(shadow);
    web->Select(true);
    ASSERT_TRUE(back->LabelHasFocus());

    back->Restyle();
    const std::vector<IView*>& order = view->GetChildren();
    const auto at = [&](IView* child) { return std::find(order.begin(), order.end(), child) - order.begin(); };
    EXPECT_EQ(at(shadow) + 1, at(back));
    EXPECT_GT(at(front), at(back));
}

// The box that carries the fill is shaded in its normal state when drawn with
// the default appearance: its left border colour 30 % toward white.
TEST_F(TabViewTest, TheFillCarryingBoxIsShadedInItsNormalState) {
    TabLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    TabPanelLayoutObjectView* panel = Panel(*notes);
    // The sample's panels: default appearance, border #8AA4C8.
    const auto lightened = [](double c) { return float((c / 255 - 1) * 0.7 + 1); };
    const struct {
        const char* what;
        int32_t fillEffect;
        Quarn::OVStyle::Component component;
        Quarn::OVStyle::State state;
        bool shaded;
    } cases[] = {
        {"the self box carries the fill", 0, OVStyle::kSelf, OVStyle::kNormal, true},
        {"not in another state", 0, OVStyle::kSelf, OVStyle::kChecked, false},
        {"the inner border does not carry it", 0, OVStyle::kInnerBorder, OVStyle::kNormal, false},
        {"under fill effect 2 the inner border does", 2, OVStyle::kInnerBorder, OVStyle::kNormal, true},
        {"and the self box does not", 2, OVStyle::kSelf, OVStyle::kNormal, false},
    };
    for (const auto& c : cases) {
        Quarn::OVStyle& own = notes->EditOwnStyle();
        own.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFillEffect, c.fillEffect);
        own.Set(OVStyle::kInnerBorder, OVStyle::kNormal, OVStyle::kUseDefaultAppearance, 1);
        own.Set(OVStyle::kInnerBorder, OVStyle::kNormal, OVStyle::kBorderLeftColor,
                Quarn::OVStyle::Color{0x8A / 255.0f, 0xA4 / 255.0f, 0xC8 / 255.0f, 1.0f});
        own.Set(OVStyle::kInnerBorder, OVStyle::kNormal, OVStyle::kBorderLeftStyle, OVStyle::kBorderSolid);
        own.Set(OVStyle::kInnerBorder, OVStyle::kNormal, OVStyle::kBorderLeftWidth, Quarn::OVStyle::Length::Pixels(1));
        window->GetRenderProxyManager()->InvalidateObjectAppearance(notes->GetKey());
        EXPECT_EQ(panel->HasTintColor(c.component, c.state), c.shaded) << c.what;
        if (!c.shaded) continue;
        const igColor tint = panel->GetTintColor(c.component, c.state);
        EXPECT_NEAR(tint.red, lightened(0x8A), 0.01) << c.what;
        EXPECT_NEAR(tint.blue, lightened(0xC8), 0.01) << c.what;
    }
}

// A print pass builds the objects of a panel in front never built, and only
// for a control that prints.
TEST_F(TabViewTest, PrintingBuildsThePanelInFrontOnlyForAPrintingControl) {
    const struct {
        const char* what;
        bool nonPrinting;
        bool built;
    } cases[] = {{"non-printing", true, false}, {"printing", false, true}};
    for (const auto& c : cases) {
        control->SetFlag(TabLayoutObjectView::kNonPrintingFlag, c.nonPrinting);
        BuildWindowViews();
        TabLayoutObjectView* view = ViewOf<TabLayoutObjectView>(*control);
        ASSERT_TRUE(view) << c.what;
        TabPanelLayoutObjectView* front = view->GetFrontPanel();
        ASSERT_TRUE(front) << c.what;
        // As if the panel had come in front without its objects built.
        front->SetViewFlag(LayoutObjectView::kContentsBuiltFlag, false);
        view->AdjustForPageBreak(0);
        EXPECT_EQ(front->HasViewFlag(LayoutObjectView::kContentsBuiltFlag), c.built) << c.what;
    }
}
