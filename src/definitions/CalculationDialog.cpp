#include "definitions/CalculationDialog.h"

int calcDialogDepth = 0;
