#pragma once

#include "basekit/unistring.h"

namespace Quarn {

/// The credentials a file is opened with: an account name and its password.
/// The password lives only in memory and is wiped when the object goes.
class DBAuthenticationInfo {
public:
    /// No account and no password: the file's default login applies.
    static const DBAuthenticationInfo sEmptyInfo;
    static const DBAuthenticationInfo& EmptyInfo() { return sEmptyInfo; }

    DBAuthenticationInfo() = default;
    DBAuthenticationInfo(const unistring& accountName, const unistring& password)
        : mAccountName(accountName), mPassword(password) {}
    DBAuthenticationInfo(const DBAuthenticationInfo& other) = default;
    DBAuthenticationInfo& operator=(const DBAuthenticationInfo& other);
    ~DBAuthenticationInfo();

    const unistring& GetAccountName() const { return mAccountName; }
    const unistring& GetPassword() const { return mPassword; }
    void SetToUserNamePassword(const unistring& accountName, const unistring& password);
    bool IsEmpty() const { return mAccountName.empty() && mPassword.empty(); }
    void Clear();

private:
    unistring mAccountName;
    unistring mPassword;
};

inline const DBAuthenticationInfo DBAuthenticationInfo::sEmptyInfo{};

} // namespace Quarn
