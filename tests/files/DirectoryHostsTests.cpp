#include "files/remote/DirectoryHosts.h"
#include "testing/SlapdServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kKeyword = "keywords: C60D3ECE-38DE-4263-941F-A31B83D8DB13\n";

std::string Entries() {
    const std::string base = Testing::SlapdServer::GetBase();
    return "dn: cn=Office," + base + "\nobjectClass: ovHostPoint\ncn: Office\nserviceBindingInformation: db.example\n" +
           kKeyword + "\n" +
           // No address: left out.
           "dn: cn=Nowhere," + base + "\nobjectClass: ovHostPoint\ncn: Nowhere\n" + kKeyword + "\n" +
           // Not registered for hosted files: not found.
           "dn: cn=Printer," + base + "\nobjectClass: ovHostPoint\ncn: Printer\nserviceBindingInformation: p.example\n\n" +
           "dn: cn=Lab," + base + "\nobjectClass: ovHostPoint\ncn: Lab\nserviceBindingInformation: lab.example:6000\n" +
           kKeyword;
}

TEST(DirectoryHosts, PortsAndCuts) {
    EXPECT_EQ(LDAPHostSettings::DefaultPort(true), 636);
    EXPECT_EQ(LDAPHostSettings::DefaultPort(false), 389);
    EXPECT_EQ(CutDirectoryText(std::string(2000, 'b')).size(), kDirectoryTextLimit);
    // A character that would be cut in two is left out whole.
    const std::string accented = std::string(kDirectoryTextLimit - 1, 'b') + "\xC3\xA9";
    EXPECT_EQ(CutDirectoryText(accented), std::string(kDirectoryTextLimit - 1, 'b'));
    EXPECT_EQ(CutDirectoryText("dc=example"), "dc=example");
}

// The hosts registered in a directory of the test's own; an account's
// password is never sent without an encrypted connection, which this server
// does not offer: the list stays empty then, as after a base the directory
// does not know or a server that is not there.
TEST(DirectoryHosts, TheDirectoryListsItsRegisteredHosts) {
    Testing::SlapdServer directory(Entries());
    if (!directory.IsStarted()) GTEST_SKIP() << directory.GetReason();
    ASSERT_TRUE(directory.GetReason().empty()) << directory.GetReason();
    LDAPHostSettings settings;
    settings.serverAddress = "127.0.0.1";
    settings.serverPort = directory.GetPort();
    settings.searchBase = Testing::SlapdServer::GetBase();
    std::vector<HostInfo> hosts = SearchDirectoryHosts(settings);
    ASSERT_EQ(hosts.size(), 2u);
    std::vector<std::string> found;
    for (const HostInfo& host : hosts) found.push_back(host.displayName.ToUTF8() + " " + host.GetAddressPortString());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Lab lab.example:6000", "Office db.example:5003"}));

    struct Case {
        const char* what;
        LDAPHostSettings settings;
    };
    LDAPHostSettings account = settings;
    account.useAccount = true;
    account.bindAccount = std::string("cn=admin,") + Testing::SlapdServer::GetBase();
    account.bindPassword = "secret";
    LDAPHostSettings otherBase = settings;
    otherBase.searchBase = "dc=elsewhere,dc=org";
    LDAPHostSettings noServer = settings;
    noServer.serverPort = directory.GetPort() == 65535 ? 1 : directory.GetPort() + 1;
    LDAPHostSettings badAddress = settings;
    badAddress.serverAddress = "127.0.0.1/?x";
    const Case empty[] = {{"a password without StartTLS", account},
                          {"a base the directory does not hold", otherBase},
                          {"no server", noServer},
                          {"an address that is no host", badAddress}};
    for (const Case& c : empty) EXPECT_TRUE(SearchDirectoryHosts(c.settings).empty()) << c.what;
}

} // namespace
