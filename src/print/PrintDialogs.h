#pragma once

#include "basekit/unistring.h"

namespace Quarn {
class OVWindowModel;
} // namespace Quarn

/// Raised while the print dialog and the page-setup dialog run.
extern int sPrintDialogNestCount;
extern int sPageSetupNestCount;

/// The print dialog of a window's file: which pages, how many copies, whether
/// collated, whether into a file (then named through the save dialog). OK
/// stores the choice in the file's print settings; false when cancelled.
bool RunDocumentPrintDialog(Quarn::OVWindowModel& window);

/// Reads a page or copy count: a whole number from 1 to 32767, blanks around
/// it allowed; false for anything else.
bool ReadPrintNumber(const Quarn::unistring& text, int& number);
