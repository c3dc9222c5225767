#pragma once

#include "basekit/UniversalPath.h"

#include <functional>
#include <utility>
#include <vector>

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
    /// The position of the path, or -1.
    int IndexOf(const Quarn::UniversalPath& path) const;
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
