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
        edit->SetSelection(0, -1);
    }
    GotoDlgCtrl(kNameItem);
    return result;
}

void CRequestNewNameDlog::DoDataExchange(CDataExchange* pDX) {
    // Blanks at either end are no part of a name: the edit's own length check
    // then sees the name as it will be kept.
    Quarn::unistring typed = GetDlgItemText(kNameItem);
    if (pDX->m_bSaveAndValidate && StripOuterSpaces(typed)) SetDlgItemText(kNameItem, typed);
    COVDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    int32_t error = 0;
    if (typed.empty())
        error = kNameMissingError;
    else if (typed.size() > mMaxLength)
        error = kTextTooLongError;
    if (error == 0) {
        mName = typed;
        return;
    }
    GotoDlgCtrl(kNameItem);
    SetAlertParams(Quarn::unistring::FromNumber(mMaxLength), {}, {}, {});
    ReportError(Quarn::DBError(error));
    pDX->PrepareCtrl(kNameItem);
    pDX->Fail();
}

void DupNamer::RequestNewName(Quarn::unistring& name) {
    CRequestNewNameDlog dialog(GetMaxLength(), name);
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
