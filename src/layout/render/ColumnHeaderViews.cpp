/*
 * Draws the header row above a table view and keeps its cells, titles and sort icons in step with
 * the window's layout and sort state. The row asks the window for its column list and turns the
 * entries into cells; a cell then adds a title view and, for a field, a sort icon. Cells reach the
 * window through their parent row, so a cell must be a child of the row before it can find its
 * layout object or build its subviews. Selection is kept both on the layout objects, which drawing
 * reads, and in a field list from which rebuilt cells are restored.
 */
#include "layout/render/ColumnHeaderViews.h"

#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/OVControlViewFactory.h"
#include "ovengine/LayoutObject.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/ObjectTextStyle.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SelectedFieldList.h"
#include "viewkit/TextShaping.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <cmath>

using Quarn::CoordRect;
using Quarn::unistring;

namespace {

// Sort icons need browse mode as well as a row order of 1 or 2. A window without a row set counts
// as order 0 and so shows none.
bool SortedBrowse(const DSDocWindow& window) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    const int32_t order = rows ? rows->GetRowOrder() : 0;
    return window.GetUserMode() == Quarn::DataEntryView::kBrowseMode && (order == 1 || order == 2);
}

} // namespace

// A window colour without a fill gives way to a light grey, 0.949 in each channel, so the row
// still paints an opaque background.
Quarn::OVStyle::Color GetTableViewBackgroundColor(DSDocWindow& window) {
    const Quarn::OVStyle::Color colour = window.GetTableViewBackgroundColor();
    return colour.HasColorFill() ? colour : Quarn::OVStyle::Color{0.9490196f, 0.9490196f, 0.9490196f, 1.0f};
}

// Sort icons

CoordRect CVColumnHeaderSortView::Placement(const CoordRect& titleBounds, double textWidth) {
    // The title is taken as centred, so half the spare width is the room at its left. With a cell
    // 100 wide and text 60 wide that is 20; if it does not exceed kNeededRoom the result is an
    // empty rectangle, and an icon view with empty bounds draws nothing.
    if ((titleBounds.width - textWidth) / 2 <= kNeededRoom) return {};
    return {titleBounds.x + 6, titleBounds.height / 2 - kIconSize / 2, kIconSize, kIconSize};
}

void CVColumnHeaderSortView::SetIconName(const unistring& name) {
    if (name == mIconName) return;
    mIconName = name;
    NeedsDisplay(true);
}

// The shape comes from words within the icon name: "Descending" points the triangle down, any
// other name points it up, and "Custom" narrows it and adds a dot. The two tests are independent,
// so a name may hold both words.
void CVColumnHeaderSortView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (mIconName.empty()) return;
    const CoordRect b = GetBounds();
    if (b.IsEmpty()) return;
    const bool descending = mIconName.find(u"Descending") != unistring::npos;
    const bool custom = mIconName.find(u"Custom") != unistring::npos;
    // The narrowed triangle leaves room for the dot at the right: in a view 10 wide it spans 0 to
    // 7 and the dot 8 to 10.
    const double width = custom ? b.width.Value() * 0.7 : b.width.Value();
    graphics.SaveState();
    graphics.SetAntiAlias(true);
    graphics.SetFillColor(ColumnHeaderColors::kPlusDark);
    graphics.BeginPath();
    const double top = b.y + 2;
    const double bottom = b.Bottom() - 2;
    if (descending) {
        graphics.MoveToPoint({b.x, top});
        graphics.AddLineToPoint({b.x + width, top});
        graphics.AddLineToPoint({b.x + width / 2, bottom});
    } else {
        graphics.MoveToPoint({b.x, bottom});
        graphics.AddLineToPoint({b.x + width, bottom});
        graphics.AddLineToPoint({b.x + width / 2, top});
    }
    graphics.ClosePath();
    graphics.FillPath();
    if (custom) graphics.FillRect({b.Right() - 2, b.y + b.height / 2 - 1, 2, 2});
    graphics.RestoreState();
}

// Cells

CVColumnHeaderCellView::CVColumnHeaderCellView(std::unique_ptr<TableViewColumn> column)
    : mColumn(std::move(column)) {
    SetDoesDrawContent(true);
}

CVColumnHeaderCellView::~CVColumnHeaderCellView() = default;

DSDocWindow* CVColumnHeaderCellView::GetDataEntryView() const {
    const auto* row = dynamic_cast<const CVColumnHeaderView*>(GetParent());
    return row ? row->GetDataEntryView() : nullptr;
}

// The object is looked up by key on each call, so the cell holds no pointer that a layout change
// could leave behind. The result is null while the cell has no row, window or layout, and callers
// must allow for that.
Quarn::LayoutObject* CVColumnHeaderCellView::GetLayoutObject() const {
    DSDocWindow* window = GetDataEntryView();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    return layout ? layout->GetObjectStore().Get(mColumn->objectKey) : nullptr;
}

// Subviews are remembered by ID instead of by pointer. The result is null when there is no such
// view, as in a cell with neither field nor name, whose title is not built.
CVColumnHeaderLayoutObjectView* CVColumnHeaderCellView::GetTitleView() const {
    return dynamic_cast<CVColumnHeaderLayoutObjectView*>(IView::ViewByIDIfExists(mTitleViewID));
}

CVColumnHeaderSortView* CVColumnHeaderCellView::GetSortView() const {
    return dynamic_cast<CVColumnHeaderSortView*>(IView::ViewByIDIfExists(mSortViewID));
}

void CVColumnHeaderCellView::SetFrameFromColumn() {
    const CoordRect& r = mColumn->bounds;
    // Column bounds may be fractional; rounding puts the cell on whole units, so an x of 100.4
    // becomes 100.
    SetFrame({std::round(r.x.Value()), std::round(r.y.Value()), std::round(r.width.Value()),
              std::round(r.height.Value())});
}

CVColumnHeaderLayoutObjectView* CVColumnHeaderCellView::CreateTitleView(DSDocWindow& window) {
    auto* title = new CVColumnHeaderLayoutObjectView(window);
    Viewkit::AutoReleaseView(title);
    // The factory has to be in place before SetupTitleView, which makes the text view and gets
    // none without it.
    title->SetControlViewFactory(&GetSharedControlViewFactory());
    return title;
}

// Needs the cell framed and already added to its row: the subviews are placed from the cell's
// bounds, and the window is found through the parent. It also sets mTitle and mHasField, by which
// the other methods tell a field's column, a named column and the blank cell with the plus sign
// apart.
void CVColumnHeaderCellView::BuildSubviews() {
    mTitle = mColumn->name;
    mHasField = mColumn->field != nullptr;
    DSDocWindow* window = GetDataEntryView();
    if ((mHasField || !mTitle.empty()) && window) {
        CVColumnHeaderLayoutObjectView* title = CreateTitleView(*window);
        AddChild(title);
        mTitleViewID = title->ID();
        const CoordRect bounds = GetBounds();
        // The title is inset by 1 at either side, so a cell 100 wide gets a title 98 wide.
        title->SetupTitleView({bounds.x + 1, bounds.y, bounds.width - 2, bounds.height}, window->GetRenderProxyManager());
        title->SetAutoresizingMask(IView::kMinXMargin | IView::kMaxXMargin);
        ApplyTitleStyle();
    }
    if (!mHasField) return;
    auto* sort = new CVColumnHeaderSortView;
    Viewkit::AutoReleaseView(sort);
    AddChild(sort);
    mSortViewID = sort->ID();
    // The title keeps clear of the cell's outline; the icon is placed by the
    // whole cell, 6 in from the cell's own left edge.
    if (CVColumnHeaderLayoutObjectView* title = GetTitleView()) sort->Place(GetBounds(), title->MeasureTitle());
    UpdateSortIndicator(window && SortedBrowse(*window));
    sort->SetAutoresizingMask(IView::kMinXMargin | IView::kMaxXMargin);
}

void CVColumnHeaderCellView::ApplyTitleStyle() {
    CVColumnHeaderLayoutObjectView* title = GetTitleView();
    if (!title) return;
    // A column without a field keeps the title view's default style.
    if (mHasField) title->SetTitleStyle(title->ResolveTitleStyle());
    // The title being typed shows in place of the field's name.
    if (mHasField && title->IsEditing()) {
        const DSDocWindow* window = GetDataEntryView();
        const DSActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
        // If the column is named Price and Pri has been typed so far, the view shows Pri while
        // mTitle stays Price. Without an active object the name is the fallback.
        title->SetTitleText(active ? active->GetTextObj() : mTitle);
        return;
    }
    if (!mTitle.empty()) title->SetTitleText(mTitle);
}

void CVColumnHeaderCellView::RefreshTitle() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!mHasField || !object || object->GetType() != Quarn::LayoutObject::kFieldObject) return;
    mTitle = mColumn->name;
    ApplyTitleStyle();
    NeedsDisplay(true);
}

// An empty name means no icon: it results when show is false, or when there is no window or field,
// and hides the view.
void CVColumnHeaderCellView::UpdateSortIndicator(bool show) {
    CVColumnHeaderSortView* sort = GetSortView();
    if (!sort) return;
    const DSDocWindow* window = GetDataEntryView();
    const unistring name =
        show && window && mColumn->field ? window->GetSortIndicatorName(*mColumn->field) : unistring();
    sort->SetVisible(!name.empty());
    sort->SetIconName(name);
}

// Updates both records of the selection: the object's own flag, which IsSelected and DrawView
// read, and the row's field list, which RebuildCells restores from. Changing one alone would let
// the highlight differ after a rebuild. Nothing happens without an object and a window.
void CVColumnHeaderCellView::SetSelected(bool selected) {
    Quarn::LayoutObject* object = GetLayoutObject();
    DSDocWindow* window = GetDataEntryView();
    if (!object || !window) return;
    window->SetEditedColumnObjectKey(object->GetKey());
    object->Select(selected);
    auto* row = dynamic_cast<CVColumnHeaderView*>(GetParent());
    if (row && selected)
        row->GetSelectedFieldList().SaveSelection(*window->GetLayout(), object->GetKey());
    else if (row && mColumn->field)
        row->GetSelectedFieldList().ClearSelection(*mColumn->field);
    NeedsDisplay(true);
}

bool CVColumnHeaderCellView::IsSelected() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object && object->IsSelected();
}

void CVColumnHeaderCellView::ClearAllSelection() {
    auto* row = dynamic_cast<CVColumnHeaderView*>(GetParent());
    DSDocWindow* window = GetDataEntryView();
    Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!row || !layout) return;
    // Goes through the whole object store, not just the columns' objects, so layout objects
    // outside the header are deselected too.
    for (const auto& object : layout->GetObjectStore()) object->Select(false);
    row->RedrawAllCells();
    row->GetSelectedFieldList().ClearList();
}

void CVColumnHeaderCellView::SetHovered(bool hovered) {
    if (hovered == mHovered) return;
    mHovered = hovered;
    // Hovering changes the look of the blank plus cell alone, so other cells record the state
    // without a redraw.
    if (!mHasField && mTitle.empty()) NeedsDisplay(true);
}

bool CVColumnHeaderCellView::OnMouseEnter(const ViewEvent&) {
    SetHovered(true);
    return true;
}

bool CVColumnHeaderCellView::OnMouseLeave(const ViewEvent&) {
    SetHovered(false);
    return true;
}

CVColumnHeaderCellView::PlusBars CVColumnHeaderCellView::ComputePlusBars(const CoordRect& b) {
    const double cx = b.x + b.width / 2;
    const double cy = b.y + b.height / 2;
    // The arm length is half the shorter side less a margin of 5. For a cell 40 by 30 at the
    // origin, l is 15 - 5 = 10, so the horizontal bars are 20 long; the upright runs from y 3 to
    // 23.33 and its lighter foot goes on to 27.33.
    const double l = b.height > b.width ? cx - (b.x + 5) : cy - (b.y + 5);
    const double m = l / 1.2;
    const double n = l / 2.5;
    PlusBars plus;
    plus.length = l;
    plus.bars[0] = {cx - l, cy - 1.2, 2 * l, 1.2};
    plus.bars[1] = {cx - l, cy, 2 * l, 1.2};
    plus.bars[2] = {cx - 0.6, cy - 1.2 * l, 1.2, 1.2 * l + m};
    plus.bars[3] = {cx - 0.6, cy + m, 1.2, n};
    return plus;
}

void CVColumnHeaderCellView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    const bool printing = graphics.IsPrintEnvironment();
    CoordRect b = GetBounds();
    // A stroke 1 wide straddles its path, so a vertical edge at 99.5 fills 99 to 100, where one at
    // 100 would cover half of two columns.
    b.x = b.x - 0.5;
    // Selection is a screen state and is left out of print.
    const bool selected = !printing && IsSelected();
    const CoordRect top{b.x, b.y, b.width, b.height / 2};
    const CoordRect bottom{b.x, top.Bottom(), b.width, b.height - top.height};
    graphics.SetFillColor(selected ? ColumnHeaderColors::kSelectedTop : ColumnHeaderColors::kTop);
    graphics.FillRect(top);
    const igColor lower = selected ? ColumnHeaderColors::kSelectedBottom : ColumnHeaderColors::kBottom;
    graphics.SetFillColor(lower);
    graphics.FillRect(bottom);
    graphics.SetStrokeColor(lower);
    graphics.SetStrokeWidth(1.0);
    graphics.StrokeRect(bottom);
    if (!mTitle.empty()) {
        graphics.SetFillColor(ColumnHeaderColors::kStrip);
        for (const CoordRect& half : {top, bottom})
            graphics.FillRect({half.Right() - 1, half.y - 0.5, 1, half.height});
    }
    if (mTitle.empty() && !mHasField) {
        if (mHovered) {
            graphics.SetFillColor(ColumnHeaderColors::kHoveredTop);
            graphics.FillRect(top);
            graphics.SetFillColor(ColumnHeaderColors::kHoveredBottom);
            graphics.FillRect({bottom.x, bottom.y, bottom.width, bottom.height - 0.5});
        }
        const PlusBars plus = ComputePlusBars(b);
        const igColor colours[] = {ColumnHeaderColors::kPlusDark, ColumnHeaderColors::kPlusLight,
                                   ColumnHeaderColors::kPlusDark, ColumnHeaderColors::kPlusLight};
        // Bars are painted in array order, so the dark upright covers the horizontal bars where
        // they cross.
        for (int i = 0; i < 4; ++i) {
            graphics.SetFillColor(colours[i]);
            graphics.FillRect(plus.bars[i]);
        }
        graphics.SetFillColor(ColumnHeaderColors::kHighlight);
        graphics.FillRect({top.x, top.y, 1, top.height});
    }
    graphics.SetStrokeColor(ColumnHeaderColors::kOutline);
    // In print, a heavier line closes the left edge, drawn just when the area being printed starts
    // at x 0.
    if (printing && dirty.x == 0) {
        graphics.SetStrokeWidth(2.0);
        graphics.StrokeLine({dirty.x, dirty.y}, {dirty.x, dirty.Bottom()});
    }
    graphics.SetStrokeWidth(1.0);
    graphics.StrokeRect(b);
}

// The row

CVColumnHeaderCellView* CVColumnHeaderView::CreateCell(std::unique_ptr<TableViewColumn> column) {
    auto* cell = new CVColumnHeaderCellView(std::move(column));
    Viewkit::AutoReleaseView(cell);
    return cell;
}

size_t CVColumnHeaderView::GetCellCount() const {
    size_t count = 0;
    for (IView* child : GetChildren())
        if (dynamic_cast<CVColumnHeaderCellView*>(child)) ++count;
    return count;
}

CVColumnHeaderCellView* CVColumnHeaderView::GetCell(size_t index) const {
    // The index counts cells, not children: it is decremented only when the child is a cell. With
    // children cell, other, cell, index 1 gives the third child. An index past the last cell gives
    // null.
    for (IView* child : GetChildren())
        if (auto* cell = dynamic_cast<CVColumnHeaderCellView*>(child); cell && index-- == 0) return cell;
    return nullptr;
}

Quarn::SelectedFieldList& CVColumnHeaderView::GetSelectedFieldList() {
    // The window's list is preferred because it outlasts a rebuild of the cells; the row's own
    // list serves when there is no window.
    return mWindow ? mWindow->GetTableViewFieldSelection() : mSelectedFields;
}

bool CVColumnHeaderView::ShowsSortIndicators() const {
    return mWindow && SortedBrowse(*mWindow);
}

void CVColumnHeaderView::RebuildCells() {
    // Iterates over a copy, since removing a child alters the list being walked.
    for (IView* child : std::vector<IView*>(GetChildren())) child->RemoveFromParent();
    mActiveColumn = -1;
    if (!mWindow) return;
    Quarn::OVLayout* layout = mWindow->GetLayout();
    // Without a layout or a body part the row is left with no cells.
    if (!layout || layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart) < 0) return;
    TableViewColumnList list;
    mWindow->BuildColumnList(list);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        // The column list is local to this method, so the cell is given its own copy of the entry.
        CVColumnHeaderCellView* cell = CreateCell(std::make_unique<TableViewColumn>(*list.GetAt(i)));
        cell->SetFrameFromColumn();
        AddChild(cell);
        // Must follow both the framing and AddChild, or the subviews would have neither bounds nor
        // a window to work from.
        cell->BuildSubviews();
    }
    // Comes after the old cells are replaced, so that the new ones draw with the selection the
    // list remembers.
    GetSelectedFieldList().RestoreSelection(*layout);
    NeedsDisplay(true);
}

void CVColumnHeaderView::RedrawAllCells() {
    NeedsDisplay(true);
    for (IView* child : GetChildren()) child->NeedsDisplay(true);
}

void CVColumnHeaderView::UpdateSortIndicators() {
    // The sort state is worked out once and handed to the cells, which then differ just by their
    // own field's icon name.
    const bool show = ShowsSortIndicators();
    for (IView* child : GetChildren())
        if (auto* cell = dynamic_cast<CVColumnHeaderCellView*>(child)) cell->UpdateSortIndicator(show);
}

void CVColumnHeaderView::DrawView(IGraphics& graphics, const CoordRect&) {
    // The background and the bottom line are for the screen; in print the row adds nothing of its
    // own.
    if (graphics.IsPrintEnvironment() || !mWindow) return;
    const CoordRect b = GetBounds();
    const Quarn::OVStyle::Color colour = GetTableViewBackgroundColor(*mWindow);
    graphics.SetFillColor({colour.red, colour.green, colour.blue, colour.alpha});
    graphics.FillRect(b);
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.SetStrokeWidth(1.0);
    graphics.StrokeLine({b.x, b.Bottom()}, {b.Right(), b.Bottom()});
}

std::string CVColumnHeaderCellView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, 1302).ToUTF8();
}

std::string CVColumnHeaderCellView::Automation_GetAutomationIdentificationAsUTF8String() const {
    // The view ID keeps the identifiers of cells apart, as their spoken title is the same resource
    // string.
    return "Column Header Cell: " + std::to_string(ID());
}

// Announces the invocation to automation clients and reports success; it does not select the
// column or begin editing.
bool CVColumnHeaderCellView::Automation_Invoke() {
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kInvokedEvent);
    return true;
}

std::string CVColumnHeaderView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, 1301).ToUTF8();
}
