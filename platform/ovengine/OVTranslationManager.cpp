/*
 * Tells file types by extension, finds Unicode signatures, checks files for well-formed UTF-8 and
 * maps export types to menu entries. The type lookups are driven by two tables. Guessing a type
 * looks at the path alone, while the checks that take a path open and read the file themselves.
 */
#include "ovengine/OVTranslationData.h"

#include "basekit/File.h"

#include <array>

namespace Quarn {

namespace {

struct ExtensionType {
    std::u16string_view extension;
    QuadChar type;
};

// Extensions are written in lower case without a dot, because GuessFileType lowers the path's
// extension and then compares it whole.
constexpr std::array<ExtensionType, 11> kExtensionTypes{{
    {u"ovp12", OVTranslationData::FTOVPro},
    // Database files of older versions, which open converted.
    {u"ovp", OVTranslationData::FTOVPro},
    {u"tab", OVTranslationData::FTTabSep},
    {u"txt", OVTranslationData::FTTabSep},
    {u"csv", OVTranslationData::FTCommaSep},
    {u"mer", OVTranslationData::FTMerge},
    {u"xml", OVTranslationData::FTXML},
    {u"xlsx", OVTranslationData::FTExcel2007},
    // A page's first table, read as tab text.
    {u"htm", OVTranslationData::FTHTML},
    {u"html", OVTranslationData::FTHTML},
    {u"xls", OVTranslationData::FTExcel2003},
}};

} // namespace

namespace {

// The order is the menu's: the entry number is the index plus 1, so FTMerge at index 2 is entry 3.
// Moving a row changes which type a menu choice gives.
constexpr std::array<QuadChar, 6> kExportMenu{
    OVTranslationData::FTCommaSep,        OVTranslationData::FTTabSep,    OVTranslationData::FTMerge,
    OVTranslationData::FTExcel2007Export, OVTranslationData::FTXMLExport, OVTranslationData::FTOVPro,
};

} // namespace

bool OVTranslationManager::IsDeprecatedFormat(QuadChar type) {
    return type == OVTranslationData::FTHTML || type == OVTranslationData::FTDBase ||
           type == OVTranslationData::FTExcel2003;
}

int16_t ExpTypeToMenu(QuadChar type) {
    for (size_t i = 0; i < kExportMenu.size(); ++i)
        if (kExportMenu[i] == type) return static_cast<int16_t>(i + 1);
    return 0;
}

void ExpMenuToType(int index, QuadChar& type) {
    if (index >= 1 && index <= static_cast<int>(kExportMenu.size())) type = kExportMenu[static_cast<size_t>(index - 1)];
}

QuadChar OVTranslationManager::GuessFileType(const UniversalPath& path, QuadChar type, bool) {
    unistring extension = path.GetExtension();
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    // A known extension overrides the type passed in, even a specific one.
    for (const ExtensionType& entry : kExtensionTypes) {
        if (extension == entry.extension) return entry.type;
    }
    return type == OVTranslationData::FTAllAvailable ? OVTranslationData::FTNone : type;
}

int32_t OVTranslationManager::CheckForUnicodeHeader(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return 1;
    if (bytes.starts_with("\xFF\xFE")) return 2;
    if (bytes.starts_with("\xFE\xFF")) return 3;
    return 0;
}

int32_t OVTranslationManager::CheckForUnicodeHeader(const UniversalPath& file, int64_t offset) {
    File in;
    char bytes[3];
    size_t got = 0;
    if (in.Open(file, File::kRead).IsError() || in.Seek(offset).IsError() ||
        in.Read(bytes, sizeof bytes, &got).IsError())
        return 0;
    // A file with fewer than three bytes left is still checked by what was read; FF FE alone gives
    // 2.
    return CheckForUnicodeHeader(std::string_view(bytes, got));
}

bool OVTranslationManager::IsWellFormedUTF8(const UniversalPath& file) {
    File in;
    if (in.Open(file, File::kRead).IsError()) return true;
    std::array<unsigned char, 64 * 1024> chunk{};
    // The continuation bytes the sequence begun still needs, and the range
    // its next byte must fall in (narrower after E0, ED, F0 and F4).
    int32_t needed = 0;
    // This state lives outside the read loop so that a sequence split between two chunks is
    // carried on.
    unsigned char low = 0x80, high = 0xBF;
    for (;;) {
        size_t got = 0;
        if (in.Read(reinterpret_cast<char*>(chunk.data()), chunk.size(), &got).IsError()) return true;
        // A file ending inside a sequence is not well formed; an empty one is.
        if (got == 0) return needed == 0;
        for (size_t i = 0; i < got; ++i) {
            const unsigned char b = chunk[i];
            if (needed > 0) {
                if (b < low || b > high) return false;
                // A narrowed range holds for the second byte alone, so the full one returns here.
                // E2 82 AC passes with `needed` going 2, 1, 0.
                low = 0x80;
                high = 0xBF;
                --needed;
                continue;
            }
            if (b < 0x80) continue;
            // C0 and C1 could begin nothing but overlong forms, so they reach the failing branch,
            // as do stray continuation bytes and F5 to FF.
            if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                needed = 2;
                // Rules out overlong forms such as E0 80 80; the limit after ED excludes the
                // surrogates, and the one after F4 code points above U+10FFFF.
                if (b == 0xE0) low = 0xA0;
                if (b == 0xED) high = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                needed = 3;
                if (b == 0xF0) low = 0x90;
                if (b == 0xF4) high = 0x8F;
            } else {
                return false;
            }
        }
    }
}

} // namespace Quarn
