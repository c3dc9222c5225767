// What field entry and printing ask of the document window, answered through its operations and views.

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/render/tableview/TableViewFieldEditing.h"

// The error of the operations object goes back to the caller unchanged, here and in
// GotoRecordOrPage.
Quarn::DBError OVDocWindow::ContinueFromEntry(bool constrain, bool extend) {
    return GetOperations().DocWindowContinue(constrain, extend);
}

void OVDocWindow::GetRecordPosition(int64_t& current, int64_t& total) const {
    GetOperations().DocWindowGetPosition(current, total);
}

Quarn::DBError OVDocWindow::GotoRecordOrPage(int64_t target, bool clampToLast) {
    return GetOperations().DocWindowGotoRecordOrPage(target, clampToLast);
}

// Climbs from the view through its parents, and the first ruler met decides. A null view, no ruler
// on the way, or a ruler without a controller gives false.
bool OVDocWindow::IsInTextRuler(IView* view) const {
    for (IView* at = view; at; at = at->GetParent()) {
        if (const auto* ruler = dynamic_cast<const CVRulerView*>(at))
            return ruler->GetRulerController() && ruler->GetRulerController()->IsTextRuler();
    }
    return false;
}

// On false, screen has not been written, so callers must look at the result before using it.
bool OVDocWindow::MapTopLevelToScreen(IView* topLevel, Quarn::CoordPoint local,
                                      Quarn::CoordPoint& screen) const {
    const auto* top = dynamic_cast<const TopLevelViewWin32*>(topLevel);
    if (!top) return false;
    screen = top->GetScreenCoordinatesFromLocal(local);
    return true;
}

void OVDocWindow::SetLastClickPoint(Quarn::CoordPoint point) {
    GetOperations().SetLastClickPoint(point);
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no window.
Quarn::DBError OVDocWindow::RenameFieldFromColumnTitle(bool commit) {
    return ::RenameFieldFromColumnTitle(*this, commit);
}
