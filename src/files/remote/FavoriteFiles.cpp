#include "files/remote/FavoriteFiles.h"

#include "platkit/XRegistry.h"

#include <algorithm>
#include <string>

namespace {
constexpr const char16_t* kFavoriteFilesSection = u"Favorites";
// A list beyond reason is a damaged registry, not one to walk.
constexpr size_t kMostFavoriteFiles = 10000;

Quarn::unistring FavoriteFileValue(size_t index) {
    return Quarn::unistring::FromUTF8(std::to_string(index));
}
} // namespace

ManageFavoritesSingleton& ManageFavoritesSingleton::Get() {
    static ManageFavoritesSingleton* favorites = [] {
        auto* made = new ManageFavoritesSingleton();
        made->Load();
        return made;
    }();
    return *favorites;
}

void ManageFavoritesSingleton::Load() {
    mPaths.clear();
    XRegistry& registry = XGetAppRegistry();
    for (size_t n = 0; n < kMostFavoriteFiles; ++n) {
        Quarn::unistring text;
        if (!registry.Read(kFavoriteFilesSection, FavoriteFileValue(n), text)) break;
        Quarn::UniversalPath path;
        // A value that is no path is passed over; the numbering goes on.
        if (path.SetUserEntryFormat(text) && IndexOf(path) < 0) mPaths.push_back(path);
    }
}

int ManageFavoritesSingleton::IndexOf(const Quarn::UniversalPath& path) const {
    const auto at = std::find(mPaths.begin(), mPaths.end(), path);
    return at == mPaths.end() ? -1 : static_cast<int>(at - mPaths.begin());
}

void ManageFavoritesSingleton::Add(const Quarn::UniversalPath& path) {
    if (path.IsEmpty() || IndexOf(path) >= 0) return;
    mPaths.push_back(path);
    Save();
    const auto observers = mObservers;
    for (const auto& [id, observer] : observers) observer();
}

void ManageFavoritesSingleton::Save() const {
    XRegistry& registry = XGetAppRegistry();
    // Written whole: a value left past a gap would join the list once it grows to it.
    registry.DeleteSection(kFavoriteFilesSection);
    for (size_t i = 0; i < mPaths.size(); ++i)
        registry.Write(kFavoriteFilesSection, FavoriteFileValue(i), mPaths[i].GetUserEntryFormat());
}

int ManageFavoritesSingleton::AddObserver(std::function<void()> observer) {
    mObservers.emplace_back(mNextObserver, std::move(observer));
    return mNextObserver++;
}

void ManageFavoritesSingleton::RemoveObserver(int id) {
    std::erase_if(mObservers, [id](const auto& entry) { return entry.first == id; });
}
