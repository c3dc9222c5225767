#pragma once

#include "layout/objects/DotPanelLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IView.h"

#include <vector>

// The behaviours of the object kinds with rules of their own. What sets each
// apart comes with its kind's views; until then they act as their bases.

/// A group of objects; one that is a button (or lies in one) acts as one:
/// its members look hovered, pressed and focused together, a press gives
/// the group one shade when a member has no pressed look of its own, focus
/// one ring around it when no member has a focus look, and a release over it
/// performs the button once.
class BrowseGroupLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    /// Translucent grey laid over a pressed group.
    static constexpr igColor kPressShadeColor{0.7f, 0.7f, 0.7f, 0.5f};

    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
    ~BrowseGroupLayoutObjectBehavior() override;

    int32_t GetDefaultCursor() override;
    bool IsEnterLeaveEventReceived(Quarn::CoordPoint point) override;
    void SetState(State state, bool on, LayoutObjectView* view = nullptr) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnEndMouseTracking() override;

    /// The ring and the shades shown now, for the views that draw the group.
    IView* GetFocusRing() const;
    size_t GetPressShadeCount() const { return mPressShades.size(); }

private:
    /// A button group, or a group inside one.
    bool ActsAsButton();
    void CreatePressShade(LayoutObjectView& groupView);
    void CreateFocusRing(LayoutObjectView& groupView);
    void RemoveFocusRing();
    void RemovePressShades();

    ViewID mFocusRing{0};
    std::vector<ViewID> mPressShades;
    bool mEnteredOnPress{false};
};

/// The behaviour of a tab or slide panel answers its view as the panel view
/// it is; none when it is bound to a view of another kind.
template <typename Base, typename PanelView>
class PanelLayoutObjectBehavior : public Base {
public:
    using Base::Base;
    PanelView* GetViewConst() const override { return dynamic_cast<PanelView*>(Base::GetViewConst()); }
    PanelView* GetView() const override { return dynamic_cast<PanelView*>(Base::GetView()); }
};

class BrowseTabPanelLayoutObjectBehavior
    : public PanelLayoutObjectBehavior<BrowseLayoutObjectBehavior, TabPanelLayoutObjectView> {
public:
    using PanelLayoutObjectBehavior::PanelLayoutObjectBehavior;
};

class BrowseDotPanelLayoutObjectBehavior
    : public PanelLayoutObjectBehavior<BrowseLayoutObjectBehavior, DotPanelLayoutObjectView> {
public:
    using PanelLayoutObjectBehavior::PanelLayoutObjectBehavior;
};

/// A portal in browse mode: a press enters it at the row pressed, or types
/// into the field of the row under the pointer.
class BrowsePortalLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
    /// Makes the portal the active object at the row last pressed, else at
    /// the active object's row when that lies in the portal, else at none.
    bool EnterObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& /*event*/) override { return true; }
    /// A portal has no pressed look for a drag over it to follow (its scroll
    /// bar tracks its own drags).
    void HandleDrag(Quarn::CoordPoint, Quarn::CoordPoint, uint64_t) override {}

private:
    /// Enters the field of the related record's row under the point (the add
    /// row's field when the point lies there); false when no field lies there.
    bool EnterRowField(const ViewEvent& event);
};

/// A tab panel in layout mode: the front panel shows its tab checked, as in
/// browse mode, unless it is selected, when it shows the look being edited.
class DesignTabPanelLayoutObjectBehavior final
    : public PanelLayoutObjectBehavior<DesignLayoutObjectBehavior, TabPanelLayoutObjectView> {
public:
    using PanelLayoutObjectBehavior::PanelLayoutObjectBehavior;
    State GetState() const override;
};

/// A slide panel in layout mode: the panel in front shows checked, as its
/// dot does in browse mode, unless the panel is selected while the inspector
/// edits the dots' look, when it shows the look being edited.
class DesignDotPanelLayoutObjectBehavior
    : public PanelLayoutObjectBehavior<DesignLayoutObjectBehavior, DotPanelLayoutObjectView> {
public:
    using PanelLayoutObjectBehavior::PanelLayoutObjectBehavior;
    State GetState() const override;
};

/// A portal in layout mode resizes by whole rows: its rows keep their height
/// and the new frame holds as many of them as fit best.
class DesignPortalLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
    void SetBounds(const Quarn::CoordRect& rect, bool flag) override;
};

class BrowseTextLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
};

/// A text object in layout mode: the text tool's click, or a double click
/// with the pointer, puts the caret into its text, and while its text is
/// edited a click in it moves the caret.
class DesignTextLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
    /// While its text is edited the object shows the states it passes
    /// through (focused); otherwise the layout-mode look.
    State GetState() const override;
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    /// Only the text tool enters: the text edited already, any text while
    /// none is edited, another one with the window's consent.
    bool CanEnterObject(const ViewEvent* event) override;
    /// The focus look is kept only when the text became the one edited.
    bool EnterObject(const ViewEvent* event) override;
    /// Takes the edited box as the text's bounds and shows it restyled.
    void ExitObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
};

/// A button: a press enters it, a release over it performs it once, a
/// double click goes to what lies under it. In a classic-theme layout, which
/// gives buttons no focus look, a ring marks its focus.
class BrowseButtonLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
    ~BrowseButtonLayoutObjectBehavior() override;

    int32_t GetDefaultCursor() override;
    void SetState(State state, bool on, LayoutObjectView* view = nullptr) override;
    bool OnMouseDown(const ViewEvent& event) override;
    /// A release over the button while the press that entered it lasts
    /// performs its action once; a release elsewhere only clears the pressed look.
    bool OnMouseUp(const ViewEvent& event) override;
    void OnEndMouseTracking() override;
    /// A segment's checked look after a click; plain buttons have none.
    virtual void UpdateSegmentCheck(bool /*performed*/) {}
    IView* GetFocusRing() const;

private:
    bool mPressedInside{false};
    ViewID mFocusRing{0};
};

/// A button in layout mode: its label is edited in place as a text object's
/// text is, entered by the text tool's click or a double click with the pointer.
class DesignButtonLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
    /// A selected segment shows checked while only segments are selected, so
    /// that its checked look is the one edited.
    State GetState() const override;
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    bool CanEnterObject(const ViewEvent* event) override;
    /// Starts editing the label at the event's point; a popover button's
    /// label is not edited in place.
    bool EnterObject(const ViewEvent* event) override;
    /// Shows the button restyled around its new label; the button keeps
    /// its own bounds, which frame the label and the icon together.
    void ExitObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
};

/// A button of a button bar: the bar gives it its share of its box, and a
/// click that performs it checks it (one checked segment to a bar).
class BrowseSegmentLayoutObjectBehavior : public BrowseButtonLayoutObjectBehavior {
public:
    using BrowseButtonLayoutObjectBehavior::BrowseButtonLayoutObjectBehavior;
    Quarn::CoordRect GetBounds() override;
    void SetState(State state, bool on, LayoutObjectView* view = nullptr) override;
    /// A segment without a step never checks; a checked one stays checked.
    void UpdateSegmentCheck(bool performed) override;
    bool IsChecked() const { return GetTransition().HasState(Quarn::OVStyle::kChecked); }
};

class DesignSegmentLayoutObjectBehavior : public DesignButtonLayoutObjectBehavior {
public:
    using DesignButtonLayoutObjectBehavior::DesignButtonLayoutObjectBehavior;
    /// A selected bar is restyled first: it draws its segments' labels.
    void ExitObject(const ViewEvent* event) override;
};
