#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <vector>

/// Deletes and duplicates members of a catalog whose custom order holds
/// folders: a folder goes, or is copied, with everything inside it. The
/// pickers of layouts and scripts build on it.
class ManageFoldersModel {
public:
    explicit ManageFoldersModel(Quarn::DBCatalog& catalog) : mCatalog(catalog) {}
    virtual ~ManageFoldersModel() = default;

    Quarn::DBCatalog& GetCatalog() const { return mCatalog; }
    bool IsFolder(const Quarn::KTAbstractKey& key) const;

    /// Deletes the members, each selected folder with its contents (a folder
    /// and a member inside it: the member goes once). A folder whose end is
    /// missing from the order loses its marker alone and the answer holds
    /// kFileDamaged. Goes on after a failing member; each error code once,
    /// in ascending order.
    std::vector<Quarn::DBError> DeleteMembers(const std::vector<Quarn::KTSerialKey<9>>& keys);

    /// Copies the members, a folder with its contents, each copy placed after
    /// what it copies (a folder's copies after its end marker). The copies of
    /// the selected members and folders get a unique name unless keepNames;
    /// members inside a copied folder get one too, since a catalog holds each
    /// member's name once; markers inside it and separators keep theirs.
    std::vector<Quarn::DBError> Duplicate(const std::vector<Quarn::KTSerialKey<9>>& keys,
                                          std::vector<Quarn::KTSerialKey<9>>& newKeys, bool keepNames);

    /// Renames a folder's two markers; a folder named "-" would pass for a
    /// separator, so that name changes nothing.
    Quarn::DBError RenameFolder(const Quarn::KTAbstractKey& beginKey, const Quarn::unistring& name);

protected:
    /// Deletes one member that is not a folder marker.
    virtual Quarn::DBError DeleteMember(const Quarn::KTAbstractKey& key);

private:
    Quarn::DBCatalog& mCatalog;
};
