#pragma once

// Handing an address (mailto:, tel:) to the desktop's program for it, through
// xdg-open found on the PATH. The address is one argument of its own: no
// shell ever reads it.

#include <string>

namespace Mail {

enum class HandoffResult : int {
    kDone = 0,
    /// xdg-open is missing, or the desktop has no program for the address.
    kNoHandler,
    /// The address is no address of the scheme asked for.
    kRefused,
};

/// Starts xdg-open with the address and waits for its answer.
HandoffResult OpenWithDesktop(const std::string& address);

} // namespace Mail
