#include "dbcore/DBFontManager.h"

namespace Quarn {

const unistring& DBFontManager::ChromeFont() {
    static const unistring face(u"Sans");
    return face;
}

} // namespace Quarn
