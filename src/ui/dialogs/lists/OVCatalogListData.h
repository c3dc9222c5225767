#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKey.h"
#include "platkit/XListData.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"

#include <memory>
#include <set>
#include <vector>

/// A list model tied to one catalog that hears the catalog's changes.
class OVCatalogMemberListData : public XListDataSpec, public ICatalogChangeListener {
public:
    explicit OVCatalogMemberListData(Quarn::DBCatalog* catalog, CWinListCtrl* control = nullptr);
    ~OVCatalogMemberListData() override;

    Quarn::DBCatalog* GetCatalog() const { return mCatalog; }

protected:
    virtual void CatalogChanged(const Quarn::KTAbstractKey& memberKey) = 0;

    Quarn::DBCatalog* mCatalog;
};

/// The members of one catalog, one row each, in the ordering that is the
/// list's sort sub-item (creation, name, type, custom, type then name).
/// Rows count from 0 top down; the catalog's positions from 1 in the ordering,
/// so a descending list shows the last position first.
class OVCatalogListData : public OVCatalogMemberListData {
public:
    /// The list starts without a catalog; SetCatalog gives it one.
    explicit OVCatalogListData(Quarn::DBCatalog* catalog = nullptr, CWinListCtrl* control = nullptr);
    ~OVCatalogListData() override;

    int32_t GetItemImage(int32_t row, int32_t subItem) const override;
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    /// Moves a member in the catalog's custom order, switching the list to that
    /// order first in the order it shows, so the rows do not jump.
    bool MoveItem(int32_t from, int32_t to) override;
    /// Sub-items 1 to 5; any other is refused with 0 and changes nothing.
    virtual int32_t Sort(int32_t subItem, bool ascending, int32_t flag);

    /// The first catalog gives the list its ordering; a later one keeps it.
    virtual void SetCatalog(Quarn::DBCatalog* catalog);
    virtual bool GetMemberKey(int32_t row, Quarn::KTSerialKey<9>& key) const;
    void GetCheckedKeys(std::vector<Quarn::KTSerialKey<9>>& keys) const;
    /// The selected rows' keys in row order.
    virtual void GetSelectedKeys(std::vector<Quarn::KTSerialKey<9>>& keys) const;
    /// Reloads the rows from the catalog; false without a catalog.
    virtual bool Reload();

    int32_t FindItemByKey(const Quarn::KTAbstractKey& key) const;
    void SelectMembersByKey(const std::vector<Quarn::KTSerialKey<9>>& keys);
    /// Positions (from 1) and rows (from 0) of the list's ordering and direction.
    int32_t ItemToPosition(int32_t row) const;
    int32_t PositionToItem(int32_t position) const;
    /// Keeps the list's ordering as the catalog's default; false on an engine error.
    bool StoreSortAsDefault();
    /// Moves the members given before (or after) the target member in the custom order.
    bool MoveMembers(const std::vector<Quarn::KTSerialKey<9>>& keys, bool after,
                     const Quarn::KTAbstractKey& targetKey, bool reselect);

    void OnCatalogChange(OVAppFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override;

    bool GetCheck(int32_t row) const override;
    void SetCheck(int32_t row, bool on) override;

protected:
    void CatalogChanged(const Quarn::KTAbstractKey& memberKey) override;
    virtual Quarn::unistring GetMemberText(Quarn::DBCatalogMember& member) const;
    virtual Quarn::unistring GetSubItem3Text(Quarn::DBCatalogMember&) const { return {}; }
    virtual Quarn::unistring GetSubItem1000Text(Quarn::DBCatalogMember&) const { return {}; }
    virtual Quarn::unistring GetSubItemText(Quarn::DBCatalogMember&, int32_t) const { return {}; }
    /// The member at the row; none outside the rows.
    Quarn::DBCatalogMember* MemberAt(int32_t row) const;
    Quarn::DBCatalog::DBMemberIterator* EnsureIterator() const;
    /// Narrows a new iterator to the rows the list shows; all here.
    virtual void AddFilters(Quarn::DBCatalog::DBMemberIterator&) const {}
    void DropIterator() const { mIterator.reset(); }
    /// Opens the catalog for a change; false when it cannot be opened.
    bool OpenForChange();
    /// Ends a change: commits an auto-commit catalog and reports an error.
    bool FinishChange(Quarn::DBError error);
    /// Makes the custom order what the list shows and switches the list to it.
    Quarn::DBError SwitchToCustomOrder();

private:
    Quarn::KTSerialKey<9> mModCount;
    mutable std::unique_ptr<Quarn::DBCatalog::DBMemberIterator> mIterator;
    /// Checks belong to members, so they stay with them through moves, sorts and reloads.
    std::set<Quarn::KTSerialKey<9>> mChecked;
};

/// A catalog list whose members may begin folders and may be separators:
/// members named "-" show as a line of dashes in the name column.
class OVFolderCatalogListData : public OVCatalogListData {
public:
    static constexpr char16_t kSeparatorName[] = u"-";
    /// Twelve em dashes.
    static const Quarn::unistring& SeparatorText();

    OVFolderCatalogListData(Quarn::DBCatalog* catalog, CWinListCtrl* control, bool showSeparators);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    /// True for a folder's row, with its collapsed state.
    bool IsContainer(int32_t row, bool& collapsed) const;
    bool IsItemSeparator(int32_t row) const override;
    bool IsItemTextSeparator(int32_t row) const;

    /// What SetStateOfContainers does with each folder.
    enum FolderOperation : int32_t { kExpand = 0, kCollapseUnlessEmpty = 1, kCollapse = 2, kToggle = 3 };
    void ToggleContainer(int32_t row);
    void SetStateOfSelectedContainers(int32_t operation);
    /// Opens or closes the folders among the keys; the rows shown follow and
    /// the selection stays with its members (one hidden in a closed folder
    /// is no longer selected). A read-only or shared file keeps the states
    /// for this user alone (the catalog's local state mode).
    void SetStateOfContainers(const std::vector<Quarn::KTSerialKey<9>>& keys, int32_t operation);

protected:
    /// In the custom order, the members inside a closed folder are hidden.
    void AddFilters(Quarn::DBCatalog::DBMemberIterator& iterator) const override;
    /// Changes the stored states; whether any changed.
    virtual bool SetFolderStates(const std::vector<Quarn::KTSerialKey<9>>& keys, int32_t operation,
                                 Quarn::DBError& error);

private:
    bool mShowSeparators;
};
