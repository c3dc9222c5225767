#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class DBFieldCatalog;
class DBFileUser;
class DBSchema;

/// Begins the schema edit when it is not begun: -1 without a schema, 0 when
/// it is open (already or now), else the engine's error.
DBError OpenSchemaForEdit(DBSchema* schema);

/// Renames the field inside the schema edit (begun here when it is not).
/// The field is committed when the name was taken or taken with a warning
/// (kFieldNameNeedsQuoting, which is answered), and left as it was on any
/// other error (kFieldNameInUse, kInvalidRequest for an empty name).
DBError RenameFieldInSchema(DBSchema& schema, DBFileUser& file, const DBFieldSpec& field, const unistring& name);

/// Makes a text field in the catalog named `prefix` followed by its serial
/// number; when another field has that name, a unique name made from it.
DBError CreateFieldWithDefaultName(DBFieldCatalog& catalog, const unistring& prefix, KTSerialKey<9>& key);

/// Gives the field another data type (DBField data types 1 to 6) where it
/// stands; the values it holds are kept as they are stored.
DBError ChangeFieldTypeInPlace(DBFileUser& file, const DBFieldSpec& field, int32_t dataType);

/// Deletes the fields. A field still read by another (kInUse) is tried again
/// in a later pass as long as a pass deleted at least one field, so that a
/// field needed only by others deleted with it goes too. Deleted fields leave
/// the list; what remains could not be deleted and the error of the last
/// failure is answered.
DBError DeleteFieldsInPasses(DBFileUser& file, std::vector<DBFieldSpec>& fields);

} // namespace Quarn
