#pragma once

#include "dbcore/DBError.h"
#include "files/conversion/OldLayoutRecords.h"
#include "ovengine/LayoutObjectAttrs.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Quarn {
class LayoutObject;
struct ConditionalFormat;
} // namespace Quarn

/// Turns the looks old layout records kept as pens, fills and effects into
/// style values. Lengths are written in points; the border styles and fill
/// effects are the style model's values.
namespace OldLayout {

/// What the rules need to know of the object being styled.
struct StyledObject {
    /// The new object's type (Quarn::LayoutObject::ObjectType); 0 for none.
    int32_t type{0};
    /// A field's display type (2: a field drawn as an edit box with its own frame).
    uint8_t displayType{0};
    bool IsField() const { return type == 1; }
    bool IsPortal() const { return type == 9; }
    bool IsTabObject() const { return type == 11 || type == 12; }
};

/// The pen's colour, each channel / 255, with the alpha given.
Quarn::OVStyle::Color ColorOf(const Pen& pen, float alpha);
Quarn::OVStyle::Color ColorOf(const Fill& fill, float alpha);

/// The layout's own pen on the four borders of kSelf.
void ApplyPenToBorders(Quarn::OVStyle& style, const Pen& pen);
void ApplyPenToBottomBorder(Quarn::OVStyle& style, const Pen& pen, Quarn::OVStyle::Component component,
                            Quarn::OVStyle::State state);
/// As ApplyPenToBottomBorder, setting only the values that differ; a pen
/// that draws nothing leaves the border without colour.
void UpdateBottomBorderFromPen(Quarn::OVStyle& style, const Pen& pen, Quarn::OVStyle::Component component,
                               Quarn::OVStyle::State state);

/// Makes a pattern picture's bytes and gives back the picture's key; false
/// when it cannot be kept.
using PatternStore = std::function<bool(const std::vector<uint8_t>& bitmap, uint64_t& pictureKey)>;

/// A fill as the component's background. A patterned fill becomes a picture
/// of the pattern in the fill's colour when `store` keeps one; otherwise the
/// solid colour stays.
void ApplyFillToBackground(Quarn::OVStyle& style, const Fill& fill, Quarn::OVStyle::Component component,
                           Quarn::OVStyle::State state, const PatternStore& store);

/// An object's pen and fill as its background, borders, fill effect and
/// shadow.
void ApplyPenAndFill(const PenFill& block, Quarn::OVStyle& style, Quarn::OVStyle::Component component,
                     Quarn::OVStyle::State state, const StyledObject& object);

/// A field's borders by its border bits (0x1 top, 0x2 left, 0x4 bottom, 0x8
/// right, 0x10 between repetitions): on the component that draws them (the
/// inner border for the raised and sunken effects), a side whose bit is clear
/// draws none, unless the field is an edit box with its own frame; the
/// border between repetitions takes the top's looks.
void ApplyFieldBorders(Quarn::OVStyle& style, uint8_t borderBits, bool editBox);

/// The corner radius of a rounded rectangle (and of a text with rounded
/// corners) of that size.
double RoundedCornerRadius(double width, double height);
/// The four corner radii of kSelf, and of kInnerBorder for the inset effects;
/// a radius of one length is round, and is what an object's record keeps.
void ApplyRoundedCorners(Quarn::OVStyle& style, double width, double height);

/// The 8 x 8 pattern `pattern` (1 to 64) in the colour as a 310-byte bitmap
/// file: set bits in the colour, clear bits white. Error 14 for a pattern
/// outside 1..64.
Quarn::DBError MakePatternBitmap(int32_t pattern, uint8_t red, uint8_t green, uint8_t blue,
                                 std::vector<uint8_t>& bitmap);

/// A format record's text into the attributes: its number, date and time
/// formats, its text style with the enable mask 0x7FB7 and its paragraph
/// style with 0x07BF, both for the normal state. A field (object type 1)
/// whose border bits have 0x40 also takes its baseline pen as the bottom
/// border of kBaseline in `style`.
bool ApplyTextFormat(int32_t objectType, const ObjectFormat& format, Quarn::TLayoutObjectAttrs& attrs,
                     Quarn::OVStyle& style);

/// The attributes' normal text and paragraph styles as the object's own:
/// font, size and colour where enabled, the alignment, the paragraph style.
void StoreTextAttrs(const Quarn::TLayoutObjectAttrs& attrs, Quarn::LayoutObject& object);

/// An old conditional format as a current one, which keeps only colours: the
/// text colour when the old one set it (0x2), the fill's colour as the
/// background when it set that (0x4). Its type is the test; the old record
/// holds no constant.
void ConvertCondition(const Condition& old, Quarn::ConditionalFormat& condition);

} // namespace OldLayout
