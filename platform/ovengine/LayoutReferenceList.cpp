/*
 * Builds an index from base table and field to the keys of the layout objects that show them, then
 * answers lookups in it. The Reset that takes a layout must come first; the one that takes keys
 * only selects from what it gathered. The index holds copied keys, so objects added to the layout
 * later are found only after it is built again. Occurrences are resolved to their base tables, so
 * two occurrences of one table share entries.
 */
#include "ovengine/LayoutReferenceList.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

namespace Quarn {

namespace {

// Stands in the field's place for a table's portals, and sorts ahead of the table's real fields in
// the map.
constexpr uint64_t kAnyField = 0;

} // namespace

bool LayoutReferenceList::Reset(const OVLayout* layout) {
    mLayout = layout;
    mObjects.clear();
    mTables.clear();
    mSelected.clear();
    mFields.clear();
    if (!layout) return false;
    DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
    // Remembers the base table of each occurrence during the walk, so that many fields of one
    // occurrence cost one catalog lookup.
    std::map<uint64_t, KTSerialKey<9>> baseOf;
    auto base = [&](const KTAbstractKey& alias) {
        const KTSerialKey<9> key(alias);
        auto found = baseOf.find(key.GetValue());
        if (found == baseOf.end()) found = baseOf.emplace(key.GetValue(), aliases.GetBaseTableKey(key)).first;
        return found->second;
    };
    auto noteTable = [&](const KTSerialKey<9>& table) {
        if (table.GetValue() != 0 && std::ranges::find(mTables, table) == mTables.end()) mTables.push_back(table);
    };
    const KTSerialKey<9> ownTable = base(layout->GetTableAliasKey());
    noteTable(ownTable);
    // Without a base table this stays null, and merge fields are then passed over.
    DBFieldCatalog* ownFields = ownTable.GetValue() != 0 ? mFileUser.GetFieldCatalog(ownTable) : nullptr;
    for (const auto& object : layout->GetObjectStore()) {
        // A text's merge fields name fields of the layout's own occurrence:
        // the text shows their values as a field object would.
        if (object->HasTextFlag(LayoutObject::kMergeFieldsTextFlag) && ownFields) {
            for (const MergeField& merge : FindMergeFields(object->GetText())) {
                KTSerialKey<9> field;
                if (!ownFields->GetKeyByName(merge.name, field)) continue;
                std::vector<KTSerialKey<9>>& objects = mObjects[{ownTable.GetValue(), field.GetValue()}];
                // A text that merges the same field twice is listed under it once.
                if (std::ranges::find(objects, object->GetKey()) == objects.end()) objects.push_back(object->GetKey());
            }
        }
        if (object->GetType() == LayoutObject::kFieldObject) {
            const KTSerialKey<9> table = base(object->GetFieldSpec().GetTableAliasKey());
            if (table.GetValue() == 0) continue;
            noteTable(table);
            mObjects[{table.GetValue(), object->GetFieldSpec().GetFieldKey().GetValue()}].push_back(object->GetKey());
        } else if (object->GetType() == LayoutObject::kPortalObject) {
            const auto* portal = dynamic_cast<const PortalLayoutObject*>(object.get());
            const KTSerialKey<9> table = portal ? base(portal->GetTableAliasKey()) : KTSerialKey<9>();
            if (table.GetValue() == 0) continue;
            noteTable(table);
            // One entry serves the whole table; a lookup of any of its fields adds these portals.
            mObjects[{table.GetValue(), kAnyField}].push_back(object->GetKey());
        }
    }
    return true;
}

bool LayoutReferenceList::Reset(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    // Only the last selection is dropped; the index stays for further lookups.
    mSelected.clear();
    mFields.clear();
    if (!mLayout) return false;
    const uint64_t table = KTSerialKey<9>(tableKey).GetValue();
    const uint64_t field = fieldKey.IsEmpty() ? kAnyField : KTSerialKey<9>(fieldKey).GetValue();
    const auto portals = mObjects.find({table, kAnyField});
    if (field == kAnyField) {
        // Pairs sort by table, then by field, so a table's fields stand together, and starting at
        // 1 skips the portal entry. With (7,0), (7,3), (7,5) and (9,1), table 7 gives fields 3 and
        // 5.
        for (auto entry = mObjects.lower_bound({table, 1}); entry != mObjects.end() && entry->first.first == table;
             ++entry)
            mFields.push_back(KTSerialKey<9>(entry->first.second));
        // A table shown only by a portal still has its portal to reach.
        if (mFields.empty() && portals != mObjects.end()) mSelected = portals->second;
        return !mFields.empty() || !mSelected.empty();
    }
    if (const auto found = mObjects.find({table, field}); found != mObjects.end()) mSelected = found->second;
    // Portals are added even when no object shows the field itself, so such a field can still
    // select something.
    if (portals != mObjects.end()) mSelected.insert(mSelected.end(), portals->second.begin(), portals->second.end());
    return !mSelected.empty();
}

} // namespace Quarn
