/*
 * Finds a file's printing side with a run-time cast.
 */
#include "print/PrintingFile.h"

#include "ovengine/OVFileUser.h"

PrintingFile* GetPrintingFile(Quarn::OVFileUser& file) {
    return dynamic_cast<PrintingFile*>(&file);
}
