/*
 * Keeps the finds performed in a file, from reading them out of the temporary store to writing
 * them into the main file, and runs the menu section that performs them again. A find in memory
 * carries its name, description and tables; its request set stays in the store under the find's
 * key and is read when needed. Performing a find records it again, which makes it the newest.
 * BuildMenu notes the identities it lists and DoCommand turns a command number back into one of
 * them. ResetMenu drops that note after a change to the list.
 */
#include "find/RecentFindsManager.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "find/FindsDialogs.h"
#include "find/RecentFindsDialogExpert.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/TriggerAction.h"
#include "platkit/XMenu.h"
#include "win/WinMenu.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <chrono>
#include <string>

using namespace Quarn;

namespace {

/// The find alert's answer that goes back to find mode.
constexpr int32_t kModifyFindAnswer = 16;

// ReportFindOutcome checks this after the find alert has run: an error with one of these codes is
// not reported a second time through ReportError.
bool IsFindError(int32_t code) {
    return code == 400 || code == 401 || (code >= 500 && code <= 502) || code == 508;
}

/// The recent finds' own node below the client user data.
constexpr uint8_t kRecentFindsNumber = 16;

double NowSeconds() {
    using namespace std::chrono;
    // The fraction is cut off, so finds recorded within one second carry the same time.
    return static_cast<double>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// Gives an empty string when nothing is stored under the key; NameFind takes that to mean the user
// never named the find.
unistring ReadName(KTPosition& position, const KTAbstractKey& key) {
    std::vector<uint8_t> bytes;
    if (position.Get(key, bytes) != 1) return {};
    return unistring::FromUTF8(std::string(bytes.begin(), bytes.end()));
}

/// A find performed again once the trigger's script is done.
class RecentFindTrigger : public TriggerAction {
public:
    // Holds the manager by reference, so the manager must outlive the action. The find is held by
    // identity only: if it has left the list by the time the script is done, PerformFind finds
    // nothing and does nothing.
    RecentFindTrigger(RecentFindsManager& manager, int64_t id, bool perform)
        : mManager(manager), mId(id), mPerform(perform) {}
    void PerformAction(OVWindowModel& window) override { mManager.PerformFind(window, mId, mPerform); }

private:
    RecentFindsManager& mManager;
    int64_t mId;
    bool mPerform;
};

} // namespace

// The same path serves the temporary store and the main file, which lets Save copy whole nodes
// from one to the other under unchanged keys.
KTKey<255> RecentFindsManager::RootKey() {
    KTKey<255> key = KTAbstractKey::Concat(KStatus, KClientUserData);
    key.Append(KTKey<2>(kRecentFindsNumber));
    return key;
}

KTKey<255> RecentFindsManager::RequestsKey() {
    KTKey<255> key = RootKey();
    key.Append(KRequests);
    return key;
}

// The finds are copied one by one because the list owns them through unique pointers. The menu
// index and the changed flag start out fresh, so a change made in the copy does not mark the
// original; ManageItems does that itself.
RecentFindsManager::RecentFindsManager(const RecentFindsManager& other)
    : ClientUserDataObjectManagerBase(), mMenuWindow(other.mMenuWindow) {
    for (const auto& find : other.mFinds) {
        auto copy = std::make_unique<RecentFindObject>();
        *copy = *find;
        mFinds.push_back(std::move(copy));
    }
}

// Serves two callers. Load passes a stored key and an empty request set, which is filled from the
// store; AddFind passes the window's requests with isNew, and they are saved under a newly made
// key. In both cases the name, description and tables are worked out from the requests, so the
// requests must be in hand before the find is filled.
bool RecentFindsManager::ReadFind(RecentFindObject& find, DBRequestSet& requests, DBFileUser& fileUser, bool isNew,
                                  const KTAbstractKey& key) {
    KTPosition stored;
    if (!fileUser.GetTempFile() || stored.PutAnchor(*fileUser.GetTempFile(), RequestsKey()).IsError()) return false;
    // A find whose requests are gone would come back as an empty find.
    if (!isNew && (requests.Load(stored, key).IsError() || requests.IsEmpty())) return false;
    // This is the time of the call, for a find read back from the store as well as for a new one.
    find.SetTime(NowSeconds());
    find.SetName(DefaultFindName(&fileUser, &requests));
    find.SetDescription(DescribeRequestSet(&fileUser, &requests, true, -1));
    FindTableSet* tables = find.GetTableSet();
    if (!tables) return false;
    CollectRequestTables(requests, *tables);
    if (isNew) {
        KTSerialKey<5> made;
        if (stored.GenerateSerialKey(made).IsError() || requests.Save(stored, made).IsError()) return false;
        find.SetKey(made);
    } else {
        find.SetKey(key);
    }
    // The key is part of the identity: two unnamed finds of one description
    // (requests that read alike) stay two.
    find.UpdateId();
    return true;
}

// An empty name means look up: the stored name is put on the find if there is one, otherwise the
// find keeps its default name and counts as unnamed. Any other name is stored under the find's key
// and then set. When the temporary store cannot be reached, the find keeps the name it had.
void RecentFindsManager::NameFind(DBFileUser& fileUser, RecentFindObject& find, const unistring& name) {
    const KTSerialKey<5> key = find.GetKey();
    KTPosition names;
    KTKey<255> path = RootKey();
    path.Append(KDescription);
    if (fileUser.GetTempFile() && !names.PutAnchor(*fileUser.GetTempFile(), path).IsError()) {
        if (name.empty()) {
            const unistring stored = ReadName(names, key);
            if (!stored.empty()) {
                find.SetName(stored);
                find.SetNamed(true);
            } else {
                find.SetNamed(false);
            }
        } else {
            const std::string bytes = name.ToUTF8();
            names.Put(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
            find.SetName(name);
            find.SetNamed(true);
        }
    }
    find.UpdateId();
}

void RecentFindsManager::Load(DBFileUser& fileUser) {
    mFinds.clear();
    ResetMenu(false);
    mChanged = false;
    KTFile* temp = fileUser.GetTempFile();
    KTPosition root;
    if (!temp || root.SetAnchor(*temp, RootKey()).IsError() || !root.NodeExists(KIndex)) return;
    // The index's values in key order; the newest are the last.
    std::vector<KTSerialKey<5>> keys;
    root.ForEachChild(KIndex, [&](KTPosition::Bytes, KTPosition::Bytes value) {
        // A value is a length byte followed by that many key bytes, at most five. Three bytes
        // starting with 2 pass, since 2 + 1 is 3; three bytes starting with 3 are skipped, as is
        // an empty value, whose first byte must not be read.
        if (!value.empty() && value[0] <= 5 && value[0] + 1u == value.size())
            keys.push_back(KTSerialKey<5>(KTKey<9>::FromContent(value.data() + 1, value[0])));
        return true;
    });
    // Skips the oldest entries. With 30 keys the loop starts at 5 and reads 5 to 29; with 25 or
    // fewer it starts at 0.
    const size_t first = keys.size() > kLoadedFinds ? keys.size() - kLoadedFinds : 0;
    for (size_t i = first; i < keys.size(); ++i) {
        auto find = std::make_unique<RecentFindObject>();
        DBRequestSet requests;
        // An entry whose requests cannot be read is left out, and the rest still load.
        if (!ReadFind(*find, requests, fileUser, false, keys[i])) continue;
        NameFind(fileUser, *find, {});
        mFinds.push_back(std::move(find));
    }
}

void RecentFindsManager::Save(DBFileUser& fileUser) {
    KTFile* temp = fileUser.GetTempFile();
    DBFile* main = fileUser.GetMainFile();
    // Without a change nothing is written, so a file that was only looked at stays as it was.
    if (mChanged && temp && main && fileUser.IsOpen() && fileUser.IsLocal() && !fileUser.IsReadOnly()) {
        KTPosition root;
        if (!root.PutAnchor(*main, RootKey()).IsError()) {
            // The index is written whole: entries of a longer earlier list
            // would otherwise come back as finds of no requests.
            if (root.NodeExists(KIndex)) root.Delete(KIndex);
            KTPosition index;
            // Serials are given out from 1 in list order, so reading the index in key order brings
            // the finds back oldest first.
            uint64_t serial = 0;
            if (!index.PutAnchor(root, KIndex).IsError()) {
                for (const auto& find : mFinds) {
                    const KTSerialKey<5> key = find->GetKey();
                    // A find without a key has no stored requests to point to.
                    if (key == KUnknown) continue;
                    index.Put(KTSerialKey<5>(++serial), key.GetBytes(), key.GetLength() + 1u);
                }
            }
            KTPosition mainRequests;
            KTPosition tempRequests;
            if (!mainRequests.PutAnchor(root, KRequests).IsError() &&
                !tempRequests.SetAnchor(*temp, RequestsKey()).IsError()) {
                // The request sets already in the main file are sorted into those whose find is
                // still listed and those whose find has gone. Deleting waits until the walk is
                // over, so that the nodes do not change under it.
                std::vector<KTSerialKey<5>> stale;
                std::vector<KTSerialKey<5>> kept;
                mainRequests.ForEachChild(KNull, [&](KTPosition::Bytes child, KTPosition::Bytes) {
                    KTKey<9> key = KTKey<9>::FromContent(child.data(), std::min<size_t>(child.size(), 9));
                    // This entry is the last key given, not a find. Without the test it would
                    // match no find and be deleted as stale.
                    if (key == KSerNum) return true;
                    (HasKey(key) ? kept : stale).push_back(KTSerialKey<5>(key));
                    return true;
                });
                for (const auto& key : stale)
                    mainRequests.Delete(key);
                for (const auto& find : mFinds) {
                    const KTSerialKey<5> key = find->GetKey();
                    // Requests already in the main file under a listed key are not copied again;
                    // only finds recorded since then need their requests brought over.
                    if (key == KUnknown || std::find(kept.begin(), kept.end(), key) != kept.end()) continue;
                    mainRequests.CopyFrom(tempRequests, key, KTPosition::kCopyReplace, nullptr);
                }
                // The counter goes along with the requests, so that keys made later carry on from
                // it and do not meet keys already in use.
                if (tempRequests.NodeExists(KSerNum))
                    mainRequests.CopyFrom(tempRequests, KSerNum, KTPosition::kCopyReplace, nullptr);
            }
            KTPosition tempRoot;
            if (!tempRoot.SetAnchor(*temp, RootKey()).IsError() && tempRoot.NodeExists(KDescription))
                root.CopyFrom(tempRoot, KDescription, KTPosition::kCopyReplace, nullptr);
        }
    }
    // The list is emptied even when nothing was written, so the finds must be loaded again before
    // they can be used.
    mFinds.clear();
    ResetMenu(false);
    mChanged = false;
}

// Save asks this to tell requests still in use from those left behind by finds that were trimmed
// or removed.
bool RecentFindsManager::HasKey(const KTAbstractKey& key) const {
    const KTSerialKey<5> wanted(key);
    return std::any_of(mFinds.begin(), mFinds.end(), [&](const auto& find) { return find->GetKey() == wanted; });
}

bool RecentFindsManager::LoadStoredRequests(DBFileUser& fileUser, const RecentFindObject& find,
                                            DBRequestSet& requests) const {
    KTPosition stored;
    if (!fileUser.GetTempFile() || stored.SetAnchor(*fileUser.GetTempFile(), RequestsKey()).IsError()) return false;
    return !requests.Load(stored, find.GetKey()).IsError();
}

// The entry at the end is a new object and the old one is destroyed, so no pointer or reference to
// the find may be used after this call. The index must be within the list.
void RecentFindsManager::MoveToEnd(size_t index) {
    auto copy = std::make_unique<RecentFindObject>();
    *copy = *mFinds[index];
    mFinds.erase(mFinds.begin() + static_cast<std::ptrdiff_t>(index));
    mFinds.push_back(std::move(copy));
}

void RecentFindsManager::Trim() {
    while (mFinds.size() > kKeptFinds)
        mFinds.erase(mFinds.begin());
}

// Name and requests together decide whether a find is already there. If the list holds an unnamed
// find and the same requests come in with a name, the unnamed one stays and a named entry is
// added. The window must already hold the requests, which is why PerformRequestsInWindow puts them
// there first.
void RecentFindsManager::AddFind(OVWindowModel& window, const unistring& name) {
    DBFileUser& fileUser = window.GetFileUser();
    const DBRequestSet& current = window.GetRequestSet();
    if (current.IsEmpty()) return;
    const bool named = !name.empty();
    bool same = false;
    for (size_t i = 0; i < mFinds.size() && !same; ++i) {
        DBRequestSet stored;
        // Requests that cannot be read back cannot be compared, so such an entry never counts as
        // the same find.
        if (!LoadStoredRequests(fileUser, *mFinds[i], stored) || !stored.ContentsIdentical(current)) continue;
        if (named ? (mFinds[i]->IsNamed() && mFinds[i]->GetName() == name) : !mFinds[i]->IsNamed()) {
            MoveToEnd(i);
            same = true;
        }
    }
    if (!same) {
        auto find = std::make_unique<RecentFindObject>();
        // Works on a copy because ReadFind takes the set as changeable, while the window's own set
        // is to stay as it is.
        DBRequestSet requests = current;
        if (ReadFind(*find, requests, fileUser, true, KUnknown)) {
            if (named) NameFind(fileUser, *find, name);
            mFinds.push_back(std::move(find));
            Trim();
        }
    }
    mChanged = true;
    ResetMenu(false);
}

// The pointer is good only until the list changes.
RecentFindObject* RecentFindsManager::FindById(int64_t id) const {
    for (const auto& find : mFinds)
        if (find->GetId() == id) return find.get();
    return nullptr;
}

DBError RecentFindsManager::PerformFind(OVWindowModel& window, int64_t id, bool perform) {
    DBError outcome;
    unistring name;
    DBRequestSet requests;
    RecentFindObject* find = FindById(id);
    bool loaded = false;
    if (find) {
        loaded = LoadStoredRequests(window.GetFileUser(), *find, requests);
        // The name is copied out now because AddFind below may replace or drop the object that
        // find points to.
        if (find->IsNamed()) name = find->GetName();
    }
    if (loaded && perform) {
        outcome = PerformRequestsInWindow(window, requests);
        if (FindCountsAsPerformed(outcome.GetError())) {
            AddFind(window, name);
            ResetMenu(false);
        }
    } else if (loaded) {
        outcome = LoadRequestsIntoWindow(window, &requests);
    }
    // The new action repeats this call with the same identity and the same perform flag.
    if (outcome.GetError() == kTriggerTookOver) {
        if (ScriptRuntimeBase* runtime = window.GetScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<RecentFindTrigger>(*this, id, perform), true);
    }
    ReportFindOutcome(window, outcome);
    return outcome;
}

// With the menu window forgotten, IsMenuStale asks for a new menu and DoCommand turns away the
// items of the old one. Clearing an already empty list does not mark a change, which spares Save a
// needless write.
void RecentFindsManager::ResetMenu(bool clearList) {
    mMenuIndex.clear();
    mMenuWindow = nullptr;
    if (clearList && !mFinds.empty()) {
        mFinds.clear();
        mChanged = true;
    }
}

bool RecentFindsManager::OwnsCommand(uint32_t command) const {
    return FindsMenu::InBlock(command, FindsMenu::kRecentBlock) || command == FindsMenu::kClearRecentFinds ||
           command == FindsMenu::kManageRecentFinds;
}

// Answers for the clear and manage commands only. The finds' own items get false here;
// AppendFindItem enables them as it adds them to the menu.
bool RecentFindsManager::IsCommandEnabled(const OVWindowModel* window, uint32_t command) const {
    // The dialog of the recent finds is there when clearing them is.
    if ((command != FindsMenu::kClearRecentFinds && command != FindsMenu::kManageRecentFinds) || !window ||
        window != mMenuWindow)
        return false;
    if (window->GetFileUser().IsReadOnly()) return false;
    // A script is not to empty the user's recent finds through the menus.
    if (const ScriptRuntimeBase* runtime = window->GetScriptRuntime(); runtime && runtime->IsRunning()) return false;
    return !mFinds.empty() || !mMenuIndex.empty();
}

DBError RecentFindsManager::DoCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return {};
    if (command == FindsMenu::kClearRecentFinds) {
        ResetMenu(true);
        return {};
    }
    if (command == FindsMenu::kManageRecentFinds) {
        ManageItems(window);
        return {};
    }
    // The low byte is the place in the menu index: 0x8C03 gives 3, the fourth find listed.
    const size_t position = command & 0xFF;
    // A command of a menu built for another window, or beyond the last
    // build, names no find of this one.
    if (!FindsMenu::InBlock(command, FindsMenu::kRecentBlock) || window != mMenuWindow ||
        position >= mMenuIndex.size())
        return {};
    // A window already in find mode gets the requests to edit; in other modes the find is
    // performed.
    return PerformFind(*window, mMenuIndex[position], window->GetUserMode() != DataEntryView::kFindMode);
}

// Goes from the highest position down, since erasing moves everything behind it. For positions 1
// and 3, taking out 3 first leaves 1 pointing at the right find. The stored requests are not
// touched here; Save drops them from the main file.
void RecentFindsManager::RemoveFinds(const std::set<int32_t>& positions) {
    for (auto position = positions.rbegin(); position != positions.rend(); ++position)
        if (*position >= 0 && static_cast<size_t>(*position) < mFinds.size()) {
            mFinds.erase(mFinds.begin() + *position);
            mChanged = true;
        }
    ResetMenu(false);
}

void RecentFindsManager::AddItem(OVWindowModel* window) {
    if (!window) return;
    AddFind(*window);
    if (mFinds.empty()) return;
    // The find just recorded (the newest) is the one the user is naming.
    RecentFindObject& recorded = *mFinds.back();
    RecentFindsDialogExpert expert(*window, *this, true);
    CUDAddObjectDialog dialog(window, expert, recorded);
    const unistring before = recorded.GetName();
    if (dialog.DoModal() == IDOK) {
        const unistring name = dialog.GetName();
        // The earlier name goes back on first, so that the find keeps it if NameFind cannot store
        // the new one. Leaving the name as it was marks nothing as changed.
        if (dialog.IsNamed() && !name.empty() && name != before) {
            // The dialog put the name in; naming stores it.
            recorded.SetName(before);
            NameFind(window->GetFileUser(), recorded, name);
            mChanged = true;
        }
    }
    ResetMenu(false);
}

void RecentFindsManager::ManageItems(OVWindowModel* window) {
    if (!window) return;
    // The dialog works on a copy, so cancelling it needs no undoing: the copy simply goes away.
    RecentFindsManager copy(*this);
    RecentFindsDialogExpert expert(*window, copy);
    CUDManageObjectsDialog dialog(window, expert);
    if (dialog.DoModal() == IDOK && expert.HasChanges()) {
        mFinds = std::move(copy.mFinds);
        mChanged = true;
    }
    ResetMenu(false);
}

// Without a menu window there is no valid menu, so one must be built. When a menu exists, asking
// with no window leaves it alone.
bool RecentFindsManager::IsMenuStale(const OVWindowModel* window) const {
    if (!mMenuWindow) return true;
    if (!window) return false;
    return window != mMenuWindow;
}

// Lists the newest finds first and passes over those that do not fit the current layout, so the
// section can be empty while the list is not. In that case a greyed line takes the place of the
// finds, and the clear and manage commands are left out.
bool RecentFindsManager::BuildMenu(OVWindowModel* window, XMenu* menu) {
    if (!window || !menu) return false;
    mMenuWindow = window;
    mMenuIndex.clear();
    AppendFindsHeading(*menu, DBResource::GetResourceString(329, 2682));
    const FindTableSet layoutTables = WindowLayoutTables(*window);
    for (auto find = mFinds.rbegin(); find != mFinds.rend() && mMenuIndex.size() < FindsMenu::kMaxRecentItems;
         ++find) {
        if (!FindAppliesToLayout(window, (*find)->GetTableSet(), &layoutTables)) continue;
        // The number is taken before the identity is added to the index, so the two always match:
        // the first find listed gets 0x8C00 and sits at 0, the next gets 0x8C01 and sits at 1.
        // Finds passed over use up no number.
        AppendFindItem(*menu, FindsMenu::kRecentBlock + static_cast<uint32_t>(mMenuIndex.size()), (*find)->GetName());
        mMenuIndex.push_back((*find)->GetId());
    }
    if (!mMenuIndex.empty()) {
        menu->AppendSeparator();
        menu->AppendItem(FindsMenu::kClearRecentFinds, DBResource::GetResourceString(329, 2683));
        menu->AppendItem(FindsMenu::kManageRecentFinds, DBResource::GetResourceString(329, 2708));
    } else {
        AppendFindsHeading(*menu, FindsMenu::kIndent + DBResource::GetResourceString(329, 961));
    }
    return !mMenuIndex.empty();
}

DBError LoadRequestsIntoWindow(OVWindowModel& window, const DBRequestSet* requests) {
    if (!requests) return DBError(-1);
    DBError outcome = window.Abort();
    if (outcome.IsError()) return outcome;
    // The requests take the place of those shown, the first one current, and
    // the fields draw their criteria.
    window.SetRequests(*requests);
    return window.SetupRequestSet(true, true);
}

DBError PerformRequestsInWindow(OVWindowModel& window, const DBRequestSet& requests) {
    // The window's own set is replaced before the find runs, because AddFind afterwards records
    // what it reads from the window.
    window.GetRequestSet() = requests;
    return window.FindRecords(requests);
}

FindTableSet WindowLayoutTables(const OVWindowModel& window) {
    FindTableSet tables;
    CollectLayoutTables(window.GetLayout(), tables);
    return tables;
}

void AppendFindItem(XMenu& menu, uint32_t command, const unistring& name) {
    // In a Windows menu a single ampersand marks the access key and is not shown, so R&D has to be
    // passed as R&&D.
    menu.AppendItem(command, FindsMenu::kIndent + XDoubleAmpersands(name));
    menu.EnableCommand(command, true);
}

void AppendFindsHeading(XMenu& menu, const unistring& text) {
    AppendMenuW(menu.GetHMENU(), MF_STRING | MF_GRAYED, FindsMenu::kHeading, text.c_str());
}

void ReportFindOutcome(OVWindowModel& window, const DBError& outcome) {
    if (!outcome.IsError()) return;
    DBError answer = outcome;
    // The alert may change the code it is given. A changed code is its answer and ends the matter
    // here; an unchanged one goes on to the test below.
    ShowFindErrorAlert(answer);
    if (answer.GetError() != outcome.GetError()) {
        // Modify Find: the requests just loaded are the window's, to be changed in find mode.
        if (answer.GetError() == kModifyFindAnswer) window.SetUserMode(DataEntryView::kFindMode);
        return;
    }
    if (!IsFindError(outcome.GetError())) ReportError(outcome);
}
