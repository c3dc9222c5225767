#pragma once

#include "dbcore/IWinAuth.h"

/// The program's single sign-on. It would negotiate with the system's
/// security package "Negotiate"; this platform has none, so no token is ever
/// produced or accepted, and the login goes on to the next way of asking.
class WinAuth : public Quarn::IWinAuth {
public:
    bool BeginNegotiation(Quarn::DBAuthenticationInfo& info, bool useGivenCredentials) override;
    bool ContinueNegotiation(Quarn::DBAuthenticationInfo& info) override;
};

/// The steps of a login (OVAppSession::Authenticate); a call that continues
/// an earlier one takes up the step the earlier one ended in.
enum class LoginStep : int {
    kStart = 0,
    kSingleSignOn = 1,
    kSingleSignOnGoesOn = 2,
    kKeychain = 3,
    kKeychainFailed = 4,
    kSessionName = 5,
    kLoginDialog = 6,
    kAfterLogin = 7,
};
/// The step the last call of Authenticate ended in.
LoginStep GetLoginStep();
