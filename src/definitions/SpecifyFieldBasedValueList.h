#pragma once

#include "ui/dialogs/COVDialog.h"

#include <memory>

class CWinListCtrl;
class OVFieldListData;
class OVFieldListMediator;
class OVTableAliasPopup;
namespace Quarn {
class DBFileUser;
class DBValueList;
} // namespace Quarn

/// Chooses the field whose values a value list shows: a pop-up of table
/// occurrences above the fields of the chosen one (containers greyed). OK
/// sets the field and the kind on the list, which the caller holds open and
/// commits or drops with the rest of its change.
class SpecifyFieldBasedValueList : public COVDialog {
public:
    static constexpr UINT kTemplate = 8211;
    enum : int { kFieldList = 102, kTablePopup = 104 };

    SpecifyFieldBasedValueList(Quarn::DBValueList& list, Quarn::DBFileUser& fileUser);
    ~SpecifyFieldBasedValueList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void UpdateOK();

    Quarn::DBValueList& mList;
    Quarn::DBFileUser& mFileUser;
    std::unique_ptr<OVFieldListData> mFields;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::unique_ptr<OVTableAliasPopup> mPopup;
    std::unique_ptr<OVFieldListMediator> mMediator;
};
