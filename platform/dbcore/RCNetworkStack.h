#pragma once

#include "dbcore/DBError.h"

namespace Quarn {

/// The storage engine's client side of host connections. Hosted files are not
/// reached from here yet; initialising succeeds so that start-up goes on.
class RCNetworkStack {
public:
    /// The broker carries objects between the stack and the program; none is
    /// needed yet, so it is not kept.
    DBError Initialize(void* /*broker*/, bool /*flag*/) {
        mInitialized = true;
        return DBError();
    }
    bool IsInitialized() const { return mInitialized; }

private:
    bool mInitialized{false};
};

} // namespace Quarn
