#pragma once

// A field's types changed where the field stands: the changes that cannot
// be made so, and the definition a new field type needs before it is kept.

#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class DBField;
}

/// Refuses a change of the open field's types that would leave its records'
/// values behind: 3203 to a calculation or summary from a stored field, else
/// 3200 to a date-bearing data type from another, else 3204 away from a
/// stored container field. The stored definition is read again from the
/// catalog. A refusal is shown at once (the field's name in its alert) and
/// returned; allowAll lets every change through.
Quarn::DBError CheckFieldTypeChange(Quarn::DBField& field, bool allowAll);

/// The definition dialog of a field type for the open field: 1 the field
/// options sheet, 2 the calculation editor on the field's formula, 3 the summary
/// options (the option picks the dialog's form). True when it ended with OK;
/// a kind without a dialog is true at once. The calculation editor leaves
/// the field open for its caller to commit; the summary dialog commits it.
bool RunFieldDefinitionForType(Quarn::DBField& field, int32_t kind, int32_t option);
