#pragma once

#include "definitions/CalcModel.h"

#include <memory>

namespace Quarn {
class DBCalcFormula;
class DBField;
class OVLayout;
} // namespace Quarn

/// The formula of a field definition: its calculation, the value it enters
/// automatically, its validation or where a container keeps its files (the
/// purpose, as DBField::CalcSelector numbers them). The field is edited in
/// place and left open; the caller commits or abandons it.
class FieldCalcModel : public CalcModel {
public:
    FieldCalcModel(Quarn::DBField& field, int32_t purpose);

    void GetContextTableNames(std::vector<Quarn::unistring>& names) override;
    void GetResultTypeNames(std::vector<Quarn::unistring>& names) override;
    int32_t GetResultType() override;
    void SetResultType(int32_t dataType) override;
    CalcDialogType GetDialogType() override;
    Quarn::unistring GetFormula() override { return formula; }
    IError* CheckFormula(const Quarn::unistring& text, int32_t& errorStart, int32_t& errorLength) override;
    void ShowStorageOptions() override;
    bool GetValidationFlag() override;
    void SetValidationFlag(bool on) override;
    bool GetEvaluationFlag() override;
    void SetEvaluationFlag(bool on) override;
    int32_t GetRepetitions() override;
    void SetRepetitions(int32_t count) override;
    int32_t CommitField() override;
    void AbortField() override;
    int32_t GetResultTypeIndex() override;
    void SetResultTypeIndex(int32_t row) override;

    Quarn::DBField& GetField() const { return field; }

private:
    Quarn::DBField& field;
    Quarn::unistring formula;
    int32_t purpose;
};

/// A formula that a dialog or a layout object keeps, which may offer the
/// fields of the current layout. After a successful check the compiled formula
/// waits for the caller (ReleaseCompiledFormula); the context occurrence the
/// formula was checked in is GetContextKey().
class FromLayoutCalcModel : public CalcModel {
public:
    /// `layout` may be null. With `contextFollowsFieldTable` the formula's
    /// context is the occurrence chosen above the field list, its fields
    /// named with it, and the check leaves the context unset.
    FromLayoutCalcModel(Quarn::OVFileUser& fileUser, const Quarn::unistring& formula, int32_t resultType,
                        const Quarn::KTAbstractKey& contextKey, Quarn::OVLayout* layout, bool engineOption16,
                        bool contextFollowsFieldTable, bool groupRelated);
    ~FromLayoutCalcModel() override;

    int32_t GetResultType() override { return resultType; }
    CalcDialogType GetDialogType() override { return kCalcDialogFormula; }
    Quarn::unistring GetFormula() override { return formula; }
    IError* CheckFormula(const Quarn::unistring& text, int32_t& errorStart, int32_t& errorLength) override;
    void TakeContextFromFieldTable() override;
    bool ApplyFieldTableAsContext() override;
    void QualifyFieldName(Quarn::unistring& name) override;

    /// The formula of the last successful check, now the caller's; null when none.
    std::unique_ptr<Quarn::DBCalcFormula> ReleaseCompiledFormula();

private:
    Quarn::unistring formula;
    std::unique_ptr<Quarn::DBCalcFormula> compiledFormula;
    int32_t resultType;
    bool engineOption16;
    bool contextFollowsFieldTable;
};

/// A formula of a script step, a data source, an export or a tab panel: checked
/// without a context occurrence, its context fields always named with it.
class SpecifyCalcModel : public CalcModel {
public:
    SpecifyCalcModel(Quarn::OVFileUser& fileUser, const Quarn::unistring& formula, int32_t resultType,
                     const Quarn::KTAbstractKey& contextKey, Quarn::OVLayout* layout, bool engineOption16);
    ~SpecifyCalcModel() override;

    int32_t GetResultType() override { return resultType; }
    CalcDialogType GetDialogType() override { return kCalcDialogFormula; }
    Quarn::unistring GetFormula() override { return formula; }
    IError* CheckFormula(const Quarn::unistring& text, int32_t& errorStart, int32_t& errorLength) override;
    void TakeContextFromFieldTable() override;
    bool ApplyFieldTableAsContext() override;
    void QualifyFieldName(Quarn::unistring& name) override;

    std::unique_ptr<Quarn::DBCalcFormula> ReleaseCompiledFormula();

private:
    Quarn::unistring formula;
    std::unique_ptr<Quarn::DBCalcFormula> compiledFormula;
    int32_t resultType;
    bool engineOption16;
};

/// The filter of a portal: a test, kept only when it checks.
class PortalFilterCalcModel : public CalcModel {
public:
    PortalFilterCalcModel(Quarn::OVFileUser& fileUser, const Quarn::unistring& formula,
                          const Quarn::KTAbstractKey& contextKey);

    int32_t GetResultType() override { return kResultBoolean; }
    CalcDialogType GetDialogType() override { return kCalcDialogPortalFilter; }
    Quarn::unistring GetFormula() override { return formula; }
    IError* CheckFormula(const Quarn::unistring& text, int32_t& errorStart, int32_t& errorLength) override;
    void TakeContextFromFieldTable() override;
    bool ApplyFieldTableAsContext() override;
    void QualifyFieldName(Quarn::unistring& name) override;

private:
    Quarn::unistring formula;
};
