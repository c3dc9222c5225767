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

    /// The views of the current record fetch their data again and redraw now;
    /// in form view they are every object view of the window.
    void RefreshRecordNow();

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
    /// the flush clears them. Only the current row's refresh is performed:
    /// the others are dropped unseen until their refreshes are built.
    enum class Request : uint8_t {
        /// The current record's row of a list or table is redrawn.
        kCurrentRowRefresh,
        /// Not performed yet: the views of the record shown before are redrawn.
        kCurrentRecordChange,
        /// Not performed yet: the object being edited is restyled for its record.
        kActiveObjectRestyle,
        /// Not performed yet: the open popover is restyled.
        kPopoverRestyle,
        /// Not performed yet: portals scroll back to their stored positions.
        kResetPortalScrolling,
        /// Not performed yet: header, footer and navigation views refresh.
        kAuxiliaryViewsRefresh,
        /// Not performed yet: a record's views refresh at once.
        kRecordRefreshNow,
        /// Not performed yet: a record's body part refreshes.
        kRecordPartsRefresh,
        /// Not performed yet: objects that show summaries refresh.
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
    /// Performs the collected requests; `idle` at the idle pass. Nothing is
    /// done, and nothing dropped, while the window's views wait for a
    /// rebuild. A full refresh has every object view fetch its data again;
    /// then the current row is revealed or refreshed, and the rows of list
    /// and table view are brought in line at every flush, since the render
    /// pass's flush is the one that follows scrolling. The other requests are
    /// only cleared until their refreshes exist.
    void Flush(bool idle);
    /// After the views were rebuilt: the full refresh and the rows' reset are
    /// moot and go with the requests that have no state of their own, except
    /// the current row's refresh; that and the reveal wait for the rows.
    /// Whether anything is left pending.
    bool Reset();
    int32_t GetFlushCount() const { return mFlushCount; }

    /// An engine data-change notice (change kind, table, record, field).
    void NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey,
                        const Quarn::KTAbstractKey& recordKey, const Quarn::DBFieldSpec& field);
    int32_t GetNotedDataChangeCount() const { return mDataChanges; }

private:
    /// The window's row builder in list and table view; none in form view.
    MultiRowViewBuilder* GetRowBuilder() const;
    void FlushFullRefresh();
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
