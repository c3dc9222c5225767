/*
 * Keeps one shared services pointer, null until set, without owning it.
 */
#include "bridgekit/CAppServices.h"

namespace {
CAppServices* sServices = nullptr;
}

void SetInteropAppServices(CAppServices* services) {
    sServices = services;
}
CAppServices* GetInteropAppServices() {
    return sServices;
}
