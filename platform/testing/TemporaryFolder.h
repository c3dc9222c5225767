#pragma once

#include <string>

namespace Testing {

/// A new empty folder under $TMPDIR (or /tmp) that goes away, with everything in
/// it, when the object does.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& GetPath() const { return mPath; }
    /// The path of a name inside the folder.
    std::string Append(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

} // namespace Testing
