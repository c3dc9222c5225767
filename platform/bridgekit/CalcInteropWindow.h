#pragma once

#include "bridgekit/ICalculationModel.h"
#include "bridgekit/InteropWindow.h"

/// Bridgekit's calculation editor: the occurrences above the field list and
/// the fields of the one chosen, the functions, the formula. Everything it
/// shows it reads from the model; OK has the model check the formula and
/// closes only when the check passes (a fault the user was told of keeps it
/// open with the faulty text selected).
class CalcInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 8102;
    enum : int {
        kSummaryItem = 100, ///< what the window shows, in words
        kFormulaItem = 101,
        kFieldTableItem = 102,
        kFieldsItem = 103,
        kFunctionsItem = 104,
        kContextItem = 105,
    };

    CalcInteropWindow(ICalculationModel* model, CalcDialogType type)
        : InteropWindow(kTemplate), mModel(model), mType(type) {}

    CalcDialogType GetDialogType() const { return mType; }
    /// Reads the model's lists again.
    void HandleUpdate();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void FillLists();
    void ClearRows(int id);

    ICalculationModel* mModel{nullptr};
    CalcDialogType mType;
};
