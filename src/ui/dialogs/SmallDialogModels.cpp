/*
 * Holds the edited font size and the state of a list message box apart from their windows. The
 * size is checked when set and reaches the caller only through Apply. The list box model borrows
 * the caller's items and collects the selection, which ShowListMessageBox turns into one index.
 */
#include "ui/dialogs/SmallDialogModels.h"

#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"

bool CustomFontSizeModel::SetSize(int32_t size) {
    if (size >= kSmallest && size <= kLargest) {
        mEdited = size;
        return true;
    }
    // The bounds must be set before the report, whose alert names them.
    SetAlertParams(Quarn::unistring::FromNumber(static_cast<long long>(kSmallest)),
                   Quarn::unistring::FromNumber(static_cast<long long>(kLargest)));
    ReportError(Quarn::DBError(kOutOfRangeError));
    return false;
}

// A null item list counts as zero items, so the index check also guards the dereference.
Quarn::unistring GenericListMessageBoxModel::GetItemText(int32_t index) const {
    return IsValidIndex(index) ? (*mItems)[size_t(index)] : Quarn::unistring();
}

void GenericListMessageBoxModel::SelectAll() {
    mSelection.clear();
    for (int32_t i = 0; i < GetItemCount(); ++i) mSelection.push_back(i);
}

// The stored flag matters only while items can be picked; otherwise the button is enabled.
Quarn::unistring GenericListMessageBoxModel::GetSecondButton(bool& enabled) const {
    enabled = mSelectable ? mSecondEnabled != 0 : true;
    return mSecondText;
}

// An absent button is never enabled; a present one is enabled unless the list is selectable and
// the flag is off.
Quarn::unistring GenericListMessageBoxModel::GetFirstButton(bool& enabled) const {
    enabled = mFirstPresent && (!mSelectable || mFirstEnabledWhenSelectable);
    return mFirstText;
}

void GenericListMessageBoxModel::SetSecondButton(const Quarn::unistring& text, bool enabled) {
    mSecondText = text;
    mSecondEnabled = enabled ? 1 : 0;
}

void GenericListMessageBoxModel::SetFirstButton(const Quarn::unistring& text, bool enabledWhenSelectable,
                                                bool present) {
    mFirstText = text;
    mFirstPresent = present;
    mFirstEnabledWhenSelectable = present && enabledWhenSelectable;
}

int32_t ShowListMessageBox(const Quarn::unistring& title, const Quarn::unistring& message,
                           const std::vector<Quarn::unistring>& items, int32_t kind) {
    constexpr int32_t kButtonTexts = 329, kCloseText = 91;
    GenericListMessageBoxModel model(title, message, &items);
    model.SetSelectable(1);
    model.SetFirstButton(Quarn::DBResource::GetResourceString(kButtonTexts, kCloseText), true, true);
    model.SetSecondButton(Quarn::unistring(), false);
    model.SetKind(kind);
    // The window points to the model, so the model is declared first and outlives it.
    GenericListMessageBoxUIWrapperWin window(&model);
    if (window.DoModal() != IDOK) return -1;
    const std::vector<int32_t> selection = model.GetSelection();
    // With several items selected, the first one added counts: a selection of 2 and then 0 returns
    // 2.
    return selection.empty() ? -1 : selection.front();
}
