#pragma once

// The Modify Table View dialog: which columns the table view shows, in which
// order, and columns added for fields of any occurrence. It edits the
// window's layout in place and the table behind it follows every change; OK
// writes the layout, Cancel throws the changes away.

#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"

#include <memory>
#include <vector>

class OVDocWindow;
namespace Quarn {
class LayoutObject;
}

/// Layout-object flag of a column the user added from the dialog: the only
/// columns it removes.
inline constexpr uint32_t kUserAddedColumnFlag = 0x2000;

class CModifyTableViewDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5904;
    enum : int { kListItem = 100, kAddItem = 115, kRemoveItem = 118 };
    enum : int32_t { kShownColumn = 2000, kImageColumn = 2001, kNameColumn = 2002 };
    /// The list's notification that its rows must be read again from the layout.
    static constexpr int kListRebuildNotification = 40;
    /// How long after opening the dialog asks for fields by itself, when asked to.
    static constexpr UINT kOpenAddDelayMs = 200;
    static constexpr UINT_PTR kOpenAddTimer = 10;

    /// The list's rows: the table's columns in their order.
    class OVTableViewListData : public XListDataSpec, public ICatalogChangeListener {
    public:
        explicit OVTableViewListData(OVDocWindow& window);
        ~OVTableViewListData() override;
        OVTableViewListData(const OVTableViewListData&) = delete;
        OVTableViewListData& operator=(const OVTableViewListData&) = delete;

        Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
        int32_t GetItemImage(int32_t row, int32_t subItem) const override;
        /// Shown: the column is not hidden.
        bool GetCheck(int32_t row) const override;
        /// Hides or shows the column at once; the table behind follows.
        void SetCheck(int32_t row, bool checked) override;
        /// Puts the row's column before the target row's (moving up) or after it.
        bool MoveItem(int32_t from, int32_t to) override;
        /// A change to the window's own file may have renamed a field: the
        /// names show blank until the next rebuild reads them again.
        void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                             const Quarn::KTAbstractKey& memberKey) override;

        void AddColumns(const std::vector<Quarn::DBFieldSpec>& fields);
        /// Removes the selected rows the user added; the others are only
        /// deselected. Answers the first row removed, -1 for none.
        int32_t RemoveSelected(CWinListCtrl& list);
        /// The column list and the table behind the dialog made anew.
        void Rebuild();

        Quarn::LayoutObject* GetObject(int32_t row) const;
        bool IsUserAdded(int32_t row) const;
        bool IsReorderable() const { return mReorderable; }

    private:
        void BuildColumnList();

        OVDocWindow& mWindow;
        std::vector<Quarn::KTSerialKey<9>> mColumns;
        bool mChanged{false};
        bool mReorderable{false};
        bool mNamesValid{true};
    };

    CModifyTableViewDlog(OVDocWindow& window, bool openAdd);
    ~CModifyTableViewDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    OVTableViewListData& GetListData() { return *mListData; }
    CWinListCtrl& GetListCtrl() { return *mListCtrl; }
    /// Asks for fields with the Specify Field dialog and adds their columns.
    void AddFields();
    void RemoveSelected();
    /// The remove button is enabled exactly while a selected row was added by the user.
    void UpdateRemoveButton();

protected:
    /// The list's key-downs (the delete keys remove) and its rebuild notification.
    LRESULT OnNotifyMessage(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void StopOpenAddTimer();

    OVDocWindow& mWindow;
    bool mOpenAdd{false};
    std::unique_ptr<OVTableViewListData> mListData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    bool mOpenAddTimer{false};
};
