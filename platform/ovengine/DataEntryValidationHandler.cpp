#include "ovengine/DataEntryValidationHandler.h"

#include "basekit/Error.h"
#include "dbcore/DBErrorDetails.h"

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

} // namespace Quarn
