/*
 * Runs the bridged calculation editor modally over a model and counts how many such dialogs are
 * running. Both entry points raise the count, build the window through CreateCalcUI and judge the
 * result of DoModal. While the wrapper lives it is the model's observer and passes refresh
 * requests on to the window.
 */
#include "definitions/CalculationDialog.h"

#include "bridgekit/CalcInteropWindow.h"

int calcDialogDepth = 0;

namespace {

// Counts one calculation dialog up for as long as it runs.
class DepthGuard {
public:
    DepthGuard() { ++calcDialogDepth; }
    ~DepthGuard() { --calcDialogDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// A null model gives -1, which the callers treat as not OK, so EditCalculationFormula does not go
// on to read its formula.
int RunEditor(ICalculationModel* model) {
    if (!model) return -1;
    return CreateCalcUI(model, model->GetDialogType())->DoModal();
}

} // namespace

CalcUIWrapperWin::CalcUIWrapperWin(ICalculationModel* model, CalcDialogType type)
    : ModalDialogUIInteropWrapperWin(new CalcInteropWindow(model, type)), mModel(model),
      mWindow(static_cast<CalcInteropWindow*>(GetWindow())) {
    if (mModel) mModel->SetObserver(this);
}

CalcUIWrapperWin::~CalcUIWrapperWin() {
    if (mModel) mModel->SetObserver(nullptr);
}

void CalcUIWrapperWin::RefreshRequested() {
    mWindow->HandleUpdate();
}

std::unique_ptr<CalcUI> CreateCalcUI(ICalculationModel* model, CalcDialogType type) {
    return std::make_unique<CalcUIWrapperWin>(model, type);
}

bool RunCalculationDialog(ICalculationModel* model) {
    const DepthGuard depth;
    return RunEditor(model) == IDOK;
}

bool EditCalculationFormula(Quarn::unistring& formula, ICalculationModel* model) {
    const DepthGuard depth;
    if (RunEditor(model) != IDOK) return false;
    formula = model->GetFormula();
    return true;
}
