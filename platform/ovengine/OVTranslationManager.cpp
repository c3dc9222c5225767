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

namespace {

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
