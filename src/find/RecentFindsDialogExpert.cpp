/*
 * Shows a file's recent finds in a list and carries out the manage dialog's Delete and Clear on
 * the manager it is given. List rows are positions in the manager's objects, so after each change
 * the list is reloaded from there before rows are used again. Opening a row builds a second expert
 * over the same manager to show that one find, and its requests are loaded into a temporary set
 * for viewing.
 */
#include "find/RecentFindsDialogExpert.h"

#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "find/FindRequestsDialogs.h"
#include "find/RecentFindsManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <set>

using namespace Quarn;

namespace {

unistring RecentText(int32_t id) {
    return DBResource::GetResourceString(329, id);
}

} // namespace

// A row outside the current finds gives empty text, so a list that asks before it is reloaded does
// no harm.
unistring CUDRecentFindsListData::GetItemText(int32_t row, int32_t subItem) const {
    const auto& finds = mManager.GetObjects();
    if (row < 0 || static_cast<size_t>(row) >= finds.size()) return {};
    const RecentFindObject& find = *finds[static_cast<size_t>(row)];
    switch (subItem) {
    case 0: {
        const KTSerialKey<5> key = find.GetKey();
        // A find not stored yet has no number to show.
        return key == KTSerialKey<5>() ? unistring(u"\u00BF") : unistring::FromNumber(int64_t(key.GetValue()));
    }
    case 1: return find.IsNamed() ? RecentText(2709) : unistring();
    case 2: return find.GetName();
    case 3: return find.GetDescription();
    default: return {};
    }
}

// The count is taken from the manager, so this must run after finds are removed; dependents are
// told last, when count and sorting are set.
void CUDRecentFindsListData::Reload() {
    DeleteAllItems();
    SetItemCount(static_cast<int32_t>(mManager.GetObjects().size()));
    SetSortSubItem(static_cast<int32_t>(GetOrderMode()) + 100);
    SetSortAscending(true);
    NotifyDependents(XListDataNotification::kReloaded);
}

RecentFindsDialogExpert::RecentFindsDialogExpert(OVWindowModel& window, RecentFindsManager& manager, bool nameEditable)
    : mWindow(window), mManager(manager), mList(manager), mNameEditable(nameEditable) {}

ClientUserDataObjectManagerBase* RecentFindsDialogExpert::GetManager() const {
    return &mManager;
}

unistring RecentFindsDialogExpert::GetAddTitle() const {
    return RecentText(2680);
}
unistring RecentFindsDialogExpert::GetAddPrompt() const {
    return RecentText(2683);
}
unistring RecentFindsDialogExpert::GetNameLabel() const {
    return RecentText(2686);
}
unistring RecentFindsDialogExpert::GetManageTitle() const {
    return RecentText(2683);
}
unistring RecentFindsDialogExpert::GetManagePrompt() const {
    return RecentText(2683);
}
// The test keeps the index inside the table: column 3 gives text 2697, while 4 or -1 gives empty
// text.
unistring RecentFindsDialogExpert::GetColumnTitle(int32_t column) const {
    static constexpr int32_t kTitles[] = {2680, 2679, 2696, 2697};
    return column >= 0 && column < 4 ? RecentText(kTitles[column]) : unistring();
}
int32_t RecentFindsDialogExpert::GetColumnWidth(int32_t column) const {
    static constexpr int32_t kWidths[] = {45, 45, 200, 330};
    return column >= 0 && column < 4 ? kWidths[column] : 0;
}
unistring RecentFindsDialogExpert::GetButtonTitle(int32_t button) const {
    return button == kDelete ? RecentText(2701) : button == kClear ? RecentText(104) : unistring();
}

bool RecentFindsDialogExpert::IsButtonEnabled(int32_t button, const CWinListCtrl& list) const {
    if (button == kDelete) return list.GetSelectedCount() > 0;
    if (button == kClear) return !mManager.GetObjects().empty();
    return false;
}

// Returns true only if the finds were acted on; Delete with nothing selected and unknown buttons
// return false and leave the changed mark alone.
bool RecentFindsDialogExpert::PerformButton(OVWindowModel*, int32_t button, CWinListCtrl& list) {
    if (button == kClear) {
        mManager.ResetMenu(true);
    } else if (button == kDelete) {
        // All selected rows are gathered before any is removed, since a removal would shift the
        // rows after it.
        std::set<int32_t> rows;
        for (int32_t row = list.GetNextSelection(-1); row >= 0; row = list.GetNextSelection(row))
            rows.insert(row);
        if (rows.empty()) return false;
        mManager.RemoveFinds(rows);
    } else {
        return false;
    }
    mChanged = true;
    // The old selection refers to rows that may be gone, so it is cleared before the reload.
    list.SelectNone();
    mList.Reload();
    return true;
}

// The object must be a RecentFindObject, as the cast is unchecked. Without a window, the file user
// comes from the window given at construction. True means the dialog was closed with OK.
bool RecentFindsDialogExpert::EditObjectRequests(OVWindowModel* window, ClientUserDataObject& object,
                                                 const unistring&) {
    DBFileUser& fileUser = window ? window->GetFileUser() : mWindow.GetFileUser();
    DBRequestSet requests;
    if (!mManager.LoadStoredRequests(fileUser, static_cast<RecentFindObject&>(object), requests)) return false;
    // A look at the requests: whatever is done to them is not stored.
    CFindRequestsDlog dialog(requests, fileUser);
    return dialog.DoModal() == IDOK;
}

bool RecentFindsDialogExpert::OpenRow(OVWindowModel* window, int32_t row) {
    const auto& finds = mManager.GetObjects();
    if (row < 0 || static_cast<size_t>(row) >= finds.size()) return false;
    // A separate expert with the name locked, so viewing a find leaves this one's list and changed
    // mark alone.
    RecentFindsDialogExpert viewer(mWindow, mManager, false);
    CUDAddObjectDialog dialog(window, viewer, *finds[static_cast<size_t>(row)]);
    dialog.DoModal();
    // The dialog's result is not needed: true says that the row existed and was shown.
    return true;
}
