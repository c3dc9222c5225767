#pragma once

// Changing a field's type where it stands, from the table view's column
// headers: the schema is opened, the field changed and committed, and the
// layouts brought up to date, without the schema dialog.

#include "dbcore/DBError.h"

#include <cstdint>
#include <optional>

class ContainerStorageTracker;
class OVDocWindow;
class SchemaChangeLayoutUpdater;
namespace Quarn {
class DBFieldSpec;
class DBSchema;
}

/// A field's field type and data type.
struct FieldTypes {
    int32_t fieldType{0};
    int32_t dataType{0};
};

/// The types of a choice of the field-type menu: 0 to 5 a stored field of
/// data type text to container, 7 a calculation of the current data type, 8
/// a number summary. Any other choice (6 is the menu's separator) names no
/// type: both 0.
FieldTypes FieldTypeMenuChoiceToTypes(int32_t choice, int32_t currentDataType);
/// The choice that shows the field's types in the menu; -1 for none.
int32_t FieldTypesToMenuChoice(int32_t fieldType, int32_t dataType);
/// Whether the choice names a type the menu offers (not its separator).
bool IsFieldTypeChoiceAvailable(int32_t choice);

/// The question a change from the stored types to `to` asks first: 3203 to
/// a computed type from a stored one, else 3200 to a date-bearing data type
/// from another, else 3204 away from a stored container; 0 for none.
int32_t FieldTypeChangeQuestion(const FieldTypes& from, const FieldTypes& to);

/// Gives the field the types of the menu choice, in one schema edit of the
/// window's file. Choosing the current types does nothing. Unless the field
/// is the one whose title the table view is editing, a change that can make
/// the records' values read otherwise asks first when the table has records;
/// a cancel answers 1 and changes nothing. A stored type keeps the records'
/// values as they were stored (each reads through its text in the new type,
/// and reads as before once the type is changed back); the field's indexes,
/// ordered for the old type, go. A calculation or summary, and a change
/// without a choice, is defined in the field type's dialog first: a
/// cancelled dialog answers 1 and nothing is kept; a calculation's records
/// keep no values of before. Without a dialog for the field's type (a
/// stored field's options): kInvalidRequest, nothing changed. The error is
/// answered, not reported.
Quarn::DBError ChangeFieldTypeInPlace(OVDocWindow& window, const Quarn::DBFieldSpec& field, std::optional<int32_t> choice);

/// Commits a schema edit made from a window and brings the file's layouts in
/// line with it (`updater` was made before the edit began: the edit is seen
/// by every reader of the file as soon as it is made). The tracker, when
/// given, applies its storage changes to the committed fields. The layouts'
/// changes are one layout undo point of the window, which none is left for
/// a change that reaches no layout. A failed commit is answered, not reported.
Quarn::DBError CommitSchemaAndUpdateLayouts(OVDocWindow& window, Quarn::DBSchema& schema,
                                            ContainerStorageTracker* tracker, SchemaChangeLayoutUpdater& updater);
