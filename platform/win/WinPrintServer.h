#pragma once

// The machine's print server as the printer table sees it: its queues, asked
// with a bounded wait, and the jobs sent to one of them. Within the layer only.

#include "win/WinPrint.h"

#include <string>
#include <vector>

namespace Win::PrintServer {

struct Listing {
    /// False when the server did not answer within the wait (or not at all).
    bool answered{false};
    /// Its queues, the server's default first.
    std::vector<PrinterDefinition> printers;
};

/// Asks the server the calling thread would talk to; waits at most `waitMs`.
Listing ListPrinters(int waitMs);

/// The paper code of a size in points, DMPAPER_USER for a size without one.
SHORT PaperCodeOf(double width, double height);

/// The queue's size that the device mode chooses; null when it offers none.
const PrinterMedia* FindMedia(const PrinterDefinition& printer, const DEVMODEW& mode);

/// Sends the PDF to the printer's queue as one job with the mode's paper,
/// orientation, copies and collation, and waits a while for the server to
/// finish or stop it. False, with the reason in `error`, when the server
/// refused the job, stopped or aborted it.
bool SubmitJob(const PrinterDefinition& printer, const DEVMODEW& mode, const std::string& title,
               const std::string& pdf, std::string& error);

} // namespace Win::PrintServer
