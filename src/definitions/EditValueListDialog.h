#pragma once

#include "ui/dialogs/COVDialog.h"

namespace Quarn {
class DBFileUser;
class DBValueList;
} // namespace Quarn

/// Defines one value list: its name and its values. Custom values are typed
/// one a line; a list of a field's values shows the field it takes them from.
/// The list is open for change while the dialog is up: OK commits it, Cancel
/// drops its changes (a list made for the dialog goes again).
class EditValueListDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8210;
    enum : int {
        kNameEdit = 101,
        kFromFieldRadio = 102,
        kCustomRadio = 104,
        kValuesEdit = 105,
        kSpecifyButton = 106,
        kFieldsText = 107,
    };
    static constexpr int kMaxValueCharacters = 30000;

    /// A list on KUnknown is made under `name` when the dialog opens.
    EditValueListDlog(Quarn::DBValueList& list, Quarn::DBFileUser& fileUser, const Quarn::unistring& name = {});
    ~EditValueListDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    /// The name as the user means it: outer blanks gone. Empty text, or a
    /// name longer than the catalog allows, is refused with its alert.
    static bool CheckName(Quarn::unistring& name);

private:
    void UpdateKind();
    /// Lets the user choose the field; whether one was chosen.
    bool SpecifyField();
    Quarn::DBError StoreNameAndValues();

    Quarn::DBValueList& mList;
    Quarn::DBFileUser& mFileUser;
    Quarn::unistring mNewName;
    /// Set while the list is open for change and not yet committed.
    bool mOpened{false};
};
