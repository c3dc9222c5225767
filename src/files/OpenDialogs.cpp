/*
 * Adapts the platform file dialog for opening, for choosing a damaged file and for saving. The
 * kind of dialog picks a child template in PreSetTemplate, and OnInitDialog and DoDataExchange
 * then fit its items to that template and the caller's options. Results go back through pointers
 * the caller supplies or through the dialog's own reply, so the caller's targets must outlive the
 * dialog. Button commands reach virtual handlers, which is how the damaged-file chooser turns the
 * remote button into its consistency check.
 */
#include "files/OpenDialogs.h"

#include "files/FileRecover.h"
#include "files/ImportFileTypes.h"
#include "ovengine/OVTranslationData.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

constexpr uint32_t kDatabaseSaveList = 4;
// The caller's open flags the option boxes read.
constexpr uint32_t kFirstOptionChecked = 0x100;
constexpr uint32_t kNoChildTemplate = 0x1000;
constexpr int kDamagedOkText = 1158;

// Templates differ in their items, so an item that is not there is passed over.
void ShowItem(CDialog& dialog, int id, bool shown) {
    if (CWnd* item = dialog.GetDlgItem(id)) item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace

COpenMgrGetDlg::COpenMgrGetDlg(const Quarn::unistring& title, int defaultTypeIndex, uint32_t filterListId,
                               uint32_t dialogKind, XNSFReply* reply, const Quarn::unistring& prompt,
                               int16_t* currentTypeIndex, Quarn::UniversalPath* remotePath,
                               OpenDialogOptions* options, const Quarn::unistring& secondText)
    : XFileDialog(Mode::kOpen, title, {}, defaultTypeIndex, filterListId, dialogKind, reply, prompt, secondText),
      mCurrentTypeIndex(currentTypeIndex), mRemotePath(remotePath), mOptions(options) {}

// Turns the dialog kind into the template actually shown: 24015 becomes 0, 24030 becomes 24032,
// and the others become 24008. Kind 24003 changes its flags first and then takes the common
// template, so its flag test must come before templateId is overwritten.
BOOL COpenMgrGetDlg::PreSetTemplate(UINT& templateId, uint32_t& openFlags) {
    if (templateId == kOpenOrCreateDialog) {
        openFlags &= ~kFileMustExist;
        openFlags |= kCreatePrompt | kOverwritePrompt;
    }
    if (templateId == kPlainOpenDialog) {
        templateId = 0;
    } else if (templateId == kDamagedFileDialog) {
        openFlags |= kFileMustExist;
        templateId = kDamagedChildTemplate;
    } else {
        templateId = kOpenChildTemplate;
    }
    return TRUE;
}

BOOL COpenMgrGetDlg::OnInitDialog() {
    const BOOL result = XFileDialog::OnInitDialog();
    // The open dialog offers no remote-host command; the damaged-file
    // chooser's button at that place is its consistency check.
    if (GetEffectiveTemplateId() != kDamagedChildTemplate) ShowItem(*this, kRemoteButton, false);
    return result;
}

// Runs both ways: it fills the boxes when the dialog opens and reads them back on saving. With
// flags 0 the first box is hidden and unticked; with 0x100 it is shown and ticked; with 0x1000 the
// template's items are not shown or hidden here.
void COpenMgrGetDlg::DoDataExchange(CDataExchange* pDX) {
    if (!mOptions) return;
    const uint32_t flags = mOptions->flags;
    const bool plain = (flags & kNoChildTemplate) != 0;
    bool* target = mOptions->secondOptionTarget;
    if (!pDX->m_bSaveAndValidate) {
        if (!(flags & (kFirstOptionChecked | kNoChildTemplate))) ShowItem(*this, kFirstOptionBox, false);
        // A second box bound to nothing would take a tick that goes nowhere.
        if (!plain) ShowItem(*this, kSecondOptionBox, target != nullptr);
        // Files are never hosted in a cloud here, so its button stays hidden.
        if (!plain) ShowItem(*this, kCloudButton, false);
        if (!plain) CheckDlgButton(kFirstOptionBox, (flags & kFirstOptionChecked) ? BST_CHECKED : BST_UNCHECKED);
        if (target) CheckDlgButton(kSecondOptionBox, *target ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    // In the plain dialog there is no box to read, so the caller's earlier state stands.
    if (!plain) mOptions->firstOptionState = IsDlgButtonChecked(kFirstOptionBox);
    // Without the box (the plain dialog) the caller's flag is left as it was.
    if (target && GetDlgItem(kSecondOptionBox)) *target = IsDlgButtonChecked(kSecondOptionBox) == BST_CHECKED;
}

// The index is stored before the dialog may end, because EndDialog gives the same IDCANCEL as a
// real cancel and only the index tells them apart. Position 10, for example, is FTODBC and closes
// the dialog.
void COpenMgrGetDlg::OnFileTypeChanged(int typeIndex) {
    if (mCurrentTypeIndex) *mCurrentTypeIndex = static_cast<int16_t>(typeIndex);
    const Quarn::QuadChar type = TranslationTypeFromIndex(static_cast<int16_t>(typeIndex));
    // A source that is not one file leaves the dialog at once; the caller
    // reads the index and goes on with that source.
    if (type == Quarn::OVTranslationData::FTODBC || type == Quarn::OVTranslationData::FTBatchFile ||
        type == Quarn::OVTranslationData::FTXML)
        EndDialog(IDCANCEL);
}

// The handlers are virtual, so kRemoteButton runs the consistency check in CSelectDamagedDlg and
// does nothing in this class.
BOOL COpenMgrGetDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kRemoteButton:
        OnRemoteButton();
        return TRUE;
    case kCloudButton:
        OnCloudButton();
        return TRUE;
    default:
        return XFileDialog::OnCommand(wParam, lParam);
    }
}

CSelectDamagedDlg::CSelectDamagedDlg(const Quarn::unistring& title, int defaultTypeIndex, uint32_t filterListId,
                                     uint32_t dialogKind, XNSFReply* reply, const Quarn::unistring& prompt,
                                     int16_t* currentTypeIndex, Quarn::UniversalPath* remotePath,
                                     OpenDialogOptions* options)
    : COpenMgrGetDlg(title, defaultTypeIndex, filterListId, dialogKind, reply, prompt, currentTypeIndex,
                     remotePath, options) {}

// The base runs first, since the items must exist before they are changed. The check button starts
// disabled and OnFileNameChange wakes it.
BOOL CSelectDamagedDlg::OnInitDialog() {
    const BOOL result = COpenMgrGetDlg::OnInitDialog();
    if (CWnd* check = GetDlgItem(kRemoteButton)) ::EnableWindow(check->m_hWnd, FALSE);
    SetDlgItemText(IDOK, XGetResString(329, kDamagedOkText));
    return result;
}

void CSelectDamagedDlg::OnRemoteButton() {
    const Quarn::UniversalPath path = GetCurrentPath();
    if (path.IsEmpty()) {
        XSound::SysBeep(1);
        return;
    }
    // A check that ran has shown its own summary and returns no error, even when it found
    // problems; an error here means it could not run. The dialog stays open either way.
    ReportError(CheckFileConsistency(path));
}

void CSelectDamagedDlg::OnFileNameChange() {
    // Once a name is given the check may run; it stays available from then on.
    if (!GetCurrentPath().IsEmpty())
        if (CWnd* check = GetDlgItem(kRemoteButton)) ::EnableWindow(check->m_hWnd, TRUE);
}

COpenMgrPutDlg::COpenMgrPutDlg(const Quarn::unistring& defaultName, const Quarn::unistring& prompt,
                               const Quarn::UniversalPath& folder)
    : COpenMgrPutDlg(defaultName, prompt, folder, kDatabaseSaveList, 1) {}

// The prompt serves as the dialog's title. Bases are constructed before members, so mOwnReply is
// not yet built when its address is passed; it can hold a reply only once this constructor is
// done.
COpenMgrPutDlg::COpenMgrPutDlg(const Quarn::unistring& defaultName, const Quarn::unistring& prompt,
                               const Quarn::UniversalPath& folder, uint32_t filterListId, int16_t defaultTypeIndex)
    : XFileDialog(Mode::kSave, prompt, defaultName, defaultTypeIndex, filterListId, 0, &mOwnReply) {
    SetStartLocation(folder);
}

// Title and proposed name stay empty, and the first entry of the caller's type list is selected.
CXMLCommonGetDlg::CXMLCommonGetDlg(const Quarn::UniversalPath& folder, uint32_t filterListId)
    : XFileDialog(Mode::kOpen, {}, {}, 1, filterListId, 0, &mOwnReply) {
    SetStartLocation(folder);
}
