#include "ovengine/CommandManager.h"

namespace Quarn {

void CommandManager::SetLayoutCommandFactory(LayoutCommandFactory* factory) {
    mFactory = factory;
}

} // namespace Quarn
