#pragma once

/// Raised while the print dialog and the page-setup dialog run.
extern int sPrintDialogNestCount;
extern int sPageSetupNestCount;
