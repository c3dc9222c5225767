/*
 * Turns the pens, fills, border bits, text formats and conditions of old layout records into style
 * properties of the current model. Results gather in the style the caller passes, and later steps
 * read earlier ones back from it: field borders and rounded corners look at the fill effect, and
 * the corners also at the top border width, so pen and fill must be applied before them. A
 * patterned fill is drawn as a small bitmap and handed to the caller's store, with the solid
 * colour as fallback. Text looks go first into an attribute set and from there into the object's
 * own style.
 */
#include "files/conversion/LayoutStyleConversion.h"

#include "ovengine/LayoutObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace OldLayout {

using Quarn::OVStyle;

namespace {

using Color = OVStyle::Color;

// One row per pattern number, found at pattern - 1, so the order of the rows must not change. Each
// byte is one line of eight pixels, with bit 0 as column 0; a set bit takes the fill's colour and
// a clear one becomes white.
constexpr uint8_t kPatterns[64][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},
    {0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB}, {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x44, 0x00, 0xAA, 0x00, 0x11, 0x00},
    {0x88, 0x00, 0xAA, 0x00, 0x88, 0x00, 0xAA, 0x00}, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}, {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x11},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
    {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77}, {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1},
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, {0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA}, {0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4},
    {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x4E, 0xCF, 0xFC, 0xE4, 0x47, 0x3F, 0xF3, 0x72}, {0x60, 0x06, 0x36, 0xB1, 0x81, 0x18, 0x1B, 0x63},
    {0x20, 0x04, 0x40, 0x02, 0x10, 0x80, 0x08, 0x01}, {0x90, 0x60, 0x06, 0x09, 0x90, 0x60, 0x06, 0x09},
    {0x88, 0x14, 0x22, 0x41, 0x88, 0x00, 0xAA, 0x00}, {0x20, 0x50, 0x88, 0x88, 0x88, 0x88, 0x05, 0x02},
    {0xAA, 0x00, 0x80, 0x00, 0x88, 0x00, 0x80, 0x00}, {0x20, 0x40, 0x80, 0x00, 0x08, 0x04, 0x02, 0x00},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}, {0x00, 0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},
    {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01}, {0xE3, 0x14, 0x08, 0x08, 0x3E, 0x41, 0x80, 0x80},
    {0x81, 0x42, 0x24, 0x18, 0x10, 0x20, 0x40, 0x80}, {0xA0, 0x40, 0x00, 0x00, 0x0A, 0x04, 0x00, 0x00},
    {0xF8, 0xF8, 0xC8, 0x77, 0x8F, 0x8F, 0x8C, 0x77}, {0xF1, 0xF8, 0x6C, 0xC6, 0x8F, 0x1F, 0x36, 0x63},
    {0xBF, 0x00, 0xBF, 0xA1, 0xA1, 0xA1, 0xA1, 0xBF}, {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},
    {0x10, 0x20, 0x40, 0x80, 0xFF, 0xAA, 0x54, 0x08}, {0x00, 0x08, 0x14, 0x2A, 0x55, 0x2A, 0x14, 0x08},
    {0x55, 0x40, 0x40, 0xA0, 0x55, 0x04, 0x04, 0x0A}, {0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01},
};

// The three properties that make up the border of one side, so that loops can treat the four sides
// alike.
struct Side {
    OVStyle::Property style, width, color;
};
// ApplyFieldBorders relies on this order: it takes index 0 as the top and 2 as the bottom, and
// pairs its side bits with these entries by index. Reordering one means reordering the other.
constexpr std::array<Side, 4> kSides = {{
    {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth, OVStyle::kBorderTopColor},
    {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth, OVStyle::kBorderRightColor},
    {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth, OVStyle::kBorderBottomColor},
    {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth, OVStyle::kBorderLeftColor},
}};

OVStyle::Length Points(double value) {
    return {value, OVStyle::kUnitPoints, OVStyle::kLengthSet};
}

// Clamps before scaling, so a value outside 0 to 1 cannot wrap around in the byte: 1.2 gives 255,
// and 0.5 gives 128 because 127.5 is rounded away from zero.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// Compares colours at byte precision, since channels made by dividing by 255 need not match
// exactly as floats: 0.5 and 0.501 both round to 128 and count as equal. Alpha must match exactly,
// and a missing colour equals only another missing colour.
bool SameColor(const Color& a, const Color& b) {
    return a.IsNoColor() == b.IsNoColor() && Channel(a.red) == Channel(b.red) &&
           Channel(a.green) == Channel(b.green) && Channel(a.blue) == Channel(b.blue) && a.alpha == b.alpha;
}

// Null both when the style has no such property and when it holds a value of another type, so
// callers treat the two alike. The result points at the style's own value, not at a copy.
template <typename T> const T* Current(const OVStyle& style, OVStyle::Component component, OVStyle::State state,
                                       OVStyle::Property property) {
    const OVStyle::Value* value = style.Find(component, state, property);
    return value ? std::get_if<T>(value) : nullptr;
}

/// Sets the value unless the style holds it already.
template <typename T> void SetIfDifferent(OVStyle& style, OVStyle::Component component, OVStyle::State state,
                                          OVStyle::Property property, const T& value) {
    // A property that is absent is written even when the value would be a default, because null
    // counts as different.
    const T* current = Current<T>(style, component, state, property);
    if (!current || !(*current == value)) style.Set(component, state, property, value);
}

// Pattern 1 draws nothing and pattern 2 is a full line; the others become dotted here, whereas
// ApplyPenToBorders makes them dashed.
int32_t BorderStyleOf(const Pen& pen) {
    return pen.pattern == 1 ? OVStyle::kBorderNone : pen.pattern == 2 ? OVStyle::kBorderSolid : OVStyle::kBorderDotted;
}

Color Scaled(Color color, float factor) {
    color.red *= factor;
    color.green *= factor;
    color.blue *= factor;
    return color;
}

// Moves each channel 40 percent of the way to white, so 0.5 becomes 0.7 and 1 stays 1. A missing
// colour is returned untouched, as changing its channels could turn it into a real one.
Color Lightened(Color color) {
    if (color.IsNoColor()) return color;
    color.red += (1 - color.red) * 0.4f;
    color.green += (1 - color.green) * 0.4f;
    color.blue += (1 - color.blue) * 0.4f;
    return color;
}

// Writes all four sides without looking at what the style holds, so values set earlier on this
// component and state are replaced.
void WriteBorders(OVStyle& style, OVStyle::Component component, OVStyle::State state, double width,
                  const Color& color, int32_t borderStyle) {
    for (const Side& side : kSides) {
        style.Set(component, state, side.width, Points(width));
        style.Set(component, state, side.color, color);
        style.Set(component, state, side.style, borderStyle);
    }
}

} // namespace

// The pen's pattern plays no part here; callers show an invisible pen by passing alpha 0 or by
// replacing the colour.
Color ColorOf(const Pen& pen, float alpha) {
    return {pen.red / 255.0f, pen.green / 255.0f, pen.blue / 255.0f, alpha};
}

Color ColorOf(const Fill& fill, float alpha) {
    return {fill.red / 255.0f, fill.green / 255.0f, fill.blue / 255.0f, alpha};
}

// Patterns 1 and 2 leave the line style as the style already has it. Pattern 1 hides the line
// through alpha 0 alone, so its width is still written and still counts.
void ApplyPenToBorders(OVStyle& style, const Pen& pen) {
    const Color color = ColorOf(pen, pen.pattern == 1 ? 0.0f : 1.0f);
    for (const Side& side : kSides) {
        if (pen.pattern != 1 && pen.pattern != 2) style.Set(side.style, OVStyle::kBorderDashed);
        style.Set(side.width, Points(pen.GetWidth()));
        style.Set(side.color, color);
    }
}

void ApplyPenToBottomBorder(OVStyle& style, const Pen& pen, OVStyle::Component component, OVStyle::State state) {
    style.Set(component, state, OVStyle::kBorderBottomStyle, BorderStyleOf(pen));
    style.Set(component, state, OVStyle::kBorderBottomWidth, Points(pen.GetWidth()));
    style.Set(component, state, OVStyle::kBorderBottomColor, ColorOf(pen, pen.pattern == 1 ? 0.0f : 1.0f));
}

// Unlike ApplyPenToBottomBorder, this writes only values that differ, and it keeps the room of an
// invisible line: pattern 1 with width 2 becomes a solid border of 2 points without colour.
void UpdateBottomBorderFromPen(OVStyle& style, const Pen& pen, OVStyle::Component component, OVStyle::State state) {
    int32_t borderStyle = BorderStyleOf(pen);
    Color color = ColorOf(pen, 1.0f);
    const double width = pen.GetWidth();
    if (borderStyle == OVStyle::kBorderNone && width > 0) {
        borderStyle = OVStyle::kBorderSolid;
        color = OVStyle::kNoColor;
    }
    // Comes after the invisible pen case and wins over it and over a visible pattern: a line
    // without width has neither style nor colour.
    if (width == 0) {
        borderStyle = OVStyle::kBorderNone;
        color = OVStyle::kNoColor;
    }
    SetIfDifferent(style, component, state, OVStyle::kBorderBottomWidth, Points(width));
    SetIfDifferent(style, component, state, OVStyle::kBorderBottomColor, color);
    SetIfDifferent(style, component, state, OVStyle::kBorderBottomStyle, borderStyle);
}

void ApplyFillToBackground(OVStyle& style, const Fill& fill, OVStyle::Component component, OVStyle::State state,
                           const PatternStore& store) {
    // The effect is stored even when the fill is pattern 1, which then returns with the background
    // properties as they were.
    style.Set(component, state, OVStyle::kFillEffect, int32_t{fill.effect});
    if (fill.pattern == 1) return;
    // The solid colour is set before the picture is tried, so it remains when there is no store,
    // when the pattern number is out of range or when the store declines the bitmap.
    const Color color = ColorOf(fill, 1.0f);
    style.Set(component, state, OVStyle::kBackgroundColor, color);
    const bool portalRow = component == OVStyle::kPortalRow || component == OVStyle::kAltPortalRow;
    if (fill.pattern != 2) {
        std::vector<uint8_t> bitmap;
        uint64_t key = 0;
        if (store && !MakePatternBitmap(fill.pattern, fill.red, fill.green, fill.blue, bitmap).IsError() &&
            store(bitmap, key)) {
            OVStyle::Image image;
            image.type = OVStyle::kLibraryPicture;
            image.pictureKey = key;
            style.Set(component, state, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{image});
            // The picture replaces the colour, except on portal rows, which keep the solid colour
            // together with the picture. The table background set below takes the solid colour in
            // either case.
            if (!portalRow) style.Set(component, state, OVStyle::kBackgroundColor, OVStyle::kNoColor);
        }
    }
    if (!portalRow) style.Set(component, state, OVStyle::kTableBackgroundColor, color);
}

// Works in steps that build on each other: the background colour feeds the border of an invisible
// field pen and the colours of the effects, and the final width and border style decide whether a
// shadow is drawn. Edit boxes, fields with display type 2, follow rules of their own in several
// steps.
void ApplyPenAndFill(const PenFill& block, OVStyle& style, OVStyle::Component component, OVStyle::State state,
                     const StyledObject& object) {
    const Pen& pen = block.pen;
    const Fill& fill = block.fill;
    const bool editBox = object.IsField() && object.displayType == 2;

    // 1. The background.
    Color background = OVStyle::kNoColor;
    // Without a fill the missing colour is written only when the style lacks it or holds a real
    // colour; tab objects get it written regardless.
    if (fill.pattern == 1) {
        const Color* current = Current<Color>(style, component, state, OVStyle::kBackgroundColor);
        if (!current || !current->IsNoColor() || object.IsTabObject())
            style.Set(component, state, OVStyle::kBackgroundColor, OVStyle::kNoColor);
    } else {
        background = ColorOf(fill, 1.0f);
        const Color* current = Current<Color>(style, component, state, OVStyle::kBackgroundColor);
        if (!current || !SameColor(*current, background))
            style.Set(component, state, OVStyle::kBackgroundColor, background);
    }

    // 2. and 3. The border.
    double width = pen.GetWidth();
    // A visible line around an edit box is always 1 point, so a pen of width 4 becomes 1. Width 0
    // stays 0, which later also means no shadow.
    if (editBox && pen.pattern != 1 && width != 0) width = 1;
    int32_t borderStyle = OVStyle::kBorderDotted;
    if (pen.pattern == 2)
        borderStyle = OVStyle::kBorderSolid;
    else if (pen.pattern == 1)
        borderStyle = object.IsField() && width <= 0 ? OVStyle::kBorderDotted : OVStyle::kBorderNone;
    Color borderColor = ColorOf(pen, 1.0f);
    // A field's invisible pen still takes up its width, so the border becomes solid in the fill's
    // colour and looks like part of the background. A patterned fill has no single colour to
    // match, so the border then has none.
    if (object.IsField() && !editBox && borderStyle == OVStyle::kBorderNone && width > 0) {
        borderStyle = OVStyle::kBorderSolid;
        borderColor = fill.pattern == 1 || fill.pattern == 2 ? background : OVStyle::kNoColor;
    }
    // A portal without a line gets a solid border of 1 point with alpha 0. One whose pen has width
    // but pattern 1 gets a solid border without colour, so its width is kept.
    if (object.IsPortal()) {
        if (width == 0) {
            width = 1;
            borderColor.alpha = 0;
            borderStyle = OVStyle::kBorderSolid;
        } else if (borderStyle == OVStyle::kBorderNone) {
            borderColor = OVStyle::kNoColor;
            if (width > 0) borderStyle = OVStyle::kBorderSolid;
        }
    }

    // 4. The fill effect.
    int32_t effect = fill.effect;
    // An edit box ignores the effect in its fill record: a visible pen gives it effect 4, anything
    // else 0. It therefore never reaches cases 1 and 2 below.
    if (editBox)
        effect = pen.pattern != 1 && width != 0 ? 4 : 0;
    else if (!object.IsField() && fill.pattern == 1)
        effect = 0;
    SetIfDifferent(style, component, state, OVStyle::kFillEffect, effect);

    // 5. The effect's second border and shadow.
    style.Set(component, state, OVStyle::kBoxShadow, std::vector<OVStyle::Shadow>{});
    // The pen's border goes to `a` and the effect's to `b`. Swapping them moves the pen's border
    // to the inner border and the effect's to the component itself.
    OVStyle::Component a = component;
    OVStyle::Component b = OVStyle::kInnerBorder;
    double bWidth = width;
    Color bColor = Lightened(background);
    int32_t bStyle = OVStyle::kBorderNone;
    switch (effect) {
    case 1:
        bStyle = OVStyle::kBorderOutset;
        if (object.IsField() || object.IsPortal()) std::swap(a, b);
        break;
    case 2:
        bStyle = OVStyle::kBorderInset;
        std::swap(a, b);
        // The inset edge is thin whatever the pen: with width 3 the component gets an inset border
        // of 1 point and the inner border gets the pen's 3 points.
        if (width != 0) bWidth = 1;
        break;
    case 4: {
        if (editBox) {
            // A white border keeps a white shadow; another border colour is halved, so 200, 100, 0
            // gives 100, 50, 0.
            const bool white = Channel(borderColor.red) == 255 && Channel(borderColor.green) == 255 &&
                               Channel(borderColor.blue) == 255 && !borderColor.IsNoColor();
            bColor = white ? Color{1, 1, 1, 1} : Scaled(borderColor, 0.5f);
        } else {
            bColor = Scaled(background, 0.5f);
        }
        // The shadow is offset by the border's width but by at least 1 point: width 0.5 gives 1
        // and width 3 gives 3. The right and bottom margins get the same distance.
        const double d = std::max(1.0, width);
        const bool hidden = object.IsField() && (borderStyle == OVStyle::kBorderNone || width == 0);
        if (!hidden) {
            OVStyle::Shadow shadow;
            shadow.type = OVStyle::kShadowOn;
            shadow.color = bColor;
            shadow.offsetX = Points(d);
            shadow.offsetY = Points(d);
            shadow.blur = Points(0);
            shadow.spread = Points(0);
            style.Set(component, state, OVStyle::kBoxShadow, std::vector<OVStyle::Shadow>{shadow});
            style.Set(component, state, OVStyle::kMarginRight, Points(d));
            style.Set(component, state, OVStyle::kMarginBottom, Points(d));
        }
        break;
    }
    default:
        break;
    }

    // 6. Both borders written.
    WriteBorders(style, a, state, width, borderColor, borderStyle);
    // Tab objects get the second border written even when the effect has none, so that the style
    // says so explicitly.
    if (bStyle != OVStyle::kBorderNone || object.IsTabObject()) WriteBorders(style, b, state, bWidth, bColor, bStyle);
}

// Needs the borders and the fill effect already in the style, as it only copies or switches off
// what ApplyPenAndFill wrote.
void ApplyFieldBorders(OVStyle& style, uint8_t borderBits, bool editBox) {
    const int32_t* effect = Current<int32_t>(style, OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFillEffect);
    // For a field, effects 1 and 2 leave the pen's border on the inner border, while 0 and 4 leave
    // it on the field itself; the bits apply to the pen's border.
    const OVStyle::Component component =
        effect && *effect != 0 && *effect != 4 ? OVStyle::kInnerBorder : OVStyle::kSelf;
    // The line between repetitions takes the looks of the top border. This has to happen before
    // the sides are switched off below, or a field without a top border would pass on a style of
    // none.
    if ((borderBits & 0x10) != 0 || editBox) {
        const Side& top = kSides[0];
        const Side& bottom = kSides[2];
        for (const auto& [from, to] : {std::pair{top.style, bottom.style}, std::pair{top.color, bottom.color},
                                       std::pair{top.width, bottom.width}})
            if (const OVStyle::Value* value = style.Find(component, OVStyle::kNormal, from))
                style.Set(OVStyle::kRepeatBorder, OVStyle::kNormal, to, *value);
    }
    if (editBox) return;
    // kSides runs top, right, bottom, left.
    constexpr uint8_t kSideBits[4] = {0x1, 0x8, 0x4, 0x2};
    for (size_t i = 0; i < kSides.size(); ++i)
        if ((borderBits & kSideBits[i]) == 0) style.Set(component, OVStyle::kNormal, kSides[i].style, OVStyle::kBorderNone);
}

// Follows the shorter side and lies between 0.5 and 8 points. A shorter side of 20 gives (20 - 4)
// / 2 = 8, halved to 4; from 36 on the radius stays at 8, which the formula reaches at just that
// size.
double RoundedCornerRadius(double width, double height) {
    const double m = std::min(width, height);
    return (m < 36 ? std::max((m - 4) / 2, 1.0) : 16.0) / 2;
}

void ApplyRoundedCorners(OVStyle& style, double width, double height) {
    const double r = RoundedCornerRadius(width, height);
    const OVStyle::Property corners[] = {OVStyle::kBorderTopLeftRadius, OVStyle::kBorderTopRightRadius,
                                         OVStyle::kBorderBottomRightRadius, OVStyle::kBorderBottomLeftRadius};
    for (const OVStyle::Property corner : corners)
        style.Set(corner, Points(r));
    const int32_t* effect = Current<int32_t>(style, OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFillEffect);
    // Effects 1 and 2 draw a second border inside the first, so its corners need a smaller radius
    // to run parallel: an outer radius of 8 with a top border of 1 gives 7, and never less than 0.
    if (effect && (*effect == 1 || *effect == 2)) {
        double top = 0;
        if (const auto* length = Current<OVStyle::Length>(style, OVStyle::kSelf, OVStyle::kNormal,
                                                          OVStyle::kBorderTopWidth))
            top = length->value;
        const double inner = std::max(0.0, r - top);
        for (const OVStyle::Property corner : corners)
            style.Set(OVStyle::kInnerBorder, OVStyle::kNormal, corner, Points(inner));
    }
}

// Builds an uncompressed BMP file of 8 by 8 pixels in memory. A number outside 1 to 64 returns an
// error and leaves `bitmap` as it was.
Quarn::DBError MakePatternBitmap(int32_t pattern, uint8_t red, uint8_t green, uint8_t blue,
                                 std::vector<uint8_t>& bitmap) {
    if (pattern < 1 || pattern > 64) return Quarn::DBError(14);
    // The pixels take 8 * 8 * 4 = 256 bytes and follow the 54 bytes of headers, which makes 310.
    // Header fields not written below keep the zero from the assign.
    constexpr uint32_t kFileSize = 310, kPixelOffset = 54, kImageSize = 256;
    bitmap.assign(kFileSize, 0);
    const auto put16 = [&](size_t at, uint16_t v) {
        bitmap[at] = uint8_t(v), bitmap[at + 1] = uint8_t(v >> 8);
    };
    // BMP numbers are stored low byte first whatever the machine: 310 is written as 0x36, 0x01, 0,
    // 0.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bitmap[at + i] = uint8_t(v >> (8 * i));
    };
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    put32(2, kFileSize);
    put32(10, kPixelOffset);
    put32(14, 40);
    put32(18, 8);
    // A positive height means that a BMP keeps its lines from the bottom up, so row 0 of the table
    // is the lowest line of the picture.
    put32(22, 8);
    put16(26, 1);
    put16(28, 32);
    put32(34, kImageSize);
    const uint8_t* rows = kPatterns[pattern - 1];
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            uint8_t* pixel = &bitmap[kPixelOffset + (row * 8 + column) * 4];
            const bool set = (rows[row] >> column) & 1;
            // BMP pixels run blue, green, red. Clear bits become opaque white, so the picture
            // covers whatever lies behind it.
            pixel[0] = set ? blue : 255;
            pixel[1] = set ? green : 255;
            pixel[2] = set ? red : 255;
            pixel[3] = 255;
        }
    }
    return {};
}

namespace {

// Ends at the first zero unit, or after N units when the text fills the whole array and has no
// terminator.
template <size_t N> Quarn::unistring TextOfUnits(const std::array<char16_t, N>& units) {
    size_t length = 0;
    while (length < N && units[length] != 0)
        ++length;
    return Quarn::unistring(std::u16string(units.data(), length));
}

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0. The top byte is
// ignored and the colour is opaque.
Color ColorOfWord(uint32_t rgb) {
    return {float(rgb & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb >> 16 & 0xFF) / 255, 1};
}

} // namespace

// Moves the number, date and time formats and the text looks into `attrs`; `style` is touched only
// for a field's baseline. StoreTextAttrs can then carry the enabled text looks from such a set to
// an object.
bool ApplyTextFormat(int32_t objectType, const ObjectFormat& format, Quarn::TLayoutObjectAttrs& attrs,
                     OVStyle& style) {
    Quarn::TLayoutBaseObjectAttrs::NumberFormat number;
    number.formatType = format.number.type;
    number.decimalDigits = static_cast<int16_t>(format.number.c);
    number.options = format.number.d;
    number.currencySymbol = TextOfUnits(format.number.currency);
    number.trueString = TextOfUnits(format.number.trueText);
    number.falseString = TextOfUnits(format.number.falseText);
    attrs.SetNumberFormat(number);
    attrs.SetDateFormat({format.date.type, 0});
    attrs.SetTimeFormat({format.time.type, format.time.options});

    Quarn::CharacterStyle text = format.textStyle;
    // The enabled marks of the old record are dropped and set anew from a fixed mask, so which
    // attributes count does not depend on the record. Bits 0x08 and 0x40 are left out here, and
    // bit 0x40 for the paragraph below.
    text.DisableAll();
    text.Enable(0x7FB7 & Quarn::CharacterStyle::kAllAttributes, true);
    attrs.SetTextStyle(text, OVStyle::kNormal, false);
    Quarn::ParagraphStyle paragraph = format.paraStyle;
    paragraph.DisableAll();
    paragraph.Enable(0x07BF & Quarn::ParagraphStyle::kAllAttributes, true);
    attrs.SetParaStyle(paragraph, OVStyle::kNormal);

    if (objectType == Quarn::LayoutObject::kFieldObject && (format.borderBits & 0x40) != 0)
        ApplyPenToBottomBorder(style, format.baselinePen, OVStyle::kBaseline, OVStyle::kNormal);
    return true;
}

// Only enabled attributes reach the style, so the others keep what the object already has. A size
// below 1 and an alignment outside left to justify are skipped, while the paragraph style itself
// is stored whole.
void StoreTextAttrs(const Quarn::TLayoutObjectAttrs& attrs, Quarn::LayoutObject& object) {
    OVStyle& style = object.EditOwnStyle();
    const Quarn::CharacterStyle text = attrs.GetTextStyle(OVStyle::kNormal);
    if (text.IsEnabled(Quarn::CharacterStyle::kFont)) style.Set(OVStyle::kFontId, int32_t{text.GetFont()});
    if (text.IsEnabled(Quarn::CharacterStyle::kSize) && text.GetSize() >= 1)
        style.Set(OVStyle::kFontSize, OVStyle::Length::Pixels(text.GetSize()));
    if (text.IsEnabled(Quarn::CharacterStyle::kColor))
        style.Set(OVStyle::kTextColor, ColorOfWord(text.GetColor()));
    const Quarn::ParagraphStyle paragraph = attrs.GetParaStyle(OVStyle::kNormal);
    if (paragraph.IsEnabled(Quarn::ParagraphStyle::kAlignment) &&
        paragraph.GetAlignment() >= OVStyle::kAlignLeft && paragraph.GetAlignment() <= OVStyle::kAlignJustify)
        style.Set(OVStyle::kTextAlign, int32_t{paragraph.GetAlignment()});
    object.SetParagraphStyle(paragraph);
}

// Starts from an empty condition, so nothing of a former one remains. The text colour needs both
// flag 0x2 and an enabled colour in the old text style. A type above 0xFF becomes 0, since a bare
// cast would turn 300 into 44, which is another type.
void ConvertCondition(const Condition& old, Quarn::ConditionalFormat& condition) {
    condition = Quarn::ConditionalFormat();
    condition.flags = Quarn::ConditionalFormat::kAppliesToObjectStyle;
    if ((old.flags & 0x2) != 0 && old.textStyle.IsEnabled(Quarn::CharacterStyle::kColor))
        condition.style.Set(OVStyle::kTextColor, ColorOfWord(old.textStyle.GetColor()));
    // The flag is set even when the fill is pattern 1; the condition then sets the background but
    // holds no colour for it.
    if ((old.flags & 0x4) != 0) {
        condition.flags |= Quarn::ConditionalFormat::kSetsBackground;
        if (old.penFill.fill.pattern != 1)
            condition.style.Set(OVStyle::kBackgroundColor, ColorOf(old.penFill.fill, 1.0f));
    }
    // A type outside the tests never matches, as the current model keeps it.
    condition.test = old.type <= 0xFF ? static_cast<uint8_t>(old.type) : uint8_t{0};
}

} // namespace OldLayout
