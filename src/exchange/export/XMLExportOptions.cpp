/*
 * An XML export's options are edited here in a dialog that holds the export profile by reference
 * and changes it only on OK. OnInitDialog binds the controls and loads the profile into them,
 * clicks then alter just the controls, mCurrentChoice and mFiles, and OnOK writes these back
 * before closing. mCurrentChoice survives unchecking the style sheet box, so checking it again
 * brings back the last radio button. AskExportOptions runs the dialog for an export and reports
 * whether it ended with OK.
 */
#include "exchange/export/XMLExportOptions.h"

#include "basekit/File.h"
#include "files/OpenDialogs.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "ui/dialogs/DialogControls.h"

#include <algorithm>

using Quarn::OVXMLExportProfile;
using Quarn::unistring;

namespace {

constexpr uint32_t kStyleSheetList = 35;
constexpr int32_t kRecordsGrammarText = 2765;

} // namespace

CXMLExportBase::CXMLExportBase(OVXMLExportProfile& profile, UINT templateId, Quarn::OVFileUser* file, bool expand)
    : COVDialog(templateId), mProfile(profile), mFile(file), mExpand(expand) {}

CXMLExportBase::~CXMLExportBase() = default;

BOOL CXMLExportBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mGrammar = AttachPopupCtl(*this, kGrammarPopup);
    mAddress = AttachEditCtl(*this, kHTTPText, kMaxAddress);
    // Loading and saving use both pointers without testing them, so a dialog missing either
    // control ends as cancelled before anything is loaded.
    if (!mGrammar || !mAddress) {
        EndDialog(IDCANCEL);
        return result;
    }
    LoadXMLOptions();
    return result;
}

// An empty name also hides the control; any other is shown in double quotes.
void CXMLExportBase::ShowName(const unistring& name) {
    SetCtlText(kFileName, name.empty() ? unistring() : u"\"" + name + u"\"");
    if (CWnd* window = GetDlgItem(kFileName)) window->ShowWindow(name.empty() ? SW_HIDE : SW_SHOW);
}

// Leaves the style sheet box alone, so callers that turn a choice on must check it themselves.
void CXMLExportBase::SelectChoice(int item) {
    mCurrentChoice = item;
    CheckDlgButton(kFileRadio, item == kFileRadio ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kHTTPRadio, item == kHTTPRadio ? BST_CHECKED : BST_UNCHECKED);
}

void CXMLExportBase::LoadXMLOptions() {
    mGrammarMenu = std::make_unique<XMenu>(kGrammarMenu);
    mGrammarMenu->AppendItem(1, XGetResString(329, kRecordsGrammarText));
    // The menu has to be filled first because its item count is the upper bound: with three items,
    // a stored 0 selects item 1 and a stored 5 selects item 3.
    mGrammar->SetItems(0, std::clamp<int>(mProfile.GetGrammar(), 1, mGrammarMenu->GetItemCount()), *mGrammarMenu);
    ShowName({});
    mFiles = mProfile.GetUniversalPathList();
    mAddress->SetText(mProfile.GetHTTPRequest().substr(0, kMaxAddress));
    switch (mProfile.GetStyleSheetKind()) {
    case OVXMLExportProfile::kStyleSheetFile: {
        // The first file of the list that is there names the choice.
        const auto found = std::ranges::find_if(mFiles, [](const Quarn::UniversalPath& p) {
            return Quarn::File::Exists(p);
        });
        // When none of the files exists no name is shown, yet mFiles keeps the full list and OK
        // stores it again.
        ShowName(found != mFiles.end() ? found->GetName() : unistring());
        mCurrentChoice = kFileRadio;
        break;
    }
    case OVXMLExportProfile::kStyleSheetHTTP:
        mCurrentChoice = kHTTPRadio;
        break;
    default:
        // None, or a calculation, which only a script step can evaluate.
        CheckDlgButton(kUseXSLBox, BST_UNCHECKED);
        SelectChoice(mCurrentChoice);
        return;
    }
    CheckDlgButton(kUseXSLBox, BST_CHECKED);
    SelectChoice(mCurrentChoice);
}

void CXMLExportBase::SaveXMLOptions() {
    mProfile.SetGrammar(int16_t(std::max(mGrammar->GetSelectedItem(), 1)));
    // Unchecked keeps the stored list and address as they were.
    if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
        mProfile.SetStyleSheetKind(OVXMLExportProfile::kNoStyleSheet);
        return;
    }
    // Each branch writes its own source only, so choosing HTTP leaves the profile's file list in
    // place, and the reverse.
    if (IsDlgButtonChecked(kHTTPRadio) == BST_CHECKED) {
        mProfile.SetStyleSheetKind(OVXMLExportProfile::kStyleSheetHTTP);
        mProfile.SetHTTPRequest(mAddress->GetText());
        return;
    }
    mProfile.SetStyleSheetKind(OVXMLExportProfile::kStyleSheetFile);
    mProfile.SetXSLFileList(mFiles);
}

void CXMLExportBase::ChooseStyleSheetFile() {
    CXMLCommonGetDlg dialog({}, kStyleSheetList);
    // Cancelling the chooser keeps the name, the list and the buttons as they are.
    if (dialog.DoModal() != IDOK || !dialog.GetReply().good) return;
    ShowName(dialog.GetReply().path.GetName());
    // The one file chosen replaces the whole list.
    mFiles.assign(1, dialog.GetReply().path);
    CheckDlgButton(kUseXSLBox, BST_CHECKED);
    SelectChoice(kFileRadio);
}

BOOL CXMLExportBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Clicks on buttons not listed below, OK and Cancel among them, reach the base class through
    // the default case.
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kFileRadio:
        SelectChoice(kFileRadio);
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        ChooseStyleSheetFile();
        return TRUE;
    case kHTTPRadio:
        SelectChoice(kHTTPRadio);
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SetCtlFocus(kHTTPText);
        return TRUE;
    case kSpecifyFile:
        ChooseStyleSheetFile();
        return TRUE;
    case kUseXSLBox:
        // Unchecking does nothing here, since SaveXMLOptions reads the box itself.
        if (IsDlgButtonChecked(kUseXSLBox) == BST_CHECKED) {
            SelectChoice(mCurrentChoice);
            if (mCurrentChoice == kHTTPRadio) {
                SetCtlFocus(kHTTPText);
                mAddress->SetSelection(0, -1);
            }
        }
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CXMLExportBase::OnOK() {
    SaveXMLOptions();
    EndDialog(IDOK);
}

bool OVExportXMLUI::AskExportOptions(OVXMLExportProfile& profile, Quarn::OVFileUser& file) {
    CXMLExportExecution dialog(profile, &file);
    return dialog.DoModal() == IDOK;
}
