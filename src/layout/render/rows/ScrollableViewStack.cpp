/*
 * Keeps a vertical run of row views just long enough to cover a load rect, asking a provider for
 * neighbouring rows and recycling views that fall outside. An entry passes through MakeRow, which
 * finds or creates its view, and ShowRow, which places and binds it. The loaded rows are the
 * current run, the bound set holds the views tied to a row's data, and the reuse pool holds hidden
 * views ready for another row of an equivalent type. Entries share views by reference, so one view
 * can sit in several of these containers at once.
 */
#include "layout/render/rows/ScrollableViewStack.h"

#include "viewkit/BaseView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

StackedRowEntry::StackedRowEntry(const StackedRowEntry& other)
    : instanceInfo(other.instanceInfo), typeKey(other.typeKey), size(other.size), offset(other.offset),
      top(other.top) {
    // Going through SetView gives the copy its own reference to the view, which its destructor
    // gives back.
    SetView(other.mView);
}

StackedRowEntry& StackedRowEntry::operator=(const StackedRowEntry& other) {
    if (this == &other) return *this;
    instanceInfo = other.instanceInfo;
    typeKey = other.typeKey;
    size = other.size;
    offset = other.offset;
    top = other.top;
    SetView(other.mView);
    return *this;
}

StackedRowEntry::~StackedRowEntry() {
    if (mView) mView->Release();
}

// The new view is retained before the old one is let go. The cast result is cached with it, so
// mView and mStackedView must change only together.
void StackedRowEntry::SetView(IView* view) {
    if (view == mView) return;
    if (view) Viewkit::RetainView(view);
    if (mView) Viewkit::AutoReleaseView(mView);
    mView = view;
    mStackedView = dynamic_cast<IStackedViewObject*>(view);
}

ScrollableViewStack::ScrollableViewStack(bool deferUpdates) : mDeferUpdates(deferUpdates) {
    mHostView = new BaseBackedView;
    mHostView->SetDoesDrawContent(false);
}

// The entries drop their references to the row views before the host view is released.
ScrollableViewStack::~ScrollableViewStack() {
    mReusePool.clear();
    mLoadedRows.clear();
    mBoundRows.clear();
    mHostView->Release();
}

// With deferred updates the new bounds take effect only when the caller runs Update.
void ScrollableViewStack::SetDocumentBounds(const Quarn::CoordRect& rect) {
    if (rect == mDocumentBounds) return;
    mDocumentBounds = rect;
    if (!mDeferUpdates) Update();
}

void ScrollableViewStack::SetLoadRect(const Quarn::CoordRect& rect) {
    mLoadRect = rect;
    if (!mDeferUpdates) Update();
}

// Releasing comes first so that the views set free can be taken from the pool by the rows loaded
// next. A jump that leaves no loaded row inside starts a new run; otherwise the run grows from its
// two ends, which needs at least one row.
void ScrollableViewStack::Update() {
    ReleaseRowsOutside();
    ReleaseUnusedViews();
    if (mLoadedRows.empty()) LoadFirstRow();
    if (mLoadedRows.empty()) return;
    LoadRowsAbove();
    LoadRowsBelow();
}

// The bound set is kept while the run is rebuilt, so a row that comes back finds its own view
// again. Unused views are released last for that reason, unlike in Update.
void ScrollableViewStack::Reload() {
    mLoadedRows.clear();
    LoadFirstRow();
    if (!mLoadedRows.empty()) {
        LoadRowsAbove();
        LoadRowsBelow();
    }
    ReleaseUnusedViews();
}

// Loads and binds the rows of another rect without changing the current run. Rows loaded only here
// stay bound until the next Update or Reload finds them missing from the run.
void ScrollableViewStack::LoadRowsInRect(const Quarn::CoordRect& rect) {
    std::deque<StackedRowEntry> savedRows = std::move(mLoadedRows);
    const Quarn::CoordRect savedLoadRect = mLoadRect;
    mLoadRect = rect;
    mLoadedRows.clear();
    LoadFirstRow();
    if (!mLoadedRows.empty()) {
        LoadRowsAbove();
        LoadRowsBelow();
    }
    mLoadRect = savedLoadRect;
    mLoadedRows = std::move(savedRows);
}

// Only the views' frames change. The entries keep the supplied size, which ShowRow applies when a
// row is loaded again.
void ScrollableViewStack::SetRowWidth(Quarn::Coord width) {
    for (const StackedRowEntry& row : mLoadedRows) {
        Quarn::CoordRect frame = row.GetView()->GetFrame();
        frame.width = width;
        row.GetView()->SetFrame(frame);
    }
}

std::vector<IView*> ScrollableViewStack::GetLoadedViews() const {
    std::vector<IView*> views;
    views.reserve(mLoadedRows.size());
    for (const StackedRowEntry& row : mLoadedRows)
        views.push_back(row.GetView());
    return views;
}

// Views are detached while the entries still refer to them; pooled views are untouched.
void ScrollableViewStack::UnloadAll() {
    for (const StackedRowEntry& row : mBoundRows)
        row.GetView()->RemoveFromParent();
    mLoadedRows.clear();
    mBoundRows.clear();
}

void ScrollableViewStack::RemoveAllViews() {
    for (const StackedRowEntry& row : mReusePool)
        row.GetView()->RemoveFromParent();
    mReusePool.clear();
}

void ScrollableViewStack::LoadFirstRow() {
    if (!mProvider) return;
    StackedRowEntry supplied;
    if (!mProvider->GetRowAtPosition(supplied, mLoadRect.y)) return;
    mLoadedRows.push_front(MakeRow(supplied, mLoadRect.y));
    ShowRow(mLoadedRows.front());
}

void ScrollableViewStack::LoadRowsAbove() {
    mReachedFirst = false;
    if (!mProvider) return;
    while (mLoadedRows.front().GetOrigin() > mLoadRect.y) {
        StackedRowEntry supplied;
        if (!mProvider->GetPreviousRow(supplied, *mLoadedRows.front().instanceInfo)) {
            mReachedFirst = true;
            return;
        }
        // Rows of no height do not move the edge: one of them is placed, a run of them ends the pass.
        if (supplied.size.height <= 0 && mLoadedRows.front().size.height <= 0) return;
        // Rows above are placed from their lower edge: a front origin of 100 and a height of 30
        // give a top of 70.
        const Quarn::Coord top = mLoadedRows.front().GetOrigin() - supplied.size.height;
        mLoadedRows.push_front(MakeRow(supplied, top));
        ShowRow(mLoadedRows.front());
    }
}

void ScrollableViewStack::LoadRowsBelow() {
    mReachedLast = false;
    if (!mProvider) return;
    while (mLoadRect.Bottom() > mLoadedRows.back().GetBottom()) {
        StackedRowEntry supplied;
        if (!mProvider->GetNextRow(supplied, *mLoadedRows.back().instanceInfo)) {
            mReachedLast = true;
            return;
        }
        // mReachedLast stays false here, because the provider still had a row to give.
        if (supplied.size.height <= 0 && mLoadedRows.back().size.height <= 0) return;
        const Quarn::Coord top = mLoadedRows.back().GetBottom();
        mLoadedRows.push_back(MakeRow(supplied, top));
        ShowRow(mLoadedRows.back());
    }
}

// A view is looked for in three steps: the one already bound to this row, then a pooled one of an
// equivalent type, then a new one. The row serves as its own search key, so its fields are filled
// in before the lookups.
StackedRowEntry ScrollableViewStack::MakeRow(const StackedRowEntry& supplied, Quarn::Coord top) {
    StackedRowEntry row;
    row.instanceInfo = supplied.instanceInfo;
    row.typeKey = supplied.typeKey;
    row.size = supplied.size;
    row.offset = supplied.offset;
    row.top = top;
    if (auto bound = mBoundRows.find(row); bound != mBoundRows.end()) {
        row.SetView(bound->GetView());
        return row;
    }
    // The first equivalent view in pool order, not any of them.
    if (auto pooled = mReusePool.lower_bound(row);
        pooled != mReusePool.end() && !row.typeKey->IsLess(*pooled->typeKey)) {
        // The row takes its reference before the pool's entry is erased, which also ends the
        // iterator. The type test is needed because lower_bound may land on a later type: with
        // types 1 and 3 pooled, a search for 2 finds 3.
        row.SetView(pooled->GetView());
        mReusePool.erase(pooled);
        return row;
    }
    row.SetView(mProvider->CreateRowView(*row.typeKey));
    return row;
}

void ScrollableViewStack::ShowRow(StackedRowEntry& entry) {
    IView& view = *entry.GetView();
    // Must be compared before SetFrame overwrites the old size.
    const bool sizeChanged = !(view.GetFrame().Size() == entry.size);
    view.SetFrame({0, entry.GetOrigin(), entry.size.width, entry.size.height});
    view.SetVisible(true);
    entry.GetStackedView()->SetInReusePool(false);
    // A row still bound keeps its content and is only reported as shown again; any other view is
    // added to the host and bound.
    if (mBoundRows.contains(entry)) {
        mProvider->RowViewReshown(view, *entry.typeKey, *entry.instanceInfo);
        return;
    }
    mBoundRows.insert(entry);
    mHostView->AddChild(&view);
    mProvider->BindRowView(view, *entry.typeKey, *entry.instanceInfo, sizeChanged);
}

void ScrollableViewStack::ReleaseRow(const StackedRowEntry& entry) {
    IView& view = *entry.GetView();
    // A view the provider won't give up is hidden but stays bound, so MakeRow finds it again when
    // its row returns.
    if (!mProvider || !mProvider->CanReuseRowView(*entry.instanceInfo)) {
        view.SetVisible(false);
        return;
    }
    // The entry may be the bound set's own; keep it alive past the erase.
    const StackedRowEntry pooled = entry;
    mBoundRows.erase(pooled);
    view.SetVisible(false);
    pooled.GetStackedView()->SetInReusePool(true);
    mReusePool.insert(pooled);
}

namespace {

// A row of no height never intersects anything; it counts as inside where
// its top line lies, or it would be released and loaded again at every update.
bool RowMeets(const Quarn::CoordRect& frame, const Quarn::CoordRect& rect) {
    if (frame.height > 0) return frame.DoesIntersect(rect);
    // The bottom edge is exclusive: a row of no height at 50 lies outside a rect from 0 to 50.
    return frame.x < rect.Right() && rect.x < frame.Right() && frame.y >= rect.y && frame.y < rect.Bottom();
}

} // namespace

bool ScrollableViewStack::IsRowInside(const StackedRowEntry& entry) const {
    const Quarn::CoordRect& frame = entry.GetView()->GetFrame();
    // The test uses the view's frame, so it holds only for rows that ShowRow has placed.
    return RowMeets(frame, mLoadRect) && RowMeets(frame, mDocumentBounds);
}

void ScrollableViewStack::ReleaseRowsOutside() {
    for (;;) {
        auto failing = std::find_if(mLoadedRows.begin(), mLoadedRows.end(),
                                    [this](const StackedRowEntry& row) { return !IsRowInside(row); });
        if (failing == mLoadedRows.end()) return;
        auto nextInside = std::find_if(std::next(failing), mLoadedRows.end(),
                                       [this](const StackedRowEntry& row) { return IsRowInside(row); });
        for (auto row = failing; row != nextInside; ++row)
            ReleaseRow(*row);
        // Each pass removes one unbroken run of outside rows. Erasing invalidates the deque's
        // iterators, so the search starts over.
        mLoadedRows.erase(failing, nextInside);
    }
}

void ScrollableViewStack::ReleaseUnusedViews() {
    std::vector<StackedRowEntry> unused;
    for (const StackedRowEntry& bound : mBoundRows) {
        const bool loaded = std::ranges::any_of(mLoadedRows, [&](const StackedRowEntry& row) {
            return !row.instanceInfo->IsLess(*bound.instanceInfo) &&
                   !bound.instanceInfo->IsLess(*row.instanceInfo);
        });
        // Copies are collected first, since ReleaseRow erases from the bound set being walked
        // here.
        if (!loaded) unused.push_back(bound);
    }
    for (const StackedRowEntry& row : unused)
        ReleaseRow(row);
}
