/*
 * Changes a field's type from the layout and brings the layouts up to date with the new schema.
 * ChangeFieldTypeInPlace turns the menu choice into types, asks before values are put at risk, and
 * edits the field inside one schema change. It then hands over to CommitSchemaAndUpdateLayouts, or
 * aborts the schema when a step failed. The error value carries the control: each step runs only
 * while no earlier one has failed, and a cancelled question or dialog travels as an error too.
 */
#include "layoutmode/commands/FieldTypeChange.h"

#include "ui/dialogs/AppFile.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "definitions/FieldTypeChecks.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFieldValues.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "docwindow/OVDocWindow.h"
#include "files/ContainerStorageTracker.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/QuestionAlerts.h"

using Quarn::DBError;
using Quarn::DBField;

namespace {

constexpr int32_t kToComputedQuestion = 3203, kToDateQuestion = 3200, kFromContainerQuestion = 3204;
constexpr int32_t kCancelled = 1;
// Menu choices 0 to 5 are the data types, 7 and 8 the computed ones; 6 is no type choice and is
// refused.
constexpr int32_t kCalculationChoice = 7, kSummaryChoice = 8, kLastDataChoice = 5;

bool IsComputed(int32_t fieldType) {
    return fieldType == DBField::kFieldTypeCalculation || fieldType == DBField::kFieldTypeSummary;
}

bool IsDateBearing(int32_t dataType) {
    return dataType == DBField::kDataDate || dataType == DBField::kDataTimestamp;
}

bool TableHasRecords(OVDocWindow& window) {
    // A window without a layout or a search that fails counts as a table without records, so no
    // question is asked.
    const Quarn::OVLayout* layout = window.GetLayout();
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    return layout && !window.GetFileUser().FindAll(layout->GetTableAliasKey(), rows).IsError() && rows &&
           !rows->IsEmpty();
}

DBError ClearValues(OVDocWindow& window, const Quarn::DBFieldSpec& fieldSpec) {
    Quarn::OVFileUser& file = window.GetFileUser();
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    if (DBError error = file.FindAll(fieldSpec.GetTableAliasKey(), rows); error.IsError() || !rows) return error;
    std::vector<Quarn::KTSerialKey<9>> keys;
    // Row numbers start at 1 and run up to and including the row count. The keys are gathered
    // first, then cleared in one call.
    for (uint64_t row = 1; row <= rows->GetRowCount(); ++row) keys.push_back(rows->GetRowKey(row));
    return Quarn::ClearFieldValues(file, rows->GetTableKey(), keys, fieldSpec.GetFieldKey());
}

} // namespace

FieldTypes FieldTypeMenuChoiceToTypes(int32_t choice, int32_t currentDataType) {
    // Data types are numbered one above their menu choice: choice 0 is type 1, choice 5 is type 6.
    // FieldTypesToMenuChoice subtracts the 1 again.
    if (choice >= 0 && choice <= kLastDataChoice) return {DBField::kFieldTypeData, choice + 1};
    // A calculation keeps the field's present data type, whereas a summary is a number whatever
    // the field was.
    if (choice == kCalculationChoice) return {DBField::kFieldTypeCalculation, currentDataType};
    if (choice == kSummaryChoice) return {DBField::kFieldTypeSummary, DBField::kDataNumber};
    return {};
}

int32_t FieldTypesToMenuChoice(int32_t fieldType, int32_t dataType) {
    if (fieldType == DBField::kFieldTypeCalculation) return kCalculationChoice;
    if (fieldType == DBField::kFieldTypeSummary) return kSummaryChoice;
    if (fieldType == DBField::kFieldTypeData && dataType >= DBField::kDataText && dataType <= DBField::kDataContainer)
        return dataType - 1;
    return -1;
}

bool IsFieldTypeChoiceAvailable(int32_t choice) {
    return (choice >= 0 && choice <= kLastDataChoice) || choice == kCalculationChoice || choice == kSummaryChoice;
}

int32_t FieldTypeChangeQuestion(const FieldTypes& from, const FieldTypes& to) {
    const int32_t fieldType = from.fieldType, dataType = from.dataType;
    // The order of these tests decides. Number to calculation asks 3203, calculation to summary
    // nothing, number to date 3200, and date to timestamp nothing. Container to date meets the
    // date test first and asks 3200; container to text asks 3204.
    if (IsComputed(to.fieldType)) return IsComputed(fieldType) ? 0 : kToComputedQuestion;
    if (IsDateBearing(to.dataType) && !IsDateBearing(dataType)) return kToDateQuestion;
    if (dataType == DBField::kDataContainer && !IsComputed(fieldType) && to.dataType != dataType)
        return kFromContainerQuestion;
    return 0;
}

DBError ChangeFieldTypeInPlace(OVDocWindow& window, const Quarn::DBFieldSpec& fieldSpec, std::optional<int32_t> choice) {
    Quarn::OVFileUser& file = window.GetFileUser();
    Quarn::DBFieldCatalog* catalog = fieldSpec.GetFieldCatalog(file);
    if (!catalog || !catalog->MemberExists(fieldSpec.GetFieldKey())) return DBError(DBError::kDataMissing);
    DBField field(*catalog, fieldSpec.GetFieldKey());
    const FieldTypes from{field.GetFieldType(), field.GetDataType()};
    // Without a choice the types stay as they are and only the definition is edited, so the test
    // for an unchanged type applies to a real choice alone.
    const FieldTypes to = choice ? FieldTypeMenuChoiceToTypes(*choice, from.dataType) : from;
    if (choice && to.fieldType == from.fieldType && to.dataType == from.dataType) return {};
    if (choice && !IsFieldTypeChoiceAvailable(*choice)) return DBError(DBError::kInvalidRequest);
    // Without a chosen type, and for a computed one, the definition comes
    // from the field type's dialog.
    const bool defines = !choice || IsComputed(to.fieldType);

    // The title being edited belongs to this very change: nothing to ask.
    const bool edited = window.GetFieldEditState().field == fieldSpec;
    if (choice && !edited && TableHasRecords(window)) {
        if (const int32_t question = FieldTypeChangeQuestion(from, to)) {
            DBError answer(question);
            ShowCalcErrorAlert(answer, fieldSpec.GetName(file), {}, false);
            // The alert's outcome is read back from the variable it was given: an error still in
            // it means the change was declined. Nothing has been opened by then, so there is
            // nothing to undo.
            if (answer.IsError()) return DBError(kCancelled);
        }
    }

    Quarn::DBFile* main = file.GetMainFile();
    if (!main) return DBError(DBError::kInvalidRequest);
    // Pending edits in the windows are committed before the schema is opened; if that fails, the
    // field is left alone.
    if (DBError error = file.CommitAllWindows(false); error.IsError()) return error;
    SchemaChangeLayoutUpdater updater(file);
    Quarn::DBSchema schema(*main);
    DBError error = schema.Begin();
    if (error.IsError()) return error;
    ContainerStorageTracker tracker(file, schema);
    error = field.Open();
    if (!error.IsError() && choice) {
        error = field.SetDataType(to.dataType);
        if (!error.IsError()) error = field.SetFieldType(to.fieldType);
    }
    // The dialog runs on the open field, after the new types are set, so cancelling it also
    // discards those types through the aborts below.
    if (!error.IsError() && defines && !RunFieldDefinitionForType(field, to.fieldType, 0)) error = DBError(kCancelled);
    // The summary dialog keeps what it defined itself.
    if (!error.IsError() && field.IsOpen()) error = field.Commit();
    if (error.IsError()) field.Abort();
    // Read again from the field, because the definition dialog may have chosen another data type
    // than the menu did.
    const int32_t dataType = field.GetDataType();
    // The field's index was built from values of the old type, so it is dropped when the data type
    // differs, and for a computed field in every case.
    if (!error.IsError() && (dataType != from.dataType || IsComputed(to.fieldType)))
        error = Quarn::DBFieldIndex::DropField(*main, catalog->GetBaseTableKey(), fieldSpec.GetFieldKey());
    // A calculation's results are computed anew: a value the records kept
    // before (a stored field's, an earlier formula's) is no result of it.
    if (!error.IsError() && to.fieldType == DBField::kFieldTypeCalculation) error = ClearValues(window, fieldSpec);
    if (error.IsError()) {
        (void)schema.Abort();
    } else {
        error = CommitSchemaAndUpdateLayouts(window, schema, &tracker, updater);
    }
    // The title's edit state ends here whether the change succeeded or was aborted; the early
    // returns above leave it as it was.
    window.GetFieldEditState().Reset();
    window.InvalidateColumnHeaders();
    return error;
}

DBError CommitSchemaAndUpdateLayouts(OVDocWindow& window, Quarn::DBSchema& schema, ContainerStorageTracker* tracker,
                                     SchemaChangeLayoutUpdater& updater) {
    // Storage changes and layout updates follow only a successful commit. The tracker may be null,
    // and the storage step is then skipped.
    DBError error = schema.Commit();
    if (!error.IsError() && tracker) {
        // A field that became a container has nothing stored outside the file.
        std::vector<ContainerStorageTracker::FieldKeys> filled;
        error = tracker->ApplyStorageChanges(filled);
    }
    if (error.IsError()) return error;
    Quarn::CommandManager& undo = window.GetLayoutUndoManager();
    // The snapshot is taken before the layouts are updated, so undoing returns to their former
    // state. If the updater reports no change, the step goes again, but only when the push really
    // added one.
    const size_t steps = undo.GetUndoCount();
    (void)PushLayoutUndoSnapshot(window, Quarn::kUndoOutsideChange, 0, true, true);
    bool changed = false;
    error = updater.UpdateLayouts(window, &changed);
    if (!changed && undo.GetUndoCount() > steps) undo.DeleteLastCommand(true, true);
    // Only an AppFile has layout views to mark; the mark is set even when the layout update
    // returned an error, which is still passed on.
    if (auto* appFile = dynamic_cast<AppFile*>(&window.GetFileUser())) appFile->MarkLayoutViewsForUpdate();
    return error;
}
