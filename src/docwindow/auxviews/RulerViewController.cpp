#include "docwindow/auxviews/RulerViewController.h"

#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/auxviews/CVUnitTileView.h"
#include "docwindow/auxviews/UnitTileViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "entry/ActiveObjectView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "layout/objects/ActiveTextView.h"
#include "ui/dialogs/TablePropertiesDialog.h"
#include "viewkit/CVScrollableContent.h"
#include "win/WinUser.h"

RulerViewController::RulerViewController(OVDocWindowProxy* proxy, bool horizontal)
    : AuxRulerViewController(proxy, new CVRulerView), mHorizontal(horizontal) {
    CVRulerView* ruler = GetRulerView();
    ruler->SetRulerController(this);
    ruler->InitRuler(!horizontal, 10);
    if (proxy) mPartLabelColumnWidth = proxy->GetWindow().GetChromeBarHeight();
}

CVRulerView* RulerViewController::GetRulerView() const {
    return static_cast<CVRulerView*>(GetAuxView());
}

void RulerViewController::SetZoom(float zoom) {
    if (CVRulerView* ruler = GetRulerView()) {
        ruler->SetZoom(zoom);
        ruler->NeedsDisplay(true);
    }
}

void RulerViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    mLastContentRect = contentRect;
    if (!mHorizontal) {
        SetContainerFrame(contentRect, kThickness, contentRect.height);
        PlaceUnitTile();
        return;
    }
    Quarn::CoordRect rect = contentRect;
    // With the layout rulers on the vertical ruler takes the corner.
    if (GetProxy() && GetProxy()->AreLayoutRulersShown()) rect.SetLeft(rect.x + kThickness);
    SetContainerFrame(rect, rect.width, kThickness);
}

void RulerViewController::SetAttached(bool attached) {
    AuxRulerViewController::SetAttached(attached);
    CVRulerView* ruler = GetRulerView();
    if (!ruler) return;
    if (attached)
        ruler->PushOntoEventHookChain();
    else
        ruler->RemoveFromEventHookChain();
    if (mHorizontal) return;
    // The unit tile shows in the corner while the vertical ruler does.
    if (UnitTileViewController* tile = GetUnitTileController()) {
        tile->SetTileShown(attached);
        if (attached)
            PlaceUnitTile();
        else
            tile->GetTile()->RemoveFromParent();
    }
}

UnitTileViewController* RulerViewController::GetUnitTileController() const {
    ScrollerViewController* scroller = GetProxy() ? GetProxy()->GetWindow().GetScrollerViewController() : nullptr;
    return scroller ? scroller->GetUnitTileController() : nullptr;
}

void RulerViewController::PlaceUnitTile() {
    UnitTileViewController* controller = IsAttached() ? GetUnitTileController() : nullptr;
    IView* container = GetContainer();
    IView* host = container ? container->GetParent() : nullptr;
    if (!controller || !host) return;
    CVUnitTileView* tile = controller->GetTile();
    if (tile->GetParent() != host) {
        tile->RemoveFromParent();
        host->AddChild(tile);
    }
    // Over the corner where the vertical ruler meets the horizontal one, in front of both.
    const Quarn::CoordRect frame = container->GetFrame();
    tile->SetFrame({frame.x, frame.y, kThickness, kThickness});
    host->BringChildViewToFront(tile);
}

bool RulerViewController::UpdateLayout() {
    if (!IsAttached()) return false;
    LayoutInRect(mLastContentRect);
    return true;
}

void RulerViewController::Redraw() {
    if (CVAuxRulerView* view = GetAuxView()) view->NeedsDisplay(true);
}

int32_t RulerViewController::GetWindowRulerUnits() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window ? window->GetRulerUnits() : Quarn::OVWindowModel::kPoints;
}

double RulerViewController::GetOriginOffset() const {
    if (!mHorizontal || !GetProxy()) return 0;
    const OVDocWindow& window = GetProxy()->GetWindow();
    const double scale = window.GetScaleFactor() > 0 ? window.GetScaleFactor() : 1.0;
    double offset = 0;
    if (ShouldDisplayMultiRowViewGutter(window)) offset += GetProxy()->GetGutterWidth() / scale;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode && layout &&
        layout->HasLayoutFlag(DocViewController::kPartLabelColumnFlag))
        offset += mPartLabelColumnWidth / scale;
    return offset;
}

void RulerViewController::RedrawTrackingMarks() {
    CVRulerView* ruler = GetRulerView();
    if (!ruler || !ruler->GetParent()) return;
    const Quarn::CoordRect bounds = ruler->GetBounds();
    const double zoom = ruler->GetZoom();
    const double start = (mTrackingStart + GetOriginOffset()) * zoom;
    const double length = mTrackingLength * zoom;
    ruler->NeedsDisplayInRect(mHorizontal ? Quarn::CoordRect{start, bounds.y, length, bounds.height}
                                          : Quarn::CoordRect{bounds.x, start, bounds.width, length});
}

void RulerViewController::SetShowsTrackingMarks(bool shown) {
    if (shown == mShowsTrackingMarks) return;
    RedrawTrackingMarks();
    mShowsTrackingMarks = shown;
    if (!shown) mTrackingStart = mTrackingLength = 0;
}

void RulerViewController::SetTrackingMarks(double start, double length) {
    if (start == mTrackingStart && length == mTrackingLength) return;
    RedrawTrackingMarks();
    mTrackingStart = start;
    mTrackingLength = length;
    RedrawTrackingMarks();
}

bool RulerViewController::IsTextRuler() const {
    if (!mHorizontal || !GetProxy()) return false;
    const OVDocWindow& window = GetProxy()->GetWindow();
    const int32_t mode = window.GetUserMode();
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return false;
    if (!window.AreRulersShown()) return false;
    return GetTextAreaOrigin() != Quarn::CoordPoint{};
}

Quarn::CoordPoint RulerViewController::GetTextAreaOrigin() const {
    CVRulerView* ruler = GetRulerView();
    const DocViewController* document = GetProxy() ? GetProxy()->GetWindow().GetDocViewController() : nullptr;
    const ActiveObjectView* active = document ? document->GetActiveObjectView() : nullptr;
    IView* text = active ? static_cast<IView*>(active->GetTextView()) : nullptr;
    if (!ruler || !text || !text->GetParent() || text->GetTopLevelView() != ruler->GetTopLevelView() ||
        !ruler->GetTopLevelView())
        return {};
    const Quarn::CoordRect frame = text->GetParent()->GetBoundingRectOfRectInTermsOfView(text->GetFrame(), ruler);
    return {frame.x, frame.width / GetTextZoom()};
}

double RulerViewController::GetTextZoom() const {
    if (!GetProxy()) return 1;
    const OVDocWindow& window = GetProxy()->GetWindow();
    const Quarn::ActiveObjectBase* editing = window.GetActiveObject();
    const int32_t part = editing ? editing->GetOwningViewPartType() : 0;
    if (part == Quarn::LayoutPart::kTopNavPart || part == Quarn::LayoutPart::kBottomNavPart) return 1;
    return window.GetScaleFactor() > 0 ? window.GetScaleFactor() : 1.0;
}

void RulerViewController::ShowUnitsMenu(Quarn::CoordPoint) {
    if (!GetProxy()) return;
    OVDocWindow& window = GetProxy()->GetWindow();
    // The items' numbers are the window's units, one above.
    const std::unique_ptr<XMenu> units = BuildRulerUnitsMenu(kUnitsMenu);
    XMenu& menu = *units;
    const int32_t current = window.GetRulerUnits();
    menu.CheckCommand(UINT((current >= 0 && current < 3 ? current : Quarn::OVWindowModel::kPoints) + 1), true);
    HWND owner = ::GetActiveWindow();
    if (!owner) owner = window.GetPlatformWindow();
    const UINT chosen = menu.Track(owner);
    if (chosen == 0 || int32_t(chosen) - 1 == current) return;
    window.SetRulerUnits(int32_t(chosen) - 1);
    window.UpdateRulers();
}
