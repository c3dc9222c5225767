#include "docwindow/auxviews/GutterViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "entry/ActiveObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XSound.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kNewRecordCommand = 50157;

// Scripts that run, wait to run or are paused keep the user's clicks out.
bool BlockedByScript(const DSDocWindow& window) {
    const auto* proxy = dynamic_cast<const OVDocWindow*>(&window);
    const Quarn::ScriptRuntimeBase* runtime = window.GetScriptRuntime();
    if ((proxy && !proxy->CanUserAct()) || (runtime && runtime->IsPaused())) {
        XSound::SysBeep(1);
        return true;
    }
    return false;
}

} // namespace

bool CVGutterView::IsTableStyle() const {
    return GetWindow().IsTableView();
}

CVGutterCellViewBase* CVGutterView::CreateCell() {
    auto* cell = new CVGutterCellView;
    Viewkit::AutoReleaseView(cell);
    return cell;
}

bool CVGutterView::OnMouseDown(const ViewEvent& event) {
    if (BlockedByScript(GetWindow())) return true;
    if (event.button == ViewEvent::kRightButton)
        GetWindow().ShowContextMenuAt(ConvertPointToView(event.location, nullptr), -1);
    ReleaseKeyboardCapture();
    ReleaseMouseCapture();
    return true;
}

bool CVGutterCellView::OnMouseDown(const ViewEvent& event) {
    auto* gutter = dynamic_cast<CVGutterView*>(GetParent());
    if (!gutter) return true;
    DSDocWindow& window = gutter->GetWindow();
    if (BlockedByScript(window)) return true;
    PartsView* row = IsNewRecord() ? nullptr : GetRow();
    if (window.IsTableView()) {
        if (IsNewRecord()) {
            auto* docWindow = dynamic_cast<OVDocWindow*>(&window);
            if (docWindow && event.button == ViewEvent::kLeftButton) docWindow->PerformCommand(kNewRecordCommand);
        } else if (row) {
            // Either button goes to the cell's record; a refusal leaves the
            // record where it is, and its alert is the engine's.
            LayoutView* host = row->GetOwningLayoutView();
            if (auto* active = dynamic_cast<ActiveObjectView*>(host ? host->GetActiveObjectView() : nullptr)) {
                ViewEvent local = event;
                local.location = ConvertPointToView(event.location, row);
                const ViewID rowID = row->ID();
                const bool reached = !active->GotoObject(*row, &local).IsError();
                // The row shows itself active while the primary button is held on its cell.
                auto* reachedRow = dynamic_cast<PartsView*>(IView::ViewByIDIfExists(rowID));
                if (reached && reachedRow && event.button == ViewEvent::kLeftButton) {
                    reachedRow->SetRowActive(true);
                    mActiveRowID = rowID;
                }
            }
        }
        // The menu is the one of the row's first part, as a right click on
        // the row's empty area gives; the new record's row has its parts too.
        if (event.button == ViewEvent::kRightButton) {
            const PartsView* shown = GetRow();
            const int32_t part = shown && !shown->GetShownParts().empty() ? shown->GetShownParts().front() : -1;
            window.ShowContextMenuAt(ConvertPointToView(event.location, nullptr), part);
        }
    }
    ReleaseKeyboardCapture();
    ReleaseMouseCapture();
    return true;
}

bool CVGutterCellView::OnMouseUp(const ViewEvent&) {
    // Whatever the button: the row pressed last is let go.
    if (auto* row = dynamic_cast<PartsView*>(IView::ViewByIDIfExists(std::exchange(mActiveRowID, kNullViewID))))
        row->SetRowActive(false);
    return true;
}

bool CVGutterCellView::OnMouseEnter(const ViewEvent&) {
    SetPressedState(true);
    return true;
}

bool CVGutterCellView::OnMouseLeave(const ViewEvent&) {
    SetPressedState(false);
    return true;
}

GutterViewController::GutterViewController(OVDocWindowProxy* proxy)
    : AuxRulerViewController(proxy, [] {
          auto* view = new CVAuxRulerView;
          view->Init(true);
          return view;
      }()) {
    if (!proxy) return;
    auto* gutter = new CVGutterView(proxy->GetWindow());
    Viewkit::AutoReleaseView(gutter);
    gutter->SetAutoresizingMask(IView::kWidthSizable | IView::kHeightSizable);
    GetAuxView()->AddChild(gutter);
    mGutterViewID = gutter->ID();
}

CVGutterView* GutterViewController::GetGutterView() const {
    return dynamic_cast<CVGutterView*>(IView::ViewByIDIfExists(mGutterViewID));
}

bool GutterViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewGutter(*window);
}

void GutterViewController::SetZoom(float zoom) {
    SetViewScale(GetView(), 1, zoom);
}

void GutterViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    SetContainerFrame(contentRect, GetProxy() ? GetProxy()->GetGutterWidth() : Quarn::Coord{0},
                      contentRect.height);
}

void GutterViewController::UpdateCells() {
    CVGutterView* gutter = GetGutterView();
    CVAuxRulerView* band = GetAuxView();
    if (!gutter || !band) return;
    const Quarn::CoordRect bounds = band->GetBounds();
    if (!(gutter->GetFrame() == bounds)) gutter->SetFrame(bounds);
    gutter->LayoutCells();
    // The band scrolls with the document: it reaches down to the last row
    // loaded, or the cells of rows scrolled into view would lie past its end.
    Quarn::Coord bottom = bounds.Bottom();
    for (const IView* cell : gutter->GetChildren()) bottom = std::max(bottom, cell->GetFrame().Bottom());
    if (bottom > bounds.Bottom()) {
        Quarn::CoordRect frame = band->GetFrame();
        frame.height = frame.height + (bottom - bounds.Bottom());
        band->SetFrame(frame);
        gutter->SetFrame(band->GetBounds());
    }
}
