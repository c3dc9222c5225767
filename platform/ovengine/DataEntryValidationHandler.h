#pragma once

#include "basekit/InteractiveErrorHandler.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class DBData;
class DBFieldSpec;
class DBFileUser;
class DBRecord;
class OVWindowModel;

/// Settles a value that failed its field's rules while the entry was being
/// saved. The error carries the engine's words for the failure (ErrorString);
/// when messages may be shown the user reads them and chooses: keep the value
/// all the same (only where the rule allows it), go on editing, or revert the
/// field to its saved value. The engine's own handler shows nothing; the
/// program's shows its alert.
class DataEntryValidationHandler : public InteractiveErrorHandler {
public:
    enum Answer : int32_t { kAcceptValue = 1, kKeepEditing = 2, kRevertField = 3 };
    /// What is validated: one field's value, or the record as a whole.
    enum Level : int32_t { kFieldLevel = 0, kRecordLevel = 1 };
    /// Option: a value that fails may be kept all the same.
    static constexpr int32_t kAllowOverride = 0x1;

    DataEntryValidationHandler() = default;
    DataEntryValidationHandler(bool interactive, int32_t level, int32_t options, int32_t reserved,
                               OVWindowModel* window);

    /// Asks about the failure when messages may be shown. A value the user
    /// keeps clears the error; otherwise the error stays and GetAnswer says
    /// whether the field goes back to its saved value.
    void Process(Error& error) override;
    /// Prepares the handler for the next save.
    virtual void Reset(bool interactive, int32_t level, int32_t options, int32_t reserved,
                       OVWindowModel* window);
    /// Whether the user may be asked: the save runs interactively.
    virtual bool AllowErrorMessage() const { return mInteractive; }
    /// Shows the message; the user's Answer. showChoices offers reverting the
    /// field; allowOverride offers keeping the value. The engine shows nothing
    /// and goes on editing.
    virtual int32_t ShowValidationAlert(const unistring& message, bool showChoices, bool allowOverride);

    bool IsRecordLevelValidation() const { return mLevel == kRecordLevel; }
    bool AllowsOverride() const { return (mOptions & kAllowOverride) != 0; }
    /// Whether the next Process offers keeping the value.
    void SetAllowOverride(bool allowed) {
        mOptions = allowed ? mOptions | kAllowOverride : mOptions & ~kAllowOverride;
    }
    /// The answer of the last Process; kKeepEditing before any.
    int32_t GetAnswer() const { return mAnswer; }
    OVWindowModel* GetWindow() const { return mWindow; }

private:
    bool mInteractive{false};
    int32_t mLevel{kFieldLevel};
    int32_t mOptions{0};
    OVWindowModel* mWindow{nullptr};
    int32_t mAnswer{kKeepEditing};
};

/// Checks a value entered into a field of the record against the field's
/// validation rules, all of them, as data entry checks them (DBValidation).
/// A value that fails is put to the user through the handler, which offers
/// keeping it where the field's rules allow; without a handler it is refused.
/// Returns the refusal, none for a value to store; `revert` tells that the
/// user chose to put the field's saved value back.
DBError CheckEnteredValue(DBFileUser& fileUser, const DBRecord& record, const DBFieldSpec& field,
                          const DBData& value, DataEntryValidationHandler* handler, bool& revert);

} // namespace Quarn
