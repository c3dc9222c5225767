// External objects: when a web viewer or a chart reloads, the parity rule of
// interactive containers in styled lists, what a chart draws from the found
// set, the clicks the behaviour takes, the chart's focus ring, and what
// assistive tools are told.
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "layout/render/LayoutViewController.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVFileUser.h"
#include "layout/window/DSActiveObjectBase.h"
#include "entry/ContextMenuHooks.h"
#include "layout/objects/ChartSeries.h"
#include "layout/objects/ExternalChildView.h"
#include "layout/objects/ProExternalLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "web/ELOManager.h"

#include <gtest/gtest.h>

#include <numeric>

using Manager = LayoutObjectRenderProxyManager;
using Quarn::ExternalLayoutObject;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Chart = ExternalLayoutObject::Chart;

namespace {

/// A child that notes each update it was given and whether it reloaded.
class NotingChild : public ExternalChildView {
public:
    std::vector<bool> updates;
    void Update(bool reload) override { updates.push_back(reload); }
};

class NotingExternalView : public ProExternalLayoutObjectView {
public:
    using ProExternalLayoutObjectView::ProExternalLayoutObjectView;
    NotingChild* Child() const { return dynamic_cast<NotingChild*>(GetChild()); }

protected:
    ExternalChildView* CreateChildView() override { return new NotingChild; }
};

class ExternalViewTest : public ObjectViewFixture {
protected:
    ExternalLayoutObject& AddExternal(Quarn::QuadChar type, const Chart& chart = {}) {
        auto* object = dynamic_cast<ExternalLayoutObject*>(
            window->GetLayout()->AddObject(LayoutObject::kExternalObject, {20, 100, 300, 200}));
        EXPECT_NE(object, nullptr);
        object->SetExternalType(type);
        object->SetExternalFlag(ExternalLayoutObject::kInteractiveFlag, true);
        object->SetChart(chart);
        return *object;
    }
    template <class View = ProExternalLayoutObjectView>
    View* Show(const LayoutObject& object, Quarn::KTSerialKey<9> record = {}) {
        auto* view = new View(*window, object.GetKey(), record, 1);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(std::make_shared<ExternalBrowseLayoutObjectBehavior>(view, window, &object, 1),
                               nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        return view;
    }
    static ViewEvent Press(int button, Quarn::CoordPoint at = {10, 10}) {
        ViewEvent click{ViewEvent::Kind::MouseDown};
        click.button = button;
        click.location = at;
        click.clickCount = 1;
        return click;
    }
};

// A web viewer loads on its first refresh and not on the next; a data or
// contents change reloads it; a chart reloads on every refresh message; a
// deferred layout refreshes only when layout was pending; a posted message
// never refreshes; other messages leave the component alone.
TEST_F(ExternalViewTest, TheComponentReloadsAsItsKindAndTheMessageSay) {
    enum Expect { kNone, kKeep, kReload };
    struct Step {
        uint64_t message;
        bool posted;
        Expect webViewer;
        Expect chart;
    };
    const Step steps[] = {
        {Manager::kRestyleMessage, true, kNone, kNone},
        {Manager::kRestyleMessage, false, kReload, kReload},
        {Manager::kRestyleMessage, false, kKeep, kReload},
        {Manager::kDataChangedMessage, false, kReload, kReload},
        {Manager::kDeferredContentMessage, false, kNone, kNone},
        {Manager::kContentsChangedMessage, false, kReload, kReload},
        {Manager::kContentsChangedMessage, true, kNone, kNone},
        {Manager::kRedisplayMessage, false, kNone, kNone},
        {Manager::kFieldRedisplayMessage, false, kNone, kNone},
    };
    for (Quarn::QuadChar type : {ExternalLayoutObject::kWebViewerType, ExternalLayoutObject::kChartType}) {
        const bool chart = type == ExternalLayoutObject::kChartType;
        NotingExternalView* view = Show<NotingExternalView>(AddExternal(type), window->GetCursor()->GetRowKey());
        ASSERT_NE(view->Child(), nullptr);
        EXPECT_EQ(view->GetExternalKind(), chart ? ExternalLayoutObjectView::kChartKind
                                                 : ExternalLayoutObjectView::kWebViewerKind);
        for (const Step& step : steps) {
            const std::string at = std::string(chart ? "chart " : "web viewer ") + std::to_string(step.message) +
                                   (step.posted ? " posted" : "");
            view->Child()->updates.clear();
            if (step.posted) {
                IView::PostMessage(view->ID(), nullptr, step.message, 0);
                Viewkit::DeliverPostedMessages();
            } else {
                IView::SendMessage(view->ID(), nullptr, step.message, 0);
            }
            const Expect expected = chart ? step.chart : step.webViewer;
            if (expected == kNone) {
                EXPECT_TRUE(view->Child()->updates.empty()) << at;
            } else {
                ASSERT_EQ(view->Child()->updates.size(), 1u) << at;
                EXPECT_EQ(view->Child()->updates[0], expected == kReload) << at;
            }
        }
        // Whatever reloaded marked the record's instance in use, until the view leaves.
        const uint64_t record = window->GetCursor()->GetRowKey().GetValue();
        EXPECT_EQ(view->GetShownRecordID(), record);
        // The view goes with its parent's hold on it: its key is read first.
        const auto objectKey = view->GetObjectKey().GetValue();
        EXPECT_TRUE(ELOManager::IsRowInUse(window, objectKey, record));
        view->RemoveFromParent();
        EXPECT_FALSE(ELOManager::IsRowInUse(window, objectKey, record));
    }
}

// An interactive container in a list whose body alternates row styles
// reloads on a visibility message when its row's parity differs from the
// last reload's, and on a new frame always; without the styling, or in
// form view, its rows never reload it by this rule.
TEST_F(ExternalViewTest, AnInteractiveContainerReloadsWhenItsRowsParityChanges) {
    LayoutObject* photo = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"Photo")
            photo = object.get();
    ASSERT_NE(photo, nullptr);
    dynamic_cast<Quarn::FieldLayoutObject&>(*photo).SetFieldFlags(
        Quarn::FieldLayoutObject::kInteractiveContainerFlag);
    Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    Quarn::LayoutPart* part = parts.GetPart(window->GetLayout()->FindPart(*photo));
    ASSERT_NE(part, nullptr);
    part->SetOptions(uint16_t(part->GetOptions() | Quarn::LayoutPart::kAltStylingOption));
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());

    // Two rows' parts views, one of an odd record and one of an even record.
    const Quarn::DBRowSet& found = *window->GetRowSet();
    PartsView* odd = nullptr;
    PartsView* even = nullptr;
    for (uint64_t offset = 1; offset <= found.GetRowCount() && !(odd && even); ++offset) {
        PartsView*& slot = found.GetRowKey(offset).GetValue() % 2 ? odd : even;
        if (!slot) slot = new PartsView(*window, nullptr, new RowContext{found.GetRowKey(offset), offset});
    }
    ASSERT_TRUE(odd && even);
    struct Releaser {
        PartsView* a;
        PartsView* b;
        ~Releaser() {
            a->Release();
            b->Release();
        }
    } releaser{odd, even};

    NotingExternalView* view = Show<NotingExternalView>(*photo);
    ASSERT_TRUE(view->IsInteractiveContainerObject());
    const auto updatesAfter = [&](PartsView* row, uint64_t message) {
        view->SetBuildContext(0, false, row, nullptr);
        view->Child()->updates.clear();
        view->RefreshForRowParity(message == Manager::kNewFrameMessage);
        return view->Child()->updates.size();
    };
    EXPECT_EQ(updatesAfter(odd, Manager::kVisibilityMessage), 0u) << "odd, as the flag starts";
    EXPECT_EQ(updatesAfter(even, Manager::kVisibilityMessage), 1u);
    EXPECT_EQ(updatesAfter(even, Manager::kVisibilityMessage), 0u) << "unchanged parity";
    EXPECT_EQ(updatesAfter(even, Manager::kNewFrameMessage), 1u) << "a new frame always";
    EXPECT_EQ(updatesAfter(odd, Manager::kVisibilityMessage), 1u);

    part->SetOptions(uint16_t(part->GetOptions() & ~Quarn::LayoutPart::kAltStylingOption));
    EXPECT_EQ(updatesAfter(even, Manager::kNewFrameMessage), 0u) << "no alternate styling";
    part->SetOptions(uint16_t(part->GetOptions() | Quarn::LayoutPart::kAltStylingOption));
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kFormView).IsError());
    EXPECT_EQ(updatesAfter(even, Manager::kNewFrameMessage), 0u) << "form view";
}

// A chart's points over the found set: per category, counted or summed, in
// text order; past what the width shows the largest stay and the rest are
// added up under "Other"; without a category, records share points past
// the width, even over a found set of 100,000 records; a calculation that
// fails gives its error and no points.
TEST_F(ExternalViewTest, AChartTakesNoMorePointsThanItsWidthShows) {
    const Quarn::DBRowSet* found = window->GetRowSet();
    ASSERT_NE(found, nullptr);
    const uint64_t records = found->GetRowCount();
    ASSERT_GT(records, 5u);
    const auto total = [](const ChartSeries& series) {
        return std::accumulate(series.points.begin(), series.points.end(), 0.0,
                               [](double sum, const ChartPoint& p) { return sum + p.value; });
    };

    const ChartSeries cities = ChartData::Build(*window, found, {Chart::kBar, u"", u"City", u""}, 1000);
    ASSERT_FALSE(cities.error.IsError());
    EXPECT_EQ(cities.records, records);
    EXPECT_DOUBLE_EQ(total(cities), double(records));
    ASSERT_GT(cities.points.size(), 3u);
    for (size_t i = 1; i < cities.points.size(); ++i) EXPECT_LT(cities.points[i - 1].label, cities.points[i].label);
    EXPECT_FALSE(cities.folded);

    const ChartSeries three = ChartData::Build(*window, found, {Chart::kPie, u"", u"City", u""}, 3);
    ASSERT_EQ(three.points.size(), 3u);
    EXPECT_TRUE(three.folded);
    EXPECT_EQ(three.points[2].label, u"Other");
    EXPECT_DOUBLE_EQ(total(three), double(records));
    std::vector<double> sizes;
    for (const ChartPoint& p : cities.points) sizes.push_back(p.value);
    std::sort(sizes.rbegin(), sizes.rend());
    EXPECT_DOUBLE_EQ(std::max(three.points[0].value, three.points[1].value), sizes[0]);
    EXPECT_DOUBLE_EQ(std::min(three.points[0].value, three.points[1].value), sizes[1]);

    const ChartSeries orders = ChartData::Build(*window, found, {Chart::kBar, u"", u"City", u"Orders"}, 1000);
    ASSERT_FALSE(orders.error.IsError());
    EXPECT_EQ(orders.points.size(), cities.points.size());
    EXPECT_GT(total(orders), total(cities));

    // One point per record in found-set order; past the width, runs of records share one.
    const ChartSeries each = ChartData::Build(*window, found, {Chart::kLine, u"", u"", u""}, 1000);
    EXPECT_EQ(each.points.size(), records);
    const Quarn::DBRowSet large(found->GetTableAliasKey(), found->GetTableKey(), 100000, {});
    const size_t most = ChartData::MaxPoints(Chart::kLine, 300);
    EXPECT_EQ(most, 150u);
    const ChartSeries shared = ChartData::Build(*window, &large, {Chart::kLine, u"", u"", u"2"}, most);
    ASSERT_FALSE(shared.error.IsError());
    EXPECT_EQ(shared.points.size(), most);
    EXPECT_EQ(shared.records, 100000u);
    EXPECT_TRUE(shared.folded);
    for (const ChartPoint& p : shared.points) EXPECT_DOUBLE_EQ(p.value, 2);
    EXPECT_EQ(shared.points.front().label, u"1\u2013666");
    EXPECT_EQ(shared.points.back().label, u"99334\u2013100000");

    for (const Chart& faulty : {Chart{Chart::kBar, u"", u"City &", u""}, Chart{Chart::kBar, u"", u"City", u"(("}}) {
        const ChartSeries failed = ChartData::Build(*window, found, faulty, 1000);
        EXPECT_TRUE(failed.error.IsError()) << faulty.categoryCalc.ToUTF8() << faulty.valueCalc.ToUTF8();
        EXPECT_TRUE(failed.points.empty());
    }
    for (const auto& [kind, width, points] : {std::tuple{Chart::kBar, 300.0, size_t(50)},
                                              {Chart::kPie, 300.0, size_t(24)},
                                              {Chart::kPie, 60.0, size_t(10)},
                                              {Chart::kBar, 0.0, size_t(1)}})
        EXPECT_EQ(ChartData::MaxPoints(kind, width), points) << int(kind) << " " << width;
}

// The chart view draws its points, and in their place the error of data
// that failed: the error's pixels are text, not bars.
TEST_F(ExternalViewTest, AChartDrawsItsDataOrItsError) {
    const auto render = [&](const Chart& chart) {
        ProExternalLayoutObjectView* view = Show(AddExternal(ExternalLayoutObject::kChartType, chart));
        IView::SendMessage(view->ID(), nullptr, Manager::kRestyleMessage, 0);
        auto* child = dynamic_cast<ChartView*>(view->GetChild());
        EXPECT_NE(child, nullptr);
        RasterGraphics graphics(300, 200);
        if (child) child->DrawView(graphics, child->GetBounds());
        int32_t bar = 0;
        const igColor barColor = ChartView::PointColor(0);
        const IImage* image = graphics.GetImage();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const uint32_t p = image->GetPixel(x, y);
                const auto near = [](uint32_t channel, float value) { return std::abs(int(channel) - int(value * 255)) < 5; };
                bar += (p >> 24) == 255 && near((p >> 16) & 255, barColor.red) && near((p >> 8) & 255, barColor.green) &&
                       near(p & 255, barColor.blue);
            }
        return std::pair{child ? child->GetSeries() : ChartSeries{}, bar};
    };
    const auto [good, goodBars] = render({Chart::kBar, u"Contacts per city", u"City", u""});
    EXPECT_FALSE(good.error.IsError());
    EXPECT_FALSE(good.points.empty());
    EXPECT_GT(goodBars, 500);
    const auto [bad, badBars] = render({Chart::kBar, u"Contacts per city", u"Nowhere(", u""});
    EXPECT_TRUE(bad.error.IsError());
    EXPECT_EQ(badBars, 0);
}

// Clicks: while a script runs none is taken; a web viewer without its
// interactive flag takes none; a right click on a chart enters it (its
// field menu comes from the active object); an interactive container with
// no record found reports 2007.
TEST_F(ExternalViewTest, ClicksReachTheObjectOnlyWhenItAndTheWindowTakeThem) {
    ExternalLayoutObject& chart = AddExternal(ExternalLayoutObject::kChartType, {Chart::kBar, u"", u"City", u""});
    ProExternalLayoutObjectView* view = Show(chart, window->GetCursor()->GetRowKey());
    auto* behavior = dynamic_cast<ExternalBrowseLayoutObjectBehavior*>(view->GetBehavior().get());
    ASSERT_NE(behavior, nullptr);

    Quarn::ScriptRuntimeBase* scripts = window->GetScriptRuntime();
    ASSERT_NE(scripts, nullptr);
    scripts->SetQueued(true);
    EXPECT_TRUE(behavior->OnMouseDown(Press(ViewEvent::kLeftButton)));
    EXPECT_FALSE(behavior->IsActiveObject(false)) << "a script waits: the click is dropped";
    scripts->SetQueued(false);

    // The field menu the program installs opens once, for the chart's window.
    static int menus = 0;
    static DSDocWindow* menuWindow = nullptr;
    const ContextMenuHooks installed = GetContextMenuHooks();
    ContextMenuHooks counting;
    counting.fieldMenu = [](DSDocWindow& shown, Quarn::CoordPoint) {
        ++menus;
        menuWindow = &shown;
    };
    SetContextMenuHooks(counting);
    menus = 0;
    EXPECT_TRUE(behavior->OnMouseDown(Press(ViewEvent::kRightButton)));
    SetContextMenuHooks(installed);
    EXPECT_TRUE(behavior->IsActiveObject(false));
    EXPECT_FALSE(view->GetBehavior()->GetState() == OVStyle::kPressed);
    EXPECT_EQ(menus, 1) << "a right click on a chart opens the field menu";
    EXPECT_EQ(menuWindow, window);

    ExternalLayoutObject& viewer = AddExternal(ExternalLayoutObject::kWebViewerType);
    viewer.SetExternalFlag(ExternalLayoutObject::kInteractiveFlag, false);
    ProExternalLayoutObjectView* web = Show(viewer, window->GetCursor()->GetRowKey());
    auto* webBehavior = dynamic_cast<ExternalBrowseLayoutObjectBehavior*>(web->GetBehavior().get());
    EXPECT_FALSE(webBehavior->AppliesInteraction());
    EXPECT_TRUE(webBehavior->OnMouseDown(Press(ViewEvent::kLeftButton)));
    EXPECT_FALSE(webBehavior->IsActiveObject(false));
    viewer.SetExternalFlag(ExternalLayoutObject::kInteractiveFlag, true);
    EXPECT_TRUE(webBehavior->AppliesInteraction());
    // Leaving for the component's own window keeps the hover look.
    webBehavior->SetState(OVStyle::kHover, true, web);
    ViewEvent move{ViewEvent::Kind::MouseLeave};
    move.location = {-1, -1};
    webBehavior->OnMouseLeave(move);
    EXPECT_EQ(webBehavior->GetState(), OVStyle::kHover);
    move.location = {500, 500};
    webBehavior->OnMouseLeave(move);
    EXPECT_NE(webBehavior->GetState(), OVStyle::kHover);
}

// On a classic theme a focused chart is ringed inside its borders; the ring
// follows the chart and goes with the focus. Elsewhere there is none.
TEST_F(ExternalViewTest, AFocusedChartOnAClassicThemeIsRingedInsideItsBorders) {
    ExternalLayoutObject& chart = AddExternal(ExternalLayoutObject::kChartType);
    OVStyle& style = chart.EditOwnStyle();
    for (auto [kind, width, size] : {std::tuple{OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth, 2},
                                     {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth, 3},
                                     {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth, 1},
                                     {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth, 4}}) {
        style.Set(kind, int32_t(OVStyle::kBorderSolid));
        style.Set(width, OVStyle::Length::Pixels(size));
    }
    ProExternalLayoutObjectView* view = Show(chart);
    view->LayoutIfNeeded(true);
    auto* behavior = dynamic_cast<ExternalBrowseLayoutObjectBehavior*>(view->GetBehavior().get());
    Quarn::OVLayout& layout = *window->GetLayout();
    const uint64_t flags = layout.GetLayoutFlags();

    layout.SetLayoutFlags(flags & ~Quarn::OVLayout::kClassicThemeFlag);
    behavior->SetState(OVStyle::kFocus, true, view);
    EXPECT_EQ(behavior->GetChartFocusRing(), nullptr);
    behavior->SetState(OVStyle::kFocus, false, view);

    layout.SetLayoutFlags(flags | Quarn::OVLayout::kClassicThemeFlag);
    behavior->SetState(OVStyle::kFocus, true, view);
    ChartFocusRingView* ring = behavior->GetChartFocusRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetParent(), view);
    EXPECT_DOUBLE_EQ(ring->GetFrame().width, view->GetBounds().width - 5);
    EXPECT_DOUBLE_EQ(ring->GetFrame().height, view->GetBounds().height - 5);
    view->SetFrame({20, 100, 200, 120});
    EXPECT_DOUBLE_EQ(ring->GetFrame().width, 195);
    EXPECT_DOUBLE_EQ(ring->GetFrame().height, 115);
    behavior->SetState(OVStyle::kFocus, false, view);
    EXPECT_EQ(behavior->GetChartFocusRing(), nullptr);
    layout.SetLayoutFlags(flags);
}

// Assistive tools hear a web viewer as view type 21 and a chart as 22, by
// their kinds' names after the title and as the identification's head.
TEST_F(ExternalViewTest, AssistiveToolsHearWhichComponentItIs) {
    ExternalLayoutObject& chart = AddExternal(ExternalLayoutObject::kChartType);
    chart.SetObjectName(u"Cities");
    ProExternalLayoutObjectView* chartView = Show(chart);
    ProExternalLayoutObjectView* webView = Show(AddExternal(ExternalLayoutObject::kWebViewerType));
    EXPECT_EQ(chartView->Automation_GetViewType(), 22);
    EXPECT_EQ(webView->Automation_GetViewType(), 21);
    EXPECT_EQ(chartView->Automation_GetAutomationIdentificationAsUTF8String(), "Chart: Cities");
    EXPECT_EQ(webView->Automation_GetAutomationIdentificationAsUTF8String(), "Web Viewer: ");
    EXPECT_EQ(chartView->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Chart");
    EXPECT_EQ(webView->Automation_GetAutomationDescriptionAsUTF8String(), "Web Viewer");
    EXPECT_EQ(chartView->Automation_GetNativeWindow(), nullptr);
}

} // namespace
