#pragma once

#include "testing/TemporaryFolder.h"

#include <string>

namespace Testing {

/// An LDAP server of the test's own: slapd with a directory in a temporary
/// folder, on a free local port, holding the entries of an LDIF text below
/// GetBase(), stopped with the object. It knows the attributes of hosts
/// registered for hosted files ("serviceBindingInformation", "keywords",
/// object class "ovHostPoint"). IsStarted is false, and the test is to skip,
/// when slapd or ldapadd are missing.
class SlapdServer {
public:
    explicit SlapdServer(const std::string& entries);
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    bool IsStarted() const { return mStarted; }
    const std::string& GetReason() const { return mReason; }
    int GetPort() const { return mPort; }
    static const char* GetBase() { return "dc=example,dc=org"; }

private:
    TemporaryFolder mFolder;
    int mPort{0};
    std::string mReason;
    bool mStarted{false};
};

} // namespace Testing
