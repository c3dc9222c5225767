/*
 * Recovers a damaged database file into a new one beside it, and can also only check a file.
 * RecoverFile drives the work in a fixed order: refuse what cannot be recovered, read the damaged
 * file, open and check the result, take off the hosted tag, log the counts and, last of all, swap
 * the names. One DBError runs through these steps: once it holds an error the later ones are
 * skipped and the new file is removed at the end. mStats and mInfo gather the counts that
 * LogRecoverySummary and MakeSummary turn into text. CheckFileConsistency uses none of that state.
 */
#include "files/FileRecover.h"

#include "basekit/Task.h"
#include "basekit/QuadChar.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLogger.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSession.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/FileDialogs.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/RecoverySummaries.h"
#include "ui/dialogs/UniqueNames.h"

#include <sys/stat.h>

#include <cstdio>

using Quarn::DBError;
using Quarn::UniversalPath;
using Quarn::unistring;

namespace {

/// The damaged-file chooser: database files (list 4).
constexpr uint32_t kDamagedChooser = 0x2084;
constexpr int32_t kRecoverTask = 170;
/// The summary alert's kinds.
constexpr int kNothingFound = 1, kSomethingFound = 2;
/// The code the log gives to a recovery that found something to mend.
constexpr uint64_t kFoundCode = 8495;

// A stat that fails for any reason counts as absent, so a file in a folder that cannot be searched
// reads as missing too.
bool Exists(const UniversalPath& path) {
    struct stat info {};
    return ::stat(path.GetPlatformFormat().c_str(), &info) == 0;
}

unistring Number(uint64_t value) {
    return unistring::FromNumber(static_cast<long long>(value));
}

/// A file's log beside its journal, moved with it so that committed writes
/// still in the log stay the file's.
bool MoveWithLog(const UniversalPath& from, const UniversalPath& to) {
    // The database file goes first: when this move fails, the files beside it have not been
    // touched and still belong to `from`.
    if (Quarn::KTFile::MoveIntoPlace(from, to).IsError()) return false;
    const std::string log = from.GetPlatformFormat() + "-wal";
    // SQLite looks for the log under the database's own name plus "-wal", so the log must be
    // renamed along with the file. The "-shm" file is only an index of the log that SQLite builds
    // again, so it is dropped.
    if (::access(log.c_str(), F_OK) == 0) std::rename(log.c_str(), (to.GetPlatformFormat() + "-wal").c_str());
    ::unlink((from.GetPlatformFormat() + "-shm").c_str());
    return true;
}

/// The recovered file must open as a database: a login it asks for is the
/// user's to give, not a fault of the recovery.
DBError CheckOpens(const UniversalPath& path) {
    // A session of its own keeps this trial apart from the files the program has open.
    Quarn::DBSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
    session.OpenFileUser(error, user, path, nullptr, Quarn::DBAuthenticationInfo(), 0);
    // The trial must let go of the file before the later steps change and move it. Only the error
    // of the open is judged; that of this close is not.
    if (user) {
        DBError closed;
        session.CloseFileUser(closed, user.get());
    }
    const int32_t code = error.GetError();
    if (code == DBError::kInvalidLogin || code == DBError::kPasswordMustChange || code == DBError::kAccessDenied)
        return {};
    return error;
}

/// The hosted tag says a host serves the file: the recovered file is no
/// file a host serves until it is hosted again.
DBError ClearRecoveredHostedTag(const UniversalPath& path) {
    Quarn::RefCountedObjPtr<Quarn::KTFile> file(new Quarn::KTFile);
    DBError error = file->Open(path);
    if (!error.IsError()) {
        Quarn::KTPosition root = file->GetRootPosition();
        error = root.Delete(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KHostedTag));
        // A file without the tag is already in the wanted state, so kDataMissing counts as
        // success.
        if (error == DBError::kDataMissing) error = {};
    }
    // Close runs on both paths, and its error is returned only when nothing failed before it.
    const DBError closed = file->Close();
    return error.IsError() ? error : closed;
}

// Gives 0 when stat fails, so a size that cannot be read does not fail the recovery.
int64_t RecoveredFileSize(const UniversalPath& path) {
    struct stat info {};
    return ::stat(path.GetPlatformFormat().c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

// Either bit is enough. RecoverFile then calls a copy that is not given mStats, so the recovery
// counters have nothing to tell.
bool RecoveryCopiesOnly(const Quarn::RecoverInfo& info) {
    return (info.options & (Quarn::RecoverInfo::kPlainCopy | Quarn::RecoverInfo::kCompactedCopy)) != 0;
}

} // namespace

// Goes by the numeric code alone: 805, for example, becomes kFileDamaged, with the same mapped
// code attached as the file error. The caller picks which file is named: RecoverFile passes the
// damaged file for errors of reading it and the new file for errors of opening or checking the
// result.
DBError CFileRecover::MapRecoverError(DBError error, const UniversalPath& path) {
    const int32_t code = error.GetError();
    int32_t mapped = 0;
    switch (code) {
    case 805:
    case 824:
        mapped = DBError::kFileDamaged;
        break;
    case 20302:
    case 20403:
    case 20405:
    case 20410:
        mapped = DBError::kFileNotFound;
        break;
    case 20402:
    case 20404:
    case 20406:
    case 20407:
        mapped = DBError::kFileLocked;
        break;
    case 20414: {
        // The engine's own refusal stays; the alert says the file could not be read.
        DBError named(code);
        named.AttachFileError(DBError::kFileIOError);
        named.AttachFileName(path.GetName());
        return named;
    }
    // Success and unlisted codes, such as 412 and 807, pass through with no file name added;
    // RecoverFile adds one later where it is lacking.
    default:
        return error;
    }
    DBError named(mapped);
    named.AttachFileError(mapped);
    named.AttachFileName(path.GetName());
    return named;
}

void CFileRecover::LogRecoverySummary(const Quarn::HRecoverStats& stats, const Quarn::RecoverInfo& info,
                                      Quarn::DBLogger& logger) {
    const bool copyOnly = RecoveryCopiesOnly(info);
    const bool structure = (info.options & Quarn::RecoverInfo::kStructureChecks) != 0;
    const bool rebuild = (info.options & Quarn::RecoverInfo::kRebuildSteps) != 0;
    const uint64_t total = copyOnly ? 0 : stats.damagedPlaces;
    // The rebuilt count matters here only with kStructureChecks set, while MakeSummary counts it
    // whatever the options.
    const bool countersFound = structure && (info.sqliteProblems || info.walkProblems || info.rebuilt);
    const bool fullRun = !copyOnly && structure && rebuild;
    // With 3 damaged places message 129 is logged; with nothing found it is 132 and 133 after a
    // full run, or 131 after a partial one. Message 130 appears exactly when the run was not full,
    // whether or not something was found.
    if (countersFound || total) {
        logger.Log(129, {Number(kFoundCode)});
        if (!fullRun) logger.Log(130);
    } else if (fullRun) {
        logger.Log(132);
        logger.Log(133);
    } else {
        logger.Log(131);
        logger.Log(130);
    }
    if (!copyOnly) {
        // This message is logged even when both numbers are 0; the detail messages after it appear
        // only for counts that are not 0.
        logger.Log(134, {Number(stats.AllNodesRecovered()), Number(total)});
        if (total) logger.Log(136, {Number(stats.damagedPlaces)});
        if (stats.nodesFromEnd) logger.Log(140, {Number(stats.nodesFromEnd)});
        if (stats.nodesFromPages) logger.Log(166, {Number(stats.nodesFromPages)});
        if (stats.pagesLost || stats.nodesLost)
            logger.Log(167, {Number(stats.pagesLost), Number(stats.nodesLost)});
    }
    if (structure) {
        if (countersFound) {
            logger.Log(142);
            logger.Log(144, {Number(static_cast<uint64_t>(info.walkProblems))});
            logger.Log(145, {Number(static_cast<uint64_t>(info.sqliteProblems))});
        } else {
            logger.Log(141);
        }
    }
    if (rebuild) logger.Log(146, {Number(static_cast<uint64_t>(info.rebuilt))});
    logger.Log(147, {Number(static_cast<uint64_t>(info.newFileSize))});
}

CFileRecover::Summary CFileRecover::MakeSummary(const Quarn::HRecoverStats& stats, const Quarn::RecoverInfo& info) {
    const uint64_t total = stats.damagedPlaces;
    // With 2 SQLite problems and 3 walk problems the alert shows 5, where the log lists the two
    // apart. One nonzero count among damage, problems and rebuilt is enough for kSomethingFound.
    const uint64_t problems = static_cast<uint64_t>(info.sqliteProblems + info.walkProblems);
    const bool found = total || problems || info.rebuilt;
    Summary summary;
    summary.kind = found ? kSomethingFound : kNothingFound;
    summary.headline = XGetResString(329, found ? 848 : 844);
    unistring counts = XGetResString(329, 850);
    // Each piece gets its numbers before the pieces are joined, so the parameters of one cannot
    // land in the text of another.
    Quarn::DBResource::SetParamText(counts, {Number(stats.AllNodesRecovered()), Number(total)});
    if (stats.pagesLost || stats.nodesLost) {
        unistring lost = XGetResString(329, 851);
        Quarn::DBResource::SetParamText(lost, {Number(stats.pagesLost), Number(stats.nodesLost)});
        counts += lost;
    }
    unistring checked = XGetResString(329, 853);
    Quarn::DBResource::SetParamText(checked, {Number(problems)});
    unistring rebuilt = XGetResString(329, 856);
    Quarn::DBResource::SetParamText(rebuilt, {Number(static_cast<uint64_t>(info.rebuilt))});
    summary.text = counts + checked + rebuilt + XGetResString(329, 857);
    return summary;
}

DBError CFileRecover::RecoverFile(UniversalPath damaged, bool showSummary) {
    // Results of an earlier run go first, so a failed run leaves GetKeptDamagedPath empty.
    // mLogPath is not cleared: it keeps its old value until this run is past the refusals.
    mKeptDamaged = {};
    mStats = {};
    mInfo = {};
    if (damaged.IsEmpty()) {
        Quarn::QuadChar type{};
        bool isNew = false;
        if (!ChooseFileToOpen(damaged, type, isNew, kDamagedChooser, 0, {})) return DBError(DBError::kUserCancel);
    }
    if (!Exists(damaged)) {
        DBError error(DBError::kFileNotFound);
        error.AttachFileName(damaged.GetName());
        return error;
    }
    // Without a session from the constructor nothing is looked up here, and keeping the file
    // closed is up to the caller.
    if (mOpenFiles && mOpenFiles->FindFileUser(damaged)) {
        DBError error(kFileIsOpen);
        error.AttachFileName(damaged.GetName());
        return error;
    }
    UniversalPath recovered = damaged;
    // The new file is written while the damaged one is still being read, so a name equal to the
    // original is refused just as a missing one is.
    if (!MakeDupFileNameWithSuffix(recovered, kDupSuffixGroup, kRecoveredSuffix) || recovered == damaged) {
        DBError error(DBError::kDiskFull);
        error.AttachFileName(damaged.GetName());
        return error;
    }

    const unistring name = damaged.GetName();
    Quarn::Task task(kRecoverTask, &name);
    mLogPath = Quarn::DBLogger::LogPathIn(recovered.GetParent());
    Quarn::DBLogger logger(mLogPath);
    logger.SetPrintName(name);
    logger.Log(3, {name});
    // Flushed before the long work starts, so that the log tells which file was being recovered
    // even if the program ends midway.
    logger.Flush();

    Quarn::DBDamagedFile source(damaged);
    DBError error;
    // mInfo was reset above, so the options are the defaults of RecoverInfo. The two copies get no
    // stats, logger or task: a cancel during them is noticed only after they return.
    if (mInfo.options & Quarn::RecoverInfo::kPlainCopy) {
        logger.Log(8);
        error = source.Copy(recovered);
    } else if (mInfo.options & Quarn::RecoverInfo::kCompactedCopy) {
        logger.Log(9);
        error = source.CopyCompressed(recovered);
    } else {
        logger.Log(10);
        error = source.Recover(recovered, mStats, &logger, &task);
    }
    // The engine's own code is logged before it is mapped: 805 goes into message 12 as 805, while
    // the closing message 6 carries kFileDamaged.
    const int32_t code = error.GetError();
    if (!error.IsError())
        logger.Log(11);
    else if (code == 412 || code == 807)
        logger.Log(13, {Number(static_cast<uint64_t>(code))});
    // A cancel and the refusals the closing lines name say enough.
    else if (code != DBError::kUserCancel && code != 20407 && code != 20414)
        logger.Log(12, {Number(static_cast<uint64_t>(code))});
    if (error.IsError()) error = MapRecoverError(error, damaged);
    // Catches a cancel that the step itself did not return as an error, before more work is spent
    // on the new file.
    if (!error.IsError() && task.IsAborted()) error = DBError(DBError::kUserCancel);
    if (!error.IsError()) {
        error = CheckOpens(recovered);
        if (error.IsError()) error = MapRecoverError(error, recovered);
    }
    if (!error.IsError() && (mInfo.options & Quarn::RecoverInfo::kStructureChecks)) {
        // The new file is checked as the consistency check checks a file.
        Quarn::HVerifyStats checked;
        const DBError verified = Quarn::DBDamagedFile(recovered).Verify(checked, nullptr);
        // kProblemsFound means the check ran and found something. That is a result for the
        // summary, not a reason to throw the new file away.
        if (verified.IsError() && verified.GetError() != Quarn::DBDamagedFile::kProblemsFound)
            error = MapRecoverError(verified, recovered);
        mInfo.sqliteProblems = checked.problems;
        mInfo.walkProblems = checked.walkFailures;
    }
    // The count comes from Recover; after a copy it is just the reset value.
    if (!error.IsError() && (mInfo.options & Quarn::RecoverInfo::kRebuildSteps))
        mInfo.rebuilt = mStats.bookkeepingDropped;
    if (!error.IsError()) error = ClearRecoveredHostedTag(recovered);
    // The last look at a cancel: the swap that follows is not interrupted.
    if (!error.IsError() && task.IsAborted()) error = DBError(DBError::kUserCancel);
    if (!error.IsError()) {
        // Measured after the tag is gone, the last change to the new file's contents. These
        // messages come before the swap, so if that fails, message 6 follows them in the same log.
        mInfo.newFileSize = RecoveredFileSize(recovered);
        LogRecoverySummary(mStats, mInfo, logger);
        logger.Log(4, {recovered.GetName()});
    }

    // The names swap only when both moves can be made; the damaged file gets
    // its name back when the second one fails, and no kept file is replaced.
    if (!error.IsError()) {
        UniversalPath kept = damaged;
        // The damaged file moves away first, so that its name is free when the recovered file
        // takes it.
        if (!MakeDupFileNameWithSuffix(kept, kDupSuffixGroup, kDamagedSuffix) || !MoveWithLog(damaged, kept)) {
            error = DBError(DBError::kFileIOError);
        } else if (Quarn::KTFile::MoveIntoPlace(recovered, damaged).IsError()) {
            (void)MoveWithLog(kept, damaged);
            error = DBError(DBError::kFileIOError);
        } else {
            // Set only after both moves, so a path here means the swap took place.
            mKeptDamaged = kept;
            logger.Log(148, {kept.GetName()});
        }
        if (error.IsError()) error.AttachFileName(name);
    }
    if (error.IsError()) {
        // Also reached when the engine failed before it created the new file, hence the test.
        if (Exists(recovered)) Quarn::KTFile::Remove(recovered);
        if (error.GetError() == DBError::kUserCancel)
            logger.Log(5, {name});
        else
            logger.Log(6, {name, Number(static_cast<uint64_t>(error.GetError()))});
        logger.Flush();
        // The alert names the file the failure is about.
        if (error.GetError() != DBError::kUserCancel && !error.HasFileName()) error.AttachFileName(name);
        return error;
    }
    // The log must be complete before the alert, whose button opens it while DoModal is still
    // running.
    logger.Flush();
    if (showSummary) {
        const Summary summary = MakeSummary(mStats, mInfo);
        SetAlertParams(summary.headline);
        // Its button opens the log, which tells what was recovered and what not.
        CRecoverSummaryDlg dialog(summary.kind, mLogPath, summary.text);
        dialog.DoModal();
    }
    return {};
}

DBError CheckFileConsistency(const UniversalPath& path) {
    const UniversalPath logPath = Quarn::DBLogger::LogPathIn(path.GetParent());
    Quarn::DBLogger logger(logPath);
    logger.SetPrintName(path.GetName());
    Quarn::HVerifyStats stats;
    const DBError error = Quarn::DBDamagedFile(path).Verify(stats, &logger);
    // Problems found are a result, so they go on to the summary. Past this line an error can only
    // be kProblemsFound, which picks text 862 and the second alert kind; other errors return with
    // nothing shown.
    if (error.IsError() && error.GetError() != Quarn::DBDamagedFile::kProblemsFound) return error;
    unistring text = XGetResString(329, error.IsError() ? 862 : 861);
    Quarn::DBResource::SetParamText(text, {Number(stats.nodesRead), Number(stats.walkFailures), Number(stats.problems)});
    SetAlertParams(path.GetName());
    CConsistencyCheckSummaryDlg summary(error.IsError() ? kSomethingFound : kNothingFound, logPath, text);
    summary.DoModal();
    return {};
}
