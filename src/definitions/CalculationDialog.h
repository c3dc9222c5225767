#pragma once

#include "basekit/unistring.h"
#include "bridgekit/CalcInteropWindow.h"
#include "bridgekit/ICalculationModel.h"
#include "ui/dialogs/ModalDialogs.h"

#include <memory>

/// How many calculation dialogs are running (they nest: a formula dialog
/// opened from a dialog that a formula dialog opened). Above 0 the program is
/// in modal state.
extern int calcDialogDepth;

/// Runs the calculation editor on a model that keeps the result itself (a
/// field definition, a portal filter): true when the user pressed OK.
bool RunCalculationDialog(ICalculationModel* model);

/// Runs the calculation editor for a caller that wants the formula back: on
/// OK (true) `formula` receives the model's formula; otherwise it keeps its
/// value and the answer is false.
bool EditCalculationFormula(Quarn::unistring& formula, ICalculationModel* model);

/// The calculation editor as the program runs it: modal, and told when the
/// model's file changes so that the window reads its lists again.
class CalcUI : public virtual ModalDialogUI, public ICalcUIObserver {};

/// The editor's managed window run through the bridge as every bridged dialog
/// is; the wrapper owns the window and is the model's observer for as long as
/// it lives (the model outlives it, and must not call a window that is gone).
class CalcUIWrapperWin : public ModalDialogUIInteropWrapperWin, public CalcUI {
public:
    CalcUIWrapperWin(ICalculationModel* model, CalcDialogType type);
    ~CalcUIWrapperWin() override;
    CalcUIWrapperWin(const CalcUIWrapperWin&) = delete;
    CalcUIWrapperWin& operator=(const CalcUIWrapperWin&) = delete;
    void RefreshRequested() override;

private:
    ICalculationModel* mModel;
    CalcInteropWindow* mWindow;
};

/// The editor over the model, for the given kind of formula.
std::unique_ptr<CalcUI> CreateCalcUI(ICalculationModel* model, CalcDialogType type);
