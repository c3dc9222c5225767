#include "web/ELOManager.h"

void ELOManager::DeleteInstances(Quarn::OVWindowModel*) {}
