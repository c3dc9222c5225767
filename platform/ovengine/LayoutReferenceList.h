#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Quarn {

class DBFileUser;
class OVLayout;

/// Which objects of one layout show which fields, by the base table and the
/// field: a window asks it which objects a changed value reaches. A portal is
/// listed under every field of the table it shows, so that any change of its
/// records reaches it; a text (or label) with merge fields under each field
/// it merges.
class LayoutReferenceList {
public:
    explicit LayoutReferenceList(DBFileUser& fileUser) : mFileUser(fileUser) {}

    /// Indexes the layout's objects; false, and nothing listed, without a layout.
    bool Reset(const OVLayout* layout);
    /// Selects the objects of (table, field); a null field selects the fields
    /// of the table that the layout shows (GetFields). False when the layout
    /// shows none of them.
    bool Reset(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey);

    /// The selected objects, back to front.
    const std::vector<KTSerialKey<9>>& GetObjects() const { return mSelected; }
    /// After a reset to a whole table: the fields of it the layout shows.
    const std::vector<KTSerialKey<9>>& GetFields() const { return mFields; }
    /// Every base table whose fields the layout shows, the layout's own first.
    const std::vector<KTSerialKey<9>>& GetTables() const { return mTables; }
    const OVLayout* GetLayout() const { return mLayout; }

private:
    using Reference = std::pair<uint64_t, uint64_t>; // base table, field

    DBFileUser& mFileUser;
    const OVLayout* mLayout{nullptr};
    std::map<Reference, std::vector<KTSerialKey<9>>> mObjects;
    std::vector<KTSerialKey<9>> mTables;
    std::vector<KTSerialKey<9>> mSelected;
    std::vector<KTSerialKey<9>> mFields;
};

} // namespace Quarn
