/*
 * Finds free names for catalog members, display names and files, and asks the user when numbering
 * alone does not help. The two MakeUnique functions each run a short-lived namer, whose MakeName
 * can call back RequestNewName. That shows CRequestNewNameDlog, which writes an accepted name
 * straight into the caller's string through the reference mName.
 */
#include "ui/dialogs/UniqueNames.h"

#include "basekit/File.h"
#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {
constexpr int32_t kNameMissingError = 11;
constexpr int32_t kTextTooLongError = 3951;
} // namespace

BOOL CRequestNewNameDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (COVEditCtl* edit = AttachEditCtl(*this, kNameItem, mMaxLength)) {
        edit->SetText(mName);
        // The whole name is selected, so typing replaces it.
        edit->SetSelection(0, -1);
    }
    GotoDlgCtrl(kNameItem);
    return result;
}

Quarn::unistring TakeTypedName(COVDialog& dialog, CDataExchange* pDX, int item) {
    // Blanks at either end are no part of a name: the edit's own length check
    // then sees the name as it will be kept.
    Quarn::unistring typed = dialog.GetDlgItemText(item);
    // While the dialog is being filled the first test fails, so nothing is stripped then.
    if (pDX->m_bSaveAndValidate && StripOuterSpaces(typed)) dialog.SetDlgItemText(item, typed);
    return typed;
}

bool CheckTypedName(COVDialog& dialog, CDataExchange* pDX, int item, uint16_t maxLength, Quarn::unistring& typed) {
    int32_t error = 0;
    if (typed.empty())
        error = kNameMissingError;
    else if (typed.size() > maxLength)
        error = kTextTooLongError;
    if (error == 0) return true;
    dialog.GotoDlgCtrl(item);
    SetAlertParams(Quarn::unistring::FromNumber(maxLength), {}, {}, {});
    ReportError(Quarn::DBError(error));
    pDX->PrepareCtrl(item);
    pDX->Fail();
    return false;
}

void CRequestNewNameDlog::DoDataExchange(CDataExchange* pDX) {
    Quarn::unistring typed = TakeTypedName(*this, pDX, kNameItem);
    COVDialog::DoDataExchange(pDX);
    // After a failed base exchange the name is not checked again, so the user is not told of a
    // second error.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    if (CheckTypedName(*this, pDX, kNameItem, mMaxLength, typed)) mName = typed;
}

void DupNamer::RequestNewName(Quarn::unistring& name) {
    CRequestNewNameDlog dialog(GetMaxLength(), name);
    // The result of DoModal is not needed: OK has already changed name through the reference, and
    // Cancel has left it alone.
    dialog.DoModal();
}

bool MakeUniqueCatalogName(Quarn::unistring& name, uint16_t maxLength, const Quarn::DBCatalog& nameList,
                           const Quarn::KTAbstractKey& memberKey, bool ask) {
    DupNamer namer(maxLength, nameList, memberKey);
    return namer.MakeName(name, ask);
}

void DupDisplayNamer::RequestNewName(Quarn::unistring& name) {
    CRequestNewNameDlog dialog(GetMaxLength(), name);
    dialog.DoModal();
}

bool MakeUniqueDisplayName(Quarn::unistring& name, uint16_t maxLength, const std::set<Quarn::unistring>& namesInUse) {
    DupDisplayNamer namer(maxLength, namesInUse);
    return namer.MakeName(name, true);
}

bool MakeDupFileNameWithSuffix(Quarn::UniversalPath& path, int32_t group, int32_t id) {
    return Quarn::MakeDupFileName(path, Quarn::DBResource::GetResourceString(group, id));
}
