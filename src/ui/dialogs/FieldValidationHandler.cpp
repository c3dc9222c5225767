/*
 * Chooses the alert for a failed value from three facts: whether choices are offered, whether the
 * value may be kept, and whether a record or a field rule failed. The button pressed then becomes
 * the engine's answer.
 */
#include "ui/dialogs/FieldValidationHandler.h"

#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ModalState.h"

namespace {

constexpr int kPlainAlert = 10000;
constexpr int kRetryAlert = 10005;
/// The validation alerts are cautions: the user has a choice to make.
constexpr int kCautionKind = 2;

} // namespace

bool FieldValidationHandler::AllowErrorMessage() const {
    return DataEntryValidationHandler::AllowErrorMessage() || sDialogModalCount > 0 || sSheetModalCount > 0;
}

int32_t FieldValidationHandler::ShowValidationAlert(const Quarn::unistring& message, bool showChoices,
                                                    bool allowOverride) {
    // Without choices only the plain templates serve, so allowOverride alone picks 10005 or 10000;
    // with choices, a record rule that may be overridden gives 2508.
    int templateId = allowOverride ? kRetryAlert : kPlainAlert;
    if (showChoices) {
        if (IsRecordLevelValidation())
            templateId = allowOverride ? kRecordOverrideAlert : kRecordAlert;
        else
            templateId = allowOverride ? kFieldOverrideAlert : kFieldAlert;
    }
    // Set before Show, since the message reaches the alert as its first parameter.
    SetAlertParams(message, {}, {}, {});
    switch (COVAlert::Show(templateId, kCautionKind)) {
    case 1:
        return allowOverride ? kAcceptValue : kKeepEditing;
    case 3:
        return kRevertField;
    default:
        return kKeepEditing;
    }
}
