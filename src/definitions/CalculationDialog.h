#pragma once

/// Raised while the Specify Calculation dialog runs.
extern int sCalcDialogNestCount;
