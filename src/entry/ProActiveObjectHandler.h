#pragma once

#include "dbcore/DBError.h"

class DSDocWindow;
namespace Quarn {
class LayoutObject;
}

/// The field-entry side of a document window's views: what the active-object
/// view asks of field entry goes through it. Field entry's own work fills it.
class ProActiveObjectHandler {
public:
    explicit ProActiveObjectHandler(DSDocWindow& window) : mWindow(window) {}
    ProActiveObjectHandler(const ProActiveObjectHandler&) = delete;
    ProActiveObjectHandler& operator=(const ProActiveObjectHandler&) = delete;

    DSDocWindow& GetWindow() const { return mWindow; }

    /// Performs the step of a clicked button (or button group) in the window through the script
    /// runtime (a Perform Script step starts its script); a button without a
    /// step performs nothing. The runtime reports what fails. Steps other than
    /// Perform Script are not performed from buttons: kStepNotAvailable.
    Quarn::DBError PerformButtonAction(const Quarn::LayoutObject& button);

private:
    DSDocWindow& mWindow;
};
