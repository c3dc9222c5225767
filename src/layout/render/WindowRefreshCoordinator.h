#pragma once

#include <cstdint>

namespace Quarn {
class DBFieldSpec;
class KTAbstractKey;
} // namespace Quarn
class DSDocWindow;

/// A document window's collector of refresh requests: changes are noted as they
/// come and flushed into refreshes of objects, records and rows in one pass.
/// Until the layout views exist it only keeps the requests.
class WindowRefreshCoordinator {
public:
    explicit WindowRefreshCoordinator(DSDocWindow& window) : mWindow(window) {}
    WindowRefreshCoordinator(const WindowRefreshCoordinator&) = delete;
    WindowRefreshCoordinator& operator=(const WindowRefreshCoordinator&) = delete;

    DSDocWindow& GetWindow() const { return mWindow; }

    void RequestFullRefresh() {
        mFullRefresh = true;
        mWorkPending = true;
    }
    bool HasFullRefreshRequest() const { return mFullRefresh; }
    void SetWorkPending(bool on) { mWorkPending = on; }
    bool IsWorkPending() const { return mWorkPending; }

    /// The current row is to be revealed once the rows are built.
    void SetRevealCurrentRowRequest() {
        mRevealCurrentRow = true;
        mWorkPending = true;
    }
    bool HasRevealCurrentRowRequest() const { return mRevealCurrentRow; }
    /// The rows of list and table view are to be built again; `reset` drops what they kept.
    void RequestRowRebuild(bool reset);
    bool AreRowsToBeRebuilt() const { return mRowRebuild; }
    bool IsRowRebuildReset() const { return mRowRebuildReset; }

    /// An engine data-change notice (change kind, table, record, field).
    void NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey, const Quarn::KTAbstractKey& recordKey,
                        const Quarn::DBFieldSpec& field);
    int32_t GetNotedDataChangeCount() const { return mDataChanges; }

private:
    DSDocWindow& mWindow;
    bool mFullRefresh{false};
    bool mWorkPending{false};
    bool mRevealCurrentRow{false};
    bool mRowRebuild{false};
    bool mRowRebuildReset{false};
    int32_t mDataChanges{0};
};
