#pragma once

#include "basekit/Machine.h"

#include <vector>

namespace Quarn {

/// The libraries the storage engine runs on: SQLite (the key tree), OpenSSL
/// (password hashes) and zlib (compressed containers).
std::vector<LibraryVersion> GetStorageLibraryVersions();

} // namespace Quarn
