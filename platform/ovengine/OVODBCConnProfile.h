#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// How a step or a connection reaches an ODBC data source: the source's name,
/// the query as a text or as a calculation that makes it, and the
/// connection's option flags.
class OVODBCConnProfile {
public:
    enum : int32_t { kQueryText = 0, kQueryCalculated = 1 };

    const unistring& GetDataSourceName() const { return mDataSource; }
    void SetDataSourceName(const unistring& name) { mDataSource = name; }
    int32_t GetQueryKind() const { return mQueryKind; }
    void SetQueryKind(int32_t kind) { mQueryKind = kind; }
    const unistring& GetQuery() const { return mQuery; }
    void SetQuery(const unistring& query) { mQuery = query; }
    /// The calculation whose result is the query (kQueryCalculated).
    const unistring& GetODBCCalcString() const { return mCalc; }
    void SetODBCCalcString(const unistring& calc) { mCalc = calc; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t set, uint32_t cleared) { mFlags = (mFlags & ~cleared) | set; }

private:
    unistring mDataSource;
    int32_t mQueryKind{kQueryText};
    unistring mQuery;
    unistring mCalc;
    uint32_t mFlags{0};
};

} // namespace Quarn
