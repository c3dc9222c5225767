#include "ovengine/CommandManager.h"

#include "testing/CallTrace.h"

namespace Quarn {

void CommandManager::SetLayoutCommandFactory(LayoutCommandFactory* factory) {
    mFactory = factory;
    Testing::CallTrace::Note(factory ? "CommandManager::SetLayoutCommandFactory" : "CommandManager::ClearLayoutCommandFactory");
}

} // namespace Quarn
