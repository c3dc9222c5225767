#pragma once

#include "dbcore/DBError.h"

namespace Quarn {

class DataEntryValidationHandler;
class DBCursor;
class DBData;
class DBFieldSpec;
class OVWindowModel;

/// Writes a value into one field of the record under the cursor, as the
/// entry saves a field: converted to the field's data type, a value that is
/// none of that type refused through the handler (when there is one), and
/// the record committed in a transaction of its own; when the window's
/// active object is editing that record, the value joins its edit instead
/// (ActiveObjectBase::HoldRecordField). kDataMissing for a
/// cursor on no row; kInvalidRequest for a field that is no data field or
/// not of the cursor's table (global fields excepted).
DBError SetCursorFieldData(OVWindowModel& window, const DBCursor& cursor, const DBFieldSpec& fieldSpec,
                           const DBData& value, DataEntryValidationHandler* handler);

} // namespace Quarn
