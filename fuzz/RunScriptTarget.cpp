// The run-script reader: any text, as a file given by OV_RUN_SCRIPT is read.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "headless/ScriptedUser.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Testing::RunScript script;
    std::string error;
    const bool read = Testing::ScriptedUser::ParseRunScript(std::string(Fuzz::AsText(data, size)), "fuzz", script, error);
    if (!read && error.empty()) Fuzz::Fail("a refused run script without a reason");
    return 0;
}
