#pragma once

#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"
#include "viewkit/BaseView.h"

#include "layout/render/boxes/BoxLength.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class CSSBoxRenderer;
class IBlockHostView;
class IBlockPositionSource;
class IBlockViewDelegate;
class InnerShadowMaskView;
class OuterShadowClipView;
class ShadowView;
class StyleImagedBox;
struct BoxShadow;

/// The view of one styled box: one style component of a layout object or
/// part, drawn in its host's state through the box renderer from the style
/// box its host supplies. It owns the views that make its box shadow: an outer
/// shadow is a sibling that the host places below the block (behind a clip
/// when the box does not cover it); an inset shadow is a hidden shadow view
/// over a hidden mask child, painted by the renderer inside the box.
class CSSBlockView : public BaseBackedView {
public:
    using Component = Quarn::OVStyle::Component;
    using State = Quarn::OVStyle::State;

    CSSBlockView();
    ~CSSBlockView() override;

    void Init(IBlockHostView* host, Component component, const Quarn::CoordRect& rect,
              IBlockViewDelegate* delegate, bool interactive);

    virtual IBlockHostView* GetBlockHost() const { return mHost; }
    /// A block shared by several hosts is lent to the one that uses it.
    void SetBlockHost(IBlockHostView* host) { mHost = host; }
    virtual void RemoveShadow();
    /// The style box of the current state; none when no style applies.
    virtual const StyleImagedBox* GetStyleBox();
    virtual ShadowView* GetShadowView() const { return mShadowView; }
    virtual IBlockPositionSource* GetPositionSource() const { return mPositionSource; }
    /// Lays the block and its nested blocks out: by the host when it places
    /// every one of them (IsHostPositioned), else by the box layout of their
    /// styles (widths, margins, floats, blocks out of flow).
    virtual void Relayout();
    virtual void LayoutFromHost();
    virtual void MarkNeedsLayout();
    /// Re-reads what depends on the style; with `shadowOnly` only the shadow.
    virtual bool UpdateFromStyle(bool shadowOnly);
    virtual void ConfigureRenderer(CSSBoxRenderer& renderer);
    /// The box layout of this block and what lies in it; false without a style box.
    virtual bool LayoutBlock(bool force);
    virtual Quarn::Coord GetPaddingTop();
    virtual Quarn::Coord GetPaddingBottom();
    virtual Quarn::Coord GetPaddingLeft();
    virtual Quarn::Coord GetPaddingRight();
    virtual Quarn::Coord GetBorderTop();
    virtual Quarn::Coord GetBorderBottom();
    virtual Quarn::Coord GetBorderLeft();
    virtual Quarn::Coord GetBorderRight();
    virtual Quarn::Coord GetHorizontalInsets();
    virtual Quarn::Coord GetVerticalInsets();
    virtual bool HasStandardShape() const { return true; }
    /// Whether DrawView paints the style box as the box renderer paints it:
    /// the outer shadow is left out where that box's fill covers it.
    virtual bool PaintsStyleBox() const { return true; }
    /// Copies the block rect into the frame and lines the shadow views up with it.
    virtual void ApplyFrame();
    virtual void DrawBox(IGraphics& graphics);

    // Views.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    Quarn::unistring GetImageCacheKey() const override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override;
    IView* HitTest(Quarn::CoordPoint point) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;
    void OnEndMouseTracking();
    bool IsEnterLeaveEventReceived() const { return receivesEnterLeave; }
    bool IsEnterLeaveEventSharedWithParent() const { return enterLeaveSharedWithParent; }
    Quarn::CoordRect GetHomogeneousRect();
    bool DoesDrawContent();
    bool CanRenderIntoAncestorNativeView() const;
    /// Sets the bounds larger or smaller than the frame (origin and size);
    /// children follow the change of size.
    void SetExplicitBounds(const Quarn::CoordRect& rect);

    // Accessibility.
    int32_t Automation_GetViewType() const;
    bool Automation_IsIgnored() const { return Automation_GetViewType() == 0; }
    bool Automation_IsSelected() const;
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    Quarn::unistring Automation_GetAutomationDescriptionAsUTF8String() const;

    void DebugStr(std::ostream& out, bool brackets) const;

    /// The style box for the state (the host's when none), over the frame
    /// rect in the view's own coordinates.
    const StyleImagedBox* GetStyleBox(std::optional<State> state);
    const StyleImagedBox* GetStyleBoxForUpdate(std::optional<State> state = std::nullopt);
    Component GetComponent() const { return mComponent; }
    IBlockViewDelegate* GetEventDelegate() const { return mDelegate; }
    void SetPositionSource(IBlockPositionSource* source, bool owns);
    InnerShadowMaskView* GetMaskView() const { return mMaskView; }
    OuterShadowClipView* GetClipView() const { return mClipView; }
    void SetShadowViews(ShadowView* shadow, InnerShadowMaskView* mask, bool needsClip);
    void SetShadowSpreadAndOffset(const BoxShadow& shadow);
    bool InnerShadowApplies();
    void AddFillingSubview(IView* child);
    void ClearShadowsRecursively();

    // The box layout.
    /// Auto: the reference; a percentage of it; an absolute value; -1 otherwise.
    static Quarn::Coord ResolveLength(const BoxLength& length, Quarn::Coord reference);
    /// Whether the host places this block and every nested one.
    bool IsHostPositioned();
    /// Hands every host-placed block's frame to its host.
    void ReportHostRects();
    /// The containing block: the styled parent (for a block out of flow the
    /// nearest one out of flow); with `orSelf`, a top-level block answers itself.
    CSSBlockView* GetContainingBlock(bool orSelf = false) const;
    Quarn::Coord GetContainingBlockWidth();
    /// A padding length: a percentage of the containing block's width.
    Quarn::Coord PaddingOf(const BoxLength& length);
    Quarn::Coord GetContentWidth();
    Quarn::Coord GetContentHeight();
    /// The used margins: left, top, right, bottom.
    const Quarn::Coord* GetUsedMargins() const { return mMargins; }
    Quarn::Coord GetPreferredWidth() const { return mPreferredWidth; }
    Quarn::Coord GetPreferredMinimumWidth() const { return mPreferredMinWidth; }
    void ComputePreferredWidths();
    void InvalidateLayout(bool propagate, CSSBlockView* stop);
    void MarkFlowDirty(CSSBlockView* floatView, bool noPropagation);

    const Quarn::CoordRect& GetBlockRect() const { return mBlockRect; }
    void SetBlockRect(const Quarn::CoordRect& rect) { mBlockRect = rect; }
    const Quarn::CoordRect& GetFrameRect() const { return mFrameRect; }
    bool HasHorizontalSymmetry() const { return mHorizontalSymmetry; }
    bool HasVerticalSymmetry() const { return mVerticalSymmetry; }
    bool HasAnyDirtyFlag() const { return needsLayout || flowDirty || positionedDescendantsDirty; }
    /// Laid out at the rectangle, with nothing in it marked since (its style
    /// included, in every block below it): laying it out again changes nothing.
    bool IsSettledAt(const Quarn::CoordRect& rect) const;

    // Public state that the owners set directly.
    bool laidOut{false};
    bool needsLayout{false};
    bool flowDirty{false};
    bool positionedDescendantsDirty{false};
    bool floating{false};
    bool outOfFlow{false};
    bool preferredWidthsDirty{false};
    bool geometryChanged{false};
    bool flowPositioned{false};
    bool hideTop{false};
    bool hideRight{false};
    bool hideBottom{false};
    bool hideLeft{false};
    bool rightIsRepetitionBorder{false};
    bool bottomIsRepetitionBorder{false};
    bool appliesPadding{true};
    bool appliesMarginsAndOffsets{true};
    bool needsStyleUpdate{false};
    bool interactive{true};
    /// The owner draws the box itself for now: a box of another shape paints nothing.
    bool noDraw{false};
    bool receivesEnterLeave{false};
    bool enterLeaveSharedWithParent{false};

private:
    /// What positions a block: its position source's values, else its style's.
    struct Positioning {
        int32_t position{0};
        int32_t floatValue{3};
        int32_t clear{0};
        int32_t boxSizing{0};
        BoxLength width, height, left, right, top, bottom;
    };
    struct FloatRecord {
        CSSBlockView* view{nullptr};
        Quarn::CoordRect rect;
        bool left{true};
        bool placed{false};
    };
    Positioning ReadPositioningValues(const StyleImagedBox& box) const;
    Quarn::Coord MarginOf(const BoxLength& margin, Quarn::Coord reference) const;
    Quarn::Coord ToBorderBox(Quarn::Coord size, bool horizontal, int32_t boxSizing);
    Quarn::Coord ToContentSize(Quarn::Coord size, bool horizontal, int32_t boxSizing);
    Quarn::CoordRect HostBlockRect() const;
    void ComputeWidth();
    void ComputeAbsoluteWidth();
    void ComputeHeight(Quarn::Coord contentHeight);
    void ComputeAbsoluteHeight();
    void ResolveVerticalMargins();
    Quarn::Coord ShrinkToFit(Quarn::Coord available);
    Quarn::Coord ResolveHeight(const Positioning& p);
    bool PercentageHeightBase(Quarn::Coord& base);
    Quarn::Coord LayoutChildren(bool force);
    void LayoutPositionedDescendants(bool force);
    void PlaceFloats(Quarn::Coord y);
    Quarn::Coord LowestFloatBottom(int sides) const;
    void FloatLimitsAt(Quarn::Coord y, Quarn::Coord height, Quarn::Coord& left, Quarn::Coord& right,
                       Quarn::Coord& nextBottom) const;
    Quarn::Coord AvailableWidthAt(Quarn::Coord y);
    Quarn::Coord ClearanceFor(CSSBlockView& child, Quarn::Coord y);
    bool IsSelfCollapsing();
    void SetRectCoordinate(Quarn::Coord& field, Quarn::Coord value);
    void LayoutFromHostRecursive();

    bool IsDelegated() const { return interactive && mDelegate; }
    bool IsItem() const;
    bool UpdateShadow(const StyleImagedBox* box);
    /// The outset of an inset shadow's mask beyond the box.
    static int MaskOutset(const BoxShadow& shadow);
    /// The distance an outer shadow reaches beyond the box.
    static double ShadowExtent(const BoxShadow& shadow);
    /// What a block paints opaque over its outer shadow, in its coordinates:
    /// the inside of its colour fill, clear of borders and corner curves, when
    /// the fill is opaque in the state drawn; empty otherwise.
    static Quarn::CoordRect OpaqueCover(IView& source, Quarn::CoordSize scaling);
    Quarn::Coord BorderWidth(int side);
    void ReadPositioning(const StyleImagedBox& box);

    IBlockHostView* mHost{nullptr};
    Component mComponent{Quarn::OVStyle::kSelf};
    IBlockViewDelegate* mDelegate{nullptr};
    bool mOwnsPositionSource{false};
    IBlockPositionSource* mPositionSource{nullptr};
    ShadowView* mShadowView{nullptr};
    InnerShadowMaskView* mMaskView{nullptr};
    OuterShadowClipView* mClipView{nullptr};
    Quarn::CoordRect mBlockRect;
    Quarn::CoordRect mFrameRect;
    /// Top, bottom, left, right of the block rect, twice.
    Quarn::Coord mEdges[8]{};
    std::optional<Quarn::CoordRect> mExplicitBounds;
    Quarn::Coord mMargins[4]{};
    // Positive and negative parts of the used top and bottom margins.
    Quarn::Coord mTopMarginPositive, mTopMarginNegative, mBottomMarginPositive, mBottomMarginNegative;
    Quarn::Coord mPreferredWidth, mPreferredMinWidth;
    std::vector<FloatRecord> mFloats;
    std::vector<ViewID> mPositionedDescendants;
    // The shadow's extent when its frame was last lined up.
    double mShadowExtent{0};
    bool mHasHomogeneousRect{false};
    bool mHorizontalSymmetry{true};
    bool mVerticalSymmetry{true};
};
