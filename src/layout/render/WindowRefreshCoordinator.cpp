#include "layout/render/WindowRefreshCoordinator.h"

void WindowRefreshCoordinator::RequestRowRebuild(bool reset) {
    mRowRebuild = true;
    mRowRebuildReset = mRowRebuildReset || reset;
    mWorkPending = true;
}

void WindowRefreshCoordinator::NoteDataChange(int32_t, const Quarn::KTAbstractKey&, const Quarn::KTAbstractKey&,
                                              const Quarn::DBFieldSpec&) {
    ++mDataChanges;
    mWorkPending = true;
}

void WindowRefreshCoordinator::Flush(bool) {
    ++mFlushCount;
    mFullRefresh = false;
    mRevealCurrentRow = false;
    mRowRebuild = false;
    mRowRebuildReset = false;
    mRequests.clear();
    mWorkPending = false;
}
