#pragma once

#include "files/remote/RemoteHosts.h"

#include <string>
#include <vector>

/// Where the Open Remote dialog's directory view looks for hosts: an LDAP
/// server and how to bind to it. Kept in the registry under "LDAPHostInfo",
/// except the bind password, which this registry could only keep in the
/// clear: it lives for the run.
struct LDAPHostSettings {
    std::string serverAddress;
    int32_t serverPort{389};
    std::string searchBase;
    std::string bindAccount;
    std::string bindPassword;
    /// Bind with the account above; else anonymously.
    bool useAccount{false};
    /// Negotiate: SASL GSSAPI with the user's own ticket.
    bool useNegotiate{false};
    /// LDAP over SSL (ldaps).
    bool useSSL{false};
    std::string domain;

    static int32_t DefaultPort(bool ssl) { return ssl ? 636 : 389; }
};

/// The settings in force: the registry's, with the bind password last
/// written this run (none before).
void ReadLDAPSettings(LDAPHostSettings& settings);
void WriteLDAPSettings(const LDAPHostSettings& settings);

/// The filter the hosts of hosted files are registered under.
inline constexpr const char* kDirectoryHostFilter = "(keywords=C60D3ECE-38DE-4263-941F-A31B83D8DB13)";
/// The longest search base, server address or bind text sent (longer ones are cut).
inline constexpr size_t kDirectoryTextLimit = 1023;

/// The hosts the directory lists: an entry's "name" (or its common name)
/// and its "serviceBindingInformation" as the host's address; an entry
/// without both is left out, as is one whose texts are no host. A bind with
/// the account's password goes only over an encrypted connection (ldaps, or
/// StartTLS the server must offer); without one nothing is bound and the
/// list is empty, as after any other failure.
std::vector<HostInfo> SearchDirectoryHosts(const LDAPHostSettings& settings);

/// A text cut to what is sent, on a whole UTF-8 character.
std::string CutDirectoryText(const std::string& text);
