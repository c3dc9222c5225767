#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"

#include <memory>

namespace Quarn {

/// The base directories of a file's externally stored containers, below
/// KBaseDirectories: a name and one path (SCSU under KPathList). Each change
/// is stored at once.
class DBBaseDirectoryCatalog : public DBCatalog {
public:
    explicit DBBaseDirectoryCatalog(KTFile& file) : DBCatalog(file, KBaseDirectories) {}

    bool PrefersAutoCommit() const override { return true; }
    DBError CreateBaseDirectory(const unistring& name, const unistring& path, KTSerialKey<9>& key);
    std::unique_ptr<DBCatalogMember> MakeMember(const KTAbstractKey& key) override;
};

class DBBaseDirectory : public DBCatalogMember {
public:
    DBBaseDirectory(DBBaseDirectoryCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    unistring GetPath() const;
    /// A path relative to the database file's folder, or an absolute one
    /// inside it: DBContainerStorage::kFolderOutsideFile, and nothing kept,
    /// for one that leads out of that folder's tree.
    DBError SetPath(const unistring& path);
};

} // namespace Quarn
