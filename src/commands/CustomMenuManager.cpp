#include "commands/CustomMenuManager.h"

CustomMenuManager& CustomMenuManager::Instance() {
    static CustomMenuManager manager;
    return manager;
}

bool CustomMenuManager::ExecuteOverride(Quarn::OVWindowModel*, uint32_t) {
    return false;
}

bool CustomMenuManager::IsCustomMenuCatalog(const Quarn::OVFileUser&, const Quarn::KTAbstractKey&) {
    return false;
}
