#include "files/remote/FavoriteFiles.h"

#include "dbcore/KTHost.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"

#include <algorithm>
#include <set>
#include <string>

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>

namespace {
constexpr const char16_t* kFavoriteFilesSection = u"Favorites";
// A list beyond reason is a damaged registry, not one to walk.
constexpr size_t kMostFavoriteFiles = 10000;

Quarn::unistring FavoriteFileValue(size_t index) {
    return Quarn::unistring::FromUTF8(std::to_string(index));
}
bool IsNumericHost(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The addresses a host answers at, in numeric form; empty when it cannot be
// looked up. A numeric host is never sent to the resolver.
std::set<std::string> HostAddresses(const std::string& host) {
    std::set<std::string> found;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    if (IsNumericHost(host)) hints.ai_flags = AI_NUMERICHOST;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return found;
    for (addrinfo* at = list; at; at = at->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(at->ai_addr, at->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            found.insert(text);
    }
    freeaddrinfo(list);
    return found;
}

bool SameHost(const std::string& a, const std::string& b) {
    if (a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0) return true;
    // A socket folder is a place on this machine, not a host to look up.
    if (a.empty() || b.empty() || a.front() == '/' || b.front() == '/') return false;
    // Two names that differ are two hosts as far as favourites go: only a
    // name against an address asks the resolver.
    if (IsNumericHost(a) == IsNumericHost(b)) return false;
    const std::set<std::string> first = HostAddresses(a);
    for (const std::string& address : HostAddresses(b))
        if (first.count(address)) return true;
    return false;
}

} // namespace

bool CompareFavorites(const Quarn::UniversalPath& entry, const Quarn::UniversalPath& path) {
    if (!entry.IsHosted() || !path.IsHosted() || entry.GetKind() != path.GetKind()) return entry == path;
    Quarn::HostAddress entryHost, pathHost;
    std::string entryName, pathName;
    if (!Quarn::SplitHostedPath(entry, entryHost, entryName) || !Quarn::SplitHostedPath(path, pathHost, pathName))
        return entry == path;
    return entryName == pathName && entryHost.port == pathHost.port && SameHost(entryHost.host, pathHost.host);
}

Quarn::UniversalPath GetUniversalPathWithHostNameIfApplicable(const Quarn::UniversalPath& path) {
    Quarn::HostAddress host;
    std::string name;
    if (!path.IsHosted() || !Quarn::SplitHostedPath(path, host, name) || !IsNumericHost(host.host)) return path;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.host.c_str(), nullptr, &hints, &list) != 0 || !list) return path;
    char text[NI_MAXHOST];
    const bool named = getnameinfo(list->ai_addr, list->ai_addrlen, text, sizeof text, nullptr, 0, NI_NAMEREQD) == 0;
    freeaddrinfo(list);
    if (!named) return path;
    Quarn::HostAddress byName = host;
    // What the resolver says is outside input: it stands in the path only when
    // it reads back as a host.
    if (!byName.SetText(text) || byName.host.empty() || byName.host.front() == '/') return path;
    byName.port = host.port;
    const Quarn::UniversalPath renamed = Quarn::MakeHostedPath(byName, name);
    return renamed.IsEmpty() ? path : renamed;
}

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
    Quarn::HostAddress host;
    std::string name;
    const bool hosted = path.IsHosted() && Quarn::SplitHostedPath(path, host, name) && !name.empty();
    for (size_t i = 0; i < mPaths.size(); ++i)
        if (hosted ? CompareFavorites(mPaths[i], path) : mPaths[i] == path) return static_cast<int>(i);
    return -1;
}

void ManageFavoritesSingleton::RefreshPath(Quarn::OVWindowModel* window) {
    if (!window) return;
    RefreshPath(window->GetFileUser().GetPath());
}

void ManageFavoritesSingleton::RefreshPath(const Quarn::UniversalPath& openedPath) {
    if (openedPath.IsEmpty()) return;
    const Quarn::UniversalPath path = GetUniversalPathWithHostNameIfApplicable(openedPath);
    const int at = IndexOf(path);
    if (at < 0 || mPaths[at] == path) return;
    mPaths[at] = path;
    // Kept as additions are, so that the next run lists the name form.
    Save();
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
