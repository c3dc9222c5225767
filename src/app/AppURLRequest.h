#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"

#include <map>
#include <optional>

namespace Quarn {
class OVWindowModel;
}

/// An address of the program's own scheme, "ovp://host/file?query": it opens
/// the file and may run one of its scripts with a parameter and local
/// variables. The query only ever names things the file already has; nothing
/// in an address is run as a command or read as a path beyond the one file name.
class AppURLRequest {
public:
    /// Longer addresses are refused unread.
    static constexpr size_t kMaxAddressLength = 4096;

    explicit AppURLRequest(const Quarn::unistring& address);

    /// The address could be taken apart (its scheme, host, object name).
    bool IsValid() const { return mValid; }
    const Quarn::unistring& GetProtocol() const { return mProtocol; }
    const Quarn::unistring& GetHost() const { return mHost; }
    const Quarn::unistring& GetPort() const { return mPort; }
    const Quarn::unistring& GetAccount() const { return mAccount; }
    const Quarn::unistring& GetPassword() const { return mPassword; }
    const Quarn::unistring& GetObjectName() const { return mObjectName; }

    const Quarn::unistring& GetScriptName() const { return mScriptName; }
    const Quarn::unistring& GetScriptParameter() const { return mScriptParameter; }
    /// The $name variables, by their names as written ("$v").
    const std::map<Quarn::unistring, Quarn::unistring>& GetVariables() const { return mVariables; }

    /// The host as a network address: an IPv6 host bracketed, the port appended.
    Quarn::unistring GetNetAddress() const;
    /// The file's name: the object name up to its query, "+" read as a blank and
    /// percent escapes decoded once; none when that is no plain file name.
    std::optional<Quarn::unistring> GetFileName() const;

    /// Opens the file and runs the named script in its new window; 0 on
    /// success, 5 for an address of another scheme, 104 when the file has no
    /// script of that name (the file stays open), else the open's error with
    /// the file's name attached.
    Quarn::DBError Execute();

private:
    bool mValid{false};
    Quarn::unistring mProtocol;
    Quarn::unistring mAccount;
    Quarn::unistring mPassword;
    Quarn::unistring mHost;
    Quarn::unistring mPort;
    Quarn::unistring mObjectName;
    Quarn::unistring mScriptName;
    Quarn::unistring mScriptParameter;
    std::map<Quarn::unistring, Quarn::unistring> mVariables;
};

/// The request holds a valid address of the program's own scheme.
bool IsAppProtocolURL(const AppURLRequest& request);
/// Reads the query of an address: "script", "param" (any case) and $name
/// items, each name and value percent-decoded once. Always true.
bool ParseAppURLQuery(const Quarn::unistring& address, Quarn::unistring& scriptName, Quarn::unistring& parameter,
                      std::map<Quarn::unistring, Quarn::unistring>& variables);
/// Decodes %XX escapes once, as UTF-8; none for a broken escape, text that is
/// not UTF-8, or a zero character.
std::optional<Quarn::unistring> DecodePercentEscapes(const Quarn::unistring& text);
