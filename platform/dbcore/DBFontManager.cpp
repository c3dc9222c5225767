/*
 * Supplies font family names as references to static strings, valid until the program ends;
 * unknown fonts get DocumentFont's family.
 */
#include "dbcore/DBFontManager.h"

namespace Quarn {

const unistring& DBFontManager::ChromeFont() {
    static const unistring face(u"Sans");
    return face;
}

const unistring& DBFontManager::FontFamily(int16_t font) {
    static const unistring families[FontCount] = {u"Sans", u"Serif", u"Monospace"};
    return families[IsKnownFont(font) ? font : DocumentFont];
}

} // namespace Quarn
