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

    /// The predefined kinds of SetToPredefined.
    enum : int32_t { kNotPredefined = 0, kPredefinedGuest = 1 };

    const unistring& GetAccountName() const { return mAccountName; }
    const unistring& GetPassword() const { return mPassword; }
    void SetToUserNamePassword(const unistring& accountName, const unistring& password);
    /// Credentials of a predefined kind: the guest (kPredefinedGuest) logs in
    /// with the guest account's name, without password.
    void SetToPredefined(int32_t kind);
    int32_t GetPredefined() const { return mPredefined; }
    /// Keeps the account and replaces the password: the one the user typed as
    /// the old password while changing it during a login.
    void SetNewPassword(const unistring& password);
    /// Whether the login dialog is to be shown whatever else would apply.
    bool GetPromptForAuth() const { return mPromptForAuth; }
    void SetPromptForAuth(bool on) { mPromptForAuth = on; }
    bool IsEmpty() const { return mAccountName.empty() && mPassword.empty(); }
    void Clear();

private:
    unistring mAccountName;
    unistring mPassword;
    int32_t mPredefined{kNotPredefined};
    bool mPromptForAuth{false};
};

inline const DBAuthenticationInfo DBAuthenticationInfo::sEmptyInfo{};

} // namespace Quarn
