// What drawing code and the engine ask the document window that depends on
// its page, mode and account: print margins and external objects.
#include "docwindow/OVDocWindow.h"

#include "dbcore/DBPrivilegesCatalog.h"
#include "docwindow/DSFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/PageFormat.h"
#include "print/ProDocPreviewController.h"

#include <utility>

void OVDocWindow::GetPageMargins(Quarn::CoordRect& margins) const {
    margins = {};
    auto* file = dynamic_cast<DSFileUser*>(&GetFileUser());
    if (!file) return;
    const PageFormat::Margins& page = file->GetPageFormat().GetMargins();
    margins = {page.left, page.top, page.right, page.bottom};
}

void OVDocWindow::GetPrintMargins(Quarn::CoordRect& margins) const {
    const Quarn::OVLayout* layout = GetLayout();
    if (!layout || !layout->HasLayoutFlag(Quarn::OVLayout::kFixedMarginsFlag)) {
        GetPageMargins(margins);
        return;
    }
    margins = layout->GetFixedMargins();
    if (layout->HasLayoutFlag(Quarn::OVLayout::kMirroredMarginsFlag) && GetUserMode() == kPreviewMode &&
        mPreviewController && mPreviewController->GetCurrentPage() % 2 == 0)
        std::swap(margins.x, margins.width);
}

void OVDocWindow::GetPrintableArea(Quarn::CoordRect& area) const {
    area = {};
    auto* file = dynamic_cast<DSFileUser*>(&GetFileUser());
    if (!file) return;
    const PageFormat& format = file->GetPageFormat();
    Quarn::CoordRect page;
    GetPageMargins(page);
    area.width = format.GetPaperWidth() - page.x - page.width;
    area.height = format.GetPaperHeight() - page.y - page.height;
    const Quarn::OVLayout* layout = GetLayout();
    if (layout && layout->HasLayoutFlag(Quarn::OVLayout::kFixedMarginsFlag)) {
        const Quarn::CoordRect& fixed = layout->GetFixedMargins();
        area.width -= (fixed.x - page.x) + (fixed.width - page.width);
        area.height -= (fixed.y - page.y) + (fixed.height - page.height);
    }
}

bool OVDocWindow::HasDesignAccess() const {
    return GetFileUser().HasAccess(Quarn::DBPrivileges::kManageLayoutsPrivilege);
}

OVDocWindow::ELOOpenParameters OVDocWindow::GetELOOpenParameters(const Quarn::LayoutObject& object) const {
    ELOOpenParameters parameters;
    parameters.scale = GetScaleFactor();
    // Design access is the account's in every window: a window not made for
    // kiosk mode grants no more than its account may do.
    parameters.designAccess = HasDesignAccess();
    parameters.notButton = !object.IsButton();
    return parameters;
}

Quarn::DBError OVDocWindow::CreateELOInstance(const Quarn::LayoutObject& object) {
    // Only web viewers get an instance; the web viewer itself is not built,
    // so none is made.
    if (object.GetType() != Quarn::LayoutObject::kExternalObject) return Quarn::DBError(kNotAvailableError);
    return Quarn::DBError(kNoInstanceError);
}
