#pragma once

#include "basekit/Coord.h"
#include "layout/objects/LayoutObjectView.h"

#include <cstddef>
#include <optional>

/// The view of a slide control: one slide showing at a time, a row of dots
/// under it, one per slide, and swipes or dot clicks changing the slide.
class DotLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// A dot drag moves nothing until it has gone further than this.
    static constexpr int32_t kDragThreshold = 4;

    /// Where the first of `count` dots `step` apart starts so that the row is
    /// centred in `available`; 0 when the row does not fit.
    static Quarn::Coord DotRowStart(Quarn::Coord available, size_t count, Quarn::Coord step);
    /// Whether a dot dragged `dx` starts to reorder the slides.
    static bool DotDragBegins(Quarn::Coord dx, size_t count, bool locked);
    /// The place a dot dragged `dx` from place `start` takes among `count`
    /// dots `step` apart: whole steps, halves away from the start, never
    /// before the first or past the last.
    static size_t DotDragIndex(size_t start, Quarn::Coord dx, Quarn::Coord step, size_t count);
    /// The slide a swipe shows: the one after (`forward`) or before the front
    /// slide `front` of `count`; none at either end, where the swipe bounces.
    static std::optional<size_t> SwipeTarget(size_t front, size_t count, bool forward);
};
