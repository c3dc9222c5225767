#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBDamagedFile.h"
#include "dbcore/DBError.h"

namespace Quarn {
class DBLogger;
class DBSession;
} // namespace Quarn

/// Recovers a damaged database file: what of it can be read goes into a new
/// file beside it, a log is written beside them, and once the new file opens
/// the two swap names, so that the user's file name holds the recovered file
/// and the damaged one is kept under a name of its own.
class CFileRecover {
public:
    /// A file the program has open is refused: its window would go on
    /// writing into the damaged copy once the names swap.
    static constexpr int32_t kFileIsOpen = 2026;

    /// `openFiles` is the session whose open files may not be recovered.
    explicit CFileRecover(const Quarn::DBSession* openFiles = nullptr) : mOpenFiles(openFiles) {}

    /// Suffixes of the names beside the damaged file (group 329): the new
    /// file while it is made, the damaged file once recovered.
    static constexpr int32_t kRecoveredSuffix = 465;
    static constexpr int32_t kDamagedSuffix = 467;

    /// Recovers `damaged`, or the file the damaged-file chooser gives when it
    /// is empty (a cancel there gives kUserCancel). `showSummary` shows the
    /// summary alert on success. On any failure the damaged file keeps its name
    /// and no new file is left. A file open in the session is refused
    /// (kFileIsOpen, naming it) before anything is written.
    Quarn::DBError RecoverFile(Quarn::UniversalPath damaged, bool showSummary = true);

    /// After a success: where the damaged file was moved, and the log.
    const Quarn::UniversalPath& GetKeptDamagedPath() const { return mKeptDamaged; }
    const Quarn::UniversalPath& GetLogPath() const { return mLogPath; }
    const Quarn::HRecoverStats& GetStats() const { return mStats; }
    const Quarn::RecoverInfo& GetInfo() const { return mInfo; }

    /// The engine's refusals of a damaged or recovered file folded into the
    /// few the user can act on (damaged, missing, in use), each naming the
    /// file at `path`; other errors stay as they are.
    static Quarn::DBError MapRecoverError(Quarn::DBError error, const Quarn::UniversalPath& path);
    /// The closing lines of the log: what was found, the counters and the
    /// new file's size.
    static void LogRecoverySummary(const Quarn::HRecoverStats& stats, const Quarn::RecoverInfo& info,
                                   Quarn::DBLogger& logger);
    /// The summary alert after a recovery: its kind (1 nothing found, 2 damage
    /// found), its first line and the counts below it.
    struct Summary {
        int kind{1};
        Quarn::unistring headline;
        Quarn::unistring text;
    };
    static Summary MakeSummary(const Quarn::HRecoverStats& stats, const Quarn::RecoverInfo& info);

private:
    const Quarn::DBSession* mOpenFiles{nullptr};
    Quarn::UniversalPath mKeptDamaged;
    Quarn::UniversalPath mLogPath;
    Quarn::HRecoverStats mStats;
    Quarn::RecoverInfo mInfo;
};

/// The damaged-file chooser's consistency check of `path`: verifies it without
/// changing it, logs what it found beside it and shows the summary; an error
/// that keeps the check from running is returned for the caller to report.
Quarn::DBError CheckFileConsistency(const Quarn::UniversalPath& path);
