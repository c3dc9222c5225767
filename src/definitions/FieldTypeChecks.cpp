/*
 * Guards changes of a field's type and opens the dialog that defines the new type.
 * CheckFieldTypeChange compares the edited field with its stored definition through Refusal, while
 * RunFieldDefinitionForType picks the dialog by kind; neither calls the other.
 */
#include "definitions/FieldTypeChecks.h"

#include "dbcore/DBFieldCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CDefFieldsOptionsSheet.h"
#include "definitions/CalculationDialog.h"
#include "definitions/SummaryDialog.h"
#include "ui/dialogs/QuestionAlerts.h"

using Quarn::DBError;
using Quarn::DBField;

namespace {

constexpr int32_t kToComputed = 3203, kToDate = 3200, kFromContainer = 3204;
enum : int32_t { kOptionsKind = 1, kCalculationKind = 2, kSummaryKind = 3 };

bool IsComputed(int32_t fieldType) {
    return fieldType == DBField::kFieldTypeCalculation || fieldType == DBField::kFieldTypeSummary;
}

bool IsDateBearing(int32_t dataType) {
    return dataType == DBField::kDataDate || dataType == DBField::kDataTimestamp;
}

// The order decides which number is given. A calculation turned into a summary passes at once,
// whatever its data types; a stored container turned into a date gives 3200, because the date test
// comes before the container test.
int32_t Refusal(const DBField& edited, const DBField& stored) {
    if (IsComputed(edited.GetFieldType())) return IsComputed(stored.GetFieldType()) ? 0 : kToComputed;
    if (IsDateBearing(edited.GetDataType()) && !IsDateBearing(stored.GetDataType())) return kToDate;
    if (stored.GetDataType() == DBField::kDataContainer && !IsComputed(stored.GetFieldType()) &&
        edited.GetDataType() != DBField::kDataContainer)
        return kFromContainer;
    return 0;
}

} // namespace

DBError CheckFieldTypeChange(DBField& field, bool allowAll) {
    if (allowAll) return {};
    // A second object on the same member reads what is kept, not the edit.
    const DBField stored(field.GetFieldCatalog(), field.GetKey());
    const DBError error(Refusal(field, stored));
    if (error.IsError()) {
        // The alert works on a copy, so the caller gets the error exactly as Refusal gave it.
        DBError shown = error;
        ShowCalcErrorAlert(shown, field.GetName(), {}, false);
    }
    return error;
}

bool RunFieldDefinitionForType(DBField& field, int32_t kind, int32_t option) {
    switch (kind) {
    case kOptionsKind:
        return RunFieldOptionsSheet(field, option, nullptr);
    case kCalculationKind: {
        // The model lives on the stack, which suffices because the dialog's result is returned
        // before it goes.
        FieldCalcModel model(field, DBField::kCalcFormula);
        return RunCalculationDialog(&model);
    }
    case kSummaryKind: {
        CSummaryDlog dialog(field, option != 0);
        return dialog.DoModal() == IDOK;
    }
    default:
        return true;
    }
}
