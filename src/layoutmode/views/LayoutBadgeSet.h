#pragma once

#include "basekit/Coord.h"

#include <cstdint>

class IView;
class LayoutObjectView;

/// The layout-mode badges of one layout-object view: which kinds its object
/// carries that the window's View menu shows, and where they sit. Badges run
/// leftwards from the view's badge anchor, one step apart.
class LayoutBadgeSet {
public:
    enum Badge : uint32_t {
        kBadgeTooltip = 0x1,
        kBadgeScriptTrigger = 0x2,
        kBadgeQuickFind = 0x4,
        kBadgeConditionalFormatting = 0x8,
    };
    /// The window's View-menu flags (its model's flag word): tooltips show
    /// while their flag is set, the other kinds hide while theirs is.
    static constexpr uint32_t kShowTooltipBadgesFlag = 0x4000;
    static constexpr uint32_t kHideScriptTriggerBadgesFlag = 0x8000;
    static constexpr uint32_t kHideQuickFindBadgesFlag = 0x10000000;
    static constexpr uint32_t kHideConditionalFormattingBadgesFlag = 0x20000000;
    /// Object flag: the object has a tooltip.
    static constexpr uint32_t kTooltipObjectFlag = 0x4000;

    static constexpr double kSmallBadgeSize = 7;
    static constexpr double kLargeBadgeSize = 12;
    static constexpr double kBadgeGap = 2;

    /// Collects at once.
    explicit LayoutBadgeSet(LayoutObjectView& view);

    void Collect();
    uint32_t GetBits() const { return mBits; }
    bool HasBadge(uint32_t badge) const { return (mBits & badge) != 0; }
    /// Badges of the strip, and slide badges (none are collected here).
    int32_t GetCount() const { return mCount; }
    int32_t GetSlideCount() const { return mSlideCount; }
    /// Views taller than 13 and wider than 70 show large badges.
    bool UseLargeBadges() const;
    /// What the badges cover, in the object view's coordinates; a strip that
    /// continues an enclosing group's badges at the same anchor starts left of them.
    Quarn::CoordRect GetBadgeRect() const;

private:
    LayoutObjectView& mView;
    uint32_t mBits{0};
    int32_t mCount{0};
    int32_t mSlideCount{0};
};

/// The point the badges of a view hang from: a layout-object view's own
/// anchor, else the bottom-right corner of the bounds less 2 each way.
Quarn::CoordPoint GetBadgeAnchorOf(IView& view);
