#include "bridgekit/CAppServices.h"
#include "testing/CallTrace.h"

namespace {
CAppServices* sServices = nullptr;
}

void SetInteropAppServices(CAppServices* services) {
    Testing::CallTrace::Note("SetInteropAppServices");
    sServices = services;
}
CAppServices* GetInteropAppServices() {
    return sServices;
}
