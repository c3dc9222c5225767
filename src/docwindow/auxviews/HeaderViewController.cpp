/*
 * Lays out the bands around the rows of list and table view, along with the corner spacers and
 * column headers that go with them. A layout pass takes the content rectangle, cuts off the
 * gutter's column and gives the container a height from the virtual GetBandHeight, so a subclass
 * changes the size without repeating the placement. Attaching a band rebuilds its spacer, which is
 * a sibling of the band under the same parent. In table view, a part rebuild ends by putting the
 * column headers in front of the part's content and aligning them with the band's bottom. Spacers
 * and the header view are kept by id and looked up again at each use.
 */
#include "docwindow/auxviews/HeaderViewController.h"

#include "constants/TableViewFlags.h"
#include "dbcore/DBResource.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/tableview/ProColumnHeaderViews.h"
#include "layout/render/rows/GutterViews.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {
const Quarn::OVLayout* LayoutOf(const Quarn::OVWindowModel* window) {
    return window ? window->GetLayout() : nullptr;
}

template <typename View, typename... Args> View* MakeBand(Args... args) {
    auto* view = new View(args...);
    view->Init(true);
    return view;
}
} // namespace

HeaderViewController::HeaderViewController(OVDocWindowProxy* proxy)
    : HeaderViewController(proxy, MakeBand<CVHeaderView>()) {}

HeaderViewController::HeaderViewController(OVDocWindowProxy* proxy, CVAuxRulerView* view)
    : AuxRulerViewController(proxy, view) {}

// The spacer is a child of the band's parent, not of the band, so it has to be taken out here or
// it would stay behind in the window.
HeaderViewController::~HeaderViewController() {
    RemoveCornerSpacer();
}

bool HeaderViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewHeader(*window);
}

// True only with a proxy present, which lets BesideGutter and AttachTo use GetProxy() without a
// check of their own.
bool HeaderViewController::GutterShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && GetProxy() && ShouldDisplayMultiRowViewGutter(*window);
}

// With a gutter 20 wide, {0, 0, 800, 600} becomes {20, 0, 780, 600}; the right edge stays at 800.
CoordRect HeaderViewController::BesideGutter(const CoordRect& rect) const {
    if (!GutterShown()) return rect;
    const Coord gutter = GetProxy()->GetGutterWidth();
    return {rect.x + gutter, rect.y, rect.width - gutter, rect.height};
}

void HeaderViewController::LayoutInRect(const CoordRect& contentRect) {
    const CoordRect rect = BesideGutter(contentRect);
    if (!IsShown()) {
        // A hidden band still gets a place, at a token size of 1 by 1, and GetBandHeight is not
        // asked.
        SetContainerFrame(rect, 1, 1);
        return;
    }
    SetContainerFrame(rect, rect.width, GetBandHeight());
}

Coord HeaderViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    return layout ? layout->GetHeaderHeight() * GetScaleFactor() : 0;
}

CVGutterSpacer* HeaderViewController::GetCornerSpacer() const {
    return dynamic_cast<CVGutterSpacer*>(IView::ViewByIDIfExists(mSpacerID));
}

CVGutterSpacer* HeaderViewController::MakeCornerSpacer() {
    auto* spacer = new CVGutterSpacer(GetProxy()->GetWindow(), true);
    spacer->SetBottomLine(true);
    return spacer;
}

// Needs the container's frame and a proxy. The spacer ends where the container begins: a container
// at x 20 and 30 high, with a gutter 20 wide, gives a spacer at x 0, 20 wide and 30 high.
void HeaderViewController::PlaceCornerSpacer(CVGutterSpacer* spacer, IView* parent) {
    const CoordRect container = GetContainerView()->GetFrame();
    const Coord width = GetProxy()->GetGutterWidth();
    spacer->InitWithPositionAndSize({container.x - width, container.y}, {width, container.height});
    parent->AddChild(spacer);
    mSpacerID = spacer->ID();
}

void HeaderViewController::RemoveCornerSpacer() {
    if (CVGutterSpacer* spacer = GetCornerSpacer(); spacer && spacer->GetParent()) spacer->RemoveFromParent();
    mSpacerID = 0;
}

// The old spacer goes before anything else is decided, so attaching again never leaves two, and a
// null parent or a hidden gutter leaves none.
void HeaderViewController::AttachTo(IView* parent) {
    AuxRulerViewController::AttachTo(parent);
    RemoveCornerSpacer();
    if (!parent || !GutterShown()) return;
    CVGutterSpacer* spacer = MakeCornerSpacer();
    Viewkit::AutoReleaseView(spacer);
    PlaceCornerSpacer(spacer, parent);
}

// Only moves a spacer that exists. When the gutter appears or goes away, it takes another AttachTo
// to make or remove one.
void HeaderViewController::UpdateCornerSpacer() {
    CVGutterSpacer* spacer = GetCornerSpacer();
    if (!spacer || !GetProxy()) return;
    spacer->MatchFrameOf(GetContainerView(), GetProxy()->GetGutterWidth());
}

// Table header

TableHeaderViewController::~TableHeaderViewController() {
    // Destroying the column controller takes its view out of the band, so this happens while the
    // base part of this object is still whole.
    mColumnHeaders.reset();
}

ColumnHeaderViewController* TableHeaderViewController::GetColumnHeaderController() {
    if (!mColumnHeaders) mColumnHeaders = std::make_unique<ColumnHeaderViewController>(GetProxy());
    return mColumnHeaders.get();
}

void TableHeaderViewController::FollowDocumentScroll(IView* documentView) {
    HeaderViewController::FollowDocumentScroll(documentView);
    PositionColumnHeaders();
}

// The column headers do not depend on the header part: they are updated even when that part's
// content is dropped. They come last so that they end up in front of newly built content.
void TableHeaderViewController::RebuildPartContent() {
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (window && ShowsMultiRowViewPart(*window, Quarn::LayoutPart::kHeaderPart))
        HeaderViewController::RebuildPartContent();
    else
        DropPartContent();
    UpdateColumnHeaders();
}

// The taller of the two wins, since the column headers lie over the part's lower end. With a part
// of 40, column headers of 20 and a scale of 1.5 the band is 60 high; without the part it is 30.
Coord TableHeaderViewController::GetBandHeight() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    const Quarn::OVLayout* layout = LayoutOf(window);
    if (!layout) return 0;
    double height = ShowsMultiRowViewPart(*window, Quarn::LayoutPart::kHeaderPart) ? layout->GetHeaderHeight().Value() : 0.0;
    if (ShouldDisplayTableViewColumnHeaders(*window)) height = std::max<double>(height, layout->GetTableHeaderSize());
    return height * GetScaleFactor();
}

void TableHeaderViewController::UpdateColumnHeaders() {
    ColumnHeaderViewController* columns = GetColumnHeaderController();
    IView* columnsView = columns ? columns->GetView() : nullptr;
    CVAuxRulerView* band = GetAuxView();
    if (!columnsView || !band) return;
    // Leaving here keeps the rebuild flags set, so changes that arrive while the headers are
    // hidden are caught up when they next show.
    if (!columns->IsShown()) {
        if (columnsView->GetParent()) columnsView->RemoveFromParent();
        return;
    }
    if (mRebuildFlags != 0) {
        if (CVColumnHeaderView* header = columns->GetColumnHeaderView()) header->RebuildCells();
        mRebuildFlags = 0;
    }
    // In front of the part's content: the header part's background stays behind the cells.
    if (columnsView->GetParent() != band) {
        band->AddChild(columnsView);
    } else {
        band->BringChildViewToFront(columnsView);
    }
    PositionColumnHeaders();
}

bool TableHeaderViewController::ContainsColumnHeaders() const {
    const IView* columnsView = mColumnHeaders ? mColumnHeaders->GetView() : nullptr;
    return columnsView && GetAuxView() && columnsView->IsDescendantOf(GetAuxView());
}

// Works in the band's own coordinates, so the height is not multiplied by the scale as in
// GetBandHeight. In a band 40 high, headers of 20 start at y 20. Nothing happens until
// UpdateColumnHeaders has put the view into the band.
void TableHeaderViewController::PositionColumnHeaders() {
    IView* columnsView = mColumnHeaders ? mColumnHeaders->GetView() : nullptr;
    CVAuxRulerView* band = GetAuxView();
    auto* window = dynamic_cast<DSDocWindow*>(GetWindowModel());
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!columnsView || !band || !layout || columnsView->GetParent() != band) return;
    const Coord height = layout->GetTableHeaderSize();
    Coord width = window->GetLayoutContentWidth();
    if (layout->HasLayoutFlag(TableViewFlags::kHeaderPart)) width = layout->GetLayoutWidth() - layout->GetCreateNewFieldColumnWidth();
    // Columns narrower than the band are widened to it: 500 in a band of 800 gives 800.
    width = std::max<double>(width, band->GetBounds().width);
    const CoordRect bounds = band->GetBounds();
    const CoordRect frame{0, bounds.y + bounds.height - height, width, height};
    if (!(columnsView->GetFrame() == frame)) columnsView->SetFrame(frame);
    if (CVColumnHeaderView* header = mColumnHeaders->GetColumnHeaderView())
        if (!(header->GetFrame() == CoordRect{0, 0, width, height})) header->SetFrame({0, 0, width, height});
}

// Footer and navigation parts

FooterViewController::FooterViewController(OVDocWindowProxy* proxy)
    : HeaderViewController(proxy, MakeBand<CVFooterView>()) {}

bool FooterViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewFooter(*window);
}

Coord FooterViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    return layout ? layout->GetFooterHeight() * GetScaleFactor() : 0;
}

// The line is on top, where the header's is at the bottom: each faces the rows.
CVGutterSpacer* FooterViewController::MakeCornerSpacer() {
    auto* spacer = new CVGutterSpacer(GetProxy()->GetWindow(), false);
    spacer->SetTopLine(true);
    return spacer;
}

NavPartViewController::NavPartViewController(OVDocWindowProxy* proxy, bool top)
    : HeaderViewController(proxy, MakeBand<CVNavPartView>(top)), mTop(top) {}

bool NavPartViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (!window) return false;
    return mTop ? ShouldDisplayMultiRowViewTopNavigation(*window)
                : ShouldDisplayMultiRowViewBottomNavigation(*window);
}

// No scale factor, as these parts do not zoom. The height is capped at the scroll view's: a part
// of 900 in a scroll view of 600 gets 600.
Coord NavPartViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    if (!layout) return 0;
    const Coord height = mTop ? layout->GetTopNavPartHeight() : layout->GetBottomNavPartHeight();
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? Coord(std::min<double>(height, scrollView->GetFrame().height)) : height;
}

CVGutterSpacer* NavPartViewController::MakeCornerSpacer() {
    auto* spacer = new CVGutterSpacer(GetProxy()->GetWindow(), false);
    const Quarn::OVWindowModel* window = GetWindowModel();
    // A bottom navigation part right below the rows draws the line the footer would.
    spacer->SetTopLine(!mTop && window && ShouldDisplayMultiRowViewBottomNavigation(*window) &&
                       !ShouldDisplayMultiRowViewFooter(*window));
    return spacer;
}

// Column headers

ColumnHeaderViewController::ColumnHeaderViewController(OVDocWindowProxy* proxy)
    : OVContentViewController(proxy, [] {
          auto* view = new CVContentView;
          view->Init(true);
          return view;
      }()) {
    // The headers the user works: selecting, resizing and moving columns, their menus.
    CVColumnHeaderView* header = new ProColumnHeaderView;
    Viewkit::AutoReleaseView(header);
    // Without a proxy the header is still made and added, but has no window to work on.
    if (proxy) header->SetDataEntryView(&proxy->GetWindow());
    GetView()->AddChild(header);
    mHeaderViewID = header->ID();
    static_cast<CVContentView*>(GetView())->SetTextInputTarget(proxy, this);
}

// The view may still sit in a band, so it is detached first; the release then gives up this
// controller's own reference.
ColumnHeaderViewController::~ColumnHeaderViewController() {
    if (IView* view = GetView()) {
        if (view->GetParent()) view->RemoveFromParent();
        view->Release();
    }
}

CVColumnHeaderView* ColumnHeaderViewController::GetColumnHeaderView() const {
    return dynamic_cast<CVColumnHeaderView*>(IView::ViewByIDIfExists(mHeaderViewID));
}

bool ColumnHeaderViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayTableViewColumnHeaders(*window);
}

void ColumnHeaderViewController::RefreshColumnCell(int32_t columnIndex) {
    CVColumnHeaderView* header = GetColumnHeaderView();
    // The sign is tested before the cast, as -1 would turn into a huge size_t.
    CVColumnHeaderCellView* cell = header && columnIndex >= 0 ? header->GetCell(size_t(columnIndex)) : nullptr;
    if (cell) cell->RefreshTitle();
}

// The first cell is asked to clear the selection for all columns; with no cells nothing happens.
void ColumnHeaderViewController::ClearColumnSelection() {
    CVColumnHeaderView* header = GetColumnHeaderView();
    if (CVColumnHeaderCellView* cell = header ? header->GetCell(0) : nullptr) cell->ClearAllSelection();
}

void ColumnHeaderViewController::UpdateSortIndicators() {
    if (CVColumnHeaderView* header = GetColumnHeaderView()) header->UpdateSortIndicators();
}

std::string CVHeaderView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, 1309).ToUTF8();
}

std::string CVFooterView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, 1304).ToUTF8();
}

// One view class serves both navigation bands, so the title is chosen by side, as the
// identification is.
std::string CVNavPartView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, mTop ? 1305 : 1306).ToUTF8();
}
