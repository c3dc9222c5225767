/*
 * Looks up one style's values for a component and state and turns them into lengths, colours,
 * lists and rectangles. The typed getters go through Find and As, so a value that is unset or held
 * as another type falls back to a default. Percentages resolved against the box rectangle set the
 * flag behind DependsOnRect, which is therefore meaningful after the conversions have run. For a
 * background layer, GetBackgroundBox can give the area, ResolveBackgroundSize the tile's size in
 * it and ResolveBackgroundPosition the tile's offset.
 */
#include "ovengine/OVStyleConverter.h"

namespace Quarn {

namespace {

struct EnumDefault {
    OVStyle::Property property;
    int32_t value;
};
// Enumerated properties whose default is not 0.
constexpr EnumDefault kEnumDefaults[] = {
    {OVStyle::kBorderLeftStyle, OVStyle::kBorderNone},
    {OVStyle::kBorderRightStyle, OVStyle::kBorderNone},
    {OVStyle::kBorderTopStyle, OVStyle::kBorderNone},
    {OVStyle::kBorderBottomStyle, OVStyle::kBorderNone},
    {OVStyle::kPosition, 1},
    {OVStyle::kFloat, 3},
    {OVStyle::kClear, 4},
    {OVStyle::kBoxSizing, 1},
    {OVStyle::kTextAlign, 1},
};

constexpr OVStyle::Property kAutoLengths[] = {OVStyle::kWidth, OVStyle::kHeight, OVStyle::kLeft,
                                              OVStyle::kRight, OVStyle::kTop,    OVStyle::kBottom};
// Percentages of these take the rectangle's height. Properties not listed take its width, and that
// includes the top and bottom paddings, as in CSS.
constexpr OVStyle::Property kVerticalLengths[] = {OVStyle::kHeight, OVStyle::kTop, OVStyle::kBottom};

// Gives null both for a missing value and for one of another type, so callers handle the two
// alike. The result points into the style's own value and is not a copy.
template <typename T> const T* As(const OVStyle::Value* value) {
    return value ? std::get_if<T>(value) : nullptr;
}

template <typename List> bool Contains(const List& list, OVStyle::Property property) {
    for (OVStyle::Property p : list)
        if (p == property) return true;
    return false;
}

// Applies when no width is set, whatever the border style; GetBackgroundBox therefore checks the
// style before it asks for the width.
constexpr double kDefaultBorderWidth = 1;

} // namespace

const OVStyle::Value* BaseStyleConverter::Find(OVStyle::Property property) const {
    return Find(mComponent, property);
}

const OVStyle::Value* BaseStyleConverter::Find(OVStyle::Component component,
                                               OVStyle::Property property) const {
    return mStyle ? mStyle->FindValue(component, mState, property) : nullptr;
}

OVStyle::Length BaseStyleConverter::GetLengthValue(OVStyle::Property property) const {
    if (const auto* length = As<OVStyle::Length>(Find(property))) return *length;
    if (const auto* number = As<double>(Find(property))) return OVStyle::Length::Pixels(*number);
    return Contains(kAutoLengths, property) ? OVStyle::Length::Auto() : OVStyle::Length{};
}

// In a rectangle 200 wide and 80 high, 50% of kLeft gives 100 and 50% of kTop gives 40. Units
// other than percent pass through as their plain number and leave the flag alone.
Coord BaseStyleConverter::Convert(const OVStyle::Length& length, OVStyle::Property property) const {
    if (length.IsAuto()) return 0;
    if (length.unit != OVStyle::kUnitPercent) return length.value;
    MarkDependsOnRect();
    const double basis = Contains(kVerticalLengths, property) ? mRect.height : mRect.width;
    return length.value * basis / 100;
}

// Does not mark the dependence on the rectangle, since the basis may be a picture's size. A caller
// whose basis comes from mRect marks it itself, as GetRadius and ResolveEdges do.
Coord BaseStyleConverter::Convert(const OVStyle::Length& length, Coord basis) const {
    if (length.IsAuto()) return 0;
    return length.unit == OVStyle::kUnitPercent ? length.value * basis / 100 : length.value;
}

int32_t BaseStyleConverter::GetEnumValue(OVStyle::Property property) const {
    return GetEnumValue(mComponent, property);
}

int32_t BaseStyleConverter::GetEnumValue(OVStyle::Component component, OVStyle::Property property) const {
    // A stored value wins even when it is 0; the table serves unset properties and values of
    // another type. An unset kFloat thus gives 3.
    if (const auto* value = As<int32_t>(Find(component, property))) return *value;
    for (const EnumDefault& entry : kEnumDefaults)
        if (entry.property == property) return entry.value;
    return 0;
}

OVStyle::Color BaseStyleConverter::GetColor(OVStyle::Property property) const {
    if (const auto* color = As<OVStyle::Color>(Find(property))) return *color;
    const bool isBorder = property == OVStyle::kBorderLeftColor || property == OVStyle::kBorderRightColor ||
                          property == OVStyle::kBorderTopColor || property == OVStyle::kBorderBottomColor ||
                          property == OVStyle::kIconColor;
    return isBorder ? OVStyle::Color{0, 0, 0, 1} : OVStyle::kNoColor;
}

Coord BaseStyleConverter::GetBorderWidth(OVStyle::Property property) const {
    if (!Find(property)) return kDefaultBorderWidth;
    return Convert(GetLengthValue(property), property);
}

// Takes a pair of radii, one length for both axes, or a bare number. One length of 10% on a 200 by
// 100 box gives 20 by 10, as each axis has its own basis.
CoordSize BaseStyleConverter::GetRadius(OVStyle::Property property) const {
    const OVStyle::Value* value = Find(property);
    if (const auto* radius = As<OVStyle::Radius>(value)) {
        const bool relative = radius->horizontal.unit == OVStyle::kUnitPercent ||
                              radius->vertical.unit == OVStyle::kUnitPercent;
        if (relative) MarkDependsOnRect();
        return {Convert(radius->horizontal, mRect.width), Convert(radius->vertical, mRect.height)};
    }
    if (const auto* length = As<OVStyle::Length>(value)) {
        if (length->unit == OVStyle::kUnitPercent) MarkDependsOnRect();
        return {Convert(*length, mRect.width), Convert(*length, mRect.height)};
    }
    if (const auto* number = As<double>(value)) return {*number, *number};
    return {};
}

OVStyle::Image BaseStyleConverter::GetImageValue(OVStyle::Property property) const {
    const auto* image = As<OVStyle::Image>(Find(property));
    return image ? *image : OVStyle::Image{};
}

OVStyle::Gradient BaseStyleConverter::GetGradient(OVStyle::Component component,
                                                  OVStyle::Property property) const {
    const auto* gradient = As<OVStyle::Gradient>(Find(component, property));
    return gradient ? *gradient : OVStyle::Gradient{};
}

std::vector<OVStyle::Image> BaseStyleConverter::GetImages(OVStyle::Property property) const {
    const auto* images = As<std::vector<OVStyle::Image>>(Find(property));
    return images ? *images : std::vector<OVStyle::Image>{};
}

std::vector<OVStyle::BackgroundSize> BaseStyleConverter::GetBackgroundSizeList() const {
    const auto* sizes = As<std::vector<OVStyle::BackgroundSize>>(Find(OVStyle::kBackgroundSize));
    // An empty list is replaced like an unset one, because ResolveBackgroundSize takes the index
    // modulo the list's size and needs at least one entry.
    return sizes && !sizes->empty() ? *sizes : std::vector<OVStyle::BackgroundSize>(1);
}

std::vector<OVStyle::BackgroundRepeat> BaseStyleConverter::GetBackgroundRepeatList() const {
    const auto* repeats = As<std::vector<OVStyle::BackgroundRepeat>>(Find(OVStyle::kBackgroundRepeat));
    return repeats && !repeats->empty() ? *repeats : std::vector<OVStyle::BackgroundRepeat>(1);
}

std::vector<OVStyle::BackgroundPosition> BaseStyleConverter::GetBackgroundPositionList() const {
    const auto* positions = As<std::vector<OVStyle::BackgroundPosition>>(Find(OVStyle::kBackgroundPosition));
    return positions && !positions->empty() ? *positions : std::vector<OVStyle::BackgroundPosition>(1);
}

std::vector<int32_t> BaseStyleConverter::GetBackgroundBoxList(OVStyle::Property property) const {
    const auto* boxes = As<std::vector<int32_t>>(Find(property));
    if (boxes && !boxes->empty()) return *boxes;
    return {property == OVStyle::kBackgroundOrigin ? OVStyle::kPaddingBox : OVStyle::kBorderBox};
}

std::vector<OVStyle::Shadow> BaseStyleConverter::GetShadows(OVStyle::Component component) const {
    const auto* shadows = As<std::vector<OVStyle::Shadow>>(Find(component, OVStyle::kBoxShadow));
    return shadows ? *shadows : std::vector<OVStyle::Shadow>{};
}

// Right and bottom lengths are measured inwards from the far edges: a right length of 30 on a
// picture 90 wide gives the edge 60. With percentOfBox the far edges are still those of `size`, so
// 10% of a box 200 wide gives 90 - 20 = 70.
std::array<Coord, 4> BaseStyleConverter::ResolveEdges(OVStyle::Property property, CoordSize size,
                                                      bool percentOfBox) const {
    const auto* lengths = As<OVStyle::BoxLengths>(Find(property));
    const OVStyle::BoxLengths box = lengths ? *lengths : OVStyle::BoxLengths{};
    const CoordSize basis = percentOfBox ? mRect.Size() : size;
    if (percentOfBox) {
        for (const OVStyle::Length* l : {&box.left, &box.top, &box.right, &box.bottom})
            if (l->unit == OVStyle::kUnitPercent) MarkDependsOnRect();
    }
    const Coord left = Convert(box.left, basis.width), right = Convert(box.right, basis.width);
    const Coord top = Convert(box.top, basis.height), bottom = Convert(box.bottom, basis.height);
    return {left, top, size.width - right, size.height - bottom};
}

// For a box at x 0 with a solid left border of 2 and a left padding of 10, the padding box starts
// at 2 and the content box at 12.
CoordRect BaseStyleConverter::GetBackgroundBox(int32_t box) const {
    if (box != OVStyle::kPaddingBox && box != OVStyle::kContentBox) return mRect;
    const auto usable = [&](OVStyle::Property style, OVStyle::Property width) -> Coord {
        const int32_t s = GetBorderStyle(style);
        // A border that is none or hidden takes no room, even where a width is set or would
        // default to 1.
        return s == OVStyle::kBorderNone || s == OVStyle::kBorderHidden ? Coord(0) : GetBorderWidth(width);
    };
    double l = usable(OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth);
    double t = usable(OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth);
    double r = usable(OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth);
    double b = usable(OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth);
    if (box == OVStyle::kContentBox) {
        l += Convert(GetLengthValue(OVStyle::kPaddingLeft), OVStyle::kPaddingLeft);
        t += Convert(GetLengthValue(OVStyle::kPaddingTop), OVStyle::kPaddingTop);
        r += Convert(GetLengthValue(OVStyle::kPaddingRight), OVStyle::kPaddingRight);
        b += Convert(GetLengthValue(OVStyle::kPaddingBottom), OVStyle::kPaddingBottom);
    }
    // Insets wider than the box leave a width or height of 0 instead of a negative one.
    return {mRect.x + l, mRect.y + t, std::max(0.0, mRect.width - l - r),
            std::max(0.0, mRect.height - t - b)};
}

CoordSize BaseStyleConverter::ResolveBackgroundSize(size_t index, const CoordRect& area,
                                                    CoordSize natural) const {
    const std::vector<OVStyle::BackgroundSize> sizes = GetBackgroundSizeList();
    const OVStyle::BackgroundSize& size = sizes[index % sizes.size()];
    const bool hasNatural = natural.width > 0 && natural.height > 0;
    if (size.keyword == OVStyle::kSizeCover || size.keyword == OVStyle::kSizeContain) {
        if (!hasNatural) return area.Size();
        // Cover takes the larger scale and contain the smaller, keeping the proportions. A 100 by
        // 50 picture in a 200 by 200 area has scales 2 and 4, giving 400 by 200 for cover and 200
        // by 100 for contain.
        const double sx = area.width / natural.width, sy = area.height / natural.height;
        const double f = size.keyword == OVStyle::kSizeCover ? std::max(sx, sy) : std::min(sx, sy);
        return {natural.width * f, natural.height * f};
    }
    if (size.keyword != OVStyle::kSizeLengths) return hasNatural ? natural : area.Size();
    // -1 stands for auto on an axis, so the tests below can tell it from a real length of 0.
    double w = size.width.IsAuto() ? -1.0 : double(Convert(size.width, area.width));
    double h = size.height.IsAuto() ? -1.0 : double(Convert(size.height, area.height));
    if (w < 0 && h < 0) return hasNatural ? natural : area.Size();
    // At least one axis is known here, and an auto one follows the picture's proportions: a width
    // of 50 for a 100 by 200 picture gives a height of 100. Without a natural size it fills the
    // area.
    if (w < 0) w = hasNatural ? h * natural.width / natural.height : area.width.Value();
    if (h < 0) h = hasNatural ? w * natural.height / natural.width : area.height.Value();
    return {w, h};
}

CoordPoint BaseStyleConverter::ResolveBackgroundPosition(size_t index, const CoordRect& area,
                                                         CoordSize tile) const {
    const std::vector<OVStyle::BackgroundPosition> positions = GetBackgroundPositionList();
    return ResolveBackgroundPosition(positions[index % positions.size()], area, tile);
}

CoordPoint BaseStyleConverter::ResolveBackgroundPosition(const OVStyle::BackgroundPosition& position,
                                                         const CoordRect& area, CoordSize tile) {
    // Room is what the tile leaves free; it is negative for a tile larger than the area, which
    // lets a centred tile overhang both sides.
    const double roomX = area.width - tile.width, roomY = area.height - tile.height;
    if (position.keyword >= 2 && position.keyword <= 10) {
        // Keywords in threes: left, right, centre; each top, centre, bottom.
        static constexpr double kFractionX[] = {0, 1, 0.5};
        // The quotient picks the horizontal place and the remainder the vertical one: keyword 6
        // gives k = 4, so right and vertically centred.
        const int k = position.keyword - 2;
        return {roomX * kFractionX[k / 3], roomY * 0.5 * (k % 3)};
    }
    // A percentage applies to the free room, not the area, so 100% puts the tile against the far
    // edge: a tile of 50 in 200 starts at 150. Other lengths are plain offsets.
    const auto axis = [](const OVStyle::Length& length, double room) {
        if (length.IsAuto()) return 0.0;
        return length.unit == OVStyle::kUnitPercent ? length.value * room / 100 : length.value;
    };
    return {axis(position.x, roomX), axis(position.y, roomY)};
}

} // namespace Quarn
