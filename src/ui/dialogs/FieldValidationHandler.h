#pragma once

#include "ovengine/DataEntryValidationHandler.h"

/// The program's way of settling a value that fails its field's rules: the
/// engine's message in the validation alert, whose buttons become the answer.
class FieldValidationHandler : public Quarn::DataEntryValidationHandler {
public:
    /// The alerts: field or record level, with or without keeping the value.
    static constexpr int kFieldOverrideAlert = 2507;
    static constexpr int kRecordOverrideAlert = 2508;
    static constexpr int kFieldAlert = 2509;
    static constexpr int kRecordAlert = 2510;

    using Quarn::DataEntryValidationHandler::DataEntryValidationHandler;

    /// Also while a dialog or a property sheet is up, whose own entry is
    /// being checked.
    bool AllowErrorMessage() const override;
    /// Button 1 keeps the value (where that is allowed; else it goes on
    /// editing), button 3 reverts the field, any other goes on editing.
    int32_t ShowValidationAlert(const Quarn::unistring& message, bool showChoices,
                                bool allowOverride) override;
};
