/*
 * Supplies an import with the rows of an ODBC query, held in memory, in place of the lines of a
 * file. OpenTranslator settles the data source, the sign-in and the statement in that order, then
 * RestartFile has RunQuery fetch the whole result, and GetNextRecord hands it out row by row.
 * Source, sign-in and query travel in mProfile; the fetched rows stay in mResult, which outlives a
 * restart but not a new Connect or CloseTranslator. The steps that need a user refuse as written
 * here, so an import gets past them only where they are overridden.
 */
#include "ovengine/OVImportODBC.h"

#include "basekit/SecureClear.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn {

namespace {

// The date, time and timestamp cases come in pairs because ODBC 2 and ODBC 3 number these types
// differently. Whatever has no case becomes text: SQL_DECIMAL gives a number field, SQL_VARCHAR
// falls through to kDataText.
int32_t FieldTypeOfSql(int16_t type) {
    switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_BIT:
        return DBField::kDataNumber;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return DBField::kDataDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return DBField::kDataTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return DBField::kDataTimestamp;
    default:
        return DBField::kDataText;
    }
}

} // namespace

OVImportODBC::OVImportODBC(OVODBCConnProfile profile)
    : OVImportTranslator(OVTranslationData::FTODBC), mProfile(std::move(profile)) {
    // The columns' names come from the source, never from a first row.
    mFirstRowIsData = false;
}

OVImportODBC::~OVImportODBC() {
    mConnection.Disconnect(true);
}

bool OVImportODBC::ChooseDataSource(unistring&, OVSimpleODBC&) {
    return false;
}

bool OVImportODBC::AskSignIn(bool, const unistring&, OVODBCConnProfile&, bool&, unistring&, unistring&) {
    return false;
}

// A refusal with an error set makes OpenTranslator return that error; one without is turned into
// kUserCancel there.
bool OVImportODBC::SpecifyQuery(DBError& error) {
    error = DBError(DBError::kUserCancel);
    return false;
}

bool OVImportODBC::RunQueryBuilder(const unistring&, unistring&, OVSimpleODBC&, bool) {
    return false;
}

// Takes everything from mProfile, so source, user name and password must be stored there before
// the call.
DBError OVImportODBC::Connect() {
    // Another source or sign-in may see other rows.
    mResult = {};
    return mConnection.Connect(mProfile.GetDataSourceName(), mProfile.GetUserNameW(), mProfile.GetPassword());
}

DBError OVImportODBC::OpenTranslator(const UniversalPath& path) {
    mError = DBError();
    // A query has no source file, so only an empty path goes on to the chooser.
    if (!path.IsEmpty()) return mError = DBError(DBError::kUserCancel);
    unistring dataSource = mProfile.GetDataSourceName();
    if (!ChooseDataSource(dataSource, mConnection)) return mError = DBError(DBError::kUserCancel);
    if (dataSource != mProfile.GetDataSourceName()) {
        // Another source: the sign-in remembered for the one before is not its.
        mProfile.SetUserName({});
        mProfile.SetPassword({});
    }
    mProfile.SetDataSourceName(dataSource);
    // Read before the question, so that AskSignIn starts from the choice kept in the profile and
    // can change it.
    mRemember = (mProfile.GetFlags() & OVODBCConnProfile::kRememberSignIn) != 0;
    unistring user;
    unistring password;
    const bool signedIn = AskSignIn(false, dataSource, mProfile, mRemember, user, password);
    if (!signedIn) {
        SecureClear(password);
        return mError = DBError(DBError::kUserCancel);
    }
    mProfile.SetUserName(user);
    mProfile.SetPassword(password);
    SecureClear(password);
    // The first argument holds the bits to set, the second those to clear; the flag is in exactly
    // one of them, so an earlier choice is overwritten either way.
    mProfile.SetFlags(mRemember ? uint32_t(OVODBCConnProfile::kRememberSignIn) : 0u,
                      mRemember ? 0u : uint32_t(OVODBCConnProfile::kRememberSignIn));
    if (DBError error = Connect(); error.IsError()) return mError = error;
    DBError queryError;
    if (!SpecifyQuery(queryError)) {
        mConnection.Disconnect(true);
        return mError = queryError.IsError() ? queryError : DBError(DBError::kUserCancel);
    }
    return RestartFile(true);
}

void OVImportODBC::CloseTranslator() {
    mQueryOpen = false;
    mResult = {};
    mConnection.Disconnect(true);
    // A sign-in the user did not ask to keep goes with the connection.
    if (!mRemember) mProfile.SetPassword({});
}

// Leaves mNextRow at the first row and mQueryOpen set when it succeeds. A failure while fetching
// still counts as success here: the rows before it are kept, and GetNextRecord reports the failure
// after the last of them.
DBError OVImportODBC::RunQuery() {
    mQueryOpen = false;
    const unistring& query = mProfile.GetQuery();
    if (ProhibitedSQL(query)) {
        bool blank = true;
        for (char16_t c : query)
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') blank = false;
        return DBError(blank ? OVODBCError::kNoStatement : OVODBCError::kProhibited);
    }
    // The same statement on the same connection is not executed twice: a restart only rewinds to
    // row 0. The text must match exactly, so even an added space runs the query again.
    if (mResult.valid && mResult.query == query) {
        mNextRow = 0;
        mQueryOpen = true;
        return DBError();
    }
    mResult = {};
    if (!mConnection.IsConnected())
        if (DBError error = Connect(); error.IsError()) return error;
    // An import only reads: a SELECT that calls a function that writes is
    // refused by the source.
    if (DBError error = mConnection.SetReadOnly(); error.IsError()) return error;
    if (DBError error = mConnection.ExecuteDirect(query, -1); error.IsError()) return error;
    Result result;
    result.query = query;
    result.columns = mConnection.GetColumns();
    while (mConnection.Fetch()) {
        Result::Row& row = result.rows.emplace_back();
        row.values.resize(result.columns.size());
        // The first value that cannot be read ends its row, but the row stays in the list with its
        // error, so the fetch goes on and the line numbers still count it.
        for (size_t column = 0; column < row.values.size() && !row.error.IsError(); ++column) {
            bool isNull = false;
            row.error = mConnection.GetValue(column, row.values[column], isNull);
        }
    }
    // Fetch's own failure, not a value's.
    result.endError = mConnection.GetLastError();
    mConnection.CloseCursor();
    // A result cut short by a failure is read again next time.
    result.valid = !result.endError.IsError();
    mResult = std::move(result);
    mNextRow = 0;
    mQueryOpen = true;
    return DBError();
}

// The argument has no effect, since no row of a result holds names. Columns are rebuilt each time
// because the query may have changed in between.
DBError OVImportODBC::RestartFile(bool) {
    if (DBError error = RunQuery(); error.IsError()) return mError = error;
    const std::vector<OVODBCColumnInfo>& columns = mResult.columns;
    mColumnCount = int32_t(columns.size());
    mHeaderNames.clear();
    mSqlTypes.clear();
    for (const OVODBCColumnInfo& column : columns) {
        mHeaderNames.push_back(column.name);
        mSqlTypes.push_back(column.sqlType);
    }
    mRepetitions.assign(columns.size(), 1);
    mRecordsSinceRestart = 0;
    return DBError();
}

OVImportTranslator::Next OVImportODBC::GetNextRecord(DelimitedRow& record) {
    record = DelimitedRow();
    if (!mQueryOpen) return Next::kEnd;
    if (mNextRow >= mResult.rows.size()) {
        mQueryOpen = false;
        // The end looks the same to the caller as a complete reading; only GetLastError tells them
        // apart, and mRecordCount is not updated.
        if (mResult.endError.IsError()) {
            mError = mResult.endError;
        } else {
            mRecordCount = mRecordsSinceRestart;
        }
        return Next::kEnd;
    }
    const Result::Row& row = mResult.rows[mNextRow++];
    record.line = ++mRecordsSinceRestart;
    if (row.error.IsError()) {
        mError = row.error;
        return Next::kBadRecord;
    }
    record.values.resize(size_t(mColumnCount));
    for (size_t column = 0; column < size_t(mColumnCount); ++column) {
        // Copied rather than moved, because mResult must stay whole for a later restart.
        unistring value = row.values[column];
        // A value longer than a field holds is imported cut; the record
        // says so and the import logs it.
        if (value.size() > DBData::kMaxTextLength) {
            // Notes the column, repetition 0 and the full length, which has to be taken before the
            // value is shortened.
            record.cut.push_back({column, 0, int64_t(value.size())});
            value.resize(DBData::kMaxTextLength);
        }
        record.values[column].push_back(std::move(value));
    }
    return Next::kRecord;
}

// Before a query has run, or for a column outside the result, the answer is text.
int32_t OVImportODBC::GetColumnDataType(int32_t column) const {
    return column >= 0 && size_t(column) < mSqlTypes.size() ? FieldTypeOfSql(mSqlTypes[size_t(column)])
                                                            : DBField::kDataText;
}

// With `check` the stored query is tried without showing anything; otherwise the builder edits a
// copy, and the profile's query changes only when the builder is accepted.
bool OVImportODBC::OpenQueryBuilder(bool check, bool testOnOK) {
    if (check) {
        if (ProhibitedSQL(mProfile.GetQuery())) return false;
        if (!mConnection.IsConnected() && Connect().IsError()) return false;
        // The query runs once here; the import reads the result kept.
        const DBError error = RunQuery();
        // Reading stays closed until RestartFile, which finds the kept result and opens it again
        // from the first row.
        mQueryOpen = false;
        return !error.IsError();
    }
    unistring statement = mProfile.GetQuery();
    if (!RunQueryBuilder(mProfile.GetDataSourceName(), statement, mConnection, testOnOK)) return false;
    mProfile.SetQuery(statement);
    return true;
}

} // namespace Quarn
