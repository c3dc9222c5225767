/*
 * Keeps one HelpModuleState, created on first use; after Release, earlier references are invalid
 * and Instance makes another.
 */
#include "commands/HelpModuleState.h"

#include <memory>

namespace {
std::unique_ptr<HelpModuleState> sState;
}

HelpModuleState& HelpModuleState::Instance() {
    if (!sState) sState = std::make_unique<HelpModuleState>();
    return *sState;
}

void HelpModuleState::Release() {
    sState.reset();
}
bool HelpModuleState::Exists() {
    return sState != nullptr;
}
