#pragma once

// What the calculation editor's window asks of the model behind it. The
// window never reaches the database: every list it shows and every change it
// makes to the formula goes through these interfaces.

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DBFieldSpec;
}

/// What the formula is for; the window words itself after it.
enum CalcDialogType : int32_t {
    kCalcDialogFormula = 0,     ///< a formula a dialog or script step keeps
    kCalcDialogField = 1,       ///< a calculation field
    kCalcDialogValidation = 2,  ///< a field's validation
    kCalcDialogAutoEnter = 3,   ///< a field's value entered automatically
    kCalcDialogStoragePath = 4, ///< where a container field keeps its files
    kCalcDialogPortalFilter = 5,
};

/// One coloured stretch of an entry's text: the typed characters stand out.
class ITextRun {
public:
    virtual ~ITextRun() = default;
    /// Red, green, blue, alpha from 0 to 1.
    struct Color {
        float red{0};
        float green{0};
        float blue{0};
        float alpha{1};
    };
    virtual Color GetColor() const = 0;
    /// UTF-16 units.
    virtual int32_t GetLength() const = 0;
};

/// An entry of the function list or of the completion list.
class ICalcCompletionResult {
public:
    virtual ~ICalcCompletionResult() = default;
    virtual Quarn::unistring GetName() const = 0;
    virtual std::vector<ITextRun*> GetTextRuns(bool usePrototype) = 0;
    virtual bool IsParameterCategory() const = 0;
    virtual bool IsCustomFunction() const = 0;
    virtual bool IsPlugInFunction() const = 0;
    virtual Quarn::unistring GetDescription() const = 0;
    virtual Quarn::unistring GetPrototype() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual int32_t GetFieldType() const = 0;
    virtual int32_t GetDataType() const = 0;
    virtual Quarn::unistring GetKindText() const = 0;
    virtual Quarn::unistring GetSearchWords() const = 0;
};

/// An entry of the field list.
class IFieldResult {
public:
    virtual ~IFieldResult() = default;
    virtual Quarn::unistring GetName() const = 0;
    virtual int32_t GetFieldType() const = 0;
    virtual int32_t GetDataType() const = 0;
    virtual Quarn::unistring GetTypeText() const = 0;
    virtual const Quarn::DBFieldSpec* GetFieldSpec() const = 0;
    virtual bool IsExternal() const = 0;
};

/// The outcome of a formula check; the caller owns it.
class IError {
public:
    virtual ~IError() = default;
    virtual bool OK() const = 0;
    virtual int32_t GetError() const = 0;
};

/// Told when what the window shows has changed under it (the file's schema).
class ICalcUIObserver {
public:
    virtual ~ICalcUIObserver() = default;
    virtual void RefreshRequested() = 0;
};

/// The calculation model as the window sees it. Result pointers stay valid
/// until the same operation is called again or the model goes.
class ICalculationModel {
public:
    virtual ~ICalculationModel() = default;

    virtual void GetEditedFormula(Quarn::unistring& text, int32_t& start, int32_t& length) = 0;
    virtual void SetEditedFormula(const Quarn::unistring& text, int32_t start, int32_t length) = 0;
    virtual std::vector<ICalcCompletionResult*> GetFunctions(const Quarn::unistring& filter, int32_t view) = 0;
    virtual std::vector<ICalcCompletionResult*> GetCompletions(const Quarn::unistring& text, int32_t caret,
                                                               int32_t& defaultIndex, Quarn::unistring& prefix,
                                                               bool& functionContext) = 0;
    virtual bool ApplyCompletion(int32_t index, Quarn::unistring& text, int32_t& start, int32_t& length,
                                 bool& completeAgain) = 0;
    virtual bool InsertOperator(int32_t number) = 0;
    virtual bool InsertField(IFieldResult* field) = 0;
    virtual bool InsertFunction(ICalcCompletionResult* function) = 0;
    virtual int32_t GetFieldTableIndex() = 0;
    virtual void SetFieldTableIndex(int32_t row) = 0;
    virtual void GetFieldTableItems(std::vector<Quarn::unistring>& texts, std::vector<bool>& enabled) = 0;
    virtual std::vector<IFieldResult*> GetFields(const Quarn::unistring& filter, int32_t ordering) = 0;
    virtual int32_t GetFieldOrder() = 0;
    virtual void GetContextTableNames(std::vector<Quarn::unistring>& names) = 0;
    virtual bool SetContextTableIndex(int32_t row) = 0;
    virtual int32_t GetContextTableIndex() = 0;
    virtual void GetResultTypeNames(std::vector<Quarn::unistring>& names) = 0;
    virtual Quarn::unistring GetDataTypeName(int32_t dataType) = 0;
    virtual int32_t GetResultType() = 0;
    virtual void SetResultType(int32_t dataType) = 0;
    virtual CalcDialogType GetDialogType() = 0;
    virtual Quarn::unistring GetFormula() = 0;
    /// The error start and length are written only when the fault has a place in the text.
    virtual IError* CheckFormula(const Quarn::unistring& text, int32_t& errorStart, int32_t& errorLength) = 0;
    virtual void ShowStorageOptions() = 0;
    virtual bool GetValidationFlag() = 0;
    virtual void SetValidationFlag(bool on) = 0;
    virtual bool GetEvaluationFlag() = 0;
    virtual void SetEvaluationFlag(bool on) = 0;
    virtual int32_t GetRepetitions() = 0;
    virtual void SetRepetitions(int32_t count) = 0;
    virtual void FieldTableChanged(int32_t value) = 0;
    virtual void ParameterPrefixChanged(const Quarn::unistring& prefix) = 0;
    /// The error of storing the field definition; 0 when it was stored.
    virtual int32_t CommitField() = 0;
    virtual void AbortField() = 0;
    virtual int32_t GetFunctionsView() = 0;
    virtual void SetFunctionsView(int32_t view) = 0;
    virtual void SavePanelWidths(const std::vector<int32_t>& widths) = 0;
    virtual std::vector<int32_t> LoadPanelWidths() = 0;
    virtual bool HasFieldTableCommands() = 0;
    virtual bool HasCurrentLayout() = 0;
    virtual bool GetDialogFlag() = 0;
    virtual void SetDialogFlag(bool on) = 0;
    virtual void SetObserver(ICalcUIObserver* observer) = 0;
};
