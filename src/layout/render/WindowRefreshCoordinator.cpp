/*
 * Collects change notices and refresh requests for one document window and carries them out
 * together in Flush. Field, related-record and summary notices put marks on the layout's objects
 * through a DependentObjectMarker made on the stack, while requests set a member flag and
 * mPending. Flush turns flags and marks into calls on the render proxy manager, the row builder
 * and the active object in a fixed order, then clears the marks. In list and table view the marks
 * belong to one noted record at a time, so a notice for another record flushes first, or asks for
 * a full refresh while a script keeps the window frozen.
 */
#include "layout/render/WindowRefreshCoordinator.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/LayoutReferenceList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/IView.h"

#include <algorithm>
#include <utility>

using Quarn::KTAbstractKey;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;

namespace {

/// The view message that has a parts view redraw its parts for its record.
constexpr uint64_t kPartsRefreshMessage = 1;

// A serial value of 0 counts as empty too. The test for a truly empty key comes first, so such a
// key is not converted.
bool IsEmptyKey(const KTAbstractKey& key) {
    return key.IsEmpty() || KTSerialKey<9>(key).GetValue() == 0;
}

// Both kinds of empty key become the default key, so callers can test the result with GetValue()
// alone.
KTSerialKey<9> AsRecord(const KTAbstractKey& key) {
    return IsEmptyKey(key) ? KTSerialKey<9>() : KTSerialKey<9>(key);
}

/// The first parts view under the root, not looking inside one once found,
/// that shows the record and holds the body part.
PartsView* FindBodyPartsView(IView* root, const KTSerialKey<9>& record, const Quarn::OVLayout& layout) {
    if (!root) return nullptr;
    if (auto* parts = dynamic_cast<PartsView*>(root)) {
        // A parts view that does not match ends this branch only. The caller's loop goes on to the
        // next sibling, where another parts view may show the record.
        if (!parts->IsVisible() || !(parts->GetRecordID() == record)) return nullptr;
        for (int32_t index : parts->GetShownParts())
            if (const Quarn::LayoutPart* part = layout.GetPartList().GetPart(index);
                part && part->GetType() == Quarn::LayoutPart::kBodyPart)
                return parts;
        return nullptr;
    }
    for (IView* child : root->GetChildren())
        if (PartsView* found = FindBodyPartsView(child, record, layout)) return found;
    return nullptr;
}

} // namespace

/// Puts the refresh marks of one change notice on the layout's objects that
/// show what changed; the coordinator learns that something is pending when
/// the marker goes having marked.
class DependentObjectMarker {
public:
    DependentObjectMarker(WindowRefreshCoordinator& coordinator, uint32_t bits)
        : mCoordinator(coordinator), mWindow(coordinator.GetWindow()), mReferences(mWindow.GetFileUser()),
          mBits(bits) {}
    // Nothing is raised when no object was marked, so a notice about a field the layout does not
    // show leads to no flush by itself.
    ~DependentObjectMarker() {
        if (mMarked) mCoordinator.mPending = true;
    }
    DependentObjectMarker(const DependentObjectMarker&) = delete;
    DependentObjectMarker& operator=(const DependentObjectMarker&) = delete;

    void SetBits(uint32_t bits) { mBits = bits; }

    // Must succeed before objects can be marked: without a store, MarkObjects returns at once.
    bool Reset(Quarn::OVLayout* layout) {
        if (!mReferences.Reset(layout)) return false;
        mStore = &layout->GetObjectStore();
        return true;
    }

    // Call this before marking for the new record. Flush ends by clearing the marks of all
    // objects, so marks set earlier by the same notice would be used up for the old record. If
    // record 12 is noted and a notice for 15 arrives in list view, the marks for 12 are carried
    // out first and then 15 is noted. In form view the note is just replaced, because
    // FlushMarkedObjects does not narrow by record there.
    void NoteCurrentRecord(const KTSerialKey<9>& record) {
        if (record == mCoordinator.mNoteRecord) return;
        if (mCoordinator.IsFrozenByScript()) {
            mCoordinator.mFullRefresh = true;
            mCoordinator.mPending = true;
        } else if (mCoordinator.IsMultiRow()) {
            // The marks so far belong to the record noted before: they are
            // carried out for it before the new record's start.
            mCoordinator.Flush(true);
        }
        mCoordinator.mNoteRecord = record;
    }

    // Works on the objects the last successful Reset of mReferences selected. Keys the store no
    // longer resolves are skipped and do not count as marked.
    void MarkObjects() {
        if (!mStore) return;
        for (const KTSerialKey<9>& key : mReferences.GetObjects()) {
            LayoutObject* object = mStore->Get(key);
            if (!object) continue;
            object->SetVolatileFlags(mBits, true);
            mMarked = true;
            // A portal shows related records, so the active object, if there is one, is told to
            // refresh its related data as well.
            if (object->GetType() == LayoutObject::kPortalObject)
                if (DSActiveObjectBase* active = mWindow.GetActiveObject()) active->SetRefreshRelated(true);
        }
    }

    bool ResetReferences(const KTAbstractKey& table, const KTAbstractKey& field) {
        return mReferences.Reset(table, field);
    }

    void MarkObjectsOfTable(const KTAbstractKey& table) {
        if (!mReferences.Reset(table, KTSerialKey<9>())) return;
        // The list is copied because each Reset in the loop below points mReferences at another
        // field.
        const std::vector<KTSerialKey<9>> fields = mReferences.GetFields();
        if (fields.empty()) MarkObjects(); // a table shown by portals alone
        for (const KTSerialKey<9>& field : fields)
            if (mReferences.Reset(table, field)) MarkObjects();
    }

    /// The objects of the other table's calculations that follow (table, field).
    void MarkDependentFields(const KTAbstractKey& table, const KTAbstractKey& field, const KTAbstractKey& other) {
        // The catalog asked is the other table's, since its calculations are the ones that follow
        // the field. If calculation 8 of table 2 uses field 3 of table 1, the call with (1, 3, 2)
        // marks the objects showing field 8 of table 2.
        Quarn::DBFieldCatalog* catalog = mWindow.GetFileUser().GetFieldCatalog(other);
        if (!catalog || IsEmptyKey(field)) return;
        for (const KTSerialKey<9>& dependent : catalog->GetDependencyList(table, field))
            if (mReferences.Reset(other, dependent)) MarkObjects();
    }

    // With allTables false nothing is marked. NoteFieldChange passes that while a rebuild is
    // pending.
    void MarkRelatedDependents(const KTAbstractKey& table, const KTAbstractKey& field, bool allTables) {
        if (!mWindow.GetFileUser().GetFieldCatalog(table)) return;
        if (!allTables) return;
        // Every table the layout shows, the changed one included: its own
        // calculations follow the field as well.
        const std::vector<KTSerialKey<9>> tables = mReferences.GetTables();
        for (const KTSerialKey<9>& other : tables) MarkDependentFields(table, field, other);
    }

    /// The objects of the table's summary fields.
    void MarkSummaryFields(const KTAbstractKey& table) {
        Quarn::DBFieldCatalog* catalog = mWindow.GetFileUser().GetFieldCatalog(table);
        if (!catalog) return;
        for (const KTSerialKey<9>& field : catalog->GetSummaryFieldList())
            if (mReferences.Reset(table, field)) MarkObjects();
    }

    // Needs no layout, so NoteSummaryChange can ask it before resetting the marker and stop early
    // for a table without summary fields.
    bool HasSummaryFields(const KTAbstractKey& table) {
        Quarn::DBFieldCatalog* catalog = mWindow.GetFileUser().GetFieldCatalog(table);
        return catalog && !catalog->GetSummaryFieldList().empty();
    }

private:
    WindowRefreshCoordinator& mCoordinator;
    DSDocWindow& mWindow;
    // Constructed from mWindow, so it must stay declared after it: members are initialised in
    // declaration order.
    Quarn::LayoutReferenceList mReferences;
    uint32_t mBits;
    bool mMarked{false};
    Quarn::LayoutObjectStore* mStore{nullptr};
};

bool WindowRefreshCoordinator::NeedsLayoutReload() const {
    return mFullRefresh || mWindow.IsViewRebuildPending() || mWindow.NeedLayoutReload();
}

// The freeze counts only while the script's runtime is running. A script that froze the window but
// is not running does not hold refreshes back.
bool WindowRefreshCoordinator::IsFrozenByScript() const {
    RunningScript* script = GetRunningScript();
    return script && script->IsWindowFrozen() && script->GetRuntimeBase().IsRunning();
}

bool WindowRefreshCoordinator::IsMultiRow() const {
    return mWindow.IsListView() || mWindow.IsTableView();
}

KTSerialKey<9> WindowRefreshCoordinator::GetCurrentRecord() const {
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    return cursor ? AsRecord(cursor->GetRowKey()) : KTSerialKey<9>();
}

// Null outside multi-row views and also while there is no controller, so callers must check the
// result even when IsMultiRow is true.
MultiRowViewBuilder* WindowRefreshCoordinator::GetRowBuilder() const {
    if (!mWindow.IsMultiRowView()) return nullptr;
    LayoutViewController* controller = mWindow.GetLayoutViewController();
    return controller ? controller->GetMultiRowViewBuilder() : nullptr;
}

// The quick comparisons come first and the row builder is asked last. In form view and in layout
// mode only the current record counts as displayed. In the other modes of a list or table, the
// noted record counts without asking the builder.
bool WindowRefreshCoordinator::IsRecordDisplayed(const KTAbstractKey& recordKey) const {
    const KTSerialKey<9> record = AsRecord(recordKey);
    if (record.GetValue() == 0) return false;
    if (record == GetCurrentRecord()) return true;
    if (!IsMultiRow() || mWindow.GetUserMode() == Quarn::OVWindowModel::kLayoutMode) return false;
    if (record == mNoteRecord) return true;
    const MultiRowViewBuilder* rows = GetRowBuilder();
    return rows && rows->ShowsRecord(record);
}

// ---- Notices

void WindowRefreshCoordinator::NoteDataChange(int32_t, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                                              const Quarn::DBFieldSpec& field) {
    // The sort notice goes first because NoteFieldChange may flush when the noted record changes:
    // the row rebuild it asked for is then already part of that flush.
    if (!IsEmptyKey(field.GetFieldKey())) {
        NoteSortFieldChange(tableKey, field, recordKey);
        NoteFieldChange(tableKey, field, recordKey);
        return;
    }
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const KTSerialKey<9> ownTable =
        layout ? mWindow.GetFileUser().GetTableAliasCatalog().GetBaseTableKey(layout->GetTableAliasKey())
               : KTSerialKey<9>();
    // An empty table key is treated as the layout's own table. With own table 5, a notice for
    // table 7 takes the related path, one for table 5 and record 12 refreshes that record, and one
    // for table 5 without a record ends in a full refresh. Without a layout the own table is
    // empty, so a notice naming a table takes the related path.
    if (!IsEmptyKey(tableKey) && !(KTSerialKey<9>(tableKey) == ownTable)) {
        NoteRelatedRecordChange(tableKey, recordKey);
    } else if (!IsEmptyKey(recordKey)) {
        RefreshRecordNow(recordKey, false, false);
    } else {
        mFullRefresh = true;
        mPending = true;
    }
}

void WindowRefreshCoordinator::NoteSortFieldChange(const KTAbstractKey& tableKey, const Quarn::DBFieldSpec& field,
                                                   const KTAbstractKey& recordKey) {
    // The record keeps its place in the set; what changes is which of its
    // neighbours share its group, so the group rows around it move.
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    MultiRowViewBuilder* builder = GetRowBuilder();
    // Group rows matter here only in browse mode and only where a row builder exists, so form view
    // leaves at this point.
    if (!builder || !rows || mWindow.GetUserMode() != Quarn::OVWindowModel::kBrowseMode) return;
    if (!(rows->GetTableKey() == KTSerialKey<9>(tableKey))) return;
    // The field may have been set through another occurrence of the table.
    const auto& entries = rows->GetSortSpec().GetEntryVector();
    if (std::ranges::none_of(entries, [&](const auto& entry) { return entry.field.GetFieldKey() == field.GetFieldKey(); }))
        return;
    // Offset 0 means the record is not in the row set, and there is no row to move. The rebuild is
    // asked for without a reset, so it does not raise mRowReset.
    if (const uint64_t offset = rows->FindRow(recordKey); offset != 0) {
        builder->NoteRecordChanged(offset);
        RequestRowRebuild(false);
    }
}

void WindowRefreshCoordinator::NoteFieldChange(const KTAbstractKey& tableKey, const Quarn::DBFieldSpec& field,
                                               const KTAbstractKey& recordKey) {
    // A hidden window gets no marks. It only remembers that the active object must refresh its
    // related data at the next flush.
    if (!mWindow.IsVisible()) {
        mRefreshRelated = true;
        return;
    }
    DependentObjectMarker marker(*this, kDataChangedMark);
    if (!marker.Reset(mWindow.GetLayout())) return;
    const bool rebuildPending = IsRebuildPending();
    if (rebuildPending) {
        mRefreshRelated = true;
    } else {
        uint32_t bits = kDataChangedMark;
        const uint16_t repetition = field.GetRepetition();
        // The narrower repetition mark is used while the changes noted so far concern one
        // repetition. If repetition 2 changes first, mRepetition becomes 2 and the objects get
        // kRepetitionChangedMark. Another change to 2 does the same, but a change to repetition 3
        // then gets kDataChangedMark.
        if ((repetition != 0 && repetition == mRepetition) || mRepetition == 0) {
            mRepetition = repetition;
            bits = kRepetitionChangedMark;
        }
        const KTSerialKey<9> record = AsRecord(recordKey);
        bool mark = true;
        if (record.GetValue() != 0) {
            const Quarn::OVLayout* layout = mWindow.GetLayout();
            const KTSerialKey<9> ownTable =
                mWindow.GetFileUser().GetTableAliasCatalog().GetBaseTableKey(layout->GetTableAliasKey());
            if (KTSerialKey<9>(tableKey) == ownTable) {
                // A change to an own record that is not on screen marks nothing for the field
                // itself, and it also leaves the noted record alone, so it does not force a flush.
                mark = IsRecordDisplayed(record);
                if (mark) marker.NoteCurrentRecord(record);
            } else {
                // A field of another table can show through more than one row, so in list and
                // table view the mark covers every record, except in find mode.
                if (mWindow.GetUserMode() != Quarn::OVWindowModel::kFindMode && IsMultiRow())
                    bits |= kEveryRecordMark;
                marker.NoteCurrentRecord(GetCurrentRecord());
            }
        } else {
            // Without a record key there is no telling which row changed, so the mark covers them
            // all.
            bits |= kEveryRecordMark;
        }
        if (mark) {
            marker.SetBits(bits);
            if (marker.ResetReferences(tableKey, field.GetFieldKey())) marker.MarkObjects();
        }
    }
    // Runs even when the field's own objects were not marked. The marks then carry the bits given
    // to the constructor.
    marker.MarkRelatedDependents(tableKey, field.GetFieldKey(), !rebuildPending);
}

void WindowRefreshCoordinator::NoteRelatedRecordChange(const KTAbstractKey& tableKey,
                                                       const KTAbstractKey& recordKey) {
    if (IsRebuildPending() || !mWindow.IsVisible()) {
        mRefreshRelated = true;
        return;
    }
    // The rows whose related sets hold the record: in form view the current
    // record's, in list and table view each row shown keeps sets of its own.
    KTSerialKey<9> holder = GetCurrentRecord();
    // An empty record key means any related record may have changed, so the search for holders is
    // skipped and every row is refreshed.
    bool everyRecord = IsEmptyKey(recordKey);
    if (!everyRecord) {
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        const MultiRowViewBuilder* builder = GetRowBuilder();
        std::vector<KTSerialKey<9>> shown;
        if (builder) shown = builder->GetShownRecords();
        // In form view there is no builder and the list is empty, which makes the current record
        // the only candidate. In list and table view it is added when the builder does not report
        // it as shown.
        if (holder.GetValue() != 0 && std::ranges::find(shown, holder) == shown.end()) shown.push_back(holder);
        // Holders are the shown records whose cached related set contains the changed record. With
        // 12, 13 and 14 shown and only 13 holding it, the marks are noted for 13 alone. If 12 and
        // 14 both hold it, the marks get kEveryRecordMark instead. If none does, nothing on screen
        // depends on it.
        std::vector<KTSerialKey<9>> holders;
        for (const KTSerialKey<9>& record : shown)
            if (rows && Quarn::DBRelatedSet::IsCached(rows->GetTableKey(), record, tableKey, recordKey))
                holders.push_back(record);
        if (holders.empty()) return;
        // One row holds it: only that row's views are refreshed.
        if (holders.size() == 1) holder = holders.front();
        else everyRecord = true;
    }
    DependentObjectMarker marker(*this, kDataChangedMark | (everyRecord ? kEveryRecordMark : 0));
    if (!marker.Reset(mWindow.GetLayout())) return;
    // Has to come before the marking below, because it may flush and so clear marks.
    marker.NoteCurrentRecord(holder);
    marker.MarkObjectsOfTable(tableKey);
}

void WindowRefreshCoordinator::NoteSummaryChange() {
    Quarn::DBRowSet* rows = mWindow.GetRowSet();
    // Cleared before the tests below, so the notice counts as taken even when nothing gets marked.
    if (rows) rows->SetSummariesTouched(false);
    if (!rows || mWindow.GetUserMode() != Quarn::OVWindowModel::kBrowseMode || IsRebuildPending() ||
        !mWindow.IsVisible())
        return;
    // A summary is worked out over a set of records, so one change can alter the figure shown
    // beside each of them.
    DependentObjectMarker marker(*this, kDataChangedMark | kEveryRecordMark);
    const KTSerialKey<9> table = rows->GetTableKey();
    if (!marker.HasSummaryFields(table) || !marker.Reset(mWindow.GetLayout())) return;
    marker.NoteCurrentRecord(GetCurrentRecord());
    marker.MarkSummaryFields(table);
}

void WindowRefreshCoordinator::NoteCurrentRecordChange(const KTAbstractKey& recordKey) {
    // Once a form redisplay is due it covers later changes, so further notices add nothing until
    // the next flush.
    if (mFormRecordChanged || IsRebuildPending() || !mWindow.IsVisible() || !IsRecordDisplayed(recordKey)) return;
    const KTSerialKey<9> record = AsRecord(recordKey);
    if (IsMultiRow()) {
        // Only one record can wait in mDisplayedRecord. If 12 is waiting and 15 arrives, the views
        // of 12 are refreshed at once and 15 waits for the flush.
        if (mDisplayedRecord.GetValue() != 0 && !(mDisplayedRecord == record))
            if (LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager())
                manager->RefreshRecordViews(mDisplayedRecord);
        mDisplayedRecord = record;
    } else {
        mFormRecordChanged = true;
    }
    mPending = true;
}

// ---- Requests

void WindowRefreshCoordinator::RequestFullRefresh() {
    mFullRefresh = true;
    mPending = true;
}

// The suspension makes Flush return early, so the refresh stays pending until ResumeAfterZoom
// lifts it.
void WindowRefreshCoordinator::RequestFullRefreshAfterZoom() {
    mFullRefresh = true;
    mSuspended = true;
    mPending = true;
}

void WindowRefreshCoordinator::RequestAuxiliaryViewsRefresh() {
    mAuxiliaryRefresh = true;
    mPending = true;
}

// A reset once asked for is kept: a later call with false does not take it back.
void WindowRefreshCoordinator::RequestRowRebuild(bool reset) {
    mRowRebuild = true;
    mRowReset = mRowReset || reset;
    mPending = true;
}

// The argument stays false once any waiting request passed false. A call with false followed by
// one with true still hands false to UpdateAfterFlush. It goes back to true when the update is
// flushed or cancelled. A waiting scroll is dropped unless it is the one to the active object.
void WindowRefreshCoordinator::RequestActiveObjectUpdate(bool argument) {
    mActiveObjectUpdate = true;
    if (mActiveObjectArg) mActiveObjectArg = argument;
    if (mScrollRequest != kScrollToActiveObject) mScrollRequest = 0;
    mPending = true;
}

void WindowRefreshCoordinator::CancelActiveObjectUpdate() {
    mActiveObjectUpdate = false;
    mActiveObjectArg = true;
}

void WindowRefreshCoordinator::RequestCurrentRowRefresh() {
    mCurrentRowRefresh = true;
    mPending = true;
}

void WindowRefreshCoordinator::RequestRevealCurrentRow() {
    mRevealCurrentRow = true;
    if (mScrollRequest != kScrollToActiveObject) mScrollRequest = 0;
    mPending = true;
}

void WindowRefreshCoordinator::RequestPopoverRestyle() {
    mRestylePopover = true;
    mPending = true;
}

void WindowRefreshCoordinator::RequestActiveObjectRestyle() {
    mRestyleActiveObject = true;
    mPending = true;
}

void WindowRefreshCoordinator::RequestViewStatesRefresh() {
    mViewStatesRefresh = true;
    mPending = true;
}

// Clears what could move the window again after the caller's own scroll. A waiting reveal is
// turned into a plain refresh of the current row, so the row is still brought up to date without
// being scrolled to.
void WindowRefreshCoordinator::PrepareImmediateScroll() {
    CancelActiveObjectUpdate();
    if (mRevealCurrentRow) {
        mRevealCurrentRow = false;
        RequestCurrentRowRefresh();
    }
    mScrollRequest = 0;
}

// The last request wins. The value 0 stands for no scroll, as Flush tests it.
void WindowRefreshCoordinator::RequestScroll(int32_t request) {
    mScrollRequest = request;
    mPending = true;
}

// ---- Done at once

void WindowRefreshCoordinator::RefreshRecordNow(const KTAbstractKey& recordKey, bool withPortalScroll,
                                                bool fieldsOnly) {
    if (IsRebuildPending() || !mWindow.IsVisible() || !IsRecordDisplayed(recordKey)) return;
    // Form view shows a single record, so the work is left to a full refresh at the next flush.
    // Only list and table view refresh the record right away.
    if (!IsMultiRow()) {
        mFullRefresh = true;
        mPending = true;
        return;
    }
    const KTSerialKey<9> record = AsRecord(recordKey);
    if (LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager())
        manager->RefreshRecordData(record, withPortalScroll, fieldsOnly);
    // What was noted for the record is done now.
    if (record == mNoteRecord && mPending) {
        // mPending stays set, since object marks may remain. With no record noted,
        // FlushMarkedObjects no longer narrows those marks to one record.
        mNoteRecord = KTSerialKey<9>();
        mRepetition = 0;
    }
}

void WindowRefreshCoordinator::RefreshRecordParts(const KTAbstractKey& recordKey, bool sendNow) {
    const KTSerialKey<9> record = AsRecord(recordKey);
    if (record.GetValue() == 0) return;
    if (!sendNow) {
        if (IsRebuildPending()) {
            // Kept for the full-refresh branch of Flush. The current record needs no note because
            // that branch refreshes its parts anyway.
            if (!(record == GetCurrentRecord())) mPortalRecord = record;
            return;
        }
    }
    if (!mWindow.IsVisible() || !IsRecordDisplayed(record)) return;
    LayoutViewController* controller = mWindow.GetLayoutViewController();
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!controller || !layout) return;
    PartsView* parts = FindBodyPartsView(controller->GetLayoutView(), record, *layout);
    if (!parts) return;
    if (sendNow && IsFrozenByScript())
        IView::SendMessage(parts->ID(), nullptr, kPartsRefreshMessage, 0);
    else
        IView::PostMessage(parts->ID(), nullptr, kPartsRefreshMessage, 0);
}

void WindowRefreshCoordinator::ResetPortalScrolling(bool allRecords) {
    const KTSerialKey<9> current = GetCurrentRecord();
    // The noted record is about to be replaced by the current one. If marks were waiting for
    // record 12 while 15 is current, they would be applied to 15, so they are carried out for 12
    // first.
    if (IsMultiRow() && !IsRebuildPending() && !IsFrozenByScript() && !(mNoteRecord == current)) Flush(true);
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // Only portals keep scroll settings to go back to.
    const bool hasPortals =
        layout && std::ranges::any_of(layout->GetObjectStore(), [](const auto& object) {
            return object->GetType() == LayoutObject::kPortalObject;
        });
    if (!hasPortals || IsRebuildPending()) return;
    mNoteRecord = current;
    mPending = true;
    LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager();
    if (!manager) return;
    if (allRecords)
        manager->ResetAllPortalScrolling();
    else
        manager->ResetRecordPortalScrolling(current);
}

// The suspension is lifted last, so a Flush reached while zoom and scroll are being reapplied
// still returns without doing anything.
void WindowRefreshCoordinator::ResumeAfterZoom() {
    if (!mSuspended) return;
    mWindow.ReapplyZoomAndScroll();
    mSuspended = false;
}

// Only the bits in kMarkMask are cleared; other volatile flags of the objects stay as they are.
void WindowRefreshCoordinator::ClearObjectMarks() {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return;
    for (const auto& object : layout->GetObjectStore()) object->SetVolatileFlags(kMarkMask, false);
}

// Spends the marks but does not clear them: Flush does that at its end, after all steps have run.
void WindowRefreshCoordinator::FlushMarkedObjects() {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager();
    if (!layout || !manager) return;
    const bool oneRecordOnly = IsMultiRow() && mNoteRecord.GetValue() != 0;
    for (const auto& object : layout->GetObjectStore()) {
        const uint32_t marks = object->GetVolatileFlags();
        if ((marks & kMarkMask) == 0) continue;
        const KTSerialKey<9>& key = object->GetKey();
        // With record 12 noted in list view, an object carrying only kDataChangedMark is refreshed
        // for 12 alone, while one that also carries kEveryRecordMark is refreshed in all rows.
        // Form view has no narrowing, and neither does a list without a noted record.
        if ((marks & kEveryRecordMark) != 0 || !oneRecordOnly) {
            if (object->HasHideCondition()) manager->RefreshObjectConditions(key, nullptr);
            manager->RefreshObjectData(key);
        } else {
            if (object->HasHideCondition()) manager->RefreshObjectConditions(key, &mNoteRecord);
            manager->RefreshObjectDataForRecord(key, mNoteRecord);
        }
    }
}

// With complete false the row rebuild is not run and stays pending, and everything else is done.
// The steps depend on their order: data and views first, then rows, the active object, the row
// rebuild, and scrolling once the rows are in place.
void WindowRefreshCoordinator::Flush(bool complete) {
    if (!mPending && !mFullRefresh && !mRowRebuild && !mRowReset && !mWindow.NeedLayoutReload()) return;
    // Nothing is cleared on this path, so all requests wait for a flush after the rebuild or the
    // zoom.
    if (mWindow.IsViewRebuildPending() || mSuspended) return;
    LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager();
    DSActiveObjectBase* active = mWindow.GetActiveObject();

    // Flags are cleared before the work they ask for, so a request made during that work is not
    // lost.
    if (std::exchange(mViewStatesRefresh, false) && manager) manager->RefreshAllViewStates();
    if (std::exchange(mRestyleActiveObject, false) && manager && active && active->IsActive())
        manager->RestyleObjectForRecord(active->GetObjKey(), GetCurrentRecord());
    if (std::exchange(mRefreshRelated, false) && active) active->SetRefreshRelated(true);

    if (mFullRefresh || mWindow.NeedLayoutReload()) {
        mFullRefresh = false;
        if (manager) manager->RefreshAllObjectData();
        // Usually no record was put aside; the empty key then makes this call return at once.
        RefreshRecordParts(std::exchange(mPortalRecord, KTSerialKey<9>()), true);
        RefreshRecordParts(GetCurrentRecord(), true);
    } else {
        // Redisplaying everything covers the single displayed record too, so its note is dropped
        // rather than carried out.
        if (std::exchange(mFormRecordChanged, false)) {
            mDisplayedRecord = KTSerialKey<9>();
            if (manager) manager->RedisplayAll();
        } else if (mDisplayedRecord.GetValue() != 0) {
            if (manager) manager->RefreshRecordViews(mDisplayedRecord);
            mDisplayedRecord = KTSerialKey<9>();
        }
        if (std::exchange(mAuxiliaryRefresh, false) && manager)
            for (IView* root : {mWindow.GetHeaderViewRoot(), mWindow.GetFooterViewRoot(),
                                mWindow.GetTopNavigationViewRoot(), mWindow.GetBottomNavigationViewRoot()})
                if (root) manager->RefreshSubtreeAndResetScroll(root);
        FlushMarkedObjects();
    }

    MultiRowViewBuilder* rows = GetRowBuilder();
    if (rows) {
        if (std::exchange(mRowReset, false)) {
            rows->SetResetPending();
            rows->SetRebuildPending();
        }
        // When both are waiting, the reveal runs now and the row refresh keeps its flag, which
        // leaves mPending set for the next flush.
        if (std::exchange(mRevealCurrentRow, false)) {
            // While the rows are still to be built the window asks again.
            mWindow.RevealCurrentRow();
        } else if (std::exchange(mCurrentRowRefresh, false)) {
            const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
            // Without a cursor the offset passed is 0.
            rows->RefreshRow(cursor ? cursor->GetRowOffset() : 0);
        }
    } else {
        // There is no row to reveal without a builder. Left set, the flag would keep mPending true
        // after each flush.
        mRevealCurrentRow = false;
    }
    if (std::exchange(mActiveObjectUpdate, false)) {
        const bool argument = std::exchange(mActiveObjectArg, true);
        if (active) active->UpdateAfterFlush(true, argument);
    }
    // The exchange comes last in the condition, so the request survives when the flush is not
    // complete or there is no builder.
    if (complete && rows && std::exchange(mRowRebuild, false)) rows->UpdateRows();
    // The current record may have moved to another row without either row
    // being bound anew: the row left still shows itself as current.
    if (rows) rows->RefreshCurrentRowStates();
    if (const int32_t scroll = std::exchange(mScrollRequest, 0)) mWindow.ScrollWindow(scroll);
    if (mRestylePopover && manager)
        if (const LayoutObject* popover = mWindow.GetLayout() ? mWindow.GetLayout()->GetObjectStore().GetActivePopover()
                                                              : nullptr)
            manager->RestyleObject(popover->GetKey(), true);

    mSuspended = false;
    mNoteRecord = KTSerialKey<9>();
    mRepetition = 0;
    ClearObjectMarks();
    // Worked out anew instead of simply cleared, so that work put off or asked for during the
    // flush is not forgotten. After Flush(false) with a row rebuild waiting, mPending is still
    // true.
    mPending = mSuspended || mActiveObjectUpdate || mRevealCurrentRow || mCurrentRowRefresh || mRowReset || mRowRebuild;
}

// Drops the waiting refreshes of data and views together with their noted records. The zoom
// suspension and the requests for the active object and the current row are kept, and the result
// tells whether any of those is still waiting.
bool WindowRefreshCoordinator::Reset() {
    mRowReset = false;
    mAuxiliaryRefresh = false;
    mViewStatesRefresh = false;
    mFormRecordChanged = false;
    mRestylePopover = false;
    mFullRefresh = false;
    mRefreshRelated = false;
    mRestyleActiveObject = false;
    mNoteRecord = KTSerialKey<9>();
    mDisplayedRecord = KTSerialKey<9>();
    mPortalRecord = KTSerialKey<9>();
    mRepetition = 0;
    ClearObjectMarks();
    mPending = mSuspended || mActiveObjectUpdate || mRevealCurrentRow || mCurrentRowRefresh;
    return mPending;
}
