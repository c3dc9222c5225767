#pragma once

// The model of the Specify SQL window over a script step's ODBC profile, or
// over a connection profile handed in directly.

#include "bridgekit/SpecifySQLModel.h"
#include "dbcore/DBError.h"
#include "ovengine/OVODBCConnProfile.h"
#include "ovengine/ScriptStep.h"

/// What the model needs of the program around it: the step's stored
/// profile, the running script's calculations, the calculation editor and
/// the connections. The program's scripting implements it.
class ISpecifySQLHost {
public:
    virtual ~ISpecifySQLHost() = default;
    /// The step's profile; false when the step has none or it is not an ODBC one.
    virtual bool ReadStepProfile(const Quarn::ScriptStep& step, Quarn::OVODBCConnProfile& profile) = 0;
    virtual void WriteStepProfile(Quarn::ScriptStep& step, const Quarn::OVODBCConnProfile& profile) = 0;
    /// The calculation's result as text, worked out by the running script.
    virtual Quarn::unistring SolveCalculation(const Quarn::unistring& calculation) = 0;
    /// The calculation editor on a text result; false when cancelled.
    virtual bool EditCalculation(Quarn::unistring& calculation) = 0;
    /// Connects (and closes again) to check the profile.
    virtual Quarn::DBError Connect(Quarn::OVODBCConnProfile& profile) = 0;
    /// The user picks the step's data source, which goes into its profile.
    virtual Quarn::DBError ChooseDataSourceForStep(Quarn::ScriptStep& step) = 0;
    /// Tells the user of an error.
    virtual void Report(const Quarn::DBError& error) = 0;
};

class ProSpecifySQLModel : public SpecifySQLModel {
public:
    /// The flags a connection checked from the window is opened with, and
    /// those it is opened without.
    static constexpr uint32_t kConnectFlags = 8 | 16 | 64;
    static constexpr uint32_t kConnectClearedFlags = 32 | 512;

    /// Over a step's profile.
    ProSpecifySQLModel(ISpecifySQLHost& host, Quarn::ScriptStep& step);
    /// Over a profile handed in: the window edits it in place.
    ProSpecifySQLModel(ISpecifySQLHost& host, Quarn::OVODBCConnProfile& profile);

    bool IsDirect() override { return mProfile != nullptr; }
    /// Direct: hands out the data source and the query (a calculated one
    /// worked out, its paragraph separators made returns) and answers false.
    /// From a step: its profile's source and query (or calculation), true.
    bool GetQuery(bool& calculated, Quarn::unistring& dataSource, Quarn::unistring& query) override;
    bool SetQuery(int32_t kind, int32_t ignored, const Quarn::unistring& text) override;
    bool ChooseDataSource(Quarn::unistring& dataSource) override;
    bool SpecifyQueryCalculation(Quarn::unistring& calculation) override;
    /// Direct: the profile must connect; from a step nothing is checked.
    bool Confirm() override;

    const Quarn::unistring& GetDirectQuery() const { return mDirectQuery; }

private:
    Quarn::DBError ConnectDirect(Quarn::unistring* dataSource);

    ISpecifySQLHost& mHost;
    Quarn::ScriptStep* mStep{nullptr};
    Quarn::OVODBCConnProfile* mProfile{nullptr};
    Quarn::unistring mQueryCalculation;
    Quarn::unistring mDirectQuery;
};
