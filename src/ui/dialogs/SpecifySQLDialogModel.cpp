/*
 * Serves one SQL window from either of two sources: a connection profile edited in place, or a
 * script step whose profile is read into a local copy, changed and written back through the host.
 * The constructor used decides which pointer is set, and the methods that differ test mProfile
 * first. For a step, the calculation text lives in mQueryCalculation between calls: GetQuery fills
 * it, SpecifyQueryCalculation edits it and SetQuery stores it.
 */
#include "ui/dialogs/SpecifySQLDialogModel.h"

#include <algorithm>

using Quarn::DBError;
using Quarn::OVODBCConnProfile;
using Quarn::unistring;

ProSpecifySQLModel::ProSpecifySQLModel(ISpecifySQLHost& host, Quarn::ScriptStep& step)
    : mHost(host), mStep(&step) {}

ProSpecifySQLModel::ProSpecifySQLModel(ISpecifySQLHost& host, OVODBCConnProfile& profile)
    : mHost(host), mProfile(&profile) {}

bool ProSpecifySQLModel::GetQuery(bool& calculated, unistring& dataSource, unistring& query) {
    if (mProfile) {
        dataSource = mProfile->GetDataSourceName();
        if (mProfile->GetQueryKind() != OVODBCConnProfile::kQueryCalculated) {
            query = mProfile->GetQuery();
        } else {
            // Lines of a calculated text end as a query's lines do.
            query = mHost.SolveCalculation(mProfile->GetODBCCalcString());
            std::ranges::replace(query, u'\u2029', u'\r');
        }
        return false;
    }
    OVODBCConnProfile profile;
    if (!mStep || !mHost.ReadStepProfile(*mStep, profile)) return false;
    calculated = profile.GetQueryKind() == OVODBCConnProfile::kQueryCalculated;
    if (calculated) {
        query = profile.GetODBCCalcString();
        mQueryCalculation = query;
    } else {
        query = profile.GetQuery();
    }
    dataSource = profile.GetDataSourceName();
    return true;
}

bool ProSpecifySQLModel::SetQuery(int32_t kind, int32_t, const unistring& text) {
    if (mProfile) {
        mDirectQuery = text;
        mProfile->SetQueryKind(kind);
        mProfile->SetQuery(text);
        return true;
    }
    OVODBCConnProfile profile;
    if (!mStep || !mHost.ReadStepProfile(*mStep, profile)) return true;
    profile.SetQueryKind(kind);
    // A calculated query is stored from mQueryCalculation and the text argument is ignored, so the
    // calculation must have been loaded or edited before this call.
    if (kind == OVODBCConnProfile::kQueryCalculated)
        profile.SetODBCCalcString(mQueryCalculation);
    else
        profile.SetQuery(text);
    mHost.WriteStepProfile(*mStep, profile);
    return true;
}

// Needs mProfile, which both callers test first. The flag changes stay in the profile even when
// connecting fails; dataSource is written on success only.
DBError ProSpecifySQLModel::ConnectDirect(unistring* dataSource) {
    mProfile->SetFlags(kConnectFlags, kConnectClearedFlags);
    const DBError error = mHost.Connect(*mProfile);
    if (error.IsError())
        mHost.Report(error);
    else if (dataSource)
        *dataSource = mProfile->GetDataSourceName();
    return error;
}

bool ProSpecifySQLModel::ChooseDataSource(unistring& dataSource) {
    if (mProfile) return !ConnectDirect(&dataSource).IsError();
    if (!mStep) return false;
    const DBError error = mHost.ChooseDataSourceForStep(*mStep);
    if (error.IsError()) {
        mHost.Report(error);
        return false;
    }
    // The host puts the choice into the step's stored profile, so that is read afresh to learn the
    // name.
    OVODBCConnProfile profile;
    if (!mHost.ReadStepProfile(*mStep, profile)) return false;
    dataSource = profile.GetDataSourceName();
    return true;
}

bool ProSpecifySQLModel::SpecifyQueryCalculation(unistring& calculation) {
    // Editing a copy lets a cancel leave both the kept calculation and the caller's text as they
    // were.
    unistring edited = mQueryCalculation;
    if (!mHost.EditCalculation(edited)) return false;
    mQueryCalculation = edited;
    calculation = edited;
    return true;
}

bool ProSpecifySQLModel::Confirm() {
    return mProfile ? !ConnectDirect(nullptr).IsError() : true;
}
