#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTHost.h"

#include <vector>

namespace Quarn {

/// The storage engine's client side of host connections: hosts are reached
/// through libpq (HostConnection), one connection a hosted file.
class RCNetworkStack {
public:
    /// The DNS-SD service type the hosts of shared files announce.
    static constexpr const char* kServiceType = "_orvel._tcp";

    /// The broker carries objects between the stack and the program; none is
    /// needed, so it is not kept.
    DBError Initialize(void* /*broker*/, bool /*flag*/) {
        mInitialized = true;
        return DBError();
    }
    bool IsInitialized() const { return mInitialized; }

    /// The hosts announcing the service on the local network, browsed through
    /// the Avahi daemon for a moment; without a daemon the list is empty, not
    /// an error. Names that are no host text are left out.
    static std::vector<HostAddress> GetLocalHostList();

private:
    bool mInitialized{false};
};

} // namespace Quarn
