/*
 * Collects the texts of the next alert in file-level variables, which Show hands to a dialog and
 * then empties. The focus choice lives beside them but outlasts the run, so it also applies to
 * later alerts until it is set anew.
 */
#include "ui/dialogs/COVAlert.h"

#include "ui/dialogs/COVAlertDialog.h"

#include <array>

namespace {
std::array<Quarn::unistring, 4> sParams;
Quarn::unistring sDetailText;
int sFocusFlag = 0;
int sFocusItem = 0;
} // namespace

void COVAlert::SetParams(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                         const Quarn::unistring& p4) {
    sParams = {p1, p2, p3, p4};
}

const Quarn::unistring& COVAlert::GetParam(int index) {
    // An index outside 0 to 3 throws; a negative one turns into a huge unsigned value first.
    return sParams.at(static_cast<size_t>(index));
}

void COVAlert::ClearParams() {
    sParams = {};
}

void COVAlert::SetDetailText(const Quarn::unistring& text) {
    sDetailText = text;
}

const Quarn::unistring& COVAlert::GetDetailText() {
    return sDetailText;
}

void COVAlert::SetFocusItem(int flag, int item) {
    sFocusFlag = flag;
    // Cut to 16 bits, so 65537 is kept as 1.
    sFocusItem = static_cast<uint16_t>(item);
}

int COVAlert::GetFocusFlag() {
    return sFocusFlag;
}

int COVAlert::GetFocusItem() {
    return sFocusItem;
}

int COVAlert::Show(int templateId, int alertKind) {
    COVAlertDialog dialog(static_cast<UINT>(templateId), alertKind, sFocusFlag, sFocusItem);
    // Passing even empty texts marks them as set, so the dialog does not fetch the request itself.
    dialog.SetParamTexts(sParams[0], sParams[1], sParams[2], sParams[3]);
    dialog.SetDetailText(sDetailText);
    const int result = dialog.DoModal();
    sParams = {};
    sDetailText.clear();
    return result;
}

void SetAlertParams(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                    const Quarn::unistring& p4) {
    COVAlert::SetParams(p1, p2, p3, p4);
}
