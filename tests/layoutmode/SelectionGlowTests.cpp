// The glow around the selected objects of layout mode: drawn by each selected
// view into a layer of its own, from a set of view ids read afresh each time.

#include "LayoutModeFixture.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "viewkit/RecordingGraphics.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// The layer is given this struct's address and reads the set through it, so a test edits the ids
// in place and the next draw or invalidation sees them without another Init.
struct SelectedIds : ISelectionGlowLayerSource {
    std::set<ViewID> ids;
    const std::set<ViewID>& GetSelectedViewIDs() const override { return ids; }
};

class SelectionGlowTest : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the next line would go on with a window that may not exist.
        if (HasFatalFailure()) return;
        layoutView = Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
        ASSERT_NE(layoutView, nullptr);
        // Views with an empty glow rectangle are passed over, since they would add no outline and
        // upset the counts. The tests use views[0] and views[1], hence the minimum of two asked
        // for below.
        for (const auto& object : Layout()->GetObjectStore())
            if (LayoutObjectView* view = ViewOf(*layoutView, *object); view && !SelectionGlowLayer::GlowRectOf(*view, layoutView).IsEmpty())
                views.push_back(view);
        ASSERT_GE(views.size(), 2u);
        layer = new SelectionGlowLayer;
        Viewkit::AutoReleaseView(layer);
        layoutView->AddChild(layer);
        layer->SetFrame(layoutView->GetBounds());
    }
    void TearDown() override {
        // The layer is still null when SetUp stopped early. Otherwise it leaves the layout view
        // before the fixture takes down what it stands in.
        if (layer) layer->RemoveFromParent();
        LayoutModeFixture::TearDown();
    }
    /// The outlines the layer draws.
    size_t Outlines() const {
        // The whole bounds are passed as the area to draw, so no glow is left out for lying
        // outside it. Each glow strokes one path, which makes the stroke count the number of
        // outlines.
        RecordingGraphics graphics;
        layer->DrawView(graphics, layer->GetBounds());
        return size_t(std::ranges::count_if(graphics.GetCalls(), [](const RecordingGraphics::Call& call) {
            return call.op == RecordingGraphics::Op::StrokePath;
        }));
    }

    LayoutView* layoutView{nullptr};
    std::vector<LayoutObjectView*> views;
    SelectionGlowLayer* layer{nullptr};
};

TEST_F(SelectionGlowTest, EachSelectedViewGlowsOnceTheHighlightedOneAgainAndStaleIdsAreSkipped) {
    SelectedIds source;
    source.ids = {views[0]->ID(), views[1]->ID()};
    EXPECT_EQ(Outlines(), 0u) << "no source yet";
    // True means there was nothing to mark; the next test gets false once two views are selected.
    EXPECT_TRUE(layer->InvalidateSelectedViews());
    layer->Init(&source);
    EXPECT_EQ(Outlines(), 2u);
    // Highlighted and selected: drawn twice.
    layer->SetHighlightedView(views[0]->ID());
    // Two selected views and one highlight make three strokes, though only two views are involved.
    EXPECT_EQ(Outlines(), 3u);
    // Zero stands for no highlighted view, which brings the count back to the selection alone.
    layer->SetHighlightedView(0);
    // The id of a view gone, and of one that is no object's view, draw nothing.
    ViewID gone = 0;
    {
        // A view made and released at once leaves an id that was really handed out but no longer
        // leads to a view.
        auto* view = new LayoutModeLayer(LayoutModeLayer::kExplicitWidthLayer);
        gone = view->ID();
        view->Release();
    }
    source.ids.insert(gone);
    source.ids.insert(layer->ID());
    // The set now holds four ids, and the two that lead to no object's view are passed over
    // without stopping the others.
    EXPECT_EQ(Outlines(), 2u);
    source.ids.clear();
    EXPECT_EQ(Outlines(), 0u);
}

TEST_F(SelectionGlowTest, TheSelectionRedrawsItsGlowsUnionAndTheHighlightTheWholeLayer) {
    // What is marked gathers at the root of the tree, in its coordinates.
    IView* root = layer->GetTopLevelView();
    ASSERT_NE(root, nullptr);
    SelectedIds source;
    layer->Init(&source);
    // Drops what adding the layer and Init may have marked, so that the rectangle read later comes
    // from the call under test.
    root->ClearDirty();
    EXPECT_TRUE(layer->InvalidateSelectedViews()) << "nothing selected";
    EXPECT_TRUE(root->GetDirtyRect().IsEmpty());

    source.ids = {views[0]->ID(), views[1]->ID()};
    EXPECT_FALSE(layer->InvalidateSelectedViews());
    // The glow rectangles are in the layer's coordinates and the dirty one in the root's, so the
    // union is converted before the two are compared.
    const Quarn::CoordRect glows = layer->GetBoundingRectOfRectInTermsOfView(
        SelectionGlowLayer::GlowRectOf(*views[0], layer).Union(SelectionGlowLayer::GlowRectOf(*views[1], layer)), root);
    const Quarn::CoordRect marked = root->GetDirtyRect();
    EXPECT_FALSE(marked.IsEmpty());
    // A union that equals one of its parts means the other part lies inside it. An empty rectangle
    // would pass too, which is why emptiness is ruled out first.
    EXPECT_EQ(marked.Union(glows), glows) << "no more than the glows";

    root->ClearDirty();
    layer->SetHighlightedView(views[0]->ID());
    const Quarn::CoordRect whole = root->GetDirtyRect();
    EXPECT_EQ(whole.Union(marked), whole);
    // The union check would also hold for equal rectangles; the larger area shows that more than
    // the two glows was marked.
    EXPECT_GT(double(whole.width) * double(whole.height), double(marked.width) * double(marked.height));
}

// Assistive tools hear of each view the user adds to the selection.
TEST_F(SelectionGlowTest, SelectingAViewTellsAssistiveToolsItHasTheFocus) {
    struct Listener : IAutomationEventListener {
        std::vector<std::pair<ViewID, int32_t>> heard;
        void OnAutomationEvent(IView& view, int32_t event) override { heard.emplace_back(view.ID(), event); }
    } listener;
    UIAutomationProxyForIView::SetEventListener(&listener);
    SelectionViewManager& selection = *Window()->GetSelectionViewManager();
    // Starting from an empty selection makes views[1] newly added, whatever the fixture had
    // selected.
    selection.ClearSelection();
    ASSERT_TRUE(selection.AddViewToSelection(*views[1], false));
    UIAutomationProxyForIView::SetEventListener(nullptr);
    const std::pair<ViewID, int32_t> focus{views[1]->ID(), UIAutomationProxyForIView::kFocusChangedEvent};
    // The pair is searched for among everything heard, so other events and their order do not
    // matter.
    EXPECT_NE(std::ranges::find(listener.heard, focus), listener.heard.end());
}

} // namespace
