/*
 * Fills the window from the model, lets the user switch between a calculation and SQL text, and
 * hands the choice back on OK. mCalculated records the current kind: ShowKind sets it together
 * with the radios and the enabled items, and the click handling and OnOK read it.
 */
#include "bridgekit/SpecifySQLInteropWindow.h"

void SpecifySQLInteropWindow::Enable(int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) ::EnableWindow(item->m_hWnd, on);
}

BOOL SpecifySQLInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    if (CWnd* text = GetDlgItem(kText)) text->SendMessage(EM_LIMITTEXT, kMaxTextLength, 0);
    if (!mModel) return result;
    bool calculated = false;
    Quarn::unistring dataSource;
    Quarn::unistring query;
    (void)mModel->GetQuery(calculated, dataSource, query);
    SetDlgItemText(kDataSource, dataSource);
    if (calculated)
        SetDlgItemText(kCalculation, query);
    else
        SetDlgItemText(kText, query);
    // A connection handed in runs the query it makes now, as text.
    const bool direct = mModel->IsDirect();
    Enable(kCalculatedRadio, !direct);
    // A direct connection comes up as text whatever GetQuery reported, in step with the radio
    // disabled above.
    ShowKind(calculated && !direct);
    if (!mCalculated) GotoDlgCtrl(kText);
    return result;
}

void SpecifySQLInteropWindow::ShowKind(bool calculated) {
    mCalculated = calculated;
    CheckDlgButton(kCalculatedRadio, calculated ? 1 : 0);
    CheckDlgButton(kTextRadio, calculated ? 0 : 1);
    Enable(kSpecifyCalculation, calculated);
    Enable(kText, !calculated);
}

BOOL SpecifySQLInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED || !mModel) return InteropWindow::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kChooseDataSource: {
        Quarn::unistring dataSource;
        if (mModel->ChooseDataSource(dataSource)) SetDlgItemText(kDataSource, dataSource);
        return TRUE;
    }
    case kCalculatedRadio:
        // Checked here as well as by disabling the radio, so a click message that still arrives
        // cannot change the kind.
        if (mModel->IsDirect()) return TRUE;
        ShowKind(true);
        [[fallthrough]];
    case kSpecifyCalculation: {
        Quarn::unistring calculation;
        // Coming from the radio, mCalculated is already true; the test is for the button's own
        // clicks. A false answer leaves the shown calculation as it was.
        if (mCalculated && mModel->SpecifyQueryCalculation(calculation)) SetDlgItemText(kCalculation, calculation);
        return TRUE;
    }
    case kTextRadio:
        ShowKind(false);
        GotoDlgCtrl(kText);
        return TRUE;
    default:
        return InteropWindow::OnCommand(wParam, lParam);
    }
}

void SpecifySQLInteropWindow::OnOK() {
    if (mModel) {
        // The kind is 1 for a calculation and 0 for text; the text item's content goes along in
        // both cases.
        const int32_t kind = mCalculated ? 1 : 0;
        (void)mModel->SetQuery(kind, 0, Quarn::unistring(GetDlgItemText(kText)));
    }
    EndDialog(IDOK);
}
