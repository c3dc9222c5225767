#pragma once

#include "basekit/ReplacementFile.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <string>

namespace Quarn {

/// A file written beside its target under a name no one can foresee and put in
/// place of the target only once complete, so that a failed or stopped write
/// leaves a file of the target's name as it was. The new file is removed
/// unless committed.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Checks that the target may be replaced (a read-only file or a folder
    /// gives its error before anything is written) and makes the new file
    /// beside it.
    DBError Begin(const UniversalPath& target);
    /// The name a writer that opens its file by name writes the new file under.
    std::string GetWritePath() const { return mFile.GetOpenFileName(); }
    /// For a writer that makes its file itself and refuses a taken name: the
    /// unforeseeable name it makes its file under.
    const std::string& ReleaseForExclusiveWriter() { return mFile.ReleaseForExclusiveWriter(); }
    const std::string& GetTargetPath() const { return mFile.GetTarget(); }
    /// Puts the written file in place of the target.
    DBError Commit();
    /// Removes what was written; the target stays as it was.
    void Abandon() { mFile.Abandon(); }

private:
    DBError Failure(int32_t code) const;

    ReplacementFile mFile;
    std::string mTarget;
    mode_t mMode{0644};
};

} // namespace Quarn
