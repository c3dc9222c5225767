/*
 * Drives a ScrollableViewStack with a provider that makes up equal rows by arithmetic, and checks
 * which rows end up loaded and which views show them. Setting a load rectangle leads the stack to
 * ask the provider for the row at a position and then for its neighbours, and to have views
 * created, bound or reshown. The provider logs those calls, so tests compare logs and view
 * pointers. Rows alternate between two kinds, and a pooled view passes only between rows of one
 * kind. With the deferred fixture the rectangles are merely stored until Update is called.
 */
#include "layout/render/rows/ScrollableViewStack.h"

#include "viewkit/BaseView.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

using Quarn::CoordRect;

namespace {

constexpr double kRowHeight = 20;
constexpr double kRowWidth = 100;

// FixedRows creates no other class of view, which is what lets the tests cast an IView back to
// StackedRow and read the pool flag.
class StackedRow : public CVComposite, public IStackedViewObject {
public:
    bool IsInReusePool() const override { return mInPool; }
    void SetInReusePool(bool inPool) override { mInPool = inPool; }

private:
    bool mInPool{false};
};

struct RowIndex : IStackedScrollableViewInstanceInfo {
    explicit RowIndex(int row) : row(row) {}
    // The cast is unchecked, so a stack in these tests must only meet RowIndex infos. Two infos
    // name the same row when neither is less than the other.
    bool IsLess(const IStackedScrollableViewInstanceInfo& other) const override {
        return row < static_cast<const RowIndex&>(other).row;
    }
    // Returns a new object through a plain pointer, so the caller has to take ownership.
    IStackedScrollableViewInstanceInfo* Clone() const override { return new RowIndex(*this); }
    int row;
};

// Even and odd rows need different views, as plain and alternate rows do.
struct RowKind : IStackedScrollableViewTypeKey {
    explicit RowKind(int kind) : kind(kind) {}
    bool IsLess(const IStackedScrollableViewTypeKey& other) const override {
        return kind < static_cast<const RowKind&>(other).kind;
    }
    IStackedScrollableViewTypeKey* Clone() const override { return new RowKind(*this); }
    int kind;
};

int RowOf(const IStackedScrollableViewInstanceInfo& info) {
    return static_cast<const RowIndex&>(info).row;
}

// Rows 0..count-1 of one height, starting at 0.
class FixedRows : public IScrollableViewStackProvider {
public:
    explicit FixedRows(int count) : count(count) {}

    // A neighbour touches the current row, so its offset is 0. The counter lets a test notice a
    // walk that runs too far.
    bool GetNextRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override {
        ++nextQueries;
        return Fill(entry, RowOf(current) + 1, 0);
    }
    // Asking before row 0 passes -1 to Fill, which refuses it and so marks the start of the rows.
    bool GetPreviousRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override {
        return Fill(entry, RowOf(current) - 1, 0);
    }
    // The offset is the row's top relative to the asked position: 50 / 20 gives row 2, whose top
    // is 40, so the offset is -10. Negative positions count as row 0, and a position past the last
    // row fails in Fill. Rows without height are not considered here; each row counts as 20 high.
    bool GetRowAtPosition(StackedRowEntry& entry, Quarn::Coord position) override {
        ++positionQueries;
        const int row = static_cast<int>(std::max<double>(position, 0) / kRowHeight);
        return Fill(entry, row, row * kRowHeight - position);
    }
    IView* CreateRowView(const IStackedScrollableViewTypeKey&) override {
        auto* view = new StackedRow;
        // Hands the creating reference to the auto-release pool, so created holds bare pointers
        // and keeps no view alive.
        Viewkit::AutoReleaseView(view);
        created.push_back(view);
        return view;
    }
    void BindRowView(IView& view, const IStackedScrollableViewTypeKey&,
                     const IStackedScrollableViewInstanceInfo& info, bool) override {
        bound.push_back({RowOf(info), &view});
    }
    void RowViewReshown(IView& view, const IStackedScrollableViewTypeKey&,
                        const IStackedScrollableViewInstanceInfo& info) override {
        reshown.push_back({RowOf(info), &view});
    }
    // A row listed in held refuses to give up its view when it leaves; with the set empty, every
    // view may be pooled.
    bool CanReuseRowView(const IStackedScrollableViewInstanceInfo& info) override {
        return !held.contains(RowOf(info));
    }

    struct Binding {
        int row;
        IView* view;
        bool operator==(const Binding&) const = default;
    };
    std::vector<IView*> created;
    std::vector<Binding> bound;
    std::vector<Binding> reshown;
    std::set<int> held;
    int positionQueries{0};
    int nextQueries{0};
    /// Rows from this one on have no height.
    int flatFrom{std::numeric_limits<int>::max()};
    int count;

private:
    // A false result leaves the entry untouched and means that there is no such row. Each call
    // makes new info and key objects, so equal rows are recognised through IsLess and not by
    // pointer.
    bool Fill(StackedRowEntry& entry, int row, double offset) {
        if (row < 0 || row >= count) return false;
        entry.instanceInfo = std::make_shared<RowIndex>(row);
        entry.typeKey = std::make_shared<RowKind>(row % 2);
        entry.size = {kRowWidth, row >= flatFrom ? 0 : kRowHeight};
        entry.offset = offset;
        return true;
    }
};

// 60 is three rows: a multiple of 20 covers exactly three, while 50 cuts into a fourth.
CoordRect VisibleAt(double y) {
    return {0, y, kRowWidth, 60};
}

class ScrollableViewStackTest : public ::testing::Test {
protected:
    explicit ScrollableViewStackTest(bool defer = false) : stack(defer) {
        // The document is 100 * 20 = 2000 high, in step with the 100 rows below.
        stack.SetDocumentBounds({0, 0, kRowWidth, 100 * kRowHeight});
        stack.SetProvider(&rows);
    }
    // Flushes while rows and stack still exist, as members are destroyed only after TearDown.
    void TearDown() override { Viewkit::ForceFlushAutoReleasedViews(); }

    std::vector<int> LoadedRows() const {
        std::vector<int> loaded;
        for (const StackedRowEntry& entry : stack.GetLoadedRows())
            loaded.push_back(RowOf(*entry.instanceInfo));
        return loaded;
    }
    // Null when the row is not loaded.
    IView* ViewOfRow(int row) const {
        for (const StackedRowEntry& entry : stack.GetLoadedRows())
            if (RowOf(*entry.instanceInfo) == row) return entry.GetView();
        return nullptr;
    }

    // Declared before the stack, so it is constructed first and destroyed last; the stack is given
    // its address.
    FixedRows rows{100};
    ScrollableViewStack stack;
};

TEST_F(ScrollableViewStackTest, LoadsOnlyTheRowsOfTheLoadRectPlacedAtTheirOwnOrigins) {
    // 50 falls inside row 2; the rows run until one reaches past 110.
    stack.SetLoadRect(VisibleAt(50));

    EXPECT_EQ(LoadedRows(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(rows.created.size(), 4u);
    std::vector<double> tops;
    for (IView* view : stack.GetLoadedViews()) {
        EXPECT_EQ(view->GetParent(), stack.GetHostView());
        EXPECT_TRUE(view->IsVisible());
        tops.push_back(view->GetFrame().y);
    }
    // Row 2 starts at 40, above the rectangle's top of 50: frames keep document positions, not
    // positions within the load rectangle.
    EXPECT_EQ(tops, (std::vector<double>{40, 60, 80, 100}));
    EXPECT_FALSE(stack.ReachedFirst());
    EXPECT_FALSE(stack.ReachedLast());
}

// Row 4 spans 80 to 100 and lies in both rectangles, so it stays. Rows 2 and 3 leave as 5 and 6
// enter; matched by parity, 5 takes the view of 3 and 6 that of 2, and no fourth view is made.
TEST_F(ScrollableViewStackTest, ScrollingHandsTheLeavingRowsViewToTheEnteringRowOfTheSameKind) {
    stack.SetLoadRect(VisibleAt(40));
    IView* row2 = ViewOfRow(2);
    IView* row3 = ViewOfRow(3);

    stack.SetLoadRect(VisibleAt(80));

    EXPECT_EQ(LoadedRows(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(ViewOfRow(5), row3);
    EXPECT_EQ(ViewOfRow(6), row2);
    EXPECT_EQ(rows.created.size(), 3u);
    EXPECT_FALSE(static_cast<StackedRow*>(row2)->IsInReusePool());
    EXPECT_EQ(rows.bound.back(), (FixedRows::Binding{6, row2}));
}

// One row at a time: row 1 of kind 1 goes and row 2 of kind 0 comes, so the old view waits in the
// pool.
TEST_F(ScrollableViewStackTest, ARowOfAnotherKindGetsANewViewRatherThanAPooledOne) {
    stack.SetLoadRect({0, kRowHeight, kRowWidth, kRowHeight});
    IView* odd = ViewOfRow(1);
    stack.SetLoadRect({0, 2 * kRowHeight, kRowWidth, kRowHeight});

    EXPECT_NE(ViewOfRow(2), odd);
    EXPECT_EQ(rows.created.size(), 2u);
    EXPECT_TRUE(static_cast<StackedRow*>(odd)->IsInReusePool());
}

TEST_F(ScrollableViewStackTest, AHeldRowKeepsItsViewWhileAwayAndIsReshownOnReturn) {
    stack.SetLoadRect(VisibleAt(0));
    IView* held = ViewOfRow(1);
    rows.held.insert(1);

    // Loads rows 10 to 12. Row 11 is odd and could have taken the view of row 1 were it not held;
    // the held view is hidden without entering the pool.
    stack.SetLoadRect(VisibleAt(200));
    EXPECT_FALSE(held->IsVisible());
    EXPECT_FALSE(static_cast<StackedRow*>(held)->IsInReusePool());
    EXPECT_NE(ViewOfRow(11), held);

    stack.SetLoadRect(VisibleAt(0));
    EXPECT_EQ(ViewOfRow(1), held);
    EXPECT_TRUE(held->IsVisible());
    // Rows 0 and 2 gave up their views, so they are bound again and do not appear in this log.
    EXPECT_EQ(rows.reshown, (std::vector<FixedRows::Binding>{{1, held}}));
}

TEST_F(ScrollableViewStackTest, StopsAtTheEndsOfTheRows) {
    // Starts at 1970, inside row 98, and runs to 2070, past the document's end at 2000.
    stack.SetLoadRect({0, 100 * kRowHeight - 30, kRowWidth, 100});
    EXPECT_EQ(LoadedRows(), (std::vector<int>{98, 99}));
    EXPECT_TRUE(stack.ReachedLast());
}

// Rows 0 to 2 fill 0 to 60 and row 3 sits at 60 without height. A walk that only waited to pass
// the bottom would stay at 60 and visit the remaining rows up to a million; the limit on queries
// catches that.
TEST_F(ScrollableViewStackTest, RowsOfNoHeightAreLoadedOnceAndDoNotRunThroughTheRest) {
    rows.count = 1'000'000;
    rows.flatFrom = 3;
    stack.SetDocumentBounds({0, 0, kRowWidth, 3 * kRowHeight + 1});
    const CoordRect tall{0, 0, kRowWidth, 100};
    stack.SetLoadRect(tall);
    EXPECT_EQ(LoadedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_LT(rows.nextQueries, 10);

    // Unchanged rows are neither released nor bound again.
    const std::vector<IView*> shown = stack.GetLoadedViews();
    const size_t binds = rows.bound.size();
    stack.SetLoadRect(tall);
    EXPECT_EQ(stack.GetLoadedViews(), shown);
    EXPECT_EQ(rows.bound.size(), binds);
    EXPECT_TRUE(rows.reshown.empty());
}

TEST_F(ScrollableViewStackTest, ShrinkingTheDocumentReleasesRowsInsideTheLoadRect) {
    stack.SetLoadRect(VisibleAt(0));
    IView* row2 = ViewOfRow(2);
    // The provider shrinks first, because setting the bounds updates at once. Row 2 spans 40 to
    // 60, still inside the load rectangle but past the new end at 40.
    rows.count = 2;
    stack.SetDocumentBounds({0, 0, kRowWidth, 2 * kRowHeight});
    EXPECT_EQ(LoadedRows(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(static_cast<StackedRow*>(row2)->IsInReusePool());
}

TEST_F(ScrollableViewStackTest, ReloadPlacesTheRowsAgainWithTheirBoundViews) {
    stack.SetLoadRect(VisibleAt(0));
    const std::vector<IView*> before = stack.GetLoadedViews();

    stack.Reload();

    EXPECT_EQ(stack.GetLoadedViews(), before);
    EXPECT_EQ(rows.created.size(), before.size());
    // Each row finds the view it was bound to, so the views return through RowViewReshown and none
    // is created.
    EXPECT_EQ(rows.reshown.size(), before.size());
}

TEST_F(ScrollableViewStackTest, UnloadAllAndRemoveAllViewsEmptyTheHost) {
    stack.SetLoadRect(VisibleAt(0));
    stack.SetLoadRect({0, 400, kRowWidth, kRowHeight}); // one row: two views stay pooled

    stack.UnloadAll();
    EXPECT_TRUE(stack.GetLoadedRows().empty());
    EXPECT_FALSE(stack.GetHostView()->GetChildren().empty()); // the pooled ones
    stack.RemoveAllViews();
    EXPECT_TRUE(stack.GetHostView()->GetChildren().empty());

    // Everything is made afresh afterwards.
    rows.created.clear();
    stack.SetLoadRect(VisibleAt(400));
    EXPECT_EQ(rows.created.size(), 3u);
}

TEST_F(ScrollableViewStackTest, WithoutAProviderUpdatesOnlyRelease) {
    stack.SetLoadRect(VisibleAt(0));
    // Copied beforehand, since the stack no longer lists these views after the update.
    const std::vector<IView*> shown = stack.GetLoadedViews();
    stack.SetProvider(nullptr);

    stack.SetLoadRect(VisibleAt(400));

    EXPECT_TRUE(stack.GetLoadedRows().empty());
    for (IView* view : shown)
        EXPECT_FALSE(view->IsVisible());
}

class DeferredStackTest : public ScrollableViewStackTest {
protected:
    DeferredStackTest() : ScrollableViewStackTest(true) {}
};

TEST_F(DeferredStackTest, RectanglesOnlyStoreUntilTheOwnerUpdates) {
    stack.SetLoadRect(VisibleAt(0));
    EXPECT_TRUE(stack.GetLoadedRows().empty());
    EXPECT_EQ(stack.GetLoadRect(), VisibleAt(0));

    stack.Update();
    EXPECT_EQ(LoadedRows(), (std::vector<int>{0, 1, 2}));

    // Rows 20 to 22 would load here if the setter updated by itself.
    stack.SetLoadRect(VisibleAt(400));
    EXPECT_EQ(LoadedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ScrollableViewStackTest, OnlyAChangedDocumentBoundsRunsAnUpdateButAnyLoadRectDoes) {
    stack.SetLoadRect(VisibleAt(400));
    // With nothing loaded, an update has to ask for the row at a position, so positionQueries
    // tells whether one ran.
    stack.UnloadAll();
    const int queries = rows.positionQueries;

    stack.SetDocumentBounds(stack.GetDocumentBounds());
    EXPECT_EQ(rows.positionQueries, queries);
    stack.SetLoadRect(stack.GetLoadRect());
    EXPECT_EQ(rows.positionQueries, queries + 1);
}

} // namespace
