#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <string>

namespace Quarn {

/// A file written beside its target under a name of its own and put in place
/// of the target only once complete, so that a failed or stopped write leaves
/// a file of the target's name as it was. The temporary file is removed unless
/// committed.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Checks that the target may be replaced (a read-only file or a folder
    /// gives its error before anything is written) and picks a name beside it
    /// that no file has; the file itself is left for the writer to make.
    DBError Begin(const UniversalPath& target);
    const std::string& GetTemporaryPath() const { return mTemporary; }
    const std::string& GetTargetPath() const { return mTarget; }
    /// Puts the written file in place of the target.
    DBError Commit();
    /// Removes what was written; the target stays as it was.
    void Abandon();

private:
    DBError Failure(int32_t code) const;

    std::string mTarget;
    std::string mTemporary;
    int mMode{0644};
};

} // namespace Quarn
