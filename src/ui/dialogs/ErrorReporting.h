#pragma once

#include "dbcore/DBError.h"

/// Hands an engine error to the session, which shows its alert and then lets the
/// engine's own handling run. The one road by which engine errors reach the user.
void ReportError(const Quarn::DBError& error);
/// Shows the alert that belongs to the error; true when the engine's own handling
/// is to run afterwards.
bool ShowErrorAlert(const Quarn::DBError& error);
/// Shows the confirmation that belongs to a message code; the button number.
int ShowCodeAlert(int32_t code);
