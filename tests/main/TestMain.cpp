// The main of every test binary. The program under test may end the process
// (its quit road ends it with its own code, often 0); if that happens while
// tests are still running, CTest would count the cut-short binary as passed.
// An end before the tests are done is turned into a failure.
#include "main/TestMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool gEndAllowed = false;

void FailWhenCutShort() {
    if (gEndAllowed) return;
    std::fputs("the test binary was ended before its tests finished\n", stderr);
    std::fflush(stderr);
    _exit(1);
}

} // namespace

void AllowProcessEndBeforeTestsFinish() {
    gEndAllowed = true;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::atexit(&FailWhenCutShort);
    std::at_quick_exit(&FailWhenCutShort);
    const int result = RUN_ALL_TESTS();
    gEndAllowed = true;
    return result;
}
