#include "layout/render/rows/GutterViews.h"

#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "docwindow/auxviews/AuxRulerViewController.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <map>
#include <vector>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

CoordRect Snapped(const IView& view, CoordRect rect) {
    view.SnapRectToPhysicalPixels_ToEnsureAbuttment(rect);
    return rect;
}

void StrokeRightEdge(IGraphics& graphics, const CoordRect& r) {
    graphics.StrokeLine({r.Right() - 0.5, r.y}, {r.Right() - 0.5, r.Bottom()});
}

} // namespace

CVGutterCellViewBase* CVGutterViewBase::CreateCell() {
    auto* cell = new CVGutterCellViewBase;
    Viewkit::AutoReleaseView(cell);
    return cell;
}

void CVGutterViewBase::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    const CoordRect bounds = GetBounds();
    const CoordRect r = Snapped(*this, {bounds.x, dirty.y, bounds.width, dirty.height});
    graphics.SetStrokeWidth(1.0);
    graphics.SetStrokeColor(GutterColors::kLine);
    if (!IsTableStyle()) {
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect(r);
    }
    StrokeRightEdge(graphics, r);
}

void CVGutterViewBase::LayoutCells() {
    if (!mWindow.IsListView() && !mWindow.IsTableView()) return;
    LayoutViewController* controller = mWindow.GetLayoutViewController();
    MultiRowViewBuilder* builder = controller ? controller->GetMultiRowViewBuilder() : nullptr;
    ScrollableViewStack* stack = builder ? builder->GetRowStack() : nullptr;
    if (!stack) return;
    const std::vector<IView*> rows = stack->GetLoadedViews();

    // Cells that still stand beside a row keep their place; the others wait
    // in a pool for a row at their top.
    std::vector<CVGutterCellViewBase*> kept;
    std::map<double, CVGutterCellViewBase*> pool;
    std::vector<CVGutterCellViewBase*> unwanted;
    for (IView* child : std::vector<IView*>(GetChildren())) {
        auto* cell = dynamic_cast<CVGutterCellViewBase*>(child);
        if (!cell) continue;
        const CoordRect frame = cell->GetFrame();
        bool matches = false;
        for (IView* row : rows)
            if (row->GetFrame().y == frame.y && row->GetFrame().height == frame.height) matches = true;
        if (matches)
            kept.push_back(cell);
        else if (!pool.emplace(frame.y.Value(), cell).second)
            unwanted.push_back(cell);
    }

    // Kept cells and rows run in the same order: a kept cell waits for the
    // row at its top, and the cells of rows between go in before it.
    const CoordRect bounds = GetBounds();
    size_t next = 0;
    for (IView* row : rows) {
        const CoordRect rowFrame = row->GetFrame();
        CVGutterCellViewBase* knownCell = next < kept.size() ? kept[next] : nullptr;
        CVGutterCellViewBase* cell = nullptr;
        if (knownCell && knownCell->GetFrame().y == rowFrame.y) {
            cell = knownCell;
            ++next;
        } else {
            if (auto found = pool.find(rowFrame.y.Value()); found != pool.end()) {
                cell = found->second;
                pool.erase(found);
            } else {
                cell = CreateCell();
            }
            if (!knownCell) {
                AddChild(cell);
            } else {
                cell->AddReference();
                if (cell->GetParent() == this) cell->RemoveFromParent();
                AddChild(cell);
                InsertChildViewBelowChildView(cell, knownCell);
                cell->Release();
            }
        }
        cell->SetFrame({bounds.x, rowFrame.y, bounds.width, rowFrame.height});
        cell->SetRow(dynamic_cast<PartsView*>(row));
    }
    for (auto& [top, cell] : pool) unwanted.push_back(cell);
    for (; next < kept.size(); ++next) unwanted.push_back(kept[next]);
    for (CVGutterCellViewBase* cell : unwanted)
        if (cell->GetParent() == this) cell->RemoveFromParent();
}

bool CVGutterCellViewBase::IsTableStyle() const {
    const auto* gutter = dynamic_cast<const CVGutterViewBase*>(GetParent());
    return gutter && gutter->IsTableStyle();
}

void CVGutterCellViewBase::SetRow(PartsView* row) {
    bool current = false;
    bool newRecord = false;
    const Quarn::LayoutPart* part = row ? row->FindShownPart(-1) : nullptr;
    if (part && part->GetType() == Quarn::LayoutPart::kBodyPart) {
        const Quarn::KTSerialKey<9> key = row->GetRecordID();
        const bool known = !(key == Quarn::KTSerialKey<9>{});
        current = known && row->IsCurrentRow();
        newRecord = !known;
    }
    mRow = row;
    if (current == mCurrent && newRecord == mNewRecord) return;
    mCurrent = current;
    mNewRecord = newRecord;
    NeedsDisplay(true);
}

void CVGutterCellViewBase::SetPressedState(bool pressed) {
    if (!mNewRecord || pressed == mPressed) return;
    mPressed = pressed;
    NeedsDisplay(true);
}

Quarn::unistring CVGutterCellViewBase::GetImageCacheKey() const {
    if (IsTableStyle()) return BaseBackedView::GetImageCacheKey();
    return mCurrent ? u"CVGutterCellView_1" : u"CVGutterCellView_0";
}

void CVGutterCellViewBase::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect r = Snapped(*this, GetBounds());
    graphics.SetStrokeWidth(1.0);
    graphics.SetStrokeColor(GutterColors::kLine);
    if (!IsTableStyle()) {
        graphics.SetFillColor(mCurrent ? igColor::kBlack : igColor::kWhite);
        graphics.FillRect(r);
        if (mCurrent) return;
        StrokeRightEdge(graphics, r);
        return;
    }
    const bool lit = mNewRecord && mPressed;
    CoordRect left{r.x, r.y, r.width / 2, r.height};
    left = Snapped(*this, left);
    const CoordRect right{left.Right(), r.y, r.Right() - left.Right(), r.height};
    graphics.SetFillColor(mCurrent ? GutterColors::kCurrentCellLeft
                          : lit    ? GutterColors::kLitCellLeft
                                   : GutterColors::kCellLeft);
    graphics.FillRect(left);
    graphics.SetFillColor(mCurrent ? GutterColors::kCurrentCellRight
                          : lit    ? GutterColors::kLitCellRight
                                   : GutterColors::kCellRight);
    graphics.FillRect(right);
    graphics.StrokeLine({r.x, r.Bottom() - 0.5}, {r.Right(), r.Bottom() - 0.5});
    if (mNewRecord) {
        DrawPlusMark(graphics, GetGutterScale(), r);
        graphics.SetStrokeWidth(1.0);
        graphics.SetStrokeColor(GutterColors::kLine);
    }
    StrokeRightEdge(graphics, r);
}

double CVGutterCellViewBase::GetGutterScale() const {
    const auto* gutter = dynamic_cast<const CVGutterViewBase*>(GetParent());
    const double scale = gutter ? gutter->GetWindow().GetScaleFactor() : 1.0;
    return scale > 0 ? scale : 1.0;
}

void CVGutterCellViewBase::DrawPlusMark(IGraphics& graphics, double s, const CoordRect& r) {
    graphics.SaveState();
    graphics.SetAntiAlias(true);
    const double cx = r.x + r.width / 2;
    const double cy = r.y + r.height / 2;
    double a = s >= 1 ? s + 3.5 : 3.5 - s;
    if ((a + 0.75) / s > r.height) a = s * r.height - 0.75;
    graphics.SetStrokeWidth(0.75);
    graphics.SetStrokeColor(GutterColors::kPlusShadow);
    graphics.StrokeLine({cx - a, cy + 0.75}, {cx + a, cy + 0.75});
    graphics.SetStrokeColor(GutterColors::kPlusStroke);
    graphics.StrokeLine({cx - a, cy}, {cx + a, cy});
    graphics.SetStrokeWidth(s);
    graphics.SetStrokeColor(GutterColors::kPlusShadow);
    graphics.StrokeLine({cx, cy - a / s}, {cx, cy + a / s + 0.75});
    graphics.SetStrokeColor(GutterColors::kPlusStroke);
    graphics.StrokeLine({cx, cy - a / s}, {cx, cy + a / s});
    graphics.RestoreState();
}

void CVGutterSpacer::InitWithPositionAndSize(CoordPoint origin, Quarn::CoordSize size) {
    SetFrame({origin.x, origin.y, size.width, size.height});
}

void CVGutterSpacer::MatchFrameOf(IView* band, Coord gutterWidth) {
    if (!band) return;
    const CoordRect frame = band->GetFrame();
    SetFrame({frame.x - gutterWidth, frame.y, GetFrame().width, frame.height});
    NeedsDisplay(true);
}

IView* CVGutterSpacer::HitTest(CoordPoint point) {
    return GetVisibleBounds().Contains(point) ? this : nullptr;
}

void CVGutterSpacer::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect b = GetBounds();
    graphics.SetFillColor(GutterColors::kSpacer);
    graphics.FillRect({0, 0, b.width, b.height});
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (mHeaderCorner && layout && ShouldDisplayTableViewColumnHeaders(mWindow)) {
        const double s = mWindow.GetScaleFactor();
        const double t = layout->GetTableHeaderSize();
        graphics.SetFillColor(GutterColors::kSpacerCorner);
        graphics.FillRect({b.width / 2, b.height - s * t / 2, b.width / 2, s * t / 2});
        graphics.SetStrokeWidth(0.4);
        graphics.StrokeLine({b.x, b.height - s * t}, {b.Right(), b.height - s * t});
    }
    graphics.SetStrokeWidth(1.0);
    graphics.SetStrokeColor(GutterColors::kSpacerLine);
    StrokeRightEdge(graphics, b);
    if (mTopLine) graphics.StrokeLine({b.x, b.y + 0.5}, {b.Right(), b.y + 0.5});
    if (mBottomLine) graphics.StrokeLine({b.x, b.Bottom() - 0.5}, {b.Right(), b.Bottom() - 0.5});
}

namespace {

std::string EngineText(int32_t id) {
    return Quarn::DBResource::GetResourceString(129, id).ToUTF8();
}

} // namespace

std::string CVGutterViewBase::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return EngineText(1299);
}

std::string CVGutterViewBase::Automation_GetAutomationDescriptionAsUTF8String() const {
    return EngineText(1300);
}

std::string CVGutterSpacer::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return EngineText(1307);
}

std::string CVGutterSpacer::Automation_GetAutomationDescriptionAsUTF8String() const {
    return EngineText(1308);
}
