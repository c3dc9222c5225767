#pragma once

#include "ui/dialogs/COVDialog.h"

#include <cstdint>

/// The farewell a solution bound for running shows when the program quits:
/// the program's title, the solution's own words, and no button; it goes by
/// itself when its delay has passed on the program's clock.
class RuntimeClosingSplashDialog : public COVCountDownDlog {
public:
    static constexpr UINT kTemplate = 23020;
    /// The standard content, hidden only behind a solution's own picture.
    static constexpr int kStandardItem = 100;
    static constexpr int kFarewellItem = 103;

    /// `options` is the solution's splash setting (0 off); the delay is in
    /// seconds, at least one.
    RuntimeClosingSplashDialog(uint32_t options, int32_t delaySeconds);
    BOOL OnInitDialog() override;

    uint32_t GetOptions() const { return mOptions; }

private:
    uint32_t mOptions;
};

/// Shows the closing splash when the solution opened at start-up asks for
/// one; returns when it has gone.
void ShowClosingSplashIfDue();
