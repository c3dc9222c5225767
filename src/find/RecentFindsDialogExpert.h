#pragma once

#include "find/FindsDialogs.h"

#include <cstdint>

class RecentFindsManager;
class RecentFindsDialogExpert;

/// The recent finds of a file, oldest first: the find's key, whether it is
/// named, its name and its description.
class CUDRecentFindsListData : public CUDListData {
public:
    explicit CUDRecentFindsListData(RecentFindsManager& manager) : mManager(manager) {}

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t GetItemImage(int32_t row, int32_t subItem) const override { return subItem == 0 && row >= 0 ? 0 : -2; }
    void Reload() override;

private:
    RecentFindsManager& mManager;
};

/// Drives the manage dialog over a working copy of a file's recent finds
/// (Delete takes the selected ones out of the copy, Clear empties it; the
/// caller keeps the copy on OK), and the add dialog that shows one find:
/// its requests can be looked at there but are never stored, and its name
/// is typed only where the caller allows it.
class RecentFindsDialogExpert : public CUDGenDialogExpertBase {
public:
    enum : int32_t { kDelete = 0, kClear = 1 };

    RecentFindsDialogExpert(Quarn::OVWindowModel& window, RecentFindsManager& manager, bool nameEditable = false);

    int32_t AddObject(Quarn::OVWindowModel*, OVUserAccount*, ClientUserDataObject&) override { return 0; }
    int32_t EditObject(Quarn::OVWindowModel*, OVUserAccount*, ClientUserDataObject&) override { return 0; }
    Quarn::unistring GetAddTitle() const override;
    Quarn::unistring GetAddPrompt() const override;
    bool EditObjectRequests(Quarn::OVWindowModel* window, ClientUserDataObject& object,
                            const Quarn::unistring& name) override;
    Quarn::unistring GetManageTitle() const override;
    Quarn::unistring GetManagePrompt() const override;
    int32_t GetColumnCount() const override { return 4; }
    Quarn::unistring GetColumnTitle(int32_t column) const override;
    int32_t GetColumnWidth(int32_t column) const override;
    int32_t GetColumnOption(int32_t column) const override { return column; }
    bool HasButton(int32_t button) const override { return button == kDelete || button == kClear; }
    Quarn::unistring GetButtonTitle(int32_t button) const override;
    bool PerformButton(Quarn::OVWindowModel* window, int32_t button, CWinListCtrl& list) override;
    bool IsButtonEnabled(int32_t button, const CWinListCtrl& list) const override;
    bool FinishEditing(bool) override { return true; }
    bool HasOrderPopup() const override { return false; }
    Quarn::unistring GetNameLabel() const override;
    uint32_t GetNameLimit() const override { return 100; }
    bool CanEditName() const override { return mNameEditable; }
    bool CanEditRequests() const override { return true; }
    // A recent find's requests are only looked at, never changed, so the
    // name made from them stays; and recent finds keep no "named" mark.
    void RefreshDefaultName(Quarn::OVWindowModel*, ClientUserDataObject&, Quarn::unistring&) override {}
    void ApplyNamedFlag(ClientUserDataObject&, bool) override {}
    bool IsObjectNamed(const ClientUserDataObject&) const override { return false; }
    bool GetDoubleClickButton(int32_t&) const override { return false; }
    bool GetDeleteKeyButton(int32_t&) const override { return false; }
    bool HasChanges() const override { return mChanged; }
    /// A double-click on one row shows its find in the add dialog.
    bool OpenRow(Quarn::OVWindowModel* window, int32_t row) override;
    ClientUserDataObjectManagerBase* GetManager() const override;
    CUDListData& GetListData() override { return mList; }

private:
    Quarn::OVWindowModel& mWindow;
    RecentFindsManager& mManager;
    CUDRecentFindsListData mList;
    bool mNameEditable;
    bool mChanged{false};
};
