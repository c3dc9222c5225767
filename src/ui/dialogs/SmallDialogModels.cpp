#include "ui/dialogs/SmallDialogModels.h"

#include "dbcore/DBError.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"

bool CustomFontSizeModel::SetSize(int32_t size) {
    if (size >= kSmallest && size <= kLargest) {
        mEdited = size;
        return true;
    }
    SetAlertParams(Quarn::unistring::FromNumber(static_cast<long long>(kSmallest)),
                   Quarn::unistring::FromNumber(static_cast<long long>(kLargest)));
    ReportError(Quarn::DBError(kOutOfRangeError));
    return false;
}

Quarn::unistring GenericListMessageBoxModel::GetItemText(int32_t index) const {
    return IsValidIndex(index) ? (*mItems)[size_t(index)] : Quarn::unistring();
}

void GenericListMessageBoxModel::SelectAll() {
    mSelection.clear();
    for (int32_t i = 0; i < GetItemCount(); ++i) mSelection.push_back(i);
}

Quarn::unistring GenericListMessageBoxModel::GetSecondButton(bool& enabled) const {
    enabled = mSelectable ? mSecondEnabled != 0 : true;
    return mSecondText;
}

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
