#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <memory>
#include <vector>

namespace Quarn {

class DBFileRef;

/// The references to other files (data sources) of a file, below
/// KFileRefCatalog. A reference keeps its paths, tried in order, as one SCSU
/// text under KPathList, the paths separated by CR (U+000D).
class DBFileRefCatalog : public DBCatalog {
public:
    explicit DBFileRefCatalog(KTFile& file) : DBCatalog(file, KFileRefCatalog) {}

    DBError CreateFileRef(const unistring& name, const std::vector<unistring>& paths, KTSerialKey<9>& key);
    std::unique_ptr<DBCatalogMember> MakeMember(const KTAbstractKey& key) override;
    std::unique_ptr<DBMemberIterator> MakeFileRefIterator(int32_t ordering) { return MakeIterator(ordering); }
};

/// One external data source of a file: a list of paths to other files of the
/// program, or an ODBC data source with how it signs in and which tables it
/// offers. A reference written before it had a kind is one of paths, read as
/// it always was.
class DBFileRef : public DBCatalogMember {
public:
    enum Kind : int16_t { kFiles = 0, kODBC = 1 };
    /// How an ODBC source signs in: the user is asked each time; the stored
    /// user name is proposed; or the system's own sign-in, where the program
    /// hands the driver no user name and no password and the driver may need
    /// the name of the service it signs in to. No password is ever written
    /// into the file: whoever reads the file would read it.
    enum Authentication : int16_t { kAskUser = 0, kStoredUser = 1, kSystemSignIn = 2 };

    DBFileRef(DBFileRefCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    std::vector<unistring> GetPaths() const;
    DBError SetPaths(const std::vector<unistring>& paths);

    Kind GetKind() const;
    DBError SetKind(Kind kind);
    bool IsODBC() const { return GetKind() == kODBC; }
    unistring GetDataSourceName() const;
    DBError SetDataSourceName(const unistring& name);
    Authentication GetAuthentication() const;
    DBError SetAuthentication(Authentication mode);
    /// The calculation that gives the user name the stored user's sign-in
    /// proposes.
    unistring GetUserNameW() const;
    DBError SetUserName(const unistring& user);
    /// The calculation that gives the password of the stored user's sign-in.
    /// It may only name a field or a variable, whose value the file keeps as
    /// it keeps any data: a password written into the formula itself would
    /// be kept in the clear in the file's schema. Anything else is refused
    /// with kInvalidRequest; empty asks for no password.
    unistring GetPasswordCalculation() const;
    DBError SetPasswordCalculation(const unistring& calculation);
    /// Whether the calculation only names a field (Table::Field or a bare
    /// name) or a variable ($name, $$name); empty passes too.
    static bool NamesFieldOrVariable(const unistring& calculation);
    /// The service the system's own sign-in names; empty when the driver
    /// needs none.
    unistring GetServiceName() const;
    DBError SetServiceName(const unistring& service);
    /// The tables offered: the names of those shown, empty for all.
    std::vector<unistring> GetTableFilter() const;
    DBError SetTableFilter(const std::vector<unistring>& tables);

    /// Which of an ODBC source's tables are offered: patterns of the catalog,
    /// the schema and the table name ("%" any characters, "_" one; empty
    /// matches all), and the kinds of table. With no kind ticked every kind
    /// is offered. A source that never stored a filter offers its tables.
    struct OdbcFilter {
        unistring catalog;
        unistring schema;
        unistring tables;
        bool anyKind{true};
        bool plainTables{true};
        bool views{false};
        bool systemTables{false};
        bool operator==(const OdbcFilter&) const = default;
    };
    OdbcFilter GetOdbcFilterProperties() const;
    DBError SetOdbcFilterProperties(const OdbcFilter& filter);
};

/// The name the external data sources go by.
using DBFileReference = DBFileRef;

} // namespace Quarn
