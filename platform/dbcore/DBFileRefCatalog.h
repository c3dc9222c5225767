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

class DBFileRef : public DBCatalogMember {
public:
    DBFileRef(DBFileRefCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    std::vector<unistring> GetPaths() const;
    DBError SetPaths(const std::vector<unistring>& paths);
};

} // namespace Quarn
