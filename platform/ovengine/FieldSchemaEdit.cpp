/*
 * Begins a schema edit where needed, and renames, creates, retypes and deletes fields. A
 * DBFieldSpec is resolved to its catalog in the given file; a catalog that cannot be found gives
 * kDataMissing for a rename or type change, but counts as already gone for a deletion. Renames,
 * creations and type changes work on a DBField that is changed, then committed, or aborted on
 * failure. Of the field functions, RenameFieldInSchema alone begins the schema edit itself.
 */
#include "ovengine/FieldSchemaEdit.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBSchema.h"

#include <string>

namespace Quarn {

DBError OpenSchemaForEdit(DBSchema* schema) {
    if (!schema) return DBError(-1);
    if (schema->IsOpen()) return DBError();
    return schema->Begin();
}

DBError RenameFieldInSchema(DBSchema& schema, DBFileUser& file, const DBFieldSpec& field, const unistring& name) {
    if (DBError error = OpenSchemaForEdit(&schema); error.IsError()) return error;
    DBFieldCatalog* catalog = field.GetFieldCatalog(file);
    if (!catalog) return DBError(DBError::kDataMissing);
    DBField member(*catalog, field.GetFieldKey());
    if (DBError error = member.Open(); error.IsError()) return error;
    DBError error = member.SetFieldName(name);
    // The quoting warning comes with a name that was accepted, so it commits as success does.
    // Returning `error` afterwards is what carries the warning to the caller.
    if (!error.IsError() || error == DBError::kFieldNameNeedsQuoting) {
        if (DBError commit = member.Commit(); commit.IsError()) {
            member.Abort();
            return commit;
        }
        return error;
    }
    member.Abort();
    return error;
}

DBError CreateFieldWithDefaultName(DBFieldCatalog& catalog, const unistring& prefix, KTSerialKey<9>& key) {
    DBField field(catalog, KUnknown);
    // A placeholder first: the serial number is known only once the field is made.
    const unistring interim = catalog.MakeUniqueName(prefix, KUnknown);
    DBError error = field.Create(interim.empty() ? prefix : interim, DBField::kFieldTypeData);
    if (error.IsError()) return error;
    const std::string serial = std::to_string(field.GetKey().GetValue());
    // Prefix "Field" and serial number 12 give "Field12", with nothing put between them.
    unistring name = prefix + unistring::FromUTF8(serial);
    error = field.SetFieldName(name);
    if (error == DBError::kFieldNameInUse) {
        name = catalog.MakeUniqueName(name, field.GetKey(), DBCatalog::kMaxNameLength);
        // An empty answer from MakeUniqueName means no free name was found, so the conflict stands
        // as the error.
        error = name.empty() ? DBError(DBError::kFieldNameInUse) : field.SetFieldName(name);
    }
    if (!error.IsError() || error == DBError::kFieldNameNeedsQuoting) {
        // This assignment replaces a quoting warning left by SetFieldName, so the caller sees
        // plain success for such a name.
        error = field.SetFieldType(DBField::kFieldTypeData);
        if (!error.IsError()) error = field.SetDataType(DBField::kDataText);
        if (!error.IsError()) error = field.Commit();
    }
    if (error.IsError()) {
        field.Abort();
        return error;
    }
    key = field.GetKey();
    return DBError();
}

DBError ChangeFieldTypeInPlace(DBFileUser& file, const DBFieldSpec& field, int32_t dataType) {
    DBFieldCatalog* catalog = field.GetFieldCatalog(file);
    if (!catalog) return DBError(DBError::kDataMissing);
    DBField member(*catalog, field.GetFieldKey());
    if (!member.Exists()) return DBError(DBError::kDataMissing);
    // The same type answers success before Open, so nothing is opened or committed.
    if (member.GetDataType() == dataType) return DBError();
    if (DBError error = member.Open(); error.IsError()) return error;
    DBError error = member.SetDataType(dataType);
    if (!error.IsError()) error = member.Commit();
    if (error.IsError()) member.Abort();
    return error;
}

DBError DeleteFieldsInPasses(DBFileUser& file, std::vector<DBFieldSpec>& fields) {
    DBError last;
    // The loop ends because another pass needs a deletion in this one, which shortens the list.
    // With A read by B and the list [A, B], pass one fails on A and deletes B, and pass two
    // deletes A.
    for (bool progress = true; progress && !fields.empty();) {
        progress = false;
        last = DBError();
        for (auto it = fields.begin(); it != fields.end();) {
            DBFieldCatalog* catalog = it->GetFieldCatalog(file);
            if (!catalog || !DBField(*catalog, it->GetFieldKey()).Exists()) {
                // A field that is already gone leaves the list but is not counted as progress.
                it = fields.erase(it);
                continue;
            }
            DBField member(*catalog, it->GetFieldKey());
            if (DBError error = member.DeleteField(); error.IsError()) {
                last = error;
                ++it;
                continue;
            }
            progress = true;
            it = fields.erase(it);
        }
    }
    return fields.empty() ? DBError() : last;
}

} // namespace Quarn
