/*
 * Rates a password by its length and by how many of four character kinds it mixes, trying the
 * strictest grade first.
 */
#include "dbcore/PasswordQuality.h"

namespace Quarn {

unistring EARPaswordQualityDescription(const unistring& password) {
    if (password.empty()) return {};
    bool lower = false;
    bool upper = false;
    bool digit = false;
    bool other = false;
    for (char16_t c : password) {
        if (c >= u'a' && c <= u'z')
            lower = true;
        else if (c >= u'A' && c <= u'Z')
            upper = true;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else
            other = true;
    }
    const int kinds = int(lower) + int(upper) + int(digit) + int(other);
    const size_t length = password.size();
    // Length counts UTF-16 units. "abcdefgh1234" has 12 of them but only two kinds, so it falls
    // through to "Good".
    if (length >= 12 && kinds >= 3) return u"Strong";
    if (length >= 10 && kinds >= 2) return u"Good";
    if (length >= 8) return u"Fair";
    return u"Weak";
}

} // namespace Quarn
