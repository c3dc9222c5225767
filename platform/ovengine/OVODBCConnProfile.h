#pragma once

#include "basekit/SecureClear.h"
#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// How a step or a connection reaches an ODBC data source: the source's name,
/// the account that signs in, the query as a text or as a calculation that
/// makes it, and the connection's option flags.
class OVODBCConnProfile {
public:
    enum : int32_t { kQueryText = 0, kQueryCalculated = 1 };
    /// Flag bits: the sign-in is remembered; the remember choice may change
    /// (a script step's source was specified).
    enum : uint32_t { kRememberSignIn = 0x20, kStepSource = 0x200 };

    OVODBCConnProfile() = default;
    OVODBCConnProfile(const OVODBCConnProfile&) = default;
    OVODBCConnProfile& operator=(const OVODBCConnProfile&) = default;
    ~OVODBCConnProfile() { SecureClear(mPassword); }

    const unistring& GetDataSourceName() const { return mDataSource; }
    void SetDataSourceName(const unistring& name) { mDataSource = name; }
    const unistring& GetUserNameW() const { return mUser; }
    void SetUserName(const unistring& user) { mUser = user; }
    /// The password is only ever handed to the driver; it is never printed.
    const unistring& GetPassword() const { return mPassword; }
    void SetPassword(const unistring& password) {
        SecureClear(mPassword);
        mPassword = password;
    }
    int32_t GetQueryKind() const { return mQueryKind; }
    void SetQueryKind(int32_t kind) { mQueryKind = kind; }
    const unistring& GetQuery() const { return mQuery; }
    /// The query as the query dialog shows it.
    const unistring& GetQueryForDialog() const { return mQuery; }
    void SetQuery(const unistring& query) { mQuery = query; }
    /// The calculation whose result is the query (kQueryCalculated).
    const unistring& GetODBCCalcString() const { return mCalc; }
    void SetODBCCalcString(const unistring& calc) { mCalc = calc; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t set, uint32_t cleared) { mFlags = (mFlags & ~cleared) | set; }

private:
    unistring mDataSource;
    unistring mUser;
    unistring mPassword;
    int32_t mQueryKind{kQueryText};
    unistring mQuery;
    unistring mCalc;
    uint32_t mFlags{0};
};

} // namespace Quarn
