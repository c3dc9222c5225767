/*
 * Connects a layout object's view to the child that shows its content, and sizes and draws the
 * focus ring for charts. Mouse moves leave a position behind that later tooltip requests read.
 * Messages sent through the render proxy manager lead to a parity check, which reloads the child
 * and remembers the parity it was reloaded for. The ring is a separate view that takes its frame
 * from the chart it observes.
 */
#include "layout/objects/ProExternalLayoutObjectView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/ExternalChildView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

using Manager = LayoutObjectRenderProxyManager;
using Quarn::CoordRect;

// The position is kept whether or not the base class handled the move, and the result is the base
// class's own.
bool ProExternalLayoutObjectView::OnMouseMove(const ViewEvent& event) {
    const bool handled = ExternalLayoutObjectView::OnMouseMove(event);
    mLastMouse = event.location;
    return handled;
}

// The first non-empty text wins: the child's, then the base class's, then the behavior's. The
// given point reaches the child only while both stored coordinates are negative, as they are
// before the first move; a stored (-1, 20) is still used.
Quarn::unistring ProExternalLayoutObjectView::GetToolTipText(Quarn::CoordPoint point) const {
    if (const ExternalChildView* child = GetChild()) {
        // The pointer's last place over the view, as the child sees it.
        const Quarn::CoordPoint at = mLastMouse.x < 0 && mLastMouse.y < 0 ? point : mLastMouse;
        Quarn::unistring text = child->GetToolTipAt(ConvertPointToView(at, child));
        if (!text.empty()) return text;
    }
    Quarn::unistring text = ExternalLayoutObjectView::GetToolTipText(point);
    if (!text.empty()) return text;
    // The object's own tip, evaluated for the record the view shows.
    if (const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior())
        (void)behavior->GetHelpText(0, 0, text);
    return text;
}

// The base class sees every message, but only those not posted can reload the child here.
void ProExternalLayoutObjectView::HandleViewMessage(uint64_t message, bool posted) {
    ExternalLayoutObjectView::HandleViewMessage(message, posted);
    if (posted) return;
    if (message == Manager::kVisibilityMessage)
        RefreshForRowParity(false);
    else if (message == Manager::kNewFrameMessage)
        RefreshForRowParity(true);
}

void ProExternalLayoutObjectView::RefreshForRowParity(bool force) {
    const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior();
    DSDocWindow* window = behavior ? behavior->GetDocWindow() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!window || !window->IsMultiRowView() || !object || !IsInteractiveContainerObject()) return;
    const Quarn::OVLayout* layout = window->GetLayout();
    const int32_t index = layout ? layout->FindPart(*object) : -1;
    const Quarn::LayoutPart* part = index >= 0 ? layout->GetPartList().GetPart(index) : nullptr;
    // Returning early leaves mEvenRow alone, so a later message still compares with the last
    // reload.
    if (!part || !part->UseAltStyling()) return;
    const PartsView* parts = GetPartsView();
    ExternalChildView* child = GetChild();
    if (!parts || !child) return;
    // Parity comes from the record ID, not the row's position: ID 7 is odd, ID 8 even. As mEvenRow
    // starts false, a first unforced check on record 7 reloads nothing, while one on record 8
    // does.
    const bool even = int64_t(parts->GetRecordID().GetValue()) % 2 == 0;
    if (even == mEvenRow && !force) return;
    child->Update(true);
    mEvenRow = even;
}

// Field objects that are not external objects take the web viewer path too. Each path ends in a
// new view when nothing else supplies one, so the result is never null.
ExternalChildView* ProExternalLayoutObjectView::CreateChildView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(object);
    const bool webViewer = external ? external->IsWebViewer()
                                    : object && object->GetType() == Quarn::LayoutObject::kFieldObject;
    ExternalChildView* child = nullptr;
    if (webViewer) {
        if (IExternalChildFactory* factory = IExternalChildFactory::Get()) child = factory->CreateWebViewerChild(*this);
        // Stands in when there is no factory or the factory returns null.
        if (!child) child = new WebViewerPlaceholderView;
    } else if (external && external->IsChart()) {
        child = new ChartView;
    } else {
        child = new ExternalChildView;
    }
    return child;
}

CoordRect ChartFocusRingView::RingBoundsFor(LayoutObjectView& chart) {
    CoordRect bounds = chart.GetBounds();
    CSSBlockView* block = chart.GetSelfBlockView();
    const StyleImagedBox* box = block ? block->GetStyleBox() : nullptr;
    // With no style box there are no border widths to subtract.
    if (!box) return bounds;
    const BoxBorderSet& borders = box->borders;
    bounds.width = bounds.width - (borders.RightWidth() + borders.LeftWidth());
    bounds.height = bounds.height - (borders.BottomWidth() + borders.TopWidth());
    return bounds;
}

void ChartFocusRingView::OnObservedViewGeometryChange(IView* view) {
    // Observed views of other kinds leave the frame as it is.
    if (auto* chart = dynamic_cast<LayoutObjectView*>(view)) SetFrame(RingBoundsFor(*chart));
}

void ChartFocusRingView::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect r = GetBounds();
    const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    graphics.SaveState();
    graphics.SetAntiAlias(false);
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.SetStrokeWidth(1.0);
    // Strokes are centred on their line, so the half-point inset keeps them inside the bounds:
    // with a height of 50 from 0, the top line covers 0 to 1 and the bottom one 49 to 50.
    graphics.StrokeLine({left, top + 0.5}, {right, top + 0.5});
    graphics.StrokeLine({left, bottom - 0.5}, {right, bottom - 0.5});
    graphics.StrokeLine({right - 0.5, top}, {right - 0.5, bottom});
    graphics.StrokeLine({left + 0.5, top}, {left + 0.5, bottom});
    graphics.RestoreState();
}
