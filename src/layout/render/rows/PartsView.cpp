#include "layout/render/rows/PartsView.h"

#include "dbcore/DBCursor.h"
#include "docwindow/DSDocWindow.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

namespace {

const Quarn::KTSerialKey<9> kNoRecord{};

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

} // namespace

PartsView::~PartsView() {
    delete mRow;
}

RowContext PartsView::GetRow() const {
    if (mRow) return *mRow;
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
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    if (!cursor || !cursor->IsValid()) return false;
    return GetRecordID() == cursor->GetRowKey();
}

bool PartsView::HasActiveObjectInRow() const {
    const LayoutView* host = GetOwningLayoutView();
    const auto* activeView =
        dynamic_cast<const ActiveObjectView*>(host ? host->GetActiveObjectView() : nullptr);
    if (!activeView || !IsCurrentRow()) return false;
    if (activeView->GetActiveView()) return true;
    const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
    return active && active->GetKind() == Quarn::ActiveObjectBase::kTextKind;
}

void PartsView::SetRowRecord(const RowContext& row) {
    if (!mRow) return;
    if (mRow->key == row.key && mRow->offset == row.offset && !mRowForced) return;
    const bool wasAltRow = IsAltRow();
    *mRow = row;
    mRowForced = false;
    if (IsAltRow() == wasAltRow) return;
    UpdatePartBlocks();
    PostMessage(ID(), nullptr, kRowStateChangedMessage, 0);
}

bool PartsView::IsAltRow() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!mRow || !layout) return false;
    const int32_t body = layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    const Quarn::LayoutPart* part = layout->GetPartList().GetPart(body);
    return part && part->UseAltStyling() && mRow->offset % 2 == 0;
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
    if (mWindow.IsTableView() && GetRowOffset() == 0) return false;
    if (IsTakenByObject(*this, event)) return false;
    LayoutView* host = GetOwningLayoutView();
    auto* activeView = dynamic_cast<ActiveObjectView*>(host ? host->GetActiveObjectView() : nullptr);
    if (!activeView) return false;
    const Quarn::DBError error = activeView->GotoObject(*this, &event);
    // The session shows the alert that belongs to the error.
    mWindow.GetSession().HandleError(error);
    return true;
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
