#pragma once

#include "dbcore/DBError.h"

#include <cstdint>
#include <span>
#include <string>

namespace Quarn {

class HostConnection;

/// Locks between the clients of one hosted file, held by the server for the
/// connection that took them (advisory locks of the connection's session:
/// a definition stays open for change across commits, and a client that
/// goes away lets go of everything it held).

/// The lock number of a key path (never negative).
int64_t HostLockKey(std::span<const uint8_t> keyPath);
/// Takes the lock, or gives false with `holder` naming the session that
/// holds it (its application name); an error when the server cannot be asked.
DBError TryHostLock(HostConnection& connection, int64_t key, bool& taken, std::string& holder);
void ReleaseHostLock(HostConnection& connection, int64_t key);

} // namespace Quarn
