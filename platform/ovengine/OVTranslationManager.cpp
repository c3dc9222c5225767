#include "ovengine/OVTranslationData.h"

namespace Quarn {

QuadChar OVTranslationManager::GuessFileType(const UniversalPath& path, QuadChar type, bool) {
    unistring extension = path.GetExtension();
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (extension == u"ovp12") return OVTranslationData::FTOVPro;
    return type == OVTranslationData::FTAllAvailable ? OVTranslationData::FTNone : type;
}

} // namespace Quarn
