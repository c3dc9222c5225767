#include "layout/render/rows/LayoutPartBlockView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

#include <string>

using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutPart;

namespace {

/// The grey of the bands beside a table's records.
constexpr igColor kTableBandColor{0.9f, 0.9f, 0.9f, 1.0f};
/// The cross over a part of a type the layout cannot hold.
constexpr igColor kInvalidPartColor{0.8823529f, 0.0980392f, 0.0980392f, 1.0f};

std::string FormatLength(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

// The block ---------------------------------------------------------------------------

void LayoutPartBlockView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    const LayoutPart* part = mPartsView.FindShownPart(mPartIndex);
    if (!part) return;
    DSDocWindow& window = mPartsView.GetWindow();
    const bool tableView = window.IsTableView() && window.GetUserMode() != DataEntryView::kLayoutMode;
    if (tableView && !graphics.IsPrintEnvironment() &&
        (part->GetType() == LayoutPart::kHeaderPart || part->GetType() == LayoutPart::kFooterPart)) {
        graphics.SetFillColor(kTableBandColor);
        graphics.FillRect(dirty);
    }
    if (part->GetType() < LayoutPart::kTitleHeaderPart || part->GetType() > LayoutPart::kBottomNavPart) {
        const CoordRect bounds = GetBounds();
        graphics.SetStrokeColor(kInvalidPartColor);
        graphics.StrokeLine({bounds.x, bounds.y}, {bounds.Right(), bounds.Bottom()});
        graphics.StrokeLine({bounds.Right(), bounds.y}, {bounds.x, bounds.Bottom()});
    }
    CSSBlockView::DrawView(graphics, dirty);
}

Quarn::unistring LayoutPartBlockView::GetImageCacheKey() const {
    DSDocWindow& window = mPartsView.GetWindow();
    const int32_t mode = window.GetUserMode();
    if (mode == DataEntryView::kLayoutMode) return {};
    const LayoutPart* part = mPartsView.FindShownPart(mPartIndex);
    const LayoutView* layoutView = mPartsView.GetOwningLayoutView();
    if (!part || !layoutView) return {};
    // Keys are shared process-wide: the layout view tells one window's parts
    // from another's, and the size a stretched last part or a band from the
    // plain part of the same index.
    const CoordRect bounds = GetBounds();
    std::string key = "LayoutPartBlockView;index:" + std::to_string(mPartIndex) +
                      ";size:" + FormatLength(bounds.width) + "x" + FormatLength(bounds.height) +
                      ";in:" + std::to_string(layoutView->ID());
    // A colour of the part's own tells its picture from the one before it was chosen.
    for (const Quarn::OVStyle::Color& colour : {part->GetBackgroundColor(), part->GetAlternateBackgroundColor()})
        if (!colour.IsNoColor())
            key += ";fill:" + FormatLength(colour.red) + "," + FormatLength(colour.green) + "," +
                   FormatLength(colour.blue) + "," + FormatLength(colour.alpha);
    if ((window.IsListView() || window.IsTableView()) && part->GetType() == LayoutPart::kBodyPart) {
        if (mPartsView.IsCurrentRow() && window.IsListView() && mode != DataEntryView::kPreviewMode &&
            part->UseCurrentRowStyling())
            key += "_Active";
        else if (mPartsView.IsAltRow(part))
            key += "_Alt";
    }
    return Quarn::unistring::FromUTF8(key);
}

// The host ----------------------------------------------------------------------------

LayoutPartBlockViewController::LayoutPartBlockViewController(int16_t partIndex, PartsView& partsView,
                                                             LayoutPartBlockView* block,
                                                             const CoordRect& frame)
    : mPartIndex(partIndex), mPartsView(&partsView), mBlock(block), mFrame(frame) {
    Viewkit::RetainView(mBlock);
    mBlock->SetBlockHost(this);
}

LayoutPartBlockViewController::~LayoutPartBlockViewController() {
    mBlock->SetBlockHost(nullptr);
    for (IView* child : mBlock->GetChildren())
        if (auto* inner = dynamic_cast<CSSBlockView*>(child); inner && inner->GetBlockHost() == this)
            inner->SetBlockHost(nullptr);
    mPartsView = nullptr;
    mBlock->Release();
}

IBlockHostView::State LayoutPartBlockViewController::GetBlockState() {
    return mPartsView ? mPartsView->GetPartStyleState(mPartIndex) : Quarn::OVStyle::kNormal;
}

void LayoutPartBlockViewController::UpdateBlocks(bool recompute, bool redraw) {
    if (!mPartsView) return;
    if (recompute) mFrame = mPartsView->ComputePartBlockRect(mPartIndex);
    mBlock->SetBlockRect(mFrame);
    if (recompute) {
        mBlock->needsLayout = true;
        for (IView* child : mBlock->GetChildren())
            if (auto* inner = dynamic_cast<CSSBlockView*>(child))
                inner->SetBlockRect({0, 0, mFrame.width, mFrame.height});
    } else {
        mBlock->needsLayout = mBlock->flowDirty = mBlock->positionedDescendantsDirty = false;
        mBlock->laidOut = true;
    }
    // A block whose frame changes asks to be drawn again as it takes the frame.
    if (redraw) {
        mBlock->MarkNeedsLayout();
        mBlock->UpdateFromStyle(false);
    }
}

const StyleImagedBox* LayoutPartBlockViewController::GetStyleBox(const CoordRect& rect, Component component,
                                                                 State state) {
    if (!mPartsView) return nullptr;
    DSDocWindow& window = mPartsView->GetWindow();
    const Quarn::OVLayout* layout = window.GetLayout();
    LayoutObjectRenderProxyManager* manager = mPartsView->GetRenderProxyManager();
    if (!layout || !manager) return nullptr;
    const Quarn::LayoutPartList& parts = layout->GetPartList();
    int32_t partIndex = mPartIndex;
    // A part that went away draws as the body until the view is rebuilt.
    if (!parts.GetPart(partIndex)) partIndex = parts.FindPart(LayoutPart::kBodyPart);
    const LayoutPart* part = parts.GetPart(partIndex);
    if (!part) return nullptr;
    // Only the rows of a list or table alternate; a checked row shows the plain style's state.
    const bool rows =
        (window.IsListView() || window.IsTableView()) && window.GetUserMode() != DataEntryView::kLayoutMode;
    const bool alternate = rows && mPartsView->IsAltRow(part) && state != Quarn::OVStyle::kChecked;
    BoxRendererCache& cache = manager->GetBoxRendererCache();
    bool own = false;
    const Quarn::IStyle* style = cache.GetPartStyleAt(*layout, partIndex, alternate, &own);
    if (!style) return nullptr;
    return cache
        .GetForPart(style, int16_t(part->GetType()), alternate, component, state, &rect, &window, {},
                    own ? int16_t(partIndex) : int16_t(-1))
        .get();
}

void LayoutPartBlockViewController::PlaceShadowView(IView* view, CSSBlockView* block) {
    if (!view || !block || !block->GetParent()) return;
    if (view->GetParent() != block->GetParent())
        block->GetParent()->InsertChildViewBelowChildView(view, block);
}

bool LayoutPartBlockViewController::SuppressesUniformBorder() {
    const LayoutPart* part = mPartsView ? mPartsView->FindShownPart(mPartIndex) : nullptr;
    return part && (part->GetType() == LayoutPart::kHeaderPart || part->GetType() == LayoutPart::kFooterPart);
}

bool LayoutPartBlockViewController::ForcesShadowRebuild() {
    return mPartsView && mPartsView->GetWindow().GetUserMode() == DataEntryView::kLayoutMode;
}
