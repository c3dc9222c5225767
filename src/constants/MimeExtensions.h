#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// One row of the table that names the file extension under which the web
/// viewer stores downloaded content, by the subtype of its content type.
struct MimeExtensionEntry {
    std::u16string_view subtype; ///< searched for inside the subtype, lower case
    std::u16string_view extension; ///< without its dot
    uint8_t isText;             ///< 1 when the content may be read back as text
};

/// In search order: the first row whose subtype occurs inside the lowered
/// subtype wins ("svg" before "xml", so image/svg+xml is stored as .svg).
inline constexpr std::array<MimeExtensionEntry, 19> kMimeSubtypeExtensions{{
    {u"html", u"htm", 1},  {u"svg", u"svg", 1},       {u"gif", u"gif", 0},   {u"jpeg", u"jpg", 0},
    {u"plain", u"txt", 1}, {u"tiff", u"tif", 0},      {u"png", u"png", 0},   {u"bmp", u"bmp", 0},
    {u"rtf", u"rtf", 1},   {u"richtext", u"rtf", 1},  {u"pdf", u"pdf", 0},   {u"aiff", u"aif", 0},
    {u"midi", u"mid", 0},  {u"mpeg", u"mp3", 0},      {u"mp3", u"mp3", 0},   {u"wav", u"wav", 0},
    {u"xml", u"xml", 0},   {u"sgml", u"sgml", 0},     {u"text", u"txt", 1},
}};

/// The extension (with its dot) for a content type such as "text/html". True
/// when a row matched; `isText` then takes the row's flag. Not found, the
/// extension is ".txt" and `isText` is left as it was: without a slash, with
/// nothing after it, or with no row inside the subtype.
bool ExtensionForContentType(std::u16string_view contentType, std::u16string& extension, bool& isText);
