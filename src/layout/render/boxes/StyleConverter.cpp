/*
 * Reads a style through the base converter and turns its values into drawing types: box lengths,
 * gradients, shadows and colours. It also sorts backgrounds into fill kinds, gradient directions
 * and display modes. These answers build on one another: the gradient direction first asks for the
 * fill kind, and the fill display mode falls back on the image display mode.
 */
#include "layout/render/boxes/StyleConverter.h"

#include <cmath>

using Quarn::OVStyle;

namespace {

struct DisplayMode {
    int32_t value;
    int32_t mode;
};
// Picture display values and the drawing modes they give; others give 0.
constexpr DisplayMode kImageDisplayModes[] = {{5, 1}, {4, 2}, {3, 3}};
// Fill effects that decide the mode before the picture display value does.
constexpr DisplayMode kFillEffectModes[] = {{1, 4}, {2, 5}, {4, 6}};

// A result of 0 means that the table has no entry, which GetFillDisplayMode relies on to choose
// its fallback.
int32_t Lookup(const DisplayMode (&table)[3], int32_t value) {
    for (const DisplayMode& entry : table)
        if (entry.value == value) return entry.mode;
    return 0;
}

} // namespace

StyleConverter::StyleConverter(const Quarn::CoordRect& rect, const Quarn::IStyle* style,
                               OVStyle::Component component, OVStyle::State state)
    : BaseStyleConverter(rect, style, component, state) {}

StyleConverter::~StyleConverter() = default;

igColor StyleConverter::ToColor(const OVStyle::Color& color) {
    if (color.IsNoColor()) return {0, 0, 0, 0};
    return {color.red, color.green, color.blue, color.alpha};
}

// Auto and percentages stay symbolic, so that the user of the length can resolve them against its
// own basis; other units are converted at once.
BoxLength StyleConverter::GetLength(OVStyle::Property lengthProperty) const {
    const OVStyle::Length length = GetLengthValue(lengthProperty);
    if (length.IsAuto()) return BoxLength::Auto();
    if (length.unit == OVStyle::kUnitPercent) return BoxLength::Percent(length.value);
    return BoxLength::Absolute(Convert(length, lengthProperty));
}

OVStyle::Image StyleConverter::GetImage(OVStyle::Property imageProperty) const {
    return GetImageValue(imageProperty);
}

std::unique_ptr<igGradient> StyleConverter::BuildGradient(const OVStyle::Gradient& gradient,
                                                          OVStyle::Property /*property*/) const {
    auto result = std::make_unique<igGradient>();
    // The style's gradient points are relative to the box, so its origin is added: in a box at x =
    // 50, a start that converts to 10 lands at 60.
    const Quarn::CoordRect& rect = GetRect();
    result->start = {rect.x + Convert(gradient.startX, OVStyle::kWidth),
                     rect.y + Convert(gradient.startY, OVStyle::kHeight)};
    result->end = {rect.x + Convert(gradient.endX, OVStyle::kWidth),
                   rect.y + Convert(gradient.endY, OVStyle::kHeight)};
    result->radial = gradient.type == OVStyle::kRadialGradient;
    for (const OVStyle::GradientStop& stop : gradient.stops)
        result->AddColorStop(ToColor(stop.color), stop.offset);
    return result;
}

std::unique_ptr<igGradient> StyleConverter::GetBackgroundGradient(OVStyle::Property backgroundImageProperty,
                                                                  size_t index) const {
    const std::vector<OVStyle::Image> images = GetImages(backgroundImageProperty);
    // An index past the end gives no gradient, just like an image of another type.
    if (index >= images.size() || images[index].type != OVStyle::kGradientImage) return nullptr;
    return BuildGradient(images[index].gradient, backgroundImageProperty);
}

BoxShadow StyleConverter::ConvertShadow(const OVStyle::Shadow& shadow) const {
    BoxShadow result;
    // A shadow without a colour is black, whereas ToColor alone would make it clear and so
    // invisible.
    result.color = shadow.color.IsNoColor() ? igColor::kBlack : ToColor(shadow.color);
    result.offsetX = Convert(shadow.offsetX, OVStyle::kBoxShadow);
    result.offsetY = Convert(shadow.offsetY, OVStyle::kBoxShadow);
    result.blurRadius = Convert(shadow.blur, OVStyle::kBoxShadow);
    result.spread = Convert(shadow.spread, OVStyle::kBoxShadow);
    result.inset = shadow.inset;
    return result;
}

bool StyleConverter::HasBorderImage() const {
    return GetImageValue(OVStyle::kBorderImageSource).type != OVStyle::kNoImage;
}

// Only the first background image counts, and a border image outranks it: a box with a border
// image over a gradient is a picture fill. The background colour matters only if neither a picture
// nor a gradient comes first.
int32_t StyleConverter::GetBackgroundFillKind() const {
    const std::vector<OVStyle::Image> images = GetImages(OVStyle::kBackgroundImage);
    const int32_t first = images.empty() ? OVStyle::kNoImage : images.front().type;
    if (HasBorderImage() || first == OVStyle::kLibraryPicture) return kPictureFill;
    if (first == OVStyle::kGradientImage) return kGradientFill;
    return GetColor(OVStyle::kBackgroundColor).HasColorFill() ? kColorFill : kNoFill;
}

int32_t StyleConverter::GetGradientDirectionKind() const {
    // Besides sorting out other fills, this ensures that the image list has a first entry to read
    // below.
    if (GetBackgroundFillKind() != kGradientFill) return kNoGradient;
    const OVStyle::Gradient gradient = GetImages(OVStyle::kBackgroundImage).front().gradient;
    if (gradient.type != OVStyle::kLinearGradient) return kOtherGradient;
    // Multiples of 180 are tested before multiples of 90, because they are both. An angle of 180
    // leaves 0 and is vertical; 270 leaves 90 in the first test and 0 in the second, so it is
    // horizontal.
    const double angle = gradient.GetAngle();
    // The remainder keeps the angle's sign: -45 degrees is neither vertical nor horizontal.
    if (std::fabs(std::fmod(angle, 180)) < 1) return kVerticalGradient;
    if (std::fabs(std::fmod(angle, 90)) < 1) return kHorizontalGradient;
    return kOtherGradient;
}

int32_t StyleConverter::GetImageDisplayMode(OVStyle::Property property) const {
    return Lookup(kImageDisplayModes, GetEnumValue(property));
}

int32_t StyleConverter::GetFillDisplayMode(OVStyle::Property property) const {
    // A listed fill effect wins: effect 2 gives mode 5 whatever the property holds. Effect 3 is
    // not listed, so the property decides, and a value of 5 there gives mode 1.
    const int32_t fromEffect = Lookup(kFillEffectModes, GetEnumValue(OVStyle::kFillEffect));
    return fromEffect ? fromEffect : GetImageDisplayMode(property);
}

int32_t StyleConverter::GetBackgroundImageSizing() const {
    // Only the first entry of the size and repeat lists counts, and front() needs the list to have
    // one.
    if (HasBorderImage()) return 3;
    const int32_t keyword = GetBackgroundSizes().front().keyword;
    if (keyword == OVStyle::kSizeCover) return 1;
    if (keyword == OVStyle::kSizeContain) return 2;
    return GetBackgroundRepeats().front().horizontal == OVStyle::kRepeat ? 4 : 0;
}
