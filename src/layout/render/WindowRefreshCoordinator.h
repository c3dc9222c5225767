#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {
class DBFieldSpec;
class LayoutObjectStore;
} // namespace Quarn
class DSDocWindow;
class MultiRowViewBuilder;

/// A document window's collector of refresh requests. The engine's change
/// notices become marks on the layout's own objects and the window's
/// requests one-byte flags; `Flush` carries them out together, so that a
/// burst of changes costs one refresh of what they reached. In list and
/// table view a change bound to one record reaches only that record's views.
class WindowRefreshCoordinator {
public:
    /// Marks on a layout object's volatile flags.
    static constexpr uint32_t kDataChangedMark = 0x40000;
    static constexpr uint32_t kRepetitionChangedMark = 0x80000;
    static constexpr uint32_t kEveryRecordMark = 0x100000;
    static constexpr uint32_t kMarkMask = 0x1C0000;
    /// The scroll request that keeps the active object in sight.
    static constexpr int32_t kScrollToActiveObject = 5;

    explicit WindowRefreshCoordinator(DSDocWindow& window) : mWindow(window) {}
    WindowRefreshCoordinator(const WindowRefreshCoordinator&) = delete;
    WindowRefreshCoordinator& operator=(const WindowRefreshCoordinator&) = delete;

    DSDocWindow& GetWindow() const { return mWindow; }

    // Queries.
    /// A full refresh, a rebuild of the window's views or a reload of its
    /// layout is pending: single refreshes would be done for nothing.
    bool NeedsLayoutReload() const;
    bool HasPendingFullRefresh() const { return NeedsLayoutReload() || mFormRecordChanged; }
    /// Whether some view of the window shows the record.
    bool IsRecordDisplayed(const Quarn::KTAbstractKey& recordKey) const;

    // The engine's notices.
    void NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey, const Quarn::KTAbstractKey& recordKey,
                        const Quarn::DBFieldSpec& field);
    void NoteSortFieldChange(const Quarn::KTAbstractKey& tableKey, const Quarn::DBFieldSpec& field,
                             const Quarn::KTAbstractKey& recordKey);
    void NoteFieldChange(const Quarn::KTAbstractKey& tableKey, const Quarn::DBFieldSpec& field,
                         const Quarn::KTAbstractKey& recordKey);
    void NoteRelatedRecordChange(const Quarn::KTAbstractKey& tableKey, const Quarn::KTAbstractKey& recordKey);
    /// The found set's summaries were touched: the objects that show summary
    /// fields refresh, and the touched mark is cleared.
    void NoteSummaryChange();
    void NoteCurrentRecordChange(const Quarn::KTAbstractKey& recordKey);

    // Requests, carried out by the next flush.
    void RequestFullRefresh();
    /// A zoom change: the full refresh waits for `ResumeAfterZoom`.
    void RequestFullRefreshAfterZoom();
    void RequestAuxiliaryViewsRefresh();
    /// The rows of list and table view are brought in line; `reset` has the
    /// row builder forget the rows it kept.
    void RequestRowRebuild(bool reset);
    /// The active object is updated after the flush; a false argument wins
    /// over true ones until then.
    void RequestActiveObjectUpdate(bool argument);
    void CancelActiveObjectUpdate();
    void RequestCurrentRowRefresh();
    void RequestRevealCurrentRow();
    void RequestPopoverRestyle();
    void RequestActiveObjectRestyle();
    void RequestViewStatesRefresh();
    /// A scroll of the window (1 home, 2 end, 3 page up, 4 page down, 5 to the active object).
    void RequestScroll(int32_t request);
    /// The window is about to scroll at once: the active object's update is
    /// dropped, a reveal of the current row becomes a refresh of it (the
    /// scroll decides what shows) and no scroll is left waiting.
    void PrepareImmediateScroll();

    // Done at once.
    void RefreshRecordNow(const Quarn::KTAbstractKey& recordKey, bool withPortalScroll, bool fieldsOnly);
    void RefreshRecordParts(const Quarn::KTAbstractKey& recordKey, bool sendNow);
    void ResetPortalScrolling(bool allRecords);
    /// Ends the zoom suspension: zoom and scroll are applied again.
    void ResumeAfterZoom();
    /// Carries out what is pending; `complete` also brings the rows in line.
    /// Nothing is done, and nothing dropped, while the views wait for a
    /// rebuild or a zoom change.
    void Flush(bool complete);
    /// After the views were rebuilt: what the new views made moot goes;
    /// whether anything is left pending.
    bool Reset();

    // State, as the flush will find it.
    bool IsPending() const { return mPending; }
    /// The window shows what the model holds: nothing waits for a flush.
    void ClearPending() { mPending = false; }
    bool HasFullRefreshRequest() const { return mFullRefresh; }
    bool HasRevealCurrentRowRequest() const { return mRevealCurrentRow; }
    bool HasCurrentRowRefreshRequest() const { return mCurrentRowRefresh; }
    bool HasActiveObjectUpdateRequest() const { return mActiveObjectUpdate; }
    bool GetActiveObjectUpdateArgument() const { return mActiveObjectArg; }
    bool AreRowsToBeRebuilt() const { return mRowRebuild; }
    bool IsRowRebuildReset() const { return mRowReset; }
    bool HasAuxiliaryViewsRequest() const { return mAuxiliaryRefresh; }
    bool HasRefreshRelatedRequest() const { return mRefreshRelated; }
    bool HasFormRecordChanged() const { return mFormRecordChanged; }
    bool IsSuspended() const { return mSuspended; }
    int32_t GetScrollRequest() const { return mScrollRequest; }
    uint16_t GetRepetition() const { return mRepetition; }
    const Quarn::KTSerialKey<9>& GetNoteRecord() const { return mNoteRecord; }
    const Quarn::KTSerialKey<9>& GetDisplayedRecord() const { return mDisplayedRecord; }

private:
    friend class DependentObjectMarker;

    /// The window's row builder in list and table view; none in form view.
    MultiRowViewBuilder* GetRowBuilder() const;
    bool IsRebuildPending() const { return NeedsLayoutReload(); }
    bool IsFrozenByScript() const;
    bool IsMultiRow() const;
    Quarn::KTSerialKey<9> GetCurrentRecord() const;
    void FlushMarkedObjects();
    void ClearObjectMarks();

    DSDocWindow& mWindow;
    Quarn::KTSerialKey<9> mNoteRecord;
    Quarn::KTSerialKey<9> mDisplayedRecord;
    uint16_t mRepetition{1};
    Quarn::KTSerialKey<9> mPortalRecord;
    bool mFullRefresh{false};
    bool mRowRebuild{false};
    bool mRowReset{false};
    bool mAuxiliaryRefresh{false};
    bool mViewStatesRefresh{false};
    bool mFormRecordChanged{false};
    bool mRefreshRelated{false};
    bool mPending{false};
    bool mSuspended{false};
    bool mActiveObjectUpdate{false};
    bool mCurrentRowRefresh{false};
    bool mRevealCurrentRow{false};
    bool mActiveObjectArg{true};
    bool mRestyleActiveObject{false};
    bool mRestylePopover{false};
    int32_t mScrollRequest{0};
};
