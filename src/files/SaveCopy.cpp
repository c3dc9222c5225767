#include "files/SaveCopy.h"

#include "basekit/Task.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTEngine.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XResource.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/UniqueNames.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <set>

using Quarn::DBError;
using Quarn::DBField;
using Quarn::KTSerialKey;

namespace {

/// The suffix of a clone's name beside its original.
constexpr int32_t kCloneSuffix = 459;
/// A field option: the container's data is still to be brought into the file.
constexpr uint32_t kTransferPending = DBField::kOptionTransferPending;
/// The progress window of bringing container data into a copy.
constexpr int32_t kTransferTask = 14115;
/// Room asked for beyond the containers brought into a self-contained copy.
constexpr int64_t kTransferReserve = 100LL * 1024 * 1024;

SaveCopyFollowUp sFollowUp;

/// A name beside the file that no file has yet, so that accepting the
/// suggestion never asks to replace anything.
Quarn::UniversalPath SuggestedCopyPath(const Quarn::UniversalPath& base, int32_t kind) {
    Quarn::UniversalPath suggestion = base;
    MakeDupFileNameWithSuffix(suggestion, kDupSuffixGroup, kind == kCopyClone ? kCloneSuffix : kCopySuffix);
    return suggestion;
}

/// The dialog's title (group 329).
constexpr int32_t kSaveCopyTitle = 460;
constexpr UINT kKindPicked = 1;

/// Asks for the copy's path and kind in the dialog, proposing a name beside
/// the original. False on a cancel.
bool AskCopyPathAndKind(const Quarn::UniversalPath& original, Quarn::UniversalPath& chosen, int32_t& kind) {
    SaveCopyMemory& memory = GetSaveCopyMemory();
    memory.copyBasePath = original.WithExtension(Quarn::KTEngine::GetDefaultExtension().substr(1));
    const Quarn::UniversalPath suggestion = SuggestedCopyPath(memory.copyBasePath, kind);
    memory.lastProposedName = suggestion.GetName();
    memory.lastCopyKind = kind;
    Quarn::UniversalPath folder = suggestion.GetParent();
    CSaveACopyDlg dialog(XGetResString(329, kSaveCopyTitle), suggestion.GetName(), folder);
    if (dialog.DoModal() != IDOK || folder.IsEmpty()) return false;
    chosen = folder;
    kind = dialog.GetKind();
    return true;
}

/// The copy must not carry the tag of a host that serves the original: it is
/// taken off the copy, never off the open file, so that no crash can leave the
/// original without it.
DBError ClearHostedTag(Quarn::KTFile& copy) {
    Quarn::KTPosition root = copy.GetRootPosition();
    const DBError error = root.Delete(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KHostedTag));
    return error == DBError::kDataMissing ? DBError() : error;
}

/// A clone keeps every definition and no record: the records and the indexes
/// of their values go, in one transaction.
DBError EmptyOfRecords(Quarn::KTFile& copy) {
    if (DBError error = ClearHostedTag(copy); error.IsError()) return error;
    if (DBError error = copy.BeginTransaction(); error.IsError()) return error;
    Quarn::KTPosition root = copy.GetRootPosition();
    for (const Quarn::KTAbstractKey* key :
         std::initializer_list<const Quarn::KTAbstractKey*>{&Quarn::KRecords, &Quarn::KFieldIndexes}) {
        const DBError error = root.Delete(*key);
        if (error.IsError() && error != DBError::kDataMissing) {
            (void)copy.AbortTransaction();
            return error;
        }
    }
    return copy.CommitTransaction();
}

/// An engine failure names the copy, so that the alert says which file.
DBError NamingCopy(DBError error, const Quarn::UniversalPath& destination) {
    const int32_t code = error.GetError();
    if (code == 0 || code == kNotEnoughRoomForCopy || code == DBError::kUserCancel || error.GetFileName().length())
        return error;
    error.AttachFileName(destination.GetName());
    return error;
}

/// The bytes of the containers the file's records keep outside it.
DBError GatherOutsideSize(Quarn::DBFile& file, int64_t& total) {
    total = 0;
    std::set<std::filesystem::path> named;
    if (DBError error = Quarn::DBContainerStorage::NamedFiles(file, named); error.IsError()) return error;
    for (const std::filesystem::path& path : named) {
        std::error_code failed;
        const uintmax_t size = std::filesystem::file_size(path, failed);
        if (!failed) total += int64_t(size);
    }
    return {};
}

/// A copy's records name their containers kept outside as the original's do,
/// relative to the copy's folder: the files go there too.
DBError CopyOutsideFiles(Quarn::DBFile& file, const Quarn::UniversalPath& destination) {
    const DBError error = Quarn::DBContainerStorage::CopyNamedFiles(
        file, std::filesystem::path(destination.GetPlatformFormat()).parent_path());
    // A copy whose containers cannot be read beside it is no copy.
    if (error.IsError()) Quarn::KTFile::Remove(destination);
    return error;
}

DBError SelfContainedCopy(Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& destination) {
    Quarn::DBFile& file = *fileUser.GetMainFile();
    const Quarn::unistring name = destination.GetName();
    Quarn::Task task(kTransferTask, &name);
    int64_t outside = 0;
    if (DBError error = GatherOutsideSize(file, outside); error.IsError()) return error;
    // The containers come into the copy: room for them, and some to spare.
    if (outside > 0) outside += kTransferReserve;
    if (DBError error = CheckFreeSpaceForCopy(fileUser, destination, outside); error.IsError()) return error;
    if (DBError error = file.SaveCopy(destination, ClearHostedTag); error.IsError()) return error;
    Quarn::DBSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> copy;
    // The copy opens as the file does on its own; when it asks for an account,
    // it has the file's accounts, so the login that opened the file opens it.
    session.OpenFileUser(error, copy, destination, nullptr, Quarn::DBAuthenticationInfo(), 0);
    if (error.IsError() && !copy)
        session.OpenFileUser(error, copy, destination, nullptr, fileUser.GetAuthenticationInfo(), 0);
    if (!error.IsError()) {
        error = MarkContainerFieldsEmbedded(*copy);
        // The copy's references are read where the original lies; its files
        // are the original's and stay.
        uint64_t missing = 0;
        if (!error.IsError())
            error = Quarn::DBContainerStorage::MovePending(
                *copy, Quarn::DBContainerStorage::FileFolder(file),
                [&task](uint64_t done, uint64_t total) {
                    task.SetRange(0, int64_t(total));
                    task.SetCurrent(int64_t(done));
                    return task.Continue();
                },
                missing);
        DBError closed;
        session.CloseFileUser(closed, copy.get());
        if (!error.IsError()) error = closed;
    }
    // A copy that could not be made self-contained is no copy of that kind.
    if (error.IsError()) Quarn::KTFile::Remove(destination);
    return error;
}

} // namespace

CSaveACopyDlg::CSaveACopyDlg(const Quarn::unistring& title, const Quarn::unistring& proposedName,
                             Quarn::UniversalPath& folder)
    : XFileDialog(Mode::kSave, title, proposedName, 1, kDatabaseFilterList, kSaveCopyDialog, &mOwnReply),
      mFolder(folder), mFirstProposal(proposedName) {
    SetStartLocation(folder);
}

int CSaveACopyDlg::DoModal() {
    const int result = XFileDialog::DoModal();
    mFolder = result == IDOK && mOwnReply.good ? mOwnReply.path : Quarn::UniversalPath();
    return result;
}

BOOL CSaveACopyDlg::PreSetTemplate(UINT& templateId, uint32_t& /*openFlags*/) {
    templateId = kChildTemplate;
    return TRUE;
}

BOOL CSaveACopyDlg::OnInitDialog() {
    const BOOL result = XFileDialog::OnInitDialog();
    for (uint32_t text = kFirstKindText; text < kFirstKindText + 4; ++text)
        AddItemRow(kSaveCopyKindList, XLoadString(text));
    const int32_t kind = GetSaveCopyMemory().lastCopyKind;
    SetItemSelection(kSaveCopyKindList, kind);
    mKindPosition = kind + 1;
    OnKindChanged();
    UpdateData(FALSE);
    return result;
}

void CSaveACopyDlg::DoDataExchange(CDataExchange* pDX) {
    SaveCopyMemory& memory = GetSaveCopyMemory();
    if (!pDX->m_bSaveAndValidate) {
        CheckDlgButton(kSaveCopyOpenBox, memory.openAfterwards ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kSaveCopyMailBox, memory.mailAfterwards ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    memory.openAfterwards = IsDlgButtonChecked(kSaveCopyOpenBox) == BST_CHECKED;
    memory.mailAfterwards = IsDlgButtonChecked(kSaveCopyMailBox) == BST_CHECKED;
}

BOOL CSaveACopyDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kSaveCopyKindList && HIWORD(wParam) == kKindPicked) {
        OnKindChanged();
        return TRUE;
    }
    return XFileDialog::OnCommand(wParam, lParam);
}

void CSaveACopyDlg::OnKindChanged() {
    SaveCopyMemory& memory = GetSaveCopyMemory();
    const int32_t previous = mKindPosition - 1;
    const int selected = GetItemSelection(kSaveCopyKindList);
    // A position outside the list reads as its first kind, as the list does.
    const int32_t kind = selected >= kCopyAsIs && selected <= kCopySelfContained ? selected : kCopyAsIs;
    mKindPosition = kind + 1;
    memory.lastCopyKind = kind;
    Quarn::unistring name = GetDlgItemText(kFileNameItem);
    if (RenameCopyProposal(previous, kind, name, memory)) SetDlgItemText(kFileNameItem, name);
}

Quarn::UniversalPath CSaveACopyDlg::AdjustChosenPath(const Quarn::UniversalPath& path) {
    const SaveCopyMemory& memory = GetSaveCopyMemory();
    if (path.GetName() == mFirstProposal && memory.lastProposedName != mFirstProposal &&
        path.GetParent() == memory.copyBasePath.GetParent())
        return path.GetParent().Append(memory.lastProposedName);
    return path;
}

SaveCopyMemory& GetSaveCopyMemory() {
    static SaveCopyMemory memory;
    return memory;
}

bool RenameCopyProposal(int32_t previous, int32_t kind, Quarn::unistring& name, SaveCopyMemory& memory) {
    const bool ontoClone = previous != kCopyClone && kind == kCopyClone;
    const bool offClone = previous == kCopyClone && kind != kCopyClone;
    // A name the user typed is the user's.
    if ((!ontoClone && !offClone) || name != memory.lastProposedName || memory.copyBasePath.IsEmpty()) return false;
    const Quarn::UniversalPath renamed = SuggestedCopyPath(memory.copyBasePath, kind);
    memory.lastProposedName = renamed.GetName();
    name = memory.lastProposedName;
    return true;
}

void SetSaveCopyFollowUp(SaveCopyFollowUp followUp) {
    sFollowUp = std::move(followUp);
}

DBError SaveCopyOfFile(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& path, int32_t& kind, uint32_t flags) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file || kind < kCopyAsIs || kind > kCopySelfContained) return DBError(DBError::kInvalidRequest);
    // The copy takes the records the file's windows are still editing.
    if (flags & kSaveCopyPerform) {
        if (auto* own = dynamic_cast<Quarn::OVFileUser*>(&fileUser)) {
            if (DBError error = own->CommitAllWindows(true); error.IsError()) return error;
        }
    }
    SaveCopyMemory& memory = GetSaveCopyMemory();
    memory.lastCopyKind = kind;
    bool openAfterwards = (flags & kSaveCopyOpenAfterwards) != 0;
    bool mailAfterwards = (flags & kSaveCopyMailAfterwards) != 0;
    if (flags & kSaveCopyAsk) {
        Quarn::UniversalPath chosen;
        int32_t chosenKind = kind;
        if (!AskCopyPathAndKind(path, chosen, chosenKind)) return DBError(DBError::kUserCancel);
        path = chosen;
        kind = chosenKind;
        memory.lastCopyKind = kind;
        openAfterwards = memory.openAfterwards;
        mailAfterwards = memory.mailAfterwards;
    }
    if (!(flags & kSaveCopyPerform)) return {};
    std::error_code failed;
    if (std::filesystem::equivalent(file->GetPath().GetPlatformFormat(), path.GetPlatformFormat(), failed)) {
        DBError error(DBError::kFileExists);
        error.AttachFileName(path.GetName());
        return error;
    }
    DBError error;
    switch (kind) {
    case kCopyAsIs:
        error = CheckFreeSpaceForCopy(fileUser, path, 0);
        if (!error.IsError()) error = file->SaveCopy(path, ClearHostedTag);
        if (!error.IsError()) error = CopyOutsideFiles(*file, path);
        break;
    case kCopyCompacted:
        error = CheckFreeSpaceForCopy(fileUser, path, 0);
        if (!error.IsError()) error = file->SaveCompactedCopy(path, ClearHostedTag);
        if (!error.IsError()) error = CopyOutsideFiles(*file, path);
        break;
    case kCopyClone:
        // Without records a clone is small: no room is asked for.
        error = file->SaveCompactedCopy(path, EmptyOfRecords);
        break;
    default:
        error = SelfContainedCopy(fileUser, path);
        break;
    }
    error = NamingCopy(error, path);
    if (error.IsError()) return error;
    // The copy is written; a mail that could not go or a copy that would not
    // open is said, a mail the user cancelled in the mail client is not.
    if (mailAfterwards && sFollowUp.mail) {
        const DBError mailed = sFollowUp.mail(path);
        if (mailed.IsError() && mailed != DBError::kUserCancel) error = mailed;
    }
    if (openAfterwards && sFollowUp.open && !error.IsError()) error = sFollowUp.open(path);
    return error;
}

DBError CheckFreeSpace(uint64_t available, uint64_t needed, bool errorsCaptured) {
    if (available >= needed) return {};
    if (errorsCaptured) return DBError(kNotEnoughRoomForCopy);
    return ShowCodeAlert(Quarn::Error(kNotEnoughRoomForCopy)) == 1 ? DBError() : DBError(DBError::kUserCancel);
}

DBError CheckFreeSpaceForCopy(Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& destination, int64_t extra) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(file->GetPath().GetPlatformFormat(), failed);
    if (failed) return DBError(DBError::kFileIOError);
    std::string folder = destination.GetParent().GetPlatformFormat();
    struct statvfs volume {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &volume) != 0) {
        // No volume to ask: the copy cannot be written there either.
        DBError error(DBError::kFileIOError);
        error.AttachFileName(destination.GetName());
        return error;
    }
    const uint64_t available = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    // A script that captures its errors is never stopped by a question.
    auto* session = dynamic_cast<Quarn::OVSession*>(&fileUser.GetSession());
    Quarn::ScriptRuntimeBase* runtime = session ? session->GetScriptRuntime() : nullptr;
    const bool captured = runtime && runtime->IsScriptRunning() && runtime->CaptureErrors();
    return CheckFreeSpace(available, static_cast<uint64_t>(size) + static_cast<uint64_t>(extra > 0 ? extra : 0),
                          captured);
}

DBError MarkContainerFieldsEmbedded(Quarn::DBFileUser& fileUser) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    std::vector<std::pair<Quarn::DBFieldCatalog*, KTSerialKey<9>>> external;
    for (const KTSerialKey<9>& table : fileUser.GetTableCatalog().GetOrder(Quarn::KList)) {
        Quarn::DBFieldCatalog* fields = fileUser.GetFieldCatalog(table);
        if (!fields) continue;
        for (const KTSerialKey<9>& key : fields->GetOrder(Quarn::KList)) {
            const DBField field(*fields, key);
            if (field.GetDataType() == DBField::kDataContainer &&
                field.HasAnyOfOptions(DBField::kOptionStoredExternally))
                external.emplace_back(fields, key);
        }
    }
    if (external.empty()) return {};
    Quarn::DBSchema schema(*file);
    if (DBError error = schema.Begin(); error.IsError()) return error;
    for (const auto& [fields, key] : external) {
        DBField field(*fields, key);
        DBError error = field.Open();
        if (!error.IsError())
            error = field.SetOptions((field.GetOptions() & ~uint32_t{DBField::kOptionStoredExternally}) |
                                     kTransferPending);
        if (!error.IsError()) error = field.Commit();
        if (error.IsError()) {
            field.Abort();
            (void)schema.Abort();
            return error;
        }
    }
    return schema.Commit();
}
