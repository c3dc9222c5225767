#pragma once

#include <cstdint>

namespace Quarn {

class unistring;
class UniversalPath;

/// Where the engine keeps what its secure connections need.
class OpenSSL {
public:
    /// The folder of the trusted certificates (PEM files) of one program
    /// version: <user data folder>/Orvel/<version>/Certificates, where the user
    /// data folder is $XDG_DATA_HOME, else ~/.local/share. Nothing is created;
    /// an empty path when neither variable gives an absolute folder or the
    /// version is not a plain folder name. Every kind
    /// of application shares the folder on this platform.
    static UniversalPath GetDefaultPemDirectory(const unistring& versionText, int32_t appType);
};

} // namespace Quarn
