#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"

#include <memory>
#include <vector>

namespace Quarn {

/// The custom functions of a file, below KFunctionCatalog: a name, its
/// parameter names (one SCSU text under KPathList, CR between them) and its
/// formula (SCSU under KFormula).
class DBFunctionCatalog : public DBCatalog {
public:
    explicit DBFunctionCatalog(KTFile& file) : DBCatalog(file, KFunctionCatalog) {}

    DBError CreateFunction(const unistring& name, const std::vector<unistring>& parameters,
                           const unistring& formula, KTSerialKey<9>& key);
    std::unique_ptr<DBCatalogMember> MakeMember(const KTAbstractKey& key) override;
};

class DBFunction : public DBCatalogMember {
public:
    DBFunction(DBFunctionCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    std::vector<unistring> GetParameters() const;
    DBError SetParameters(const std::vector<unistring>& parameters);
    unistring GetFormula() const;
    DBError SetFormula(const unistring& formula);
    /// The call as the user types it: "Name ( first ; second )", the name
    /// alone for a function without parameters.
    unistring GetPrototype() const;
    /// Whether accounts without full access see the function; true until set.
    bool GetIsAvailableToUser() const;
    DBError SetIsAvailableToUser(bool available);
};

} // namespace Quarn
