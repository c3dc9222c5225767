/*
 * Decides which bands surround a window's rows, and keeps each band's view sized, scaled, scrolled
 * and filled in step with the document. The free functions answer from the window model, its
 * layout and the room in its scroller. A controller wraps its view in a scroll container:
 * SetContainerFrame docks that container, then UpdateDocumentBounds stretches the view over the
 * document's extent so that FollowDocumentScroll has something to scroll. The bounds can be worked
 * out only once AttachTo has recorded the scroll view. RebuildPartContent fills the band with one
 * layout part, and RemovePartContent empties it.
 */
#include "docwindow/auxviews/AuxRulerViewController.h"

#include "constants/TableViewFlags.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutPart;

namespace {

// A true answer also guarantees a layout. LayoutHasPart, HeaderBandHeight and FitsScroller
// dereference the layout unchecked, so they must be called only after this test has passed.
bool InBrowseOrFind(const Quarn::OVWindowModel& window) {
    const int32_t mode = window.GetUserMode();
    return window.GetLayout() && (mode == DataEntryView::kBrowseMode || mode == DataEntryView::kFindMode);
}

bool LayoutHasPart(const Quarn::OVWindowModel& window, int32_t type) {
    return window.GetLayout()->GetPartList().FindPart(type) >= 0;
}

/// The header band's height before zoom: its part's, and in a table at least the column headers'.
double HeaderBandHeight(const Quarn::OVWindowModel& window) {
    const Quarn::OVLayout& layout = *window.GetLayout();
    double height = ShowsMultiRowViewPart(window, LayoutPart::kHeaderPart) ? layout.GetHeaderHeight().Value() : 0.0;
    // The larger height wins, not the sum: a header part of 20 with column headers of 24 gives a
    // band of 24.
    if (ShouldDisplayTableViewColumnHeaders(window)) height = std::max<double>(height, layout.GetTableHeaderSize());
    return height;
}

/// Whether a band of the height (before zoom) fits the window's scroller
/// beside the navigation parts, a margin and what stands above it; a window
/// without a scroller yet is not limited.
bool FitsScroller(const Quarn::OVWindowModel& window, double height, double above) {
    const auto* docWindow = dynamic_cast<const OVDocWindow*>(&window);
    const ScrollerViewController* scroller = docWindow ? docWindow->GetScrollerViewController() : nullptr;
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    if (!scrollView) return true;
    const Quarn::OVLayout& layout = *window.GetLayout();
    const double scale = window.GetScaleFactor();
    // With a frame 400 high, a scale of 2, nothing above and navigation heights of 30 and 20, this
    // leaves 400 - 10 - 50 = 340. A band of 169 takes 338 and fits; one of 170 takes exactly 340
    // and does not.
    const double available = scrollView->GetFrame().height.Value() - (5 + above) * scale -
                             layout.GetTopNavPartHeight().Value() - layout.GetBottomNavPartHeight().Value();
    return height * scale < available;
}

} // namespace

bool ShouldDisplayAnyMultiRowViews(const Quarn::OVWindowModel& window) {
    return InBrowseOrFind(window) && window.IsMultiRowView();
}

bool ShowsMultiRowViewPart(const Quarn::OVWindowModel& window, int32_t type) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || layout->GetPartList().FindPart(type) < 0) return false;
    // A table shows its header and footer parts only where its properties say so.
    if (!window.IsTableView()) return true;
    if (type == LayoutPart::kHeaderPart) return layout->HasLayoutFlag(TableViewFlags::kHeaderPart);
    if (type == LayoutPart::kFooterPart) return layout->HasLayoutFlag(TableViewFlags::kFooterPart);
    // Part types other than header and footer need no table property; being in the layout is
    // enough.
    return true;
}

bool ShouldDisplayMultiRowViewHeader(const Quarn::OVWindowModel& window) {
    if (!ShouldDisplayAnyMultiRowViews(window)) return false;
    // A table's header band carries its column headers, with or without the part.
    const bool shown = (window.IsTableView() && ShouldDisplayTableViewColumnHeaders(window)) ||
                       ShowsMultiRowViewPart(window, LayoutPart::kHeaderPart);
    // A window too short for the band gives its room to the rows.
    return shown && FitsScroller(window, HeaderBandHeight(window), 0);
}

// The footer is measured with the header band's height already taken off, so it gives way first.
// At scale 1, in a frame 100 high without navigation parts, a header of 60 leaves 100 - 65 = 35: a
// footer of 30 shows, one of 40 does not. A header too tall to fit leaves no room for a footer
// either.
bool ShouldDisplayMultiRowViewFooter(const Quarn::OVWindowModel& window) {
    return ShouldDisplayAnyMultiRowViews(window) && ShowsMultiRowViewPart(window, LayoutPart::kFooterPart) &&
           FitsScroller(window, window.GetLayout()->GetFooterHeight().Value(), HeaderBandHeight(window));
}

// Neither a multi-row view nor enough room is asked for here: FitsScroller takes the navigation
// heights off first, so it is the header and footer that yield to them.
bool ShouldDisplayMultiRowViewTopNavigation(const Quarn::OVWindowModel& window) {
    return InBrowseOrFind(window) && LayoutHasPart(window, LayoutPart::kTopNavPart);
}

bool ShouldDisplayMultiRowViewBottomNavigation(const Quarn::OVWindowModel& window) {
    return InBrowseOrFind(window) && LayoutHasPart(window, LayoutPart::kBottomNavPart);
}

bool ShouldDisplayMultiRowViewGutter(const Quarn::OVWindowModel& window) {
    return ShouldDisplayAnyMultiRowViews(window);
}

bool ShouldDisplayTableViewColumnHeaders(const Quarn::OVWindowModel& window) {
    return InBrowseOrFind(window) && window.IsTableView() && LayoutHasPart(window, LayoutPart::kBodyPart);
}

// Passing null clears the text-input proxy along with the controller, so the view stops forwarding
// drawing and input to a controller that is going away.
void CVAuxRulerView::SetController(AuxRulerViewController* controller) {
    mController = controller;
    SetTextInputTarget(controller ? controller->GetProxy() : nullptr, controller);
}

void CVAuxRulerView::FollowDocumentScroll(IView* documentView) {
    if (!mController || !documentView) return;
    const int32_t axis = mController->GetScrollAxis();
    if (axis == AuxRulerViewController::kNoAxis) return;
    // The scroll position is the bounds origin of the document view's parent; the view's own
    // origin serves only when it has no parent.
    CoordPoint document = documentView->GetParent() ? documentView->GetParent()->GetBounds().Origin()
                                                    : documentView->GetBounds().Origin();
    auto* container = dynamic_cast<CVScrollableContent*>(GetParent());
    if (!container) return;
    // Compared in this view's own units: a band zoomed with the document
    // shows the document's point at its scale.
    const CoordPoint origin = ConvertPointFromParent(container->GetScrollPosition());
    if (mController->ScalesWithZoom()) {
        const double scale = mController->GetScaleFactor();
        // At scale 2 a document origin of 300 becomes 150 in the band's units. A scale of zero or
        // less skips the division.
        if (scale > 0) document = {document.x / scale, document.y / scale};
    }
    // Starting from the present origin keeps the coordinate across the axis: a horizontal band at
    // (40, 7) following a document at x = 150 goes to (150, 7). A band already in place is not
    // scrolled again.
    CoordPoint target = origin;
    if (axis == AuxRulerViewController::kHorizontalAxis)
        target.x = document.x;
    else
        target.y = document.y;
    if (target == origin) return;
    container->ScrollToPoint(ConvertPointToParent(target), true);
}

int32_t CVAuxRulerView::GetFloatingViewOption() const {
    // A missing controller becomes -1, which matches no axis and so reaches the default.
    switch (mController ? mController->GetScrollAxis() : -1) {
    case AuxRulerViewController::kHorizontalAxis:
        return 2;
    case AuxRulerViewController::kVerticalAxis:
        return 1;
    case AuxRulerViewController::kNoAxis:
        return 3;
    default:
        return 0;
    }
}

void CVAuxRulerView::AdjustScrollRectOfDescendent(CoordRect& rect, const CoordRect& visible, IView*) {
    const ScrollerViewController* scroller =
        mController && mController->GetProxy() ? mController->GetProxy()->GetWindow().GetScrollerViewController()
                                               : nullptr;
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    // Without a document view the caller's rectangle is left as it came.
    if (!document) return;
    // Taken over into the document at the height the document shows now, so
    // that the scroll view moves along the document's width alone.
    const CoordRect shown = GetBoundingRectOfRectInTermsOfView(visible, document);
    CoordRect wanted = GetBoundingRectOfRectInTermsOfView(rect, document);
    wanted.y = shown.y;
    wanted.height = shown.height;
    document->AdjustScrollRectOfDescendent(wanted, shown, document);
    // The document has adjusted the rectangle in its own coordinates, while the caller reads it in
    // this view's, so it is converted back.
    rect = document->GetBoundingRectOfRectInTermsOfView(wanted, this);
}

void CVAuxRulerView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    OVDocWindowProxy* proxy =
        mController && mController->GetPartContentView() ? mController->GetProxy() : nullptr;
    LayoutViewController* layoutController = proxy ? proxy->GetWindow().GetLayoutViewController() : nullptr;
    LayoutView* layoutView = layoutController ? layoutController->GetLayoutView() : nullptr;
    if (const LayoutBackgroundView* backdrop = layoutView ? layoutView->GetBackgroundView() : nullptr) {
        // The backdrop is filled before the base call, so that what the content controller draws
        // lies on top of it.
        graphics.SetFillColor(backdrop->GetBackdropColor());
        graphics.FillRect(dirty);
    }
    CVContentView::DrawView(graphics, dirty);
}

AuxRulerViewController::AuxRulerViewController(OVDocWindowProxy* proxy, CVAuxRulerView* view)
    : OVContentViewController(proxy, view) {
    // The reference from this allocation is kept for the controller's lifetime and given back in
    // the destructor.
    mContainer = new CVScrollableContent;
    mContainer->Init(view, nullptr, true);
    view->SetController(this);
}

// The view is told to forget the controller before its reference is released, since another holder
// may keep it alive longer and it would then call into a destroyed object. The virtual GetAuxView
// resolves to this class's version here, because the derived part is already gone.
AuxRulerViewController::~AuxRulerViewController() {
    if (CVAuxRulerView* view = GetAuxView()) {
        view->SetController(nullptr);
        view->Release();
    }
    if (mContainer) {
        mContainer->RemoveFromParent();
        mContainer->Release();
    }
}

IView* AuxRulerViewController::GetContainerView() const {
    return mContainer;
}

void AuxRulerViewController::SetZoom(float zoom) {
    // UpdateDocumentBounds divides by these factors, so bounds worked out under an earlier zoom
    // are out of date until it runs again.
    SetViewScale(GetView(), zoom, zoom);
}

int32_t AuxRulerViewController::GetScrollAxis() const {
    switch (GetEdge()) {
    case kLeftEdge:
        return kVerticalAxis;
    case kNoEdge:
        return kNoAxis;
    // Top and bottom bands both scroll sideways with the document.
    default:
        return kHorizontalAxis;
    }
}

CVAuxRulerView* AuxRulerViewController::GetAuxView() const {
    // The unchecked cast relies on the constructor accepting nothing but a CVAuxRulerView.
    return static_cast<CVAuxRulerView*>(GetView());
}

void AuxRulerViewController::AttachTo(IView* parent) {
    // Only the ID is stored, so GetScrollView looks the view up each time instead of holding a
    // pointer that could outlive it.
    mScrollViewID = parent ? parent->ID() : 0;
    // The part content goes with the detached view; the next rebuild brings it back.
    if (!parent) {
        RemovePartContent();
        mPartIndex = -1;
    }
}

ScrollView* AuxRulerViewController::GetScrollView() const {
    return dynamic_cast<ScrollView*>(IView::ViewByIDIfExists(mScrollViewID));
}

void AuxRulerViewController::FollowDocumentScroll(IView* documentView) {
    if (CVAuxRulerView* view = GetAuxView()) view->FollowDocumentScroll(documentView);
}

IView* AuxRulerViewController::GetPartContentView() const {
    return mPartContentID ? IView::ViewByIDIfExists(mPartContentID) : nullptr;
}

// The part index is left to the callers: AttachTo and DropPartContent reset it to -1, while
// RebuildPartContent sets it before calling here and needs it afterwards.
void AuxRulerViewController::RemovePartContent() {
    if (IView* content = GetPartContentView(); content && content->GetParent()) content->RemoveFromParent();
    mPartContentID = 0;
    // A band that shows no part (a ruler) draws itself whatever happens to parts.
    if (GetViewPartKind() == kNoPartKind) return;
    if (CVAuxRulerView* band = GetAuxView()) band->SetDoesDrawContent(false);
}

void AuxRulerViewController::RebuildPartContent() {
    Quarn::OVWindowModel* model = GetWindowModel();
    Quarn::OVLayout* layout = model ? model->GetLayout() : nullptr;
    // The index is recorded even when the part turns out to be hidden, so a valid index does not
    // mean that a content view exists.
    mPartIndex = layout ? layout->GetPartList().FindPart(GetViewPartKind()) : -1;
    // The old content goes before the early returns below, so a rebuild that cannot finish leaves
    // the band empty instead of showing an outdated part.
    RemovePartContent();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(mPartIndex) : nullptr;
    CVAuxRulerView* band = GetAuxView();
    if (!part || part->IsHidden() || !band || !GetProxy()) return;
    OVDocWindow& window = GetProxy()->GetWindow();
    LayoutViewController* layoutController = window.GetLayoutViewController();
    LayoutViewBuilder* builder = layoutController ? layoutController->GetOrCreateViewBuilder() : nullptr;
    if (!builder) return;

    // The band shows its part as a row shows the body: the part's own band of
    // the layout's coordinates, in which its objects lie, at the band's top.
    auto* content = new PartsView(window, window.GetRenderProxyManager(), nullptr);
    Viewkit::AutoReleaseView(content);
    content->SetOwningLayoutView(layoutController->GetLayoutView());
    content->AddShownPart(mPartIndex);
    content->SetFrame({0, 0, window.GetLayoutContentWidth(), part->GetHeight()});
    // For a part 80 high whose top lies at 200, the frame covers 0 to 80 in the band and the
    // bounds start at 200, so an object at layout y = 230 shows 30 below the band's top.
    content->SetBoundsOrigin({0, part->GetTop()});
    band->AddChild(content);
    // Sent to the back so that the band's other child views stay in front of the part.
    band->SendChildViewToBack(content);
    mPartContentID = content->ID();
    // Paired with RemovePartContent, which switches this off again for bands that show a part.
    band->SetDoesDrawContent(true);
    content->BuildPartBlockViews();
    builder->BuildObjectViewsForParts(*content, LayoutViewBuilder::GetPartObjects(window, mPartIndex), window,
                                      false);
    content->NeedsDisplay();
}

double AuxRulerViewController::GetScaleFactor() const {
    Quarn::OVWindowModel* window = GetWindowModel();
    return window ? window->GetScaleFactor() : 1.0;
}

void AuxRulerViewController::SetContainerFrame(const CoordRect& rect, Coord width, Coord height) {
    CoordRect frame = rect;
    switch (GetEdge()) {
    case kTopEdge:
        frame.width = width;
        frame.height = height;
        break;
    case kBottomEdge:
        // Measured up from the lower edge: in a rectangle from y = 100 with height 500, a band of
        // 40 starts at 600 - 40 = 560.
        frame = {rect.x, rect.Bottom() - height, width, height};
        break;
    // A left band takes the rectangle's full height; the height argument is not used.
    case kLeftEdge:
        frame.width = width;
        break;
    // Without an edge the container fills the whole rectangle and both sizes are ignored.
    default:
        break;
    }
    if (IView* parent = mContainer->GetParent()) parent->SnapRectToPhysicalPixels_ToEnsureAbuttment(frame);
    mContainer->SetFrame(frame);
    // This reads the container's bounds, so it has to follow SetFrame.
    UpdateDocumentBounds();
    UpdateCornerSpacer();
}

void AuxRulerViewController::UpdateDocumentBounds() {
    if (GetScrollAxis() == kNoAxis) return;
    CVAuxRulerView* view = GetAuxView();
    ScrollView* scrollView = GetScrollView();
    if (!view || !scrollView) return;
    // In the view's own units: a zoomed view spans the container's and the
    // document's extent divided by its scale.
    const ViewAffineTransform& zoom = view->GetAffineTransform();
    const CoordRect scrolled = scrollView->GetDocumentBounds();
    const CoordRect document{scrolled.x / zoom.sx, scrolled.y / zoom.sy, scrolled.width / zoom.sx,
                             scrolled.height / zoom.sy};
    const CoordRect container = mContainer->GetBounds();
    CoordRect bounds{0, 0, container.width / zoom.sx, container.height / zoom.sy};
    switch (GetEdge()) {
    case kTopEdge:
    case kBottomEdge:
        bounds.x = document.x;
        // The view is never narrower than its container, so a band over a narrow document still
        // fills it: at scale 2, a container of 600 and a document of 400 give max(300, 200) = 300
        // units, a frame 600 wide.
        bounds.width = std::max<double>(bounds.width, document.width);
        break;
    case kLeftEdge:
        bounds.y = document.y;
        bounds.height = std::max<double>(bounds.height, document.height);
        break;
    default:
        break;
    }
    // Placed so that its point p shows at the container's point p x scale.
    view->SetFrame({bounds.x * zoom.sx, bounds.y * zoom.sy, bounds.width * zoom.sx, bounds.height * zoom.sy});
    // Frame and bounds origin have to change together. At scale 2 with bounds from x = -25, the
    // frame starts at -50, and the view's point 30 lies (30 + 25) x 2 = 110 further on, at 60 in
    // the container, which is 30 x 2.
    view->SetBoundsOrigin(bounds.Origin());
}
