/*
 * Wraps the session bus connection and builds the instance's bus name. A failed connection is
 * reported on stderr the first time only, though later calls try again.
 */
#include "app/AppBus.h"

#include "basekit/unistring.h"
#include "sessionbus/SessionBus.h"

#include <cstdio>

extern const char* const kBusInterfaceXml;

namespace AppBus {

bool Connect() {
    static bool saidNoBus = false;
    if (SessionBus::IsConnected()) return true;
    std::string error;
    if (SessionBus::Connect(error)) return true;
    if (!saidNoBus) {
        std::fprintf(stderr, "orvel: %s; no single-instance check and no automation\n", error.c_str());
        saidNoBus = true;
    }
    return false;
}

void Disconnect() {
    SessionBus::Disconnect();
}

std::string InstanceName(const std::u16string& instance, const std::u16string& extension) {
    std::string element;
    // Works byte by byte on the UTF-8, so "14.0" becomes "14_0" and a two-byte letter such as é
    // becomes two underscores.
    for (char c : Quarn::unistring(instance + extension).ToUTF8()) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        element.push_back(allowed ? c : '_');
    }
    return "org.orvel.Orvel." + element;
}

const char* InterfaceXml() {
    return kBusInterfaceXml;
}

} // namespace AppBus
