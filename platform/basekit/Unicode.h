#pragma once

#include "basekit/unistring.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quarn::Unicode {

/// Text encodings as numbered in stored data.
enum Encoding : int32_t {
    kEncoding_Unknown = 0,
    kEncoding_ASCII = 1,
    kEncoding_Latin1 = 2,
    kEncoding_Mac = 3,
    kEncoding_Windows = 4,
    kEncoding_UTF8 = 5,
    kEncoding_UTF16 = 6,
    kEncoding_ShiftJIS = 7,
};

/// Replaces ^1 to ^4 by the parameter texts. A '^' not followed by 1 to 4 stays.
unistring ParamText(const unistring& text, const unistring& p1 = {}, const unistring& p2 = {},
                    const unistring& p3 = {}, const unistring& p4 = {});

/// The text cut after at most `count` user-perceived characters (graphemes), so
/// that no character is split from its combining marks or emoji parts.
unistring TruncateGraphemes(const unistring& text, size_t count);
/// The longest start of the text that is at most `units` UTF-16 units long and
/// ends between two user-perceived characters: a limit in units (a name's
/// maximum length, a cell's size) never splits a surrogate pair, a base letter
/// from its combining marks or the parts of an emoji.
unistring CutToLength(const unistring& text, size_t units);
/// The number of user-perceived characters (graphemes) of the text.
size_t CountGraphemes(const unistring& text);

/// The text with its first character in title case ("français" gives
/// "Français"), as a name that heads a menu item is shown.
unistring TitleCaseFirst(const unistring& text);

/// The text without the ampersands that mark a keyboard mnemonic: "&File"
/// gives "File", "a&&b" gives "a&b" (or stays "a&&b" with `keepDoubled`), and
/// an ampersand at the very end stays. The character after a removed
/// ampersand is kept as it is, never taken for a mark itself.
unistring StripMnemonicAmpersands(const unistring& text, bool keepDoubled);

/// The Standard Compression Scheme for Unicode, the form strings take in
/// byte-order streams and stored records.
std::string CompressSCSU(const unistring& text);
/// Whether SCSU keeps every unit of the text as its own byte (printable
/// ASCII, tab, line ends and NUL), as CompressSCSU then writes it.
bool IsPlainForSCSU(std::u16string_view text);
/// False when the bytes are not valid SCSU; text then holds what could be read.
bool ExpandSCSU(const std::string& bytes, unistring& text);

/// Character classes of the first 256 code points: 0 for a character that may
/// be typed into a text, 1 for a control character (every C0 control except
/// the tab, DEL and the C1 controls). Characters above 255 are all of class 0.
extern const std::array<uint8_t, 256> gClassTable;
inline uint8_t CharacterClass(char16_t c) {
    return c < 256 ? gClassTable[c] : 0;
}

} // namespace Quarn::Unicode
