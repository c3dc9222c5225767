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

int RunEditor(ICalculationModel* model) {
    if (!model) return -1;
    CalcUIWrapperWin wrapper(model, model->GetDialogType());
    return wrapper.DoModal();
}

} // namespace

CalcUIWrapperWin::CalcUIWrapperWin(ICalculationModel* model, CalcDialogType type)
    : mModel(model), mWindow(new CalcInteropWindow(model, type)), mRunner(mWindow) {
    mModel->SetObserver(this);
}

CalcUIWrapperWin::~CalcUIWrapperWin() {
    mModel->SetObserver(nullptr);
}

int CalcUIWrapperWin::DoModal() {
    return mRunner.DoModal();
}

void CalcUIWrapperWin::RefreshRequested() {
    mWindow->HandleUpdate();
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
