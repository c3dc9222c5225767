/*
 * Keeps the settings for a directory server in the registry and searches that server over LDAP for
 * hosts to list. SearchDirectoryHosts checks the address, connects, binds in one of three ways and
 * turns each usable entry into a HostInfo. The bind password is the exception among the settings:
 * it lives in a static string for the run, which WriteLDAPSettings fills and ReadLDAPSettings
 * reads back. Registry text is UTF-16 and the settings hold UTF-8, so both functions convert.
 */
#include "files/remote/DirectoryHosts.h"

#include "platkit/XRegistry.h"

#include <ldap.h>

#include <algorithm>

namespace {

constexpr const char16_t* kSection = u"LDAPHostInfo";
// How long the directory may take to answer a connection or a search.
constexpr int kDirectorySeconds = 10;
constexpr int kMaxEntries = 1000;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there, fall
// below 0x20 and make every accented name count as holding a control character.
bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Gives an empty string when the entry lacks the attribute. The value is copied by its length,
// since LDAP values need not end in a null, and before the array that owns it is freed.
std::string FirstValue(LDAP* ldap, LDAPMessage* entry, const char* attribute) {
    berval** values = ldap_get_values_len(ldap, entry, attribute);
    std::string value;
    if (values && values[0]) value.assign(values[0]->bv_val, values[0]->bv_len);
    if (values) ldap_value_free_len(values);
    return value;
}

// The library calls this when a SASL bind wants input. It supplies nothing and reports success, so
// the user is not prompted.
int QuietInteraction(LDAP*, unsigned, void*, void*) {
    return LDAP_SUCCESS;
}

// The bind password typed this run: the registry would keep it in the clear.
std::string& RunBindPassword() {
    static std::string password;
    return password;
}

} // namespace

// The byte at end is the first one dropped. If the limit falls between 0xC3 and 0xA9, that byte is
// 0xA9, a continuation byte, so end steps back one and the whole character goes. The result can
// therefore be a little shorter than the limit.
std::string CutDirectoryText(const std::string& text) {
    if (text.size() <= kDirectoryTextLimit) return text;
    size_t end = kDirectoryTextLimit;
    // Not in the middle of a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void ReadLDAPSettings(LDAPHostSettings& settings) {
    XRegistry& registry = XGetAppRegistry();
    Quarn::unistring text;
    registry.Read(kSection, u"SrvAddr", text);
    settings.serverAddress = text.ToUTF8();
    // 389 is the standard LDAP port; it is set again here so that a failed read cannot leave
    // another value in the field.
    if (!registry.Read(kSection, u"SrvPort", settings.serverPort, 389)) settings.serverPort = 389;
    registry.Read(kSection, u"SrchBase", text);
    settings.searchBase = text.ToUTF8();
    // Some value names do not match what they hold: LookupBitmap carries the bind account and Anon
    // the useNegotiate flag. WriteLDAPSettings uses the same names, so a change must be made in
    // both or saved settings are lost.
    registry.Read(kSection, u"LookupBitmap", text);
    settings.bindAccount = text.ToUTF8();
    settings.bindPassword = RunBindPassword();
    int32_t flag = 0;
    registry.Read(kSection, u"useSSL", flag, 0);
    settings.useSSL = flag != 0;
    registry.Read(kSection, u"Anon", flag, 0);
    settings.useNegotiate = flag != 0;
    registry.Read(kSection, u"useNTAuth", flag, 0);
    settings.useAccount = flag != 0;
    registry.Read(kSection, u"Domain", text);
    settings.domain = text.ToUTF8();
}

void WriteLDAPSettings(const LDAPHostSettings& settings) {
    XRegistry& registry = XGetAppRegistry();
    registry.Write(kSection, u"SrvAddr", Quarn::unistring::FromUTF8(settings.serverAddress));
    registry.Write(kSection, u"SrvPort", settings.serverPort);
    registry.Write(kSection, u"SrchBase", Quarn::unistring::FromUTF8(settings.searchBase));
    registry.Write(kSection, u"LookupBitmap", Quarn::unistring::FromUTF8(settings.bindAccount));
    // The password is not written: the registry would keep it in the clear.
    // It is kept for the run instead.
    registry.DeleteValue(kSection, u"AttribBindings");
    RunBindPassword() = settings.bindPassword;
    registry.Write(kSection, u"Anon", settings.useNegotiate ? 1 : 0);
    registry.Write(kSection, u"useNTAuth", settings.useAccount ? 1 : 0);
    registry.Write(kSection, u"useSSL", settings.useSSL ? 1 : 0);
    registry.Write(kSection, u"Domain", Quarn::unistring::FromUTF8(settings.domain));
}

// An empty list stands for a refused address, a failed connection, bind or search, and a search
// without matches alike; the caller cannot tell them apart. The call blocks while the server
// answers, so it can take many seconds.
std::vector<HostInfo> SearchDirectoryHosts(const LDAPHostSettings& settings) {
    std::vector<HostInfo> hosts;
    const std::string address = CutDirectoryText(settings.serverAddress);
    // The address goes into the server's URI: a name, an address or a bracketed address only.
    if (address.empty() || HasControl(address) || address.find_first_of("/?#@ ") != std::string::npos ||
        settings.serverPort <= 0 || settings.serverPort > 65535)
        return hosts;
    const std::string uri =
        std::string(settings.useSSL ? "ldaps://" : "ldap://") + address + ":" + std::to_string(settings.serverPort);
    LDAP* ldap = nullptr;
    if (ldap_initialize(&ldap, uri.c_str()) != LDAP_SUCCESS || !ldap) return hosts;
    // ldap_initialize only prepares the handle and the first operation connects, so the options
    // must be set before the bind.
    const int version = LDAP_VERSION3;
    timeval timeout{kDirectorySeconds, 0};
    ldap_set_option(ldap, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ldap, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    // With referrals on, the library would go on to other servers named in the answer.
    ldap_set_option(ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);

    int result = LDAP_SUCCESS;
    // useNegotiate wins when both flags are set.
    if (settings.useNegotiate) {
        // The user's own ticket; no name or password travels.
        result = ldap_sasl_interactive_bind_s(ldap, nullptr, "GSSAPI", nullptr, nullptr, LDAP_SASL_QUIET,
                                              QuietInteraction, nullptr);
    } else if (settings.useAccount) {
        // An account without its password would bind as nobody: nothing is asked then.
        if (settings.bindPassword.empty()) result = LDAP_INAPPROPRIATE_AUTH;
        // A password goes only over an encrypted connection.
        if (result == LDAP_SUCCESS && !settings.useSSL) result = ldap_start_tls_s(ldap, nullptr, nullptr);
        // The result carries through the steps: a missing password or a failed TLS start skips the
        // bind, so the password is not sent.
        if (result == LDAP_SUCCESS) {
            const std::string account = CutDirectoryText(settings.bindAccount);
            // A copy that is not const, because berval takes a writable pointer.
            std::string password = CutDirectoryText(settings.bindPassword);
            berval credentials{static_cast<ber_len_t>(password.size()), password.data()};
            result = ldap_sasl_bind_s(ldap, account.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
            std::fill(password.begin(), password.end(), '\0');
        }
    } else {
        // No name and an empty password make an anonymous bind.
        berval none{0, nullptr};
        result = ldap_sasl_bind_s(ldap, nullptr, LDAP_SASL_SIMPLE, &none, nullptr, nullptr, nullptr);
    }
    // The unbind call also frees the handle, so it is needed even when the bind failed.
    if (result != LDAP_SUCCESS) {
        ldap_unbind_ext_s(ldap, nullptr, nullptr);
        return hosts;
    }
    const std::string base = CutDirectoryText(settings.searchBase);
    // The search takes writable char pointers, hence arrays rather than literals; the null pointer
    // ends the list.
    char name[] = "name", common[] = "cn", binding[] = "serviceBindingInformation", keywords[] = "keywords";
    char* attributes[] = {name, common, binding, keywords, nullptr};
    LDAPMessage* found = nullptr;
    result = ldap_search_ext_s(ldap, base.c_str(), LDAP_SCOPE_SUBTREE, kDirectoryHostFilter, attributes, 0, nullptr,
                               nullptr, &timeout, kMaxEntries, &found);
    // A directory with more than kMaxEntries matches reports the limit as an error but still
    // delivers the entries found so far, and those are kept.
    if (result == LDAP_SUCCESS || result == LDAP_SIZELIMIT_EXCEEDED) {
        for (LDAPMessage* entry = ldap_first_entry(ldap, found); entry; entry = ldap_next_entry(ldap, entry)) {
            std::string display = FirstValue(ldap, entry, "name");
            if (display.empty()) display = FirstValue(ldap, entry, "cn");
            // Only the first binding counts. The length test below is in UTF-8 bytes: 128 two-byte
            // letters make 256 and the entry is skipped.
            const std::string where = FirstValue(ldap, entry, "serviceBindingInformation");
            // What the directory holds is checked as any typed host is.
            if (display.empty() || where.empty() || display.size() > 255 || HasControl(display)) continue;
            HostInfo host;
            host.showAllFiles = true;
            host.displayName = Quarn::unistring::FromUTF8(display);
            if (!FavoriteHostsSingleton::ReadAddress(Quarn::unistring::FromUTF8(where), host.address)) continue;
            hosts.push_back(std::move(host));
        }
    }
    // A failed search can also leave a result to free. The entries walked above belong to it, so
    // it is freed once, after the loop.
    if (found) ldap_msgfree(found);
    ldap_unbind_ext_s(ldap, nullptr, nullptr);
    return hosts;
}
