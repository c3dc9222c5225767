#include "exchange/import/OVImportXMLUI.h"

#include "files/OpenDialogs.h"
#include "ui/dialogs/DialogControls.h"

using Quarn::DBError;
using Quarn::OVXMLSourceSpec;
using Quarn::unistring;

namespace {

constexpr uint32_t kXMLFileList = 34;
constexpr uint32_t kXSLFileList = 35;

bool ChooseFile(uint32_t list, Quarn::UniversalPath& path) {
    CXMLCommonGetDlg dialog({}, list);
    if (dialog.DoModal() != IDOK || !dialog.GetReply().good) return false;
    path = dialog.GetReply().path;
    return true;
}

} // namespace

CSpecifyXMLDialogBase::CSpecifyXMLDialogBase(Quarn::OVXMLImportProfile& profile, UINT templateId)
    : COVDialog(templateId), mProfile(profile) {}

int CSpecifyXMLDialogBase::Run(DBError& error) {
    const int result = DoModal();
    if (result == IDCANCEL) error = DBError(DBError::kUserCancel);
    return result;
}

BOOL CSpecifyXMLDialogBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mXMLAddress = AttachEditCtl(*this, kXMLHTTPText, kMaxAddress);
    mXSLAddress = AttachEditCtl(*this, kXSLHTTPText, kMaxAddress);
    if (!mXMLAddress || !mXSLAddress) {
        EndDialog(IDCANCEL);
        return result;
    }
    ShowName(kXMLFileName, {});
    ShowName(kXSLFileName, {});
    Load();
    if (mXMLSource == OVXMLSourceSpec::kHTTP) SetCtlFocus(kXMLHTTPText);
    else if (mXSLSource == OVXMLSourceSpec::kHTTP) SetCtlFocus(kXSLHTTPText);
    return result;
}

void CSpecifyXMLDialogBase::ShowName(int item, const unistring& name) {
    SetCtlText(item, name.empty() ? unistring() : u"\"" + name + u"\"");
    if (CWnd* window = GetDlgItem(item)) window->ShowWindow(name.empty() ? SW_HIDE : SW_SHOW);
}

void CSpecifyXMLDialogBase::Load() {
    const OVXMLSourceSpec& xml = mProfile.XML();
    mProfileXMLPath = xml.file;
    mChosenXMLPath = mProfileXMLPath;
    // Run now, a calculation's result is an address.
    mXMLSource = xml.kind == OVXMLSourceSpec::kCalculation ? int16_t(OVXMLSourceSpec::kHTTP) : xml.kind;
    if (mXMLSource != OVXMLSourceSpec::kHTTP) mXMLSource = OVXMLSourceSpec::kFile;
    // An address with a named file beside it opens on the file.
    if (mXMLSource == OVXMLSourceSpec::kHTTP && !mProfileXMLPath.IsEmpty()) mXMLSource = OVXMLSourceSpec::kFile;
    mXMLAddress->SetText(xml.http.substr(0, kMaxAddress));
    if (mXMLSource == OVXMLSourceSpec::kFile) ShowName(kXMLFileName, mProfileXMLPath.GetName());
    SelectXMLSource(mXMLSource);

    const OVXMLSourceSpec& xsl = mProfile.XSL();
    mXSLSource = xsl.kind == OVXMLSourceSpec::kCalculation ? int16_t(OVXMLSourceSpec::kNone) : xsl.kind;
    if (mXSLSource == OVXMLSourceSpec::kFile) {
        if (mProfile.GetXSLFileList().empty()) mXSLSource = OVXMLSourceSpec::kNone;
        else ShowName(kXSLFileName, mProfile.GetXSLFileList().front().GetName());
    }
    mXSLAddress->SetText(xsl.http.substr(0, kMaxAddress));
    mLastXSLRadio = mXSLSource;
    CheckDlgButton(kUseXSLBox, mXSLSource != OVXMLSourceSpec::kNone ? BST_CHECKED : BST_UNCHECKED);
    SelectXSLSource(mXSLSource == OVXMLSourceSpec::kNone ? int16_t(OVXMLSourceSpec::kFile) : mXSLSource);
}

void CSpecifyXMLDialogBase::SelectXMLSource(int16_t source) {
    mXMLSource = source;
    CheckDlgButton(kXMLFileRadio, source == OVXMLSourceSpec::kFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXMLHTTPRadio, source == OVXMLSourceSpec::kHTTP ? BST_CHECKED : BST_UNCHECKED);
}

void CSpecifyXMLDialogBase::SelectXSLSource(int16_t source) {
    CheckDlgButton(kXSLFileRadio, source == OVXMLSourceSpec::kFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXSLHTTPRadio, source == OVXMLSourceSpec::kHTTP ? BST_CHECKED : BST_UNCHECKED);
}

void CSpecifyXMLDialogBase::ChooseXMLFile() {
    Quarn::UniversalPath path;
    if (!ChooseFile(kXMLFileList, path)) return;
    mChosenXMLPath = path;
    mXMLFileChosen = true;
    ShowName(kXMLFileName, path.GetName());
    SelectXMLSource(OVXMLSourceSpec::kFile);
}

void CSpecifyXMLDialogBase::ChooseXSLFile() {
    Quarn::UniversalPath path;
    if (!ChooseFile(kXSLFileList, path)) return;
    mChosenXSLPath = path;
    mXSLFileChosen = true;
    ShowName(kXSLFileName, path.GetName());
    // A style sheet chosen is one to use.
    CheckDlgButton(kUseXSLBox, BST_CHECKED);
    mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kFile;
    SelectXSLSource(OVXMLSourceSpec::kFile);
}

BOOL CSpecifyXMLDialogBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kXMLFileRadio:
        SelectXMLSource(OVXMLSourceSpec::kFile);
        ChooseXMLFile();
        return TRUE;
    case kXMLHTTPRadio:
        SelectXMLSource(OVXMLSourceSpec::kHTTP);
        SetCtlFocus(kXMLHTTPText);
        return TRUE;
    case kChooseXMLFile:
        ChooseXMLFile();
        return TRUE;
    case kXSLFileRadio:
        mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kFile;
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SelectXSLSource(OVXMLSourceSpec::kFile);
        ChooseXSLFile();
        return TRUE;
    case kXSLHTTPRadio:
        mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kHTTP;
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SelectXSLSource(OVXMLSourceSpec::kHTTP);
        SetCtlFocus(kXSLHTTPText);
        return TRUE;
    case kChooseXSLFile:
        ChooseXSLFile();
        return TRUE;
    case kUseXSLBox:
        if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
            mXSLSource = OVXMLSourceSpec::kNone;
            return TRUE;
        }
        // On again: the source picked last, an address when none was.
        mXSLSource = mLastXSLRadio != 0 ? mLastXSLRadio : int16_t(OVXMLSourceSpec::kHTTP);
        SelectXSLSource(mXSLSource);
        if (mXSLSource == OVXMLSourceSpec::kHTTP) {
            SetCtlFocus(kXSLHTTPText);
            mXSLAddress->SetSelection(0, -1);
        }
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CSpecifyXMLDialogBase::SaveToProfile() {
    OVXMLSourceSpec& xml = mProfile.XML();
    xml.kind = IsDlgButtonChecked(kXMLHTTPRadio) == BST_CHECKED ? OVXMLSourceSpec::kHTTP : OVXMLSourceSpec::kFile;
    if (xml.kind == OVXMLSourceSpec::kHTTP) xml.http = mXMLAddress->GetText();
    else xml.file = mXMLFileChosen ? mChosenXMLPath : mProfileXMLPath;

    OVXMLSourceSpec& xsl = mProfile.XSL();
    if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
        xsl.kind = OVXMLSourceSpec::kNone;
        return;
    }
    xsl.kind = IsDlgButtonChecked(kXSLHTTPRadio) == BST_CHECKED ? OVXMLSourceSpec::kHTTP : OVXMLSourceSpec::kFile;
    if (xsl.kind == OVXMLSourceSpec::kHTTP) xsl.http = mXSLAddress->GetText();
    else if (mXSLFileChosen) mProfile.SetXSLFileList({mChosenXSLPath});
}

void CSpecifyXMLDialogBase::OnOK() {
    SaveToProfile();
    EndDialog(IDOK);
}

bool OVImportXMLUI::SpecifyXMLSource(Quarn::OVXMLImportProfile& profile, DBError& error) {
    if (!mAsks) return true;
    CSpecifyXMLDialogExecution dialog(profile);
    return dialog.Run(error) == IDOK;
}
