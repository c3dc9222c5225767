/*
 * Wipes the old password's characters before the string is replaced, emptied or destroyed.
 * Assignment and the predefined logins both go through SetToUserNamePassword, which resets the
 * predefined kind, so they set that kind only after the call.
 */
#include "dbcore/DBAuthenticationInfo.h"

#include "basekit/SecureClear.h"
#include "dbcore/DBUserAccountCatalog.h"

namespace Quarn {

DBAuthenticationInfo& DBAuthenticationInfo::operator=(const DBAuthenticationInfo& other) {
    // Without this test, self-assignment would wipe the password before copying it from itself.
    if (this == &other) return *this;
    SetToUserNamePassword(other.mAccountName, other.mPassword);
    mPredefined = other.mPredefined;
    mPromptForAuth = other.mPromptForAuth;
    return *this;
}

DBAuthenticationInfo::~DBAuthenticationInfo() {
    SecureClear(mPassword);
}

void DBAuthenticationInfo::SetToUserNamePassword(const unistring& accountName, const unistring& password) {
    mAccountName = accountName;
    mPredefined = kNotPredefined;
    // The old password is wiped before the string may reallocate.
    SecureClear(mPassword);
    mPassword = password;
}

void DBAuthenticationInfo::SetToPredefined(int32_t kind) {
    SetToUserNamePassword(kind == kPredefinedGuest ? DBUserAccount::sGuestAccountName : unistring(), {});
    mPredefined = kind;
}

void DBAuthenticationInfo::SetNewPassword(const unistring& password) {
    SecureClear(mPassword);
    mPassword = password;
}

// The prompt flag is left as it was; the account, password and predefined kind go.
void DBAuthenticationInfo::Clear() {
    mAccountName.clear();
    SecureClear(mPassword);
    mPredefined = kNotPredefined;
}

} // namespace Quarn
