#pragma once

// Geometry and storage keys that the layout's views, layout mode and the
// preview share, so that each is said once.

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include <array>

/// A popover's arrow: its base is `width` wide and it stands `height` out
/// from the popover's box.
inline constexpr Quarn::CoordSize kPopoverArrowSize{22, 11};
/// One layout-mode badge: small (0) and large (1). Large badges are drawn on
/// an object taller than a large badge and a pixel, and wider than five
/// large badges with their gaps.
inline constexpr std::array<Quarn::CoordRect, 2> kLayoutBadgeRects{
    {{0, 0, 7, 7}, {0, 0, 12, 12}}};

/// The node below which each preview controller keeps its pages in its
/// file's temporary store, one branch a controller.
inline constexpr Quarn::KTKey<2> kPreviewStoreKey{uint8_t{27}};
/// Under a page: its records, and its objects' records.
inline constexpr Quarn::KTKey<2> kPreviewPageRecordKey{uint8_t{1}};
inline constexpr Quarn::KTKey<2> kPreviewPageObjectKey{uint8_t{2}};
