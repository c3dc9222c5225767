#include "ovengine/FileReplacement.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

FileReplacement::~FileReplacement() {
    Abandon();
}

void FileReplacement::Abandon() {
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
}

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
    if (exists &&
        (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access(mTarget.c_str(), W_OK) != 0))
        return Failure(DBError::kFileIOError);
    mMode = exists ? int(existing.st_mode & 07777) : 0644;
    std::string name = mTarget + ".XXXXXX";
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) return Failure(DBError::kFileIOError);
    ::close(descriptor);
    // The writers make their file themselves and refuse one that is there.
    ::unlink(name.c_str());
    mTemporary = name;
    return DBError();
}

DBError FileReplacement::Commit() {
    if (mTemporary.empty()) return DBError(DBError::kInvalidRequest);
    ::chmod(mTemporary.c_str(), mode_t(mMode));
    if (const int descriptor = ::open(mTemporary.c_str(), O_RDONLY); descriptor >= 0) {
        const bool stored = ::fsync(descriptor) == 0;
        ::close(descriptor);
        if (!stored) return Failure(DBError::kDiskFull);
    } else {
        return Failure(DBError::kFileIOError);
    }
    if (std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) return Failure(DBError::kFileIOError);
    mTemporary.clear();
    return DBError();
}

} // namespace Quarn
