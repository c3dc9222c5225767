#pragma once

#include "dbcore/DBFileUser.h"

#include <cstdint>

namespace Quarn {

/// The engine's numbers about a hosted file's connection. Value 1103 is its
/// security: kConnectionEncrypted when the connection is encrypted,
/// kConnectionVerified when the server's certificate and name were verified
/// too; anything else is none.
constexpr int32_t kConnectionSecurityValue = 1103;
constexpr int64_t kConnectionEncrypted = 2;
constexpr int64_t kConnectionVerified = 3;

/// A local file has no connection: every value is 0. Hosted files are not
/// opened here (DBFileUser::IsRemote is false for every file), so every file
/// answers 0.
inline int64_t GetConnectionValue(const DBFileUser&, int32_t) {
    return 0;
}

} // namespace Quarn
