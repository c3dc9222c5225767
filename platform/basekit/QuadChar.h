/*
 * Wraps four characters as a small value that can be copied, compared and built at compile time.
 * Every way in, whether a literal, raw bytes or a 32-bit number, ends in the same four-byte array.
 * The number form puts the first character in the high byte and is also what ordering uses, so
 * codes sort by their written text read as unsigned bytes. The named constants are declared inside
 * the class and defined after it, where the type is complete.
 */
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
    // The array reference takes only a literal of exactly four characters plus its NUL, so a code
    // of the wrong length does not compile. Shorter codes are padded with blanks, as in "AU  ".
    constexpr QuadChar(const char (&text)[5]) : mBytes{text[0], text[1], text[2], text[3]} {}
    // Reads exactly four bytes and needs no terminator, so it can point into the middle of a
    // buffer.
    static constexpr QuadChar FromBytes(const char* b) { return QuadChar(b[0], b[1], b[2], b[3]); }
    /// The code read as a big-endian number: the first character is the high byte.
    static constexpr QuadChar FromValue(uint32_t v) {
        return QuadChar(char(v >> 24), char(v >> 16), char(v >> 8), char(v));
    }

    // Each char goes through uint8_t first, because a signed char above 0x7F would otherwise
    // spread its sign over the higher bytes. "PNGf" gives 0x504E4766.
    constexpr uint32_t GetValue() const {
        return uint32_t(uint8_t(mBytes[0])) << 24 | uint32_t(uint8_t(mBytes[1])) << 16 |
               uint32_t(uint8_t(mBytes[2])) << 8 | uint32_t(uint8_t(mBytes[3]));
    }
    // Four bytes with no NUL after them, so callers must pass the length along.
    constexpr const char* Bytes() const { return mBytes.data(); }
    char* MutableBytes() { return mBytes.data(); }
    // The explicit length keeps zero bytes: kType_None gives a string of four NULs, not an empty
    // one.
    std::string ToString() const { return std::string(mBytes.data(), 4); }

    constexpr bool operator==(const QuadChar& o) const = default;
    // Compares the numbers rather than the arrays, whose order would depend on whether char is
    // signed.
    constexpr auto operator<=>(const QuadChar& o) const { return GetValue() <=> o.GetValue(); }

    static const QuadChar kType_None;
    // The exchange types of the clipboard and of drags (their flavour numbers
    // are Platkit's).
    static const QuadChar kType_XMLD, kType_TEXT, kType_WTXT, kType_PICT, kType_snd, kType_EPS, kType_META,
        kType_DIB, kType_WAVE, kType_HDrop, kType_GIFf, kType_JPEG, kType_utxt, kType_FILE, kType_FPth,
        kType_LIST, kType_PDF, kType_ZLIB, kType_furl, kType_PNG, kType_XMLO2, kType_DragSourceInfo;
    /// An SVG picture's text.
    static const QuadChar kType_SVG;
    // Video and audio, each kind sharing one flavour.
    static const QuadChar kType_MOV, kType_WMV, kType_MPEG, kType_MP4, kType_AVI, kType_M4V;
    static const QuadChar kType_MP3, kType_WAV, kType_AU, kType_AIFF, kType_M4A, kType_WMA;

private:
    constexpr QuadChar(char a, char b, char c, char d) : mBytes{a, b, c, d} {}
    std::array<char, 4> mBytes{0, 0, 0, 0};
};

// Being inline, these share one definition among all including sources; being constexpr, they are
// ready before any dynamic initialiser runs.
inline constexpr QuadChar QuadChar::kType_None{};
inline constexpr QuadChar QuadChar::kType_XMLD{"XMLD"};
inline constexpr QuadChar QuadChar::kType_TEXT{"TEXT"};
inline constexpr QuadChar QuadChar::kType_WTXT{"WTXT"};
inline constexpr QuadChar QuadChar::kType_PICT{"PICT"};
inline constexpr QuadChar QuadChar::kType_snd{"snd "};
inline constexpr QuadChar QuadChar::kType_EPS{"EPS "};
inline constexpr QuadChar QuadChar::kType_META{"META"};
inline constexpr QuadChar QuadChar::kType_DIB{"DIB "};
inline constexpr QuadChar QuadChar::kType_WAVE{"WAVE"};
// The code, not the constant's name, is what gets stored and compared, and the two may differ, as
// here.
inline constexpr QuadChar QuadChar::kType_HDrop{"HDrp"};
inline constexpr QuadChar QuadChar::kType_GIFf{"GIFf"};
inline constexpr QuadChar QuadChar::kType_JPEG{"JPEG"};
inline constexpr QuadChar QuadChar::kType_utxt{"utxt"};
inline constexpr QuadChar QuadChar::kType_FILE{"FILE"};
inline constexpr QuadChar QuadChar::kType_FPth{"FPth"};
inline constexpr QuadChar QuadChar::kType_LIST{"LIST"};
inline constexpr QuadChar QuadChar::kType_PDF{"PDF "};
inline constexpr QuadChar QuadChar::kType_ZLIB{"ZLIB"};
inline constexpr QuadChar QuadChar::kType_furl{"furl"};
inline constexpr QuadChar QuadChar::kType_PNG{"PNGf"};
inline constexpr QuadChar QuadChar::kType_SVG{"SVG "};
inline constexpr QuadChar QuadChar::kType_XMLO2{"XMO2"};
inline constexpr QuadChar QuadChar::kType_DragSourceInfo{"DSrc"};
inline constexpr QuadChar QuadChar::kType_MOV{"MOV "};
inline constexpr QuadChar QuadChar::kType_WMV{"WMV "};
inline constexpr QuadChar QuadChar::kType_MPEG{"MPEG"};
inline constexpr QuadChar QuadChar::kType_MP4{"MP4 "};
inline constexpr QuadChar QuadChar::kType_AVI{"AVI "};
inline constexpr QuadChar QuadChar::kType_M4V{"M4V "};
inline constexpr QuadChar QuadChar::kType_MP3{"MP3 "};
// A different value from kType_WAVE, whose fourth character is 'E' and not a blank.
inline constexpr QuadChar QuadChar::kType_WAV{"WAV "};
inline constexpr QuadChar QuadChar::kType_AU{"AU  "};
inline constexpr QuadChar QuadChar::kType_AIFF{"AIFF"};
inline constexpr QuadChar QuadChar::kType_M4A{"M4A "};
inline constexpr QuadChar QuadChar::kType_WMA{"WMA "};

} // namespace Quarn
