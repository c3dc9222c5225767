#pragma once

#include "basekit/UniversalPath.h"

#include <functional>
#include <utility>
#include <vector>

namespace Quarn {
class OVWindowModel;
}

/// Whether two hosted paths name one file: the same name on the same port of
/// one host, whether each names the host by name or by address. Local paths
/// compare as they are.
bool CompareFavorites(const Quarn::UniversalPath& entry, const Quarn::UniversalPath& path);
/// A hosted path whose host is written as an address, with the host's name in
/// its place when the system knows one; any other path as it is.
Quarn::UniversalPath GetUniversalPathWithHostNameIfApplicable(const Quarn::UniversalPath& path);

/// The user's favourite files, kept in the registry under "Favorites", one
/// value a path numbered from "0" without gaps (reading stops at the first
/// number missing). Observers are told when a path is added.
class ManageFavoritesSingleton {
public:
    static ManageFavoritesSingleton& Get();
    /// Reads the registry again (at creation, and for tests).
    void Load();
    /// Appends the path unless it is there already; observers are told only
    /// of an append.
    void Add(const Quarn::UniversalPath& path);
    /// The position of the path, or -1. A hosted path matches an entry naming
    /// its file through the host's other form (name or address).
    int IndexOf(const Quarn::UniversalPath& path) const;
    /// After a window opened: the entry naming the window's file takes the
    /// file's path, a hosted one with the host's name. Observers are not told.
    void RefreshPath(Quarn::OVWindowModel* window);
    void RefreshPath(const Quarn::UniversalPath& openedPath);
    const std::vector<Quarn::UniversalPath>& Paths() const { return mPaths; }
    int AddObserver(std::function<void()> observer);
    void RemoveObserver(int id);

private:
    ManageFavoritesSingleton() = default;
    void Save() const;

    std::vector<Quarn::UniversalPath> mPaths;
    std::vector<std::pair<int, std::function<void()>>> mObservers;
    int mNextObserver{1};
};
