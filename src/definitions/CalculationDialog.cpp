#include "definitions/CalculationDialog.h"

int sCalcDialogNestCount = 0;
