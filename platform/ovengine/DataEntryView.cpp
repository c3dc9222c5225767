/*
 * Holds the state of one window onto a file (layout, user mode, view style, found set with its
 * current row, find requests) and carries out the commands that change it. Init comes first, as it
 * loads the layout, the records and the active object. Commands that move elsewhere leave the
 * active object before they change anything, and a refusal there ends the command. New rows go in
 * through SetFoundSet, and the On... hooks announce the result. In find mode the requests take the
 * place of rows, so selecting, creating and deleting work on them instead.
 */
#include "ovengine/DataEntryView.h"
#include "ovengine/TableLayoutBuilder.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBValidation.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ReplaceSettings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Quarn {

namespace {
// UnsortRecords passes this as an explicit order, because a null pointer would make SortRecords
// use the order the set already has.
const DBSortSpec kNoSortSpec;
} // namespace

// Nothing is loaded yet: the layout, the cursor and the active object come with Init, which can
// return an error.
DataEntryView::DataEntryView(OVFileUser& fileUser, const KTAbstractKey& layoutKey)
    : mFileUser(&fileUser), mLayoutKey(layoutKey), mReplaceSettings(std::make_unique<ReplaceSettings>()) {}

// The layout, the active object and a claim on the layout are not taken over from the source. Init
// loads the layout for layoutKey, and mCopied tells it to keep the view style and, where they fit,
// the records.
DataEntryView::DataEntryView(const DataEntryView& source, const KTAbstractKey& layoutKey)
    : RefCountedObj(), mFileUser(source.mFileUser), mLayoutKey(layoutKey), mUserMode(source.mUserMode),
      mViewStyle(source.mViewStyle), mScaleFactor(source.mScaleFactor), mRequests(source.mRequests),
      mLastFind(source.mLastFind), mReplaceSettings(std::make_unique<ReplaceSettings>()),
      mCurrentRequest(source.mCurrentRequest), mCopied(true) {
    // The copy gets a found set of its own, so that sorting or finding in one
    // window leaves the other as it is.
    if (DBRowSet* rows = source.GetRowSet())
        mCursor = new DBRecordCursor(new DBRowSet(*rows), source.mCursor->GetRowOffset());
}

DataEntryView::~DataEntryView() {
    // The claim is held in this view's name, so it has to be given back while the view still
    // exists.
    ReleaseLayoutClaim();
}

OVSession& DataEntryView::GetSession() const {
    return mFileUser->GetSession();
}

// Without a cursor the key is empty, which callers take as "no record to keep current".
KTSerialKey<9> DataEntryView::CurrentRowKey() const {
    return mCursor ? mCursor->GetRowKey() : KTSerialKey<9>();
}

DBRowSet* DataEntryView::GetRowSet() const {
    return mCursor ? mCursor->GetRowSet() : nullptr;
}

// Succeeds once per view; a further call is refused. mInitialized is set only at the very end, so
// an Init that failed part of the way can be called again.
DBError DataEntryView::Init() {
    if (mInitialized) return DBError(DBError::kInvalidRequest);
    DBError error = LoadLayout(mLayoutKey, mLayout);
    if (error.IsError()) return error;
    if (mLayout && !mCopied) mViewStyle = mLayout->GetViewStyle();
    if (error = UpdateTableLayoutLoad(); error.IsError()) return error;
    // A copy keeps its source's records while they are of the layout's table occurrence.
    const bool keepRecords =
        mCopied && mLayout && GetRowSet() && GetRowSet()->GetTableAliasKey() == mLayout->GetTableAliasKey();
    // Records of another table occurrence cannot be shown on this layout, and a new view has none
    // at all, so both start from all records.
    if (!keepRecords) {
        error = FindAllRecords(CurrentRowKey());
        if (error.IsError()) return error;
    }
    mActiveObject.reset(CreateActiveObject());
    mInitialized = true;
    return DBError();
}

// An empty or unknown key is no error: the view then has no layout, and a caller that needs one
// must test for null, as GotoLayout does. The reset comes first, so a layout that fails to open
// also leaves null behind.
DBError DataEntryView::LoadLayout(const KTAbstractKey& layoutKey, std::unique_ptr<OVLayout>& layout) {
    layout.reset();
    if (layoutKey.IsEmpty() || layoutKey == KUnknown) return DBError();
    auto loaded = std::make_unique<OVLayout>(mFileUser->GetLayoutCatalog(), layoutKey);
    DBError error = loaded->Open();
    if (error.IsError()) return error;
    // The access has to be on the layout before it is handed out, since StoreNewTableLayout and
    // CanEnterObject read it from there.
    loaded->SetAccess(mFileUser->GetLayoutAccess(layoutKey));
    layout = std::move(loaded);
    return DBError();
}

// Brings the loaded set of layout objects in line with view style and mode. A layout designed as a
// form and shown as a table in browse mode needs the table layout; entering layout mode makes load
// false again, and the layout's own objects come back. A layout designed as a table needs no
// second set. Call it after a change of mViewStyle, mUserMode or mLayout, which it reads.
DBError DataEntryView::UpdateTableLayoutLoad() {
    if (!mLayout) return DBError();
    const bool load =
        mViewStyle == kTableView && mUserMode != kLayoutMode && mLayout->GetViewStyle() != OVLayout::kTableView;
    if (load == mLayout->IsTableLayoutLoaded()) return DBError();
    // The active object stands on an object of the set that goes.
    if (mActiveObject) {
        if (DBError error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    if (load && !mLayout->HasTableLayout()) StoreNewTableLayout();
    mLayout->SetLoadTableLayout(load);
    // Tested a second time because StoreNewTableLayout can replace mLayout: claiming a hosted
    // layout that others have changed reloads it through GotoLayout, and the reloaded one may
    // already have its table layout.
    if (load && !mLayout->HasTableLayout()) TableLayoutBuilder::Rebuild(*mLayout);
    return DBError();
}

// The table layout made the first time the layout is shown as a table is
// kept with it. It is stored from the stored layout, never from this
// window's copy, which may be older than what another window stored since;
// the window makes its own from its copy alike. When the layout cannot take
// it (the account may not change layouts, another window holds it in layout
// mode, the file refuses the write) the next window tries again.
void DataEntryView::StoreNewTableLayout() {
    if (mLayout->GetLayoutAccess() < kModifyAccess) return;
    // A claim the view held before stays with it; only one taken in this method is released at the
    // end.
    const bool claimed = mLayoutClaimed;
    if (!claimed && OpenLayoutForEditing().IsError()) return;
    OVLayout stored(mFileUser->GetLayoutCatalog(), mLayoutKey);
    // The stored layout is asked again, because another window may have stored a table layout
    // since this window's copy was read, and a rebuild would overwrite it.
    if (!stored.Open().IsError() && !stored.HasTableLayout()) {
        TableLayoutBuilder::Rebuild(stored);
        if (stored.Commit().IsError()) stored.Abort();
    }
    if (!claimed) ReleaseLayoutClaim();
}

// Shows all records of the layout's table occurrence and keeps the record keepRow current if it is
// among them. Offsets count from 1 and FindRow gives 0 for a missing row: a record found at 7
// stays current at 7, a missing one or an empty key leads to row 1. If the search fails, the found
// set stays as it was; without a table occurrence the view loses its cursor.
DBError DataEntryView::FindAllRecords(const KTAbstractKey& keepRow) {
    if (!mLayout || mLayout->GetTableAliasKey() == KUnknown) {
        mCursor.reset();
        return DBError();
    }
    RefCountedObjPtr<DBRowSet> rows;
    DBError error = mFileUser->FindAll(mLayout->GetTableAliasKey(), rows);
    if (error.IsError()) return error;
    const uint64_t kept = keepRow.IsEmpty() ? 0 : rows->FindRow(keepRow);
    SetFoundSet(rows.get(), kept ? kept : 1);
    return DBError();
}

DBError DataEntryView::AddRowsToFoundSet(const std::vector<KTSerialKey<9>>& keys) {
    DBRowSet* rows = GetRowSet();
    if (!rows) return DBError(DBError::kInvalidRequest);
    if (keys.empty()) return DBError();
    // Taken before the loop, because the appends raise the count. With 10 rows and 2 keys the new
    // rows are 11 and 12, and the cursor goes to 11.
    const uint64_t first = rows->GetRowCount() + 1;
    for (const KTSerialKey<9>& key : keys)
        if (DBError error = rows->AppendRow(key); error.IsError()) return error;
    rows->NoteRecordChange();
    SetFoundSet(rows, first);
    OnRecordChange();
    return DBError();
}

// Builds a new cursor even when rowSet is the set already shown, so commands that add, remove or
// reorder rows call this to land on the right offset. It reports only the found set;
// OnRecordChange is left to the callers.
void DataEntryView::SetFoundSet(DBRowSet* rowSet, uint64_t currentOffset) {
    mCursor = new DBRecordCursor(rowSet, currentOffset);
    OnFoundSetChange();
}

// An object inside others belongs to the part in which its outermost ancestor stands, so for a
// field in a portal in a group the position of the group decides. Without a layout or a matching
// part the answer is kNoViewPart.
int32_t DataEntryView::FindOwningViewPartType(const LayoutObject& object) const {
    if (!mLayout) return kNoViewPart;
    const LayoutObjectStore& store = mLayout->GetObjectStore();
    const std::vector<LayoutObject*> ancestors = store.GetAncestors(object);
    const LayoutObject& outermost = ancestors.empty() ? object : *ancestors.back();
    const LayoutPart* part = mLayout->GetPartList().GetPart(mLayout->FindPart(outermost));
    return part ? part->GetType() : kNoViewPart;
}

// The new layout is loaded into a local first and the active object is left next; only when both
// succeed does the view change, so a refusal leaves the old layout in place. Called with the key
// already shown, it reloads that layout and keeps the claim and the view style.
DBError DataEntryView::GotoLayout(const KTAbstractKey& layoutKey) {
    std::unique_ptr<OVLayout> layout;
    DBError error = LoadLayout(layoutKey, layout);
    if (!error.IsError() && !layout) error = DBError(DBError::kDataMissing);
    if (error.IsError()) return error;
    // A value the record refuses keeps the user where the value is.
    if (mActiveObject) {
        if (error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    const bool switched = !(mLayoutKey == layoutKey);
    if (switched) ReleaseLayoutClaim();
    // Layouts of the same table occurrence share the found set, so no new search is needed. This
    // has to be worked out here, while mLayout is still the old layout.
    const bool sameTable =
        mLayout && mLayout->GetTableAliasKey() == layout->GetTableAliasKey() && GetRowSet();
    mLayoutKey = layoutKey;
    mLayout = std::move(layout);
    // Another layout is shown in the view it was designed for.
    if (switched) mViewStyle = mLayout->GetViewStyle();
    (void)UpdateTableLayoutLoad();
    if (!sameTable) {
        error = FindAllRecords(CurrentRowKey());
        if (error.IsError()) return error;
    }
    OnLayoutChange(switched);
    if (!sameTable) OnRecordChange();
    return DBError();
}

// The steps that can refuse come before mUserMode changes, so a refused switch leaves the view in
// its old mode. `commit` says whether the entry is saved or dropped when the active object is
// left. `notify` is false for a caller that still has work to do before the change is announced,
// as EnterFindMode has.
DBError DataEntryView::SetUserMode(int32_t mode, bool commit, bool notify) {
    if (mode < kBrowseMode || mode > kPrintMode) return DBError(DBError::kInvalidRequest);
    if (mode == mUserMode) return DBError();
    // Every road into layout mode ends here, so the account's right to change
    // layouts is asked here, before anything of the current mode is left.
    if (mode == kLayoutMode && !mFileUser->HasAccess(DBPrivileges::kManageLayoutsPrivilege))
        return DBError(DBError::kAccessDenied);
    if (DBError error = ExitMode(mode); error.IsError()) return error;
    if (mActiveObject) {
        DBError error = mActiveObject->Exit(commit);
        if (error.IsError()) return error;
    }
    const int32_t oldMode = mUserMode;
    mPreviousUserMode = oldMode;
    mUserMode = mode;
    (void)UpdateTableLayoutLoad();
    // The changes of layout mode end with it.
    if (oldMode == kLayoutMode) ReleaseLayoutClaim();
    // Find mode begins with one empty request to type into.
    if (mode == kFindMode && mLayout) {
        mRequests = DBRequestSet(mLayout->GetTableAliasKey());
        (void)SetupRequestSet(true, false);
    }
    if (notify) OnModeChange(oldMode);
    return DBError();
}

// Claim and release must name the same path, and both build it from mLayoutKey. That is why
// GotoLayout releases the claim before it changes the key.
KTKey<255> DataEntryView::LayoutDefinitionPath() const {
    KTKey<255> path(KLayoutDefs);
    path.Append(KItems);
    path.Append(mLayoutKey);
    return path;
}

// Can be called before every change to the layout: once the claim is held it returns at once.
// After a success mLayout may be a new object, so pointers into the old one must not be kept
// across this call.
DBError DataEntryView::OpenLayoutForEditing() {
    if (!mLayout) return DBError(DBError::kInvalidRequest);
    if (mLayoutClaimed) return DBError();
    DBFile* file = mFileUser->GetMainFile();
    // Read before the claim, which may itself bring in the commits of others. A count of 41 before
    // and 43 after means that the copy in mLayout is out of date.
    const uint64_t before = file ? file->GetModCount() : 0;
    DBError error = mFileUser->ClaimDefinition(LayoutDefinitionPath(), this);
    if (error.IsError()) return error;
    // Set before the reload below. GotoLayout keeps the claim because the key is the same, and a
    // nested call to this method finds it already held.
    mLayoutClaimed = true;
    // The claim of a hosted file's layout read what other clients committed:
    // the change starts from the layout as the last of them left it.
    if (file && file->IsHosted() && file->GetModCount() != before) error = GotoLayout(mLayoutKey);
    return error;
}

void DataEntryView::ReleaseLayoutClaim() {
    if (!mLayoutClaimed) return;
    mFileUser->ReleaseDefinition(LayoutDefinitionPath(), this);
    mLayoutClaimed = false;
}

// SetUserMode calls this with the mode to be entered, while nothing has changed yet; an error
// returned here would stop the switch.
DBError DataEntryView::ExitMode(int32_t) {
    return DBError();
}

DBError DataEntryView::SetViewStyle(int32_t style) {
    if (style < kFormView || style > kTableView) return DBError(DBError::kInvalidRequest);
    if (style == mViewStyle) return DBError();
    const int32_t was = mViewStyle;
    // Stored before the update, which reads mViewStyle to decide which objects to load. If the
    // active object refuses to be left, the old style is put back.
    mViewStyle = style;
    if (DBError error = UpdateTableLayoutLoad(); error.IsError()) {
        mViewStyle = was;
        return error;
    }
    OnViewChange();
    return DBError();
}

// Rows count from 1: in a set of 5, both 0 and 6 give kDataMissing. Asking for the current row
// does nothing and does not even leave the entry. In find mode the offset is the number of a
// request.
DBError DataEntryView::SelectRow(uint64_t offset) {
    if (mUserMode == kFindMode) return GotoRequest(offset);
    if (!mCursor || offset == 0 || offset > GetRowSet()->GetRowCount()) return DBError(DBError::kDataMissing);
    if (offset == mCursor->GetRowOffset()) return DBError();
    if (mActiveObject) {
        DBError error = mActiveObject->Exit(true);
        if (error.IsError()) return error;
    }
    DBError error = mCursor->Get(offset);
    if (!error.IsError()) OnRecordChange();
    return error;
}

// Runs requests handed in by the caller, as they are, and replaces the found set. The overload
// with constrain and extend uses the view's own mRequests instead and can combine the result with
// the present set.
DBError DataEntryView::FindRecords(const DBRequestSet& requests) {
    if (!mLayout || !(requests.GetTableAliasKey() == mLayout->GetTableAliasKey()))
        return DBError(DBError::kInvalidRequest);
    RefCountedObjPtr<DBRowSet> rows;
    DBError error = mFileUser->FindRecords(requests, rows);
    // Remembered before the error is looked at, so that EnterFindMode can bring back the requests
    // of a find that failed.
    mLastFind = requests;
    if (error.IsError()) return error;
    // The entry is left only once there are records to show; a failed find keeps the user in the
    // field.
    if (error = LeaveEntry(true); error.IsError()) return error;
    SetFoundSet(rows.get(), 1);
    OnRecordChange();
    OnRecordsFound();
    return DBError();
}

// The error comes by reference so that an overriding version can put an answer in its place:
// kModifyFindAnswer or kUserCancel, on which the find below acts. Here the result stands
// unchanged.
void DataEntryView::ConfirmQueryResult(DBError&) {}

// Runs mRequests and acts on the answer to a find that brought nothing to show. The error is
// returned even after the answer was carried out, so the caller knows that the found set has not
// been replaced.
DBError DataEntryView::FindRecords(bool constrain, bool extend) {
    DBError error = PerformRequests(constrain, extend);
    const int32_t code = error.GetError();
    // Only these results are put to ConfirmQueryResult. Everything else, success included, goes
    // straight back to the caller.
    const bool query = code == DBError::kNoFindCriteria || code == DBError::kNoRecordsMatch ||
                       code == 500 || code == 501 || code == 502 || code == 508;
    if (!query) return error;
    ConfirmQueryResult(error);
    if (error.GetError() == kModifyFindAnswer) {
        if (mUserMode != kFindMode) {
            // Copied first, because entering find mode replaces mRequests with a single empty
            // request.
            const DBRequestSet requests = mRequests;
            if (DBError entered = SetUserMode(kFindMode, true, true); entered.IsError()) return entered;
            mRequests = requests;
            (void)SetupRequestSet(true, true);
        }
    } else if (error.GetError() == DBError::kUserCancel && mUserMode == kFindMode) {
        // Cancelling drops what is being typed, so find mode is left without a commit.
        if (DBError left = SetUserMode(kBrowseMode, false, true); left.IsError()) return left;
    }
    return error;
}

// Builds a single request from the value in the active field and runs it like one typed in find
// mode, without leaving browse mode. An active object whose field key is empty has no value to
// compare and is refused.
DBError DataEntryView::FindMatchingRecords(bool constrain, bool extend) {
    const ActiveObjectBase* active = mActiveObject.get();
    if (mUserMode != kBrowseMode || !mLayout || !active || !active->IsActive() ||
        active->GetFieldSpec().GetFieldKey() == KTSerialKey<9>())
        return DBError(DBError::kInvalidRequest);
    // The value compared whole, as text: find operators typed in it are
    // characters of the value, not operators.
    DBRequestSet requests(mLayout->GetTableAliasKey());
    requests.AddRequest({{active->GetFieldSpec(), active->GetTextObj(), DBRequestSet::kMatchEquals}});
    mRequests = std::move(requests);
    mCurrentRequest = 0;
    return FindRecords(constrain, extend);
}

// Finds with mRequests and combines the matches with the present found set. With 3, 5, 8 shown and
// 5, 9 matching, constrain gives 5 and extend gives 3, 5, 8, 9; if both are set, extend wins. The
// found set and the mode change only when there is at least one row to show.
DBError DataEntryView::PerformRequests(bool constrain, bool extend) {
    if (!mLayout || !mCursor) return DBError(DBError::kInvalidRequest);
    // What is being typed belongs to the request it is typed into.
    if (mUserMode == kFindMode && mActiveObject) {
        if (DBError error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    DBRequestSet requests = mRequests;
    // Requests left without criteria add nothing; only a set with none at all is refused.
    DBRequestSet kept(requests.GetTableAliasKey());
    for (size_t i = 0; i < requests.GetRequestCount(); ++i)
        if (!requests.GetRequests()[i].empty()) kept.AddRequest(requests.GetRequests()[i], requests.IsOmitRequest(i));
    if (kept.IsEmpty()) return DBError(DBError::kNoFindCriteria);
    RefCountedObjPtr<DBRowSet> rows;
    DBError error = mFileUser->FindRecords(kept, rows);
    // Kept as typed, with its empty requests, and before the error is tested, so the user can
    // return to it after a find that failed.
    mLastFind = requests;
    // No match does not end the method yet: a set extended by nothing still has its own rows to
    // show.
    if (error.IsError() && error.GetError() != DBError::kNoRecordsMatch) return error;
    const DBRowSet& found = *GetRowSet();
    if (constrain || extend) {
        std::vector<uint64_t> serials;
        if (extend) {
            found.ForEachRow([&serials](uint64_t serial) {
                serials.push_back(serial);
                return true;
            });
            if (rows) rows->ForEachRow([&](uint64_t serial) {
                // Rows already shown are passed over, so extending puts no record into the set
                // twice.
                if (!found.FindRow(KTSerialKey<9>(serial))) serials.push_back(serial);
                return true;
            });
        } else if (rows) {
            found.ForEachRow([&](uint64_t serial) {
                if (rows->FindRow(KTSerialKey<9>(serial))) serials.push_back(serial);
                return true;
            });
        }
        // rows may be null after a find without matches, so the combined set is made anew for the
        // table of the present one.
        rows = new DBRowSet(found.GetTableAliasKey(), found.GetTableKey());
        rows->SetSerials(std::move(serials));
    }
    // Constraining to nothing counts as no match, and the found set shown so far stays.
    if (!rows || rows->IsEmpty()) return DBError(DBError::kNoRecordsMatch);
    if (mUserMode != kBrowseMode) {
        if (error = SetUserMode(kBrowseMode, true, true); error.IsError()) return error;
    } else if (mActiveObject) {
        if (error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    SetFoundSet(rows.get(), 1);
    OnRecordChange();
    OnRecordsFound();
    return DBError();
}

// Starts with one empty request, or with those of the last find when newRequests is false and
// there are some.
DBError DataEntryView::EnterFindMode(bool newRequests) {
    const bool entering = mUserMode != kFindMode;
    if (entering) {
        // Entered without notice, because SetUserMode puts in an empty request of its own.
        // OnModeChange follows below, when the requests to be shown are in place.
        if (DBError error = SetUserMode(kFindMode, true, false); error.IsError()) return error;
    } else if (mActiveObject) {
        // Already in find mode: what is being typed is dropped, since the requests it belongs to
        // are about to be replaced.
        if (DBError error = mActiveObject->Exit(false); error.IsError()) return error;
    }
    // A window without a layout has no fields to type criteria into.
    if (!mLayout) {
        if (entering) OnModeChange(mPreviousUserMode);
        return DBError();
    }
    if (newRequests || mLastFind.IsEmpty())
        mRequests = DBRequestSet(mLayout->GetTableAliasKey());
    else
        mRequests = mLastFind;
    mCurrentRequest = 0;
    DBError error = SetupRequestSet(true, !entering);
    if (entering) OnModeChange(mPreviousUserMode);
    return error;
}

// The active object is left without saving first, or a criterion typed for the old requests could
// end up in the new ones. mCurrentRequest is not adjusted here; SetupRequestSet and SetCriterion
// bring it back into range.
void DataEntryView::SetRequests(const DBRequestSet& requests) {
    if (mActiveObject && mUserMode == kFindMode) (void)mActiveObject->Exit(false);
    mRequests = requests;
}

// Makes mRequests fit to be shown: of the layout's table occurrence, with at least one request and
// the current index in range. With 2 requests an index of 4 becomes 0; an index of 1 stays unless
// toFirst is set.
DBError DataEntryView::SetupRequestSet(bool toFirst, bool notify) {
    if (!mLayout) return DBError(DBError::kInvalidRequest);
    if (!(mRequests.GetTableAliasKey() == mLayout->GetTableAliasKey())) {
        // Requests of another occurrence mean nothing on this layout.
        mRequests = DBRequestSet(mLayout->GetTableAliasKey());
    }
    if (mRequests.IsEmpty()) mRequests.AddRequest({});
    if (toFirst || mCurrentRequest >= mRequests.GetRequestCount()) mCurrentRequest = 0;
    if (notify) OnRecordChange();
    return DBError();
}

// A row counts from 1 and 0 stands for the current request, while mCurrentRequest counts from 0:
// row 3 reads the request at index 2.
unistring DataEntryView::GetCriterion(const DBFieldSpec& field, uint64_t row) const {
    return mRequests.GetCriterion(row ? row - 1 : mCurrentRequest, field);
}

DBError DataEntryView::SetCriterion(const DBFieldSpec& field, const unistring& text) {
    if (mUserMode != kFindMode) return DBError(DBError::kInvalidRequest);
    // Requests loaded from elsewhere may have fewer rows than the current one.
    if (mCurrentRequest >= mRequests.GetRequestCount()) (void)SetupRequestSet(false, false);
    // Tested again because SetupRequestSet does nothing in a view without a layout.
    if (mCurrentRequest >= mRequests.GetRequestCount()) return DBError(DBError::kInvalidRequest);
    mRequests.SetCriterion(mCurrentRequest, field, text);
    return DBError();
}

DBError DataEntryView::SetOmitRequest(bool omit) {
    if (mUserMode != kFindMode || mCurrentRequest >= mRequests.GetRequestCount())
        return DBError(DBError::kInvalidRequest);
    mRequests.SetOmitRequest(mCurrentRequest, omit);
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::GotoRequest(uint64_t row) {
    if (row == 0 || row > mRequests.GetRequestCount()) return DBError(DBError::kDataMissing);
    if (row - 1 == mCurrentRequest) return DBError();
    if (mActiveObject) {
        // Done while mCurrentRequest still names the old request, so that the typed text is stored
        // where it was typed.
        if (DBError error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    mCurrentRequest = row - 1;
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::NewRequest(bool duplicate) {
    if (mActiveObject) {
        if (DBError error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    // Looked up after the active object was left, so that a duplicate includes what was typed
    // last. If there is no current request to copy, an empty one is added instead.
    const bool copy = duplicate && mCurrentRequest < mRequests.GetRequestCount();
    DBRequestSet::Request request = copy ? mRequests.GetRequests()[mCurrentRequest] : DBRequestSet::Request();
    const bool omit = copy && mRequests.IsOmitRequest(mCurrentRequest);
    mRequests.AddRequest(std::move(request), omit);
    mCurrentRequest = mRequests.GetRequestCount() - 1;
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::DeleteRequest() {
    if (mActiveObject) {
        if (DBError error = mActiveObject->Exit(false); error.IsError()) return error;
    }
    mRequests.RemoveRequest(mCurrentRequest);
    // Find mode always keeps a request to type into.
    if (mRequests.IsEmpty()) mRequests.AddRequest({});
    // The index now names the request that followed the deleted one. Only when the last one went
    // does it step back: with 3 requests and index 2, 2 remain and the index becomes 1.
    mCurrentRequest = std::min(mCurrentRequest, size_t(mRequests.GetRequestCount() - 1));
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::QuickFind(const unistring& text) {
    if (!mLayout) return DBError(DBError::kInvalidRequest);
    // Only the objects marked for quick find are searched: a field through its
    // own value, a text through the fields it merges.
    std::vector<DBFieldSpec> fields;
    const LayoutObjectStore& store = mLayout->GetObjectStore();
    // The empty field key serves only to reach the catalog of the layout's own table. Merge fields
    // are known by name and looked up there alone, so a name that catalog does not have is passed
    // over.
    const DBFieldCatalog* own = DBFieldSpec(mLayout->GetTableAliasKey(), KTSerialKey<9>()).GetFieldCatalog(*mFileUser);
    for (size_t i = 0; i < store.GetCount(); ++i) {
        const LayoutObject* object = store.GetAt(i);
        if (!object || !object->IsQuickFindEnabled()) continue;
        if (object->GetType() == LayoutObject::kFieldObject) {
            fields.push_back(object->GetFieldSpec());
            continue;
        }
        for (const MergeField& merge : FindMergeFields(object->GetText())) {
            KTSerialKey<9> fieldKey;
            if (own && own->GetKeyByName(merge.name, fieldKey))
                fields.push_back(DBFieldSpec(mLayout->GetTableAliasKey(), fieldKey));
        }
    }
    // The found set is replaced only after the search succeeded and the entry was left; until then
    // the user sees the old one.
    RefCountedObjPtr<DBRowSet> rows;
    DBError error = mFileUser->QuickFindRecords(mLayout->GetTableAliasKey(), fields, text, rows);
    if (error.IsError()) return error;
    if (error = LeaveEntry(true); error.IsError()) return error;
    SetFoundSet(rows.get(), 1);
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::ShowAllRecords() {
    if (mActiveObject) {
        if (DBError error = mActiveObject->Exit(true); error.IsError()) return error;
    }
    DBError error = FindAllRecords(CurrentRowKey());
    if (!error.IsError()) OnRecordChange();
    return error;
}

// Sorts the found set by sortSpec, or by the order it already has when that is null. With `ask`,
// SpecifySortSpec may change the order, cancel, or choose to unsort; the last comes back here
// through UnsortRecords without asking again.
DBError DataEntryView::SortRecords(bool ask, const DBSortSpec* sortSpec) {
    DBRowSet* rows = GetRowSet();
    if (!rows || mUserMode == kFindMode || mUserMode == kLayoutMode) return DBError(DBError::kInvalidRequest);
    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    DBSortSpec sorting = sortSpec ? *sortSpec : rows->GetSortSpec();
    if (ask) {
        bool unsort = false;
        if (!SpecifySortSpec(sorting, unsort)) return DBError(DBError::kUserCancel);
        if (unsort) return UnsortRecords();
    }
    // Remembered by key, because sorting moves the record: if it stood in row 2 and now stands in
    // row 9, the cursor goes to 9.
    const KTSerialKey<9> current = CurrentRowKey();
    if (DBError error = mFileUser->SortRecords(*rows, sorting); error.IsError()) return error;
    const uint64_t offset = current.GetValue() ? rows->FindRow(current) : 0;
    SetFoundSet(rows, offset ? offset : 1);
    OnRowsReordered();
    OnRecordChange();
    return DBError();
}

// Sorts again by the set's own order and keeps the current record, like SortRecords, but asks
// nothing and does not leave the entry. A set that does not qualify is left alone without an
// error.
void DataEntryView::KeepRowsSorted() {
    DBRowSet* rows = GetRowSet();
    // Only a set sorted once and changed since, whose order is kept.
    if (!rows || mUserMode != kBrowseMode || rows->GetRowOrder() != 2 ||
        rows->GetSortSpec().HasFlags(DBSortSpec::kKeepOnChange))
        return;
    // A copy, so that the order given to the sort is not part of the set being sorted.
    const DBSortSpec sorting = rows->GetSortSpec();
    const KTSerialKey<9> current = CurrentRowKey();
    // An order the file can no longer sort by leaves the set as it stands.
    if (mFileUser->SortRecords(*rows, sorting).IsError()) return;
    const uint64_t offset = current.GetValue() ? rows->FindRow(current) : 0;
    SetFoundSet(rows, offset ? offset : 1);
    OnRowsReordered();
    OnRecordChange();
}

DBError DataEntryView::UnsortRecords() {
    return SortRecords(false, &kNoSortSpec);
}

// False means cancelled. No order can be chosen here, so SortRecords with `ask` ends with
// kUserCancel.
bool DataEntryView::SpecifySortSpec(DBSortSpec&, bool& unsort) {
    unsort = false;
    return false;
}

// Enters an object within the current record; the overload below can also change the row first and
// choose a portal row.
DBError DataEntryView::GotoObject(const KTAbstractKey& objectKey, int32_t repetition, uint32_t enterFlags) {
    LayoutObject* object = mLayout ? mLayout->GetObjectStore().Get(objectKey) : nullptr;
    if (!object || repetition < 1) return DBError(DBError::kDataMissing);
    if (!mActiveObject) return DBError(DBError::kInvalidRequest);
    bool entered = false;
    return mActiveObject->EnterObject(objectKey, static_cast<int16_t>(repetition), KTSerialKey<9>(), enterFlags,
                                      nullptr, entered, 0);
}

// Goes to a row, an object, or both. A null row, or one of 0 or less, stays on the current record;
// kNoObjectKey enters nothing and instead leaves the active object with its entry saved.
DBError DataEntryView::GotoObject(const KTAbstractKey& objectKey, int32_t repetition,
                                  const KTAbstractKey& portalRowKey, const int64_t* row,
                                  const ViewEvent* event, int32_t styleState) {
    const bool noObject = objectKey == LayoutObject::kNoObjectKey;
    // Judged before the record changes, so that a refused go-to moves nothing.
    if (!noObject) {
        const LayoutObject* object = mLayout ? mLayout->GetObjectStore().Get(objectKey) : nullptr;
        // EnterObject takes the repetition as int16_t, so a number such as 32768 has to be refused
        // before the cast.
        if (!object || repetition < 1 || repetition > INT16_MAX) return DBError(DBError::kDataMissing);
        if (!mActiveObject) return DBError(DBError::kInvalidRequest);
    }
    if (row && *row > 0 && mUserMode == kFindMode) {
        // Find mode's rows are its requests.
        if (DBError error = GotoRequest(static_cast<uint64_t>(*row)); error.IsError()) return error;
    } else if (row && *row > 0) {
        const DBRowSet* rows = GetRowSet();
        if (!rows || static_cast<uint64_t>(*row) > rows->GetRowCount()) return DBError(DBError::kDataMissing);
        // SelectRow leaves the active object first, so the record left keeps
        // what was typed into it before the cursor moves.
        if (DBError error = SelectRow(static_cast<uint64_t>(*row)); error.IsError()) return error;
    }
    if (noObject) return mActiveObject ? mActiveObject->Exit(true) : DBError();
    bool entered = false;
    return mActiveObject->EnterObject(objectKey, static_cast<int16_t>(repetition), portalRowKey, 0, event,
                                      entered, styleState);
}

bool DataEntryView::CanEnterObject(const KTAbstractKey& objectKey) const {
    const LayoutObject* object = mLayout ? mLayout->GetObjectStore().Get(objectKey) : nullptr;
    if (!object || (mUserMode != kBrowseMode && mUserMode != kFindMode)) return false;
    // The objects of a layout the account may not see are not there for it.
    if (mLayout->GetLayoutAccess() == kNoAccess) return false;
    // The hide condition is judged for a window; for a view that is not an OVWindowModel the cast
    // passes null.
    return object->IsObjectVisibleBasedOnHideCondition(dynamic_cast<const OVWindowModel*>(this));
}

// Works only for this view's own file user, compared by address. If the active object already
// shows the field at this repetition, it is only focused again; otherwise the first field object
// in the store that shows the field is entered.
DBError DataEntryView::GotoField(const DBFileUser& fileUser, const DBFieldSpec& field) {
    if (&fileUser != static_cast<const DBFileUser*>(mFileUser.get()) || !mLayout)
        return DBError(DBError::kDataMissing);
    // The repetition is left out, because one object can show several. It is compared separately
    // for the active object and passed on to GotoObject for the others.
    const auto shows = [&field](const DBFieldSpec& fieldSpec) {
        return fieldSpec.GetTableAliasKey() == field.GetTableAliasKey() &&
               fieldSpec.GetFieldKey() == field.GetFieldKey();
    };
    if (mActiveObject && mActiveObject->IsActive() && shows(mActiveObject->GetFieldSpec()) &&
        mActiveObject->GetRepetition() == field.GetRepetition())
        return mActiveObject->RefocusObject(nullptr);
    for (const auto& object : mLayout->GetObjectStore()) {
        if (object->GetType() == LayoutObject::kFieldObject && shows(object->GetFieldSpec()))
            return GotoObject(object->GetKey(), field.GetRepetition());
    }
    return DBError(DBError::kDataMissing);
}

DBError DataEntryView::Abort() {
    return mActiveObject ? mActiveObject->ExitObject(false) : DBError();
}

DBError DataEntryView::CommitRecord() {
    return mActiveObject ? mActiveObject->Exit(true) : DBError();
}

// Shared test of the commands that change records. The mode and the rights come before the
// question, so the user is never asked to confirm something that would then be refused. Only the
// answer 1 goes ahead; a question of 0 asks nothing.
DBError DataEntryView::CheckRecordChange(bool confirm, int32_t question) const {
    if (mUserMode != kBrowseMode || !GetRowSet()) return DBError(DBError::kInvalidRequest);
    if (mFileUser->IsReadOnly() || mLayout->GetLayoutDataAccess() != kModifyAccess)
        return DBError(DBError::kAccessDenied);
    if (confirm && question && GetSession().ConfirmAction(DBError(question)) != 1)
        return DBError(DBError::kUserCancel);
    return DBError();
}

DBError DataEntryView::LeaveEntry(bool save) {
    return mActiveObject ? mActiveObject->Exit(save) : DBError();
}

// Makes a new record, empty or copied from the current one, adds it to the end of the found set
// and makes it current. In find mode it makes a new request instead. commitFirst saves the present
// entry before that, and an entry that cannot be saved stops the command.
DBError DataEntryView::CreateRow(bool confirm, bool duplicate, bool inPortal, bool commitFirst) {
    (void)confirm; // a new record asks nothing
    if (inPortal) return DBError(DBError::kInvalidRequest);
    if (mUserMode == kFindMode) return NewRequest(duplicate);
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    if (duplicate && !mCursor->IsValid()) return DBError(DBError::kDataMissing);
    if (commitFirst) {
        if (DBError error = LeaveEntry(true); error.IsError()) return error;
    }
    DBRowSet& rows = *GetRowSet();
    DBRecord record(*mFileUser, rows.GetTableKey());
    // The record the user leaves for the new one is the one last visited.
    if (mCursor->IsValid()) record.SetLastVisitedRecord(mCursor->GetRowKey());
    if (duplicate) {
        // Every stored value of the record, each repetition; computed values
        // follow from them by themselves, and the copy takes serial numbers
        // and creation values of its own when it is committed.
        DBFieldCatalog* fields = mFileUser->GetFieldCatalog(rows.GetTableKey());
        if (!fields) return DBError(DBError::kDataMissing);
        const DBRecord source(*mFileUser, rows.GetTableKey(), mCursor->GetRowKey());
        // The copy meets the rules that hold always and let no one keep a
        // failing value, with the values it enters itself (a new serial
        // number): a unique value copied as it is fails, and no copy is made.
        record.SetCommitCheck([this](const DBRecord& copy) {
            DBValidation validation(*mFileUser, copy.GetTableKey(), DBValidation::kOutsideEntry);
            DBError refused;
            copy.ForEachChange([&](uint64_t field, uint16_t repetition, const DBData& value) {
                // The callback cannot end the walk, so after the first failure the remaining
                // values are passed over and that failure is the one reported.
                if (refused.IsError()) return;
                const DBValidation::Failure failure =
                    validation.CheckValue(copy, KTSerialKey<9>(field), repetition, value);
                if (!failure || !failure.strict) return;
                refused = DBError(kCopyNotValid);
                refused.AttachExtendedError(failure.error.GetError());
                if (const ErrorString* words = ErrorString::Retrieve(failure.error))
                    refused.AttachDetail(new ErrorString(words->GetText()));
                refused.AttachDetail(new DBFieldError(failure.fieldName));
            });
            return refused;
        });
        for (const KTSerialKey<9>& fieldKey : fields->GetOrder(KList)) {
            DBField field(*fields, fieldKey);
            if (field.GetFieldType() != DBField::kFieldTypeData) continue;
            // A field that reports 0 repetitions is still read once.
            const int32_t repetitions = std::max(field.GetMaxRepetitions(), 1);
            for (int32_t repetition = 1; repetition <= repetitions; ++repetition) {
                DBData value;
                const auto at = static_cast<uint16_t>(repetition);
                // An error while copying returns before Commit, so no partly filled record is
                // stored.
                if (DBError error = source.GetFieldData(fieldKey, value, at); error.IsError()) return error;
                if (DBError error = record.SetFieldData(fieldKey, value, at); error.IsError()) return error;
            }
        }
    }
    // The file comes first, then the found set, then the cursor: if the commit is refused, the
    // user still sees the same rows and the same current record.
    if (DBError error = record.Commit(); error.IsError()) return error;
    if (DBError error = rows.AppendRow(record.GetKey()); error.IsError()) return error;
    rows.NoteRecordChange();
    // The new row is the last one, so its offset equals the count: after 12 rows it is 13.
    if (DBError error = mCursor->Get(rows.GetRowCount()); error.IsError()) return error;
    OnRecordChange();
    return DBError();
}

// The row meant is a portal's when the active object stands in one, which a portal row key other
// than 0 shows. Nothing is deleted here.
DBError DataEntryView::ResolveAmbiguousDelete(bool confirm, bool& portal) {
    (void)confirm; // the delete that follows asks
    portal = mActiveObject && mActiveObject->IsActive() && mActiveObject->GetPortalRow().GetValue() != 0;
    return DBError();
}

// The rights and the current record are tested before the question is asked. CheckRecordChange
// therefore runs twice, first silently and then with the question.
DBError DataEntryView::DeleteRow(bool confirm) {
    // A request is only typed text: deleting it asks nothing.
    if (mUserMode == kFindMode) return DeleteRequest();
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    if (!mCursor->IsValid()) return DBError(DBError::kDataMissing);
    if (DBError error = CheckRecordChange(confirm, kConfirmDeleteRecord); error.IsError()) return error;
    // What was typed into the record goes with it.
    if (DBError error = LeaveEntry(false); error.IsError()) return error;
    DBRowSet& rows = *GetRowSet();
    const uint64_t offset = mCursor->GetRowOffset();
    DBRecord record(*mFileUser, rows.GetTableKey(), mCursor->GetRowKey());
    // Deleted from the file before it leaves the found set, so a record that cannot be deleted
    // keeps its row.
    if (DBError error = record.Delete(); error.IsError()) return error;
    (void)rows.OmitRow(offset);
    // The following row moves up and becomes current: deleting row 4 of 9 stays at 4, deleting row
    // 9 of 9 goes to 8. Deleting the only row gives offset 0 on an empty set.
    SetFoundSet(&rows, std::min(offset, rows.GetRowCount()));
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::DeletePortalRow(bool) {
    return DBError(DBError::kInvalidRequest);
}

// Deletes the records of the found set, not those of the whole table. As in DeleteRow, an empty
// set or a missing right is reported before the question.
DBError DataEntryView::DeleteAllRows(bool confirm) {
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    if (GetRowSet()->IsEmpty()) return DBError(DBError::kDataMissing);
    if (DBError error = CheckRecordChange(confirm, kConfirmDeleteAll); error.IsError()) return error;
    if (DBError error = LeaveEntry(false); error.IsError()) return error;
    DBRowSet& rows = *GetRowSet();
    DBFile* file = mFileUser->GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    {
        // All or none: a record that cannot go takes the others back with it.
        KTTransaction transaction(*file);
        DBError error = transaction.GetError();
        rows.ForEachRow([&](uint64_t serial) {
            error = DBRecord(*mFileUser, rows.GetTableKey(), KTSerialKey<9>(serial)).Delete();
            // Returning false ends the walk at the first record that cannot be deleted; the return
            // below then leaves the block without a commit.
            return !error.IsError();
        });
        if (!error.IsError()) error = transaction.Commit();
        if (error.IsError()) return error;
    }
    // The block has ended the transaction by now, so the hooks run outside it. The new set is
    // empty and of the same table occurrence.
    SetFoundSet(new DBRowSet(rows.GetTableAliasKey(), rows.GetTableKey()), 1);
    OnRecordChange();
    return DBError();
}

// The question comes only when there is something to lose: an entry that is not dirty is left at
// once.
DBError DataEntryView::Abort(bool confirm) {
    if (!mActiveObject || !mActiveObject->IsDirty()) return Abort();
    if (confirm && GetSession().ConfirmAction(DBError(kConfirmRevertRecord)) != 1)
        return DBError(DBError::kUserCancel);
    return Abort();
}

// Takes rows out of the found set; the records stay in the file. More than one goes only when
// `current` is false and `confirm` is true, where SpecifyOmitCount supplies the number; in the
// other cases the count is 1.
DBError DataEntryView::OmitRecords(bool current, bool confirm) {
    if (!GetRowSet()) return DBError(DBError::kInvalidRequest);
    if (!mCursor->IsValid()) return DBError(DBError::kDataMissing);
    int64_t count = 1;
    if (!current && confirm) {
        if (!SpecifyOmitCount(count)) return DBError(DBError::kUserCancel);
        // The answer is the user's: never past the end of the found set.
        count = std::clamp<int64_t>(count, 0, int64_t(GetOmitMaximum()));
        if (count == 0) return DBError();
    }
    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    DBRowSet& rows = *GetRowSet();
    const uint64_t offset = mCursor->GetRowOffset();
    // The offset stays the same because the rows behind move up: omitting 3 from row 4 takes the
    // rows that were 4, 5 and 6.
    for (int64_t i = 0; i < count; ++i)
        if (DBError error = rows.OmitRow(offset); error.IsError()) return error;
    // Omitting 3 rows from row 8 of 10 leaves 7, so the last remaining row becomes current.
    SetFoundSet(&rows, std::min(offset, rows.GetRowCount()));
    OnRecordChange();
    return DBError();
}

// Counts from the current row to the end, both included: row 8 of 10 gives 3. Without a current
// row the answer is 0.
uint64_t DataEntryView::GetOmitMaximum() const {
    const DBRowSet* rows = GetRowSet();
    if (!rows || !mCursor || !mCursor->IsValid()) return 0;
    return rows->GetRowCount() - mCursor->GetRowOffset() + 1;
}

// False means cancelled, so OmitRecords ends with kUserCancel when it has to ask for a number.
bool DataEntryView::SpecifyOmitCount(int64_t&) {
    return false;
}

// Swaps the found set for its complement: with 100 records and 30 shown, the other 70 are shown.
// They stand in the order FindAll gave them, and the set is empty if none was left out.
DBError DataEntryView::FindOmittedRecords() {
    DBRowSet* found = GetRowSet();
    if (!found) return DBError(DBError::kInvalidRequest);
    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = mFileUser->FindAll(found->GetTableAliasKey(), all); error.IsError()) return error;
    std::vector<uint64_t> omitted;
    all->ForEachRow([&](uint64_t serial) {
        if (!found->FindRow(KTSerialKey<9>(serial))) omitted.push_back(serial);
        return true;
    });
    RefCountedObjPtr<DBRowSet> rows(new DBRowSet(found->GetTableAliasKey(), found->GetTableKey()));
    rows->SetSerials(std::move(omitted));
    SetFoundSet(rows.get(), 1);
    OnRecordChange();
    return DBError();
}

DBError DataEntryView::GetRecordAsText(unistring& text) const {
    text.clear();
    if (!mLayout || !mCursor || !mCursor->IsValid()) return DBError(DBError::kDataMissing);
    bool first = true;
    for (const auto& object : mLayout->GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject) continue;
        DBData value;
        // A field of a related record that is not there reads as empty.
        (void)mFileUser->GetFieldData(object->GetFieldSpec(), *mCursor, value);
        // The flag and not the text decides about the tab, so an empty first field keeps its
        // column: an empty value, Ann and 5 give a tab, Ann, a tab and 5.
        if (!first) text += u'\t';
        text += value.GetAsText();
        first = false;
    }
    return DBError();
}

void DataEntryView::OnIdle(bool) {}
// Called when mUserMode already holds the new mode, so the argument is the mode that was left.
void DataEntryView::OnModeChange(int32_t) {}
void DataEntryView::OnViewChange() {}
// The argument is true for another layout and false when the same one was loaded again.
void DataEntryView::OnLayoutChange(bool) {}
void DataEntryView::OnRecordChange() {}

// Null is a valid result, which is why the methods above test mActiveObject before using it. Such
// a view has no entry to leave, and GotoObject refuses to enter an object.
ActiveObjectBase* DataEntryView::CreateActiveObject() {
    return nullptr;
}

} // namespace Quarn
