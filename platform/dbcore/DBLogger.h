#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace Quarn {

/// A log of a long file operation the user may read afterwards: one line for
/// each event, the engine's text (group 151) with its parameters, after the
/// time and the name of the file worked on. Lines are added to what the log
/// holds already, so that the runs on one folder read one after another.
class DBLogger {
public:
    /// The group of the log's texts; its text 0 names the log file.
    static constexpr int32_t kTextGroup = 151;

    explicit DBLogger(const UniversalPath& path);

    /// The log file's name in a folder.
    static UniversalPath LogPathIn(const UniversalPath& folder);

    void SetPrintName(const unistring& name) { mPrintName = name; }
    void Log(int32_t id, const std::vector<unistring>& params = {}) { Log(kTextGroup, id, params); }
    /// A line of another group's text (the conversion's are of group 129).
    void Log(int32_t group, int32_t id, const std::vector<unistring>& params);
    /// A line of a text composed by the caller.
    void LogText(const unistring& text);
    void Flush();
    const UniversalPath& GetPath() const { return mPath; }

private:
    UniversalPath mPath;
    unistring mPrintName;
    std::ofstream mOut;
};

} // namespace Quarn
