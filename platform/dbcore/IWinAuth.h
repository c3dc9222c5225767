#pragma once

namespace Quarn {

class DBAuthenticationInfo;

/// The program's single sign-on: it produces the tokens of a negotiation with
/// a host and stores them into the credentials.
class IWinAuth {
public:
    virtual ~IWinAuth() = default;
    /// True when a first token was produced and stored into the credentials.
    virtual bool BeginNegotiation(DBAuthenticationInfo& info, bool useGivenCredentials) = 0;
    /// True when the host's token in the credentials was accepted and the next
    /// one stored.
    virtual bool ContinueNegotiation(DBAuthenticationInfo& info) = 0;
};

} // namespace Quarn
