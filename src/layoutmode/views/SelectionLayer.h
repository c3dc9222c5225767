#pragma once

#include "basekit/Coord.h"

#include <cstdint>

/// The layer over a layout-mode window's layout that shows the marquee being
/// dragged. So far it keeps the marquee's rectangle and draws nothing; the
/// selected objects show their own glow.
class SelectionLayer {
public:
    /// The zero rectangle takes the marquee away.
    void SetMarqueeRect(const Quarn::CoordRect& rect, uint64_t modifiers) {
        mMarquee = rect;
        mModifiers = modifiers;
    }
    const Quarn::CoordRect& GetMarqueeRect() const { return mMarquee; }
    uint64_t GetMarqueeModifiers() const { return mModifiers; }

private:
    Quarn::CoordRect mMarquee;
    uint64_t mModifiers{0};
};
