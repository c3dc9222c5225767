#pragma once

// Reading what a web address holds (libcurl). Only http and https are read,
// redirects included; a read is bounded in time and in size, so that an
// address given by a script or a user can neither hang the program nor fill
// its memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Net {

struct FetchLimits {
    /// The whole read, connection included.
    int32_t timeoutSeconds{30};
    /// The most bytes taken; a larger body fails the read.
    size_t maxBytes{size_t(16) << 20};
};

enum class FetchError : int32_t {
    kNone = 0,
    kBadAddress,   // not an http or https address
    kUnreachable,  // no connection, or the name not found
    kTimedOut,
    kTooLarge,
    kHttpStatus,   // the server answered with a status of 400 or more
    kFailed,       // any other failure of the transfer
};

struct FetchResult {
    FetchError error{FetchError::kNone};
    long status{0};
    std::string body;
    std::string contentType;
    /// The library's words for a failure.
    std::string detail;
};

/// Whether the text is an http or https address (case of the scheme ignored).
bool IsWebAddress(const std::string& url);

FetchResult FetchURL(const std::string& url, const FetchLimits& limits = {});

} // namespace Net
