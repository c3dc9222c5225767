/*
 * Keeps one process-wide list of noted calls, which grows until Clear empties it.
 */
#include "testing/CallTrace.h"

namespace Testing {

namespace {
std::vector<std::string> sCalls;
}

void CallTrace::Note(std::string call) {
    sCalls.push_back(std::move(call));
}
const std::vector<std::string>& CallTrace::Get() {
    return sCalls;
}
void CallTrace::Clear() {
    sCalls.clear();
}

bool CallTrace::ContainsInOrder(const std::vector<std::string>& expected) {
    size_t next = 0;
    for (const std::string& call : sCalls) {
        // Unmatched calls are passed over: with A, B, C noted and A, C expected, next goes 1, 1, 2
        // and the answer is true.
        if (next < expected.size() && call == expected[next]) ++next;
    }
    return next == expected.size();
}

} // namespace Testing
