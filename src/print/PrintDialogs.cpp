#include "print/PrintDialogs.h"

int sPrintDialogNestCount = 0;
int sPageSetupNestCount = 0;
