#pragma once

#include "find/FindsDialogs.h"
#include "find/OVUserAccount.h"

#include <cstdint>
#include <vector>

class SavedFindsDialogExpert;
class SavedFindsManager;

/// The saved finds as the manage dialog lists them: by name, by creation or
/// in the order the user dragged them into. Each row shows the find of the
/// manager's list at that row's index in the display order.
class CUDSavedFindsListData : public CUDListData {
public:
    CUDSavedFindsListData(SavedFindsDialogExpert& expert, SavedFindsManager& manager);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t GetItemImage(int32_t row, int32_t subItem) const override;
    /// A dragged row: the arrangement becomes the custom order.
    bool MoveItem(int32_t from, int32_t to) override;
    void Reload() override;
    void FillOrderPopup(ByIDItemMenu& popup) override;
    uint32_t GetOrderMode() const override { return mOrderMode; }
    /// Sub-item 0 (the names' header) orders by name; 100 + n picks order n;
    /// anything else is refused.
    bool Sort(int32_t subItem, bool ascending, bool flag) override;

    /// Deletes the finds of `count` rows from `row` from the file and the
    /// list; a find the file still holds stays listed. The first error.
    Quarn::DBError DeleteRows(int32_t row, int32_t count);
    /// Rows again from the manager's list, in the current order, without
    /// restoring the selection or telling the dependents.
    void RebuildItems();

    const std::vector<size_t>& GetDisplayOrder() const { return mDisplay; }
    /// The index shown at the row; -1 for none.
    int64_t IndexAt(int32_t row) const;
    /// The row showing the index; -1 for none.
    int32_t RowOf(size_t index) const;
    /// The indexes of the selected rows of the first attached list.
    std::vector<size_t> SelectedIndexes() const;
    /// Selects the rows showing the indexes (replacing the selection); false
    /// when none of them is shown.
    bool SelectIndexes(const std::vector<size_t>& indexes);

private:
    std::vector<size_t> BuildOrder(uint32_t mode, bool ascending) const;

    SavedFindsDialogExpert& mExpert;
    SavedFindsManager& mManager;
    uint32_t mOrderMode;
    std::vector<size_t> mDisplay;
    std::vector<size_t> mCustom;
};

/// Drives the manage and add dialogs for the saved finds of the window's
/// account: New, Edit, Duplicate and Delete write through its own account,
/// held open from the first action until the manage dialog ends (OK keeps,
/// Cancel drops everything). An add or edit runs in a step of its own inside
/// that, so that a cancelled add dialog takes back only its own find.
class SavedFindsDialogExpert : public CUDGenDialogExpertBase {
public:
    enum : int32_t { kNew = 0, kEdit = 1, kDuplicate = 2, kDelete = 3 };
    static constexpr uint32_t kNameLimit = 100;

    SavedFindsDialogExpert(Quarn::OVWindowModel& window, SavedFindsManager& manager);
    ~SavedFindsDialogExpert() override;

    int32_t AddObject(Quarn::OVWindowModel* window, OVUserAccount* account, ClientUserDataObject& object) override;
    int32_t EditObject(Quarn::OVWindowModel* window, OVUserAccount* account, ClientUserDataObject& object) override;
    Quarn::unistring GetAddTitle() const override;
    Quarn::unistring GetAddPrompt() const override;
    bool EditObjectRequests(Quarn::OVWindowModel* window, ClientUserDataObject& object,
                            const Quarn::unistring& name) override;
    Quarn::unistring GetManageTitle() const override;
    Quarn::unistring GetManagePrompt() const override;
    int32_t GetColumnCount() const override { return 2; }
    Quarn::unistring GetColumnTitle(int32_t column) const override;
    int32_t GetColumnWidth(int32_t column) const override { return column == 0 ? 200 : 420; }
    int32_t GetColumnOption(int32_t column) const override { return column == 1 ? -1 : 0; }
    bool HasButton(int32_t button) const override { return button >= 0 && button <= 3; }
    Quarn::unistring GetButtonTitle(int32_t button) const override;
    bool PerformButton(Quarn::OVWindowModel* window, int32_t button, CWinListCtrl& list) override;
    bool IsButtonEnabled(int32_t button, const CWinListCtrl& list) const override;
    bool FinishEditing(bool commit) override;
    bool HasOrderPopup() const override { return true; }
    Quarn::unistring GetNameLabel() const override;
    uint32_t GetNameLimit() const override { return kNameLimit; }
    bool CanEditName() const override { return true; }
    bool CanEditRequests() const override { return true; }
    void RefreshDefaultName(Quarn::OVWindowModel* window, ClientUserDataObject& object,
                            Quarn::unistring& name) override;
    void ApplyNamedFlag(ClientUserDataObject& object, bool named) override;
    bool IsObjectNamed(const ClientUserDataObject& object) const override;
    bool GetDoubleClickButton(int32_t& button) const override {
        button = kEdit;
        return true;
    }
    bool GetDeleteKeyButton(int32_t& button) const override {
        button = kDelete;
        return true;
    }
    bool HasChanges() const override { return mAccount.IsDirty(); }
    bool IsEditing() const override { return mAccount.IsOpen(); }
    ClientUserDataObjectManagerBase* GetManager() const override;
    CUDListData& GetListData() override { return mList; }

    OVUserAccount& GetAccount() { return mAccount; }
    /// Opens the account for the dialog's edits unless it is open; the error is reported.
    bool OpenAccount();
    SavedFindsManager& GetSavedFinds() const { return mManager; }

private:
    Quarn::OVWindowModel& mWindow;
    SavedFindsManager& mManager;
    OVUserAccount mAccount;
    CUDSavedFindsListData mList;
};
