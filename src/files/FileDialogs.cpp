/*
 * Runs the program's open and save choosers and turns what the user did into paths, a file type
 * and a true or false answer. ChooseFilesToOpen reads the mode bits to pick the dialog, its title
 * and its filter list, then works out the type from the filter entry left in typeIndex;
 * ChooseFileToOpen wraps it for a single path. The save functions run a put dialog, except
 * AskSavePathByTemplate, which asks the desktop's chooser first and falls back to the scripted
 * user.
 */
#include "files/FileDialogs.h"

#include "files/remote/CNetSelectDlog.h"

#include "basekit/File.h"
#include "dbcore/DBResource.h"
#include "files/ImportFileTypes.h"
#include "files/OpenDialogs.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVTranslationData.h"
#include "platkit/XResource.h"
#include "win/WinDisplay.h"

int sSaveACopyKindIndex = 0;

bool IsFileDialogOpen() {
    return XFileDialog::IsXFileDialogUp();
}

namespace {

using Quarn::OVTranslationData;

// The mode bits of the chooser.
constexpr uint32_t kOpenOrCreate = 0x0001;
// Tested before the other mode bits, so with it set the remote chooser is asked and no local
// dialog opens.
constexpr uint32_t kRemoteHost = 0x0008;
constexpr uint32_t kImportSource = 0x0010;
constexpr uint32_t kDatabaseList4 = 0x0080;
// Where both list bits are set this one wins over kImportList158; with neither, an import uses
// list 31.
constexpr uint32_t kImportList36 = 0x0400;
constexpr uint32_t kImportList158 = 0x0800;
constexpr uint32_t kPlainDialog = 0x1000;
constexpr uint32_t kDamagedFile = 0x2000;
constexpr uint32_t kShowNothing = 0x4000;
// The kinds of file the open reads (database files, and those it makes one from).
constexpr uint32_t kOpenableFilterList = 5;

constexpr int kOpenOrCreateTitle = 1155;
constexpr int kOpenTitle = 1156;
constexpr int kDamagedTitle = 1157;

// Sources picked in the filter list that have no file path to choose. Such a type is replaced when
// it comes in, but accepted as an answer when the user picks it in the dialog.
bool IsNonFileSource(Quarn::QuadChar type) {
    return type == OVTranslationData::FTODBC || type == OVTranslationData::FTBatchFile ||
           type == OVTranslationData::FTXML;
}

} // namespace

bool ChooseFilesToOpen(std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar& fileType, bool& isNewFile,
                       uint32_t flags, int promptId, const Quarn::unistring& promptParam, bool allowMultiple,
                       bool* optionTarget, bool useReply) {
    // The start location is copied out before the clear, which keeps it from passing for a chosen
    // file after a cancel.
    Quarn::UniversalPath location = paths.empty() ? Quarn::UniversalPath() : paths.front();
    paths.clear();
    isNewFile = false;
    bool newFileChosen = false;

    if (IsNonFileSource(fileType)) fileType = OVTranslationData::FTAllAvailable;
    if (!(flags & kImportSource)) fileType = OVTranslationData::FTOVPro;
    // Taken after the type is settled above, since an import dialog starts at this filter entry.
    int16_t typeIndex = TranslationTypeToIndex(fileType);

    if (flags & kRemoteHost) {
        fileType = OVTranslationData::FTOVPro;
        Quarn::UniversalPath chosen;
        if (!ChooseRemoteFile(chosen)) return false;
        paths.push_back(chosen);
        return true;
    }
    if (flags & kShowNothing) return false;

    uint32_t kind = kOpenFileDialog;
    int titleId = kOpenTitle;
    // The first bit that matches decides: open-or-create, then plain, then damaged. A plain dialog
    // keeps the ordinary open title.
    if (flags & kOpenOrCreate) {
        kind = kOpenOrCreateDialog;
        titleId = kOpenOrCreateTitle;
    } else if (flags & kPlainDialog) {
        kind = kPlainOpenDialog;
    } else if (flags & kDamagedFile) {
        kind = kDamagedFileDialog;
        titleId = kDamagedTitle;
    }
    const Quarn::unistring title = XGetResString(329, titleId);
    Quarn::unistring prompt;
    // Prompt id 0 means no prompt, and promptParam is then unused.
    if (promptId != 0) {
        prompt = Quarn::DBResource::GetResourceString(329, promptId);
        Quarn::DBResource::SetParamText(prompt, promptParam, 0);
    }

    OpenDialogOptions options{flags, 0, optionTarget};
    XNSFReply reply;
    int result = 0;
    const uint32_t databaseList = (flags & kDatabaseList4) ? 4 : 3;
    // An import uses its own filter lists and starts at the entry of the caller's type; the other
    // dialogs start at entry 1. In each case typeIndex is also passed by address, and the code
    // below reads it again after the dialog closes.
    if (flags & kImportSource) {
        const uint32_t list = (flags & kImportList36) ? 36 : (flags & kImportList158) ? 158 : 31;
        COpenMgrGetDlg dialog(title, typeIndex, list, kind, &reply, prompt, &typeIndex, &location, &options);
        dialog.SetStartLocation(location);
        if (allowMultiple) dialog.AllowMultipleSelections(paths);
        result = dialog.DoModal();
    } else if (kind == kDamagedFileDialog) {
        CSelectDamagedDlg dialog(title, 1, databaseList, kind, &reply, prompt, &typeIndex, &location, &options);
        dialog.SetStartLocation(location);
        result = dialog.DoModal();
    } else {
        // Where every file may be offered, each kind the open reads is offered.
        const uint32_t openList = (flags & kDatabaseList4) ? kOpenableFilterList : databaseList;
        COpenMgrGetDlg dialog(title, 1, openList, kind, &reply, prompt, &typeIndex, &location, &options);
        dialog.SetStartLocation(location);
        if (allowMultiple) dialog.AllowMultipleSelections(paths);
        result = dialog.DoModal();
    }

    bool chosen = false;
    // With useReply false even an accepted file goes to the other branch, where only a non-file
    // source or a hosted location counts as an answer.
    if (useReply && result == 1 && reply.good) {
        location = reply.path;
        // With several selections the dialog was handed `paths` to fill itself, so adding the
        // reply here would list a file twice.
        if (!allowMultiple) paths.push_back(reply.path);
        // Only the open-or-create dialog may name a file that does not exist; the caller learns
        // through isNewFile that it has to be made.
        if (kind == kOpenOrCreateDialog && !Quarn::File::Exists(reply.path)) newFileChosen = true;
        chosen = true;
    } else {
        const Quarn::QuadChar chosenType = TranslationTypeFromIndex(typeIndex);
        // One empty path is returned rather than none, because ChooseFileToOpen takes an empty
        // vector for a cancel.
        if (IsNonFileSource(chosenType)) {
            // The user picked a source that is not a file; the dialog closed itself.
            paths.assign(1, Quarn::UniversalPath());
            fileType = chosenType;
            isNewFile = false;
            return true;
        }
        if (location.IsHosted()) {
            fileType = OVTranslationData::FTOVPro;
            paths.push_back(location);
            return true;
        }
        // Files a dialog of several selections put in `paths` stay there, but
        // without its reply they do not count.
        return false;
    }

    // For an import, entry 1 gives FTAllAvailable, entry 2 gives FTOVPro, and an entry such as 5
    // is looked up by its index. Without kImportSource the result is FTOVPro whatever the entry.
    if (typeIndex == 2 || !(flags & kImportSource))
        fileType = OVTranslationData::FTOVPro;
    else if (typeIndex < 2)
        fileType = OVTranslationData::FTAllAvailable;
    else
        fileType = TranslationTypeFromIndex(typeIndex);
    isNewFile = newFileChosen;
    return chosen;
}

bool ChooseFileToOpen(Quarn::UniversalPath& path, Quarn::QuadChar& fileType, bool& isNewFile, uint32_t flags,
                      int promptId, const Quarn::unistring& promptParam, bool* optionTarget) {
    // The caller's path goes in as the start location and is overwritten only on success; fileType
    // and isNewFile may change even when this returns false.
    std::vector<Quarn::UniversalPath> paths{path};
    if (!ChooseFilesToOpen(paths, fileType, isNewFile, flags, promptId, promptParam, false, optionTarget, true) ||
        paths.empty())
        return false;
    path = paths.front();
    return true;
}

bool AskSaveFilePath(Quarn::UniversalPath& path, const Quarn::unistring& proposedName, int promptId,
                     const Quarn::unistring& promptParam) {
    Quarn::unistring prompt = XGetResString(329, promptId);
    // With an empty parameter the prompt text is used just as it was loaded.
    if (!promptParam.empty()) Quarn::DBResource::SetParamText(prompt, promptParam, 0);
    COpenMgrPutDlg dialog(proposedName, prompt, path);
    if (dialog.DoModal() != 1 || !dialog.GetReply().good) return false;
    path = dialog.GetReply().path;
    return true;
}

bool AskSaveFilePath(Quarn::UniversalPath& path, const Quarn::unistring& proposedName, int promptId,
                     uint32_t filterListId, int16_t& typeIndex) {
    COpenMgrPutDlg dialog(proposedName, XGetResString(329, promptId), path, filterListId, typeIndex);
    if (dialog.DoModal() != 1 || !dialog.GetReply().good) return false;
    path = dialog.GetReply().path;
    // The entry is read back only after an accepted reply, along with the path.
    typeIndex = static_cast<int16_t>(dialog.GetFileTypeIndex());
    return true;
}

bool AskSavePathByTemplate(int dialogId, const std::u16string& title, const Quarn::UniversalPath& suggestion,
                           Quarn::UniversalPath& chosen) {
    const Testing::Shown shown{Testing::ShownKind::kSaveFile, dialogId, {}, suggestion.GetName()};
    // On the desktop a person picks the path in the desktop's chooser.
    Testing::Answer answer = Testing::Answer::Button(IDCANCEL);
    std::string path = suggestion.GetPlatformFormat();
    // Above zero a path was picked and is now in `path`; zero leaves the answer at cancel; below
    // zero the desktop gave no answer, and the scripted user is asked unless EndsUnseenOnDesktop
    // ends the question as a cancel.
    const int onDesktop = Win::ChooseSavePath(title, path);
    if (onDesktop > 0)
        answer = Testing::Answer::Path(path);
    else if (onDesktop < 0)
        answer = Win::EndsUnseenOnDesktop(shown)
                     ? Testing::Answer::Button(IDCANCEL)
                     : Testing::ScriptedUser::Take(shown, Testing::Answer::Path(suggestion.GetPlatformFormat()));
    // An accepted answer with an empty path counts as a cancel, and `chosen` keeps its old value.
    if (answer.button != 1 || answer.path.empty()) return false;
    chosen = Quarn::UniversalPath::FromPlatform(answer.path);
    return true;
}
