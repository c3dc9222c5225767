#include "layout/render/ColumnHeaderViews.h"

#include "dbcore/DBRowSet.h"
#include "docwindow/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SelectedFieldList.h"
#include "ovengine/TableLayoutBuilder.h"
#include "viewkit/TextShaping.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::CoordRect;
using Quarn::unistring;

namespace {

igTextSpan TitleStyle() {
    igTextSpan span;
    span.size = CVColumnHeaderLayoutObjectView::kFontSize;
    return span;
}

double MeasureTitleText(std::u16string_view text) {
    return igMeasureText(text, TitleStyle());
}

bool SortedBrowse(const DSDocWindow& window) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    const int32_t order = rows ? rows->GetRowOrder() : 0;
    return window.GetUserMode() == Quarn::DataEntryView::kBrowseMode && (order == 1 || order == 2);
}

} // namespace

Quarn::OVStyle::Color GetTableViewBackgroundColor(DSDocWindow& window) {
    Quarn::OVStyle::Color colour = Quarn::OVStyle::kNoColor;
    const Quarn::OVLayout* layout = window.GetLayout();
    LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager();
    if (layout && manager && layout->GetLayoutAccess() > 1) {
        const Quarn::IStyle* style =
            manager->GetBoxRendererCache().GetPartStyle(*layout, Quarn::LayoutPart::kBodyPart, false);
        const Quarn::OVStyle::Value* value =
            style ? style->FindValue(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor)
                  : nullptr;
        if (const auto* found = value ? std::get_if<Quarn::OVStyle::Color>(value) : nullptr) colour = *found;
    }
    if (!colour.HasColorFill()) colour = {0.9490196f, 0.9490196f, 0.9490196f, 1.0f};
    return colour;
}

// Sort icons

CoordRect CVColumnHeaderSortView::Placement(const CoordRect& titleBounds, double textWidth) {
    if ((titleBounds.width - textWidth) / 2 <= kNeededRoom) return {};
    return {titleBounds.x + 6, titleBounds.height / 2 - kIconSize / 2, kIconSize, kIconSize};
}

void CVColumnHeaderSortView::SetIconName(const unistring& name) {
    if (name == mIconName) return;
    mIconName = name;
    NeedsDisplay(true);
}

void CVColumnHeaderSortView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (mIconName.empty()) return;
    const CoordRect b = GetBounds();
    if (b.IsEmpty()) return;
    const bool descending = mIconName.find(u"Descending") != unistring::npos;
    const bool custom = mIconName.find(u"Custom") != unistring::npos;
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

// Titles

unistring CVColumnHeaderLayoutObjectView::FitTitle(const unistring& title, double width, const Measure& measure) {
    if (measure(title) <= width) return title;
    unistring text = title;
    if (const size_t qualifier = title.find(u"::"); qualifier != unistring::npos) {
        text = title.substr(qualifier);
        if (measure(text) <= width) return text;
    }
    // Cut at the end, an ellipsis in place of what goes.
    while (!text.empty()) {
        text.pop_back();
        unistring cut = text + u"\u2026";
        if (measure(cut) <= width) return cut;
    }
    return {};
}

void CVColumnHeaderLayoutObjectView::SetTitleText(const unistring& title) {
    mTitle = title;
    Refit();
}

void CVColumnHeaderLayoutObjectView::SetFrame(const CoordRect& frame) {
    CVBasic::SetFrame(frame);
    Refit();
}

void CVColumnHeaderLayoutObjectView::Refit() {
    // The text lies inset by one at either side.
    const unistring shown = FitTitle(mTitle, GetBounds().width - 2, MeasureTitleText);
    if (shown == mShown) return;
    mShown = shown;
    NeedsDisplay(true);
}

double CVColumnHeaderLayoutObjectView::MeasureTitle() const {
    return MeasureTitleText(mShown);
}

void CVColumnHeaderLayoutObjectView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (mShown.empty()) return;
    const CoordRect b = GetBounds();
    const igTextSpan style = TitleStyle();
    const igFontMetrics metrics = igGetFontMetrics(style);
    const double x = b.x + (b.width - MeasureTitleText(mShown)) / 2;
    const double baseline = b.y + (b.height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    igFontSpec font;
    font.size = style.size;
    graphics.DrawStyledText(mShown, {x, baseline}, font, igColor::kBlack);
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

Quarn::LayoutObject* CVColumnHeaderCellView::GetLayoutObject() const {
    DSDocWindow* window = GetDataEntryView();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    return layout ? layout->GetObjectStore().Get(mColumn->objectKey) : nullptr;
}

CVColumnHeaderLayoutObjectView* CVColumnHeaderCellView::GetTitleView() const {
    return dynamic_cast<CVColumnHeaderLayoutObjectView*>(IView::ViewByIDIfExists(mTitleViewID));
}

CVColumnHeaderSortView* CVColumnHeaderCellView::GetSortView() const {
    return dynamic_cast<CVColumnHeaderSortView*>(IView::ViewByIDIfExists(mSortViewID));
}

void CVColumnHeaderCellView::SetFrameFromColumn() {
    const CoordRect& r = mColumn->bounds;
    SetFrame({std::round(r.x.Value()), std::round(r.y.Value()), std::round(r.width.Value()),
              std::round(r.height.Value())});
}

void CVColumnHeaderCellView::BuildSubviews() {
    mTitle = mColumn->name;
    mHasField = mColumn->field != nullptr;
    if (mHasField || !mTitle.empty()) {
        auto* title = new CVColumnHeaderLayoutObjectView;
        Viewkit::AutoReleaseView(title);
        const CoordRect bounds = GetBounds();
        title->SetFrame({bounds.x + 1, bounds.y, bounds.width - 2, bounds.height});
        title->SetAutoresizingMask(IView::kMinXMargin | IView::kMaxXMargin);
        AddChild(title);
        mTitleViewID = title->ID();
        ApplyTitleStyle();
    }
    if (!mHasField) return;
    auto* sort = new CVColumnHeaderSortView;
    Viewkit::AutoReleaseView(sort);
    AddChild(sort);
    mSortViewID = sort->ID();
    if (CVColumnHeaderLayoutObjectView* title = GetTitleView())
        sort->Place(title->GetFrame(), title->MeasureTitle());
    const DSDocWindow* window = GetDataEntryView();
    UpdateSortIndicator(window && SortedBrowse(*window));
    sort->SetAutoresizingMask(IView::kMinXMargin | IView::kMaxXMargin);
}

void CVColumnHeaderCellView::ApplyTitleStyle() {
    CVColumnHeaderLayoutObjectView* title = GetTitleView();
    if (title && !mTitle.empty()) title->SetTitleText(mTitle);
}

void CVColumnHeaderCellView::RefreshTitle() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!mHasField || !object || object->GetType() != Quarn::LayoutObject::kFieldObject) return;
    mTitle = mColumn->name;
    ApplyTitleStyle();
    NeedsDisplay(true);
}

void CVColumnHeaderCellView::UpdateSortIndicator(bool show) {
    CVColumnHeaderSortView* sort = GetSortView();
    if (!sort) return;
    const DSDocWindow* window = GetDataEntryView();
    const unistring name =
        show && window && mColumn->field ? window->GetSortIndicatorName(*mColumn->field) : unistring();
    sort->SetVisible(!name.empty());
    sort->SetIconName(name);
}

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
    for (const auto& object : layout->GetObjectStore()) object->Select(false);
    row->RedrawAllCells();
    row->GetSelectedFieldList().ClearList();
}

void CVColumnHeaderCellView::SetHovered(bool hovered) {
    if (hovered == mHovered) return;
    mHovered = hovered;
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

bool CVColumnHeaderCellView::OnMouseDown(const ViewEvent& event) {
    if (event.button != ViewEvent::kLeftButton || !GetLayoutObject()) return false;
    mPressed = true;
    mDragged = false;
    mDragMode = kNoDrag;
    return true;
}

bool CVColumnHeaderCellView::OnMouseDrag(const ViewEvent& event) {
    if (!mPressed) return false;
    if (!mDragged) {
        mDragged = true;
        const DSDocWindow* window = GetDataEntryView();
        const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
        if (!layout) return true;
        if (event.startLocation.x >= GetBounds().Right() - kResizeZone &&
            layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsResizableFlag))
            mDragMode = kResizeDrag;
        else if (layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsMovableFlag))
            mDragMode = kMoveDrag;
    }
    return true;
}

bool CVColumnHeaderCellView::OnMouseUp(const ViewEvent& event) {
    if (!mPressed) return false;
    mPressed = false;
    const int32_t mode = std::exchange(mDragMode, kNoDrag);
    // A drag the layout does not let move or resize anything does nothing.
    if (std::exchange(mDragged, false) && mode == kNoDrag) return true;
    auto* row = dynamic_cast<CVColumnHeaderView*>(GetParent());
    DSDocWindow* window = GetDataEntryView();
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!row || !window || !object) return true;
    // The cell may go while the window rebuilds the headers: what the call
    // needs is taken first and the cell held.
    Quarn::RefCountedObjPtr<IView> hold(this);
    const Quarn::KTSerialKey<9> key = object->GetKey();
    if (mode == kResizeDrag) {
        const double width = std::max(std::round(GetBounds().width + event.location.x - event.startLocation.x),
                                      Quarn::TableLayoutBuilder::kMinColumnWidth.Value());
        const bool alone = !IsSelected() || (event.modifiers & kToggleModifier) != 0;
        window->ResizeTableViewColumns(width, alone ? key : Quarn::LayoutObject::kNoObjectKey);
    } else if (mode == kMoveDrag) {
        const Quarn::CoordPoint end = ConvertPointToView(event.location, row);
        CVColumnHeaderCellView* target = row->CellAt(end.x);
        const Quarn::LayoutObject* targetObject = target ? target->GetLayoutObject() : nullptr;
        if (!targetObject || target == this) return true;
        if (!IsSelected()) {
            ClearAllSelection();
            SetSelected(true);
        }
        const Quarn::CoordRect frame = target->GetFrame();
        window->ReorderTableViewColumns(targetObject->GetKey(), end.x < frame.x + frame.width / 2);
    } else {
        row->ClickCell(*this, event.modifiers);
    }
    return true;
}

CVColumnHeaderCellView::PlusBars CVColumnHeaderCellView::ComputePlusBars(const CoordRect& b) {
    const double cx = b.x + b.width / 2;
    const double cy = b.y + b.height / 2;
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
    b.x = b.x - 0.5;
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
        for (int i = 0; i < 4; ++i) {
            graphics.SetFillColor(colours[i]);
            graphics.FillRect(plus.bars[i]);
        }
        graphics.SetFillColor(ColumnHeaderColors::kHighlight);
        graphics.FillRect({top.x, top.y, 1, top.height});
    }
    graphics.SetStrokeColor(ColumnHeaderColors::kOutline);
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
    for (IView* child : GetChildren())
        if (auto* cell = dynamic_cast<CVColumnHeaderCellView*>(child); cell && index-- == 0) return cell;
    return nullptr;
}

CVColumnHeaderCellView* CVColumnHeaderView::CellAt(double x) const {
    for (IView* child : GetChildren()) {
        auto* cell = dynamic_cast<CVColumnHeaderCellView*>(child);
        if (cell && cell->GetFrame().x <= x && x < cell->GetFrame().Right()) return cell;
    }
    return nullptr;
}

int32_t CVColumnHeaderView::IndexOf(const CVColumnHeaderCellView& cell) const {
    int32_t index = 0;
    for (IView* child : GetChildren()) {
        if (child == &cell) return index;
        if (dynamic_cast<CVColumnHeaderCellView*>(child)) ++index;
    }
    return -1;
}

void CVColumnHeaderView::ClickCell(CVColumnHeaderCellView& cell, uint64_t modifiers) {
    const int32_t index = IndexOf(cell);
    if (index < 0 || !cell.GetLayoutObject()) return;
    if (modifiers & CVColumnHeaderCellView::kToggleModifier) {
        cell.SetSelected(!cell.IsSelected());
    } else if ((modifiers & ViewEvent::kShift) && mActiveColumn >= 0) {
        cell.ClearAllSelection();
        const int32_t from = std::min(mActiveColumn, index);
        const int32_t to = std::max(mActiveColumn, index);
        for (int32_t i = from; i <= to; ++i)
            if (CVColumnHeaderCellView* selected = GetCell(size_t(i)); selected && selected->GetLayoutObject())
                selected->SetSelected(true);
        // The range keeps growing from where it began.
        return;
    } else {
        cell.ClearAllSelection();
        cell.SetSelected(true);
    }
    mActiveColumn = index;
}

bool CVColumnHeaderView::ShowsSortIndicators() const {
    return mWindow && SortedBrowse(*mWindow);
}

void CVColumnHeaderView::RebuildCells() {
    for (IView* child : std::vector<IView*>(GetChildren())) child->RemoveFromParent();
    mActiveColumn = -1;
    if (!mWindow) return;
    Quarn::OVLayout* layout = mWindow->GetLayout();
    if (!layout || layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart) < 0) return;
    TableViewColumnList list;
    mWindow->BuildColumnList(list);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        CVColumnHeaderCellView* cell = CreateCell(std::make_unique<TableViewColumn>(*list.GetAt(i)));
        cell->SetFrameFromColumn();
        AddChild(cell);
        cell->BuildSubviews();
    }
    mSelectedFields.RestoreSelection(*layout);
    NeedsDisplay(true);
}

void CVColumnHeaderView::RedrawAllCells() {
    NeedsDisplay(true);
    for (IView* child : GetChildren()) child->NeedsDisplay(true);
}

void CVColumnHeaderView::UpdateSortIndicators() {
    const bool show = ShowsSortIndicators();
    for (IView* child : GetChildren())
        if (auto* cell = dynamic_cast<CVColumnHeaderCellView*>(child)) cell->UpdateSortIndicator(show);
}

void CVColumnHeaderView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (graphics.IsPrintEnvironment() || !mWindow) return;
    const CoordRect b = GetBounds();
    const Quarn::OVStyle::Color colour = GetTableViewBackgroundColor(*mWindow);
    graphics.SetFillColor({colour.red, colour.green, colour.blue, colour.alpha});
    graphics.FillRect(b);
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.SetStrokeWidth(1.0);
    graphics.StrokeLine({b.x, b.Bottom()}, {b.Right(), b.Bottom()});
}
