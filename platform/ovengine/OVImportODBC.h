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
    /// Reads the query's result again from its first row.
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
    /// Runs the profile's query, read-only, and reads its whole result:
    /// refused unless it is one SELECT statement. The same query again reads
    /// the result kept from its first run.
    DBError RunQuery();
    /// `check`: the profile's query is checked and run on the source (true
    /// when the source takes it), its result kept for the import;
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
    /// The query's result, read once: the check, the map's preview and the
    /// import itself read it from here rather than running the query again.
    struct Result {
        struct Row {
            std::vector<unistring> values;
            /// A value of the row that could not be read.
            DBError error;
        };
        unistring query;
        std::vector<OVODBCColumnInfo> columns;
        std::vector<Row> rows;
        /// Why the rows stopped before the end of the result.
        DBError endError;
        bool valid{false};
    };

    OVODBCConnProfile mProfile;
    OVSimpleODBC mConnection;
    std::vector<int16_t> mSqlTypes;
    Result mResult;
    size_t mNextRow{0};
    bool mRemember{false};
    bool mQueryOpen{false};
};

} // namespace Quarn
