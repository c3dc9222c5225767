// The box layout of nested styled blocks: widths, margins, heights, floats and
// blocks out of flow, left to right, after CSS 2.1's visual formatting.

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/IBlockPositionSource.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/ViewCast.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

// The sides are bits so that one call can ask for both. They are not the style's clear numbers: 2,
// 3 and 4 are mapped to left, right and both where floats are cleared.
constexpr int kLeftSide = 1;
constexpr int kRightSide = 2;

bool IsAuto(const BoxLength& length) {
    return length.unit == BoxLength::kAuto;
}

// Direct children that are not styled blocks are left out, so they take no part in the flow. The
// result is a separate list of pointers, in child order.
std::vector<CSSBlockView*> ChildBlocks(IView& view) {
    std::vector<CSSBlockView*> blocks;
    for (IView* child : view.GetChildren())
        if (auto* block = ViewCast<CSSBlockView>(child)) blocks.push_back(block);
    return blocks;
}

} // namespace

// Auto answers the whole reference, so a caller that treats auto differently must test for it
// first. A percentage of 25 against 400 gives 100; an unknown unit gives -1.
Coord CSSBlockView::ResolveLength(const BoxLength& length, Coord reference) {
    switch (length.unit) {
    case BoxLength::kAuto: return reference;
    case BoxLength::kPercent: return length.value * reference / 100;
    case BoxLength::kAbsolute: return length.value;
    default: return -1;
    }
}

// A position source replaces the style box's values as a set, never one by one. Both lists fill
// Positioning by position, so their order must match its fields.
CSSBlockView::Positioning CSSBlockView::ReadPositioningValues(const StyleImagedBox& box) const {
    Positioning p;
    if (const IBlockPositionSource* source = mPositionSource) {
        p = {source->GetPosition(), source->GetFloat(),  source->GetClear(), source->GetBoxSizing(),
             source->GetWidth(),    source->GetHeight(), source->GetLeft(),  source->GetRight(),
             source->GetTop(),      source->GetBottom()};
    } else {
        p = {box.position, box.floatValue, box.clear, box.boxSizing, box.width,
             box.height,   box.left,       box.right, box.top,       box.bottom};
    }
    return p;
}

// An auto margin answers 0 here; the width and height methods hand it its share of the free space
// afterwards, testing the unit again themselves.
Coord CSSBlockView::MarginOf(const BoxLength& margin, Coord reference) const {
    if (!appliesMarginsAndOffsets) return 0;
    if (margin.unit == BoxLength::kPercent) return margin.value * reference / 100;
    return margin.unit == BoxLength::kAbsolute ? margin.value : Coord(0);
}

// With insets of 20, a size of 100 becomes 120 when boxSizing is 0 and stays 100 when it is 1. In
// the second case the insets are the floor, so a size of 10 becomes 20.
Coord CSSBlockView::ToBorderBox(Coord size, bool horizontal, int32_t boxSizing) {
    const Coord insets = horizontal ? GetHorizontalInsets() : GetVerticalInsets();
    return boxSizing == 0 ? size + insets : std::max<double>(insets, size);
}

// The counterpart of ToBorderBox for content sizes: with insets of 20, a size of 100 gives 80 when
// boxSizing is 1 and 100 when it is 0. The result is never negative.
Coord CSSBlockView::ToContentSize(Coord size, bool horizontal, int32_t boxSizing) {
    const Coord insets = horizontal ? GetHorizontalInsets() : GetVerticalInsets();
    return boxSizing == 1 ? std::max<double>(size - insets, 0) : std::max<double>(size, 0);
}

// Without a host the rectangle is empty, so a top-level block then measures itself against a width
// and height of 0.
CoordRect CSSBlockView::HostBlockRect() const {
    return mHost ? mHost->GetBlockRect() : CoordRect{};
}

// A block in flow or floating is contained by its styled parent; one out of flow looks further up
// for the nearest ancestor that is out of flow too. Null means the host's rectangle takes the
// containing block's place, unless `orSelf` asks for the block itself.
CSSBlockView* CSSBlockView::GetContainingBlock(bool orSelf) const {
    auto* parent = ViewCast<CSSBlockView>(GetParent());
    if (parent && outOfFlow) {
        CSSBlockView* ancestor = parent;
        while (ancestor && !ancestor->outOfFlow) ancestor = ViewCast<CSSBlockView>(ancestor->GetParent());
        // Without an ancestor out of flow the styled parent contains it.
        if (ancestor) parent = ancestor;
    }
    if (!parent && orSelf) return const_cast<CSSBlockView*>(this);
    return parent;
}

// This goes negative when borders and padding exceed the block's width, which is why several
// callers clamp it to 0 before using it.
Coord CSSBlockView::GetContentWidth() {
    return mBlockRect.width - GetBorderLeft() - GetBorderRight() - GetPaddingLeft() - GetPaddingRight();
}

Coord CSSBlockView::GetContentHeight() {
    return mBlockRect.height - GetBorderTop() - GetBorderBottom() - GetPaddingTop() - GetPaddingBottom();
}

Coord CSSBlockView::GetContainingBlockWidth() {
    CSSBlockView* containing = GetContainingBlock();
    return containing ? containing->GetContentWidth() : HostBlockRect().width;
}

// Geometry fields are written through here so that geometryChanged is raised by a real difference.
// The flag is only raised, never lowered, at this point.
void CSSBlockView::SetRectCoordinate(Coord& field, Coord value) {
    if (field.Value() == value.Value()) return;
    field = value;
    geometryChanged = true;
}

// E: the width of a block in flow and its horizontal margins.
void CSSBlockView::ComputeWidth() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    // Blocks out of flow solve offsets, margins and width together, so they leave before the flow
    // rules apply.
    if (outOfFlow) return ComputeAbsoluteWidth();
    const Positioning p = ReadPositioningValues(*box);
    CSSBlockView* containing = GetContainingBlock();
    const Coord available = containing ? Coord(std::max<double>(containing->GetContentWidth(), 0)) : HostBlockRect().width;
    const Coord ml = MarginOf(box->marginLeft, available), mr = MarginOf(box->marginRight, available);
    const bool autoWidth = IsAuto(p.width);
    Coord width;
    if (!autoWidth) width = ToBorderBox(ResolveLength(p.width, available), true, p.boxSizing);
    else if (!floating) width = available - ml - mr;
    else width = ToBorderBox(available, true, p.boxSizing);
    // Margins wider than the available space would make an auto width negative. The clamped value
    // is read back because the margins below are balanced against the width really stored.
    SetRectCoordinate(mBlockRect.width, std::max<double>(width, 0));
    width = mBlockRect.width;

    Coord left = ml, right = mr;
    // Auto margins share what a set width leaves over: with 400 available and a width of 300, two
    // auto margins get 50 each, and a single one opposite a margin of 20 gets 80. When nothing is
    // left over they stay 0.
    if (!autoWidth && !floating) {
        const Coord d = available - width;
        const bool leftAuto = IsAuto(box->marginLeft) && appliesMarginsAndOffsets;
        const bool rightAuto = IsAuto(box->marginRight) && appliesMarginsAndOffsets;
        if (leftAuto && rightAuto && d > 0) left = right = std::max<double>(d / 2, 0);
        else if (leftAuto && !rightAuto && d > 0) left = d - right;
        else if (rightAuto && !leftAuto && d > 0) right = d - left;
    }
    // Margins and width must add up to the available width, and the right margin gives way: 400
    // available, a left margin of 10 and a width of 500 leave it at -110. Floats keep their own
    // margins, and an available width of 0 is not balanced against.
    if (available != 0 && !floating && left + width + right != available) right = available - width - left;
    mMargins[0] = left;
    mMargins[2] = right;
}

// F: the widths a block would take without breaking, for shrink-to-fit.
void CSSBlockView::ComputePreferredWidths() {
    // The cached widths hold until something marks them dirty; a block that was never laid out is
    // measured again regardless. The flag drops before the children are visited.
    if (!preferredWidthsDirty && laidOut) return;
    preferredWidthsDirty = false;
    const StyleImagedBox* box = GetStyleBox();
    const Positioning p = box ? ReadPositioningValues(*box) : Positioning{};
    // A fixed positive width settles both results without looking at the children. Insets are
    // taken off here and added again at the end, so both paths store border-box widths.
    if (p.width.unit == BoxLength::kAbsolute && p.width.value > 0) {
        mPreferredWidth = mPreferredMinWidth = ToContentSize(p.width.value, true, p.boxSizing);
    } else {
        // The runs add up the widths of floats standing side by side on the left and on the right,
        // until a block in flow ends them.
        double preferred = 0, minimum = 0, leftRun = 0, rightRun = 0;
        for (CSSBlockView* child : ChildBlocks(*this)) {
            if (child->outOfFlow) continue;
            const StyleImagedBox* childBox = child->GetStyleBox();
            if (!childBox) continue;
            const Positioning cp = child->ReadPositioningValues(*childBox);
            if (child->floating || child->flowPositioned) {
                if (cp.clear & 2) preferred = std::max(preferred, leftRun + rightRun), leftRun = 0;
                if (cp.clear & 3) preferred = std::max(preferred, leftRun + rightRun), rightRun = 0;
            }
            // Percentage and auto margins count as 0, since they depend on the very width being
            // sought.
            const auto absolute = [&](const BoxLength& m) {
                return child->appliesMarginsAndOffsets && m.unit == BoxLength::kAbsolute ? double(m.value) : 0.0;
            };
            const double mL = absolute(childBox->marginLeft), mR = absolute(childBox->marginRight);
            child->ComputePreferredWidths();
            minimum = std::max(minimum, child->mPreferredMinWidth + mL + mR);
            if (child->floating) {
                (cp.floatValue == 1 ? leftRun : rightRun) += child->mPreferredWidth + mL + mR;
                continue;
            }
            double w;
            if (child->flowPositioned) {
                // A positive margin overlaps the floats beside it instead of adding to them:
                // floats of 100, a margin of 30 and a child of 200 need 300, not 330. A negative
                // margin is added and so narrows the sum.
                const double l = mL > 0 ? std::max(leftRun, mL) : leftRun + mL;
                const double r = mR > 0 ? std::max(rightRun, mR) : rightRun + mR;
                w = std::max(child->mPreferredWidth + l + r, leftRun + rightRun);
            } else {
                // A block that is not flowPositioned does not sit beside the floats, so the float
                // run and the block compete for the maximum rather than being added.
                preferred = std::max(preferred, leftRun + rightRun);
                w = child->mPreferredWidth + mL + mR;
            }
            preferred = std::max(preferred, w);
            leftRun = rightRun = 0;
        }
        // Floats after the last block in flow have not been counted yet, and the preferred width
        // may not fall below the minimum.
        preferred = std::max({preferred, leftRun + rightRun, minimum});
        mPreferredWidth = std::max(preferred, 0.0);
        mPreferredMinWidth = std::max(minimum, 0.0);
    }
    mPreferredWidth += GetHorizontalInsets();
    mPreferredMinWidth += GetHorizontalInsets();
}

// Takes and answers content widths. With a minimum of 100 and a preferred width of 280 after
// insets, 200 available gives 200, 50 gives 100 and 500 gives 280.
Coord CSSBlockView::ShrinkToFit(Coord available) {
    ComputePreferredWidths();
    const Coord insets = GetHorizontalInsets();
    return std::min<double>(std::max<double>(mPreferredMinWidth - insets, available), mPreferredWidth - insets);
}

// G: the width of a block out of flow (CSS 2.1 10.3.7).
void CSSBlockView::ComputeAbsoluteWidth() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    const Positioning p = ReadPositioningValues(*box);
    CSSBlockView* containing = GetContainingBlock();
    const Coord W = containing ? containing->GetContentWidth() : HostBlockRect().width;
    const Coord base = containing ? containing->GetBorderLeft() : HostBlockRect().x;
    // With both offsets auto the block keeps its static place: at the
    // containing block's content edge, not an offset past it.
    BoxLength leftLength = p.left, rightLength = p.right;
    if (IsAuto(leftLength) && IsAuto(rightLength)) leftLength = BoxLength::Absolute(0);
    const bool leftAuto = IsAuto(leftLength), rightAuto = IsAuto(rightLength), widthAuto = IsAuto(p.width);
    // Auto values stand in as 0 for now; the case analysis below replaces those that have to be
    // solved for.
    Coord left = leftAuto ? Coord(0) : ResolveLength(leftLength, W);
    const Coord right = rightAuto ? Coord(0) : ResolveLength(rightLength, W);
    Coord width = widthAuto ? Coord(0) : ToContentSize(ResolveLength(p.width, W), true, p.boxSizing);
    Coord ml = MarginOf(box->marginLeft, W), mr = MarginOf(box->marginRight, W);
    const Coord insets = GetHorizontalInsets();
    // With both offsets and the width set, only the margins can absorb the difference: W 400,
    // offsets of 10, a width of 200 and insets of 20 leave 160, or 80 for each of two auto
    // margins.
    if (!leftAuto && !widthAuto && !rightAuto) {
        const Coord free = W - (left + width + right + insets);
        const bool mlAuto = IsAuto(box->marginLeft) && appliesMarginsAndOffsets;
        const bool mrAuto = IsAuto(box->marginRight) && appliesMarginsAndOffsets;
        if (mlAuto && mrAuto) {
            // A block too wide for its place keeps its left edge: the left margin becomes 0 and
            // the right one takes the whole negative rest, where halving would push the block out
            // on both sides.
            if (free >= 0) ml = mr = free / 2;
            else ml = 0, mr = free;
        } else if (mlAuto) {
            ml = free - mr;
        } else if (mrAuto) {
            mr = free - ml;
        }
    } else {
        const Coord free = W - (ml + mr + insets);
        // The right offset is set in this case, because two auto offsets have already turned left
        // into 0. With 400 free, a right offset of 50 and a fitted width of 120, left becomes 230.
        if (leftAuto && widthAuto) {
            width = ShrinkToFit(free - right);
            left = free - (width + right);
        } else if (leftAuto) {
            left = free - (width + right);
        } else if (widthAuto && rightAuto) {
            width = ShrinkToFit(free - left);
        } else if (widthAuto) {
            // Both offsets are set here, so the width fills the span between them. It may come out
            // negative and is clamped when stored.
            width = free - (left + right);
        }
    }
    mMargins[0] = ml;
    mMargins[2] = mr;
    SetRectCoordinate(mBlockRect.x, base + ml + left);
    SetRectCoordinate(mBlockRect.width, std::max<double>(width, 0) + insets);
}

// Splits both vertical margins into a positive and a negative part, which LayoutChildren needs for
// collapsing. Percentages are taken of a width, never of a height.
void CSSBlockView::ResolveVerticalMargins() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    Coord reference;
    const Positioning p = ReadPositioningValues(*box);
    // A flowPositioned block of auto width takes its percentages from the space floats leave at
    // its y, so y and the containing block's floats must be up to date before this call.
    if (flowPositioned && !outOfFlow && IsAuto(p.width) && GetContainingBlock())
        reference = GetContainingBlock()->AvailableWidthAt(mBlockRect.y);
    else
        reference = GetContainingBlock(true)->GetContentWidth();
    mMargins[1] = MarginOf(box->marginTop, reference);
    mMargins[3] = MarginOf(box->marginBottom, reference);
    mTopMarginPositive = std::max<double>(0, mMargins[1]);
    mTopMarginNegative = std::max<double>(0, -mMargins[1]);
    mBottomMarginPositive = std::max<double>(0, mMargins[3]);
    mBottomMarginNegative = std::max<double>(0, -mMargins[3]);
}

// Answers false when a percentage height has nothing definite to refer to; ResolveHeight then
// treats the height as auto.
bool CSSBlockView::PercentageHeightBase(Coord& base) {
    CSSBlockView* containing = GetContainingBlock();
    if (!containing) {
        base = HostBlockRect().height;
        return true;
    }
    const StyleImagedBox* box = containing->GetStyleBox();
    if (!box) return false;
    const Positioning p = containing->ReadPositioningValues(*box);
    const bool topLevel = !containing->GetContainingBlock();
    const bool pinned = containing->outOfFlow && !IsAuto(p.top) && !IsAuto(p.bottom);
    if (p.height.unit == BoxLength::kAbsolute) {
        base = containing->ToContentSize(p.height.value, false, p.boxSizing);
        return true;
    }
    // Percentages are followed upwards: in a host 400 high, a containing block of 50% without
    // insets gives a base of 200. One indefinite height on the way makes the whole chain fail.
    if (p.height.unit == BoxLength::kPercent) {
        Coord outer;
        if (!containing->PercentageHeightBase(outer)) return false;
        base = containing->ToContentSize(p.height.value * outer / 100, false, p.boxSizing);
        return true;
    }
    if (topLevel || pinned) {
        base = containing->GetContentHeight();
        return true;
    }
    return false;
}

// Answers a border-box height, or -1 when the content has to decide. Callers test for a negative
// value, so this must stay distinct from a height of 0.
Coord CSSBlockView::ResolveHeight(const Positioning& p) {
    if (p.height.unit == BoxLength::kAbsolute) return ToBorderBox(p.height.value, false, p.boxSizing);
    if (p.height.unit == BoxLength::kPercent) {
        Coord base;
        if (PercentageHeightBase(base)) return ToBorderBox(p.height.value * base / 100, false, p.boxSizing);
    }
    return -1;
}

// H: the height of a block in flow; `contentHeight` is what its content needs.
void CSSBlockView::ComputeHeight(Coord contentHeight) {
    if (outOfFlow) return ComputeAbsoluteHeight();
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    ResolveVerticalMargins();
    const Coord resolved = ResolveHeight(ReadPositioningValues(*box));
    SetRectCoordinate(mBlockRect.height, std::max<double>(resolved < 0 ? contentHeight : resolved, 0));
}

// I: the height of a block out of flow (CSS 2.1 10.6.4).
void CSSBlockView::ComputeAbsoluteHeight() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    const Positioning p = ReadPositioningValues(*box);
    CSSBlockView* containing = GetContainingBlock();
    const Coord H = containing ? containing->GetContentHeight() : HostBlockRect().height;
    const Coord base = containing ? containing->GetBorderTop() : HostBlockRect().y;
    const Coord insets = GetVerticalInsets();
    // For an auto height this is the content's height, which LayoutBlock has to store in the
    // rectangle just before calling.
    const Coord current = mBlockRect.height - insets;
    BoxLength topLength = p.top, bottomLength = p.bottom;
    if (IsAuto(topLength) && IsAuto(bottomLength)) topLength = BoxLength::Absolute(0);
    const bool topAuto = IsAuto(topLength), bottomAuto = IsAuto(bottomLength);
    const Coord resolved = ResolveHeight(p);
    const bool heightAuto = resolved < 0;
    Coord top = topAuto ? Coord(0) : ResolveLength(topLength, H);
    const Coord bottom = bottomAuto ? Coord(0) : ResolveLength(bottomLength, H);
    Coord height = heightAuto ? current : Coord(std::max<double>(resolved - insets, 0));
    const Coord widthReference = containing ? containing->GetContentWidth() : HostBlockRect().width;
    Coord mt = MarginOf(box->marginTop, widthReference), mb = MarginOf(box->marginBottom, widthReference);
    if (!topAuto && !heightAuto && !bottomAuto) {
        const Coord free = H - (top + height + bottom + insets);
        const bool mtAuto = IsAuto(box->marginTop) && appliesMarginsAndOffsets;
        const bool mbAuto = IsAuto(box->marginBottom) && appliesMarginsAndOffsets;
        // Unlike the horizontal case a negative rest is halved too, so a block that is too high
        // sticks out equally at top and bottom.
        if (mtAuto && mbAuto) mt = mb = free / 2;
        else if (mtAuto) mt = free - mb;
        else if (mbAuto) mb = free - mt;
    } else {
        // With both offsets set and an auto height the block is stretched: H 300, offsets of 20
        // and 30 and insets of 10 give a content height of 240. With bottom auto the content
        // height stays.
        const Coord free = H - (mt + mb + insets);
        if (topAuto) top = free - (height + bottom);
        else if (heightAuto && !bottomAuto) height = std::max<double>(free - (top + bottom), 0);
    }
    mMargins[1] = mt;
    mMargins[3] = mb;
    SetRectCoordinate(mBlockRect.y, base + mt + top);
    SetRectCoordinate(mBlockRect.height, std::max<double>(height, 0) + insets);
}

// J: the layout of one block.
bool CSSBlockView::LayoutBlock(bool force) {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return false;
    // When nothing but blocks out of flow is dirty, their layout alone is enough and this block's
    // own size and flow are kept.
    if (!force && positionedDescendantsDirty && !needsLayout && !flowDirty) {
        LayoutPositionedDescendants(false);
        needsLayout = flowDirty = positionedDescendantsDirty = false;
        laidOut = true;
        return true;
    }
    const Coord oldWidth = mBlockRect.width, oldHeight = mBlockRect.height;
    ComputeWidth();
    // A new width can change every percentage and float position below, so the children are then
    // laid out again even if they look clean.
    force = force || oldWidth.Value() != mBlockRect.width.Value();
    // LayoutChildren records the floats anew; records left from the last pass would narrow the
    // flow a second time.
    mFloats.clear();
    if (!outOfFlow) SetRectCoordinate(mBlockRect.height, 0);
    ResolveVerticalMargins();
    Coord content = LayoutChildren(force);
    const Coord floatBottom = LowestFloatBottom(kLeftSide | kRightSide);
    // Floats reaching below the flow extend the block: a flow height of 60, a float bottom of 90
    // and bottom insets of 5 give 95.
    if (floatBottom > content) content = std::max<double>(floatBottom + GetBorderBottom() + GetPaddingBottom(), 0);
    if (outOfFlow) {
        // ComputeAbsoluteHeight reads the content height back from the rectangle, so this store
        // has to come first.
        SetRectCoordinate(mBlockRect.height, content);
        ComputeAbsoluteHeight();
    } else {
        ComputeHeight(content);
    }
    // This has to follow the height, since bottom offsets and percentage heights are measured
    // against it; a changed height forces the descendants.
    LayoutPositionedDescendants(oldHeight.Value() != mBlockRect.height.Value());
    ApplyFrame();
    laidOut = true;
    needsLayout = flowDirty = positionedDescendantsDirty = false;
    return true;
}

// K: the children in flow, floats and the static places of blocks out of
// flow; answers the content height.
Coord CSSBlockView::LayoutChildren(bool force) {
    const Coord contentTop = GetBorderTop() + GetPaddingTop();
    const Coord contentLeft = GetBorderLeft() + GetPaddingLeft();
    Coord y = contentTop;
    // Adjoining margins collapse to the largest positive less the largest negative one: 20 and 30
    // give 30, and a further -10 brings that to 20. The two maxima are kept apart because a
    // running sum could not be corrected by a later margin.
    Coord pendingPositive = 0, pendingNegative = 0;
    const auto collapsed = [&] { return pendingPositive - pendingNegative; };
    for (CSSBlockView* child : ChildBlocks(*this)) {
        const StyleImagedBox* box = child->GetStyleBox();
        if (!box) continue;
        child->UpdateFromStyle(false);
        const Positioning p = child->ReadPositioningValues(*box);
        if (force) {
            child->flowDirty = true;
            // Percentage padding follows this block's width and is part of the preferred widths,
            // so the cached ones no longer hold.
            if (box->paddingLeft.unit == BoxLength::kPercent || box->paddingRight.unit == BoxLength::kPercent)
                child->preferredWidthsDirty = true;
        } else if (p.height.unit == BoxLength::kPercent) {
            child->flowDirty = true;
        }
        if (child->outOfFlow) {
            CSSBlockView* containing = child->GetContainingBlock();
            // The child is only registered here, once, by ID; its containing block lays it out
            // after its own height is known.
            if (containing) {
                auto& set = containing->mPositionedDescendants;
                if (std::find(set.begin(), set.end(), child->ID()) == set.end()) set.push_back(child->ID());
            }
            if (IsAuto(p.left) && IsAuto(p.right)) child->SetRectCoordinate(child->mBlockRect.x, contentLeft);
            if (IsAuto(p.top) && IsAuto(p.bottom)) {
                child->ResolveVerticalMargins();
                const Coord staticY = y + collapsed() + child->mMargins[1];
                if (staticY.Value() != child->mBlockRect.y.Value()) child->flowDirty = true;
                child->SetRectCoordinate(child->mBlockRect.y, staticY);
            }
            child->ApplyFrame();
            continue;
        }
        if (child->floating) {
            child->ComputeWidth();
            // A float needs its size before it can be placed, as the record holds its outer
            // rectangle with margins.
            if (child->HasAnyDirtyFlag() || !child->laidOut) child->LayoutBlock(false);
            child->ResolveVerticalMargins();
            FloatRecord record;
            record.view = child;
            record.left = p.floatValue == 1;
            record.rect = {0, 0, child->mMargins[0] + child->mBlockRect.width + child->mMargins[2],
                           child->mMargins[1] + child->mBlockRect.height + child->mMargins[3]};
            mFloats.push_back(record);
            PlaceFloats(y + collapsed());
            continue;
        }
        child->ResolveVerticalMargins();
        pendingPositive = std::max(pendingPositive, child->mTopMarginPositive);
        pendingNegative = std::max(pendingNegative, child->mTopMarginNegative);
        Coord top = y + collapsed();
        top += ClearanceFor(*child, top);
        // The position is stored before the child's layout because resolving its vertical margins
        // may look up the float-free width at this y.
        child->SetRectCoordinate(child->mBlockRect.y, top);
        Coord x = contentLeft + child->mMargins[0];
        if (child->HasAnyDirtyFlag() || !child->laidOut) child->LayoutBlock(false);
        else child->ComputeWidth();
        // The layout may just have changed the left margin, so x is worked out again.
        x = contentLeft + child->mMargins[0];
        if (child->flowPositioned) {
            Coord leftLimit = contentLeft, rightLimit = 0, nextBottom = 0;
            FloatLimitsAt(top, child->mBlockRect.height, leftLimit, rightLimit, nextBottom);
            // A block beside floats starts after them with its margin added: a float ending at 100
            // and a margin of 10 put it at 110.
            x = std::max<double>(x, leftLimit + child->mMargins[0]);
        }
        child->SetRectCoordinate(child->mBlockRect.x, x);
        // An empty block lets the margins above and below it run together, so its bottom margin
        // joins the pending ones and y stays where it was.
        if (child->IsSelfCollapsing()) {
            pendingPositive = std::max(pendingPositive, child->mBottomMarginPositive);
            pendingNegative = std::max(pendingNegative, child->mBottomMarginNegative);
        } else {
            y = child->mBlockRect.Bottom();
            pendingPositive = child->mBottomMarginPositive;
            pendingNegative = child->mBottomMarginNegative;
        }
        child->ApplyFrame();
    }
    // y started below the top insets, so this is a border-box height. The last child's bottom
    // margin stays inside it.
    return std::max<double>(y + collapsed() + GetPaddingBottom() + GetBorderBottom(), contentTop);
}

// True for a block with no height, no vertical insets and a height of auto or absolute 0, whose
// children in flow are the same all the way down. Floats and blocks out of flow do not count.
bool CSSBlockView::IsSelfCollapsing() {
    if (mBlockRect.height > 0 || GetVerticalInsets() > 0) return false;
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return false;
    const Positioning p = ReadPositioningValues(*box);
    if (!IsAuto(p.height) && !(p.height.unit == BoxLength::kAbsolute && p.height.value == 0)) return false;
    for (CSSBlockView* child : ChildBlocks(*this))
        if (!child->outOfFlow && !child->floating && !child->IsSelfCollapsing()) return false;
    return true;
}

// L: blocks out of flow placed in this one.
void CSSBlockView::LayoutPositionedDescendants(bool force) {
    // The loop runs over a copy, so it stays valid if laying out a block registers another one in
    // the list.
    for (ViewID id : std::vector<ViewID>(mPositionedDescendants)) {
        auto* block = ViewCast<CSSBlockView>(ViewByIDIfExists(id));
        if (!block) continue;
        const StyleImagedBox* box = block->GetStyleBox();
        if (!box) continue;
        const Positioning p = block->ReadPositioningValues(*box);
        if (force) {
            block->flowDirty = true;
            if (box->paddingLeft.unit == BoxLength::kPercent || box->paddingRight.unit == BoxLength::kPercent)
                block->preferredWidthsDirty = true;
        } else if (IsAuto(p.top) && IsAuto(p.bottom) && block->GetParent() != this) {
            block->flowDirty = true;
        }
        if (block->HasAnyDirtyFlag() || !block->laidOut) block->Relayout();
    }
    // IDs whose view no longer exists are dropped here; the loop above has merely skipped them.
    std::erase_if(mPositionedDescendants, [](ViewID id) { return !ViewByIDIfExists(id); });
}

Coord CSSBlockView::LowestFloatBottom(int sides) const {
    Coord lowest = 0;
    for (const FloatRecord& record : mFloats)
        if (record.placed && (sides & (record.left ? kLeftSide : kRightSide)))
            lowest = std::max<double>(lowest, record.rect.Bottom());
    return lowest;
}

// The free span at y for something `height` high, and the nearest float
// bottom below y that limits it (0 when none does).
void CSSBlockView::FloatLimitsAt(Coord y, Coord height, Coord& left, Coord& right, Coord& nextBottom) const {
    auto* self = const_cast<CSSBlockView*>(this);
    left = self->GetBorderLeft() + self->GetPaddingLeft();
    right = left + std::max<double>(self->GetContentWidth(), 0);
    nextBottom = 0;
    const Coord bottom = y + std::max<double>(height, 0);
    for (const FloatRecord& record : mFloats) {
        if (!record.placed) continue;
        // A float touching the range does not limit it: for y 50 and height 30, one from 20 to 50
        // is ignored, as is one starting at 80, while one starting at 79 counts.
        const bool spans = record.rect.y <= y ? record.rect.Bottom() > y : record.rect.y < bottom;
        if (!spans) continue;
        if (record.left) left = std::max<double>(left, record.rect.Right());
        else right = std::min<double>(right, record.rect.x);
        if (nextBottom == 0 || record.rect.Bottom() < nextBottom) nextBottom = record.rect.Bottom();
    }
}

Coord CSSBlockView::AvailableWidthAt(Coord y) {
    Coord left, right, next;
    FloatLimitsAt(y, 0, left, right, next);
    return std::max<double>(right - left, 0);
}

// M: floats not yet placed, in order.
void CSSBlockView::PlaceFloats(Coord flowY) {
    Coord y = flowY;
    // A float may not start above one placed earlier, so y begins at the lowest top among those.
    for (const FloatRecord& record : mFloats)
        if (record.placed) y = std::max<double>(y, record.rect.y);
    const Coord contentWidth = std::max<double>(GetContentWidth(), 0);
    for (FloatRecord& record : mFloats) {
        if (record.placed) continue;
        CSSBlockView& view = *record.view;
        const StyleImagedBox* box = view.GetStyleBox();
        const int32_t clear = box ? view.ReadPositioningValues(*box).clear : 0;
        // Capping the width at the content width lets a float that is too wide fit once it has
        // passed the others.
        record.rect.width = std::min<double>(record.rect.width, contentWidth);
        if (clear == 2 || clear == 4) y = std::max(y, LowestFloatBottom(kLeftSide));
        if (clear == 3 || clear == 4) y = std::max(y, LowestFloatBottom(kRightSide));
        Coord left, right, next;
        // Moves down from float bottom to float bottom until the width fits. With 300 of content
        // and a left float 200 wide ending at 80, a float 150 wide wanted at 10 lands at 80. A
        // `next` not below y means nothing is left to pass.
        for (;;) {
            FloatLimitsAt(y, record.rect.height, left, right, next);
            if (record.rect.width <= right - left || next <= y) break;
            y = next;
        }
        const Coord x = record.left ? std::max<double>(left, 0) : right - record.rect.width;
        view.SetRectCoordinate(view.mBlockRect.x, x + view.mMargins[0]);
        view.SetRectCoordinate(view.mBlockRect.y, y + view.mMargins[1]);
        record.rect = {x, y, record.rect.width, view.mMargins[1] + view.mBlockRect.height + view.mMargins[3]};
        // From here on the record limits later floats and the flow; until now the float queries
        // passed it over.
        record.placed = true;
        view.ApplyFrame();
    }
}

// N: how far a child in flow moves down past floats.
Coord CSSBlockView::ClearanceFor(CSSBlockView& child, Coord y) {
    const StyleImagedBox* box = child.GetStyleBox();
    if (!box) return 0;
    const Positioning p = child.ReadPositioningValues(*box);
    int sides = 0;
    if (p.clear == 2 || p.clear == 4) sides |= kLeftSide;
    if (p.clear == 3 || p.clear == 4) sides |= kRightSide;
    if (sides) {
        const Coord lowest = LowestFloatBottom(sides);
        return lowest > y ? Coord(lowest - y) : Coord(0);
    }
    if (!child.flowPositioned || mFloats.empty()) return 0;
    Coord at = y;
    for (int guard = 0; guard < int(mFloats.size()) + 1; ++guard) {
        Coord left, right, next;
        // The height is the one the child had before this pass, as its layout runs only after the
        // clearance is known.
        FloatLimitsAt(at, child.mBlockRect.height, left, right, next);
        child.ComputeWidth();
        const Coord needed = child.mMargins[0] + child.mBlockRect.width;
        // An auto width never moves the child down. A set width does as long as left margin and
        // width exceed the free span; the loop bound allows one step per float.
        if (IsAuto(p.width) || needed <= right - left || next <= at) break;
        at = next;
    }
    return at - y;
}

void CSSBlockView::InvalidateLayout(bool propagate, CSSBlockView* stop) {
    CSSBlockView* block = this;
    for (;;) {
        CSSBlockView* containing = block->GetContainingBlock();
        if (!containing) break;
        if (containing == stop) return;
        // A block out of flow marks its container for the positioned pass alone, which lets
        // LayoutBlock take its short way there.
        bool& bit = block->outOfFlow ? containing->positionedDescendantsDirty : containing->flowDirty;
        if (bit) return;
        bit = true;
        if (propagate && containing->flowPositioned) {
            const StyleImagedBox* box = containing->GetStyleBox();
            const Positioning p = box ? containing->ReadPositioningValues(*box) : Positioning{};
            if (!IsAuto(p.width) && !IsAuto(p.height) && p.height.unit != BoxLength::kPercent) return;
        }
        block = containing;
    }
    if (propagate && mHost) mHost->UpdateBlocks(true, false);
}

void CSSBlockView::MarkFlowDirty(CSSBlockView* floatView, bool noPropagation) {
    // A block that was never laid out is picked up by its parent's next layout without a mark.
    if (!laidOut) return;
    const bool wasDirty = flowDirty;
    flowDirty = true;
    if (!wasDirty && !noPropagation) InvalidateLayout(true, nullptr);
    // The records hold plain view pointers, so the given view's record is taken out here.
    if (floatView) std::erase_if(mFloats, [&](const FloatRecord& r) { return r.view == floatView; });
    for (CSSBlockView* child : ChildBlocks(*this)) {
        // With a float given, children out of flow and floating ones are searched as well, since
        // their subtrees may hold records of it.
        if (!floatView && (child->outOfFlow || child->floating)) continue;
        // The nested calls do not propagate upwards, because this call has already dealt with the
        // ancestors.
        if (!child->mFloats.empty() || (child->flowPositioned && !child->floating))
            child->MarkFlowDirty(floatView, true);
    }
}
