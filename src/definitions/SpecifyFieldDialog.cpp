#include "definitions/SpecifyFieldDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/OVCatalogPopup.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"

using namespace Quarn;

namespace {
// What a list item and a drop-down say when the user picks a row.
constexpr UINT kSelectionChanged = 1;
} // namespace

CSpecifyFieldDialog::CSpecifyFieldDialog(DBFieldSpec& spec, DBFileUser& fileUser, bool checkBoxShown,
                                         bool checkBoxState, std::vector<int32_t> excludedFieldTypes,
                                         const KTAbstractKey& contextKey, bool several)
    : COVDialog(several ? kTemplateSeveral : kTemplate), mSpec(spec), mFileUser(fileUser), mContextKey(contextKey),
      mCheckBoxShown(checkBoxShown), mCheckBoxState(checkBoxState), mExcludedFieldTypes(std::move(excludedFieldTypes)) {}

CSpecifyFieldDialog::~CSpecifyFieldDialog() = default;

BOOL CSpecifyFieldDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (mCheckBoxShown)
        CheckDlgButton(kCheckBox, mCheckBoxState ? 1 : 0);
    else
        ShowCtl(kCheckBox, false);
    ShowCtl(kButton103, false);
    ShowCtl(kButton104, false);

    mFieldList = std::make_unique<OVFieldListData>(nullptr, nullptr, false, true);
    mFieldList->excludedFieldTypes = mExcludedFieldTypes;
    mListCtrl = std::make_unique<CWinListCtrl>(mFieldList.get());
    COVPopupCtl* popup = AttachPopupCtl(*this, kTablePopup);
    if (!AttachListCtrl(*this, kFieldList, *mListCtrl) || !popup) {
        EndDialog(IDCANCEL);
        return result;
    }
    mPopup = std::make_unique<OVCatalogPopup>(*popup);
    mPopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    const bool ownOccurrence = mSpec.GetTableAliasKey() == KTSerialKey<9>(KUnknown);
    mPopup->SelectKey(ownOccurrence ? KTSerialKey<9>(mContextKey) : mSpec.GetTableAliasKey());
    mMediator = std::make_unique<OVFieldListMediator>(mFileUser, mPopup.get(), mFieldList.get(), mContextKey);
    mMediator->SetTablePopup(mPopup.get());
    const int32_t row = mFieldList->FindItemByKey(mSpec.GetFieldKey());
    // A field of a kind the caller cannot use is not offered, not even as the start.
    if (row >= 0 && mFieldList->IsItemEnabled(row)) mListCtrl->SelectItem(row);
    UpdateOK();
    GotoDlgCtrl(kFieldList);
    return FALSE;
}

void CSpecifyFieldDialog::UpdateOK() {
    EnableCtl(IDOK, mListCtrl->GetSelectedCount() > 0);
}

BOOL CSpecifyFieldDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == kSelectionChanged && id == kTablePopup && mMediator) {
        const KTSerialKey<9> before = mMediator->GetTableKey();
        mMediator->OnPopupChanged();
        const KTSerialKey<9> after = mMediator->GetTableKey();
        DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
        // Rows of one base table stand for the same fields; of another they do not.
        if (!(aliases.GetBaseTableKey(before) == aliases.GetBaseTableKey(after))) mListCtrl->SelectNone();
        UpdateOK();
        return TRUE;
    }
    if (id == kFieldList) {
        UpdateOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CSpecifyFieldDialog::OnOK() {
    mCheckBoxState = IsDlgButtonChecked(kCheckBox) == 1;
    const int32_t first = mListCtrl->GetNextSelection(-1);
    mFieldChosen = first >= 0;
    if (mFieldChosen) {
        const uint16_t repetition = mSpec.GetRepetition();
        mMediator->GetFieldSpec(first, mSpec);
        mSpec.SetRepetition(repetition);
    }
    mChosenSpecs.clear();
    for (int32_t row = first; row >= 0; row = mListCtrl->GetNextSelection(row)) {
        DBFieldSpec spec;
        if (mMediator->GetFieldSpec(row, spec)) mChosenSpecs.push_back(spec);
    }
    COVDialog::OnOK();
}
