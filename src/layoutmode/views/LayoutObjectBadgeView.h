#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/BaseView.h"
#include "viewkit/IImage.h"

#include <memory>
#include <string>

class LayoutBadgeSet;
class LayoutObjectView;
class LayoutView;

/// A badge image of the resource module by name, kept for the rest of the
/// process once loaded; none for an image the module does not hold (remembered
/// too, so the badge is simply not drawn).
const IImage* GetCachedBadgeImage(const std::string& name);

/// What the two badge views share: the view whose badges they are and its set.
class BadgeView : public BaseBackedView {
public:
    BadgeView();
    ~BadgeView() override;

    /// None before the view is bound.
    const LayoutBadgeSet* GetBadgeSet() const { return mBadgeSet.get(); }

protected:
    /// Draws the kind's image (by its bit) into the rectangle, when there is one.
    void DrawBadge(IGraphics& graphics, uint32_t imageBits, bool forceSmall, const Quarn::CoordRect& rect) const;

    ViewID mBadgedView{0};
    std::unique_ptr<LayoutBadgeSet> mBadgeSet;
};

/// The child of a layout-object view that draws, hit-tests and explains its
/// layout-mode badges. It reaches 10 units beyond the view's left and top so
/// that a badge may sit across the object's edge, and is not clipped by it.
class LayoutObjectBadgeView : public BadgeView {
public:
    static constexpr double kMargin = 10;

    LayoutObjectBadgeView();
    ~LayoutObjectBadgeView() override;

    /// Keeps the view, collects its badges and shows itself.
    void SetObjectView(LayoutObjectView& view);
    /// Follows the view's bounds while it carries any badge.
    void UpdateFrame();
    LayoutObjectView* GetObjectView() const;
    /// The object's text is being typed into, in its own view or in a member
    /// of the button it is: then no badge is drawn or explained.
    bool IsObjectBeingEdited() const;

    /// Itself, only where a badge is and only while the layout may be edited.
    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// The text of the badge under the point (this view's coordinates); empty
    /// when no badge is there.
    Quarn::unistring GetToolTipUnistring(Quarn::CoordPoint point) const;
    bool HasToolTip() const;
    Quarn::unistring GetToolTipText(Quarn::CoordPoint point) const override {
        return HasToolTip() ? GetToolTipUnistring(point) : Quarn::unistring();
    }
};

/// The layout's own badge (its script triggers), which the part manager places.
class LayoutBadgeView : public BadgeView {
public:
    LayoutBadgeView();
    ~LayoutBadgeView() override;

    /// Keeps the view, collects the layout's badge and shows itself, clipped.
    void SetLayoutView(LayoutView& view);

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    Quarn::unistring GetToolTipUnistring(Quarn::CoordPoint point) const;
    bool HasToolTip() const;
    Quarn::unistring GetToolTipText(Quarn::CoordPoint point) const override {
        return HasToolTip() ? GetToolTipUnistring(point) : Quarn::unistring();
    }
};
