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
    /// The checked rows' keys in row order.
    virtual void GetCheckedKeys(std::vector<Quarn::KTSerialKey<9>>& keys);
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

    void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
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
    /// After a reload read the rows, before the dependents hear of it.
    virtual void RowsRead() {}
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

/// The rows a collection of member keys walks.
class ListItemIterator {
public:
    virtual ~ListItemIterator() = default;
    virtual void Reset() = 0;
    /// The next row; negative at the end.
    virtual int32_t Next() = 0;
};

/// The selected rows of a list control, top down.
class SelectedListItemIterator : public ListItemIterator {
public:
    explicit SelectedListItemIterator(const CWinListCtrl& control) : mControl(control) {}
    void Reset() override { mLast = -1; }
    int32_t Next() override { return mLast = mControl.GetNextSelection(mLast); }

private:
    const CWinListCtrl& mControl;
    int32_t mLast{-1};
};

/// The rows whose check is set, top down.
class CheckedListItemIterator : public ListItemIterator {
public:
    explicit CheckedListItemIterator(const XListDataSpec& list) : mList(list) {}
    void Reset() override { mLast = -1; }
    int32_t Next() override;

private:
    const XListDataSpec& mList;
    int32_t mLast{-1};
};

namespace Quarn {
class DBByCustomOrderWithFolders;
class Task;
} // namespace Quarn

/// A catalog list whose members may begin folders and may be separators:
/// members named "-" show as a line of dashes in the name column. In the
/// custom order the rows inside a folder stand indented by its depth, and the
/// rows inside a closed folder are hidden.
class OVFolderCatalogListData : public OVCatalogListData {
public:
    static constexpr char16_t kSeparatorName[] = u"-";
    /// Twelve em dashes.
    static const Quarn::unistring& SeparatorText();
    /// Row style flags of a folder's row.
    static constexpr uint16_t kContainerStyle = 256;
    /// A key collection that left out members the user may not change.
    static constexpr int32_t kMembersLeftOut = 9;

    OVFolderCatalogListData(Quarn::DBCatalog* catalog, CWinListCtrl* control, bool showSeparators);
    ~OVFolderCatalogListData() override;

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    /// True for a folder's row, with its collapsed state.
    bool IsContainer(int32_t row, bool& collapsed) const;
    bool IsItemSeparator(int32_t row) const override;
    bool IsItemTextSeparator(int32_t row) const;

    using OVCatalogListData::GetSelectedKeys;
    /// With expand, the selected rows' keys with the contents of selected
    /// folders, folder markers left out on request; without, the rows' keys.
    void GetSelectedKeys(std::vector<Quarn::KTSerialKey<9>>& keys, bool expand, bool skipMarkers,
                         Quarn::Task* task = nullptr) const;
    /// The checked rows of the whole catalog (the filters aside), with the
    /// contents of checked folders.
    void GetCheckedKeys(std::vector<Quarn::KTSerialKey<9>>& keys) override;
    /// Reads the rows with a running script's full access suspended, so the
    /// list shows what the account may see, and indents them.
    bool Reload() override;

    /// What SetStateOfContainers does with each folder.
    enum FolderOperation : int32_t { kExpand = 0, kCollapseUnlessEmpty = 1, kCollapse = 2, kToggle = 3 };
    void ToggleContainer(int32_t row);
    void SetStateOfSelectedContainers(int32_t operation);
    /// Opens or closes the folders among the keys; the rows shown follow and
    /// the selection stays with its members (one hidden in a closed folder
    /// is no longer selected). A read-only, remote or shared file, and a
    /// folder the user may only view, keep the states for this user alone
    /// (the catalog's local state mode, on only for the change).
    void SetStateOfContainers(const std::vector<Quarn::KTSerialKey<9>>& keys, int32_t operation);
    /// Opens the folder the list shows when it is closed.
    void ExpandGroupFolder();
    /// Narrows the members to names holding the text and opens the closed
    /// folders around each member found (a folder found opens nothing); the
    /// selection stays with the rows that remain.
    void SearchByName(const Quarn::unistring& text);
    /// Where a new member goes, counted back from the end of the custom order
    /// (0 or less): right after the last selected row (after the whole folder
    /// when that row is a closed folder), else at the end of the folder the
    /// list shows, else at the end.
    int32_t GetNewMemberShift() const;
    /// The first row from the row down, else up, that is neither a separator
    /// nor disabled; -1 when none is.
    int32_t NearestSelectableRow(int32_t row) const;

    /// Narrows the members (not the folders) to names holding the text.
    const Quarn::unistring& GetFilterText() const { return mFilterText; }
    void SetFilterText(const Quarn::unistring& text) { mFilterText = text; }
    /// The list narrows its rows (closed folders, the filter text) only while on.
    bool AreFiltersOn() const { return mFiltersOn; }
    void SetFiltersOn(bool on) { mFiltersOn = on; }
    /// The folder whose contents the list is to show; KUnknown for all.
    const Quarn::KTSerialKey<9>& GetGroupKey() const { return mGroupKey; }
    /// Takes the folder and opens it and the closed folders around it.
    virtual void ShowFolder(const Quarn::KTAbstractKey& key);
    /// Whether the user may only view the folder.
    virtual bool IsFolderViewOnly(const Quarn::KTAbstractKey& key) const;
    /// The selected rows' keys with the contents of selected folders.
    virtual Quarn::DBError CollectExpandedKeys(std::vector<Quarn::KTSerialKey<9>>& keys, bool skipMarkers,
                                               bool checkAccess, Quarn::Task* task) const;
    /// The keys of the rows the iterator gives, each folder with its contents
    /// (once each); with checkAccess, members the user may not change are left
    /// out and the answer is kMembersLeftOut; a folder never closed brings its
    /// marker alone and the answer is kFileDamaged; a stopped task empties the keys.
    virtual Quarn::DBError CollectKeys(ListItemIterator& rows, std::vector<Quarn::KTSerialKey<9>>& keys,
                                       bool skipMarkers, bool checkAccess, Quarn::Task* task) const;
    /// Sets each row's style: the folder flag, and its depth in the custom
    /// order times the control's container indent.
    virtual void UpdateIndents();

protected:
    /// In the custom order, the members inside a closed folder are hidden;
    /// the filter text and the group key narrow the rows further.
    void AddFilters(Quarn::DBCatalog::DBMemberIterator& iterator) const override;
    void RowsRead() override;
    /// Changes the stored states; whether any changed. The selected keys are
    /// the ones the list selects again afterwards.
    virtual bool SetFolderStates(const std::vector<Quarn::KTSerialKey<9>>& keys,
                                 const std::vector<Quarn::KTSerialKey<9>>& selected, int32_t operation,
                                 Quarn::DBError& error, bool& needsReload);
    /// The user's access level to a member (Quarn::DBAccessLevel); members of
    /// catalogs without privileges may be changed.
    virtual int32_t GetMemberAccess(const Quarn::KTAbstractKey& key) const;
    /// The folder tree of the catalog as it stands.
    Quarn::DBByCustomOrderWithFolders& Walker() const;

private:
    bool mShowSeparators;
    bool mFiltersOn{true};
    Quarn::unistring mFilterText;
    Quarn::KTSerialKey<9> mGroupKey;
    mutable std::unique_ptr<Quarn::DBByCustomOrderWithFolders> mWalker;
    mutable uint64_t mWalkerModValue{0};
};
