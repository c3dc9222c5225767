#include "layoutmode/inspector/PropertyManagers.h"

PropGroupProxy& GetSelectionPropGroupProxy() {
    static PropGroupProxy proxy;
    return proxy;
}

PropGroupProxy& GetDocWindowPropGroupProxy() {
    static PropGroupProxy proxy;
    return proxy;
}
