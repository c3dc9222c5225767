/*
 * Answers questions about windows through one borrowed list pointer, tested on every call. A null
 * window or model therefore means either that no list is installed or that the list found none.
 */
#include "ui/dialogs/AppWindowList.h"

namespace {
AppWindowList* sList = nullptr;
} // namespace

AppWindowList* GetAppWindowList() {
    return sList;
}

void SetAppWindowList(AppWindowList* list) {
    sList = list;
}

Quarn::OVWindowModel* FrontWindowModel(bool hiddenToo, bool activeChildOnly) {
    return sList ? sList->GetFrontWindowModel(hiddenToo, activeChildOnly) : nullptr;
}

XMLWindow* FrontAppWindow(bool documentsOnly) {
    return sList ? sList->GetFrontAppWindow(documentsOnly) : nullptr;
}

XMLWindow* ActiveAppWindow() {
    return sList ? sList->GetActiveAppWindow() : nullptr;
}

XMLWindow* FirstAppWindow() {
    return sList ? sList->GetFirstAppWindow() : nullptr;
}

Quarn::OVWindowModel* ModelOfAppWindow(XMLWindow* window) {
    return sList ? sList->WindowModelOf(window) : nullptr;
}

// The pointer test must come first: it keeps the call from going through null.
bool InKioskMode() {
    return sList && sList->IsKioskModeOn();
}
