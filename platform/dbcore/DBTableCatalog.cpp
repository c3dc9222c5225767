/*
 * Deletes a table's records when the table is deleted, because they lie below KRecords, apart from
 * the table's member node.
 */
#include "dbcore/DBTableCatalog.h"

#include "dbcore/KTPosition.h"

namespace Quarn {

DBError DBTableCatalog::OnDeleteMember(const KTAbstractKey& key) {
    KTPosition records;
    KTKey<255> table(key);
    // A table without a records node counts as success.
    if (!records.GetAnchor(GetFile(), KRecords) || !records.NodeExists(table)) return {};
    return records.Delete(table);
}

} // namespace Quarn
