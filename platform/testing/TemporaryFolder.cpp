/*
 * Creates a uniquely named folder on construction and removes its whole tree on destruction.
 */
#include "testing/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Testing {

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvel-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    mPath = buffer.data();
}

TemporaryFolder::~TemporaryFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

} // namespace Testing
