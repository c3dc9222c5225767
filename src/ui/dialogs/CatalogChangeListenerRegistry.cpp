#include "ui/dialogs/CatalogChangeListenerRegistry.h"

void CatalogChangeListenerRegistry::Broadcast(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                                              const Quarn::KTAbstractKey& memberKey) const {
    // The walk goes over a copy, so that the set may change under it.
    const std::set<ICatalogChangeListener*> listeners = mListeners;
    for (ICatalogChangeListener* listener : listeners)
        if (mListeners.contains(listener)) listener->OnCatalogChange(fileUser, catalogKey, memberKey);
}

CatalogChangeListenerRegistry& GetCatalogChangeListenerRegistry() {
    // Never destroyed: listeners that outlive static destruction may still leave.
    static auto* registry = new CatalogChangeListenerRegistry;
    return *registry;
}
