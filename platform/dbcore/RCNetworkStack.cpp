/*
 * Finds hosts on the local network through Avahi, running a poll loop of its own on the calling
 * thread until the answers are in or the browse time is over. The callbacks run inside that loop
 * and share one LocalBrowse, a local of GetLocalHostList: the browser starts a resolver for a
 * service it finds, and the resolver's answer adds the host. A failure or the deadline ends the
 * wait early, and the hosts found so far are still returned.
 */
#include "dbcore/RCNetworkStack.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <chrono>
#include <string>

namespace Quarn {

namespace {

// How long a browse waits for the network's answers.
constexpr auto kBrowseTime = std::chrono::seconds(2);

struct LocalBrowse {
    AvahiClient* client{nullptr};
    std::vector<HostAddress> hosts;
    // Resolvers started and not yet answered.
    int resolving{0};
    bool allForNow{false};
    bool failed{false};
};

void OnClientState(AvahiClient*, AvahiClientState state, void* data) {
    if (state == AVAHI_CLIENT_FAILURE) static_cast<LocalBrowse*>(data)->failed = true;
}

void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                const char*, const char*, const char* hostName, const AvahiAddress*, uint16_t port,
                AvahiStringList*, AvahiLookupResultFlags, void* data) {
    auto* browse = static_cast<LocalBrowse*>(data);
    if (event == AVAHI_RESOLVER_FOUND && hostName) {
        // What the network announces is checked as any typed host is.
        HostAddress host;
        if (host.SetText(std::string(hostName) + ":" + std::to_string(port))) {
            bool known = false;
            // One service can be announced on several interfaces and protocols, so a host already
            // listed is not added again.
            for (const HostAddress& seen : browse->hosts) known |= seen == host;
            if (!known) browse->hosts.push_back(host);
        }
    }
    // The count drops on failure too; otherwise one name that cannot be resolved would hold the
    // loop until the deadline.
    --browse->resolving;
    avahi_service_resolver_free(resolver);
}

void OnBrowsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
               const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
    auto* browse = static_cast<LocalBrowse*>(data);
    switch (event) {
    case AVAHI_BROWSER_NEW:
        if (avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                       AvahiLookupFlags(0), OnResolved, browse))
            ++browse->resolving;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
        browse->allForNow = true;
        break;
    case AVAHI_BROWSER_FAILURE:
        browse->failed = true;
        break;
    default:
        break;
    }
}

} // namespace

std::vector<HostAddress> RCNetworkStack::GetLocalHostList() {
    LocalBrowse browse;
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll) return {};
    int error = 0;
    // Without a daemon the client cannot be made: no hosts, no error.
    browse.client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), OnClientState, &browse, &error);
    if (browse.client) {
        AvahiServiceBrowser* browser =
            avahi_service_browser_new(browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kServiceType, nullptr,
                                      AvahiLookupFlags(0), OnBrowsed, &browse);
        const auto deadline = std::chrono::steady_clock::now() + kBrowseTime;
        // The browser can report all for now while names are still being resolved, so both
        // conditions must hold before the wait ends.
        while (browser && !browse.failed && (!browse.allForNow || browse.resolving > 0) &&
               std::chrono::steady_clock::now() < deadline) {
            // Waits at most 100 ms at a time, so the deadline is looked at even when the network
            // is silent.
            if (avahi_simple_poll_iterate(poll, 100) != 0) break;
        }
        if (browser) avahi_service_browser_free(browser);
        // Takes the resolvers still open with it, and goes before the poll it runs on.
        avahi_client_free(browse.client);
    }
    avahi_simple_poll_free(poll);
    return browse.hosts;
}

} // namespace Quarn
