#include "layout/render/MultiRowViewBuilder.h"

#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"
#include "win/WinUser.h"
#include "win/WinUserExtras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using Quarn::CoordRect;

namespace {

constexpr double kBodyHeight = 30; // the sample's list layout

// The bundled solution's window switched to its list layout, with its rows built.
class MultiRowViewBuilderTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        Quarn::KTSerialKey<9> list;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
        ASSERT_FALSE(window->GotoLayout(list).IsError());
        // The layout is made for list view, which the window shows it in.
        ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
        ASSERT_EQ(window->GetLayout()->GetName(), u"Contact List");
        ASSERT_TRUE(window->IsListView());
        Settle();
        layoutView = window->GetLayoutViewController()->GetLayoutView();
        builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
        ASSERT_NE(builder, nullptr);
        ASSERT_NE(builder->GetRowStack(), nullptr);
        scrollView = layoutView->GetEnclosingScrollView();
        ASSERT_NE(scrollView, nullptr);
    }

    // The view update pass and the flush that follows it, as a render pass runs them.
    void Settle() {
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    }
    void ScrollTo(double y) {
        scrollView->ScrollTo({0, y});
        window->GetRefreshCoordinator().RequestRowRebuild(false);
        Settle();
    }
    std::vector<IView*> ShownRows() const {
        const CoordRect visible = scrollView->GetVisibleDocumentRect();
        std::vector<IView*> shown;
        for (IView* row : builder->GetRowStack()->GetHostView()->GetChildren())
            if (row->IsVisible() && row->GetFrame().DoesIntersect(visible)) shown.push_back(row);
        return shown;
    }
    uint64_t RecordCount() const { return window->GetRowSet()->GetRowCount(); }
    /// The user sizes the window; its views follow, and the rows follow them.
    void ResizeWindow(int width, int height) {
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, width, height, TRUE);
        builder->UpdateRows();
    }

    LayoutView* layoutView{nullptr};
    MultiRowViewBuilder* builder{nullptr};
    ScrollView* scrollView{nullptr};
};

TEST_F(MultiRowViewBuilderTest, TheListShowsOneBodyRowPerRecordThatFitsWithItsObjectsBoundToTheRow) {
    const CoordRect visible = scrollView->GetVisibleDocumentRect();
    ASSERT_GT(visible.height, 0);
    const std::vector<IView*> shown = ShownRows();
    const auto fitting = uint64_t(std::ceil(visible.height / kBodyHeight));
    EXPECT_EQ(shown.size(), std::min(fitting, RecordCount()));
    // Rows share their objects, so none of their views stands for an object.
    EXPECT_TRUE(layoutView->GetObjectViews().empty());

    const Quarn::DBRowSet& found = *window->GetRowSet();
    for (IView* view : shown) {
        auto* row = dynamic_cast<PartsView*>(view);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->GetOwnRow(), nullptr);
        const uint64_t offset = uint64_t(view->GetFrame().y / kBodyHeight) + 1;
        EXPECT_EQ(row->GetOwnRow()->offset, offset);
        EXPECT_EQ(row->GetOwnRow()->key, found.GetRowKey(offset));
        int fields = 0;
        for (IView* child : row->GetChildren()) {
            auto* object = dynamic_cast<LayoutObjectView*>(child);
            if (!object) continue;
            ++fields;
            EXPECT_EQ(object->GetPartsView(), row);
            EXPECT_EQ(object->GetRow(), row->GetOwnRow());
            // Layout coordinates: the field lies inside its row's band.
            EXPECT_TRUE(row->GetBounds().DoesIntersect(object->GetFrame()));
        }
        EXPECT_EQ(fields, 5);
    }
}

TEST_F(MultiRowViewBuilderTest, ScrolledRowsReuseViewsForTheirNewRecordsAndHintTheReadAhead) {
    // A window that shows a few rows of the list: more come into sight as it scrolls.
    ResizeWindow(900, 300);
    const CoordRect visible = scrollView->GetVisibleDocumentRect();
    ASSERT_GT(RecordCount() * kBodyHeight, visible.height + 3 * kBodyHeight) << "the list must not fit the window";
    const std::set<IView*> before(builder->GetRowStack()->GetHostView()->GetChildren().begin(),
                                  builder->GetRowStack()->GetHostView()->GetChildren().end());
    const int32_t screen = int32_t(visible.height / kBodyHeight) + 2;
    const Quarn::DBRecordCursor& cursor = window->GetRenderProxyManager()->GetRecordCursor();

    // Two rows on: the alternate rows keep views of their own, and an even
    // step hands every entering row a view of its kind, whatever the height.
    window->ApplyPendingGutterRefresh();
    ScrollTo(2 * kBodyHeight);
    EXPECT_EQ(cursor.GetReadAheadHint(), screen);
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingRowGutter, 0u) << "the gutter follows the rows";
    for (IView* view : ShownRows()) {
        // No new views: the rows that left handed theirs on.
        EXPECT_TRUE(before.contains(view));
        const auto* row = static_cast<PartsView*>(view);
        EXPECT_EQ(row->GetOwnRow()->offset, uint64_t(view->GetFrame().y / kBodyHeight) + 1);
    }

    ScrollTo(kBodyHeight);
    EXPECT_EQ(cursor.GetReadAheadHint(), -screen);

    // A body without height gives no screen to count by.
    Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    parts.SetPartHeight(parts.FindPart(Quarn::LayoutPart::kBodyPart), 0);
    ScrollTo(0);
    EXPECT_EQ(cursor.GetReadAheadHint(), -MultiRowViewBuilder::kReadAheadWithoutBody);
}

TEST_F(MultiRowViewBuilderTest, AWiderWindowRebuildsEveryRowATallerOneOnlyAddsRows) {
    ResizeWindow(900, 500);
    const std::vector<IView*> before = ShownRows();
    ASSERT_FALSE(before.empty());

    ResizeWindow(900, 500 + int(kBodyHeight));
    std::vector<IView*> taller = ShownRows();
    ASSERT_GT(taller.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), taller.begin()));

    ResizeWindow(950, 500 + int(kBodyHeight));
    for (IView* view : ShownRows())
        EXPECT_EQ(std::ranges::find(taller, view), taller.end());
    EXPECT_EQ(ShownRows().size(), taller.size());
}

// The user drags the scroll bar's thumb down the list: the document follows
// the thumb, the rows wait while it moves, and the rows where it is let go
// are built at the first flush after the drag's end.
TEST_F(MultiRowViewBuilderTest, RowsWaitForTheEndOfAThumbDragAndAreBuiltWhereItEnds) {
    const HWND host = window->GetWindowController()->GetFrame()->GetTopLevelView()->GetSafeHwnd();
    const int last = int(scrollView->GetMaxScrollPos().y);
    ASSERT_GT(last, 4 * kBodyHeight) << "the list must scroll";
    const auto thumb = [&](WORD code, int position) {
        ::SendMessageW(host, WM_VSCROLL, WPARAM((uint32_t(uint16_t(position)) << 16) | code), 0);
        Settle();
    };
    const CoordRect loaded = builder->GetRowStack()->GetLoadRect();
    for (const int position : {last / 2, last}) {
        thumb(SB_THUMBTRACK, position);
        EXPECT_EQ(scrollView->GetCurScrollPos().y, position) << "the document follows the thumb";
        EXPECT_TRUE(scrollView->IsScrollingInteractively());
        EXPECT_EQ(builder->GetRowStack()->GetLoadRect(), loaded) << "no rows are built under the drag";
    }
    thumb(SB_THUMBPOSITION, last);
    EXPECT_EQ(builder->GetRowStack()->GetLoadRect(), loaded);
    thumb(SB_ENDSCROLL, 0);
    EXPECT_FALSE(scrollView->IsScrollingInteractively());
    std::vector<IView*> shown = ShownRows();
    ASSERT_FALSE(shown.empty());
    auto* bottom = dynamic_cast<PartsView*>(shown.back());
    ASSERT_TRUE(bottom && bottom->GetOwnRow());
    EXPECT_EQ(bottom->GetOwnRow()->offset, RecordCount()) << "the last record shows at the end";

    // A press on the scroll bar takes the document's range; the drag back to
    // the top goes in steps, each a track of the thumb, and ends with the
    // first record's row built.
    Win::SetThumbDragTarget(0);
    ::SendMessageW(host, WM_NCLBUTTONDOWN, HTVSCROLL, 0);
    EXPECT_EQ(scrollView->GetCurScrollPos().y, 0);
    Settle();
    shown = ShownRows();
    ASSERT_FALSE(shown.empty());
    auto* top = dynamic_cast<PartsView*>(shown.front());
    ASSERT_TRUE(top && top->GetOwnRow());
    EXPECT_EQ(top->GetOwnRow()->offset, 1u);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(host, SB_VERT, &info));
    EXPECT_EQ(info.nPos, 0);
    EXPECT_EQ(info.nMax, int(std::ceil(scrollView->GetDocumentBounds().Bottom())) - 1);
}

TEST_F(MultiRowViewBuilderTest, RestylingAnObjectDropsTheRowViewsKeptForReuse) {
    const ScrollableViewStack& stack = *builder->GetRowStack();
    auto ids = [](const std::vector<IView*>& views) {
        std::set<uint64_t> out;
        for (const IView* view : views)
            out.insert(view->ID());
        return out;
    };
    // A shorter window: the rows that leave keep their views for reuse.
    ResizeWindow(900, 600);
    const std::set<uint64_t> before = ids(stack.GetLoadedViews());
    ASSERT_GE(before.size(), 3u) << "enough rows to shorten the window by two";
    ResizeWindow(900, 600 - 2 * int(kBodyHeight));
    const std::set<uint64_t> loaded = ids(stack.GetLoadedViews());
    std::set<uint64_t> pooled = ids(stack.GetHostView()->GetChildren());
    for (uint64_t id : loaded)
        pooled.erase(id);
    ASSERT_FALSE(pooled.empty());

    window->GetRenderProxyManager()->RestyleObject(window->GetLayout()->GetObjectStore().GetAt(0)->GetKey(),
                                                   false);
    EXPECT_EQ(ids(stack.GetHostView()->GetChildren()), loaded);
    EXPECT_EQ(ids(stack.GetLoadedViews()), loaded) << "the rows in sight keep theirs";

    // Rows that come into sight again get views made anew.
    ResizeWindow(900, 600);
    for (IView* view : ShownRows())
        EXPECT_FALSE(pooled.contains(view->ID()));
    EXPECT_EQ(ShownRows().size(), before.size());
}

TEST_F(MultiRowViewBuilderTest, RefreshRowForNoRecordOrBeforeAnyBuildDoesNothing) {
    const std::vector<IView*> shown = builder->GetRowStack()->GetLoadedViews();
    const uint64_t first = builder->GetRowManager()->GetFirstLoadedRecord();
    builder->RefreshRow(0);
    EXPECT_EQ(builder->GetRowStack()->GetLoadedViews(), shown);
    EXPECT_EQ(builder->GetRowManager()->GetFirstLoadedRecord(), first);
    EXPECT_TRUE(builder->GetRowRect(0).IsEmpty());
    EXPECT_EQ(builder->GetRowRect(2),
              (CoordRect{0, kBodyHeight, window->GetLayoutContentWidth(), kBodyHeight}));

    MultiRowViewBuilder unbuilt(window, layoutView, nullptr, nullptr);
    unbuilt.RefreshRow(1);
    unbuilt.UpdateRows();
    EXPECT_EQ(unbuilt.GetRowStack(), nullptr);
    EXPECT_TRUE(unbuilt.GetRowRect(1).IsEmpty());
}

TEST_F(MultiRowViewBuilderTest, RevealingTheCurrentRowScrollsItIntoSight) {
    // The last record lies below what a window of a few rows shows.
    ResizeWindow(900, 300);
    const CoordRect visible = scrollView->GetVisibleDocumentRect();
    const uint64_t last = RecordCount();
    ASSERT_GT(last * kBodyHeight, visible.height) << "the list must not fit the window";
    ASSERT_FALSE(visible.DoesIntersect(builder->GetRowRect(last)));
    ASSERT_FALSE(window->GetCursor()->Set(window->GetRowSet()->GetRowKey(last)).IsError());

    window->GetRefreshCoordinator().RequestRevealCurrentRow();
    Settle();

    const CoordRect lastRow = builder->GetRowRect(last);
    EXPECT_TRUE(scrollView->GetVisibleDocumentRect().DoesIntersect(lastRow));
    EXPECT_FALSE(window->GetRefreshCoordinator().HasRevealCurrentRowRequest());
}

TEST_F(MultiRowViewBuilderTest, RowsAnswerForTheRecordTheyShowAndTheOneBeingEdited) {
    const Quarn::LayoutObject* firstName = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"First Name")
            firstName = object.get();
    ASSERT_NE(firstName, nullptr);
    // First Name is entered in record 3, as a click in its row enters it.
    const int64_t third = 3;
    ASSERT_FALSE(
        window->GotoObject(firstName->GetKey(), 1, Quarn::KTSerialKey<9>(), &third, nullptr, 0).IsError());
    Settle();
    const Quarn::OVLayout& layout = *window->GetLayout();
    const Quarn::LayoutPart* body =
        layout.GetPartList().GetPart(layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart));
    ASSERT_NE(body, nullptr);

    const struct {
        uint64_t offset;
        bool current;
    } rows[] = {{1, false}, {2, false}, {3, true}, {4, false}};
    for (const auto& c : rows) {
        SCOPED_TRACE(c.offset);
        PartsView* row = nullptr;
        for (IView* view : ShownRows())
            if (auto* parts = dynamic_cast<PartsView*>(view); parts && parts->GetOwnRow()->offset == c.offset)
                row = parts;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetRowOffset(), c.offset);
        EXPECT_EQ(row->GetRecordID(), window->GetRowSet()->GetRowKey(c.offset));
        EXPECT_EQ(row->IsCurrentRow(), c.current);
        EXPECT_EQ(row->HasActiveObjectInRow(), c.current);
        EXPECT_EQ(row->GetFirstPartTop(), body->GetTop());
        EXPECT_EQ(row->GetLastPart(), body);
        for (IView* child : row->GetChildren()) {
            auto* object = dynamic_cast<LayoutObjectView*>(child);
            if (!object || object->GetLayoutObject() != firstName) continue;
            EXPECT_EQ(object->GetBehavior()->IsInCurrentRecordRow(), c.current);
            EXPECT_EQ(object->GetBehavior()->IsActiveObject(false), c.current);
        }
    }

    // A parts view without a row of its own follows the window's current record.
    auto* follower = new PartsView(*window, nullptr, nullptr);
    EXPECT_EQ(follower->GetRowOffset(), 3u);
    EXPECT_TRUE(follower->IsCurrentRow());
    EXPECT_EQ(follower->GetFirstPartTop(), 0);
    EXPECT_EQ(follower->GetLastPart(), nullptr);
    follower->Release();
}

TEST_F(MultiRowViewBuilderTest, ARowTakesAnotherRecordAndTellsItsViewsWhenItsStripeChanges) {
    Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart))
        ->SetOptions(Quarn::LayoutPart::kAltStylingOption);
    const Quarn::DBRowSet& found = *window->GetRowSet();
    auto* row = new PartsView(*window, nullptr, new RowContext{found.GetRowKey(1), 1});
    const struct {
        uint64_t offset;
        bool forced;
        size_t posted;
    } binds[] = {
        {1, false, 0}, // the record shown
        {2, false, 1}, // an even row: the stripe changes
        {4, false, 0}, // even again
        {4, true, 0},  // forced, the stripe stays
        {5, true, 1},
    };
    for (const auto& c : binds) {
        SCOPED_TRACE(c.offset);
        const size_t before = Viewkit::GetPostedMessageCount();
        if (c.forced) row->SetRowForced();
        row->SetRowRecord(RowContext{found.GetRowKey(c.offset), c.offset});
        EXPECT_EQ(row->GetRowOffset(), c.offset);
        EXPECT_EQ(row->GetRecordID(), found.GetRowKey(c.offset));
        EXPECT_EQ(Viewkit::GetPostedMessageCount() - before, c.posted);
    }
    row->Release();
}

TEST_F(MultiRowViewBuilderTest, BackInFormViewTheRowsAreGone) {
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kFormView).IsError());
    window->GetDocViewController()->SetNeedsUpdate(1);
    Settle();
    EXPECT_EQ(builder->GetRowStack(), nullptr);
    EXPECT_NE(layoutView->GetPartsView(), nullptr);
}

} // namespace
