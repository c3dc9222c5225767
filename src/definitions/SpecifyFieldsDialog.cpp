/*
 * Runs a modal dialog that fills one list with the fields of a starting table occurrence and lets
 * a picker move choices into a second list. OnInitDialog builds both lists and hands them to the
 * picker, and DoModal turns a failed setup into a cancel. Callers read the answer by count and
 * index once DoModal has returned.
 */
#include "definitions/SpecifyFieldsDialog.h"

#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ui/dialogs/lists/OVFieldListData.h"

OVSpecifyFldsDialog::OVSpecifyFldsDialog(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& context,
                                         const Quarn::KTAbstractKey& first)
    : COVDialog(kTemplate), mFileUser(fileUser), mContext(context), mFirst(first),
      mPicker(*this, fileUser, kPickerIds) {}

OVSpecifyFldsDialog::~OVSpecifyFldsDialog() = default;

int OVSpecifyFldsDialog::DoModal() {
    // Cleared on each run, so a setup failure in one run cannot turn a later one into a cancel.
    mPickerFailed = false;
    const int result = COVDialog::DoModal();
    return mPickerFailed ? IDCANCEL : result;
}

BOOL OVSpecifyFldsDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    Quarn::DBFieldCatalog* fields =
        mFileUser.GetFieldCatalog(mFileUser.GetTableAliasCatalog().GetBaseTableKey(mFirst));
    mSource = std::make_unique<OVFieldListData>(fields, nullptr, false, true);
    mChosen = std::make_unique<OVUserFieldListData>(mFileUser, nullptr, mContext);
    // Without its items the picker cannot run: the dialog ends as cancelled.
    if (!fields || !mPicker.InitPicker(mContext, mFirst, *mSource, *mChosen, nullptr, nullptr, true)) {
        mPickerFailed = true;
        EndDialog(IDCANCEL);
    }
    return result;
}

int32_t OVSpecifyFldsDialog::GetFieldSpecCount() const {
    return mChosen ? mChosen->GetFieldSpecCount() : 0;
}

Quarn::DBFieldSpec OVSpecifyFldsDialog::GetFieldSpecAt(int32_t index) const {
    // A bad index, or a call before OnInitDialog has built the list, yields a default spec.
    if (!mChosen || index < 0 || index >= mChosen->GetFieldSpecCount()) return {};
    const Quarn::DBFieldSpec& chosen = mChosen->GetFieldSpecAt(index);
    return Quarn::DBFieldSpec(chosen.GetTableAliasKey(), chosen.GetFieldKey(), 1);
}
