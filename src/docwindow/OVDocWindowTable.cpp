#include "docwindow/OVDocWindow.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "ui/dialogs/ErrorReporting.h"

#include <utility>
#include <vector>

using Quarn::DBError;

Quarn::OVStyle::Color OVDocWindow::GetTableViewBackgroundColor() {
    if (mTableViewBackgroundColor.HasColorFill()) return mTableViewBackgroundColor;
    const Quarn::OVLayout* layout = GetLayout();
    LayoutObjectRenderProxyManager* manager = GetRenderProxyManager();
    if (layout && manager && layout->GetLayoutAccess() > 1) {
        const Quarn::IStyle* style =
            manager->GetBoxRendererCache().GetPartStyle(*layout, Quarn::LayoutPart::kBodyPart, false);
        const Quarn::OVStyle::Value* value =
            style ? style->FindValue(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor)
                  : nullptr;
        if (const auto* found = value ? std::get_if<Quarn::OVStyle::Color>(value) : nullptr)
            mTableViewBackgroundColor = *found;
    }
    if (!mTableViewBackgroundColor.HasColorFill()) mTableViewBackgroundColor = {0.9490196f, 0.9490196f, 0.9490196f, 1.0f};
    return mTableViewBackgroundColor;
}

// The key is copied first: it may be a key of an object that reading the
// layout again replaces.
bool OVDocWindow::ReorderTableViewColumns(const Quarn::KTAbstractKey& objectKey, bool before) {
    const Quarn::KTSerialKey<9> key(objectKey);
    return ChangeTableColumns([&](Quarn::OVLayout& layout) {
        const std::vector<Quarn::LayoutObject*> was = Quarn::TableLayoutBuilder::BuildColumnIndexList(layout);
        layout.ReorderTableColumns(key, before);
        return Quarn::TableLayoutBuilder::BuildColumnIndexList(layout) != was;
    });
}

bool OVDocWindow::ResizeTableViewColumns(Quarn::Coord width, const Quarn::KTAbstractKey& objectKey) {
    const Quarn::KTSerialKey<9> key(objectKey);
    return ChangeTableColumns(
        [&](Quarn::OVLayout& layout) { return layout.ResizeTableColumns(width, key); });
}

bool OVDocWindow::ChangeTableColumns(const std::function<bool(Quarn::OVLayout&)>& change) {
    Quarn::OVLayout* layout = GetLayout();
    if (!layout || !layout->IsTableLayout()) return false;
    // What was typed into the records is stored first, as for any change of
    // a definition; then the layout is claimed for this window.
    DBError error = GetFileUser().CommitAllWindows(false);
    if (!error.IsError() && !IsLayoutOpenForEditing()) error = OpenLayoutForEditing();
    const bool reread = !layout->IsOpen();
    if (!error.IsError() && reread) error = layout->Open();
    if (error.IsError()) {
        ReportError(error);
        return false;
    }
    CVColumnHeaderView* header = FindColumnHeaderView();
    // Reading the layout again leaves its objects unselected.
    if (header && reread) header->GetSelectedFieldList().RestoreSelection(*layout);
    std::vector<std::pair<Quarn::LayoutObject*, Quarn::CoordRect>> bounds;
    for (const auto& object : layout->GetObjectStore()) bounds.emplace_back(object.get(), object->GetBounds());
    if (!change(*layout)) return false;
    // A change that could not be stored is taken back and said: the headers
    // keep showing the columns as the layout keeps them.
    if (error = layout->Commit(); error.IsError()) {
        for (const auto& [object, rect] : bounds) object->SetBounds(rect);
        ReportError(error);
        return false;
    }
    // The layout stays open for the window, as a loaded one is.
    if (DBError reopen = layout->Open(); reopen.IsError()) SetNeedLayoutReload(true);
    if (header) header->GetSelectedFieldList().RestoreSelection(*layout);
    if (DocViewController* controller = GetDocViewController()) controller->SetNeedsUpdate(0);
    InvalidateColumnHeaders();
    RefreshWindowLayout();
    return true;
}
