#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Quarn {

/// A four-character code of a file, picture, sound, clipboard or exchange type,
/// held in its written order ('PNGf' is the bytes 'P', 'N', 'G', 'f').
class QuadChar {
public:
    constexpr QuadChar() = default;
    constexpr QuadChar(const char (&text)[5]) : mBytes{text[0], text[1], text[2], text[3]} {}
    static constexpr QuadChar FromBytes(const char* b) { return QuadChar(b[0], b[1], b[2], b[3]); }
    /// The code read as a big-endian number: the first character is the high byte.
    static constexpr QuadChar FromValue(uint32_t v) {
        return QuadChar(char(v >> 24), char(v >> 16), char(v >> 8), char(v));
    }

    constexpr uint32_t GetValue() const {
        return uint32_t(uint8_t(mBytes[0])) << 24 | uint32_t(uint8_t(mBytes[1])) << 16 |
               uint32_t(uint8_t(mBytes[2])) << 8 | uint32_t(uint8_t(mBytes[3]));
    }
    constexpr const char* Bytes() const { return mBytes.data(); }
    char* MutableBytes() { return mBytes.data(); }
    std::string ToString() const { return std::string(mBytes.data(), 4); }

    constexpr bool operator==(const QuadChar& o) const = default;
    constexpr auto operator<=>(const QuadChar& o) const { return GetValue() <=> o.GetValue(); }

    static const QuadChar kType_None;

private:
    constexpr QuadChar(char a, char b, char c, char d) : mBytes{a, b, c, d} {}
    std::array<char, 4> mBytes{0, 0, 0, 0};
};

inline constexpr QuadChar QuadChar::kType_None{};

} // namespace Quarn
