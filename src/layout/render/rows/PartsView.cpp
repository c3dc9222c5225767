#include "layout/render/rows/PartsView.h"

#include "docwindow/DSDocWindow.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

PartsView::~PartsView() {
    delete mRow;
}

void PartsView::SetRow(const RowContext& row) {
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
        height += part->GetHeight();
    }
    return height;
}
