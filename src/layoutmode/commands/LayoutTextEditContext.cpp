/*
 * Fits the frame of a text object, or of a one-line field, to its text. A text is measured upright
 * with its resolved style, grown, turned back, anchored to the edges it had at set-up and moved
 * onto the layout where that is asked or the text is turned. ComputeTextBounds works this out
 * without touching the object; ApplyBounds stores the result and then refits the groups around it.
 * FitFrameToTextStyle is the entry after a style change and expects the new style to be on the
 * object already. The context holds references, so the layout and the object must outlive it.
 */
#include "layoutmode/commands/LayoutTextEditContext.h"

#include "layout/render/BoxRendererCache.h"
#include "layout/render/ObjectTextStyle.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyleConverter.h"
#include "platkit/XText.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::OVStyle;

// A negative layout height counts as 0, because std::clamp needs a lower bound that is not above
// its upper one.
bool ClampPointToLayout(Coord layoutHeight, CoordPoint& point) {
    const CoordPoint was = point;
    point.x = std::clamp<double>(point.x, 0, LayoutTextEditContext::kLayoutExtent);
    point.y = std::clamp<double>(point.y, 0, std::max<double>(0, layoutHeight));
    return !(point == was);
}

// The angle is rounded to whole quarter turns and brought into 0..3. The added 4 is needed because
// % keeps the sign: -90 gives -1, then 3, hence 270 degrees.
CoordRect RotatedBoundsOf(const CoordRect& rect, double degrees) {
    const long quarters = ((std::lround(degrees / 90) % 4) + 4) % 4;
    return rect.GetRotatedBounds(double(quarters) * 90);
}

// Growing changes the size, so a turn about the new centre shifts the edges; this puts back the
// edges where the lines start. At 900 the lines stack from the left edge and a left-justified line
// starts at the bottom, so those two edges hold.
CoordRect AnchorTurnedText(const CoordRect& rect, const CoordRect& initial, int32_t rotation, int32_t justification) {
    CoordRect out = rect;
    const auto left = [&] { out.x = initial.x; };
    const auto right = [&] { out.x = initial.Right() - out.width; };
    const auto top = [&] { out.y = initial.y; };
    const auto bottom = [&] { out.y = initial.Bottom() - out.height; };
    // Shares the growth between both sides: an initial y of 100 and height of 40 with a new height
    // of 60 gives y 90.
    const auto middle = [&] { out.y = double(initial.y) + (double(initial.height) - double(out.height)) / 2; };
    constexpr int32_t kCentred = OVStyle::kAlignCenter, kRight = OVStyle::kAlignRight;
    switch (rotation) {
    case 900:
        left();
        justification == kRight ? top() : justification == kCentred ? middle() : bottom();
        break;
    case 1800:
        bottom();
        if (justification == kRight)
            left();
        else if (justification != kCentred)
            right();
        break;
    case 2700:
        right();
        justification == kRight ? bottom() : justification == kCentred ? middle() : top();
        break;
    default:
        break;
    }
    return out;
}

// With a layout height of 500, a rectangle at y 480 and 60 high ends at 540 and moves up to 440.
// One 600 high at y 0 would first go to -100; the second clamp brings its top back to 0, so it
// sticks out below.
CoordRect KeepRectInLayout(const CoordRect& rect, Coord layoutHeight) {
    CoordRect out = rect;
    CoordPoint corner{out.Right(), out.Bottom()};
    const CoordPoint before = corner;
    if (ClampPointToLayout(layoutHeight, corner)) {
        out.x += corner.x - before.x;
        out.y += corner.y - before.y;
    }
    CoordPoint origin = out.Origin();
    if (ClampPointToLayout(layoutHeight, origin)) {
        out.x = origin.x;
        out.y = origin.y;
    }
    return out;
}

namespace {

bool FlowsText(const Quarn::LayoutObject& object) {
    return object.GetType() == Quarn::LayoutObject::kTextObject;
}

// Whole points: the left and top edges go down, the right and bottom ones up.
CoordRect ExpandedToIntegers(const CoordRect& rect) {
    // The size comes from the rounded edges, not from rounding the size itself: x 10.4 and width
    // 20.2 end at 30.6, which gives 10 and 21, so nothing of the text is cut off.
    const double l = std::floor(double(rect.x)), t = std::floor(double(rect.y));
    return {l, t, std::ceil(double(rect.Right())) - l, std::ceil(double(rect.Bottom())) - t};
}

// A group's bounds are those of its members, so every group around the
// object follows it, the nearest first.
void FitGroupsAround(Quarn::OVLayout& layout, const Quarn::LayoutObject& object) {
    // The walk ends at the first container that is not a group, since its bounds don't derive from
    // its members. The nearest group has to be refitted first, as the next one out reads its
    // bounds.
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    for (Quarn::LayoutObject* group : store.GetAncestors(object)) {
        if (group->GetType() != Quarn::LayoutObject::kGroupObject) break;
        const std::vector<Quarn::LayoutObject*> members = store.GetChildren(group->GetKey());
        if (members.empty()) continue;
        if (auto* fitted = dynamic_cast<Quarn::GroupLayoutObject*>(group))
            (void)fitted->UpdateBoundsBasedOnChildren(store);
    }
}

// Baseline to baseline of the object's text as it is drawn.
double LineHeightOf(BoxRendererCache& styles, Quarn::OVLayout& layout, const Quarn::LayoutObject& object) {
    // No characters are set: the default line height follows from the resolved style alone.
    XText text;
    ObjectTextStyle::Resolve(object, styles.GetObjectStyle(layout, object), OVStyle::kNormal).ApplyTo(text);
    return double(text.GetDefaultLineHeight());
}

} // namespace

// The bounds are captured here and serve as both the starting frame and the anchor, so create the
// context before changing the object's bounds.
LayoutTextEditContext::LayoutTextEditContext(Quarn::OVLayout& layout, Quarn::LayoutObject& object,
                                             Quarn::OVStyle::State state)
    : mLayout(layout), mObject(object), mState(state), mInitialBounds(object.GetBounds()) {}

bool LayoutTextEditContext::ComputeTextBounds(CoordRect& bounds, bool growFrame, bool,
                                              bool keepInLayout) const {
    // Set before the early return, so that a caller getting false still holds the object's own
    // bounds.
    bounds = mObject.GetBounds();
    if (!FlowsText(mObject) || mObject.GetText().empty()) return false;
    const int32_t rotation = mObject.GetRotation();
    const bool turned = rotation == 900 || rotation == 1800 || rotation == 2700;
    // The text is laid out upright, in the frame the turn came from.
    const CoordRect upright = turned ? RotatedBoundsOf(mInitialBounds, -mObject.GetRotationDegrees()) : mInitialBounds;

    BoxRendererCache styles;
    const Quarn::IStyle* style = styles.GetObjectStyle(mLayout, mObject);
    const ObjectTextStyle look = ObjectTextStyle::Resolve(mObject, style, mState);
    // Borders and padding stay around what the text needs.
    const CoordRect content = Quarn::BaseStyleConverter(upright, style, OVStyle::kSelf, mState)
                                  .GetBackgroundBox(OVStyle::kContentBox);
    // What lies between frame and content box is added back at the end: a frame 100 wide with a
    // content box of 92 keeps 8 around the text.
    const double aroundWidth = std::max(0.0, double(upright.width) - double(content.width));
    const double aroundHeight = std::max(0.0, double(upright.height) - double(content.height));

    XText text;
    look.ApplyTo(text);
    ApplyObjectParagraphs(mObject.GetParagraphStyle(), text);
    text.SetCharacters(mObject.GetText());
    // Starting from the content width is what keeps the frame from getting narrower.
    double width = content.width;
    if (growFrame) {
        // The frame widens into the free room beside it, as far as the
        // next object across or the layout's end; beyond that the text
        // wraps and the frame grows down.
        const double room = std::max<double>(content.width, FreeRoomRight(upright) - double(upright.x) - aroundWidth);
        text.SetDestRect({0, 0, std::max(1.0, room), content.height});
        width = std::max(width, std::ceil(double(text.GetTextWidth())));
    }
    // The final width must be set before the height is read, because the wrapping, and so the
    // number of lines, depends on it.
    text.SetDestRect({0, 0, width, content.height});
    // The frame takes the height of the lines, and never gets lower than it
    // was drawn: the room around a line or a centred text is the designer's.
    const double height = std::max(std::ceil(double(text.GetTextHeight())), double(content.height));
    CoordRect result{upright.x, upright.y, width + aroundWidth, height + aroundHeight};

    if (keepInLayout || turned) {
        // The style counts alignments from 0, AnchorTurnedText from 1: a centred 1 becomes 2.
        const int32_t justification = look.alignment + 1;
        if (turned)
            result = AnchorTurnedText(RotatedBoundsOf(result, mObject.GetRotationDegrees()), mInitialBounds, rotation,
                                      justification);
        result = KeepRectInLayout(result, mLayout.GetLayoutHeight());
    }
    // Rounding comes last, as turning and anchoring can bring in half points.
    bounds = ExpandedToIntegers(result);
    return true;
}

// Containers around the object are skipped, as they enclose the frame rather than stand beside it.
// Objects that only touch its top or bottom line, or already overlap it from the left, set no
// limit. For a frame ending at 200, neighbours at 260 and 300 give 260. Turned objects get the
// full extent.
double LayoutTextEditContext::FreeRoomRight(const CoordRect& frame) const {
    double right = kLayoutExtent;
    if (mObject.GetRotation() != 0) return right;
    const Quarn::LayoutObjectStore& store = mLayout.GetObjectStore();
    const std::vector<Quarn::LayoutObject*> around = store.GetAncestors(mObject);
    for (const auto& other : store) {
        if (other.get() == &mObject || std::ranges::find(around, other.get()) != around.end()) continue;
        const CoordRect bounds = other->GetBounds();
        const bool beside = bounds.y < frame.Bottom() && frame.y < bounds.Bottom();
        if (beside && bounds.x >= frame.Right()) right = std::min(right, double(bounds.x));
    }
    return right;
}

// The object's bounds are stored before the groups are refitted, since those read them from their
// members.
bool LayoutTextEditContext::ApplyBounds(bool growFrame, bool useVerticalAlignment, bool keepInLayout, bool) {
    CoordRect bounds;
    if (!ComputeTextBounds(bounds, growFrame, useVerticalAlignment, keepInLayout)) return false;
    mObject.SetBounds(bounds);
    FitGroupsAround(mLayout, mObject);
    return true;
}

bool FitFrameToTextStyle(Quarn::OVLayout& layout, Quarn::LayoutObject& object, const OVStyle& previous) {
    const CoordRect had = object.GetBounds();
    if (object.GetType() == Quarn::LayoutObject::kTextObject) {
        LayoutTextEditContext context(layout, object, OVStyle::kNormal);
        return context.ApplyBounds(true, true, false, false) && !(object.GetBounds() == had);
    }
    if (object.GetType() != Quarn::LayoutObject::kFieldObject) return false;
    // One reading of the theme serves both sizes: the object's own values
    // are taken afresh each time.
    BoxRendererCache styles;
    const double now = LineHeightOf(styles, layout, object);
    // The previous style is put on the object just long enough to measure its line height; the
    // current one must be back before any return.
    OVStyle current = object.GetOwnStyle();
    object.EditOwnStyle() = previous;
    const double before = LineHeightOf(styles, layout, object);
    object.EditOwnStyle() = std::move(current);
    // At least 1, as it divides the extent below.
    const int32_t repetitions = std::max(1, std::abs(int32_t(object.GetRepetitionsShown())));
    const bool across = object.GetRotation() == 900 || object.GetRotation() == 2700;
    CoordRect bounds = had;
    // A reference into `bounds`, so the change made through it shows in the comparison with `had`.
    Coord& extent = across ? bounds.width : bounds.height;
    // A field of several lines keeps its size: it shows fewer or more of them.
    if (now == before || double(extent) / repetitions >= 2 * before) return false;
    // Three repetitions in a field 60 high, with the line height going from 14 to 18: 60 + 4 * 3 =
    // 72.
    extent = std::max(1.0, std::round(double(extent) + (now - before) * repetitions));
    if (bounds == had) return false;
    object.SetBounds(bounds);
    FitGroupsAround(layout, object);
    return true;
}
