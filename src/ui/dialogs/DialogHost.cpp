/*
 * Keeps one host pointer, null until set; setting again replaces it.
 */
#include "ui/dialogs/DialogHost.h"

namespace {
DialogHost* sDialogHost = nullptr;
} // namespace

DialogHost* GetDialogHost() {
    return sDialogHost;
}
void SetDialogHost(DialogHost* host) {
    sDialogHost = host;
}
