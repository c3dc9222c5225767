#include "layout/render/rows/PartsView.h"

#include "dbcore/DBCursor.h"
#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/LayoutPartBlockView.h"
#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/TableGridView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

namespace {

const Quarn::KTSerialKey<9> kNoRecord{};
/// The user mode of a window whose layout goes to the printer.
constexpr int32_t kPrintingMode = 4;

/// A press that an object of the row takes for itself: the layout view
/// enters that object, and the row leaves the press to it.
bool IsTakenByObject(const PartsView& row, const ViewEvent& event) {
    for (IView* up = EventSystem::GetPressedView(); up && up != &row; up = up->GetParent()) {
        auto* objectView = dynamic_cast<LayoutObjectView*>(up);
        if (!objectView || !objectView->GetLayoutObject()) continue;
        const std::shared_ptr<LayoutObjectBehavior>& behavior = objectView->GetBehavior();
        if (behavior && behavior->CanEnterObject(&event)) return true;
    }
    return false;
}

/// The view of the object under a press on the row, with an object.
LayoutObjectView* ObjectViewAt(PartsView& row, const ViewEvent& event) {
    IView* hit = EventSystem::GetPressedView();
    if (!hit || !hit->IsDescendantOf(&row)) hit = row.HitTest(event.location);
    for (IView* up = hit; up && up != &row; up = up->GetParent())
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(up); objectView && objectView->GetLayoutObject())
            return objectView;
    return nullptr;
}

ViewEvent InView(const ViewEvent& event, const IView& from, const IView& to) {
    ViewEvent moved = event;
    moved.location = from.ConvertPointToView(event.location, &to);
    moved.startLocation = from.ConvertPointToView(event.startLocation, &to);
    return moved;
}

} // namespace

PartsView::~PartsView() {
    ReleasePartBlockViews();
    delete mRow;
}

RowContext PartsView::GetRow() const {
    if (mRow) return *mRow;
    // A form's row in find mode is the current request, never the record the
    // cursor was left on (a new record, say, at a row no request has).
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kFindMode) {
        const uint64_t request = mWindow.GetCurrentRequest();
        return RowContext{Quarn::KTSerialKey<9>(request), request};
    }
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    if (!cursor || !cursor->IsValid()) return {};
    return RowContext{cursor->GetRowKey(), cursor->GetRowOffset()};
}

const Quarn::KTSerialKey<9>& PartsView::GetRecordID() const {
    if (mRow) return mRow->key;
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    return cursor && cursor->IsValid() ? cursor->GetRowKey() : kNoRecord;
}

bool PartsView::IsCurrentRow() const {
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kFindMode)
        return !mRow || mRow->offset == mWindow.GetCurrentRequest();
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    if (!cursor || !cursor->IsValid()) return false;
    return GetRecordID() == cursor->GetRowKey();
}

bool PartsView::HasActiveObjectInRow() const {
    const LayoutView* host = GetOwningLayoutView();
    const ActiveObjectHost* activeView = ActiveObjectHost::Of(host ? host->GetActiveObjectView() : nullptr);
    if (!activeView || !IsCurrentRow()) return false;
    if (activeView->GetActiveView()) return true;
    const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
    // A column's title being typed lies in no row.
    return active && active->GetKind() == Quarn::ActiveObjectBase::kTextKind && !active->IsColumnHeader();
}

void PartsView::SetRowRecord(const RowContext& row) {
    if (!mRow) return;
    if (mRow->key == row.key && mRow->offset == row.offset && !mRowForced) {
        (void)UpdateCurrentRowState();
        return;
    }
    const bool wasAltRow = IsAltRow();
    *mRow = row;
    mRowForced = false;
    mShownAsCurrent = IsCurrentRow();
    // The blocks' pictures follow the row: current or not, alternate or not.
    RedrawRowLook();
    if (IsAltRow() == wasAltRow) return;
    UpdatePartBlocks();
    PostMessage(ID(), nullptr, kRowStateChangedMessage, 0);
}

bool PartsView::UpdateCurrentRowState() {
    if (!mRow) return false;
    const bool current = IsCurrentRow();
    if (current == mShownAsCurrent) return false;
    mShownAsCurrent = current;
    RedrawRowLook();
    return true;
}

void PartsView::RedrawRowLook() {
    std::vector<IView*> blocks;
    for (auto& [index, controller] : mBlocks) {
        controller->GetBlockView()->NeedsDisplay(false);
        blocks.push_back(controller->GetBlockView());
    }
    std::vector<IView*> views;
    for (IView* child : GetChildren())
        if (std::ranges::find(blocks, child) == blocks.end()) views.push_back(child);
    while (!views.empty()) {
        IView* view = views.back();
        views.pop_back();
        view->NeedsDisplay(true);
        for (IView* child : view->GetChildren())
            views.push_back(child);
    }
}

bool PartsView::IsAltRow(const Quarn::LayoutPart* part) const {
    if (!part) part = FindBodyPart();
    return part && part->UseAltStyling() && GetRowOffset() % 2 == 0 && GetRowOffset() > 0;
}

const Quarn::LayoutPart* PartsView::FindShownPart(int32_t partIndex) const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return nullptr;
    for (int32_t index : mShownParts) {
        if (partIndex != -1 && index != partIndex) continue;
        const Quarn::LayoutPart* part = layout->GetPartList().GetPart(index);
        if (part && !part->IsHidden()) return part;
    }
    return nullptr;
}

const Quarn::LayoutPart* PartsView::FindBodyPart() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return nullptr;
    return layout->GetPartList().GetPart(layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart));
}

// Part blocks ---------------------------------------------------------------------------

void PartsView::BuildPartBlockViews() {
    if (mBlocksBuilt) return;
    mBlocksBuilt = true;
    ReleasePartBlockViews();
    for (int32_t index : mShownParts) {
        if (!FindShownPart(index) || mBlocks.contains(int16_t(index))) continue;
        const Quarn::CoordRect frame = ComputePartBlockRect(index);
        auto* block = new LayoutPartBlockView(*this, int16_t(index));
        block->Init(nullptr, Quarn::OVStyle::kSelf, frame, nullptr, false);
        auto controller =
            std::make_unique<LayoutPartBlockViewController>(int16_t(index), *this, block, frame);
        auto* inner = new CSSBlockView;
        inner->Init(controller.get(), Quarn::OVStyle::kInnerBorder, {0, 0, frame.width, frame.height},
                    nullptr, false);
        block->AddChild(inner);
        inner->Release();
        controller->UpdateBlocks(true, true);
        AddChild(block);
        SendChildViewToBack(block);
        // The controller holds the block from here.
        block->Release();
        mBlocks.emplace(int16_t(index), std::move(controller));
    }
    UpdatePartBlocks();
}

void PartsView::ReleasePartBlockViews() {
    for (auto& [index, controller] : mBlocks)
        if (IView* block = controller->GetBlockView(); block->GetParent()) block->RemoveFromParent();
    mBlocks.clear();
}

void PartsView::UpdatePartBlocks(bool recompute, bool redraw) {
    for (auto& [index, controller] : mBlocks)
        if (FindShownPart(index)) controller->UpdateBlocks(recompute, redraw);
    RefreshDirtyPartBlocks();
}

void PartsView::RefreshDirtyPartBlocks() {
    for (auto& [index, controller] : mBlocks) {
        CSSBlockView* block = controller->GetBlockView();
        if (!FindShownPart(index) || !block->HasAnyDirtyFlag()) continue;
        // Only a block that moved or changed size is drawn again: the objects
        // in front of it stay as they are.
        block->Relayout();
    }
}

IView* PartsView::GetPartBlockView(int32_t partIndex) const {
    const auto found = mBlocks.find(int16_t(partIndex));
    return found == mBlocks.end() ? nullptr : found->second->GetBlockView();
}

Quarn::CoordRect PartsView::ComputePartBlockRect(int32_t partIndex) const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const Quarn::LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    if (!part) return {};
    // Object views lie at their layout positions in this view, so the part's
    // band does too; it spans the view across.
    const Quarn::CoordRect bounds = GetBounds();
    const int32_t mode = mWindow.GetUserMode();
    const bool fullHeight = mode == Quarn::DataEntryView::kPreviewMode || mode == kPrintingMode;
    if (fullHeight) return {bounds.x, bounds.y, bounds.width, bounds.height};
    double height = part->GetHeight();
    // A row of a list or table is as high as the body; any other part takes
    // the room the engine gives it.
    const bool rowBody =
        part->GetType() == Quarn::LayoutPart::kBodyPart && (mWindow.IsListView() || mWindow.IsTableView());
    if (rowBody) height = MultiRowPartHeight(mWindow, partIndex);
    if (mode != Quarn::DataEntryView::kLayoutMode && !rowBody)
        height += layout->GetPartExtraHeight(partIndex);
    // A layout whose objects keep to its width is shown that wide, the window
    // beside it shows the backdrop; one whose objects follow the window's
    // edges, and a table, reach across.
    double width = bounds.width;
    bool horizontal = false;
    if (const LayoutView* host = GetOwningLayoutView()) host->HasAnchoredObjects(&horizontal, nullptr);
    const bool tableView = mWindow.IsTableView() && mode != Quarn::DataEntryView::kLayoutMode;
    if (!tableView && !horizontal) width = std::min<double>(width, layout->GetLayoutWidth());
    return {bounds.x, part->GetTop(), width, height};
}

Quarn::OVStyle::State PartsView::GetPartStyleState(int32_t partIndex) const {
    const Quarn::LayoutPart* part = FindShownPart(partIndex);
    if (!part || part->GetType() != Quarn::LayoutPart::kBodyPart) return Quarn::OVStyle::kNormal;
    const int32_t mode = mWindow.GetUserMode();
    const bool listOnScreen = mWindow.IsListView() && mode != Quarn::DataEntryView::kLayoutMode &&
                              mode != Quarn::DataEntryView::kPreviewMode && mode != kPrintingMode;
    if (listOnScreen && mRow && IsCurrentRow() && part->UseCurrentRowStyling())
        return Quarn::OVStyle::kChecked;
    return Quarn::OVStyle::kNormal;
}

void PartsView::SetFrame(const Quarn::CoordRect& frame) {
    const Quarn::CoordSize before = GetFrame().Size();
    CVComposite::SetFrame(frame);
    if (!(before == frame.Size())) UpdatePartBlocks(true, false);
    if (IView* grid = mGridID ? IView::ViewByIDIfExists(mGridID) : nullptr) grid->SetFrame(GetBounds());
}

void PartsView::AddTableGrid() {
    if (mGridID && IView::ViewByIDIfExists(mGridID)) return;
    auto* grid = new TableGridView(mWindow);
    grid->SetDoesDrawContent(true);
    grid->SetFrame(GetBounds());
    AddChild(grid);
    mGridID = grid->ID();
    grid->Release();
}

void PartsView::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    if (message == kRowStateChangedMessage && !flag) {
        RefreshDirtyPartBlocks();
        for (auto& [index, controller] : mBlocks)
            controller->GetBlockView()->NeedsDisplay();
        return;
    }
    CVComposite::OnMessage(data, message, argument, flag);
}

Quarn::Coord PartsView::GetFirstPartTop() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || mShownParts.empty()) return 0;
    const Quarn::LayoutPart* part = layout->GetPartList().GetPart(mShownParts.front());
    return part ? part->GetTop() : Quarn::Coord(0);
}

const Quarn::LayoutPart* PartsView::GetLastPart() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || mShownParts.empty()) return nullptr;
    return layout->GetPartList().GetPart(mShownParts.back());
}

bool PartsView::OnMouseDown(const ViewEvent& event) {
    const int32_t mode = mWindow.GetUserMode();
    // In layout mode the layout view handles the press; previews take none.
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return false;
    const bool tableBrowse = mWindow.IsTableView() && mode == Quarn::DataEntryView::kBrowseMode;
    // The empty row after the last record takes a click on one of its objects
    // as one that makes a record there; the bands over and under the rows
    // take one on a field as a click on the field's column.
    if (tableBrowse && !mIsLayoutViewPartsView && (!mRow || GetRowOffset() == 0)) {
        LayoutObjectView* objectView = ObjectViewAt(*this, event);
        const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
        if (mRow && objectView) {
            mWindow.HandleColumnHeaderEvent(objectView, InView(event, *this, *objectView));
            return true;
        }
        if (!mRow && object && object->GetType() == Quarn::LayoutObject::kFieldObject) {
            mWindow.HandleColumnHeaderMenuEvent(objectView, InView(event, *this, *objectView));
            return true;
        }
    }
    if (event.button == ViewEvent::kRightButton && tableBrowse) {
        mWindow.ShowContextMenuAt(ConvertPointToView(event.location, nullptr), FindPartIndexAt(event.location));
        return true;
    }
    if (mWindow.IsTableView() && GetRowOffset() == 0) return false;
    if (IsTakenByObject(*this, event)) return false;
    LayoutView* host = GetOwningLayoutView();
    ActiveObjectHost* activeView = ActiveObjectHost::Of(host ? host->GetActiveObjectView() : nullptr);
    if (!activeView) return false;
    const Quarn::DBError error = activeView->GotoObject(*this, &event);
    // The session shows the alert that belongs to the error.
    mWindow.GetSession().HandleError(error);
    // Beside the objects a secondary click, the field left, opens the window's own menu.
    if (event.button == ViewEvent::kRightButton) mWindow.ShowContextMenuAt(ConvertPointToView(event.location, nullptr), -1);
    return true;
}

bool PartsView::OnMouseUp(const ViewEvent& event) {
    SetRowActive(false);
    return CVComposite::OnMouseUp(event);
}

void PartsView::SetRowActive(bool active) {
    if (mRowActive == active) return;
    mRowActive = active;
    if (mProxyManager) mProxyManager->RedisplayForRowActivity();
}

int32_t PartsView::FindPartIndexAt(Quarn::CoordPoint point) const {
    int32_t found = -1;
    for (int32_t index : mShownParts) {
        if (!FindShownPart(index)) continue;
        if (found < 0) found = index;
        const Quarn::CoordRect rect = ComputePartBlockRect(index);
        if (point.y >= rect.y && point.y < rect.Bottom()) return index;
    }
    // A row shows one part: a point anywhere on it is that part's.
    return found;
}

bool PartsView::IsPartShown(int32_t partIndex) const {
    return std::ranges::find(mShownParts, partIndex) != mShownParts.end();
}

Quarn::Coord PartsView::CalcHeight(bool withSubSummaries) const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return 0;
    double height = 0;
    for (int32_t index : mShownParts) {
        const Quarn::LayoutPart* part = layout->GetPartList().GetPart(index);
        if (!part) continue;
        const bool subSummary = part->GetType() == Quarn::LayoutPart::kLeadingSubSummaryPart ||
                                part->GetType() == Quarn::LayoutPart::kTrailingSubSummaryPart;
        if (subSummary && !withSubSummaries) continue;
        // The body also takes what the window's room below the layout gives it.
        height += part->GetHeight() + layout->GetPartExtraHeight(index);
    }
    return height;
}
