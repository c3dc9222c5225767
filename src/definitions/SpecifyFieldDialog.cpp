/*
 * Lets the user pick one or several fields from a table occurrence, with an optional check box and
 * two optional buttons. OnInitDialog connects the occurrence pop-up and the field list through a
 * mediator and preselects the field in the caller's specification. Pop-up choices and the second
 * button both go through OnPopupChoice, which refreshes the fields and decides whether the
 * selection may stay. OK writes the first selected field into the caller's specification and
 * collects all selected ones in a separate list.
 */
#include "definitions/SpecifyFieldDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

using namespace Quarn;

namespace {
// What a list item and a drop-down say when the user picks a row.
constexpr UINT kSelectionChanged = 1;
constexpr uint32_t kMaskColour = 0xC0C0C0;
} // namespace

CSpecifyFieldDialog::CSpecifyFieldDialog(DBFieldSpec& fieldSpec, DBFileUser& fileUser, bool checkBoxShown,
                                         bool checkBoxState, std::vector<int32_t> excludedFieldTypes,
                                         const KTAbstractKey& contextKey, bool several, bool showButton103,
                                         bool showButton104)
    : COVDialog(several ? kTemplateSeveral : kTemplate), mSpec(fieldSpec), mFileUser(fileUser), mContextKey(contextKey),
      mCheckBoxShown(checkBoxShown), mCheckBoxState(checkBoxState), mShowButton103(showButton103),
      mShowButton104(showButton104), mExcludedFieldTypes(std::move(excludedFieldTypes)) {}

CSpecifyFieldDialog::~CSpecifyFieldDialog() = default;

BOOL CSpecifyFieldDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (mCheckBoxShown)
        CheckDlgButton(kCheckBox, mCheckBoxState ? 1 : 0);
    else
        ShowCtl(kCheckBox, false);

    mFieldList = std::make_unique<OVFieldListData>(nullptr, nullptr, false, true);
    mFieldList->excludedFieldTypes = mExcludedFieldTypes;
    mListCtrl = std::make_unique<CWinListCtrl>(mFieldList.get());
    COVPopupCtl* popup = AttachPopupCtl(*this, kTablePopup);
    // Without its controls the dialog ends before a mediator exists; OnCommand tests for one
    // before it handles the pop-up or the second button.
    if (!AttachListCtrl(*this, kFieldList, *mListCtrl) || !popup) {
        EndDialog(IDCANCEL);
        return result;
    }
    mPopup = std::make_unique<OVTableAliasPopup>(*popup);
    mPopup->SetRelationContext(mContextKey, false, true, true);
    mPopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    // A specification without an occurrence key means the context's own occurrence, so the pop-up
    // starts there.
    const bool ownOccurrence = mSpec.GetTableAliasKey() == KTSerialKey<9>(KUnknown);
    mPopup->SelectTableAlias(ownOccurrence ? KTSerialKey<9>(mContextKey) : mSpec.GetTableAliasKey());
    mMediator = std::make_unique<OVFieldListMediator>(mFileUser, mPopup.get(), mFieldList.get(), mContextKey);
    mMediator->SetTablePopup(mPopup.get());
    const int32_t row = mFieldList->FindItemByKey(mSpec.GetFieldKey());
    // A field of a kind the caller cannot use is not offered, not even as the start.
    if (row >= 0 && mFieldList->IsItemEnabled(row)) mListCtrl->SelectItem(row);
    SetUpButton(kButton103, kButton103Image, kButton103Tip, mShowButton103);
    SetUpButton(kButton104, kButton104Image, kButton104Tip, mShowButton104);
    // SetUpButton enables the button by access alone; this call then narrows that to the
    // occurrence shown, so it has to come after it. The table is normally unchanged here, and the
    // row selected above stays.
    if (mShowButton103) OnPopupChoice();
    UpdateOK();
    // FALSE below tells Windows that the focus has been set, so it does not move it to the default
    // control.
    GotoDlgCtrl(kFieldList);
    return FALSE;
}

void CSpecifyFieldDialog::UpdateOK() {
    EnableCtl(IDOK, mListCtrl->GetSelectedCount() > 0);
}

void CSpecifyFieldDialog::SetUpButton(int item, uint32_t image, uint32_t tip, bool shown) {
    // A button not asked for is hidden and never attached, so it needs no image, tip or access
    // check.
    if (!shown) {
        ShowCtl(item, false);
        return;
    }
    CWXBevelButton* button = AttachBevelButton(*this, item);
    if (!button) return;
    button->SetBitmap(image, kMaskColour);
    if (item == kButton103)
        button->SetPressMode(CWXBevelButton::kToggle);
    else
        button->SetDrawMode(CWXBevelButton::kBevel);
    button->SetToolTipText(XGetResString(329, static_cast<int32_t>(tip), 2));
    // Both change what the file defines: only a user with full access may.
    EnableCtl(item, mFileUser.HasGlobalAccess());
}

// The table occurrence the user chose: its fields, and the row kept only
// while it stands for the same field of the same base table.
void CSpecifyFieldDialog::OnPopupChoice() {
    // Must be read before OnPopupChanged, which moves the mediator to the new occurrence. Going
    // from one occurrence of table 1 to another keeps the row, while going to one of table 2
    // clears it.
    const KTSerialKey<9> before = mMediator->GetTableKey();
    mMediator->OnPopupChanged();
    const KTSerialKey<9> after = mMediator->GetTableKey();
    DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
    if (!(aliases.GetBaseTableKey(before) == aliases.GetBaseTableKey(after))) mListCtrl->SelectNone();
    UpdateOK();
    // New fields go to the current occurrence's own table only.
    if (mShowButton103)
        EnableCtl(kButton103, mFileUser.HasGlobalAccess() && mPopup->IsCurrentItemSelected() &&
                                  aliases.MemberExists(after));
}

BOOL CSpecifyFieldDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == kSelectionChanged && id == kTablePopup && mMediator) {
        OnPopupChoice();
        return TRUE;
    }
    if (id == kButton104 && mShowButton104 && mMediator) {
        // The pop-up's trailing item, when it has one; none selects nothing
        // and the choice before comes back.
        mPopup->GetControl().SetSelectedItem(mPopup->GetModel().GetExtraItemIndex() + 1);
        OnPopupChoice();
        return TRUE;
    }
    if (id == kFieldList) {
        UpdateOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CSpecifyFieldDialog::OnOK() {
    // Read while the window still exists; the caller can get the state after the dialog has
    // closed.
    mCheckBoxState = IsDlgButtonChecked(kCheckBox) == 1;
    const int32_t first = mListCtrl->GetNextSelection(-1);
    mFieldChosen = first >= 0;
    if (mFieldChosen) {
        // The mediator fills the specification from the row and knows nothing of the caller's
        // repetition. Saving it and putting it back means that a specification for repetition 3
        // still says 3 with the new field. With no row selected, the specification is left alone.
        const uint16_t repetition = mSpec.GetRepetition();
        mMediator->GetFieldSpec(first, mSpec);
        mSpec.SetRepetition(repetition);
    }
    // Cleared first, so the list holds only this confirmation's fields.
    mChosenSpecs.clear();
    // Starts at the first selected row and ends when no further one is found, so the fields come
    // in list order. Rows the mediator gives no specification for are left out. Each entry starts
    // from a new specification and does not take over the repetition kept above.
    for (int32_t row = first; row >= 0; row = mListCtrl->GetNextSelection(row)) {
        DBFieldSpec fieldSpec;
        if (mMediator->GetFieldSpec(row, fieldSpec)) mChosenSpecs.push_back(fieldSpec);
    }
    COVDialog::OnOK();
}
