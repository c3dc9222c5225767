/*
 * Keeps the account's saved finds in memory, offers them in a menu, and adds, manages and performs
 * them. The list is read from the user account by Reload; the custom order holds positions in that
 * list, so the two must change together. BuildMenu records the id behind each menu item, and
 * DoCommand turns a chosen item back into an id for PerformFind, which reads the stored requests
 * afresh. Changes to the list drop this menu record, after which saved items are refused until the
 * menu is built again.
 */
#include "find/SavedFindsManager.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "find/FindsDialogs.h"
#include "find/SavedFindsDialogExpert.h"
#include "find/FindsMenuAccess.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/TriggerAction.h"
#include "platkit/XMenu.h"
#include "win/WinKeyState.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <numeric>

using namespace Quarn;

namespace {

/// A saved find performed again once the trigger's script is done.
class SavedFindTrigger : public TriggerAction {
public:
    SavedFindTrigger(SavedFindsManager& manager, int64_t id, bool perform)
        : mManager(manager), mId(id), mPerform(perform) {}
    void PerformAction(OVWindowModel& window) override { mManager.PerformFind(window, mId, mPerform); }

private:
    // Not owned: the manager has to outlive the captured action.
    SavedFindsManager& mManager;
    // An id rather than a position, because the list may be reloaded before the script is done;
    // PerformFind looks it up again and runs nothing if the find has gone.
    int64_t mId;
    // Handed back unchanged: true performs the find, false only loads its requests into the
    // window.
    bool mPerform;
};

/// The manage dialog while it runs; only the saved finds' manager publishes it.
CUDManageObjectsDialog* gManageDialog = nullptr;

} // namespace

/// Two names in the collation of the program's language; below 0 when the
/// first sorts first.
int SavedFindsManager::CompareFindNames(const unistring& a, const unistring& b) {
    // Opened once, on the first comparison, and kept for the rest of the run. If opening fails the
    // pointer stays null and names are compared by plain string order instead.
    static UCollator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = ucol_open("", &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    if (!collator) return a.compare(b);
    return ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
}

// The order is read after the finds because it is matched against them. List, order and mode are
// reset first, so nothing of a previously loaded account remains when less is read this time.
void SavedFindsManager::Reload(DBFileUser& fileUser) {
    mFinds.clear();
    mCustomOrder.clear();
    mOrderMode = OVUserAccount::kOrderByCreation;
    OVUserAccount account(fileUser);
    // A list that cannot be read is shown as far as it was read.
    account.LoadSavedFinds(account.GetClientUserDataKey(), mFinds);
    account.GetSavedFindOrder(mFinds, mOrderMode, mCustomOrder);
    if (mOrderMode == OVUserAccount::kOrderCustom) mCustomOrder = CompleteCustomOrder(mCustomOrder, mFinds.size());
}

// Writes nothing to the file: it only forgets the menu record and the list, which Reload fills
// again.
void SavedFindsManager::Save(DBFileUser&) {
    InvalidateMenu(nullptr);
    mFinds.clear();
    mCustomOrder.clear();
}

// Clears the record for whatever window it belongs to; the argument is not looked at. With no
// window recorded, DoCommand refuses every saved item until BuildMenu runs.
void SavedFindsManager::InvalidateMenu(const OVWindowModel*) {
    mMenuIndex.clear();
    mMenuWindow = nullptr;
}

void SavedFindsManager::OnAccountChanged(OVWindowModel* window) {
    InvalidateMenu(window);
    if (window) Reload(window->GetFileUser());
}

void SavedFindsManager::OnCatalogChange(DBFileUser& fileUser) {
    // While the busy count is raised the list is left alone, so that an operation in progress does
    // not have it replaced underneath.
    if (mBusy > 0) return;
    InvalidateMenu(nullptr);
    Reload(fileUser);
    // Comes after Reload, since the dialog's rows are indexes into the manager's list.
    if (gManageDialog) gManageDialog->RefreshForFile(fileUser);
}

void SavedFindsManager::PublishManageDialog(CUDManageObjectsDialog* dialog) {
    gManageDialog = dialog;
}

// The number written is the length of the list in memory, so the list must already match the file
// when this is called.
void SavedFindsManager::StoreFindCount(DBFileUser& fileUser) {
    OVUserAccount account(fileUser);
    account.SetSavedFindCount(account.GetClientUserDataKey(), static_cast<uint32_t>(mFinds.size()));
}

void SavedFindsManager::FillFromRequests(DBFileUser& fileUser, SavedFindObject& find, const DBRequestSet& requests) {
    // A name the user gave is kept; an unnamed find gets a new default name that follows its
    // requests.
    if (!find.IsNamed()) find.SetName(DefaultFindName(&fileUser, &requests));
    find.SetDescription(DescribeRequestSet(&fileUser, &requests, true, -1));
    if (FindTableSet* tables = find.GetTableSet()) CollectRequestTables(requests, *tables);
    find.UpdateId();
}

bool SavedFindsManager::OwnsCommand(uint32_t command) const {
    return FindsMenu::InBlock(command, FindsMenu::kSavedBlock) || command == FindsMenu::kManageSavedFinds ||
           command == FindsMenu::kSaveCurrentFind;
}

// Answers for the two fixed commands only; a saved find's own item gets false here. Both commands
// lead to writing, hence the refusal for a read-only file.
bool SavedFindsManager::IsCommandEnabled(const OVWindowModel* window, uint32_t command) const {
    if (command != FindsMenu::kManageSavedFinds && command != FindsMenu::kSaveCurrentFind) return false;
    return window && !window->GetFileUser().IsReadOnly() && AreFindItemsEnabled(window);
}

DBError SavedFindsManager::DoCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return {};
    if (command == FindsMenu::kManageSavedFinds) {
        ManageItems(window);
        return {};
    }
    if (command == FindsMenu::kSaveCurrentFind) {
        // Criteria still being typed belong to the request.
        if (window->GetUserMode() == DataEntryView::kFindMode)
            if (ActiveObjectBase* active = window->GetActiveObject()) active->SaveField();
        // GetKeyState is negative while the key is down, so Ctrl held saves at once under a
        // default name and Ctrl up asks through the dialog.
        SaveCurrentFind(*window, GetKeyState(VK_CONTROL) >= 0);
        return {};
    }
    // The low byte is the index BuildMenu added to the block's start: the block's third item gives
    // 2. It counts only for the window the menu was built for.
    const size_t position = command & 0xFF;
    if (!FindsMenu::InBlock(command, FindsMenu::kSavedBlock) || window != mMenuWindow ||
        position >= mMenuIndex.size())
        return {};
    // In Find mode the requests are only loaded into the window for editing; in other modes the
    // find is performed.
    return PerformFind(*window, mMenuIndex[position], window->GetUserMode() != DataEntryView::kFindMode);
}

void SavedFindsManager::AddItem(OVWindowModel* window) {
    if (!window) return;
    // Paired with LowerBusy at the end; a return added in between would leave the count raised.
    RaiseBusy();
    auto find = std::make_unique<SavedFindObject>();
    SavedFindsDialogExpert expert(*window, *this);
    OVUserAccount account(window->GetFileUser());
    const int32_t result = expert.AddObject(window, &account, *find);
    // 0 means the find was added and joins the list, 1 ends without a message, and anything else
    // is reported as an error code.
    if (result == 0) {
        mFinds.push_back(std::move(find));
        if (mOrderMode == OVUserAccount::kOrderCustom) mCustomOrder = CompleteCustomOrder(mCustomOrder, mFinds.size());
    } else if (result != 1) {
        ReportFindOutcome(*window, DBError(result));
    }
    InvalidateMenu(window);
    LowerBusy();
}

void SavedFindsManager::ManageItems(OVWindowModel* window) {
    if (!window) return;
    int result = IDCANCEL;
    {
        // The inner block ends the dialog and the expert, with the account it holds open, before
        // the count is stored or the list reloaded through another account. Locals go in reverse:
        // the publication is withdrawn first, then the dialog, then the expert it uses.
        SavedFindsDialogExpert expert(*window, *this);
        CUDManageObjectsDialog dialog(window, expert);
        // Published only while it runs: a later catalog change must never
        // reach a dialog that is gone, however it ended.
        struct Publication {
            explicit Publication(CUDManageObjectsDialog& dialog) { PublishManageDialog(&dialog); }
            ~Publication() { PublishManageDialog(nullptr); }
        } publication(dialog);
        result = dialog.DoModal();
    }
    if (result == IDOK)
        StoreFindCount(window->GetFileUser());
    else
        Reload(window->GetFileUser()); // what was kept only in memory goes
    InvalidateMenu(window);
}

// Gives the first match, or -1 when the id is not in the list.
int64_t SavedFindsManager::IndexOfId(int64_t id) const {
    for (size_t i = 0; i < mFinds.size(); ++i)
        if (mFinds[i]->GetId() == id) return static_cast<int64_t>(i);
    return -1;
}

DBError SavedFindsManager::PerformFind(OVWindowModel& window, int64_t id, bool perform) {
    DBError outcome;
    const int64_t index = IndexOfId(id);
    DBRequestSet requests;
    unistring name;
    bool loaded = false;
    if (index >= 0) {
        SavedFindObject& find = *mFinds[static_cast<size_t>(index)];
        // Name and requests go into locals, so nothing below depends on the list entry while the
        // find runs.
        name = find.GetName();
        OVUserAccount account(window.GetFileUser());
        loaded = account.LoadFindRequests(account.GetClientUserDataKey(), find.GetKey(), requests).GetError() == 0;
    }
    if (loaded && perform) {
        outcome = PerformRequestsInWindow(window, requests);
        if (FindCountsAsPerformed(outcome.GetError()) && mRecentFinds) mRecentFinds->AddFind(window, name);
    } else if (loaded) {
        outcome = LoadRequestsIntoWindow(window, &requests);
    }
    // A trigger's script has to finish first: the same id and flag are queued with the script
    // runtime, and PerformFind runs again from the start afterwards.
    if (outcome.GetError() == kTriggerTookOver) {
        if (ScriptRuntimeBase* runtime = window.GetScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<SavedFindTrigger>(*this, id, perform), true);
    }
    ReportFindOutcome(window, outcome);
    return outcome;
}

void SavedFindsManager::SaveCurrentFind(OVWindowModel& window, bool withDialog) {
    // A window that has performed no find has nothing to keep: say so before asking for a name.
    if (window.GetRequestSet().IsEmpty()) {
        ReportFindOutcome(window, DBError(DBError::kNoFindCriteria));
        return;
    }
    if (withDialog) {
        // AddItem leaves the stored count alone, so it is written here; the branch without a
        // dialog stores it inside StoreNewFind.
        AddItem(&window);
        StoreFindCount(window.GetFileUser());
    } else {
        OVUserAccount account(window.GetFileUser());
        StoreNewFind(window, window.GetRequestSet(), {}, account);
    }
}

DBError SavedFindsManager::StoreNewFind(OVWindowModel& window, const DBRequestSet& requests, const unistring& name,
                                        OVUserAccount& account) {
    if (requests.IsEmpty()) return DBError(DBError::kNoFindCriteria);
    if (DBError error = account.Open(); error.IsError()) {
        InvalidateMenu(&window);
        return error;
    }
    auto find = std::make_unique<SavedFindObject>();
    DBFileUser& fileUser = window.GetFileUser();
    // An empty name marks the find as unnamed, which lets FillFromRequests replace its default
    // name later.
    find->SetNamed(!name.empty());
    find->SetName(name.empty() ? DefaultFindName(&fileUser, &requests) : name);
    find->SetDescription(DescribeRequestSet(&fileUser, &requests, true, -1));
    if (FindTableSet* tables = find->GetTableSet()) CollectRequestTables(requests, *tables);
    find->UpdateId();
    const KTKey<255> key = account.GetClientUserDataKey();
    const int32_t stored = account.AddSavedFind(account.GetClientUserDataIdentity(), requests, *find);
    if (stored != 0) {
        // The list has not been touched yet, so only the account's changes need undoing.
        account.Abort();
        InvalidateMenu(&window);
        return DBError(stored);
    }
    const size_t before = mFinds.size();
    // Added before the count is taken, so the count includes it: with 4 finds listed, 5 is
    // written.
    mFinds.push_back(std::move(find));
    if (mOrderMode == OVUserAccount::kOrderCustom) mCustomOrder = CompleteCustomOrder(mCustomOrder, mFinds.size());
    // The count goes in with the find, in the same commit: a count written
    // after it could be lost while the find stays, or the other way round.
    DBError error = DBError(account.SetSavedFindCount(key, static_cast<uint32_t>(mFinds.size())));
    if (!error.IsError()) error = account.Commit();
    if (error.IsError()) {
        account.Abort();
        // The commit wrote nothing: the list is what the file holds again.
        if (mFinds.size() > before) mFinds.resize(before);
    }
    InvalidateMenu(&window);
    return error;
}

// Makes any stored order a full permutation of 0 to count - 1: positions out of range or repeated
// are dropped, missing ones follow in ascending order. With count 4, {2, 0, 2, 7} becomes {2, 0,
// 1, 3}. A newly added find therefore lands last.
std::vector<size_t> SavedFindsManager::CompleteCustomOrder(const std::vector<size_t>& custom, size_t count) {
    std::vector<size_t> order;
    std::vector<bool> seen(count, false);
    for (size_t position : custom) {
        if (position >= count || seen[position]) continue;
        seen[position] = true;
        order.push_back(position);
    }
    for (size_t position = 0; position < count; ++position)
        if (!seen[position]) order.push_back(position);
    return order;
}

// Returns positions in the list, leaving the list itself as it is. An unknown mode gives an empty
// order, so no find is shown.
std::vector<size_t> SavedFindsManager::OrderFinds(const SavedFindList& finds, uint32_t mode, bool keepOrder,
                                                  const std::vector<size_t>& customOrder) {
    std::vector<size_t> order;
    if (finds.empty()) return order;
    switch (mode) {
    case OVUserAccount::kOrderByName:
        order.resize(finds.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Stable, so finds with equal names stay in list order; the reversal below turns those
        // round as well.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return CompareFindNames(finds[a]->GetName(), finds[b]->GetName()) < 0;
        });
        break;
    case OVUserAccount::kOrderByCreation:
        order.resize(finds.size());
        std::iota(order.begin(), order.end(), size_t{0});
        break;
    case OVUserAccount::kOrderCustom:
        order = CompleteCustomOrder(customOrder, finds.size());
        break;
    default:
        return order;
    }
    // Reverses whichever order was built: {2, 0, 1} becomes {1, 0, 2}.
    if (!keepOrder) std::reverse(order.begin(), order.end());
    return order;
}

bool SavedFindsManager::BuildMenu(OVWindowModel* window, XMenu* menu) {
    if (!window || !menu) return false;
    mMenuWindow = window;
    mMenuIndex.clear();
    menu->AppendItem(FindsMenu::kSaveCurrentFind, DBResource::GetResourceString(329, 2678));
    menu->AppendItem(FindsMenu::kManageSavedFinds, DBResource::GetResourceString(329, 2677));
    menu->AppendSeparator();
    AppendFindsHeading(*menu, DBResource::GetResourceString(329, 2681));
    const FindTableSet layoutTables = WindowLayoutTables(*window);
    for (size_t position : OrderFinds(mFinds, mOrderMode, true, mCustomOrder)) {
        if (mMenuIndex.size() >= FindsMenu::kMaxSavedItems) break;
        const SavedFindObject& find = *mFinds[position];
        // Skipped finds take no number, so items stay consecutive and match the record. If the
        // second of three finds does not apply to the layout, the first gets index 0 and the third
        // index 1.
        if (!FindAppliesToLayout(window, find.GetTableSet(), &layoutTables)) continue;
        AppendFindItem(*menu, FindsMenu::kSavedBlock + static_cast<uint32_t>(mMenuIndex.size()), find.GetName());
        // The id is kept, not the position, so a chosen item still leads to the right find when
        // positions have shifted.
        mMenuIndex.push_back(find.GetId());
    }
    // An indented heading stands in for the items when no find was listed, and the result is
    // false.
    if (mMenuIndex.empty())
        AppendFindsHeading(*menu, FindsMenu::kIndent + DBResource::GetResourceString(329, 961));
    return !mMenuIndex.empty();
}
