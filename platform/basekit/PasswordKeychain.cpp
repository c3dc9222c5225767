/*
 * Both calls ignore their arguments and report failure; a lookup leaves the caller's account and
 * password strings unchanged.
 */
#include "basekit/PasswordKeychain.h"

namespace Quarn {

bool PasswordKeychain::LookupPassword(const UniversalPath&, unistring&, unistring&) {
    return false;
}

bool PasswordKeychain::AddOrUpdatePassword(const UniversalPath&, const unistring&, const unistring&,
                                           const unistring&) {
    return false;
}

} // namespace Quarn
