#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {
class DBFieldSpec;
class KTAbstractKey;
} // namespace Quarn
class DSDocWindow;
class MultiRowViewBuilder;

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

    /// The requests that have no state of their own yet, in the order made;
    /// the flush clears them.
    enum class Request : uint8_t {
        kCurrentRowRefresh,
        kCurrentRecordChange,
        kActiveObjectRestyle,
        kPopoverRestyle,
        kResetPortalScrolling,
        kAuxiliaryViewsRefresh,
        kRecordRefreshNow,
        kRecordPartsRefresh,
        kSummaryChange,
    };
    void Note(Request request) {
        mRequests.push_back(request);
        mWorkPending = true;
    }
    const std::vector<Request>& GetRequests() const { return mRequests; }
    /// Whether the layout must be read again before anything is refreshed.
    bool NeedsLayoutReload() const { return mLayoutReload; }
    void SetNeedsLayoutReload(bool on) { mLayoutReload = on; }
    /// Performs the collected requests; `idle` at the idle pass. The rows of
    /// list and table view are brought in line at every flush, since the
    /// render pass's flush is the one that follows scrolling; the other
    /// requests are only cleared until their refreshes exist.
    void Flush(bool idle);
    int32_t GetFlushCount() const { return mFlushCount; }

    /// An engine data-change notice (change kind, table, record, field).
    void NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey,
                        const Quarn::KTAbstractKey& recordKey, const Quarn::DBFieldSpec& field);
    int32_t GetNotedDataChangeCount() const { return mDataChanges; }

private:
    /// The window's row builder in list and table view; none in form view.
    MultiRowViewBuilder* GetRowBuilder() const;
    void FlushRows();

    DSDocWindow& mWindow;
    bool mFullRefresh{false};
    bool mWorkPending{false};
    bool mRevealCurrentRow{false};
    bool mRowRebuild{false};
    bool mRowRebuildReset{false};
    int32_t mDataChanges{0};
    std::vector<Request> mRequests;
    bool mLayoutReload{false};
    int32_t mFlushCount{0};
};
