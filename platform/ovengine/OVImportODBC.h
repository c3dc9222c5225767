#pragma once

#include "ovengine/OVImportManager.h"
#include "ovengine/OVODBCConnProfile.h"
#include "ovengine/OVSimpleODBC.h"

namespace Quarn {

/// Imports the rows of an SQL query run on an ODBC data source: the query's
/// columns, named and typed as the driver describes them, are the columns,
/// and each row a record. The source is never a file: the data source, the
/// sign-in and the query come from the hooks below, which the program's
/// subclass answers with its dialogs (the engine alone answers none).
class OVImportODBC : public OVImportTranslator {
public:
    explicit OVImportODBC(OVODBCConnProfile profile = {});
    ~OVImportODBC() override;

    /// An empty path asks for the source, signs in, asks for the query and
    /// runs it; a path is refused, since no data source is a file.
    DBError OpenTranslator(const UniversalPath& path) override;
    void CloseTranslator() override;
    /// Runs the query again from its first row.
    DBError RestartFile(bool) override;
    Next GetNextRecord(DelimitedRow& record) override;
    unistring GetDataSourceName() const override { return mProfile.GetDataSourceName(); }
    unistring GetDataSourceBaseName() const override { return mProfile.GetDataSourceName(); }
    int32_t GetColumnDataType(int32_t column) const override;
    /// 1: progress counts records.
    int32_t GetProgressType() const override { return 1; }
    /// A row's column holds one value.
    DBError LearnRepetitions() override { return {}; }

    /// Connects with the profile's data source and sign-in.
    DBError Connect();
    /// Runs the profile's query: refused unless it is one SELECT statement.
    DBError RunQuery();
    /// `check`: the profile's query is checked, run on the source and its
    /// result closed without a row read (true when the source takes it);
    /// otherwise the query builder hook edits it (true on OK, the profile
    /// then holding the builder's statement).
    bool OpenQueryBuilder(bool check, bool testOnOK);

    OVODBCConnProfile& GetProfile() { return mProfile; }
    OVSimpleODBC& GetConnection() { return mConnection; }
    bool IsSignInRemembered() const { return mRemember; }

    // What the program's subclass asks the user; each is true on OK.
    virtual bool ChooseDataSource(unistring& dataSource, OVSimpleODBC& connection);
    virtual bool AskSignIn(bool force, const unistring& dataSource, OVODBCConnProfile& profile, bool& remember,
                           unistring& user, unistring& password);
    virtual bool SpecifyQuery(DBError& error);
    virtual bool RunQueryBuilder(const unistring& dataSource, unistring& statement, OVSimpleODBC& connection,
                                 bool testOnOK);

private:
    OVODBCConnProfile mProfile;
    OVSimpleODBC mConnection;
    std::vector<int16_t> mSqlTypes;
    bool mRemember{false};
    bool mQueryOpen{false};
};

} // namespace Quarn
