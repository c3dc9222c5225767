/*
 * Checks one entered value against its field's rules and turns a failure into a decision: store
 * it, go on editing, or put the saved value back. CheckEnteredValue runs the rules, builds the
 * refusal and tells the handler whether the value may be kept; Process then asks through
 * ShowValidationAlert and leaves the answer in mAnswer. The override option has to be set before
 * Process, which reads it both to offer the choice and to honour it.
 */
#include "ovengine/DataEntryValidationHandler.h"

#include "basekit/Error.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBValidation.h"

#include <algorithm>

namespace Quarn {

DataEntryValidationHandler::DataEntryValidationHandler(bool interactive, int32_t level, int32_t options,
                                                       int32_t reserved, OVWindowModel* window) {
    Reset(interactive, level, options, reserved, window);
}

void DataEntryValidationHandler::Reset(bool interactive, int32_t level, int32_t options, int32_t /*reserved*/,
                                       OVWindowModel* window) {
    mInteractive = interactive;
    mLevel = level;
    mOptions = options;
    mWindow = window;
    mAnswer = kKeepEditing;
}

void DataEntryValidationHandler::Process(Error& error) {
    // The handler is used again for later values, so an earlier answer must not survive into this
    // one.
    mAnswer = kKeepEditing;
    if (!error.IsError()) return;
    if (AllowErrorMessage()) {
        const ErrorString* text = ErrorString::Retrieve(error);
        mAnswer = ShowValidationAlert(text ? text->GetText() : unistring(), true, AllowsOverride());
    }
    if (mAnswer == kAcceptValue && AllowsOverride()) {
        error.Clear();
        return;
    }
    // A value the rule does not let the user keep is edited further.
    if (mAnswer != kRevertField) mAnswer = kKeepEditing;
}

int32_t DataEntryValidationHandler::ShowValidationAlert(const unistring&, bool, bool) {
    return kKeepEditing;
}

DBError CheckEnteredValue(DBFileUser& fileUser, const DBRecord& record, const DBFieldSpec& field,
                          const DBData& value, DataEntryValidationHandler* handler, bool& revert) {
    revert = false;
    DBValidation validation(fileUser, record.GetTableKey(), DBValidation::kDataEntry);
    // A repetition of 0 is checked as 1; any higher number stays as it is.
    const DBValidation::Failure failure = validation.CheckValue(
        record, field.GetFieldKey(), std::max<uint16_t>(field.GetRepetition(), 1), value);
    if (!failure) return DBError();
    DBError refusal(failure.error.GetError());
    refusal.AttachDetail(new DBFieldError(failure.fieldName, field, fileUser));
    const ErrorString* message = ErrorString::Retrieve(failure.error);
    refusal.AttachDetail(new ErrorString(message ? message->GetText() : unistring()));
    if (!handler) return refusal;
    handler->SetAllowOverride(failure.overridable);
    // Process may clear the error it is handed, so it works on a copy.
    DBError asked = refusal;
    handler->Process(asked);
    // The rule is asked again here, so an accepting answer alone cannot store a value that must
    // not be kept.
    if (handler->GetAnswer() == DataEntryValidationHandler::kAcceptValue && failure.overridable)
        return DBError();
    revert = handler->GetAnswer() == DataEntryValidationHandler::kRevertField;
    return refusal;
}

} // namespace Quarn
