/*
 * Lets the user add, edit, duplicate, delete and reorder saved finds in a dialog, gathering the
 * writes in one open account until the dialog ends. The list data maps rows to finds: an entry of
 * mDisplay is an index into the manager's finds, so sorting or moving rows leaves the finds
 * themselves in place. PerformButton opens the account, does the button's work and brings rows and
 * selection up to date. AddObject and EditObject wrap their writes in a StorageStep, so that
 * cancelling takes back just those. FinishEditing stores the order and commits, or aborts the
 * whole account.
 */
#include "find/SavedFindsDialogExpert.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTTransaction.h"
#include "find/FindRequestsDialogs.h"
#include "find/SavedFindsManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ui/dialogs/ByIDItemMenu.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <numeric>
#include <set>

using namespace Quarn;

namespace {

unistring FindsText(int32_t id) {
    return DBResource::GetResourceString(329, id);
}

// The cast is unchecked: the objects handed to this expert must be saved finds.
SavedFindObject& AsSaved(ClientUserDataObject& object) {
    return static_cast<SavedFindObject&>(object);
}

/// A step of the finds' storage inside the account's open edits: its own
/// writes are kept by Keep and taken back when it goes without.
class StorageStep {
public:
    // Opens its transaction on the catalog file behind the account, so the account should be open
    // before a step is made.
    explicit StorageStep(OVUserAccount& account) : mTransaction(account.GetParentCatalog().GetFile()) {}
    // An error from the start of the transaction is handed back and nothing is committed.
    DBError Keep() { return mTransaction.GetError().IsError() ? mTransaction.GetError() : mTransaction.Commit(); }
    const DBError& GetError() const { return mTransaction.GetError(); }

private:
    KTTransaction mTransaction;
};

} // namespace

// ---- the list -----------------------------------------------------------------------

CUDSavedFindsListData::CUDSavedFindsListData(SavedFindsDialogExpert& expert, SavedFindsManager& manager)
    : mExpert(expert), mManager(manager), mOrderMode(manager.GetOrderMode()) {
    // The display is filled here for the custom order because RebuildItems takes that order from
    // the rows shown. Starting with no rows would lose the stored order at the first rebuild. The
    // other orders are worked out afresh from the finds.
    if (mOrderMode == OVUserAccount::kOrderCustom) {
        mCustom = SavedFindsManager::CompleteCustomOrder(manager.GetCustomOrder(), manager.GetObjects().size());
        mDisplay = mCustom;
    }
}

// Returns indexes into the manager's finds, one for each row from the top. Finds named Cat, Ant
// and Bee, in that list order, give 1, 2, 0 by name and 0, 2, 1 when descending. The creation
// order is simply the list order.
std::vector<size_t> CUDSavedFindsListData::BuildOrder(uint32_t mode, bool ascending) const {
    const SavedFindList& finds = mManager.GetObjects();
    std::vector<size_t> order;
    if (mode == OVUserAccount::kOrderCustom) {
        order = SavedFindsManager::CompleteCustomOrder(mCustom, finds.size());
    } else {
        order.resize(finds.size());
        std::iota(order.begin(), order.end(), size_t{0});
        if (mode == OVUserAccount::kOrderByName) {
            // Each name read once: a find hands out a copy of its name.
            std::vector<unistring> names;
            names.reserve(finds.size());
            for (const auto& find : finds)
                names.push_back(find->GetName());
            // The sort is stable, so finds with equal names stay in list order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return SavedFindsManager::CompareFindNames(names[a], names[b]) < 0;
            });
        }
    }
    if (!ascending) std::reverse(order.begin(), order.end());
    return order;
}

// Gives -1 for a row outside the display and also for a row whose index no longer has a find, so
// callers need to test only for a negative result.
int64_t CUDSavedFindsListData::IndexAt(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= mDisplay.size()) return -1;
    const size_t index = mDisplay[static_cast<size_t>(row)];
    return index < mManager.GetObjects().size() ? static_cast<int64_t>(index) : -1;
}

int32_t CUDSavedFindsListData::RowOf(size_t index) const {
    const auto at = std::find(mDisplay.begin(), mDisplay.end(), index);
    return at == mDisplay.end() ? -1 : static_cast<int32_t>(at - mDisplay.begin());
}

// The selection is kept as find indexes, not rows, because a sort or rebuild gives the finds other
// rows while their indexes stay the same.
std::vector<size_t> CUDSavedFindsListData::SelectedIndexes() const {
    std::vector<size_t> indexes;
    const CWinListCtrl* list = GetSelectionCtrl();
    for (int32_t row = list ? list->GetNextSelection(-1) : -1; row >= 0; row = list->GetNextSelection(row))
        if (const int64_t index = IndexAt(row); index >= 0) indexes.push_back(static_cast<size_t>(index));
    return indexes;
}

// Finds that have no row are passed over. False means nothing was selected, which Reload and the
// edit button take as the sign to select the last row instead.
bool CUDSavedFindsListData::SelectIndexes(const std::vector<size_t>& indexes) {
    CWinListCtrl* list = GetSelectionCtrl();
    if (!list) return false;
    list->SelectNone();
    bool any = false;
    for (size_t index : indexes)
        if (const int32_t row = RowOf(index); row >= 0) {
            list->SelectItem(row, true, true);
            any = true;
        }
    return any;
}

unistring CUDSavedFindsListData::GetItemText(int32_t row, int32_t subItem) const {
    const int64_t index = IndexAt(row);
    if (index < 0) return {};
    const SavedFindObject& find = *mManager.GetObjects()[static_cast<size_t>(index)];
    if (subItem == 0) return find.GetName();
    if (subItem == 1) return find.GetDescription();
    return {};
}

int32_t CUDSavedFindsListData::GetItemImage(int32_t row, int32_t subItem) const {
    return subItem == 0 && IndexAt(row) >= 0 ? 0 : -2;
}

// Must run after finds were added to the manager's list, since rows and item count come from the
// display built here. In the custom order the rows as they stand are the starting point, so moves
// made by the user are kept.
void CUDSavedFindsListData::RebuildItems() {
    if (mOrderMode == OVUserAccount::kOrderCustom)
        mCustom = SavedFindsManager::CompleteCustomOrder(mDisplay, mManager.GetObjects().size());
    mDisplay = BuildOrder(mOrderMode, true);
    DeleteAllItems();
    SetItemCount(static_cast<int32_t>(mDisplay.size()));
}

void CUDSavedFindsListData::Reload() {
    // Read before the rebuild, while the selected rows still belong to the old display.
    const std::vector<size_t> selected = SelectedIndexes();
    RebuildItems();
    if (!selected.empty() && !SelectIndexes(selected) && GetItemCount() > 0)
        if (CWinListCtrl* list = GetSelectionCtrl()) list->SelectItem(GetItemCount() - 1);
    NotifyDependents(XListDataNotification::kReloaded);
}

// A sub-item is either column 0, which means by name, or 100 plus an order number: 101 asks for
// order 1. Column 1, the description, cannot be sorted by, and numbers beyond the custom order are
// refused.
bool CUDSavedFindsListData::Sort(int32_t subItem, bool ascending, bool) {
    uint32_t mode = 0;
    if (subItem == 0)
        mode = OVUserAccount::kOrderByName;
    else if (subItem >= 100)
        mode = static_cast<uint32_t>(subItem - 100);
    else
        return false;
    if (mode > OVUserAccount::kOrderCustom) return false;
    const std::vector<size_t> selected = SelectedIndexes();
    // Leaving the custom order saves the rows as shown, so that choosing it again later brings
    // them back.
    if (mOrderMode == OVUserAccount::kOrderCustom) mCustom = mDisplay;
    mOrderMode = mode;
    mDisplay = BuildOrder(mode, ascending);
    SetSortAscending(ascending);
    SetSortSubItem(static_cast<int32_t>(mode));
    SelectIndexes(selected);
    NotifyDependents(XListDataNotification::kSortChanged);
    return true;
}

// Rows move in the base list first and then in mDisplay, which must follow so that the rows keep
// naming the right finds.
bool CUDSavedFindsListData::MoveItem(int32_t from, int32_t to) {
    if (!XListDataSpec::MoveItem(from, to)) return false;
    if (mDisplay.empty()) return false;
    const auto count = static_cast<int32_t>(mDisplay.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return true;
    const size_t moved = mDisplay[static_cast<size_t>(from)];
    // The target counts after the removal. Moving row 0 to 2 in 5, 6, 7 leaves 6, 7 and then gives
    // 6, 7, 5.
    mDisplay.erase(mDisplay.begin() + from);
    mDisplay.insert(mDisplay.begin() + to, moved);
    // In the custom order a move does not change the order mode, and FinishEditing stores nothing
    // when the mode is the same and the account is closed. Opening the account here is what makes
    // it store the move. From another order the list turns custom, which FinishEditing notices by
    // itself.
    if (mOrderMode == OVUserAccount::kOrderCustom) {
        // The new order is kept at OK, through the open account.
        mExpert.OpenAccount();
    } else {
        mOrderMode = OVUserAccount::kOrderCustom;
        mCustom = mDisplay;
        SetSortSubItem(static_cast<int32_t>(mOrderMode));
        SetSortAscending(true);
    }
    return true;
}

void CUDSavedFindsListData::FillOrderPopup(ByIDItemMenu& popup) {
    popup.ClearKeyedItems();
    // By name, by creation, custom: each item keyed by the order it stands for.
    const std::pair<int32_t, int32_t> orders[] = {
        {OVUserAccount::kOrderByName, 2703}, {OVUserAccount::kOrderByCreation, 2702}, {OVUserAccount::kOrderCustom, 2704}};
    for (const auto& [order, text] : orders)
        popup.AppendKeyedItem(order, FindsText(text));
    popup.SelectByKey(static_cast<int32_t>(mOrderMode));
}

// Deletes count finds from the given row on and returns the first error, going on past a failure.
// The row number stays put after a deletion, as the next find moves up into it, and advances only
// past a find that could not be deleted.
DBError CUDSavedFindsListData::DeleteRows(int32_t row, int32_t count) {
    DBError first;
    if (row < 0 || count < 1) return first;
    SavedFindList& finds = mManager.GetObjects();
    OVUserAccount& account = mExpert.GetAccount();
    const KTKey<255> key = account.GetClientUserDataKey();
    for (int32_t n = 0; n < count; ++n) {
        const int64_t index = IndexAt(row);
        if (index < 0) break;
        const DBError error(account.DeleteSavedFind(key, finds[static_cast<size_t>(index)]->GetKey()));
        if (error.IsError()) {
            // The find is still in the file: it stays in view, and the row after it is next.
            if (!first.IsError()) first = error;
            // The row is deselected because the delete button's loop runs until no row is
            // selected; a find that cannot be deleted would otherwise keep it going forever.
            if (CWinListCtrl* list = GetSelectionCtrl()) list->SelectItem(row, false);
            ++row;
            continue;
        }
        XListDataSpec::DeleteItem(row);
        mDisplay.erase(mDisplay.begin() + row);
        // The finds behind the deleted one move down by one, so the rows that name them must
        // follow. Deleting index 2 from a display of 4, 2, 0, 3 leaves 4, 0, 3, which becomes 3,
        // 0, 2.
        for (size_t& shown : mDisplay)
            if (shown > static_cast<size_t>(index)) --shown;
        for (size_t& custom : mCustom)
            if (custom > static_cast<size_t>(index)) --custom;
        std::erase(mCustom, static_cast<size_t>(index));
        finds.erase(finds.begin() + index);
    }
    return first;
}

// ---- the expert ---------------------------------------------------------------------

SavedFindsDialogExpert::SavedFindsDialogExpert(OVWindowModel& window, SavedFindsManager& manager)
    : mWindow(window), mManager(manager), mAccount(window.GetFileUser()), mList(*this, manager) {}

// An account still open here was never finished, so its writes are dropped.
SavedFindsDialogExpert::~SavedFindsDialogExpert() {
    if (mAccount.IsOpen()) mAccount.Abort();
}

ClientUserDataObjectManagerBase* SavedFindsDialogExpert::GetManager() const {
    return &mManager;
}

// Can be called any number of times; only a closed account is opened. A failure has already been
// shown to the user when this returns false, so callers just stop.
bool SavedFindsDialogExpert::OpenAccount() {
    if (mAccount.IsOpen()) return true;
    const DBError error = mAccount.Open();
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

unistring SavedFindsDialogExpert::GetAddTitle() const {
    return FindsText(2684);
}
unistring SavedFindsDialogExpert::GetAddPrompt() const {
    return FindsText(2685);
}
unistring SavedFindsDialogExpert::GetNameLabel() const {
    return FindsText(2686);
}
unistring SavedFindsDialogExpert::GetManageTitle() const {
    return FindsText(2694);
}
unistring SavedFindsDialogExpert::GetManagePrompt() const {
    return FindsText(2695);
}
unistring SavedFindsDialogExpert::GetColumnTitle(int32_t column) const {
    return column == 0 ? FindsText(2696) : column == 1 ? FindsText(2697) : unistring();
}
unistring SavedFindsDialogExpert::GetButtonTitle(int32_t button) const {
    // The titles lie one after another by button number: button 1 takes text 2699.
    return HasButton(button) ? FindsText(2698 + button) : unistring();
}

bool SavedFindsDialogExpert::IsButtonEnabled(int32_t button, const CWinListCtrl& list) const {
    switch (button) {
    // New stays enabled even for a window without requests; AddObject turns that case down and
    // PerformButton reports it.
    case kNew: return true;
    case kEdit: return list.GetSelectedCount() == 1;
    case kDuplicate:
    case kDelete: return list.GetSelectedCount() > 0;
    default: return false;
    }
}

void SavedFindsDialogExpert::ApplyNamedFlag(ClientUserDataObject& object, bool named) {
    // A name typed away to nothing is no name: the find's default one comes back.
    AsSaved(object).SetNamed(named && !object.GetName().empty());
}

bool SavedFindsDialogExpert::IsObjectNamed(const ClientUserDataObject& object) const {
    return static_cast<const SavedFindObject&>(object).IsNamed();
}

// The name is left as it was when the find's requests cannot be loaded.
void SavedFindsDialogExpert::RefreshDefaultName(OVWindowModel* window, ClientUserDataObject& object,
                                                unistring& name) {
    DBFileUser& fileUser = window ? window->GetFileUser() : mWindow.GetFileUser();
    DBRequestSet requests;
    if (!mAccount.LoadFindRequests(mAccount.GetClientUserDataKey(), AsSaved(object).GetKey(), requests).IsError())
        name = DefaultFindName(&fileUser, &requests);
}

// Adds the find to storage first and then lets the user edit it, because EditObject reads the find
// back by its key. Cancelling that dialog gives 1, so the step is not kept and the added find goes
// again. Returns 0 when the find was kept.
int32_t SavedFindsDialogExpert::AddObject(OVWindowModel* window, OVUserAccount* account, ClientUserDataObject& object) {
    if (!window) return DBError::kInvalidRequest;
    OVUserAccount& storage = account ? *account : mAccount;
    const DBRequestSet requests = window->GetRequestSet();
    // A window that has performed no find has nothing to keep.
    if (requests.IsEmpty()) return DBError::kNoFindCriteria;
    // Whoever opened the account closes it. When it was open before, as it is for the buttons, the
    // writes wait for FinishEditing.
    const bool wasOpen = storage.IsOpen();
    if (DBError error = storage.Open(); error.IsError()) return error.GetError();
    int32_t result = 0;
    {
        // The step lives in a block of its own so that it has ended before the account is
        // committed or aborted below.
        StorageStep step(storage);
        result = step.GetError().GetError();
        SavedFindObject& find = AsSaved(object);
        if (result == 0) {
            mManager.FillFromRequests(window->GetFileUser(), find, requests);
            result = storage.AddSavedFind(storage.GetClientUserDataIdentity(), requests, find);
        }
        if (result == 0) result = EditObject(window, &storage, object);
        if (result == 0) result = step.Keep().GetError();
    }
    if (!wasOpen) {
        if (result == 0) result = storage.Commit().GetError();
        else storage.Abort();
    }
    return result;
}

// Returns 0 when the edit was kept, 1 when the user cancelled, otherwise an error code. Called
// from AddObject, it finds the account open and leaves the commit to it.
int32_t SavedFindsDialogExpert::EditObject(OVWindowModel* window, OVUserAccount* account, ClientUserDataObject& object) {
    OVUserAccount& storage = account ? *account : mAccount;
    const bool wasOpen = storage.IsOpen();
    if (DBError error = storage.Open(); error.IsError()) return error.GetError();
    int32_t result = 0;
    {
        StorageStep step(storage);
        result = step.GetError().GetError();
        if (result == 0) {
            CUDAddObjectDialog dialog(window, *this, object);
            if (dialog.DoModal() != IDOK) {
                result = 1;
            } else {
                storage.SetDirty(true);
                SavedFindObject& find = AsSaved(object);
                const KTSerialKey<5> findKey = find.GetKey();
                // The flag and name from the dialog are set aside, because LoadSavedFind fills the
                // same object again. Loading after the dialog also means that requests stored
                // while it was open are the ones written back.
                const bool named = find.IsNamed();
                const unistring name = find.GetName();
                DBRequestSet requests;
                const KTKey<255> key = storage.GetClientUserDataKey();
                result = storage.LoadSavedFind(key, findKey, requests, find);
                if (result == 0) {
                    find.SetNamed(named);
                    if (named) find.SetName(name);
                    result = storage.UpdateSavedFind(key, requests, findKey, find);
                }
                if (result == 0) result = step.Keep().GetError();
            }
        }
    }
    if (!wasOpen) {
        if (result == 0) result = storage.Commit().GetError();
        else storage.Abort();
    }
    return result;
}

// Returns true only when changed requests were stored. A find with the default key has nothing in
// storage yet, so no dialog is shown for it. The busy mark is raised and lowered once on every
// path, so an early return must not be added between them.
bool SavedFindsDialogExpert::EditObjectRequests(OVWindowModel* window, ClientUserDataObject& object,
                                                const unistring&) {
    DBFileUser& fileUser = window ? window->GetFileUser() : mWindow.GetFileUser();
    mManager.RaiseBusy();
    bool changed = false;
    const KTSerialKey<5> findKey = AsSaved(object).GetKey();
    const KTKey<255> key = mAccount.GetClientUserDataKey();
    DBRequestSet requests;
    if (!(findKey == KTSerialKey<5>()) && !mAccount.LoadFindRequests(key, findKey, requests).IsError()) {
        CFindRequestsDlog dialog(requests, fileUser);
        if (dialog.DoModal() == IDOK) {
            KTSerialKey<5> same(findKey);
            const DBError error = mAccount.StoreFindRequests(key, requests, same, false);
            if (error.IsError())
                ReportError(error);
            else
                changed = true;
        }
    }
    mManager.LowerBusy();
    return changed;
}

bool SavedFindsDialogExpert::PerformButton(OVWindowModel* window, int32_t button, CWinListCtrl& list) {
    if (!OpenAccount()) return false;
    SavedFindList& finds = mManager.GetObjects();
    // Duplicating and adding put new finds behind the existing ones, so an index absent from the
    // earlier display is a new find. With 2, 0, 1 shown before and four finds now, selectNew picks
    // 3.
    const std::vector<size_t> before = mList.GetDisplayOrder();
    auto selectNew = [&] {
        std::vector<size_t> added;
        for (size_t index = 0; index < finds.size(); ++index)
            if (std::find(before.begin(), before.end(), index) == before.end()) added.push_back(index);
        mList.SelectIndexes(added);
    };
    switch (button) {
    case kNew: {
        auto find = std::make_unique<SavedFindObject>();
        const int32_t result = AddObject(window, &mAccount, *find);
        if (result != 0) {
            // A result of 1 is the user's cancel and is not reported as an error.
            if (result != 1) ReportError(DBError(result));
            return false;
        }
        // The find joins the list only after storage has accepted it, and the rows are rebuilt
        // before selectNew looks for its row.
        finds.push_back(std::move(find));
        mList.RebuildItems();
        selectNew();
        mAccount.SetDirty(true);
        return true;
    }
    case kEdit: {
        if (list.GetSelectedCount() != 1) return false;
        const int64_t index = mList.IndexAt(list.GetNextSelection(-1));
        if (index < 0) return false;
        // Remembered by index, since a new name can move the find to another row when the list is
        // sorted by name.
        const std::vector<size_t> selected = mList.SelectedIndexes();
        const int32_t result = EditObject(window, &mAccount, *finds[static_cast<size_t>(index)]);
        if (result != 0 && result != 1) ReportError(DBError(result));
        mList.RebuildItems();
        if (!mList.SelectIndexes(selected) && mList.GetItemCount() > 0) list.SelectItem(mList.GetItemCount() - 1);
        return true;
    }
    case kDuplicate: {
        const std::vector<size_t> selected = mList.SelectedIndexes();
        const KTKey<255> key = mAccount.GetClientUserDataKey();
        DBError first;
        // Each selected find in turn; a failing one does not stop the others.
        for (size_t index : selected) {
            const KTSerialKey<5> findKey = finds[index]->GetKey();
            const DBError error(mAccount.DuplicateSavedFind(key, findKey, finds));
            // Only the first error is kept, so the user sees one message however many finds fail.
            if (error.IsError() && !first.IsError()) first = error;
        }
        mList.RebuildItems();
        selectNew();
        if (!selected.empty()) mAccount.SetDirty(true);
        if (first.IsError()) ReportError(first);
        return true;
    }
    case kDelete: {
        const int32_t lastRow = [&] {
            int32_t last = -1;
            for (int32_t row = list.GetNextSelection(-1); row >= 0; row = list.GetNextSelection(row))
                last = row;
            return last;
        }();
        if (lastRow < 0) return true;
        // The find of the last selected row, and the one after it: what
        // stands at that place afterwards.
        auto findAt = [&](int32_t row) -> const SavedFindObject* {
            const int64_t index = mList.IndexAt(row);
            return index >= 0 ? finds[static_cast<size_t>(index)].get() : nullptr;
        };
        // These pointers are only compared with finds still in the list and never followed, as the
        // finds they name may be deleted by then. Erasing from the list moves the owning pointers,
        // not the objects, so a surviving find keeps its address.
        const SavedFindObject* last = findAt(lastRow);
        const SavedFindObject* next = findAt(lastRow + 1);
        const size_t countBefore = finds.size();
        DBError first;
        // The search starts from the top each time because every deletion shifts the rows below
        // it.
        for (int32_t row = list.GetNextSelection(-1); row >= 0; row = list.GetNextSelection(-1)) {
            const DBError error = mList.DeleteRows(row, 1);
            if (error.IsError() && !first.IsError()) first = error;
        }
        const size_t deleted = countBefore - finds.size();
        mList.RebuildItems();
        auto rowOf = [&](const SavedFindObject* find) {
            for (int32_t row = 0; find && row < mList.GetItemCount(); ++row)
                if (findAt(row) == find) return row;
            return -1;
        };
        // The last selected find is chosen again if it could not be deleted, otherwise the one
        // that followed it, otherwise the last row. In an emptied list this comes to -1 and
        // nothing is selected.
        int32_t select = rowOf(last);
        if (select < 0) select = rowOf(next);
        if (select < 0) select = mList.GetItemCount() - 1;
        list.SelectNone();
        if (select >= 0) list.SelectItem(select);
        if (deleted > 0) mAccount.SetDirty(true);
        if (first.IsError()) ReportError(first);
        return true;
    }
    default: return false;
    }
}

// Ends the work on the account. False means the changes could not be kept and the error has been
// shown. An account never opened, with the order mode unchanged, has nothing to store and counts
// as success.
bool SavedFindsDialogExpert::FinishEditing(bool commit) {
    const uint32_t mode = mList.GetOrderMode();
    const bool orderChanged = mode != mManager.GetOrderMode();
    if (commit && orderChanged && !OpenAccount()) return false;
    if (!mAccount.IsOpen()) return true;
    if (!commit) {
        mAccount.Abort();
        return true;
    }
    const std::vector<size_t>& display = mList.GetDisplayOrder();
    // The row order is passed on only for the custom order; the other orders follow from the finds
    // themselves.
    DBError error(mAccount.SetSavedFindOrder(mManager.GetObjects(), mode,
                                             mode == OVUserAccount::kOrderCustom ? &display : nullptr));
    if (!error.IsError()) error = mAccount.Commit();
    if (error.IsError()) {
        mAccount.Abort();
        ReportError(error);
        // Nothing was kept: the list shows again what the file holds.
        mManager.Reload(mWindow.GetFileUser());
        // The list reads its finds from the manager, so it is rebuilt after the manager has
        // reloaded.
        mList.Reload();
        return false;
    }
    // Told to the manager only after the commit, so its stored order matches the file and the next
    // comparison of modes holds.
    mManager.SetStoredOrder(mode, mode == OVUserAccount::kOrderCustom ? display : std::vector<size_t>{});
    return true;
}
