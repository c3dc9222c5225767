#pragma once

#include "basekit/unistring.h"
#include "bridgekit/ICalculationModel.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"
#include "definitions/CalcFormulaEdit.h"
#include "definitions/CalcFunctionCatalog.h"
#include "definitions/FormulaCompletion.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

#include <memory>
#include <vector>

namespace Quarn {
class DBFileUser;
class DBTableAliasCatalog;
class OVFileUser;
} // namespace Quarn

/// One coloured stretch of a list entry's text.
class NativeTextRun : public ITextRun {
public:
    NativeTextRun(Color color, int32_t length) : color(color), length(length) {}
    Color GetColor() const override { return color; }
    int32_t GetLength() const override { return length; }

private:
    Color color;
    int32_t length;
};

/// An entry of the function or completion list, made from a candidate and
/// the text typed so far.
class NativeCalcCompletionResult : public ICalcCompletionResult {
public:
    NativeCalcCompletionResult(const CalcListItem& item, const Quarn::unistring& prefix);

    Quarn::unistring GetName() const override { return name; }
    /// The displayed text (the prototype, or the name) in runs: the parts the
    /// typed words begin blue, the rest black; none while nothing is typed.
    std::vector<ITextRun*> GetTextRuns(bool usePrototype) override;
    bool IsParameterCategory() const override;
    bool IsCustomFunction() const override;
    bool IsPlugInFunction() const override;
    Quarn::unistring GetDescription() const override { return description; }
    Quarn::unistring GetPrototype() const override { return prototype; }
    int32_t GetKind() const override { return kind; }
    int32_t GetFieldType() const override { return fieldType; }
    int32_t GetDataType() const override { return dataType; }
    Quarn::unistring GetKindText() const override { return kindText; }
    Quarn::unistring GetSearchWords() const override { return searchWords; }

private:
    Quarn::unistring name;
    Quarn::unistring description;
    Quarn::unistring prototype;
    Quarn::unistring category;
    int32_t kind;
    int32_t fieldType;
    int32_t dataType;
    Quarn::unistring searchWords;
    Quarn::unistring kindText;
    Quarn::unistring prefix;
    std::vector<std::unique_ptr<NativeTextRun>> textRuns;
};

/// An entry of the field list.
class NativeFieldResult : public IFieldResult {
public:
    NativeFieldResult(const Quarn::unistring& name, int32_t fieldType, int32_t dataType,
                      const Quarn::DBFieldSpec& fieldSpec, uint32_t options, bool external);

    Quarn::unistring GetName() const override { return name; }
    int32_t GetFieldType() const override { return fieldType; }
    int32_t GetDataType() const override { return dataType; }
    Quarn::unistring GetTypeText() const override { return typeText; }
    const Quarn::DBFieldSpec* GetFieldSpec() const override { return &fieldSpec; }
    bool IsExternal() const override;

private:
    Quarn::unistring name;
    int32_t fieldType;
    int32_t dataType;
    Quarn::unistring typeText;
    Quarn::DBFieldSpec fieldSpec;
    uint32_t options;
    bool external;
};

/// How a field's kind reads in the lists: "Number", "Calculation (Text)".
Quarn::unistring FieldTypeText(int32_t fieldType, int32_t dataType);

/// The model behind the calculation editor, common to every kind of formula:
/// the formula being edited with its selection, the context occurrence, the
/// occurrences offered above the field list and as the context, the lists the
/// window shows. It follows schema changes of its file while it lives. Never
/// used alone: the variants (CalcModelVariants.h) say what the formula is for,
/// and each variant's constructor ends with InitLists.
class CalcModel : public ICalculationModel, public ICatalogChangeListener {
public:
    /// The result type of a test (validation, portal filter).
    static constexpr int32_t kResultBoolean = 7;

    CalcModel(Quarn::DBTableAliasCatalog& catalog, const Quarn::KTAbstractKey& contextKey);
    CalcModel(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& contextKey);
    ~CalcModel() override;
    CalcModel(const CalcModel&) = delete;
    CalcModel& operator=(const CalcModel&) = delete;

    void GetEditedFormula(Quarn::unistring& text, int32_t& start, int32_t& length) override;
    void SetEditedFormula(const Quarn::unistring& text, int32_t start, int32_t length) override;
    /// The rows of the function view that the filter keeps.
    std::vector<ICalcCompletionResult*> GetFunctions(const Quarn::unistring& filter, int32_t view) override;
    /// The candidates at the caret: the parameter function's words inside its
    /// parentheses, an occurrence's fields after its name and "::", else the
    /// occurrences, context fields and functions whose words the typed word
    /// begins. The caret becomes the selection start.
    std::vector<ICalcCompletionResult*> GetCompletions(const Quarn::unistring& text, int32_t caret,
                                                       int32_t& defaultIndex, Quarn::unistring& prefix,
                                                       bool& functionContext) override;
    /// Puts candidate `index` of the last GetCompletions into the text that
    /// call was given; the result becomes the edited formula. False when the
    /// index names no candidate (nothing is written), or when the formula
    /// would grow past its limit (it stays as it was given).
    bool ApplyCompletion(int32_t index, Quarn::unistring& text, int32_t& start, int32_t& length,
                         bool& completeAgain) override;
    bool InsertOperator(int32_t number) override;
    bool InsertField(IFieldResult* field) override;
    bool InsertFunction(ICalcCompletionResult* function) override;
    int32_t GetFieldTableIndex() override;
    void SetFieldTableIndex(int32_t row) override;
    void GetFieldTableItems(std::vector<Quarn::unistring>& texts, std::vector<bool>& enabled) override;
    /// The fields of the occurrence chosen above the list, in the ordering;
    /// a filter keeps the names that contain it in any letter case.
    std::vector<IFieldResult*> GetFields(const Quarn::unistring& filter, int32_t ordering) override;
    int32_t GetFieldOrder() override { return fieldOrder; }
    void GetContextTableNames(std::vector<Quarn::unistring>& names) override { names.clear(); }
    bool SetContextTableIndex(int32_t row) override;
    int32_t GetContextTableIndex() override;
    void GetResultTypeNames(std::vector<Quarn::unistring>& names) override { names.clear(); }
    /// Types 1 to 7 by name, anything else "Unknown".
    Quarn::unistring GetDataTypeName(int32_t dataType) override;
    // A formula that is not a field's own has no result type, storage,
    // validation or repetitions: the window shows none of those controls
    // (no type names, repetitions -1), so these are never reached through them.
    // The field variant answers them for real. The two notifications below are
    // hooks for variants that follow the chosen occurrence or a parameter prefix.
    void SetResultType(int32_t) override {}
    void ShowStorageOptions() override {}
    bool GetValidationFlag() override { return false; }
    void SetValidationFlag(bool) override {}
    bool GetEvaluationFlag() override { return false; }
    void SetEvaluationFlag(bool) override {}
    int32_t GetRepetitions() override { return -1; }
    void SetRepetitions(int32_t) override {}
    void FieldTableChanged(int32_t) override {}
    void ParameterPrefixChanged(const Quarn::unistring&) override {}
    int32_t CommitField() override { return 0; }
    void AbortField() override {}
    int32_t GetFunctionsView() override;
    void SetFunctionsView(int32_t view) override;
    void SavePanelWidths(const std::vector<int32_t>& widths) override;
    std::vector<int32_t> LoadPanelWidths() override;
    bool HasFieldTableCommands() override { return false; }
    /// The field-list pop-up has a row for the given layout's own fields.
    bool HasCurrentLayout() override;
    bool GetDialogFlag() override { return dialogFlag; }
    void SetDialogFlag(bool on) override { dialogFlag = on; }
    void SetObserver(ICalcUIObserver* newObserver) override { observer = newObserver; }

    virtual int32_t GetResultTypeIndex() { return -1; }
    virtual void SetResultTypeIndex(int32_t) {}
    virtual void TakeContextFromFieldTable() {}
    virtual bool ApplyFieldTableAsContext() { return false; }
    virtual void QualifyFieldName(Quarn::unistring&) {}
    virtual void InitTableChoosers(bool groupRelated);

    /// A change of the context occurrence's fields or of the custom functions
    /// of this model's file: the lists follow, and the open window is asked to
    /// read them again. Changes of other files are none of its business.
    void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override;

    /// The occurrence the formula is evaluated from; KUnknown when none.
    const Quarn::KTSerialKey<9>& GetContextKey() const { return contextKey; }
    Quarn::DBFileUser& GetFileUser() const;
    const Quarn::DBCalcScan& GetScanner() const { return scanner; }
    /// The candidates the completion offers for a formula of the context
    /// occurrence, sorted by name.
    const std::vector<CalcListItem>& GetGeneralCandidates() const { return generalCandidates; }
    /// The name of the function whose parentheses take parameter words.
    const Quarn::unistring& GetParameterFunctionName() const { return parameterFunctionName; }

protected:
    /// The rows of the context pop-up, a separator as "-".
    void GetContextTableRows(std::vector<Quarn::unistring>& names) const;
    /// Builds the pop-ups and the lists; every variant's constructor ends with
    /// it. With a layout the field list starts with the layout's own fields.
    void InitLists(bool groupRelated, Quarn::OVLayout* layout = nullptr);
    /// The custom functions shown are this file's, and the candidates follow the context.
    void RebuildCandidates();
    /// The occurrence chosen above the field list; KUnknown when none.
    Quarn::KTSerialKey<9> GetFieldTableKey() const;

    Quarn::DBTableAliasCatalog& catalog;
    Quarn::DBCalcScan scanner;
    Quarn::KTSerialKey<9> contextKey;
    /// The occurrences whose fields the field list shows, grouped around
    /// the context when asked; and those the formula may be evaluated
    /// from, of the context's base table.
    std::unique_ptr<TableAliasPopupModel> fieldTableChooser;
    std::unique_ptr<TableAliasPopupModel> contextChooser;
    /// The field list shows the fields placed on the given layout.
    bool showLayoutFields{false};
    std::vector<std::unique_ptr<NativeCalcCompletionResult>> completionResults;
    std::vector<std::unique_ptr<NativeCalcCompletionResult>> functionResults;
    std::vector<std::unique_ptr<NativeFieldResult>> allFieldResults;
    std::vector<std::unique_ptr<NativeFieldResult>> filteredFieldResults;
    std::vector<CalcListItem> generalCandidates;
    std::vector<CalcListItem> parameterCandidates;
    Quarn::unistring parameterFunctionName;
    FormulaCompletion completion;
    CalcFormulaEdit edit;
    int32_t fieldOrder{Quarn::DBCatalog::kOrderByCreation};
    bool dialogFlag{false};
    ICalcUIObserver* observer{nullptr};

private:
    /// The fields of an occurrence, by its name, as completion candidates of
    /// `kind` in name order; the context occurrence's for an empty name.
    std::vector<IFieldResult*> GetLayoutFields(const Quarn::unistring& filter,
                                               std::vector<std::unique_ptr<NativeFieldResult>>& list);
    std::vector<CalcListItem> LoadTableFieldItems(const Quarn::unistring& occurrenceName, int32_t kind) const;
    void LoadParameterItems();
};
