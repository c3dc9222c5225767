/*
 * Prints a failed check's name to stderr, then aborts the process.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace Fuzz
