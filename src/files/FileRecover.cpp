#include "files/FileRecover.h"

#include "basekit/Task.h"
#include "basekit/QuadChar.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLogger.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSession.h"
#include "dbcore/KTFile.h"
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
    if (Quarn::KTFile::MoveIntoPlace(from, to).IsError()) return false;
    const std::string log = from.GetPlatformFormat() + "-wal";
    if (::access(log.c_str(), F_OK) == 0) std::rename(log.c_str(), (to.GetPlatformFormat() + "-wal").c_str());
    ::unlink((from.GetPlatformFormat() + "-shm").c_str());
    return true;
}

/// The recovered file must open as a database: a login it asks for is the
/// user's to give, not a fault of the recovery.
DBError CheckOpens(const UniversalPath& path) {
    Quarn::DBSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
    session.OpenFileUser(error, user, path, nullptr, Quarn::DBAuthenticationInfo(), 0);
    if (user) {
        DBError closed;
        session.CloseFileUser(closed, user.get());
    }
    const int32_t code = error.GetError();
    if (code == DBError::kInvalidLogin || code == DBError::kPasswordMustChange || code == DBError::kAccessDenied)
        return {};
    return error;
}

/// The counts below the summary's first line.
unistring SummaryText(const Quarn::HRecoverStats& stats) {
    unistring counts = XGetResString(329, 850);
    Quarn::DBResource::SetParamText(counts, {Number(stats.nodesRecovered + stats.nodesFromEnd),
                                             Number(stats.damagedPlaces)});
    unistring fromEnd = XGetResString(329, 853);
    Quarn::DBResource::SetParamText(fromEnd, {Number(stats.nodesFromEnd)});
    unistring tables = XGetResString(329, 856);
    Quarn::DBResource::SetParamText(tables, {Number(stats.bookkeepingDropped)});
    return counts + fromEnd + tables + XGetResString(329, 857);
}

} // namespace

DBError CFileRecover::RecoverFile(UniversalPath damaged, bool showSummary) {
    mKeptDamaged = {};
    mStats = {};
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
    UniversalPath recovered = damaged;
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
    logger.Log(10);
    logger.Flush();

    DBError error = Quarn::DBDamagedFile(damaged).Recover(recovered, mStats, &logger, &task);
    const int32_t code = error.GetError();
    if (!error.IsError())
        logger.Log(11);
    else if (code == 412 || code == 807)
        logger.Log(13, {Number(static_cast<uint64_t>(code))});
    // A cancel and the refusals the closing lines name say enough.
    else if (code != DBError::kUserCancel && code != 20407 && code != 20414)
        logger.Log(12, {Number(static_cast<uint64_t>(code))});
    if (!error.IsError() && task.IsAborted()) error = DBError(DBError::kUserCancel);
    if (!error.IsError()) error = CheckOpens(recovered);
    if (!error.IsError()) logger.Log(4, {recovered.GetName()});

    // The names swap only when both moves can be made; the damaged file gets
    // its name back when the second one fails, and no kept file is replaced.
    if (!error.IsError()) {
        UniversalPath kept = damaged;
        if (!MakeDupFileNameWithSuffix(kept, kDupSuffixGroup, kDamagedSuffix) || !MoveWithLog(damaged, kept)) {
            error = DBError(DBError::kFileIOError);
        } else if (Quarn::KTFile::MoveIntoPlace(recovered, damaged).IsError()) {
            (void)MoveWithLog(kept, damaged);
            error = DBError(DBError::kFileIOError);
        } else {
            mKeptDamaged = kept;
            logger.Log(148, {kept.GetName()});
        }
        if (error.IsError()) error.AttachFileName(name);
    }
    if (error.IsError()) {
        if (Exists(recovered)) Quarn::KTFile::Remove(recovered);
        if (error.GetError() == DBError::kUserCancel)
            logger.Log(5, {name});
        else
            logger.Log(6, {name, Number(static_cast<uint64_t>(error.GetError()))});
        logger.Flush();
        return error;
    }
    logger.Flush();
    if (showSummary) {
        const bool found = mStats.damagedPlaces || mStats.nodesFromEnd;
        SetAlertParams(XGetResString(329, found ? 848 : 844));
        // Its button opens the log, which tells what was recovered and what not.
        CRecoverSummaryDlg summary(found ? kSomethingFound : kNothingFound, mLogPath, SummaryText(mStats));
        summary.DoModal();
    }
    return {};
}

DBError CheckFileConsistency(const UniversalPath& path) {
    const UniversalPath logPath = Quarn::DBLogger::LogPathIn(path.GetParent());
    Quarn::DBLogger logger(logPath);
    logger.SetPrintName(path.GetName());
    Quarn::HVerifyStats stats;
    const DBError error = Quarn::DBDamagedFile(path).Verify(stats, &logger);
    if (error.IsError() && error.GetError() != Quarn::DBDamagedFile::kProblemsFound) return error;
    unistring text = XGetResString(329, error.IsError() ? 862 : 861);
    Quarn::DBResource::SetParamText(text, {Number(stats.nodesRead), Number(stats.walkFailures), Number(stats.problems)});
    SetAlertParams(path.GetName());
    CConsistencyCheckSummaryDlg summary(error.IsError() ? kSomethingFound : kNothingFound, logPath, text);
    summary.DoModal();
    return {};
}
