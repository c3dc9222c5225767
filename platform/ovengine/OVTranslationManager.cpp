#include "ovengine/OVTranslationData.h"

#include "basekit/File.h"

#include <array>

namespace Quarn {

namespace {

struct ExtensionType {
    std::u16string_view extension;
    QuadChar type;
};

constexpr std::array<ExtensionType, 5> kExtensionTypes{{
    {u"ovp12", OVTranslationData::FTOVPro},
    {u"tab", OVTranslationData::FTTabSep},
    {u"txt", OVTranslationData::FTTabSep},
    {u"csv", OVTranslationData::FTCommaSep},
    {u"mer", OVTranslationData::FTMerge},
}};

} // namespace

QuadChar OVTranslationManager::GuessFileType(const UniversalPath& path, QuadChar type, bool) {
    unistring extension = path.GetExtension();
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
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
    return CheckForUnicodeHeader(std::string_view(bytes, got));
}

} // namespace Quarn
