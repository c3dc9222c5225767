/*
 * Shows one component of a CSS-styled block as a view, taking style boxes, state and drawing
 * decisions from its host and passing mouse input to a delegate or up to the parent. A layout pass
 * first reads the style (UpdateFromStyle), then settles mBlockRect for the block and its
 * descendants, and lastly turns those rects into view frames in ApplyFrame, which also moves the
 * shadow views. Shadows are rebuilt or refreshed in UpdateShadow, and SetShadowViews handles their
 * ownership and their place in the view tree. Painting sets up a CSSBoxRenderer from the host's
 * answers and may create an inset shadow's views at that point.
 */
#include "layout/render/boxes/CSSBlockView.h"

#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/IBlockPositionSource.h"
#include "layout/render/boxes/IBlockViewDelegate.h"
#include "layout/render/boxes/InnerShadowMaskView.h"
#include "layout/render/boxes/OuterShadowClipView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/ShadowView.h"
#include "viewkit/ViewCast.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>
#include <ostream>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

// The values index the four-element arrays in BorderWidth, so their order must match the order
// used there.
enum Side { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

// The automation view types of option items (check boxes and radio buttons).
constexpr int32_t kCheckBoxItemType = 10;
constexpr int32_t kRadioButtonItemType = 12;

struct ComponentName {
    OVStyle::Component component;
    const char* name;
};
// Names for DebugStr. NameOf searches the table linearly and gives "?" for a component without an
// entry, so a new component needs a row here to be readable in dumps.
constexpr ComponentName kComponentNames[] = {
    {OVStyle::kSelf, "self"},
    {OVStyle::kContents, "contents"},
    {OVStyle::kUnscrollableContents, "unscrollable contents"},
    {OVStyle::kInnerBorder, "inner border"},
    {OVStyle::kTabInnerBorder, "tab inner border"},
    {OVStyle::kPanelInnerBorder, "panel inner border"},
    {OVStyle::kPanel, "panel"},
    {OVStyle::kPortalRow, "portal row"},
    {OVStyle::kAltPortalRow, "alternate portal row"},
    {OVStyle::kBaseline, "baseline"},
    {OVStyle::kRepeatBorder, "repeat border"},
    {OVStyle::kIcon, "icon"},
    {OVStyle::kText, "text"},
    {OVStyle::kScrollbarTrack, "scroll bar track"},
    {OVStyle::kScrollbarThumb, "scroll bar thumb"},
    {Quarn::OVStyle::kTab, "tab"},
    {Quarn::OVStyle::kTabHeader, "tab header"},
};

const char* NameOf(OVStyle::Component component) {
    for (const ComponentName& entry : kComponentNames)
        if (entry.component == component) return entry.name;
    return "?";
}

// A percentage is taken of the basis, so 25 percent of 400 gives 100. Units other than percent and
// absolute, such as auto, count as 0.
Coord Resolve(const BoxLength& length, Coord basis) {
    if (length.unit == BoxLength::kPercent) return length.value * basis / 100;
    return length.unit == BoxLength::kAbsolute ? length.value : Coord(0);
}

// Owner and view share one reference count: dropping ours after handing the
// view over leaves it with those who hold it.
template <typename View> void Forget(View*& view) {
    if (!view) return;
    // Detached while our own reference still holds the view, since the Release that follows may be
    // the last one.
    view->RemoveFromParent();
    view->Release();
    view = nullptr;
}

} // namespace

CSSBlockView::CSSBlockView() = default;

CSSBlockView::~CSSBlockView() {
    // With the host cleared first, SetShadowViews drops the views without calling back into the
    // host for a block that is being destroyed.
    mHost = nullptr;
    SetShadowViews(nullptr, nullptr, false);
    if (mOwnsPositionSource) delete mPositionSource;
}

void CSSBlockView::Init(IBlockHostView* host, Component component, const CoordRect& rect,
                        IBlockViewDelegate* delegate, bool isInteractive) {
    mHasHomogeneousRect = true;
    mHorizontalSymmetry = mVerticalSymmetry = HasStandardShape();
    mHost = host;
    mComponent = component;
    mDelegate = delegate;
    interactive = isInteractive;
    mBlockRect = mFrameRect = rect;
    // mEdges holds top, bottom, left and right twice over: the index modulo 4 fills entries 4 to 7
    // with the same values as 0 to 3. ApplyFrame writes them in the same order.
    const Coord edges[4] = {rect.y, rect.Bottom(), rect.x, rect.Right()};
    for (int i = 0; i < 8; ++i)
        mEdges[i] = edges[i % 4];
    SetFrame(rect, CoordRect::kZero, Coord::kZero);
}

// Replaces the lengths that place this block. A previously owned source is deleted unless the same
// pointer is passed again, in which case just the ownership changes. With owns set, the destructor
// deletes the source.
void CSSBlockView::SetPositionSource(IBlockPositionSource* source, bool owns) {
    if (mOwnsPositionSource && source != mPositionSource) delete mPositionSource;
    mPositionSource = source;
    mOwnsPositionSource = owns;
}

void CSSBlockView::RemoveShadow() {
    SetShadowViews(nullptr, nullptr, false);
}

void CSSBlockView::ClearShadowsRecursively() {
    // Removed before the children are walked, because an inset shadow's views are themselves
    // children of this block and would change the list during the loop.
    RemoveShadow();
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) block->ClearShadowsRecursively();
}

// The child is sized once, here. Later size changes reach the shadow view through
// SetExplicitBounds and ApplyFrame.
void CSSBlockView::AddFillingSubview(IView* child) {
    AddChild(child);
    child->SetFrame(GetBounds());
}

// ---- Style box --------------------------------------------------------------

const StyleImagedBox* CSSBlockView::GetStyleBox(std::optional<State> state) {
    if (!mHost) return nullptr;
    // The rect starts at 0, 0 because a style box is asked for in the block's own coordinates. Its
    // size comes from mFrameRect, so after a size change the box matches once ApplyFrame has
    // stored the new frame.
    const CoordRect rect{0, 0, mFrameRect.width, mFrameRect.height};
    // Without a given state the host's current one is used.
    return mHost->GetStyleBox(rect, mComponent, state ? *state : mHost->GetBlockState());
}

const StyleImagedBox* CSSBlockView::GetStyleBoxForUpdate(std::optional<State> state) {
    if (!mHost) return nullptr;
    const CoordRect rect{0, 0, mFrameRect.width, mFrameRect.height};
    return mHost->GetStyleBoxForUpdate(rect, mComponent, state ? *state : mHost->GetBlockState());
}

const StyleImagedBox* CSSBlockView::GetStyleBox() {
    return GetStyleBox(std::nullopt);
}

// ---- Geometry ---------------------------------------------------------------

Coord CSSBlockView::BorderWidth(int side) {
    const bool hidden[4] = {hideTop, hideRight, hideBottom, hideLeft};
    // A hidden side has no width, even where the host forces an outline below.
    if (hidden[side]) return 0;
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return 0;
    // Measures this side in a given style box, so that the current state and the normal state can
    // be compared by the same rule. Only the right and bottom sides can be replaced by the
    // repetition border.
    const auto widthIn = [this, side](const StyleImagedBox& b) {
        const BoxBorderSet& borders = b.borders;
        const BorderSide* sides[4] = {
            &borders.top, rightIsRepetitionBorder ? &b.repetitionBorder : &borders.right,
            bottomIsRepetitionBorder ? &b.repetitionBorder : &borders.bottom, &borders.left};
        return Coord(borders.UsableWidth(*sides[side]));
    };
    Coord width = widthIn(*box);
    // The host can be used without a check from here on, since GetStyleBox gives null when there
    // is none.
    const bool outlined = (mComponent == OVStyle::kSelf && mHost->ForcesBorderOutline(side == kBottom)) ||
                          (mComponent == OVStyle::kInnerBorder && mHost->ForcesInnerBorderOutline());
    // A forced outline takes up at least one unit: a width of 0 becomes 1, while a width of 3
    // stays 3.
    if (outlined) width = std::max<double>(width, 1);
    // A focus style may thicken a border but never shift the content.
    if (mHost->GetBlockState() == OVStyle::kFocus && mHost->KeepsFocusBorderWidth(mComponent))
        if (const StyleImagedBox* normal = GetStyleBox(OVStyle::kNormal))
            width = std::max<double>(width, widthIn(*normal));
    return width;
}

Coord CSSBlockView::GetBorderTop() {
    return BorderWidth(kTop);
}
Coord CSSBlockView::GetBorderBottom() {
    return BorderWidth(kBottom);
}
Coord CSSBlockView::GetBorderLeft() {
    return BorderWidth(kLeft);
}
Coord CSSBlockView::GetBorderRight() {
    return BorderWidth(kRight);
}

// Percentages of padding, vertical ones too, refer to the containing block's
// width; it is looked up only for them, as it walks up the tree.
Coord CSSBlockView::PaddingOf(const BoxLength& length) {
    // The basis of 0 is not used for an absolute length, and auto resolves to 0 anyway.
    if (length.unit != BoxLength::kPercent) return Resolve(length, 0);
    return Resolve(length, GetContainingBlockWidth());
}
Coord CSSBlockView::GetPaddingTop() {
    // Padding is 0 when the block does not apply it or has no style box. The other three sides
    // follow the same rule.
    const StyleImagedBox* box = appliesPadding ? GetStyleBox() : nullptr;
    return box ? PaddingOf(box->paddingTop) : Coord(0);
}
Coord CSSBlockView::GetPaddingBottom() {
    const StyleImagedBox* box = appliesPadding ? GetStyleBox() : nullptr;
    return box ? PaddingOf(box->paddingBottom) : Coord(0);
}
Coord CSSBlockView::GetPaddingLeft() {
    const StyleImagedBox* box = appliesPadding ? GetStyleBox() : nullptr;
    return box ? PaddingOf(box->paddingLeft) : Coord(0);
}
Coord CSSBlockView::GetPaddingRight() {
    const StyleImagedBox* box = appliesPadding ? GetStyleBox() : nullptr;
    return box ? PaddingOf(box->paddingRight) : Coord(0);
}

Coord CSSBlockView::GetHorizontalInsets() {
    return GetPaddingLeft() + GetPaddingRight() + GetBorderLeft() + GetBorderRight();
}

Coord CSSBlockView::GetVerticalInsets() {
    return GetPaddingBottom() + GetPaddingTop() + GetBorderTop() + GetBorderBottom();
}

// Asks a renderer without graphics for the rect, so nothing is painted. It is configured as for
// painting so that hidden sides and overrides count, which also means that this call can create an
// inset shadow's views (see ConfigureRenderer).
CoordRect CSSBlockView::GetHomogeneousRect() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return {};
    CSSBoxRenderer renderer(nullptr, box);
    ConfigureRenderer(renderer);
    return renderer.GetHomogeneousRect(false);
}

// Gives the block its own coordinate system: the frame keeps its position, takes the rect's size,
// and the bounds start at the rect's origin. A frame of (10, 20, 100, 50) with the rect (-5, -5,
// 110, 60) becomes (10, 20, 110, 60) with its origin at (-5, -5).
void CSSBlockView::SetExplicitBounds(const CoordRect& rect) {
    if (mExplicitBounds && *mExplicitBounds == rect) return;
    mExplicitBounds = rect;
    const CoordRect frame = GetFrame();
    SetFrame({frame.x, frame.y, rect.width, rect.height});
    SetBoundsOrigin(rect.Origin());
    // The filling shadow view follows the size.
    if (mShadowView && mMaskView) mShadowView->SetFrame(GetBounds());
}

// ---- Layout -----------------------------------------------------------------

void CSSBlockView::ReadPositioning(const StyleImagedBox& box) {
    constexpr int32_t kNoFloat = 3;
    const Positioning p = ReadPositioningValues(box);
    // Being out of flow is settled first because it rules out floating: a block with position 3 or
    // 4 does not float, whatever its float value says.
    outOfFlow = p.position == 3 || p.position == 4;
    // A style that says nothing about floating (0) does not float.
    floating = !outOfFlow && p.floatValue != 0 && p.floatValue != kNoFloat;
    // Tells Relayout that the positioning has been read, so that it need not mark the whole
    // subtree again.
    flowPositioned = true;
}

void CSSBlockView::MarkNeedsLayout() {
    // A box laid out again reads its style again: a shadow the style gives
    // is made at the next layout.
    needsStyleUpdate = true;
    needsLayout = true;
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) block->MarkNeedsLayout();
}

// True when the host places this block and the same holds for every block nested directly in
// blocks below it. One block that the host does not place sends the whole tree through the normal
// flow in Relayout. Children that are not CSSBlockViews are passed over.
bool CSSBlockView::IsHostPositioned() {
    if (!mHost || !mHost->PositionsComponent(mComponent)) return false;
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child))
            if (!block->IsHostPositioned()) return false;
    return true;
}

// Tells the hosts the current view frames, the parent's before its children's, without laying
// anything out.
void CSSBlockView::ReportHostRects() {
    if (mHost && mHost->PositionsComponent(mComponent)) mHost->SetComponentRect(GetFrame());
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) block->ReportHostRects();
}

namespace {

/// The block rect's size less its borders and paddings, at their offset.
CoordRect ContentRectOf(CSSBlockView& block) {
    const CoordRect rect = block.GetBlockRect();
    // The result is relative to the block's own corner, so the block rect's position is left out.
    // A block rect of (10, 20, 200, 100) with borders of 1 and paddings of 4 gives (5, 5, 190,
    // 90). Insets larger than the block leave a size of 0 rather than a negative one.
    const Coord left = block.GetBorderLeft() + block.GetPaddingLeft(),
                top = block.GetBorderTop() + block.GetPaddingTop();
    return {left, top, std::max<double>(rect.width - left - block.GetBorderRight() - block.GetPaddingRight(), 0),
            std::max<double>(rect.height - top - block.GetBorderBottom() - block.GetPaddingBottom(), 0)};
}

/// Whether a block up to the top-level one is placed by a position source.
bool LiesInPlacedBlock(const IView* view) {
    // The search starts with the view itself and ends at the first ancestor that is not a
    // CSSBlockView.
    for (auto* block = ViewCast<const CSSBlockView>(view); block;
         block = ViewCast<const CSSBlockView>(block->GetParent()))
        if (block->GetPositionSource()) return true;
    return false;
}

} // namespace

// Computes a rect from optional left, right, width, top, bottom and height lengths inside the
// given rect. Both axes follow the same rule, and percentages refer to the extent of their own
// axis.
CoordRect PlaceBySource(const IBlockPositionSource& source, const CoordRect& within) {
    // One length of a side, or none for auto.
    const auto length = [](const BoxLength& l, Coord reference) -> std::optional<double> {
        if (l.unit == BoxLength::kAbsolute) return double(l.value);
        if (l.unit == BoxLength::kPercent) return double(l.value) * double(reference) / 100;
        return std::nullopt;
    };
    const auto axis = [&](const BoxLength& startL, const BoxLength& endL, const BoxLength& sizeL, Coord origin,
                          Coord extent, Coord& start, Coord& size) {
        // An auto length stays empty rather than 0, because the start position below depends on
        // which lengths were given.
        const std::optional<double> from = length(startL, extent), to = length(endL, extent),
                                    given = length(sizeL, extent);
        // A given size wins; otherwise the box takes what the two offsets leave. In an extent of
        // 400, a left of 10 percent and a right of 20 leave 400 - 40 - 20 = 340. Offsets that
        // overlap give 0.
        size = std::max(given ? *given : double(extent) - from.value_or(0) - to.value_or(0), 0.0);
        // The start offset wins over the end offset, and with neither the box sits at the origin.
        // The size must be known by now: with a right of 20 and a width of 100 in an extent of
        // 400, the box starts at 400 - 20 - 100 = 280.
        start = double(origin) + (from ? *from : to ? double(extent) - *to - double(size) : 0.0);
    };
    CoordRect rect;
    axis(source.GetLeft(), source.GetRight(), source.GetWidth(), within.x, within.width, rect.x, rect.width);
    axis(source.GetTop(), source.GetBottom(), source.GetHeight(), within.y, within.height, rect.y, rect.height);
    return rect;
}

void CSSBlockView::LayoutFromHostRecursive() {
    if (mHost && mHost->PositionsComponent(mComponent)) {
        // Sources of the rect in order of precedence: the one the host assigned, the position
        // source, the host's block rect for a top-level block, and the parent's content box inside
        // a placed block. If none applies, the block keeps the rect it had.
        const CoordRect* assigned = mHost->GetComponentRect(mComponent, mHost->GetBlockState());
        auto* parent = ViewCast<CSSBlockView>(GetParent());
        if (assigned) {
            mBlockRect = *assigned;
        } else if (mPositionSource) {
            // Placed by its lengths in the parent block's content box (the
            // host's block rect at the top).
            mBlockRect = PlaceBySource(*mPositionSource, parent ? ContentRectOf(*parent) : mHost->GetBlockRect());
        } else if (!parent) {
            mBlockRect = mHost->GetBlockRect();
        } else if (LiesInPlacedBlock(parent)) {
            // The boxes inside a placed block fill it.
            mBlockRect = ContentRectOf(*parent);
        }
    }
    // Compared with the frame applied last, so this must run before ApplyFrame stores the new one.
    geometryChanged = !(mBlockRect == mFrameRect);
    // Children come after the block's own rect is final, as they may fill or be placed in its
    // content box.
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) block->LayoutFromHostRecursive();
    needsLayout = flowDirty = positionedDescendantsDirty = false;
    laidOut = true;
}

// Chooses between the two layout paths. When the host places the whole tree, no flow layout runs.
void CSSBlockView::Relayout() {
    if (IsHostPositioned()) return LayoutFromHost();
    // Positioning that was never read needs a style pass, and UpdateFromStyle does nothing unless
    // the blocks are marked first.
    if (!flowPositioned) MarkNeedsLayout();
    // The style comes before the layout because it sets the floating and out-of-flow flags.
    UpdateFromStyle(false);
    LayoutBlock(false);
}

// Tells whether a layout at this rect would have nothing to do. The rect is checked for this block
// alone; for the blocks below, it is enough that they are laid out and have no dirty flag or
// pending style update.
bool CSSBlockView::IsSettledAt(const CoordRect& rect) const {
    if (!(mBlockRect == rect)) return false;
    // The lambda receives itself as an argument because a lambda held in an auto variable cannot
    // name itself in its own body.
    const auto settled = [](const CSSBlockView& block, const auto& self) -> bool {
        if (!block.laidOut || block.HasAnyDirtyFlag() || block.needsStyleUpdate) return false;
        for (IView* child : block.GetChildren())
            if (const auto* inner = ViewCast<const CSSBlockView>(child); inner && !self(*inner, self)) return false;
        return true;
    };
    return settled(*this, settled);
}

// The order matters: the style is read first, then the rects are settled for the whole tree, and
// only then are they turned into frames.
void CSSBlockView::LayoutFromHost() {
    UpdateFromStyle(false);
    LayoutFromHostRecursive();
    ApplyFrame();
}

void CSSBlockView::ApplyFrame() {
    // The block rect lies in its containing block; the frame in the parent,
    // which differs for a block out of flow placed in a farther ancestor.
    // A host gives its rects in the parent's coordinates already.
    CoordRect frame = mBlockRect;
    CSSBlockView* containing = outOfFlow && !(mHost && mHost->PositionsComponent(mComponent))
                                   ? GetContainingBlock()
                                   : nullptr;
    // Subtracts the offset of each view between this block and its containing block. A block rect
    // at (50, 60) under a parent whose frame lies at (10, 15) in the containing block gives a
    // frame at (40, 45).
    if (containing)
        for (IView* view = GetParent(); view && view != containing; view = view->GetParent())
            frame.x -= view->GetFrame().x, frame.y -= view->GetFrame().y;
    // Both the remembered frame and the view's real one are compared, as SetExplicitBounds changes
    // the view's frame without touching mFrameRect.
    if (!(frame == mFrameRect) || !(GetFrame() == frame)) {
        mFrameRect = frame;
        SetFrame(frame);
        NeedsDisplay();
        if (mHost) mHost->SetComponentRect(frame);
    }
    // The edges are taken from the block rect, not from the frame, so they stay in the containing
    // block's coordinates.
    const Coord edges[4] = {mBlockRect.y, mBlockRect.Bottom(), mBlockRect.x, mBlockRect.Right()};
    for (int i = 0; i < 8; ++i)
        mEdges[i] = edges[i % 4];
    if (mMaskView) mMaskView->OnObservedViewGeometryChange(this);
    // Runs after mFrameRect is updated, because the spread is turned into a scale that depends on
    // the frame's size.
    if (const StyleImagedBox* box = mShadowView ? GetStyleBox() : nullptr) {
        SetShadowSpreadAndOffset(box->shadow);
        if (!mMaskView) {
            // The outer shadow (and its clip) cover the box and the shadow's reach,
            // in the block's own coordinates.
            const double extent = ShadowExtent(box->shadow);
            // A frame of (20, 30, 100, 50) with a reach of 8 gives (12, 22, 116, 66). Starting the
            // bounds at (-8, -8) keeps the point 0, 0 on the block's own corner.
            const CoordRect around = GetFrame().Outset(extent, extent);
            for (IView* view : {static_cast<IView*>(mShadowView), static_cast<IView*>(mClipView)}) {
                if (!view) continue;
                view->SetFrame(around);
                view->SetBoundsOrigin({-extent, -extent});
                view->NeedsDisplay();
            }
        } else {
            // An inset shadow is a child of the block and fills its bounds, so it needs no extra
            // reach.
            mShadowView->SetFrame(GetBounds());
        }
    }
    // Children follow once this frame is set, since a descendant out of flow subtracts the frames
    // of its ancestors above.
    for (IView* child : GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) block->ApplyFrame();
}

// ---- Shadows ----------------------------------------------------------------

int CSSBlockView::MaskOutset(const BoxShadow& shadow) {
    // How far the mask of an inset shadow must extend past the block: the larger offset, the
    // blur's padding and one spare unit. Offsets of 3 and -5 contribute 5. Unlike ShadowExtent,
    // this leaves the spread out.
    return Coord(std::max(std::fabs(shadow.offsetX), std::fabs(shadow.offsetY))).AsInt() +
           GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(shadow.blurRadius) + 1;
}

double CSSBlockView::ShadowExtent(const BoxShadow& shadow) {
    // How far an outer shadow can reach on any side. The larger offset is used for all four sides,
    // so offsets of 3 and -5 with a spread of 2 give 5 + 2 + 1 = 8 plus the blur's padding.
    return std::max(std::fabs(shadow.offsetX), std::fabs(shadow.offsetY)) + std::fabs(shadow.spread) +
           GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(shadow.blurRadius) + 1;
}

// Decides from the style and the host alone, whether or not the shadow's views exist yet;
// ConfigureRenderer creates them when this is true and they are absent.
bool CSSBlockView::InnerShadowApplies() {
    if (!mHost || !mHost->ShowsShadows(this)) return false;
    const StyleImagedBox* box = GetStyleBox();
    return box && box->hasShadow && box->shadow.inset && mHost->DrawsComponentBox(mComponent) &&
           mHost->DrawsInnerShadow(mComponent);
}

// Applies a pending style change once and returns true if a shadow was set up or refreshed. False
// covers both an update without a shadow and a call with nothing pending. With shadowOnly, layout
// flags, positioning and child blocks are left alone, which makes it usable while painting.
bool CSSBlockView::UpdateFromStyle(bool shadowOnly) {
    if (!needsStyleUpdate) return false;
    needsStyleUpdate = false;
    if (!shadowOnly) {
        needsLayout = true;
        preferredWidthsDirty = true;
        if (const StyleImagedBox* box = GetStyleBox()) ReadPositioning(*box);
        for (IView* child : GetChildren())
            if (auto* block = ViewCast<CSSBlockView>(child)) block->UpdateFromStyle(false);
    }
    // When the host shows no shadows both boxes stay null, and UpdateShadow is still called so
    // that an outer shadow can be withdrawn.
    const bool shows = mHost && mHost->ShowsShadows(this);
    const StyleImagedBox* own = shows ? GetStyleBox(std::nullopt) : nullptr;
    const StyleImagedBox* shaped = shows ? GetStyleBox() : nullptr;
    if (UpdateShadow(own)) return true;
    // The second box gets its turn only if it is a different object and the first one gave no
    // shadow.
    return shaped != own && UpdateShadow(shaped);
}

bool CSSBlockView::UpdateShadow(const StyleImagedBox* box) {
    // A forced shadow does without the component's box being drawn, but an outer one still needs
    // the host's consent to outer shadows.
    const bool applies = box && box->hasShadow && mHost &&
                         (mHost->ForcesShadow(this) || mHost->DrawsComponentBox(mComponent)) &&
                         (box->shadow.inset || mHost->DrawsOuterShadow(mComponent));
    if (!applies) {
        // An inset shadow's views stay until the next rebuild.
        if (mShadowView && mShadowView->GetParent() != this) SetShadowViews(nullptr, nullptr, false);
        return false;
    }
    // The host is known to exist from here on, as the shadow applies.
    const BoxShadow& shadow = box->shadow;
    // An outer shadow must be cut away under a box that does not cover it.
    const bool opaqueFill = box->backgroundFillKind == StyleConverter::kColorFill &&
                            box->backgroundLayers.backgroundColor.alpha == 1.0f;
    const bool needsClip = !shadow.inset && !opaqueFill;
    // The views are made anew when there are none, when the kind changes between inset and outer,
    // when the need for a clip changes, or when the host demands it. For instance, a background
    // whose alpha drops from 1 to 0.5 under an outer shadow now needs a clip.
    const bool rebuild = !mShadowView || (mMaskView != nullptr) != shadow.inset ||
                         needsClip != (mClipView != nullptr) || mHost->ForcesShadowRebuild();
    if (HasStandardShape()) {
        // Horizontal symmetry means that the left and right corners mirror each other, vertical
        // symmetry the top and bottom ones. Existing masks are told here; a mask made below is
        // created after the values are set.
        mHorizontalSymmetry =
            box->topRightRadius == box->topLeftRadius && box->bottomRightRadius == box->bottomLeftRadius;
        mVerticalSymmetry =
            box->topRightRadius == box->bottomRightRadius && box->topLeftRadius == box->bottomLeftRadius;
        if (mMaskView) {
            mMaskView->SetHasHorizontalSymmetry(mHorizontalSymmetry);
            mMaskView->SetHasVerticalSymmetry(mVerticalSymmetry);
        }
    }
    if (!rebuild) {
        // The views still fit, so it is enough to have the shadow's picture made again.
        mShadowView->InvalidateShadowImage();
    } else if (shadow.inset) {
        // An inset shadow is cast by a mask view instead of the block. The mask comes first
        // because the shadow view is bound to its ID.
        auto* mask = new InnerShadowMaskView;
        mask->Init(this, MaskOutset(shadow));
        auto* view = new ShadowView;
        view->Init(mask->ID(), true);
        SetShadowViews(view, mask, needsClip);
        // SetShadowViews has taken references of its own, so the ones from creation are given up
        // here.
        view->Release();
        mask->Release();
    } else {
        auto* view = new ShadowView;
        // An outer shadow is cast by the block itself, hence the block's own ID.
        view->Init(ID(), true);
        view->SetOpaqueCover(&CSSBlockView::OpaqueCover);
        SetShadowViews(view, nullptr, needsClip);
        view->Release();
    }
    SetShadowSpreadAndOffset(shadow);
    mShadowView->SetBlurRadius(Coord(shadow.blurRadius).AsInt());
    mShadowView->SetShadowColor(shadow.color);
    // Gives new shadow views their frames, which depend on the shadow's reach. It must come after
    // the views are in place and also passes through the child blocks.
    ApplyFrame();
    return true;
}

// Returns a part of the box, in its own coordinates, that is covered by an opaque fill. An empty
// rect means that no such part can be promised, so each doubtful case ends in one.
CoordRect CSSBlockView::OpaqueCover(IView& source, Quarn::CoordSize scaling) {
    auto* block = ViewCast<CSSBlockView>(&source);
    if (!block || !block->mHost || !block->HasStandardShape() || !block->PaintsStyleBox() || block->noDraw ||
        !block->DoesDrawContent() || !block->mHost->DrawsComponentBox(block->mComponent))
        return {};
    const StyleImagedBox* box = block->GetStyleBox();
    if (!box || box->shape == StyleImagedBox::kEllipseShape || box->backgroundFillKind != StyleConverter::kColorFill)
        return {};
    igColor color = box->backgroundLayers.backgroundColor;
    // The host may replace the colour, so the alpha is tested after this call and not on the
    // style's colour.
    block->mHost->GetBackgroundColorOverride(block->mComponent, block->mHost->GetBlockState(), color);
    if (color.alpha < 1) return {};
    // The fill lies inside the borders, and the corners are curved as far in
    // as their radii reach; a device pixel more on every side, as the fill's
    // edges are antialiased and the box's picture may be drawn at another scale.
    const auto v = [](Quarn::Coord c) { return double(c.Value()); };
    // One device pixel in the block's units: 0.5 at a scale of 2. A scale that is not positive
    // falls back to 1.
    const double padX = v(scaling.width) > 0 ? 1 / v(scaling.width) : 1;
    const double padY = v(scaling.height) > 0 ? 1 / v(scaling.height) : 1;
    const BoxBorderSet& borders = box->borders;
    // The largest of the two corner radii and the border counts, not their sum. Radii of 8, a
    // border of 2 and a scale of 2 give 8.5; with the same on the right, a width of 100 leaves 83.
    const double left = std::max({v(box->topLeftRadius.width), v(box->bottomLeftRadius.width),
                                  double(borders.UsableWidth(borders.left))}) + padX;
    const double right = std::max({v(box->topRightRadius.width), v(box->bottomRightRadius.width),
                                   double(borders.UsableWidth(borders.right))}) + padX;
    const double top = std::max({v(box->topLeftRadius.height), v(box->topRightRadius.height),
                                 double(borders.UsableWidth(borders.top))}) + padY;
    const double bottom = std::max({v(box->bottomLeftRadius.height), v(box->bottomRightRadius.height),
                                    double(borders.UsableWidth(borders.bottom))}) + padY;
    const CoordRect& rect = box->rect;
    const double width = v(rect.width) - left - right, height = v(rect.height) - top - bottom;
    // Insets that meet or cross leave nothing covered.
    if (width <= 0 || height <= 0) return {};
    return {v(rect.x) + left, v(rect.y) + top, width, height};
}

// Swaps the shadow views and takes a reference to each new one. The clip is handled together with
// the shadow, so passing the current shadow again leaves the clip as it is, whatever needsClip
// says. Nulls remove the views.
void CSSBlockView::SetShadowViews(ShadowView* shadow, InnerShadowMaskView* mask, bool needsClip) {
    if (shadow != mShadowView) {
        if (mClipView) {
            // The host is told to let go of the placed view before our reference to it is dropped.
            if (mHost) mHost->PlaceShadowView(nullptr, this);
            Forget(mClipView);
        }
        if (mShadowView) {
            if (mHost) mHost->PlaceShadowView(nullptr, this);
            Forget(mShadowView);
        }
        mShadowView = shadow;
        if (shadow) {
            shadow->AddReference();
            if (mask) {
                // An inset shadow is a hidden child of the block; the renderer paints it as its
                // content view, between the steps of the box's own drawing.
                AddFillingSubview(shadow);
                shadow->SetVisible(false);
            } else {
                shadow->SetVisible(true);
                IView* placed = shadow;
                if (needsClip) {
                    // The reference from creation is kept as the block's own, so no AddReference
                    // is needed; Forget releases it.
                    mClipView = new OuterShadowClipView;
                    mClipView->Init(shadow->ID());
                    mClipView->SetBlock(this);
                    mClipView->SetRenderFullSourceViewHierarchy(true);
                    // With a clip, the host places the clip view, which is bound to the shadow's
                    // ID, in the shadow's stead.
                    placed = mClipView;
                }
                if (mHost) mHost->PlaceShadowView(placed, this);
            }
        }
    }
    if (mask != mMaskView) {
        Forget(mMaskView);
        mMaskView = mask;
        if (mask) {
            mask->AddReference();
            AddChild(mask);
            // The mask serves as the shadow's source and is not shown itself.
            mask->SetVisible(false);
        }
    }
}

// Expresses the spread as a scale of the block's size. A spread of 5 on a 100 by 50 frame gives
// 1.1 by 1.2 for an outer shadow and 0.9 by 0.8 for an inset one.
void CSSBlockView::SetShadowSpreadAndOffset(const BoxShadow& shadow) {
    if (!mShadowView) return;
    Quarn::CoordSize scale{1, 1};
    // An empty frame keeps the scale of 1, which avoids a division by zero.
    if (!mFrameRect.IsEmpty()) {
        const double d = 2 * shadow.spread;
        const double sign = shadow.inset ? -1 : 1;
        scale = {1 + sign * d / mFrameRect.width, 1 + sign * d / mFrameRect.height};
    }
    mShadowView->SetAutoUpdateShadowSpreadAndOffset(true, scale, {shadow.offsetX, shadow.offsetY});
}

// ---- Drawing ----------------------------------------------------------------

void CSSBlockView::ConfigureRenderer(CSSBoxRenderer& renderer) {
    if (!mHost) return;
    const State state = mHost->GetBlockState();
    if (mComponent == OVStyle::kSelf) renderer.paintFocusRing = mHost->ShowsFocusRing();
    // The colour is a starting value for the host to overwrite, and it is used only if the host
    // reports an override.
    igColor color = igColor::kBlack;
    if (mHost->GetBackgroundColorOverride(mComponent, state, color)) {
        renderer.useBackgroundColorOverride = true;
        renderer.backgroundColorOverride = color;
    }
    if (mHost->HasBorderColorOverride(mComponent, state)) {
        renderer.useBorderColorOverride = true;
        renderer.borderColorOverride = mHost->GetBorderColorOverride(mComponent, state);
    }
    igColor icon = igColor::kBlack;
    if (mHost->GetIconColorOverride(mComponent, state, icon)) {
        renderer.iconColorOverride = true;
        renderer.iconColor = icon;
    }
    renderer.paintBackground = renderer.paintBorders = mHost->DrawsComponentBox(mComponent);
    renderer.roundCorners = mHost->RoundsCorners();
    renderer.hideTop = hideTop;
    renderer.hideRight = hideRight;
    renderer.hideBottom = hideBottom;
    renderer.hideLeft = hideLeft;
    renderer.rightIsRepetitionBorder = rightIsRepetitionBorder;
    renderer.bottomIsRepetitionBorder = bottomIsRepetitionBorder;
    renderer.cornersToHorizontalSides = !bottomIsRepetitionBorder;
    const bool inner = InnerShadowApplies();
    // The inset shadow's views may not exist yet when the block is painted or measured. The flag
    // has to be set first, because UpdateFromStyle returns at once without it.
    if (inner && !mShadowView) {
        needsStyleUpdate = true;
        UpdateFromStyle(true);
    }
    // Checked again because the update above may not have produced the views, and an outer shadow
    // has no mask.
    if (inner && mShadowView && mMaskView) {
        renderer.contentView = mShadowView;
        renderer.clipStyleBox = mMaskView->GetMaskStyleBox();
        renderer.contextView = this;
    }
    renderer.clipSides = mHost->ClipsBorderSides();
    renderer.classicTheme = mHost->DrawsClassicLook(mComponent);
}

void CSSBlockView::DrawView(IGraphics& graphics, const CoordRect&) {
    graphics.SetAntiAlias(true);
    if (GetStyleBox()) DrawBox(graphics);
}

void CSSBlockView::DrawBox(IGraphics& graphics) {
    const StyleImagedBox* box = GetStyleBox();
    if (!box || !mHost) return;
    // Buttons of a group keep their colours; the object views that know their
    // group come later, until then every box follows the context.
    CSSBoxRenderer renderer(&graphics, box, mHost->UsesUniformBorder(), false,
                            mHost->SuppressesUniformBorder(), false);
    ConfigureRenderer(renderer);
    // The object casts a solid silhouette for its shadow even when its
    // background is clear.
    if (mComponent == OVStyle::kSelf && graphics.IsMonochrome() && mHost->DrawsComponentBox(OVStyle::kSelf)) {
        // Set after ConfigureRenderer so that black replaces any colour the host has chosen.
        renderer.useBackgroundColorOverride = true;
        renderer.backgroundColorOverride = igColor::kBlack;
    }
    renderer.rectOverride.reset();
    renderer.Paint();
}

bool CSSBlockView::DoesDrawContent() {
    return mHost ? mHost->DrawsContent() : IView::DoesDrawContent();
}

Quarn::unistring CSSBlockView::GetImageCacheKey() const {
    IBlockImageCacheSource* source = mHost ? mHost->GetImageCacheSource() : nullptr;
    // The host's cache source knows the key for each component; without one, the base class
    // decides.
    return source ? source->GetImageCacheKey(mComponent) : BaseBackedView::GetImageCacheKey();
}

bool CSSBlockView::CanRenderIntoAncestorNativeView() const {
    IBlockImageCacheSource* source = mHost ? mHost->GetImageCacheSource() : nullptr;
    return source && source->CanRenderIntoAncestorNativeView(mComponent);
}

ImageCacheEntry::Ptr CSSBlockView::CreateImageCacheForView() {
    return BaseBackedView::CreateImageCacheForView();
}

// ---- Mouse ------------------------------------------------------------------

IView* CSSBlockView::HitTest(Quarn::CoordPoint point) {
    IView* hit = BaseBackedView::HitTest(point);
    // Only a delegated block takes clicks itself; its children still may.
    return hit == this && !IsDelegated() ? nullptr : hit;
}

bool CSSBlockView::OnMouseDown(const ViewEvent& event) {
    // A right click goes to the parent even when there is a delegate. The event counts as handled
    // in each case, also when nobody is there to take it.
    if (IsDelegated() && event.button != ViewEvent::kRightButton)
        mDelegate->OnBlockMouseDown(this, event);
    else if (GetParent())
        PassEventToView(GetParent(), event);
    return true;
}

bool CSSBlockView::OnMouseUp(const ViewEvent& event) {
    if (IsDelegated() && event.button != ViewEvent::kRightButton)
        mDelegate->OnBlockMouseUp(this, event);
    else if (GetParent())
        PassEventToView(GetParent(), event);
    return true;
}

bool CSSBlockView::OnMouseDrag(const ViewEvent& event) {
    // Unlike pressing and releasing, a drag goes to the delegate whichever button is held.
    if (IsDelegated())
        mDelegate->OnBlockMouseDrag(this, event);
    else if (GetParent())
        PassEventToView(GetParent(), event);
    return true;
}

bool CSSBlockView::OnMouseEnter(const ViewEvent& event) {
    if (IsDelegated())
        mDelegate->OnBlockMouseEnter(this, event);
    else if (GetParent())
        PassEventToView(GetParent(), event);
    return true;
}

bool CSSBlockView::OnMouseLeave(const ViewEvent& event) {
    if (IsDelegated())
        mDelegate->OnBlockMouseLeave(this, event);
    else if (GetParent())
        PassEventToView(GetParent(), event);
    return true;
}

// There is no event to pass on here, so the call climbs from block to block until one has a
// delegate, and ends at a parent that is not a CSSBlockView.
void CSSBlockView::OnEndMouseTracking() {
    if (IsDelegated())
        mDelegate->OnBlockEndMouseTracking(this);
    else if (auto* parent = ViewCast<CSSBlockView>(GetParent()))
        parent->OnEndMouseTracking();
}

// ---- Accessibility and debugging --------------------------------------------

bool CSSBlockView::IsItem() const {
    // The type is 0 without a delegate, so a true result also proves that there is one. The two
    // title methods below rely on this when they use mDelegate unchecked.
    const int32_t type = Automation_GetViewType();
    return type == kCheckBoxItemType || type == kRadioButtonItemType;
}

int32_t CSSBlockView::Automation_GetViewType() const {
    return mDelegate ? mDelegate->GetAutomationViewType() : 0;
}

bool CSSBlockView::Automation_IsSelected() const {
    return mDelegate && mDelegate->IsSelected();
}

std::string CSSBlockView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return IsItem() ? mDelegate->GetTitle().ToUTF8() : std::string();
}

Quarn::unistring CSSBlockView::Automation_GetAutomationDescriptionAsUTF8String() const {
    return IsItem() ? mDelegate->GetTitle() : Quarn::unistring();
}

void CSSBlockView::DebugStr(std::ostream& out, bool brackets) const {
    if (brackets) out << "[";
    const CoordRect frame = GetFrame();
    out << "CSSBlockView " << ID() << " (" << frame.x << ", " << frame.y << ", " << frame.width << ", "
        << frame.height << ") Component: " << NameOf(mComponent);
    if (mDelegate) out << " Event Delegate: " << static_cast<const void*>(mDelegate);
    // The shadow's frame is printed as stored: for an inset shadow it is relative to this block,
    // as the shadow is its child.
    if (mShadowView) {
        const CoordRect shadowFrame = mShadowView->GetFrame();
        out << " shadow: ShadowView " << mShadowView->ID() << " (" << shadowFrame.x << ", " << shadowFrame.y
            << ", " << shadowFrame.width << ", " << shadowFrame.height << ")";
    }
    if (brackets) out << "]";
}
