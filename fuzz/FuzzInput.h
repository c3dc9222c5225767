#pragma once

// Small helpers the targets share to cut one input into the pieces a reader takes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// The pieces of the input between the separators; a mutation that adds or
/// drops one moves bytes from one piece to the next.
inline std::vector<std::string> Split(std::string_view input, std::string_view separator, size_t maxPieces) {
    std::vector<std::string> pieces;
    while (pieces.size() + 1 < maxPieces) {
        const size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    pieces.emplace_back(input);
    return pieces;
}

/// A fault the reader let through: the fuzzer, and the replay, stop on it.
[[noreturn]] void Fail(const char* what);

} // namespace Fuzz
