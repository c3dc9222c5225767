#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Quarn {

/// Key bytes in the key tree's order: byte by byte, a prefix before what
/// extends it. The order of std::vector's own comparison, written out so that
/// GCC 12's optimizer does not take its length for a possibly negative one and
/// warn about every map keyed by bytes.
struct KTBytesLess {
    bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
        const size_t common = std::min(a.size(), b.size());
        if (common != 0)
            if (const int order = std::memcmp(a.data(), b.data(), common)) return order < 0;
        return a.size() < b.size();
    }
};

} // namespace Quarn
