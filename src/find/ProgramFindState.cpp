/*
 * Hands out the shared find objects through one borrowed pointer, so an installed state must
 * outlive its use or be replaced by null.
 */
#include "find/ProgramFindState.h"

namespace {
ProgramFindState* sState = nullptr;
} // namespace

void SetProgramFindState(ProgramFindState* state) {
    sState = state;
}

FindsMenuCache* ProgramFindsMenuCache() {
    return sState ? sState->GetFindsMenuCache() : nullptr;
}

FindReplaceSettings* ProgramFindReplaceSettings() {
    return sState ? sState->GetFindReplaceSettings() : nullptr;
}
