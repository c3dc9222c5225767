/*
 * Runs a modal dialog in which the user picks one layout of a file, optionally among those of one
 * table. RunLayoutPicker fills a LayoutPickerModel, the dialog builds its list from it and
 * preselects the layout, and OnOK writes the chosen key back into the model. The caller's key
 * changes only after IDOK, so a cancelled run leaves it as it was.
 */
#include "ui/dialogs/lists/LayoutPicker.h"

#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

using namespace Quarn;

namespace {
// The list's columns: the layout's name, then its table occurrence filling the rest.
constexpr int32_t kLayoutNameWidth = 180;
constexpr int32_t kLayoutNameSubItem = 2, kLayoutOccurrenceSubItem = 1000;
constexpr UINT kLayoutRowPicked = 1;
} // namespace

LayoutPickerDialogWin::LayoutPickerDialogWin(LayoutPickerModel& model)
    : FolderPickerDialog(kTemplate, {kFolderPopup, kLayoutList, kSearchField, kSearchIcon}), mModel(model) {}

BOOL LayoutPickerDialogWin::OnInitDialog() {
    COVDialog::OnInitDialog();
    OVLayoutCatalog* layouts = mModel.fileUser ? &mModel.fileUser->GetLayoutCatalog() : nullptr;
    // The model goes to the list data only when a table is set; without one the list gets null and
    // has no table to narrow by.
    const LayoutPickerModel* picker = mModel.table != KUnknown ? &mModel : nullptr;
    if (!SetUpList(std::make_unique<OVLayoutsListData>(layouts, nullptr, true, picker))) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    GetListCtrl().SetColumnWidths({kLayoutNameWidth, 0});
    GetListCtrl().SetColumnSubItems({kLayoutNameSubItem, kLayoutOccurrenceSubItem});
    Preselect(mModel.layoutKey);
    UpdateOK();
    // The focus is set here, so FALSE is returned to keep Windows from moving it to the default
    // control.
    GotoDlgCtrl(kFolderPopup);
    return FALSE;
}

BOOL LayoutPickerDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT item = LOWORD(wParam), code = HIWORD(wParam);
    if (HandleListCommand(item, code)) return TRUE;
    if (item == kLayoutList) {
        if (code == kLayoutRowPicked) UpdateOK();
        return TRUE;
    }
    return FolderPickerDialog::OnCommand(wParam, lParam);
}

void LayoutPickerDialogWin::OnOK() {
    // Only a layout's row ends the picker; anything else keeps it open.
    if (!UpdateOK()) return;
    // The key must be in the model before DoModal returns, because RunLayoutPicker reads it from
    // there.
    mModel.layoutKey = GetSelectedKey();
    FolderPickerDialog::OnOK();
}

int RunLayoutPicker(OVFileUser& fileUser, const KTAbstractKey& table, KTSerialKey<9>& layoutKey) {
    LayoutPickerModel model;
    model.fileUser = &fileUser;
    model.table = KTSerialKey<9>(table);
    model.layoutKey = layoutKey;
    LayoutPickerDialogWin dialog(model);
    const int result = dialog.DoModal();
    if (result == IDOK) layoutKey = model.layoutKey;
    return result;
}
