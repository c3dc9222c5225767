#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class TaskHandler;

/// Converts a database file of an older format into a new file of the current
/// format; the old file is left as it was.
class DBFileConverter {
public:
    /// What the conversion asks of the program: where its log goes, who shows
    /// its progress, and options.
    struct AppInterface {
        UniversalPath logPath;
        TaskHandler* taskHandler{nullptr};
        uint32_t options{0};
    };

    DBFileConverter(const UniversalPath& oldPath, const UniversalPath& newPath, AppInterface app)
        : mOldPath(oldPath), mNewPath(newPath), mApp(std::move(app)) {}
    virtual ~DBFileConverter() = default;

    /// 0 on success; 807 when the old file is damaged or not a database file;
    /// 815 when the new file exists already; 1 when the task was cancelled. A
    /// failed conversion leaves no new file behind.
    virtual DBError Run();

    const UniversalPath& GetOldPath() const { return mOldPath; }
    const UniversalPath& GetNewPath() const { return mNewPath; }
    const AppInterface& GetAppInterface() const { return mApp; }

private:
    UniversalPath mOldPath;
    UniversalPath mNewPath;
    AppInterface mApp;
};

} // namespace Quarn
