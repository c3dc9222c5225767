/*
 * Shows records as stacked row views in the layout view, keeping rows loaded for the part of the
 * document in sight. Build makes the row manager, which supplies and measures the rows, and the
 * row stack, which hosts their views, but only requests the loading. UpdateRows then does that
 * work: it takes up the pending reset, rebuild and reload flags, loads what is visible, resizes
 * the document and corrects the scroll position. Work that cannot be done during an interactive
 * scroll goes back to the window's refresh coordinator as a new request. Manager and stack are
 * made and dropped together, so the methods that use them first check that they exist.
 */
#include "layout/render/MultiRowViewBuilder.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/DSDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::Coord;
using Quarn::CoordRect;

MultiRowViewBuilder::MultiRowViewBuilder(DSDocWindow* window, LayoutView* layoutView,
                                         LayoutObjectViewFactory* factory,
                                         LayoutObjectRenderProxyManager* proxyManager)
    : LayoutViewBuilder(window, layoutView, factory, proxyManager) {}

MultiRowViewBuilder::~MultiRowViewBuilder() {
    DropRows();
}

// Can be called repeatedly, since without a stack there is nothing to unload and both resets do
// nothing.
void MultiRowViewBuilder::DropRows() {
    if (mRowStack) {
        if (BaseBackedView* host = mRowStack->GetHostView(); host && host->GetParent())
            host->RemoveFromParent();
        mRowStack->UnloadAll();
        mRowStack->RemoveAllViews();
    }
    // The stack was given a raw pointer to the manager as its provider, so it must go first; the
    // other order would leave it pointing at a destroyed manager.
    mRowStack.reset();
    mRowManager.reset();
}

void MultiRowViewBuilder::Build() {
    DSDocWindow* window = GetWindow();
    LayoutView* layoutView = GetLayoutView();
    // Without a scroll view of its own the window scrolls a virtual extent
    // and keeps the active row in sight itself.
    if (!GetScrollView()) {
        // A finite distance is what later switches the new manager to a virtual extent, with this
        // value as its limit.
        mInitialDistance = kVirtualDistance;
        mFollowActiveRow = true;
    }
    // Rows go before the common rebuild steps and before the layout view is emptied, so the old
    // stack still detaches its own host and unloads through a living manager.
    DropRows();
    BeginRebuild();
    if (!layoutView) return;
    layoutView->RemoveAllChildren();
    LayoutViewController* controller = layoutView->GetController();
    AddBackgroundViewAtBack(controller ? controller->GetBackgroundHost() : layoutView);
    if (IsLayoutBarred()) {
        ShowLayoutMessage();
    } else if (window && GetFactory() && window->GetLayout()) {
        mRowManager = std::make_unique<MultiRowViewManager>(*window, this);
        mRowManager->SetFollowActiveRow(mFollowActiveRow);
        if (std::isfinite(mInitialDistance)) {
            mRowManager->SetVirtualExtent(true);
            mRowManager->SetExtentLimit(mInitialDistance);
        }
        mRowStack = std::make_unique<ScrollableViewStack>(true);
        mRowStack->RemoveAllViews();
        mRowStack->SetProvider(mRowManager.get());
        mResetPending = false;
        // Rows load at the first row update, once the window's size is known.
        mRebuildPending = true;
        // Scroll direction is measured against this value, so a new list starts from the top and
        // not from where the previous one was left.
        mLastVisibleTop = 0;
        layoutView->AddChild(mRowStack->GetHostView());
        UpdateLayoutSize();
        window->GetRefreshCoordinator().RequestRowRebuild(false);
    }
    layoutView->LayoutIfNeeded(true);
    FinishRebuild();
    layoutView->NeedsDisplay();
}

ScrollView* MultiRowViewBuilder::GetScrollView() const {
    LayoutView* layoutView = GetLayoutView();
    return layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
}

// The result is in the layout view's coordinates, the ones the row stack loads by. The scroll view
// reports its visible part in document terms, hence the conversion; without scroll view or content
// the layout view's own visible bounds serve.
CoordRect MultiRowViewBuilder::GetVisibleRect() const {
    LayoutView* layoutView = GetLayoutView();
    if (!layoutView) return {};
    const ScrollView* scrollView = GetScrollView();
    const IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    if (!content) return layoutView->GetVisibleBounds();
    return content->GetBoundingRectOfRectInTermsOfView(scrollView->GetVisibleDocumentRect(), layoutView);
}

void MultiRowViewBuilder::LoadRows(const CoordRect& visible, bool reload) {
    mRowStack->SetLoadRect(visible);
    if (reload) mRowStack->Reload();
    mRowStack->Update();
}

void MultiRowViewBuilder::UpdateRows() {
    if (!mRowStack || !mRowManager) return;
    // Someone else emptied the layout view: the rows are no longer shown.
    if (mRowStack->GetHostView()->GetParent() != GetLayoutView()) {
        DropRows();
        return;
    }
    DSDocWindow* window = GetWindow();
    // Rows are not built under the user's drag of the thumb, which passes
    // over most of them: the coordinator keeps the request, and the first
    // flush after the drag's end builds what then shows.
    if (const ScrollView* scrollView = GetScrollView(); scrollView && scrollView->IsScrollingInteractively()) {
        // The flags stay set on this early return, so the later update still finds all the pending
        // work.
        if (window) window->GetRefreshCoordinator().RequestRowRebuild(false);
        return;
    }
    // Taken before the load rectangle is replaced below, because both the width check and the
    // overlap check compare against what was loaded last time.
    const CoordRect previous = mRowStack->GetLoadRect();
    CoordRect visible = GetVisibleRect();
    // Rows are as wide as the window: a new width needs new rows.
    if (visible.width != previous.width) mRebuildPending = true;
    mRowStack->SetLoadRect(visible);

    if (mFollowActiveRow && visible.Bottom() >= mRowStack->GetDocumentBounds().Bottom() &&
        mRowManager->EnsureRecordLoaded(0) && previous.DoesIntersect(visible))
        mRebuildPending = true;
    // The reset comes before any unloading or reloading, so rows loaded further down come from the
    // manager's fresh state.
    if (mResetPending) {
        mRowManager->Reset();
        mResetPending = false;
    }
    if (mRebuildPending) {
        mRowStack->UnloadAll();
        mRowStack->RemoveAllViews();
        mRebuildPending = false;
        // A full rebuild loads each row anew, which covers a pending reload too.
        mReloadPending = false;
    }
    if (std::exchange(mReloadPending, false)) {
        // Group rows came or went: the rows move, their views stay bound.
        mRowStack->SetDocumentBounds(mRowManager->CalcDocumentRect(true));
        mRowStack->Reload();
    }
    mRowStack->Update();
    UpdateLayoutSize();

    // A smaller document may have moved the scroll position: load what shows now.
    for (int pass = 0; pass < 2; ++pass) {
        const CoordRect now = GetVisibleRect();
        // Resizing can move the visible part again, so the check repeats until the load rectangle
        // matches, at most twice, which keeps a size that never settles from looping.
        if (now == mRowStack->GetLoadRect()) break;
        LoadRows(now, true);
        UpdateLayoutSize();
    }
    visible = GetVisibleRect();
    mRowStack->SetLoadRect(visible);

    if (ScrollView* scrollView = GetScrollView();
        mFollowActiveRow && scrollView && mRowManager->NeedsScrollCorrection()) {
        if (scrollView->IsScrollingInteractively()) {
            // Correcting the position under the user's drag would fight it.
            if (window) window->GetRefreshCoordinator().RequestRowRebuild(false);
        } else {
            const Quarn::CoordPoint position = scrollView->GetCurScrollPos();
            // AdjustScrollPosition may mark a rebuild and request another update, so a corrected
            // position gets its rows in a following pass.
            scrollView->ScrollTo({position.x, AdjustScrollPosition(position.y)});
        }
    }
    NoteScrollDirection(visible);
    if (window) window->RefreshGutter();
}

// Tells the record cursor how far to read ahead, and which way: positive when moving down,
// negative when moving up. With a visible height of 650 and a body of 100, 6 whole rows fit, so
// the hint is 8 or -8. A body height of zero would divide by zero and uses a fixed count instead.
void MultiRowViewBuilder::NoteScrollDirection(const CoordRect& visible) {
    if (visible.y == mLastVisibleTop) return;
    LayoutObjectRenderProxyManager* proxies = GetRenderProxyManager();
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (proxies && layout) {
        const Coord body = layout->GetPartList().GetPartHeight(Quarn::LayoutPart::kBodyPart);
        const int32_t rows = body > 0 ? int32_t(int16_t(visible.height / body)) + 2 : kReadAheadWithoutBody;
        proxies->GetRecordCursor().SetReadAheadHint(visible.y > mLastVisibleTop ? rows : -rows);
    }
    mLastVisibleTop = visible.y;
}

// Offset 0 is ignored. The rectangle is measured before the record is loaded, and that same
// rectangle is repainted afterwards. The stack is updated only if the record was loaded and lies
// within the load rectangle extended vertically by its own height; rows farther away wait until
// they are scrolled near.
void MultiRowViewBuilder::RefreshRow(uint64_t offset) {
    if (!mRowManager || !mRowStack || offset == 0) return;
    if (mResetPending) {
        mRowManager->Reset();
        mResetPending = false;
    }
    const CoordRect rect = mRowManager->CalcRecordRect(offset, false);
    if (mRowManager->EnsureRecordLoaded(offset)) {
        const CoordRect loaded = mRowStack->GetLoadRect();
        if (rect.DoesIntersect(loaded.Outset(0, loaded.height))) mRowStack->Update();
    }
    if (!rect.IsEmpty()) mRowStack->GetHostView()->NeedsDisplayInRect(rect);
    UpdateLayoutSize();
}

void MultiRowViewBuilder::RefreshCurrentRowStates() {
    if (!mRowStack) return;
    bool changed = false;
    // The compound assignment calls UpdateCurrentRowState on every parts view, even once a change
    // is found; a short-circuiting test would leave later rows with an old state.
    for (const StackedRowEntry& row : mRowStack->GetLoadedRows())
        if (auto* partsView = dynamic_cast<PartsView*>(row.GetView())) changed |= partsView->UpdateCurrentRowState();
    // The gutter's cells mark the current row as well.
    if (changed && GetWindow()) GetWindow()->RefreshGutter();
}

// Only informs the manager and marks a reload; the rows on screen move at the next UpdateRows.
void MultiRowViewBuilder::NoteRecordChanged(uint64_t offset) {
    if (!mRowManager) return;
    mRowManager->NoteRecordChanged(offset);
    mReloadPending = true;
}

bool MultiRowViewBuilder::ShowsRecord(const Quarn::KTAbstractKey& recordKey) const {
    if (!mRowStack) return false;
    const Quarn::KTSerialKey<9> record(recordKey);
    return std::ranges::any_of(mRowStack->GetLoadedRows(), [&](const StackedRowEntry& row) {
        const auto* info = dynamic_cast<const MultiRowViewPartViewInstanceInfo*>(row.instanceInfo.get());
        return info && info->GetRecordKey() == record;
    });
}

// Lists each record once, in the order of the loaded rows, though several rows may carry the same
// record. Rows without record information or with a zero key are left out.
std::vector<Quarn::KTSerialKey<9>> MultiRowViewBuilder::GetShownRecords() const {
    std::vector<Quarn::KTSerialKey<9>> records;
    if (!mRowStack) return records;
    for (const StackedRowEntry& row : mRowStack->GetLoadedRows()) {
        const auto* info = dynamic_cast<const MultiRowViewPartViewInstanceInfo*>(row.instanceInfo.get());
        if (!info || info->GetRecordKey().GetValue() == 0) continue;
        if (std::ranges::find(records, info->GetRecordKey()) == records.end()) records.push_back(info->GetRecordKey());
    }
    return records;
}

CoordRect MultiRowViewBuilder::GetRowRect(uint64_t offset) const {
    if (!mRowManager || offset == 0) return {};
    return mRowManager->CalcRecordRect(offset, false);
}

// Returns the position limited to the document, after the manager has rebuilt from its top cursor.
// With a document from 0 to 1000 and a load height of 300, the highest position is 700, so 850
// becomes 700. A document shorter than the window would give a negative upper limit; taking the
// maximum with its top keeps the clamp's range valid.
Coord MultiRowViewBuilder::AdjustScrollPosition(Coord position) {
    if (!mRowManager || !mRowStack) return position;
    mRowManager->RebuildFromTopCursor();
    const CoordRect document = mRowManager->CalcDocumentRect(true);
    const Coord highest = std::max<double>(document.y, document.Bottom() - mRowStack->GetLoadRect().height);
    const Coord corrected = std::clamp<double>(position, document.y, highest);
    if (corrected != position && GetWindow()) {
        mRebuildPending = true;
        GetWindow()->GetRefreshCoordinator().RequestRowRebuild(false);
    }
    return corrected;
}

void MultiRowViewBuilder::UpdateLayoutSize() {
    DSDocWindow* window = GetWindow();
    LayoutView* layoutView = GetLayoutView();
    if (!mRowManager || !mRowStack || !window || !layoutView || !window->GetLayout()) return;
    // The document's size stays as it is while the user drags along it.
    if (const ScrollView* scrollView = GetScrollView();
        mFollowActiveRow && scrollView && scrollView->IsScrollingInteractively()) {
        window->GetRefreshCoordinator().RequestRowRebuild(false);
        return;
    }
    const Quarn::OVLayout& layout = *window->GetLayout();
    const CoordRect document = mRowManager->CalcDocumentRect(true);
    mRowStack->SetDocumentBounds(document);
    // The extent runs from zero to the document's bottom, not just its height: a document starting
    // at 200 and 800 high gives 1000, so rows keep their positions inside the host.
    const CoordRect extent{0, 0, document.width, document.Bottom()};
    mRowStack->GetHostView()->SetFrame(extent);

    // The layout view's own units are the layout's; the document view shows
    // them, and the scroll view scrolls them, at the window's zoom.
    const Coord topNav = layout.GetTopNavPartHeight();
    // A short list still fills the window. With rows ending at 400, a visible height of 600 and
    // navigation parts of 50 and 30, the layout bounds start at 50 and are 520 high, leaving the
    // last 30 for the bottom part.
    const Coord shown = std::max<double>(document.Bottom(), GetVisibleRect().height);
    layoutView->SetLayoutBounds(
        {0, topNav, document.width, shown - topNav - layout.GetBottomNavPartHeight()});
    if (!(layoutView->GetFrame() == extent)) layoutView->SetFrame(extent);
    // A zero or negative zoom counts as 1, so the scrollable size never collapses. An extent of
    // 800 by 1000 at 1.5 scrolls as 1200 by 1500.
    const double scale = window->GetScaleFactor() > 0 ? window->GetScaleFactor() : 1.0;
    if (ScrollView* scrollView = GetScrollView())
        scrollView->SetDocumentBounds({0, 0, extent.width * scale, extent.height * scale});
}
