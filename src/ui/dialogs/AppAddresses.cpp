/*
 * Keeps one opener in a process-wide pointer: installing replaces the previous one, and null
 * brings back the error answer.
 */
#include "ui/dialogs/AppAddresses.h"

namespace {
constexpr int32_t kNotAvailable = 3;
AppAddressOpener sAppAddressOpener = nullptr;
} // namespace

void SetAppAddressOpener(AppAddressOpener opener) {
    sAppAddressOpener = opener;
}

Quarn::DBError OpenAppAddress(const Quarn::unistring& address) {
    return sAppAddressOpener ? sAppAddressOpener(address) : Quarn::DBError(kNotAvailable);
}
