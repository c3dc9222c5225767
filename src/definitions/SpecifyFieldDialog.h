#pragma once

#include "dbcore/DBFieldSpec.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>
#include <vector>

class COVPopupCtl;
class CWXBevelButton;
class OVTableAliasPopup;
class OVFieldListData;
class OVFieldListMediator;
namespace Quarn {
class DBFileUser;
}

/// Asks for a field (or several) of the file: a pop-up of table occurrences
/// above the fields of the chosen one. The caller's field names the field to
/// start on and receives the one chosen, keeping the repetition it had.
class CSpecifyFieldDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5013;
    static constexpr UINT kTemplateSeveral = 5029;
    enum : int { kFieldList = 100, kTablePopup = 101, kCheckBox = 102, kButton103 = 103, kButton104 = 104 };
    /// The two image buttons' pictures and tips (group 329).
    enum : uint32_t { kButton103Image = 5055, kButton104Image = 5067, kButton103Tip = 519, kButton104Tip = 1556 };

    CSpecifyFieldDialog(Quarn::DBFieldSpec& fieldSpec, Quarn::DBFileUser& fileUser, bool checkBoxShown,
                        bool checkBoxState, std::vector<int32_t> excludedFieldTypes,
                        const Quarn::KTAbstractKey& contextKey, bool several, bool showButton103 = false,
                        bool showButton104 = false);
    ~CSpecifyFieldDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    bool IsFieldChosen() const { return mFieldChosen; }
    bool GetCheckBoxState() const { return mCheckBoxState; }
    /// Every selected field at OK, first row first, each with repetition 1.
    const std::vector<Quarn::DBFieldSpec>& GetChosenSpecs() const { return mChosenSpecs; }

private:
    void UpdateOK();
    void OnPopupChoice();
    void SetUpButton(int item, uint32_t image, uint32_t tip, bool shown);

    Quarn::DBFieldSpec& mSpec;
    Quarn::DBFileUser& mFileUser;
    Quarn::KTSerialKey<9> mContextKey;
    bool mCheckBoxShown;
    bool mCheckBoxState;
    bool mFieldChosen{false};
    bool mShowButton103;
    bool mShowButton104;
    std::vector<int32_t> mExcludedFieldTypes;
    std::vector<Quarn::DBFieldSpec> mChosenSpecs;
    std::unique_ptr<OVFieldListData> mFieldList;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::unique_ptr<OVTableAliasPopup> mPopup;
    std::unique_ptr<OVFieldListMediator> mMediator;
};
