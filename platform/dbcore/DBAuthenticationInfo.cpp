#include "dbcore/DBAuthenticationInfo.h"

#include "basekit/SecureClear.h"

namespace Quarn {

DBAuthenticationInfo& DBAuthenticationInfo::operator=(const DBAuthenticationInfo& other) {
    if (this != &other) SetToUserNamePassword(other.mAccountName, other.mPassword);
    return *this;
}

DBAuthenticationInfo::~DBAuthenticationInfo() {
    SecureClear(mPassword);
}

void DBAuthenticationInfo::SetToUserNamePassword(const unistring& accountName, const unistring& password) {
    mAccountName = accountName;
    // The old password is wiped before the string may reallocate.
    SecureClear(mPassword);
    mPassword = password;
}

void DBAuthenticationInfo::Clear() {
    mAccountName.clear();
    SecureClear(mPassword);
}

} // namespace Quarn
