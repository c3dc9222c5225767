#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "constants/ViewConstants.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <string>

class DSDocWindow;
class IView;
class LayoutObjectView;
namespace Quarn {
class LayoutObject;
}

/// The layout-mode badges of one layout-object view, or of the layout view
/// itself (its script triggers): which kinds the object carries that the
/// window's View menu shows, where each badge sits and what its tooltip says.
/// Badges run leftwards from the view's badge corner, one step apart; slide
/// badges sit at the object's edges. The bits are collected once, when the set
/// is made: a badge view shows what was true when its object views were made.
class LayoutBadgeSet {
public:
    enum Badge : uint32_t {
        kBadgeTooltip = 0x1,
        kBadgeScriptTrigger = 0x2,
        kBadgeQuickFind = 0x4,
        kBadgeConditionalFormatting = 0x8,
        kBadgeNoPrint = 0x10,
        kBadgeSlideUp = 0x20,
        kBadgeSlideLeft = 0x40,
        kBadgeButton = 0x80,
        kBadgeSlideDown = 0x100,  ///< never collected: the image of a turned slide badge
        kBadgeSlideRight = 0x200, ///< never collected: the image of a turned slide badge
        kBadgeHideCondition = 0x400,
        kBadgePopover = 0x800,
        kBadgePlaceholder = 0x1000,
    };
    /// The window's View-menu flags (its model's flag word). The kinds named
    /// "show" appear while their flag is set, the "hide" kinds vanish while it is.
    static constexpr uint32_t kShowButtonBadgesFlag = 0x800;
    static constexpr uint32_t kShowSlideBadgesFlag = 0x1000;
    static constexpr uint32_t kShowNoPrintBadgesFlag = 0x2000;
    static constexpr uint32_t kShowTooltipBadgesFlag = 0x4000;
    static constexpr uint32_t kHideScriptTriggerBadgesFlag = 0x8000;
    static constexpr uint32_t kHideHideConditionBadgesFlag = 0x800000;
    static constexpr uint32_t kShowPopoverBadgesFlag = 0x1000000;
    static constexpr uint32_t kHideQuickFindBadgesFlag = 0x10000000;
    static constexpr uint32_t kHideConditionalFormattingBadgesFlag = 0x20000000;
    static constexpr uint32_t kHidePlaceholderBadgesFlag = 0x80000000;
    /// Object flags: the object has a tooltip, slides up, slides left, does not print.
    static constexpr uint32_t kTooltipObjectFlag = 0x4000;
    static constexpr uint32_t kSlidesUpObjectFlag = 0x10;
    static constexpr uint32_t kSlidesLeftObjectFlag = 0x20;
    static constexpr uint32_t kNoPrintObjectFlag = 0x200;
    /// Layout access that lets the user edit the layout: only then are badges hit.
    static constexpr int32_t kEditLayoutAccess = 3;

    static constexpr double kSmallBadgeSize = kLayoutBadgeRects[0].width;
    static constexpr double kLargeBadgeSize = kLayoutBadgeRects[1].width;
    static constexpr double kSlideBadgeSize = 9;
    static constexpr double kBadgeGap = 2;
    /// The badge view starts this far left of and above its object view.
    static constexpr double kBadgeViewMargin = 10;

    /// Quick-find states: none, off for the layout, fast, slow.
    enum QuickFindState : int32_t { kQuickFindNone = 0, kQuickFindGrey, kQuickFindGreen, kQuickFindYellow };

    /// Collects at once. The view is a layout-object view or the layout view.
    explicit LayoutBadgeSet(IView& view);

    void Collect();
    uint32_t GetBits() const { return mBits; }
    bool HasBadge(uint32_t badge) const { return (mBits & badge) != 0; }
    /// Badges of the strip, and slide badges.
    int32_t GetCount() const { return mCount; }
    int32_t GetSlideCount() const { return mSlideCount; }
    /// None when no window model could be found.
    DSDocWindow* GetWindow() const { return mWindow; }

    /// Views taller than 13 and wider than 70 show large badges, unless forced small.
    bool UseLargeBadges(bool forceSmall = false) const;
    /// The badge's size at the origin.
    Quarn::CoordRect GetBadgeSizeRect(bool forceSmall = false) const;
    QuickFindState GetQuickFindState() const;
    /// The image of the first kind present in `bits` (in drawing precedence);
    /// empty when none results (quick find in state none).
    std::string GetBadgeImageName(uint32_t bits, bool forceSmall) const;

    // Places, in the badge view's coordinates (the object view's moved by the margin).
    /// Where the kind's badge sits in the strip, whether or not it is present.
    Quarn::CoordRect GetBadgeRect(uint32_t badge) const;
    /// The whole strip; what hit testing and the object's display area take.
    Quarn::CoordRect GetStripRect() const;
    /// The 9 x 9 place of a slide badge and, through `imageBit`, the slide
    /// image it shows (turned objects show a turned arrow); zero for a view
    /// that is not a layout-object view in layout mode.
    Quarn::CoordRect GetSlideBadgeRect(uint32_t slideBadge, uint32_t* imageBit = nullptr) const;
    /// The layout's own badge, in the layout badge view.
    Quarn::CoordRect GetLayoutBadgeRect() const;

    // Tooltip texts. Texts from the file (calculations, script and file
    // names, condition values) are shown as they are, never read as markup
    // or as parameter markers.
    Quarn::unistring GetTooltipBadgeText() const;
    Quarn::unistring GetQuickFindBadgeText() const;
    Quarn::unistring GetObjectTriggerBadgeText() const;
    Quarn::unistring GetLayoutTriggerBadgeText() const;
    Quarn::unistring GetNoPrintBadgeText() const;
    Quarn::unistring GetButtonBadgeText() const;
    Quarn::unistring GetPopoverBadgeText() const;
    Quarn::unistring GetSlideLeftBadgeText() const;
    Quarn::unistring GetSlideUpBadgeText() const;
    Quarn::unistring GetHideConditionBadgeText() const;
    Quarn::unistring GetPlaceholderBadgeText() const;
    Quarn::unistring GetConditionalFormattingBadgeText() const;
    /// The text of one kind, by its bit; empty for a kind without one.
    Quarn::unistring GetBadgeText(uint32_t badge) const;

    /// Has every view of the object drawn again, when the window's views take
    /// messages now.
    static void RedisplayObjectViews(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey);

private:
    LayoutObjectView* GetObjectView() const;
    const Quarn::LayoutObject* GetObject() const;
    /// The anchor rectangle of a view's badges, in the badge view's coordinates.
    Quarn::CoordRect GetAnchorRect(IView& view, bool forceSmall) const;
    /// The tab strip's start on a tab panel; zero elsewhere.
    Quarn::CoordRect GetTabStripOrigin() const;
    bool IsTabPanel() const;
    Quarn::unistring TriggerLines(bool ofLayout) const;

    IView& mView;
    DSDocWindow* mWindow{nullptr};
    uint32_t mBits{0};
    int32_t mCount{0};
    int32_t mSlideCount{0};
};

/// The point the badges of a view hang from: a layout-object view's own
/// corner, else the bottom-right corner of the bounds less 2 each way.
Quarn::CoordPoint GetViewBadgeCorner(IView& view);
