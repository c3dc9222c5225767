#pragma once

#include "ovengine/OVODBCConnProfile.h"
#include "ovengine/OVScript.h"

namespace Quarn {

/// How an Import Records step keeps its ODBC source among its options: the
/// data source's name as the step's name, the query (or the calculation that
/// makes it) as calculation 1, the user name as calculation 2, and two small
/// values. No password is ever kept with a step: a source that asks for one
/// is signed in to when the step runs with its dialogs.
namespace ODBCStepSource {

/// Value sub-keys: the source is an ODBC one (1); the query's kind.
inline constexpr uint16_t kSourceValue = 1;
inline constexpr uint16_t kQueryKindValue = 2;

inline bool Has(const ScriptStepOptions& options) {
    return options.GetValue(kSourceValue) == 1 && !options.name.empty();
}

/// False (the profile untouched) when the options hold no ODBC source.
inline bool Read(const ScriptStepOptions& options, OVODBCConnProfile& profile) {
    if (!Has(options)) return false;
    profile.SetDataSourceName(options.name);
    const int32_t kind = options.GetValue(kQueryKindValue) == OVODBCConnProfile::kQueryCalculated
                             ? OVODBCConnProfile::kQueryCalculated
                             : OVODBCConnProfile::kQueryText;
    profile.SetQueryKind(kind);
    const unistring query = options.calcs.empty() ? unistring() : options.calcs[0];
    if (kind == OVODBCConnProfile::kQueryCalculated) {
        profile.SetODBCCalcString(query);
        profile.SetQuery({});
    } else {
        profile.SetQuery(query);
    }
    profile.SetUserName(options.calcs.size() > 1 ? options.calcs[1] : unistring());
    profile.SetPassword({});
    return true;
}

inline void Write(const OVODBCConnProfile& profile, ScriptStepOptions& options) {
    options.name = profile.GetDataSourceName();
    const bool calculated = profile.GetQueryKind() == OVODBCConnProfile::kQueryCalculated;
    options.calcs.resize(2);
    options.calcs[0] = calculated ? profile.GetODBCCalcString() : profile.GetQuery();
    options.calcs[1] = profile.GetUserNameW();
    options.values[kSourceValue] = 1;
    options.values[kQueryKindValue] = profile.GetQueryKind();
}

} // namespace ODBCStepSource
} // namespace Quarn
