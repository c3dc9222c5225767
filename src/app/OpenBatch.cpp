/*
 * Opens many files as one batch, with one level of lists on the application object for each
 * running batch. BeginOpenBatch pushes a level, the adding functions sort paths into it, and
 * EndOpenBatch converts the older files, opens the results with the current ones and drops the
 * level. Files of foreign kinds never enter the lists; they are opened while being added. Errors
 * met on the way go through HandleBatchFileError, whose count of remaining files decides between a
 * plain report and a question whether to go on. Adding needs a running level, so BeginOpenBatch
 * must come first and EndOpenBatch must match it.
 */
#include "app/OpenBatch.h"

#include "app/COVProApp.h"
#include "app/FileKeys.h"
#include "app/ForeignFiles.h"
#include "app/KioskMode.h"
#include "basekit/Directory.h"
#include "basekit/File.h"
#include "basekit/Task.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/FileConversion.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

namespace {

constexpr int32_t kCancel = 1;
constexpr int32_t kRefusedType = 817;
constexpr int32_t kNoFileError = 711;
constexpr int32_t kAskGoOnAfterCancel = 4551;
constexpr int32_t kAskGoOnAfterError = 4552;
constexpr int32_t kSingleOpenTask = 304;
constexpr int32_t kBatchOpenTask = 2302;

OpenBatchStacks& Stacks() {
    return COVProApp::GetApp()->GetOpenBatches();
}

// The innermost running batch, or null when none runs. The pointer survives a nested
// BeginOpenBatch because a deque keeps references to its elements when one is added at the end; a
// vector would not.
OpenBatchStacks::Level* TopLevel() {
    OpenBatchStacks& stacks = Stacks();
    return stacks.levels.empty() ? nullptr : &stacks.levels.back();
}

// A fileError of 0 attaches nothing, so the error then carries just its code and the file's name.
Quarn::DBError FileError(int32_t code, const Quarn::UniversalPath& path, int32_t fileError = 0) {
    Quarn::DBError error(code);
    error.AttachFileName(path.GetName());
    if (fileError) error.AttachFileError(fileError);
    return error;
}

// The format version of a local database file, read raw. A version that is not
// two bytes marks a damaged file (`unreadable`), reported as the damage it is.
Quarn::DBError ReadFormatVersion(const Quarn::UniversalPath& path, uint16_t& version, bool& unreadable) {
    unreadable = false;
    Quarn::KTFile file;
    // Only read: an older file stays as it was until it is converted.
    Quarn::DBError error = file.Open(path, true, true);
    if (error.IsError()) return error;
    Quarn::KTPosition root = file.GetRootPosition();
    const Quarn::KTKey<4> key = Quarn::KTAbstractKey::Concat<4>(Quarn::KStatus, Quarn::KVersion);
    // A tree without the node is of the current format.
    version = Quarn::KTFile::kCurrentFileVersion;
    // A missing node keeps the current version set above; damage is reported when the node exists
    // but its value can't be read as two bytes. A failed Open has returned by now with unreadable
    // still false.
    unreadable = root.NodeExists(key) && !root.GetSwapped(key, version);
    file.Close();
    return unreadable ? FileError(Quarn::DBError::kFileDamaged, path) : Quarn::DBError();
}

} // namespace

void BeginOpenBatch() {
    Stacks().levels.emplace_back();
    EnableFileKeyCache(true);
    PushCursor(kWaitCursor);
}

bool AddFileToOpenBatch(const Quarn::UniversalPath& path, Quarn::QuadChar fileType, int remaining,
                        const Quarn::unistring& account, const Quarn::unistring& password) {
    // Without a running batch there is no list to file into, and false ends the caller's loop.
    OpenBatchStacks::Level* level = TopLevel();
    if (!level) return false;
    if (Quarn::Directory::IsFolder(path)) return OpenFolderInBatch(path, remaining);
    if (fileType == Quarn::OVTranslationData::FTNone || fileType == Quarn::OVTranslationData::FTAllAvailable)
        fileType = Quarn::OVTranslationManager::GuessFileType(path, fileType, true);
    // The open dialog offers every file as a database; one whose name says it
    // is comma or tab text, or a workbook, is read as what it is.
    else if (fileType == Quarn::OVTranslationData::FTOVPro && path.IsLocal())
        fileType = Quarn::OVTranslationManager::GuessFileType(path, fileType, true);

    Quarn::DBError error;
    bool result = true;
    if (fileType == Quarn::OVTranslationData::FTOVPro) {
        const OpenRequest request{path, fileType, account, password};
        // A hosted file is listed without reading its version, since the raw read is for local
        // files.
        if (path.IsHosted()) {
            level->openList.push_back(request);
            return true;
        }
        uint16_t version = 0;
        bool unreadable = false;
        error = ReadFormatVersion(path, version, unreadable);
        if (error.IsError()) {
            const int32_t code = error.GetError();
            // These codes reach the user unchanged. Any other becomes 802 with the file's name,
            // and the original code travels along as the attached file error.
            if (code != kCancel && code != 805 && code != 806 && code != 807 && code != 816)
                error = FileError(802, path, code);
            SetAlertParams(path.GetName());
            result = !unreadable;
        } else if (version >= Quarn::KTFile::kCurrentFileVersion) {
            level->openList.push_back(request);
        } else {
            // The choice is settled here only when more files follow. A lone older file, with
            // remaining 0, goes straight to the conversion list, and ConvertFile then works
            // without a preset folder.
            if (!level->choice && remaining >= 1) {
                if (!GetBatchConversionChoice(path)) {
                    // Giving up the choice empties both lists, so EndOpenBatch finds nothing to
                    // work, and the cancelled mark keeps later file errors in this level from
                    // being reported below.
                    level->conversionList.clear();
                    level->openList.clear();
                    level->cancelled = true;
                    return false;
                }
                if (level->choice->value().createNoNewFiles) return false;
            } else if (level->choice && level->choice->has_value() &&
                       level->choice->value().createNoNewFiles) {
                // With no new files wanted, the older file is skipped without an error and adding
                // goes on.
                return result;
            }
            level->conversionList.push_back(request);
        }
    } else if (!(fileType == Quarn::OVTranslationData::FTNone)) {
        // A file of another kind becomes a new database file made from it.
        error = OpenForeignFileAsDatabase(path, fileType, nullptr, false);
        // The refusal is rebuilt so that it carries the file's name.
        if (error.GetError() == kRefusedType) error = FileError(kRefusedType, path);
        return HandleBatchFileError(error, remaining, path);
    }

    if (error.IsError() && !level->cancelled) {
        result = HandleBatchFileError(error, remaining, path);
        if (result && error.GetError() == kCancel) error.Clear();
    }
    return result;
}

bool AddOutsidePathToOpenBatch(const Quarn::UniversalPath& path, int remaining) {
    // Only local paths are looked up on disk; a hosted path is passed on as it is.
    if (path.IsHosted() || Quarn::File::Exists(path))
        return AddFileToOpenBatch(path, Quarn::OVTranslationData::FTNone, remaining, {}, {});
    const Quarn::DBError error = FileError(802, path, Quarn::File::kFileNotFound);
    SetAlertParams(path.GetName());
    return HandleBatchFileError(error, remaining, path);
}

bool OpenFolderInBatch(const Quarn::UniversalPath& folder, int remaining) {
    if (!Quarn::Directory::IsFolder(folder)) return false;
    // The files are collected before any is added, because adding can create new database files
    // while the folder would still be being walked.
    std::vector<Quarn::UniversalPath> files;
    Quarn::Directory::ForEachFile(folder,
                                  [&files](const Quarn::UniversalPath& file) { files.push_back(file); });
    for (size_t i = 0; i < files.size(); ++i) {
        // Counts the files left in this folder plus those the caller still has: with three files
        // and remaining 2, the calls get 4, 3 and 2.
        const int more = static_cast<int>(files.size() - i - 1);
        if (!AddFileToOpenBatch(files[i], Quarn::OVTranslationData::FTNone, remaining + more, {}, {}))
            return false;
    }
    return true;
}

const BatchConversionChoice* GetBatchConversionChoice(const Quarn::UniversalPath& path) {
    OpenBatchStacks::Level* level = TopLevel();
    if (!level) return nullptr;
    // The choice is made once per level, so the first path to arrive sets the folder for the whole
    // batch. The returned pointer points into the level and is good only until EndOpenBatch
    // removes it.
    if (level->choice) return level->choice->has_value() ? &level->choice->value() : nullptr;
    // The batch open dialog asks where new files go; until it exists, they go
    // beside the files they are made from.
    level->choice = BatchConversionChoice{false, path.GetParent()};
    return &level->choice->value();
}

bool IsBatchConversionChosen() {
    const OpenBatchStacks::Level* level = TopLevel();
    return level && level->choice && level->choice->has_value();
}

bool HandleBatchFileError(const Quarn::DBError& error, int remaining, const Quarn::UniversalPath& path) {
    const int32_t code = error.GetError();
    // A cancelled file is no reason to drop the others unasked, so the user decides while files
    // remain.
    if (code == kCancel && remaining > 0) {
        SetAlertParams(path.GetName());
        return ShowCodeAlert(kAskGoOnAfterCancel) == 1;
    }
    if (code == 0 || remaining < 1) {
        // For the last file there is nothing to go on with, so the error is reported without a
        // question. Code 711 stays silent here once a conversion choice exists, and always while
        // files remain.
        if (code != 0 && !(code == kNoFileError && IsBatchConversionChosen())) ReportError(error);
        return true;
    }
    if (code == kNoFileError) return true;
    ReportError(error);
    SetAlertParams({}, path.GetName());
    return ShowCodeAlert(kAskGoOnAfterError) == 1;
}

Quarn::DBError ConvertFile(Quarn::DBError& error, const Quarn::UniversalPath& oldPath,
                           Quarn::UniversalPath& newPath, bool withOption) {
    error = Quarn::DBError();
    const OpenBatchStacks::Level* level = TopLevel();
    // Copied rather than referenced; it is empty when no batch runs or no choice was made.
    const Quarn::UniversalPath folder = level && level->choice && level->choice->has_value()
                                            ? level->choice->value().folder
                                            : Quarn::UniversalPath();
    // The old file may be given another name in the conversion dialog first;
    // a script step performed without dialogs asks nothing.
    ScriptRuntime* runtime = GetScriptRuntime();
    const Quarn::ScriptStep* step = runtime && runtime->IsRunning() ? runtime->GetCurrentStep() : nullptr;
    const bool withoutDialogs = step && step->HasFlag(Quarn::ScriptStep::kNoDialog);
    Quarn::UniversalPath source = oldPath;
    if (!AskConvertedFileName(source, newPath, folder.IsEmpty() ? nullptr : &folder, withoutDialogs)) {
        error = Quarn::DBError(kCancel);
        return error;
    }
    const Quarn::UniversalPath log =
        newPath.GetParent().Append(Quarn::DBResource::GetResourceString(129, 919));
    OVFileConverter converter(source, newPath, log, withOption ? 0x20000 : 0, folder);
    const int32_t result = converter.Run().GetError();
    // The converter's 1 becomes 817 so that it isn't taken for the user's cancel, which also has
    // code 1 and comes from the name dialog above.
    switch (result) {
    case 0:
        break;
    case 1:
        error = Quarn::DBError(kRefusedType);
        break;
    case 806:
    case 807:
        // Names the source as the dialog left it, which may differ from oldPath.
        error = FileError(result, source);
        break;
    case 805:
        error = Quarn::DBError(2000);
        break;
    default:
        error = Quarn::DBError(result);
    }
    return error;
}

void EndOpenBatch(bool* opened) {
    OpenBatchStacks& stacks = Stacks();
    if (stacks.levels.empty()) return;
    // The opens below show alerts and pump messages: a batch may begin and end
    // meanwhile, and so this level is reached by reference (levels never move)
    // and each request is copied before it is worked.
    OpenBatchStacks::Level& level = stacks.levels.back();
    // Files still to be finished. A failed conversion lowers it, while a successful one leaves it
    // alone because that file must still be opened: of two conversions and one open, a first
    // failure leaves 2, so the user is asked whether to go on.
    int n = static_cast<int>(level.conversionList.size() + level.openList.size());
    {
        Quarn::Task task(n < 2 ? kSingleOpenTask : kBatchOpenTask, nullptr, true);
        task.SetRange(0, n);
        bool stop = false;
        for (size_t i = 0; i < level.conversionList.size(); ++i) {
            const OpenRequest request = level.conversionList[i];
            Quarn::DBError error;
            Quarn::UniversalPath newPath;
            ConvertFile(error, request.path, newPath, false);
            if (!error.IsError())
                level.openList.push_back({newPath, request.fileType, request.account, request.password});
            else
                --n;
            // Called before the task is checked, so a failure is reported even when the task no
            // longer continues.
            const bool goOn = HandleBatchFileError(error, n, request.path);
            if (!task.Continue() || !goOn) {
                // Stopping here also skips the open loop, including files already converted.
                stop = true;
                break;
            }
        }
        // The size is read on each pass and the list is indexed, so converted files appended above
        // are opened after those listed directly.
        for (size_t i = 0; !stop && i < level.openList.size() && !IsShuttingDown(); ++i) {
            const OpenRequest request = level.openList[i];
            Quarn::DBError error;
            Quarn::OVWindowModel* window = COVProApp::GetApp()->OpenDatabaseFile(
                request.path, error, request.account, request.password, false, false, false);
            // Set only to true; the caller must start it at false.
            if (window && opened) *opened = true;
            const int after = static_cast<int>(level.openList.size() - i - 1);
            const bool goOn = HandleBatchFileError(error, after, request.path);
            task.SetCurrent(static_cast<int64_t>(i + 1));
            if (!task.Continue() || !goOn) stop = true;
        }
    }
    // The task's block has ended and no reference to the level is used after this. It removes the
    // last level, so a batch begun during the opens must have ended by now.
    stacks.levels.pop_back();
    ForgetCachedFileKeys();
    PopCursor();
}
