#include "layout/render/WindowRefreshCoordinator.h"

#include "dbcore/DBCursor.h"
#include "docwindow/DSDocWindow.h"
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

void WindowRefreshCoordinator::Flush(bool) {
    ++mFlushCount;
    // Rows wait for the views they lie in; the rebuild asks for them again.
    const bool rebuildPending = mWindow.IsViewRebuildPending();
    if (!rebuildPending) FlushRows();
    mFullRefresh = false;
    mRequests.clear();
    mWorkPending = mRevealCurrentRow || (rebuildPending && mRowRebuild);
}
