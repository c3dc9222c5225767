/*
 * Maps a content type to the extension and text flag of the first table row found inside its
 * lowered subtype, with .txt as the fallback.
 */
#include "constants/MimeExtensions.h"

bool ExtensionForContentType(std::u16string_view contentType, std::u16string& extension, bool& isText) {
    extension = u".txt";
    const size_t slash = contentType.find(u'/');
    if (slash == std::u16string_view::npos || slash + 1 >= contentType.size()) return false;
    // Subtypes are ASCII tokens: lowering their letters is all the case rule needs.
    std::u16string subtype(contentType.substr(slash + 1));
    for (char16_t& c : subtype)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const MimeExtensionEntry& row : kMimeSubtypeExtensions) {
        // A substring test: "application/xhtml+xml" meets the html row before the xml row and
        // gives .htm.
        if (subtype.find(row.subtype) == std::u16string::npos) continue;
        extension = u"." + std::u16string(row.extension);
        isText = row.isText != 0;
        return true;
    }
    return false;
}
