#include "layout/render/WindowRefreshCoordinator.h"

#include "dbcore/DBCursor.h"
#include "docwindow/DSDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"

#include <algorithm>
#include <utility>

void WindowRefreshCoordinator::RequestRowRebuild(bool reset) {
    mRowRebuild = true;
    mRowRebuildReset = mRowRebuildReset || reset;
    mWorkPending = true;
}

void WindowRefreshCoordinator::NoteDataChange(int32_t, const Quarn::KTAbstractKey&,
                                              const Quarn::KTAbstractKey&, const Quarn::DBFieldSpec&) {
    ++mDataChanges;
    mWorkPending = true;
}

MultiRowViewBuilder* WindowRefreshCoordinator::GetRowBuilder() const {
    if (!mWindow.IsMultiRowView()) return nullptr;
    LayoutViewController* controller = mWindow.GetLayoutViewController();
    return controller ? controller->GetMultiRowViewBuilder() : nullptr;
}

void WindowRefreshCoordinator::FlushRows() {
    MultiRowViewBuilder* rows = GetRowBuilder();
    if (!rows) {
        mRevealCurrentRow = false;
        return;
    }
    if (std::exchange(mRowRebuildReset, false)) {
        rows->SetResetPending();
        rows->SetRebuildPending();
    }
    const bool refreshCurrentRow =
        std::ranges::find(mRequests, Request::kCurrentRowRefresh) != mRequests.end();
    if (std::exchange(mRevealCurrentRow, false)) {
        // While rows are still to be rebuilt the window asks again, for the next flush.
        mWindow.RevealCurrentRow();
    } else if (refreshCurrentRow) {
        const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
        rows->RefreshRow(cursor ? cursor->GetRowOffset() : 0);
    }
    if (std::exchange(mRowRebuild, false)) rows->UpdateRows();
}

void WindowRefreshCoordinator::FlushFullRefresh() {
    if (!mFullRefresh && !mWindow.NeedLayoutReload()) return;
    mFullRefresh = false;
    // Every view fetches its record's data again and redraws with it. The
    // body part's own refresh of the full refresh is left out: parts' blocks
    // draw nothing of their own yet.
    if (LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager())
        manager->RefreshAllObjectData();
}

void WindowRefreshCoordinator::RefreshRecordNow() {
    if (LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager()) manager->RefreshAllObjectData();
}

void WindowRefreshCoordinator::Flush(bool) {
    ++mFlushCount;
    // The rebuild makes every view anew; what it leaves to do is kept
    // (Reset, after the rebuild, drops the rest).
    if (mWindow.IsViewRebuildPending()) return;
    FlushFullRefresh();
    FlushRows();
    mRequests.clear();
    mWorkPending = mRevealCurrentRow;
}

bool WindowRefreshCoordinator::Reset() {
    mFullRefresh = false;
    mRowRebuildReset = false;
    std::erase_if(mRequests, [](Request request) { return request != Request::kCurrentRowRefresh; });
    mWorkPending = mRevealCurrentRow || !mRequests.empty();
    return mWorkPending;
}
