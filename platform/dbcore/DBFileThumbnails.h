#pragma once

#include "basekit/UniversalPath.h"

#include <cstdint>
#include <string>
#include <vector>

class XRegistry;

namespace Quarn {

/// The thumbnails shown for recently used database files. It remembers where
/// they are kept and the registry that lists the files; making thumbnails
/// comes with the recent-files lists.
class DBFileThumbnails {
public:
    /// No folder, or an empty one, keeps the thumbnails in the default place.
    void Initialize(const UniversalPath* folder = nullptr);
    bool IsInitialized() const { return mInitialized; }
    const UniversalPath& GetFolder() const { return mFolder; }

    /// Not owned; the application's registry lives as long as the program.
    void SetRegistry(XRegistry* registry) { mRegistry = registry; }
    XRegistry* GetRegistry() const { return mRegistry; }

private:
    bool mInitialized{false};
    UniversalPath mFolder;
    XRegistry* mRegistry{nullptr};
};

/// The MD5 of the bytes as 32 lower-case hex digits: the checksum the
/// registry keeps of a file's thumbnails (section "FileThumbnails").
std::string ThumbnailChecksum(const std::vector<uint8_t>& bytes);

/// The thumbnail service of the process.
extern DBFileThumbnails gDBFileThumbnails;

} // namespace Quarn
