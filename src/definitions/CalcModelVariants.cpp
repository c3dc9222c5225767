/*
 * Specialises the calculation editor's model for a field's own formulas, for formulas a dialog or
 * layout object keeps, and for portal filters. Each constructor settles contextKey first and calls
 * InitLists last, because the lists are built from that context. CheckFormula then compiles the
 * edited text: the field variant writes it into the open field, two variants hold a compiled copy
 * until ReleaseCompiledFormula, and the portal filter keeps just the text. The shared contextKey
 * steers candidates and field prefixes, so in the variants that take it from the field list it
 * must be taken before candidates are rebuilt or names qualified.
 */
#include "definitions/CalcModelVariants.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcStorageOptionsDialog.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FieldDefinitionWatcher.h"
#include "ui/dialogs/QuestionAlerts.h"

using namespace Quarn;

namespace {

// The field's results are computed again whenever a field they read changes.
constexpr uint32_t kOptionNoEvaluation = 0x20;
// Either bit counts as a storage choice already made, which ShowStorageOptions then leaves as it
// is.
constexpr uint32_t kStorageChosen = DBField::kOptionGlobal | DBField::kOptionUnstored;
// Rows 0 to 5 stand for data types 1 to 6; type 7, kResultBoolean, belongs to tests and is not
// offered as a row.
constexpr int32_t kResultTypeRows = 6;
// "The field definition could not be changed."
constexpr int32_t kFieldDefinitionNotChanged = 8201;

/// The outcome of a formula check as the window reads it.
class NativeScriptError : public IError {
public:
    // Keeps its own copy of the error, so the result stays valid after the check's local variables
    // are gone. The checks hand it out as a plain pointer from new and keep no reference to it.
    explicit NativeScriptError(const DBError& error) : mError(error) {}
    bool OK() const override { return !mError.IsError(); }
    int32_t GetError() const override { return mError.GetError(); }

private:
    DBError mError;
};

// Turns the begin and end of a fault into a start and a length: a span from 4 to 9 gives start 4
// and length 5. An error without a span leaves both outputs untouched.
void TakeSpan(const DBError& error, int32_t& errorStart, int32_t& errorLength) {
    if (const DBScanError* span = DBScanError::Retrieve(error)) {
        errorStart = span->Begin();
        errorLength = span->End() - span->Begin();
    }
}

// Runs while the base class is still being initialised, so it works from the constructor's
// argument and not from a member.
DBTableAliasCatalog& AliasesOf(DBField& field) {
    return field.GetFieldCatalog().GetFileUser()->GetTableAliasCatalog();
}

// Tells the user of a failed check. A warning the user accepts (the answer
// clears the error) is taken: `accepted` says to store the formula without
// warnings. A fault stays a fault whatever the answer, since nothing was
// stored: the alert only explains it, and Cancel makes it the user's cancel.
// The alert names the part of the formula at fault; a fault without a place
// in the formula (results that cannot be stored) names the field, when there is one.
DBError ExplainFault(DBError error, const unistring& text, const unistring& name, int32_t& errorStart,
                     int32_t& errorLength, bool& accepted) {
    accepted = false;
    TakeSpan(error, errorStart, errorLength);
    // The span, this copy and the placed flag are all taken before the alert, because the user's
    // answer may clear the error.
    const DBError fault = error;
    const bool placed = DBScanError::Retrieve(error) != nullptr;
    ShowCalcErrorAlert(error, placed || name.empty() ? text : name, {}, false);
    if (error.IsError()) return error;
    // This is the one warning that can be accepted. The error returned is the cleared one, and the
    // caller has to store the formula again without warnings.
    if (fault.GetError() == kCalcAlwaysSame) {
        accepted = true;
        return error;
    }
    // The alert cleared the error, but nothing was stored, so the original fault goes back and the
    // check still counts as failed.
    return fault;
}

// The checks of formulas a dialog keeps: a copy of the compiled formula for the caller.
DBError CheckKeptFormula(const DBCalcScan& scanner, const unistring& text, const KTAbstractKey& context,
                         uint32_t options, std::unique_ptr<DBCalcFormula>& compiled, int32_t& errorStart,
                         int32_t& errorLength) {
    DBCalcFormula formula;
    DBError error = formula.Set(scanner, text, context, options);
    if (error.IsError()) {
        bool accepted = false;
        error = ExplainFault(error, text, {}, errorStart, errorLength, accepted);
        // The second pass replaces the cleared error with its own outcome. If it fails too, that
        // error is returned without another alert.
        if (accepted) error = formula.Set(scanner, text, context, 0);
    }
    // The output changes only on success, so a failed check leaves the caller's earlier compiled
    // formula in place.
    if (!error.IsError()) compiled = DBCalcFormula::GetAlways(formula);
    return error;
}

} // namespace

// ---- a field's formulas ----------------------------------------------------------

FieldCalcModel::FieldCalcModel(DBField& theField, int32_t thePurpose)
    : CalcModel(AliasesOf(theField), KTSerialKey<9>(KUnknown)), field(theField), purpose(thePurpose) {
    // The field is opened before its calculation is read and stays open for the setters and
    // CheckFormula, until CommitField or AbortField ends the edit.
    field.Open();
    field.GetCalculationText(purpose, contextKey, formula, GetScanner().GetLocale());
    // A field without a formula yet is evaluated from its table's first occurrence.
    if (contextKey == KTSerialKey<9>(KUnknown)) {
        const KTSerialKey<9> table = field.GetFieldCatalog().GetBaseTableKey();
        // The first match in creation order wins. If no occurrence shows the field's base table,
        // contextKey stays KUnknown.
        for (const KTSerialKey<9>& key : catalog.GetOrdered(DBCatalog::kOrderByCreation)) {
            if (catalog.GetBaseTableKey(key) == table) {
                contextKey = key;
                break;
            }
        }
    }
    InitLists(true);
}

void FieldCalcModel::GetContextTableNames(std::vector<unistring>& names) {
    GetContextTableRows(names);
}

void FieldCalcModel::GetResultTypeNames(std::vector<unistring>& names) {
    names.clear();
    for (int32_t type = 1; type <= kResultTypeRows; ++type)
        names.push_back(GetDataTypeName(type));
}

// A validation is a test and a storage path is text whatever type the field has; the other
// purposes follow the field's data type.
int32_t FieldCalcModel::GetResultType() {
    if (purpose == DBField::kCalcValidation) return kResultBoolean;
    if (purpose == DBField::kCalcStoragePath) return DBField::kDataText;
    return field.GetDataType();
}

void FieldCalcModel::SetResultType(int32_t dataType) {
    field.SetDataType(dataType);
}

CalcDialogType FieldCalcModel::GetDialogType() {
    switch (purpose) {
    case DBField::kCalcAutoEnter: return kCalcDialogAutoEnter;
    case DBField::kCalcValidation: return kCalcDialogValidation;
    case DBField::kCalcStoragePath: return kCalcDialogStoragePath;
    default: return kCalcDialogField;
    }
}

IError* FieldCalcModel::CheckFormula(const unistring& text, int32_t& errorStart, int32_t& errorLength) {
    // Kept even if the check fails, so GetFormula and ShowStorageOptions work with the latest
    // text.
    formula = text;
    const std::string& locale = GetScanner().GetLocale();
    // The first pass asks for warnings; once the user accepts one, the same text is set again with
    // options 0. This changes the open field, and nothing is committed until CommitField.
    DBError error = field.SetCalculation(purpose, contextKey, text, DBCalcScan::kCheckWarnings, locale);
    if (error.IsError()) {
        bool accepted = false;
        error = ExplainFault(error, text, field.GetName(), errorStart, errorLength, accepted);
        if (accepted) error = field.SetCalculation(purpose, contextKey, text, 0, locale);
    }
    return new NativeScriptError(error);
}

void FieldCalcModel::ShowStorageOptions() {
    const DBError verdict = DBCalcFormula::CalcMustBeUnstored(field, contextKey, formula, GetScanner().GetLocale());
    // This verdict is an answer and not a failure, so it is turned into a flag and a blank error;
    // any other error skips the dialog and is reported.
    const bool mustBeUnstored = verdict.GetError() == kCalcMustBeUnstored;
    DBError error = mustBeUnstored ? DBError() : verdict;
    // A formula that must be unstored gets the unstored bit before the dialog opens, unless the
    // field is already global or unstored.
    if (!error.IsError() && mustBeUnstored && !field.HasAnyOfOptions(kStorageChosen))
        error = field.SetOptions(field.GetOptions() | DBField::kOptionUnstored);
    if (!error.IsError()) {
        CCalcStorageOptionsDlog dialog(field, mustBeUnstored);
        dialog.DoModal();
    }
    if (error.IsError()) ReportError(error);
}

bool FieldCalcModel::GetValidationFlag() {
    // Fields keep no validation options yet: nothing to say or change.
    return false;
}

void FieldCalcModel::SetValidationFlag(bool) {}

bool FieldCalcModel::GetEvaluationFlag() {
    // The option bit is the reverse of the flag: with 0x20 set the flag reads false.
    return !field.HasAnyOfOptions(kOptionNoEvaluation);
}

void FieldCalcModel::SetEvaluationFlag(bool on) {
    const uint32_t options = field.GetOptions();
    // Touches just the one bit: options 0x21 become 0x01 when switched on, and 0x01 becomes 0x21
    // when switched off.
    field.SetOptions(on ? options & ~kOptionNoEvaluation : options | kOptionNoEvaluation);
}

int32_t FieldCalcModel::GetRepetitions() {
    return field.GetMaxRepetitions();
}

void FieldCalcModel::SetRepetitions(int32_t count) {
    field.SetMaxRepetitions(count);
}

int32_t FieldCalcModel::CommitField() {
    const DBError error = field.Commit();
    // The engine's own codes for a definition that cannot go in (a name taken
    // meanwhile) are for the dialog that edits the name, which is not up here.
    if (error.IsError())
        ReportError(DBError(kFieldDefinitionNotChanged));
    else
        NotifyFieldDefinitionsChanged(false, {field.GetName()});
    // The alert shows the general message, but the caller still receives the engine's own code.
    return error.GetError();
}

void FieldCalcModel::AbortField() {
    field.Abort();
}

int32_t FieldCalcModel::GetResultTypeIndex() {
    return GetResultType() - 1;
}

void FieldCalcModel::SetResultTypeIndex(int32_t row) {
    // Row 2 sets type 3; a row outside 0 to 5, such as -1, changes nothing.
    if (row >= 0 && row < kResultTypeRows) SetResultType(row + 1);
}

// ---- formulas a dialog or a layout object keeps ----------------------------------

FromLayoutCalcModel::FromLayoutCalcModel(OVFileUser& fileUser, const unistring& theFormula, int32_t theResultType,
                                         const KTAbstractKey& context, OVLayout* layout, bool option16,
                                         bool followsFieldTable, bool groupRelated)
    : CalcModel(fileUser, KTSerialKey<9>(KUnknown)), formula(theFormula), resultType(theResultType),
      engineOption16(option16), contextFollowsFieldTable(followsFieldTable) {
    // Must precede InitLists, since the base class was constructed with an unknown context.
    contextKey = context;
    InitLists(layout != nullptr && groupRelated, layout);
}

// Defined here because the header only forward-declares DBCalcFormula, and the unique_ptr member
// needs the complete type to delete it.
FromLayoutCalcModel::~FromLayoutCalcModel() = default;

IError* FromLayoutCalcModel::CheckFormula(const unistring& text, int32_t& errorStart, int32_t& errorLength) {
    formula = text;
    // When the context follows the field list, the formula is checked without one; its fields
    // carry their occurrence through QualifyFieldName.
    const KTSerialKey<9> context = contextFollowsFieldTable ? KTSerialKey<9>(KUnknown) : contextKey;
    const DBError error = CheckKeptFormula(GetScanner(), text, context, engineOption16 ? uint32_t{DBCalcScan::kCheckWarnings} : 0u,
                                           compiledFormula, errorStart, errorLength);
    // Cleared only after success. After a fault the chosen occurrence remains, so editing can go
    // on with the same candidates.
    if (!error.IsError() && contextFollowsFieldTable) contextKey = KUnknown;
    return new NativeScriptError(error);
}

void FromLayoutCalcModel::TakeContextFromFieldTable() {
    if (contextFollowsFieldTable) contextKey = GetFieldTableKey();
}

bool FromLayoutCalcModel::ApplyFieldTableAsContext() {
    if (contextFollowsFieldTable) {
        TakeContextFromFieldTable();
        // The candidates depend on contextKey, so they are rebuilt after it has been taken over.
        RebuildCandidates();
    }
    return true;
}

void FromLayoutCalcModel::QualifyFieldName(unistring& name) {
    if (!contextFollowsFieldTable) return;
    // The prefix comes from contextKey: in occurrence Orders, the field Total becomes
    // Orders::Total. A name that is not valid in a formula as it stands is quoted first.
    unistring table = DBTableAlias(catalog, contextKey).GetName();
    if (!DBCalcScan::ValidTableName(table)) table = DBCalcScan::QuoteName(table);
    name = table + u"::" + name;
}

std::unique_ptr<DBCalcFormula> FromLayoutCalcModel::ReleaseCompiledFormula() {
    // The move leaves the member null, so a second call returns null until another check succeeds.
    return std::move(compiledFormula);
}

SpecifyCalcModel::SpecifyCalcModel(OVFileUser& fileUser, const unistring& theFormula, int32_t theResultType,
                                   const KTAbstractKey& context, OVLayout* layout, bool option16)
    : CalcModel(fileUser, KTSerialKey<9>(KUnknown)), formula(theFormula), resultType(theResultType),
      engineOption16(option16) {
    contextKey = context;
    // Here a layout alone is enough to group the occurrences around the context; there is no
    // separate switch as in FromLayoutCalcModel.
    InitLists(layout != nullptr, layout);
}

SpecifyCalcModel::~SpecifyCalcModel() = default;

IError* SpecifyCalcModel::CheckFormula(const unistring& text, int32_t& errorStart, int32_t& errorLength) {
    formula = text;
    // The context is left out of the check but contextKey itself is not reset, so the lists and
    // prefixes keep their occurrence afterwards.
    const DBError error = CheckKeptFormula(GetScanner(), text, KTSerialKey<9>(KUnknown),
                                           engineOption16 ? uint32_t{DBCalcScan::kCheckWarnings} : 0u, compiledFormula,
                                           errorStart, errorLength);
    return new NativeScriptError(error);
}

void SpecifyCalcModel::TakeContextFromFieldTable() {
    contextKey = GetFieldTableKey();
}

bool SpecifyCalcModel::ApplyFieldTableAsContext() {
    TakeContextFromFieldTable();
    RebuildCandidates();
    return true;
}

void SpecifyCalcModel::QualifyFieldName(unistring& name) {
    unistring table = DBTableAlias(catalog, contextKey).GetName();
    if (!DBCalcScan::ValidTableName(table)) table = DBCalcScan::QuoteName(table);
    name = table + u"::" + name;
}

std::unique_ptr<DBCalcFormula> SpecifyCalcModel::ReleaseCompiledFormula() {
    return std::move(compiledFormula);
}

PortalFilterCalcModel::PortalFilterCalcModel(OVFileUser& fileUser, const unistring& theFormula,
                                             const KTAbstractKey& context)
    : CalcModel(fileUser, context), formula(theFormula) {
    InitLists(false);
}

IError* PortalFilterCalcModel::CheckFormula(const unistring& text, int32_t& errorStart, int32_t& errorLength) {
    // Compiled only to test the text; the result is dropped on return, and the caller reads the
    // filter back through GetFormula.
    DBCalcFormula checked;
    DBError error = checked.Set(GetScanner(), text, KTSerialKey<9>(KUnknown), 0);
    if (!error.IsError()) {
        // Rejected text is not kept: GetFormula still returns the last filter that passed, or the
        // one given to the constructor.
        formula = text;
    } else {
        bool accepted = false;
        error = ExplainFault(error, text, {}, errorStart, errorLength, accepted);
    }
    return new NativeScriptError(error);
}

void PortalFilterCalcModel::TakeContextFromFieldTable() {
    contextKey = GetFieldTableKey();
}

bool PortalFilterCalcModel::ApplyFieldTableAsContext() {
    TakeContextFromFieldTable();
    RebuildCandidates();
    return true;
}

void PortalFilterCalcModel::QualifyFieldName(unistring& name) {
    unistring table = DBTableAlias(catalog, contextKey).GetName();
    if (!DBCalcScan::ValidTableName(table)) table = DBCalcScan::QuoteName(table);
    name = table + u"::" + name;
}
