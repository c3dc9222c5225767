/*
 * Writes a COLORREF as hex text, lowest byte first, so red leads: 0x00336699 becomes "#996633".
 */
#include "platkit/XColorPalette.h"

Quarn::unistring XColorPalette::ColorTitle(uint32_t colorRef) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (colorRef == kNoColorRef) return u"None";
    Quarn::unistring title(u"#");
    for (int shift : {0, 8, 16}) {
        const uint32_t byte = (colorRef >> shift) & 0xFF;
        title += kDigits[byte >> 4];
        title += kDigits[byte & 0xF];
    }
    return title;
}
