#include "files/FileConversion.h"

#include "dbcore/KTEngine.h"
#include "dbcore/KTFile.h"
#include "files/FileDialogs.h"
#include "files/conversion/LayoutModelConversion.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/OVTaskHandler.h"
#include "ui/dialogs/UniqueNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConvertedFileDialog = 135;
constexpr int32_t kSameAsOldFileError = 4001;
constexpr int32_t kRenameFailedError = 4002;

/// The converted file's place in the folder: a name no file there has yet, so
/// that a conversion never writes over an earlier one.
Quarn::UniversalPath ConvertedPath(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& folder) {
    Quarn::unistring extension = Quarn::KTEngine::GetDefaultExtension();
    if (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
    Quarn::UniversalPath path = folder.Append(oldPath.GetBaseName()).WithExtension(extension);
    MakeDupFileNameWithSuffix(path, kDupSuffixGroup, kConvertedSuffix);
    return path;
}

/// A new name for a file is a name in its own folder: no folder part, nor
/// the names that stand for a folder.
bool IsPlainFileName(const Quarn::unistring& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name)
        if (c == u'/' || c == u'\0') return false;
    return true;
}

/// Renaming needs the file's folder to be written; a file marked read-only
/// (no one may write it) is left under its name, whoever runs the program.
bool MayRename(const Quarn::UniversalPath& path) {
    struct stat info;
    return ::stat(path.GetPlatformFormat().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & 0222) != 0 && ::access(path.GetPlatformFormat().c_str(), W_OK) == 0 &&
           ::access(path.GetParent().GetPlatformFormat().c_str(), W_OK) == 0;
}

} // namespace

CConversionDlog::CConversionDlog(const Quarn::UniversalPath& oldPath, Quarn::UniversalPath& convertedPath)
    : COVDialog(kTemplate), mOldPath(oldPath), mOldFileCurrentPath(oldPath), mConvertedPath(convertedPath) {
    SetParamTexts(oldPath.GetBaseName());
}

BOOL CConversionDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mRenameOldFile = false;
    CheckDlgButton(kRenameBox, BST_UNCHECKED);
    if (CWnd* edit = GetDlgItem(kNewNameItem)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    Quarn::UniversalPath newName = mOldPath;
    MakeDupFileNameWithSuffix(newName, kDupSuffixGroup, kCopySuffix);
    SetDlgItemText(kNewNameItem, newName.GetName());
    if (CWnd* box = GetDlgItem(kRenameBox)) ::EnableWindow(box->m_hWnd, MayRename(mOldPath) ? TRUE : FALSE);
    EnableNewName();
    return result;
}

void CConversionDlog::EnableNewName() {
    if (CWnd* edit = GetDlgItem(kNewNameItem)) ::EnableWindow(edit->m_hWnd, mRenameOldFile ? TRUE : FALSE);
}

BOOL CConversionDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kRenameBox && HIWORD(wParam) == BN_CLICKED) {
        mRenameOldFile = IsDlgButtonChecked(kRenameBox) == BST_CHECKED;
        EnableNewName();
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CConversionDlog::OnOK() {
    // The box counts only where it could be ticked: a file that may not be
    // renamed is never renamed, whatever reaches the box.
    CWnd* box = GetDlgItem(kRenameBox);
    mRenameOldFile = box && ::IsWindowEnabled(box->m_hWnd) && IsDlgButtonChecked(kRenameBox) == BST_CHECKED;
    if (mRenameOldFile && !RenameOldFile()) {
        GotoDlgCtrl(kNewNameItem);
        return;
    }
    EndDialog(ProposeConvertedName() ? IDOK : IDCANCEL);
}

bool CConversionDlog::RenameOldFile() {
    const Quarn::unistring name = GetDlgItemText(kNewNameItem);
    Quarn::DBError error;
    Quarn::UniversalPath renamed;
    if (IsPlainFileName(name)) {
        renamed = mOldPath.GetParent().Append(name);
        // Never over another file: a name that is taken is refused.
        error = Quarn::KTFile::MoveIntoPlace(mOldPath, renamed);
    } else {
        error = Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    if (error.IsError()) {
        ReportError(Quarn::DBError(kRenameFailedError));
        return false;
    }
    mOldFileCurrentPath = renamed;
    return true;
}

bool CConversionDlog::ProposeConvertedName() {
    Quarn::UniversalPath proposed = ConvertedPath(mOldPath, mOldPath.GetParent());
    bool chosen = false;
    for (;;) {
        Quarn::UniversalPath path;
        chosen = AskSavePathByTemplate(kConvertedFileDialog, u"Save Converted File As", proposed, path);
        if (!chosen) break;
        // The old file's own path, while the old file is still there, would
        // have the conversion write over what it reads.
        if (path == mOldFileCurrentPath) {
            ReportError(Quarn::DBError(kSameAsOldFileError));
            continue;
        }
        mConvertedPath = path;
        break;
    }
    if (!chosen && mRenameOldFile && !(mOldFileCurrentPath == mOldPath)) {
        if (!Quarn::KTFile::MoveIntoPlace(mOldFileCurrentPath, mOldPath).IsError()) mOldFileCurrentPath = mOldPath;
    }
    return chosen;
}

bool AskConvertedFileName(Quarn::UniversalPath& oldPath, Quarn::UniversalPath& newPath,
                          const Quarn::UniversalPath* folder, bool withoutDialogs) {
    if (folder || withoutDialogs) {
        newPath = ConvertedPath(oldPath, folder ? *folder : oldPath.GetParent());
        return true;
    }
    CConversionDlog dialog(oldPath, newPath);
    if (dialog.DoModal() != IDOK) {
        // A rename that the cancelled save dialog could not take back still
        // names the file where it now is.
        oldPath = dialog.GetOldFileCurrentPath();
        return false;
    }
    oldPath = dialog.GetOldFileCurrentPath();
    return true;
}

OVFileConverter::OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                                 const Quarn::UniversalPath& logPath, uint32_t options,
                                 const Quarn::UniversalPath& folder)
    : Quarn::DBFileConverter(oldPath, newPath, {logPath, &sDefaultTaskHandler, options}), mFolder(folder) {}

Quarn::DBError OVFileConverter::ConvertLayoutModel(Quarn::KTPosition&) {
    Quarn::KTPosition root = GetDestination().GetRootPosition();
    return OldLayout::ConvertLayouts(root, GetLogger());
}
