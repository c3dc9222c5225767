/*
 * Lets the user pick a table occurrence and one of its fields, and makes that field the source of
 * a value list. The pop-up, the field list and the mediator between them are set up in
 * OnInitDialog; from then on a pop-up choice goes through the mediator to the list, and each
 * change updates the OK button. OK translates the occurrence to its base table and writes to the
 * value list, without committing it.
 */
#include "definitions/SpecifyFieldBasedValueList.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

using namespace Quarn;

namespace {
// What a list item and a drop-down say when the user picks a row.
constexpr UINT kPopupPicked = 1;
} // namespace

SpecifyFieldBasedValueList::SpecifyFieldBasedValueList(DBValueList& list, DBFileUser& fileUser)
    : COVDialog(kTemplate), mList(list), mFileUser(fileUser) {}

SpecifyFieldBasedValueList::~SpecifyFieldBasedValueList() = default;

BOOL SpecifyFieldBasedValueList::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mFields = std::make_unique<OVFieldListData>(nullptr, nullptr, false, true);
    // A container's values cannot be listed.
    mFields->excludedDataType = DBField::kDataContainer;
    mListCtrl = std::make_unique<CWinListCtrl>(mFields.get());
    COVPopupCtl* popup = AttachPopupCtl(*this, kTablePopup);
    // Ending here leaves the mediator unset, which is why OnCommand tests it before handling the
    // pop-up.
    if (!AttachListCtrl(*this, kFieldList, *mListCtrl) || !popup) {
        EndDialog(IDCANCEL);
        return result;
    }
    // The list keeps the field's table: the first occurrence of that table
    // stands for it, else the file's first occurrence.
    DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
    KTSerialKey<9> tableKey(KUnknown), fieldKey(KUnknown);
    const bool known = mList.GetSourceField(tableKey, fieldKey);
    // With occurrences A of table 1 and B and C of table 2, a field of table 2 starts at B, and an
    // unknown field starts at A. Without occurrences the key stays unknown.
    KTSerialKey<9> start(KUnknown);
    for (const KTSerialKey<9>& alias : aliases.GetOrdered(DBCatalog::kOrderByCreation)) {
        if (start == KUnknown) start = alias;
        if (known && aliases.GetBaseTableKey(alias) == tableKey) {
            start = alias;
            break;
        }
    }
    mPopup = std::make_unique<OVTableAliasPopup>(*popup);
    mPopup->SetRelationContext(start, false, false, false);
    mPopup->SetCatalog(aliases);
    mPopup->SelectTableAlias(start);
    // The pop-up already has its catalog and selection when the mediator connects it to the field
    // list; the search for the field's row below relies on that list.
    mMediator = std::make_unique<OVFieldListMediator>(mFileUser, mPopup.get(), mFields.get(), start);
    mMediator->SetTablePopup(mPopup.get());
    // A field that is missing or greyed is not preselected, so OK starts disabled.
    if (known)
        if (const int32_t row = mFields->FindItemByKey(fieldKey); row >= 0 && mFields->IsItemEnabled(row))
            mListCtrl->SelectItem(row);
    UpdateOK();
    GotoDlgCtrl(kFieldList);
    return FALSE;
}

void SpecifyFieldBasedValueList::UpdateOK() {
    EnableCtl(IDOK, mListCtrl->GetSelectedCount() > 0);
}

BOOL SpecifyFieldBasedValueList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == kPopupPicked && id == kTablePopup && mMediator) {
        // The selection is a row number, which would point at an unrelated field once the list
        // shows another occurrence.
        mMediator->OnPopupChanged();
        mListCtrl->SelectNone();
        UpdateOK();
        return TRUE;
    }
    if (id == kFieldList) {
        UpdateOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void SpecifyFieldBasedValueList::OnOK() {
    const int32_t row = mListCtrl->GetNextSelection(-1);
    KTSerialKey<9> fieldKey;
    if (row < 0 || !mFields->IsItemEnabled(row) || !mMediator->GetFieldKey(row, fieldKey)) return;
    // The list stores the base table, not the occurrence. Reopened, the dialog therefore shows the
    // first occurrence of that table, even if a later one was picked.
    const KTSerialKey<9> tableKey = mFileUser.GetTableAliasCatalog().GetBaseTableKey(mMediator->GetTableKey());
    DBError error = mList.SetSourceField(tableKey, fieldKey);
    // The kind is set only after the field was accepted; an error from either call is reported and
    // keeps the dialog open.
    if (!error.IsError()) error = mList.SetValueListType(DBValueList::kFromField);
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    COVDialog::OnOK();
}
