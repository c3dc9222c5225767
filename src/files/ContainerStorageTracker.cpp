/*
 * Finds the fields that a schema edit turned into containers by comparing two walks over the
 * file's tables. The constructor fills mDataTypes on the first walk; ApplyStorageChanges makes the
 * second after the edit's commit, and changes the options of the fields it found under a new
 * schema of its own. Both walks go through ForEachField, so they visit tables and fields in the
 * same way.
 */
#include "files/ContainerStorageTracker.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecordLedger.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"

using Quarn::DBError;
using Quarn::DBField;
using Quarn::KTSerialKey;

namespace {

// Calls `each` with every field of every table of the file: table key,
// field catalog and field key.
template <typename Each> void ForEachField(Quarn::DBFileUser& fileUser, Each each) {
    for (const KTSerialKey<9>& table : fileUser.GetTableCatalog().GetOrder(Quarn::KList)) {
        Quarn::DBFieldCatalog* fields = fileUser.GetFieldCatalog(table);
        if (!fields) continue;
        for (const KTSerialKey<9>& field : fields->GetOrder(Quarn::KList)) each(table, *fields, field);
    }
}

// A table whose records were made before deletions were kept counts as filled.
bool HoldsRecords(Quarn::KTFile& file, const KTSerialKey<9>& table) {
    Quarn::DBRecordLedger::Snapshot records;
    // A failed read counts as filled too, so an empty answer is given only when the ledger proves
    // it.
    if (Quarn::DBRecordLedger::Read(file, table, records).IsError() || !records.kept) return true;
    uint64_t deleted = 0;
    // Runs include both ends: with lastSerial 5 and deleted runs 1-2 and 4-5, deleted is 4, and 5
    // > 4 means one record is left.
    for (const auto& run : records.deleted) deleted += run.last - run.first + 1;
    return records.lastSerial > deleted;
}

} // namespace

ContainerStorageTracker::ContainerStorageTracker(Quarn::DBFileUser& fileUser, Quarn::DBSchema& schema)
    : mFileUser(fileUser), mSchema(schema) {
    ForEachField(mFileUser, [this](const KTSerialKey<9>& table, Quarn::DBFieldCatalog& fields,
                                   const KTSerialKey<9>& field) {
        mDataTypes[{table.GetValue(), field.GetValue()}] = DBField(fields, field).GetDataType();
    });
}

DBError ContainerStorageTracker::ApplyStorageChanges(std::vector<FieldKeys>& filled) {
    filled.clear();
    Quarn::DBFile* file = mFileUser.GetMainFile();
    if (!file || mSchema.IsOpen()) return DBError(DBError::kInvalidRequest);
    std::vector<std::pair<Quarn::DBFieldCatalog*, KTSerialKey<9>>> changed;
    ForEachField(mFileUser, [&](const KTSerialKey<9>& table, Quarn::DBFieldCatalog& fields,
                                const KTSerialKey<9>& key) {
        const DBField field(fields, key);
        if (field.GetDataType() != DBField::kDataContainer) return;
        // Containers that existed before the edit are reported too, whatever their options.
        if (HoldsRecords(*file, table)) filled.emplace_back(table, key);
        const auto before = mDataTypes.find({table.GetValue(), key.GetValue()});
        // A field missing from the map was made by the edit itself, so it counts as having become
        // a container.
        const bool became = before == mDataTypes.end() || before->second != DBField::kDataContainer;
        if (became && field.HasAnyOfOptions(kExternalStorageOptions)) changed.emplace_back(&fields, key);
    });
    if (changed.empty()) return {};
    Quarn::DBSchema storage(*file);
    if (DBError error = storage.Begin(); error.IsError()) return error;
    for (const auto& [fields, key] : changed) {
        DBField field(*fields, key);
        DBError error = field.Open();
        // Only the two storage bits go: 0xC001 becomes 0x0001.
        if (!error.IsError()) error = field.SetOptions(field.GetOptions() & ~kExternalStorageOptions);
        if (!error.IsError()) error = field.Commit();
        if (error.IsError()) {
            // The field is given up before the schema that holds its change, and the first error
            // is what the caller gets.
            field.Abort();
            (void)storage.Abort();
            return error;
        }
    }
    return storage.Commit();
}
