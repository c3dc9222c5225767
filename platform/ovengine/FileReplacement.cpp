/*
 * Checks a target path, has a ReplacementFile written beside it and commits that file in its place
 * with the mode noted at the start. Begin must come before Commit, and system error codes are
 * turned into DBErrors carrying the target's name.
 */
#include "ovengine/FileReplacement.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

DBError FileReplacement::Failure(int32_t code) const {
    DBError error(code);
    error.AttachFileName(UniversalPath::FromPlatform(mTarget).GetName());
    return error;
}

DBError FileReplacement::Begin(const UniversalPath& target) {
    if (!target.IsLocal()) return DBError(DBError::kFileNotFound);
    mTarget = target.GetPlatformFormat();
    // Renaming would replace a read-only file, so its protection is honoured.
    struct stat existing {};
    const bool exists = ::stat(mTarget.c_str(), &existing) == 0;
    // The mode bits are tested apart from access(), which grants a superuser writing even to a
    // 0444 file. A failed stat counts as no existing target.
    if (exists &&
        (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access(mTarget.c_str(), W_OK) != 0))
        return Failure(DBError::kFileIOError);
    if (const int failure = mFile.Begin(mTarget); failure != 0)
        return Failure(failure == ENOSPC || failure == EDQUOT ? DBError::kDiskFull : DBError::kFileIOError);
    mMode = mFile.TargetMode();
    return DBError();
}

DBError FileReplacement::Commit() {
    // An empty target means that Begin has not accepted a path yet.
    if (mTarget.empty()) return DBError(DBError::kInvalidRequest);
    const int failure = mFile.Commit(mMode);
    if (failure == 0) return DBError();
    return Failure(failure == ENOSPC || failure == EDQUOT ? DBError::kDiskFull : DBError::kFileIOError);
}

} // namespace Quarn
