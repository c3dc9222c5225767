#pragma once

#include <cstdint>

namespace Quarn {
class DBSortSpec;
}

/// How the Sort Records dialog ends.
enum SortDialogResult : int32_t {
    kSortDialogNotMade = -1, ///< the dialog could not be made
    kSortDialogOK = 1,       ///< OK, when the dialog only specifies an order
    kSortDialogCancel = 2,
    kSortDialogSort = 100,
    kSortDialogUnsort = 103,
};

/// The Sort Records dialog over the window's order. A script step that runs
/// without its dialog is answered unseen: Sort Records (step 39) sorts by the
/// order as it stands, Unsort (step 21) unsorts, any other step cancels.
/// The dialog itself is not built yet: shown to the user, it cannot be made.
int32_t RunSortDialog(Quarn::DBSortSpec& sortSpec);

/// The window's answer to the engine from the dialog's result: false for
/// Cancel and for a dialog that could not be made, which must never count as
/// the user's OK; unsort set for 103.
bool AnswerSortDialog(int32_t result, bool& unsort);
