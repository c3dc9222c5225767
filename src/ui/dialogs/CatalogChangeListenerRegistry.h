#pragma once

#include <set>

namespace Quarn {
class DBFileUser;
class KTAbstractKey;
} // namespace Quarn

/// Wants to hear when a catalog of an open file changes, to refresh what it shows.
class ICatalogChangeListener {
public:
    virtual ~ICatalogChangeListener() = default;
    /// memberKey is KNull when the catalog changed as a whole. Every listener
    /// hears of every file's changes and picks those that concern it.
    virtual void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                                 const Quarn::KTAbstractKey& memberKey) = 0;
};

/// The one set of catalog-change listeners of the program, in pointer order.
/// Listeners join in their constructors and leave in their destructors, which
/// may happen while a broadcast runs (a listener that closes a dialog): a
/// listener that joins then first hears the next change, one that leaves is
/// not called again.
class CatalogChangeListenerRegistry {
public:
    /// False when the listener was already registered.
    bool Add(ICatalogChangeListener* listener) { return mListeners.insert(listener).second; }
    /// False when the listener was not registered.
    bool Remove(ICatalogChangeListener* listener) { return mListeners.erase(listener) != 0; }
    void Broadcast(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                   const Quarn::KTAbstractKey& memberKey) const;

private:
    std::set<ICatalogChangeListener*> mListeners;
};

/// The registry, made empty on first use and kept until the process ends.
CatalogChangeListenerRegistry& GetCatalogChangeListenerRegistry();
