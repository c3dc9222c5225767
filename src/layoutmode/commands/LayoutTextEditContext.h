#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"

#include <cstdint>

namespace Quarn {
class LayoutObject;
class OVLayout;
} // namespace Quarn

/// Binds one text object of a layout to its flowed text for one operation:
/// works out the bounds the text needs and gives them to the object and to
/// every group around it.
class LayoutTextEditContext {
public:
    /// The furthest right a point of the layout lies.
    static constexpr double kLayoutExtent = 32000;

    LayoutTextEditContext(Quarn::OVLayout& layout, Quarn::LayoutObject& object, Quarn::OVStyle::State state);

    /// The object bounds that fit the flowed text. With `growFrame` the frame
    /// widens to the text's widest line, into the free room beside it (the
    /// text wraps where that ends); it grows to the height of the lines; it
    /// never gets narrower or lower than it is. With
    /// `keepInLayout`, and always for an object turned by a quarter or half
    /// turn, the result is moved (never resized) onto the layout. False
    /// for an object that holds no text to flow: `bounds` is then its own.
    bool ComputeTextBounds(Quarn::CoordRect& bounds, bool growFrame, bool useVerticalAlignment,
                           bool keepInLayout) const;

    /// Gives the object the bounds its text needs, and the groups it lies in
    /// the bounds of their members, innermost first. False: the bounds were
    /// not worked out, and the object is left as it was.
    bool ApplyBounds(bool growFrame, bool useVerticalAlignment, bool keepInLayout, bool button);

private:
    /// Where the room beside the frame ends: the left edge of the nearest
    /// object to its right that lies across from it, or the layout's end.
    double FreeRoomRight(const Quarn::CoordRect& frame) const;

    Quarn::OVLayout& mLayout;
    Quarn::LayoutObject& mObject;
    Quarn::OVStyle::State mState;
    /// The bounds at set-up: a turned object's text keeps the edges its
    /// alignment names where they were.
    Quarn::CoordRect mInitialBounds;
};

/// Keeps the point within x 0..32000 and y 0..`layoutHeight`; true when it moved it.
bool ClampPointToLayout(Quarn::Coord layoutHeight, Quarn::CoordPoint& point);

/// The rectangle turned about its centre by `degrees` (a multiple of 90):
/// a quarter or three-quarter turn swaps its width and height.
Quarn::CoordRect RotatedBoundsOf(const Quarn::CoordRect& rect, double degrees);

/// Moves the turned `rect` so that the edges its rotation (tenths of a
/// degree: 900, 1800, 2700) and paragraph justification (2 centred, 3 right)
/// name coincide with those of `initial`; other rotations leave it alone.
Quarn::CoordRect AnchorTurnedText(const Quarn::CoordRect& rect, const Quarn::CoordRect& initial, int32_t rotation,
                                  int32_t justification);

/// Moves the rectangle onto the layout without resizing it: its
/// bottom-right corner first, then its top-left, which wins.
Quarn::CoordRect KeepRectInLayout(const Quarn::CoordRect& rect, Quarn::Coord layoutHeight);

/// After a change of the object's text style (its own style was `previous`):
/// a text object's frame fits its text again, growing as wide as its
/// lines; a one-line field (less than two lines of the old size in each
/// repetition) grows or shrinks by the change of its line height, times
/// its repetitions, across instead when turned a quarter. Groups around
/// the object follow. True when the object's bounds changed.
bool FitFrameToTextStyle(Quarn::OVLayout& layout, Quarn::LayoutObject& object, const Quarn::OVStyle& previous);
