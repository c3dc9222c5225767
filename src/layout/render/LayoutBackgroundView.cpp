/*
 * Draws what lies behind a layout: a flat backdrop, and over it four styled boxes nested one
 * inside the next, two fed by the layout's background style and two by its box style. Two host
 * objects read those styles from the window's layout and theme, keep copies, and build the style
 * boxes on request. Init creates the hosts and views once; Update then sets the frame, has the
 * hosts read the styles again and places the boxes from the outside in. When a box reports a
 * changed layout, its host sends control back to Update and marks the content view's layout as
 * pending.
 */
#include "layout/render/LayoutBackgroundView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {
/// The user mode of a window whose layout goes to the printer.
constexpr int32_t kPrintingMode = 4;

/// The block rect's size less its borders and paddings, at their offset.
CoordRect ContentBoxOf(CSSBlockView& block) {
    // The result is in the block's own coordinates, so the rect's origin is left out. A 200 by 100
    // block with borders of 2 and paddings of 8 on each side gives {10, 10, 180, 80}; borders and
    // paddings wider than the block give a size of 0, not a negative one.
    const CoordRect rect = block.GetBlockRect();
    const double left = block.GetBorderLeft() + block.GetPaddingLeft();
    const double top = block.GetBorderTop() + block.GetPaddingTop();
    const double right = block.GetBorderRight() + block.GetPaddingRight();
    const double bottom = block.GetBorderBottom() + block.GetPaddingBottom();
    return {left, top, std::max(double(rect.width) - left - right, 0.0),
            std::max(double(rect.height) - top - bottom, 0.0)};
}
} // namespace

// The host --------------------------------------------------------------------------

LayoutBackgroundBlockHostView::LayoutBackgroundBlockHostView(LayoutBackgroundView& background, Source source)
    : mBackground(background), mSource(source) {
    Refresh();
}

// Defined here, where StyleImagedBox.h is included, because unique_ptr needs the complete type to
// delete the boxes.
LayoutBackgroundBlockHostView::~LayoutBackgroundBlockHostView() = default;

// The built boxes go first, as they were made from the style replaced below; GetStyleBox would
// otherwise go on answering them for an unchanged rect. Pointers it handed out earlier are dead
// after this call.
void LayoutBackgroundBlockHostView::Refresh() {
    mSelfBox.reset();
    mInnerBorderBox.reset();
    DSDocWindow& window = mBackground.GetWindow();
    const Quarn::OVLayout* layout = window.GetLayout();
    LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager();
    mThemeStyle = OVStyle();
    // The box style is the layout's own alone: a theme has no kind for it.
    if (layout && manager && mSource == Source::kBackground)
        if (const OVStyle* theme = manager->GetBoxRendererCache().GetThemeStyle(*layout, OVStyle::kLayoutBackground))
            mThemeStyle = *theme;
    // Built anew, which also drops the own values of the last reading: without a layout the style
    // ends up with neither theme nor own values.
    mStyle = Quarn::ObjectStyle(OVStyle::kLayoutBackground, &mThemeStyle);
    if (!layout) return;
    if (mSource != Source::kBackground) {
        mStyle.GetOwnStyle() = layout->GetBoxStyle();
        return;
    }
    // The background's own values lie over the named style it uses, if any.
    OVStyle values;
    if (manager)
        if (const OVStyle* named = manager->GetBoxRendererCache().GetNamedStyle(*layout, OVStyle::kLayoutBackground,
                                                                              layout->GetBackgroundStyleName()))
            values = *named;
    // Only values the layout sets itself are written, so a property it leaves alone keeps what the
    // named style gave it.
    layout->GetBackgroundStyle().ForEachValue(
        [&values](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                  const OVStyle::Value& value) { values.Set(component, state, property, value); });
    mStyle.GetOwnStyle() = std::move(values);
}

CoordRect LayoutBackgroundBlockHostView::GetBlockRect() {
    return mBackground.GetBlockRect();
}

void LayoutBackgroundBlockHostView::UpdateBlocks(bool recompute, bool /*redraw*/) {
    // A box whose layout changed lays the whole background out again.
    if (recompute) mBackground.Update();
    // Set after Update, which leaves the content flags alone, so the layout stays pending until
    // LayoutContent clears it.
    mBackground.MarkContentForLayout();
    mBackground.NeedsDisplay();
}

const StyleImagedBox* LayoutBackgroundBlockHostView::GetStyleBox(const CoordRect& rect, Component component,
                                                                 State state) {
    std::unique_ptr<StyleImagedBox>* slot = component == OVStyle::kSelf          ? &mSelfBox
                                            : component == OVStyle::kInnerBorder ? &mInnerBorderBox
                                                                                 : nullptr;
    if (!slot) return nullptr;
    // Only the rect is compared: a change of style reaches the box through Refresh, which empties
    // the slot, and GetBlockState answers the normal state alone. A new rect replaces the box and
    // ends the one returned before.
    if (*slot && (*slot)->rect == rect) return slot->get();
    *slot = std::make_unique<StyleImagedBox>(rect, &mBackground.GetWindow(), &mStyle, component, state, 0, nullptr,
                                             false, nullptr);
    return slot->get();
}

void LayoutBackgroundBlockHostView::PlaceShadowView(IView* view, CSSBlockView* block) {
    if (!view || !block || !block->GetParent()) return;
    // A shadow already in the right parent is left where it is; one from elsewhere is moved in
    // below its block.
    if (view->GetParent() != block->GetParent()) block->GetParent()->InsertChildViewBelowChildView(view, block);
}

// The background ----------------------------------------------------------------------

LayoutBackgroundView::LayoutBackgroundView(DSDocWindow& window, LayoutView& layoutView)
    : mWindow(window), mLayoutView(layoutView) {}

LayoutBackgroundView::~LayoutBackgroundView() {
    // The boxes may outlive this view in an image cache or a pending draw:
    // they forget their hosts before the hosts go.
    for (CSSBlockView* block : mBlocks)
        if (block) {
            block->SetBlockHost(nullptr);
            block->Release();
        }
}

void LayoutBackgroundView::Init() {
    // The content view is set near the end of the first run, so a second call does nothing.
    if (mContentView) return;
    mBackgroundHost =
        std::make_unique<LayoutBackgroundBlockHostView>(*this, LayoutBackgroundBlockHostView::Source::kBackground);
    mBoxHost = std::make_unique<LayoutBackgroundBlockHostView>(*this, LayoutBackgroundBlockHostView::Source::kBox);
    const struct {
        LayoutBackgroundBlockHostView* host;
        OVStyle::Component component;
    } kBlocks[] = {{mBackgroundHost.get(), OVStyle::kSelf},
                   {mBackgroundHost.get(), OVStyle::kInnerBorder},
                   {mBoxHost.get(), OVStyle::kSelf},
                   {mBoxHost.get(), OVStyle::kInnerBorder}};
    IView* parent = this;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        auto* block = new CSSBlockView;
        // What lies behind the layout takes no clicks: they go to the view that holds it.
        block->Init(kBlocks[i].host, kBlocks[i].component, GetBlockRect(), nullptr, false);
        parent->AddChild(block);
        // The reference from new is kept until the destructor releases it, unlike the content
        // view's below, which is released as soon as the view is added.
        mBlocks[i] = block;
        parent = block;
    }
    auto* content = new CVComposite;
    AddChild(content);
    content->Release();
    mContentView = content;
    Update();
}

IView* LayoutBackgroundView::HitTest(Quarn::CoordPoint point) {
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kPreviewMode) return nullptr;
    return IsVisible() && GetBounds().Contains(point) ? this : nullptr;
}

bool LayoutBackgroundView::OnMouseDown(const ViewEvent& event) {
    if (event.button != ViewEvent::kRightButton ||
        mWindow.GetUserMode() != Quarn::DataEntryView::kPreviewMode)
        return false;
    mWindow.ShowContextMenuAt(ConvertPointToView(event.location, nullptr), -1);
    return true;
}

CoordRect LayoutBackgroundView::GetBlockRect() const {
    CoordRect rect = GetBounds();
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode &&
        mWindow.HasFlag(LayoutView::kFramedPresentationFlag)) {
        CoordRect printable;
        mWindow.GetPrintableArea(printable);
        // The printable width can only narrow the rect: with bounds 800 wide, 540 gives 540, while
        // 900 or 0 leaves 800.
        if (printable.width > 0 && printable.width < rect.width) rect.width = printable.width;
    }
    return rect;
}

// Works from the outermost box inwards, because each box's rect depends on the borders and
// paddings of the one before, and these are read only after UpdateFromStyle has run on it.
void LayoutBackgroundView::PlaceBlocks() {
    if (!mBlocks[0]) return;
    CoordRect rect = GetBlockRect();
    for (CSSBlockView* block : mBlocks) {
        block->SetBlockRect(rect);
        block->MarkNeedsLayout();
        block->UpdateFromStyle(false);
        block->ApplyFrame();
        // The box has just been placed by hand, so its pending-layout flags are cleared and it
        // counts as laid out.
        block->needsLayout = block->flowDirty = block->positionedDescendantsDirty = false;
        block->laidOut = true;
        block->NeedsDisplay();
        // The next box lies within this one's borders and paddings.
        rect = ContentBoxOf(*block);
    }
}

void LayoutBackgroundView::Update() {
    Quarn::CoordRect frame = mLayoutView.GetBounds();
    if (IView* holder = GetParent(); holder && holder != &mLayoutView) {
        const IView* layoutParent = mLayoutView.GetParent();
        const Quarn::CoordRect layout =
            layoutParent ? layoutParent->GetBoundingRectOfRectInTermsOfView(mLayoutView.GetFrame(), holder)
                         : mLayoutView.GetFrame();
        // Both rects are in the holder's coordinates here. A layout of 600 by 800 in a holder
        // showing 1000 by 500, both from the origin, gives a frame of 1000 by 800.
        frame = layout.Union(holder->GetBounds());
    }
    // The frame has to be set before PlaceBlocks, which takes the outer box's rect from this
    // view's bounds.
    SetFrame(frame);
    if (mContentView) mContentView->SetFrame({0, 0, frame.width, frame.height});
    SetDoesDrawContent(true);
    const int32_t mode = mWindow.GetUserMode();
    const bool tableView = mWindow.IsTableView() && mode != Quarn::DataEntryView::kLayoutMode;
    // A page shows in preview and printing: the window's background lies beside it.
    const bool page = mode == Quarn::DataEntryView::kPreviewMode || mode == kPrintingMode;
    // The hosts read the styles before the boxes are placed, since borders and paddings come from
    // them.
    if (mBackgroundHost) mBackgroundHost->Refresh();
    if (mBoxHost) mBoxHost->Refresh();
    if (mBlocks[0]) {
        // Hiding the outermost box is enough, as the other three are nested in it; the content
        // view is a direct child of this view and is not affected.
        mBlocks[0]->SetVisible(!tableView && !page);
        PlaceBlocks();
    }
}

igColor LayoutBackgroundView::BlendOverBackdrop(const igColor& color) {
    if (color.alpha >= 1) return color;
    const float a = std::max(0.0f, color.alpha);
    // The red channel serves for all three because the backdrop is a pure grey. A channel of 0.2
    // at alpha 0.5 becomes 0.1 + 0.45 = 0.55; alpha 0 or less gives the grey itself.
    const auto blend = [a](float channel) { return channel * a + (1 - a) * kBackdropColor.red; };
    return {blend(color.red), blend(color.green), blend(color.blue), 1};
}

igColor LayoutBackgroundView::GetBackdropColor() const {
    const int32_t mode = mWindow.GetUserMode();
    if (!mWindow.IsTableView() || mode == Quarn::DataEntryView::kLayoutMode) return kBackdropColor;
    // A table lies on its body's colour (the theme's table colour where the
    // body has none), laid over the grey where it is not opaque.
    Quarn::OVStyle::Color body = Quarn::OVStyle::kNoColor;
    mWindow.GetBodyBackgroundColor(body);
    if (!body.HasColorFill()) return kBackdropColor;
    return BlendOverBackdrop({body.red, body.green, body.blue, body.alpha});
}

void LayoutBackgroundView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    const int32_t mode = mWindow.GetUserMode();
    if (mode == Quarn::DataEntryView::kPreviewMode && !graphics.IsPrintEnvironment()) {
        // Beside and below the paper the preview's grey goes on.
        graphics.SetFillColor({LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, 1});
        graphics.FillRect(GetBounds());
        return;
    }
    // Preview gets this far only when drawing to a print environment, where no grey may cover the
    // paper.
    if (mode == Quarn::DataEntryView::kLayoutMode || mode == Quarn::DataEntryView::kPreviewMode ||
        mode == kPrintingMode)
        return;
    graphics.SetFillColor(GetBackdropColor());
    graphics.FillRect(GetBounds());
}

Quarn::CoordRect CalcSortIndicatorRect(const Quarn::CoordRect& header, Quarn::Coord rightInset) {
    const double width = header.width - rightInset;
    // A header 54 wide with an inset of 10 leaves 44, half of which is 22, so no mark is shown.
    // One at x 100, 80 wide and 20 high with the same inset gives {106, 5, 10, 10}.
    if (width / 2 <= 22) return {};
    return {header.x + 6, header.height / 2 - 5, 10, 10};
}

// Repeated calls answer false until LayoutContent resets the flags, so a caller can tell the first
// request from later ones.
bool LayoutBackgroundView::MarkContentForLayout() {
    const bool wasClear = (mContentFlags & kNeedsLayoutFlag) == 0;
    mContentFlags |= kNeedsLayoutFlag;
    return wasClear;
}
