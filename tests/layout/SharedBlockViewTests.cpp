/*
 * Checks when two list rows that show the same object use one pair of block views, a self block
 * and an inner block, instead of a pair each. Each row is built under one root view, which counts
 * the shared entries. With sharing on, the pair belongs to whichever row drew last, so parent and
 * host are checked again after each draw. The same steps run with sharing off, where each row's
 * view keeps its own self block as a child.
 */
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

using Quarn::KTSerialKey;
using Quarn::LayoutObject;

namespace {

// Two rows of a list under one layout view, each with a view of the same object.
class SharedBlockViewTest : public ObjectViewFixture {
protected:
    /// A row bound to its record, with a view of the object built with sharing as given.
    LayoutObjectView* ShowInRow(const LayoutObject& object, uint64_t record, bool sharing) {
        // AddChild comes before Release, so the tree already holds the row when the creating
        // reference is dropped. The pointer stays usable until the test empties the root; the
        // object view below follows the same order.
        auto* row = new PartsView(*window, &manager, nullptr);
        root->AddChild(row);
        row->Release();
        row->SetFrame({0, 0, 400, 400});
        auto* view = new LayoutObjectView(*window, object.GetKey(), KTSerialKey<9>(record), 1);
        row->AddChild(view);
        view->Release();
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->BindToRow(false, false, row, nullptr);
        // Sharing must be chosen before BuildSubviews, the step after which the test expects the
        // block views to exist.
        view->SetBlockViewSharingEnabled(sharing);
        view->BuildSubviews();
        return view;
    }
};

TEST_F(SharedBlockViewTest, RowsShareOnePairOfBlockViewsOnlyWithSharingOn) {
    // Out of sight, so that binding builds nothing before sharing is chosen.
    const LayoutObject& object =
        *window->GetLayout()->AddObject(LayoutObject::kRectangleObject, {900, 900, 60, 20});
    for (bool sharing : {false, true}) {
        SCOPED_TRACE(sharing ? "sharing" : "not sharing");
        LayoutObjectView* first = ShowInRow(object, 1, sharing);
        LayoutObjectView* second = ShowInRow(object, 2, sharing);
        // Two null blocks would compare equal and pass as shared, so a missing block has to stop
        // the test here.
        ASSERT_NE(first->GetSelfBlockView(), nullptr);
        EXPECT_EQ(first->GetSelfBlockView() == second->GetSelfBlockView(), sharing);
        EXPECT_EQ(first->GetInnerBlockView() == second->GetInnerBlockView(), sharing);
        EXPECT_EQ(second->UsesSharedBlockViews(), sharing);
        EXPECT_EQ(root->GetSharedBlockViewEntryCount(), sharing ? 1u : 0u);
        if (!sharing) {
            EXPECT_EQ(first->GetSelfBlockView()->GetParent(), first);
            EXPECT_EQ(second->GetSelfBlockView()->GetParent(), second);
        } else {
            // Whichever row draws takes the shared blocks under itself.
            RecordingGraphics graphics;
            // Drawing first again after second shows that a row can take the blocks back, not just
            // take them once.
            for (LayoutObjectView* drawing : {first, second, first}) {
                drawing->DrawView(graphics, drawing->GetBounds());
                EXPECT_EQ(drawing->GetSelfBlockView()->GetParent(), drawing);
                EXPECT_EQ(drawing->GetChildren().front(), drawing->GetSelfBlockView());
                EXPECT_EQ(drawing->GetSelfBlockView()->GetBlockHost(), drawing);
                EXPECT_EQ(drawing->GetInnerBlockView()->GetBlockHost(), drawing);
            }
        }
        // The next pass reuses records 1 and 2 on this root, so rows left over from this one would
        // mix with its own.
        root->RemoveAllChildren();
        EXPECT_EQ(root->GetSharedBlockViewEntryCount(), 0u) << "a rebuild starts without shared blocks";
    }
}

} // namespace
