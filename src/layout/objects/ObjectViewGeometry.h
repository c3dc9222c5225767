#pragma once

#include "basekit/Coord.h"

#include <cstdint>
#include <optional>

// The geometry that portal, button and shape views work out from numbers
// alone: where a portal's rows fall, how a button places its icon beside its
// label, how far a line's drawing reaches past its frame.

namespace PortalRowGeometry {

/// The row under a y of the portal's document and how far its top lies
/// above y (0 or less). None for a row height of 0 or less, or for a row at
/// or past the limit.
struct RowAt {
    int64_t index{0};
    Quarn::Coord offset{0};
};
std::optional<RowAt> RowAtPosition(Quarn::Coord y, Quarn::Coord rowHeight, int64_t rowLimit);

/// Whether the row at the index (from 0) shows the alternate look in a
/// portal whose first related record is initialRow (from 1).
inline bool IsAlternateRow(int64_t initialRow, int64_t index) { return (initialRow % 2 + index) % 2 == 0; }

} // namespace PortalRowGeometry

/// The icon and label boxes of a button, in its content box.
struct ButtonContentLayout {
    /// Inputs.
    Quarn::Coord contentWidth{0}, contentHeight{0};
    Quarn::Coord iconSpacing{0};
    uint16_t glyphSize{16};
    int32_t textAlign{1};         ///< 1, 4 start; 3 end; else centred
    int32_t textVerticalAlign{1}; ///< 0 start; 2 end; else centred
    uint8_t iconPosition{0};      ///< ButtonLayoutObject::IconPosition
    Quarn::Coord paddingLeft{0}, paddingTop{0};

    /// The icon's square side: the glyph and a point on each side.
    Quarn::Coord IconBox() const { return Quarn::Coord(glyphSize + 2.0); }
    bool HasIconBlock() const { return iconPosition != 0; }
    bool HasTextBlock() const { return iconPosition != 1; }
    bool IsVertical() const { return iconPosition == 2 || iconPosition == 3; }

    /// Places both boxes. `measure` lays the label out in the box it is
    /// given and answers the size of its text; it is asked only for icon
    /// positions 2 to 5, and not at all while the label is being edited.
    struct Placed {
        Quarn::CoordRect icon;
        Quarn::CoordRect label;
    };
    template <typename Measure> Placed Arrange(Measure measure, bool editing = false) const;

private:
    Placed ArrangeMeasured(std::optional<Quarn::CoordSize> text) const;
    Quarn::CoordRect LabelBox() const;
    bool MeasuresWidth() const;
    bool MeasuresHeight() const;
};

template <typename Measure>
ButtonContentLayout::Placed ButtonContentLayout::Arrange(Measure measure, bool editing) const {
    std::optional<Quarn::CoordSize> text;
    if (iconPosition >= 2 && iconPosition <= 5 && !editing && (MeasuresWidth() || MeasuresHeight()))
        text = measure(LabelBox());
    return ArrangeMeasured(text);
}

/// The new frame of a button whose label wants a size of its own: the
/// label's extent and the box's insets, rounded up, never smaller than the
/// button as designed. Widening keeps the edge the label is aligned to (a
/// text-align style value: 2 keeps the centre, 3 the right edge, any other
/// the left); heightening keeps the label's top and stops at maxBottom
/// unless the design already reaches further. Unchanged in layout mode.
///
/// A button turned by `rotation` (tenths of a degree, clockwise on the
/// screen) is fitted along its label's own axes: the frame, which is what
/// the turned button covers, grows where the turned label's width or height
/// points, so a quarter turn makes a wider label a taller frame.
Quarn::CoordRect FitButtonWidthToText(const Quarn::CoordRect& frame, Quarn::Coord textWidth, Quarn::Coord insets,
                                      const Quarn::CoordRect& designed, int32_t alignment, int32_t rotation,
                                      bool layoutMode);
Quarn::CoordRect FitButtonHeightToText(const Quarn::CoordRect& frame, Quarn::Coord textHeight, Quarn::Coord insets,
                                       const Quarn::CoordRect& designed, Quarn::Coord maxBottom, int32_t rotation,
                                       bool layoutMode);

/// The rectangle a line's stroke may paint, from its block rectangle and its
/// style's line width (truncated; 0 or less counts as 1): a side thinner
/// than the stroke grows by width / 2 + 1 each way, then every side by
/// width / sqrt(2).
Quarn::CoordRect LineDisplayRect(const Quarn::CoordRect& blockRect, double lineWidth);
