/*
 * Decides whether a failed arrangement is reported, and passes the error on to the global
 * ReportError.
 */
#include "print/ProDocPageArranger.h"

#include "layout/window/DSDocPreviewController.h"
#include "ui/dialogs/ErrorReporting.h"

void ProDocPageArranger::EndArrangement(const Quarn::CoordRect&, int32_t) {
    // An interactive arrangement reports its error even after pagination is complete.
    if (GetError().IsError() && (!GetController().TestFlags(IDocPreviewController::kPaginationComplete) || IsInteractive()))
        ReportError(GetError());
}

void ProDocPageArranger::ReportError(const Quarn::DBError& error) {
    const Quarn::DBError copy(error);
    ::ReportError(copy);
}
