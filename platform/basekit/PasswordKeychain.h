#pragma once

#include "basekit/unistring.h"

namespace Quarn {

class UniversalPath;

/// The user's remembered passwords, one entry per file path, kept by the
/// system's keychain. This platform offers the program no keychain: nothing is
/// ever found and nothing can be remembered, and both calls say so. Passwords
/// are never kept anywhere else in its place.
class PasswordKeychain {
public:
    /// False: no entry (here: never one).
    static bool LookupPassword(const UniversalPath& path, unistring& account, unistring& password);
    /// False: the entry could not be kept (here: always).
    static bool AddOrUpdatePassword(const UniversalPath& path, const unistring& account,
                                    const unistring& password, const unistring& label);
};

} // namespace Quarn
