#pragma once

#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/lists/FolderPopup.h"
#include "ui/dialogs/lists/OVFolderListData.h"

#include <memory>

/// What the layout and script pickers share: a folder list in custom order
/// with a search field and a folder pop-up, and OK only for a member's row.
class FolderPickerDialog : public COVDialog {
public:
    /// The items of the dialog's folder pop-up, list and search field.
    struct Items {
        int folderPopup;
        int list;
        int search;
        /// The magnifying glass beside the search field; 0 for none.
        int searchIcon{0};
    };

    FolderPickerDialog(UINT templateId, Items items);
    ~FolderPickerDialog() override;

    OVFolderCatalogListData& GetListData() const { return *mData; }
    CWinListCtrl& GetListCtrl() const { return *mListCtrl; }
    /// The selected row's member; KUnknown with none selected.
    Quarn::KTSerialKey<9> GetSelectedKey() const;
    /// Whether the row may be confirmed: a member, not a folder marker or a separator.
    bool IsRowChoosable(int32_t row) const;
    /// Return in the list confirms the row picked, as OK does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    /// Takes over the list data, puts it into the list item in custom order
    /// and fills the folder pop-up; call from OnInitDialog.
    bool SetUpList(std::unique_ptr<OVFolderCatalogListData> data);
    /// Opens the closed folders around the member and selects its row.
    void Preselect(const Quarn::KTAbstractKey& key);
    void FillFolderPopup();
    void Search();
    void ShowChosenFolder();
    /// OK only for a choosable row; Cancel the default otherwise.
    bool UpdateOK();
    /// The handlers of the shared items; false for another item.
    bool HandleListCommand(UINT item, UINT code);

    Items mItems;
    COVFolderPopupCtl mFolderPopup;
    std::unique_ptr<OVFolderCatalogListData> mData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
};
