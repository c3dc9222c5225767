#pragma once

#include "find/OVUserAccount.h"
#include "find/RecentFindsManager.h"

#include <cstdint>
#include <vector>

/// The saved finds of the account logged in to one file. They are written to
/// the file the moment they change (OVUserAccount); this keeps the loaded
/// list in creation order, the order the menus show and the menu index.
class SavedFindsManager : public ClientUserDataObjectManagerBase {
public:
    SavedFindsManager() = default;
    SavedFindsManager(const SavedFindsManager&) = delete;
    SavedFindsManager& operator=(const SavedFindsManager&) = delete;
    ~SavedFindsManager() override = default;

    /// The same file's recent finds, where a performed saved find is recorded.
    void SetRecentFinds(RecentFindsManager* recent) { mRecentFinds = recent; }

    void Load(Quarn::DBFileUser& fileUser) override { Reload(fileUser); }
    /// Nothing is written: the list was written as it changed.
    void Save(Quarn::DBFileUser&) override;
    void InvalidateMenu(const Quarn::OVWindowModel*) override;
    /// The list becomes the new account's.
    void OnAccountChanged(Quarn::OVWindowModel* window) override;
    /// Reloads, but not while a find is being added through the dialog.
    void OnCatalogChange(Quarn::DBFileUser& fileUser) override;
    bool OwnsCommand(uint32_t command) const override;
    bool IsCommandEnabled(const Quarn::OVWindowModel* window, uint32_t command) const override;
    Quarn::DBError DoCommand(Quarn::OVWindowModel* window, uint32_t command) override;
    void AddItem(Quarn::OVWindowModel* window) override;
    void ManageItems(Quarn::OVWindowModel* window) override;
    /// Always: the section is built again for every menu.
    bool IsMenuStale(const Quarn::OVWindowModel*) const override { return true; }
    bool BuildMenu(Quarn::OVWindowModel* window, XMenu* menu) override;

    void Reload(Quarn::DBFileUser& fileUser);
    /// Performs the saved find in the window, or in find mode only loads its
    /// requests; a find that counts as performed is recorded as a named
    /// recent find. The outcome is reported; 3000 performs it again after the
    /// trigger's script.
    Quarn::DBError PerformFind(Quarn::OVWindowModel& window, int64_t id, bool perform);
    /// Keeps the window's requests: through the add dialog, or without it
    /// under the find's default name. The stored count follows.
    void SaveCurrentFind(Quarn::OVWindowModel& window, bool withDialog);
    /// Stores the requests as a new saved find of the account, named when a
    /// name is given, and writes the new count before the account's commit.
    /// Nothing changes when the account cannot be opened or the store fails.
    Quarn::DBError StoreNewFind(Quarn::OVWindowModel& window, const Quarn::DBRequestSet& requests,
                                const Quarn::unistring& name, OVUserAccount& account);

    const SavedFindList& GetObjects() const { return mFinds; }
    /// The list the manage dialog edits in place.
    SavedFindList& GetObjects() { return mFinds; }
    uint32_t GetOrderMode() const { return mOrderMode; }
    const std::vector<size_t>& GetCustomOrder() const { return mCustomOrder; }
    /// The order the manage dialog kept.
    void SetStoredOrder(uint32_t mode, const std::vector<size_t>& custom) {
        mOrderMode = mode;
        mCustomOrder = CompleteCustomOrder(custom, mFinds.size());
    }
    /// Raised while a dialog stores finds itself: catalog changes do not reload then.
    void RaiseBusy() { ++mBusy; }
    void LowerBusy() { mBusy = mBusy > 0 ? mBusy - 1 : 0; }
    /// Writes the number of listed finds for the account.
    void StoreFindCount(Quarn::DBFileUser& fileUser);
    /// The find's name (unless named), description, identity and tables, from the requests.
    void FillFromRequests(Quarn::DBFileUser& fileUser, SavedFindObject& find, const Quarn::DBRequestSet& requests);
    /// The manage dialog running now, told of catalog changes of its file.
    static void PublishManageDialog(class CUDManageObjectsDialog* dialog);
    const std::vector<int64_t>& GetMenuIndex() const { return mMenuIndex; }

    /// The custom order, then every position of n it lacks, ascending.
    static std::vector<size_t> CompleteCustomOrder(const std::vector<size_t>& custom, size_t count);
    /// The display order of the list: by name (equal names in list order), by
    /// creation or custom; reversed unless keepOrder.
    static int CompareFindNames(const Quarn::unistring& a, const Quarn::unistring& b);
    static std::vector<size_t> OrderFinds(const SavedFindList& finds, uint32_t mode, bool keepOrder,
                                          const std::vector<size_t>& customOrder);

private:
    int64_t IndexOfId(int64_t id) const;

    RecentFindsManager* mRecentFinds{nullptr};
    SavedFindList mFinds;
    uint32_t mOrderMode{OVUserAccount::kOrderByCreation};
    std::vector<size_t> mCustomOrder;
    /// Raised while the add dialog runs: its own store must not reload the list.
    int mBusy{0};
    /// Only compared, never followed.
    const Quarn::OVWindowModel* mMenuWindow{nullptr};
    std::vector<int64_t> mMenuIndex;
};
