#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// What a web viewer reads from and hands to the browser control as text:
/// the page's bytes decoded by the character set the page names, the file
/// extension data content is shown under, the address a page text is loaded
/// from, and the loading message of an address.
namespace WebViewerSource {

/// The code page of a character set name (exact, lower-case names of the
/// table); an unknown name gives the ANSI code page, 1252.
int32_t LookupCodePage(std::string_view name);

/// The page's bytes as text: "unicode" and "unicodeFFFE" are UTF-16 after a
/// byte-order mark (little- and big-endian); any other name goes through the
/// converter of its code page. False when no converter takes the code page.
bool DecodePageBytes(const uint8_t* bytes, size_t count, std::string_view charset, Quarn::unistring& text);

/// The extension (with its dot) data of the MIME type is shown under, and
/// whether it is written after a UTF-8 byte-order mark. False, with ".txt"
/// and `byteOrderMark` untouched, when the type names none.
bool ExtensionForMimeType(std::string_view mimeType, std::string& extension, bool& byteOrderMark);

/// The address the browser control is given for a source text: a "data:"
/// page has its text percent-encoded (a bare "#" would end the page, a bare
/// "%" start an escape); every other address is handed over as it is.
std::string AddressForControl(std::string_view source);

/// The status text while `address` loads, or empty for none: mail addresses
/// and blank pages say nothing; for a blank page the source is told instead.
/// A container (`forContainer`) says only that it is preparing.
Quarn::unistring LoadingMessage(std::string_view address, std::string_view source, bool forContainer);

/// The text read back from data content written with a byte-order mark.
bool ReadBackDataContent(const std::vector<uint8_t>& fileBytes, Quarn::unistring& text);

} // namespace WebViewerSource
