#pragma once

#include "ui/dialogs/lists/FolderPickerDialog.h"

namespace Quarn {
class OVFileUser;
}

/// Chooses one layout of a file from its layouts in custom order, with its
/// folders, a search field and a folder pop-up; with a table in the model,
/// only among the layouts of that table.
class LayoutPickerDialogWin : public FolderPickerDialog {
public:
    static constexpr UINT kTemplate = 5079;
    enum : int { kFolderPopup = 101, kSearchIcon = 102, kSearchField = 104, kLayoutList = 105 };

    /// The model stays the caller's for the run.
    explicit LayoutPickerDialogWin(LayoutPickerModel& model);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    LayoutPickerModel& mModel;
};

/// Shows the layout picker over the file's layouts, with `layoutKey`
/// preselected; IDOK (1) when the user chose one, which then stands in
/// `layoutKey`. A table (KUnknown for any) narrows the layouts to its own.
int RunLayoutPicker(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& table,
                    Quarn::KTSerialKey<9>& layoutKey);
