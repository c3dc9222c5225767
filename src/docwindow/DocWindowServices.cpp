#include "docwindow/DocWindowServices.h"

namespace {
bool sWindowMenuExtraItemAdded = false;
}

Quarn::OVWindowModel* WindowModelFromXMLWindow(XMLWindow*, bool) {
    return nullptr;
}
void ReleaseCachedMenus() {}
bool HasWindowMenuExtraItem() {
    return sWindowMenuExtraItemAdded;
}
void ClearWindowMenuExtraItemFlag() {
    sWindowMenuExtraItemAdded = false;
}
