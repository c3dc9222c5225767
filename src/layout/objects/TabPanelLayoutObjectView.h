#pragma once

#include "layout/objects/PanelLayoutObjectView.h"
#include "layout/render/boxes/NonStandardShapeBoxView.h"
#include "layout/render/boxes/TabBoxRenderer.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IEventPriorityView.h"

#include <array>

class LayoutObjectViewContainerView;
class TabLayoutObjectView;

/// The view of one panel of a tab control: its tab with the label, its body
/// below the tab strip (both drawn by its self block as one shape), and a
/// container holding the views of the objects on it, shown only while the
/// panel is in front.
class TabPanelLayoutObjectView : public PanelLayoutObjectView,
                                 public IEventPriorityView,
                                 public IAutomationSelectionItemPattern {
public:
    using PanelLayoutObjectView::PanelLayoutObjectView;
    ~TabPanelLayoutObjectView() override;

    TabLayoutObjectView* GetTabControlView() const;
    void SetTabControlView(TabLayoutObjectView* control);
    /// The control's strip height and this panel's tab, from the tab layout.
    void SetTabPlace(Quarn::Coord stripHeight, Quarn::Coord tabLeft, Quarn::Coord tabWidth);
    Quarn::Coord GetTabStripHeight() const { return mTabStripHeight; }
    Quarn::Coord GetTabLeft() const { return mTabLeft; }
    Quarn::Coord GetTabWidth() const { return mTabWidth; }
    /// The label: the panel's text as its render proxy shows it for the
    /// record, merge fields and symbols filled in; without a proxy the
    /// object's own text.
    Quarn::unistring GetLabel() const;
    IView* GetLabelView() const;
    /// The view that shows the label's text; none before the label's first layout.
    IView* GetLabelTextView() const;
    LayoutObjectViewContainerView* GetObjectContainer() const;
    /// The boxes inside the self block: the tab, its inner border and its
    /// text; the body (shown only in front), its inner border and contents.
    /// None before the blocks are built.
    CSSBlockView* GetTabBlock() const { return mTabBlock; }
    CSSBlockView* GetTabInnerBorderBlock() const { return mTabInnerBlock; }
    CSSBlockView* GetTextBlock() const { return mTextBlock; }
    CSSBlockView* GetPanelBlock() const { return mPanelBlock; }
    CSSBlockView* GetPanelInnerBorderBlock() const { return mPanelInnerBlock; }
    CSSBlockView* GetContentsBlock() const { return mContentsBlock; }
    /// What the self block's painter draws, in this view's coordinates.
    TabShape GetTabShape();

    /// The tab holds the keyboard: the panel is the active object in the
    /// current record, or its object is selected in layout mode.
    bool LabelHasFocus();
    bool IsFrontPanel() override;
    void BringToFront(bool keepFocus) override;
    /// Shows or hides the objects on the panel and its body box (the front panel's only).
    void ShowContents(bool shown);
    /// Places the label over the tab and lays the blocks out again.
    void LayoutTabAndPanel();
    /// The tab's box in this view: the strip's height, from the tab's left.
    Quarn::CoordRect GetTabRect();
    /// From the label's bottom-right corner to the tab's.
    Quarn::CoordPoint GetTabLabelOffset();
    /// The view last placed for the panel's shadow, 0 for none.
    ViewID GetShadowView() const { return mShadowView; }
    /// The front panel takes its body and its tab, a panel behind only its
    /// tab, which starts just right of the tab's left edge.
    bool HitTestTabOrBody(Quarn::CoordPoint point, bool tabOnly);

    // Accessibility: a panel stands for its tab, through its label; without
    // a label it answers nothing.
    bool Automation_IsSelected() override;
    bool Automation_HasFocus() override;
    /// Goes to the control when the keyboard is elsewhere, then selects the
    /// panel through the active object.
    bool Automation_SetFocus() override;
    /// Brings the panel forward: at once in layout mode, else by entering it;
    /// false for a panel without a tab label.
    bool Automation_Select() override;
    /// The tab control the panel is chosen in.
    IView* Automation_GetSelectionContainer() override;
    bool Automation_CanClickToFocus() const { return GetLabelView() != nullptr; }
    bool Automation_CanReceiveKeyboardFocus() const override { return GetLabelView() != nullptr; }
    TabLayoutObjectView* Automation_GetParentViewByType();
    /// The tab's rect in the window's top view.
    Quarn::CoordRect Automation_GetBoundingRect();
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    /// The identification, then the panel's accessibility title when it has one.
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;
    std::string Automation_GetLocalisedHelpTextAsUTF8String() const;

    IView* HitTest(Quarn::CoordPoint point) override;
    /// A panel behind claims the events on its tab (or at (-1, -1)), but for
    /// a mouse-up; in layout mode it leaves the events aimed into an open
    /// popover it is not in to the popover.
    bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) override;
    /// Object views go into the object container.
    void AddChild(IView* child) override;
    /// The self block (a tab panel block, also the inner border) and the
    /// tab's and body's boxes inside it, shared between views of the object
    /// when sharing is on; then the label over the text box and the object
    /// container.
    CSSBlockView* BuildSubviews() override;
    void AttachBlockViews() override;
    /// Only the front panel shows its objects and its body box.
    void BindToRow(bool select, bool buildNow, PartsView* partsView, PortalRowView* portalRowView) override;
    bool OnMouseDown(const ViewEvent& event) override;
    void HandleViewMessage(uint64_t message) override;
    void Restyle() override;
    /// A panel has no frame of its own: it fills its control.
    Quarn::CoordRect GetCachedFrame() override { return {}; }
    Quarn::CoordRect GetObjectFrame() override;
    void NeedsDisplay(bool contentChanged = true) override;
    /// Marks only this view, for the control that marks every panel.
    void NeedsDisplayOwn(bool contentChanged) { LayoutObjectView::NeedsDisplay(contentChanged); }
    bool IsVisibleOrActive() override;
    /// A panel is shown and hidden with its control.
    void UpdateVisibility(bool force) override;
    void SetVisibleAndRedisplay(bool visible) override;
    /// The tab reaches out of the panel's own rect.
    Quarn::CoordRect GetDisplayRect() override;
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    /// The label lies over the tab.
    void UpdateContentFrame() override;
    /// The shadow of the panel's own box goes into the control right below
    /// the panel, so that it falls on the panels behind.
    void PlaceShadowView(IView* view, CSSBlockView* block) override;
    /// Only while the control shares too.
    void SetBlockViewSharingEnabled(bool on) override;
    /// A tab behind, drawn with the default appearance in a plain colour, is
    /// filled with 92 % of its colour.
    bool GetBackgroundColorOverride(Component component, State state, igColor& color) override;
    /// The normal state of the component that carries the fill (the inner
    /// border under fill effect 2, else the self box) is shaded when that
    /// component is drawn with the default appearance.
    bool HasTintColor(Component component, State state) override;
    /// The left border colour of the box that carries the fill, 30 % toward
    /// white where it is shaded.
    igColor GetTintColor(Component component, State state) override;
    /// The panel in front is drawn checked.
    State GetBlockState() override;

    static constexpr double kBackTabShade = 0.92;
    /// How far a shaded border goes toward white.
    static constexpr double kBorderLightening = 0.3;
    static constexpr int32_t kInnerBorderFillEffect = 2;

protected:
    CSSBlockView* NewBlockView(Component component) override;

private:
    LayoutObjectViewContainerView* EnsureObjectContainer();
    /// The objects of the control with conditional formats look at their data again.
    void RefreshConditionalFormats(TabLayoutObjectView& control);

    struct BlockSlot {
        Component component;
        CSSBlockView** block;
    };
    /// The boxes inside the self block by component, in build order.
    std::array<BlockSlot, 6> InnerBlockSlots();
    Component FillComponent();

    CSSBlockView* mTabBlock{nullptr};
    CSSBlockView* mTabInnerBlock{nullptr};
    CSSBlockView* mTextBlock{nullptr};
    CSSBlockView* mPanelBlock{nullptr};
    CSSBlockView* mPanelInnerBlock{nullptr};
    CSSBlockView* mContentsBlock{nullptr};
    ViewID mTabControl{0};
    ViewID mLabel{0};
    ViewID mObjectContainer{0};
    ViewID mShadowView{0};
    Quarn::Coord mTabStripHeight{0};
    Quarn::Coord mTabLeft{0};
    Quarn::Coord mTabWidth{0};
};

/// The box of a panel's tab, painted as a plain box of its style each time.
class TabBlockView : public CSSBlockView {
public:
    void DrawBox(IGraphics& graphics) override;
};

/// A tab panel's inner-border block: the self block paints the inner border
/// along the tab-and-body shape, so this one paints nothing.
class TabPanelInnerBorderBlockView : public CSSBlockView {
public:
    void DrawBox(IGraphics&) override {}
    bool PaintsStyleBox() const override { return false; }
};

/// A tab panel's self block: it paints the tab and the body as one shape.
class TabPanelBlockView : public NonStandardShapeBoxView {
public:
    std::unique_ptr<CSSBoxRenderer> MakeBoxRenderer(IGraphics* graphics) override;
    /// The panel's box in its state now, whichever state the block was laid out in.
    const StyleImagedBox* GetStyleBox() override;
    /// The shape follows the panel's place in front or behind: drawn afresh each time.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
};
