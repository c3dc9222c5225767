/*
 * Offers a MAPI send function while a mail client is set; that function checks again, since the
 * client may be cleared in between.
 */
#include "win/WinMapi.h"

namespace {

Win::MailClient* sClient = nullptr;

ULONG SendThroughClient(LHANDLE, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags, ULONG) {
    if (!sClient) return MAPI_E_NOT_SUPPORTED;
    if (!message) return MAPI_E_FAILURE;
    return sClient->SendMail(uiParam, *message, flags);
}

} // namespace

LPMAPISENDMAIL LoadMapiSendMail() {
    return sClient ? &SendThroughClient : nullptr;
}

void Win::SetMailClient(MailClient* client) {
    sClient = client;
}
