/*
 * Answers the image cache's questions about an object view's box by asking the view, its behaviour
 * and its self and inner block views at the moment of the call; nothing is kept here but pointers.
 * The stretch bands are built in steps: the self block's own insets, raised to cover how far both
 * blocks reach past the view, then widened by the shadow the view reports. The field variant
 * starts from those bands, adds the width of its icon or scroll-bar track, and chooses its stretch
 * mode from the borders, icon, scroll bar and gradient it shows.
 */
#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBlockViewImageCacheEntryDelegate.h"
#include "layout/render/boxes/StyleConverter.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

using Insets = AbstractImageCacheEntryDelegate::StretchInsets;

/// How far the block reaches beyond the view's bounds on each side.
Insets OutsetsOf(CSSBlockView* block, LayoutObjectView& view) {
    // A block that hangs in no view has no coordinates to convert from, so it counts as reaching
    // nowhere and gives four zero insets.
    if (!block || !block->GetParent()) return {};
    const CoordRect bounds = view.GetBounds();
    // The block's frame is in its parent's coordinates, so the conversion starts at the parent and
    // ends in the view's own, where the bounds are.
    const CoordRect reach = block->GetParent()->GetBoundingRectOfRectInTermsOfView(block->GetFrame(), &view);
    // The order is top, right, bottom, left. With bounds from 0 to 100 across and a reach from -3
    // to 104, left gives 3 and right gives 4; a block that stays inside gives a negative
    // difference, which is cut to 0.
    return {std::max(0.0, double(bounds.y - reach.y)), std::max(0.0, double(reach.Right() - bounds.Right())),
            std::max(0.0, double(reach.Bottom() - bounds.Bottom())), std::max(0.0, double(bounds.x - reach.x))};
}

} // namespace

CoordRect LayoutObjectImageCacheEntryDelegate::GetBounds() const {
    return mView->GetBounds();
}

IView* LayoutObjectImageCacheEntryDelegate::GetView() const {
    return mView;
}

IView* LayoutObjectImageCacheEntryDelegate::GetSecondView() const {
    return GetInnerBlockView();
}

const Quarn::IStyle* LayoutObjectImageCacheEntryDelegate::GetStyle() const {
    return mView->GetObjectStyle();
}

Quarn::OVStyle::State LayoutObjectImageCacheEntryDelegate::GetState() const {
    const std::shared_ptr<LayoutObjectBehavior>& behavior = mView->GetBehavior();
    return behavior ? behavior->GetState() : Quarn::OVStyle::kNormal;
}

bool LayoutObjectImageCacheEntryDelegate::SuppressesUniformBorder() const {
    return mView->SuppressesUniformBorder();
}

bool LayoutObjectImageCacheEntryDelegate::UsesUniformBorder() const {
    return mView->UsesUniformBorder();
}

// Kinds other than plain colour and gradient, a picture for instance, are reported as no fill.
int32_t LayoutObjectImageCacheEntryDelegate::GetFillKind(const StyleConverter& converter) const {
    const int32_t kind = converter.GetBackgroundFillKind();
    return kind == StyleConverter::kColorFill || kind == StyleConverter::kGradientFill ? kind
                                                                                         : StyleConverter::kNoFill;
}

IView* LayoutObjectImageCacheEntryDelegate::GetRenderView() const {
    return mView;
}

CSSBlockView* LayoutObjectImageCacheEntryDelegate::GetOuterBlockView() const {
    return mView->GetSelfBlockView();
}

CSSBlockView* LayoutObjectImageCacheEntryDelegate::GetInnerBlockView() const {
    return mView->GetInnerBlockView();
}

// Climbs the parent keys through the layout's object store. It needs an object and a window with a
// layout, else the answer is no; the object itself is not tested, so a button group asks about its
// ancestors.
bool LayoutObjectImageCacheEntryDelegate::IsInButtonGroup() const {
    const DSDocWindow* window = mView->GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!mObject || !layout) return false;
    // The nearest enclosing group that acts as one button owns the object.
    for (const LayoutObject* parent = layout->GetObjectStore().Get(mObject->GetParentKey()); parent;
         parent = layout->GetObjectStore().Get(parent->GetParentKey())) {
        // A group without the flag does not end the climb: an object in a plain group that lies in
        // a button group still answers yes.
        if (parent->GetType() == LayoutObject::kGroupObject && parent->HasFlag(LayoutObject::kButtonGroupFlag))
            return true;
        if (parent->GetParentKey() == LayoutObject::kNoObjectKey) break;
    }
    return false;
}

bool LayoutObjectImageCacheEntryDelegate::IsInHeaderFooterOrNavigationPart() const {
    return mView->IsInHeaderFooterOrNavigationPart();
}

DSDocWindow* LayoutObjectImageCacheEntryDelegate::GetDocWindow() const {
    const std::shared_ptr<LayoutObjectBehavior>& behavior = mView->GetBehavior();
    return behavior ? behavior->GetDocWindow() : mView->GetWindow();
}

bool LayoutObjectImageCacheEntryDelegate::AllowsShadow() const {
    // Goes through the virtual GetOuterBlockView, so a kind that draws its box on another view's
    // block is asked about that block.
    return mView->ShowsShadows(GetOuterBlockView());
}

int32_t LayoutObjectImageCacheEntryDelegate::GetStretchMode(const StyleConverter& converter) const {
    return GetStretchDirection(converter);
}

Insets LayoutObjectImageCacheEntryDelegate::GetStretchInsets() const {
    CSSBlockView* self = GetOuterBlockView();
    // A temporary delegate for the block alone works out the bands its style needs; the steps
    // below can widen them but not narrow them.
    Insets insets = self ? CSSBlockViewImageCacheEntryDelegate(self).GetStretchInsets() : Insets{};
    const Insets outer = OutsetsOf(self, *mView), inner = OutsetsOf(GetInnerBlockView(), *mView);
    // The two reaches add up. With the self block 2 and the inner block 3 beyond the top, the band
    // becomes at least 5; a band that is already 8 stays 8.
    insets.top = std::max(insets.top, outer.top + inner.top);
    insets.right = std::max(insets.right, outer.right + inner.right);
    insets.bottom = std::max(insets.bottom, outer.bottom + inner.bottom);
    insets.left = std::max(insets.left, outer.left + inner.left);
    // What the box casts beyond its block must stay whole too.
    const CoordRect effects = mView->InsetByEffects(mView->GetBounds());
    const CoordRect block = mView->GetBlockRect();
    // Without an outer shadow, and with the block filling the view, both rectangles are equal and
    // the bands are finished. A shadow reaching 6 to the right pulls the effects' right edge in by
    // 6, and the right band grows by that 6.
    if (effects == block) return insets;
    insets.top += std::fabs(double(effects.y - block.y));
    insets.right += std::fabs(double(effects.Right() - block.Right()));
    insets.bottom += std::fabs(double(effects.Bottom() - block.Bottom()));
    insets.left += std::fabs(double(effects.x - block.x));
    return insets;
}

FieldImageCacheEntryDelegate::FieldImageCacheEntryDelegate(Quarn::LayoutObject* object, FieldTextView* view)
    : LayoutObjectImageCacheEntryDelegate(object, view), mField(view) {}

int32_t FieldImageCacheEntryDelegate::GetStretchMode(const StyleConverter& converter) const {
    const std::shared_ptr<LayoutObjectBehavior>& behavior = mField->GetBehavior();
    // Active borders come before the other cases, so such a field keeps its picture at the size it
    // was made, whatever its gradient or icon.
    if (behavior && behavior->DrawsActiveBorders(false)) return 3;
    const int32_t kind = converter.GetGradientDirectionKind();
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetObject());
    const bool iconOrScrollBar =
        mField->HasIcon() || (field && (field->GetFieldFlags() & FieldTextView::kVerticalScrollBarFieldFlag));
    // An icon or scroll bar leaves one axis to stretch along (mode 2), and a vertical gradient
    // takes that one away as well (mode 3).
    if (iconOrScrollBar) return kind == StyleConverter::kVerticalGradient ? 3 : 2;
    // The gradient kind itself is returned as the mode, so changing the values of those constants
    // changes how fields stretch.
    return kind == StyleConverter::kVerticalGradient || kind == StyleConverter::kHorizontalGradient ? kind : 0;
}

Insets FieldImageCacheEntryDelegate::GetStretchInsets() const {
    Insets insets = LayoutObjectImageCacheEntryDelegate::GetStretchInsets();
    const IView* band = mField->GetIconBlockView();
    // The track is asked for only when there is no icon block, so a field with both widens its
    // band for the icon alone.
    if (!band) band = mField->GetScrollBarTrackBlockView();
    if (!band || !band->GetParent()) return insets;
    // The band keeps the icon (or track) on the side where it sits.
    const CoordRect frame =
        band->GetParent()->GetBoundingRectOfRectInTermsOfView(band->GetFrame(), mField);
    const CoordRect bounds = mField->GetBounds();
    // Rounded up so that a fractional width still keeps the whole band: 15.2 adds 16.
    const double width = std::ceil(double(frame.width));
    // The band's middle decides the side. In bounds from 0 to 100, an icon from 80 to 100 has its
    // middle at 90, past 50, so the right inset grows by 20.
    if (frame.x + frame.width / 2 < bounds.x + bounds.width / 2)
        insets.left += width;
    else
        insets.right += width;
    return insets;
}
