#pragma once

#include "basekit/Coord.h"

#include <cstdint>
#include <optional>
#include <vector>

/// Where a popover opens beside its button: on the side the popover asks
/// for when it fits in the area shown, else on the other sides in a fixed
/// order, clear of natively drawn views (web viewers), with its arrow
/// pointing at the button. All rectangles are in one coordinate space, the
/// popover's superview's.
class PopoverPlacement {
public:
    /// The button's sides: right, bottom, left, top. Even edges put the
    /// popover beside the button, odd ones above or below it.
    enum Edge : int32_t { kRight = 0, kBottom = 1, kLeft = 2, kTop = 3 };
    static constexpr double kArrowSize = 11.0;
    static constexpr double kInset = 5.0;

    struct Result {
        Quarn::CoordRect rect;  ///< arrow space included
        int32_t edge{kBottom};
        bool noArrow{false};
        Quarn::CoordPoint arrow; ///< relative to the frame
    };

    /// The area popovers may take: `visible` inset on every side.
    static Quarn::CoordRect InsetArea(const Quarn::CoordRect& visible);

    /// The anchor for a button at `button` inside `area`: the part of the
    /// button in the area, or a 1 x 1 point on the area's edge nearest a
    /// button scrolled out of it, which then decides the edge. Empty without
    /// a button.
    static Quarn::CoordRect AnchorRect(const std::optional<Quarn::CoordRect>& button, const Quarn::CoordRect& area,
                                       int32_t& edge);

    /// Places a popover of `size`, asking for `edge`, beside `anchor` in
    /// `area`, keeping clear of `obstacles`. The origin is whole points.
    static Result Compute(Quarn::CoordSize size, int32_t edge, const Quarn::CoordRect& anchor,
                          const Quarn::CoordRect& area, const std::vector<Quarn::CoordRect>& obstacles);

    /// One edge: false when the popover does not fit there; else `rect` is
    /// where it goes, shortened to keep clear of the obstacles.
    static bool TryEdge(int32_t edge, Quarn::CoordRect& rect, const std::vector<Quarn::CoordRect>& obstacles,
                        const Quarn::CoordRect& area, const Quarn::CoordRect& anchor, Quarn::CoordSize beside,
                        Quarn::CoordSize aboveOrBelow);

    /// Where the arrow points, relative to the frame of `rect` once the arrow
    /// space is taken off it.
    static Quarn::CoordPoint ArrowPoint(const Quarn::CoordRect& rect, int32_t edge, const Quarn::CoordRect& anchor,
                                        bool noArrow);

    /// The view's frame (without the arrow space) and the box it draws in
    /// its own coordinates (with the arrow, and with the shadow's reach when
    /// it has one: `shadowOutset` on every side moved by `shadowOffset`).
    static void SplitFrame(const Result& placed, Quarn::CoordRect& frame, Quarn::CoordRect& box,
                           std::optional<double> shadowOutset = std::nullopt,
                           Quarn::CoordPoint shadowOffset = {});
};
