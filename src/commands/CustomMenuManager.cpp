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

bool CustomMenuManager::PerformCustomItem(Quarn::OVWindowModel*, uint32_t&) {
    return false;
}

uint32_t CustomMenuManager::MapToBaseCommand(Quarn::OVWindowModel*, uint32_t commandId) const {
    return commandId;
}

bool CustomMenuManager::IsCommandOffered(uint32_t) const {
    return true;
}
