#include "dbcore/DBFile.h"

#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBRecord.h"

#include <set>
#include <system_error>
#include <utility>

namespace Quarn {

DBError DBFile::UpgradeLayout(int32_t fromFormat) {
    // Layout 1 differs from the current one only in how records keep their values.
    if (fromFormat == 1) return DBRecord::PackValues(*this);
    return DBError(DBError::kNeedsConversion);
}

void DBFile::FreeOutsideFiles(std::vector<std::filesystem::path> paths) {
    if (paths.empty()) return;
    mFreedFiles.insert(mFreedFiles.end(), std::make_move_iterator(paths.begin()),
                       std::make_move_iterator(paths.end()));
    if (mFreeing && IsWaiting(*mFreeing)) return;
    mFreeing = WhenCommitted([this] {
        // Files freed by work rolled back since are named by their records
        // still, and stay with them.
        const std::vector<std::filesystem::path> freed = std::exchange(mFreedFiles, {});
        std::set<std::filesystem::path> named;
        // A file whose records cannot all be read may be one of theirs.
        if (DBContainerStorage::NamedFiles(*this, named).IsError()) return;
        std::error_code ignored;
        for (const std::filesystem::path& path : freed)
            if (!named.contains(path)) std::filesystem::remove(path, ignored);
    });
}

} // namespace Quarn
