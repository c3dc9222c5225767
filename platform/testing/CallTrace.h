#pragma once

#include <string>
#include <vector>

namespace Testing {

/// The stand-ins note the calls whose order matters to the program (start-up
/// and shut-down stages, engine start, module loading), so a test can check the
/// order the program made them in. Noting costs a string append; nothing reads
/// the trace but tests.
class CallTrace {
public:
    static void Note(std::string call);
    static const std::vector<std::string>& Get();
    static void Clear();
    /// True when every call of `expected` was noted, in that order (others may come between).
    static bool ContainsInOrder(const std::vector<std::string>& expected);
};

} // namespace Testing
