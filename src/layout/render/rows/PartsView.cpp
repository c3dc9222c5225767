#include "layout/render/rows/PartsView.h"

#include "docwindow/DSDocWindow.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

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
