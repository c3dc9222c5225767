#pragma once

#include "basekit/NotificationSubject.h"
#include "dbcore/KTKey.h"
#include "layout/objects/IActiveObjectViewEventTarget.h"
#include "layout/render/DragHandlerView.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "viewkit/IAutomationElement.h"

#include <cstdint>
#include <optional>
#include <memory>
#include <vector>

class CSSBlockView;
class DSDocWindow;
class IPageBreakFunctor;
class IImageCacheEntryDelegate;
class ILayoutObjectViewDelegate;
class IPlatformControlViewFactory;
class LayoutObjectBadgeView;
class LayoutObjectBehavior;
class LayoutView;
class PortalRowView;
class SlideMgr;
class LayoutObjectRenderProxy;
class LayoutObjectRenderProxyManager;
class LayoutViewBuilder;
class PartsView;
class PopoverLayoutObjectView;
struct RowContext;
namespace Quarn {
class LayoutObject;
}

/// The view of one layout object for one record (and portal row) and
/// repetition. It draws the object on two styled block views (the object's box
/// and its inner border) and follows the object through its render proxy,
/// whose changes arrive as numbered view messages; its behaviour decides what
/// input does. The object kinds' own views build on it.
class LayoutObjectView : public DragHandlerView,
                         public IBlockHostView,
                         public IActiveObjectViewEventTarget,
                         public Quarn::NotificationObserver,
                         public IAutomationElement {
public:
    /// View flags.
    static constexpr uint32_t kBlockViewsBuiltFlag = 0x1;
    static constexpr uint32_t kContentsBuiltFlag = 0x2;
    /// The became-visible message is on its way.
    static constexpr uint32_t kVisibleMessagePendingFlag = 0x4;
    /// The block views need layout; no cached picture is taken meanwhile.
    static constexpr uint32_t kNeedsBlockLayoutFlag = 0x8;
    static constexpr uint32_t kLayoutModeFieldTextFlag = 0x10;
    /// The frame comes from the object's layout-wide bounds; made apart from
    /// its parent's view.
    static constexpr uint32_t kBuiltApartFlag = 0x20;
    /// The first view of its object (later repetitions and segments have it clear).
    static constexpr uint32_t kPrimaryViewFlag = 0x40;
    static constexpr uint32_t kBlockViewSharingFlag = 0x80;
    /// Object flags.
    static constexpr uint32_t kLockedObjectFlag = 0x2;
    static constexpr uint32_t kHasToolTipObjectFlag = 0x4000;
    /// Layout-view flag under which views take messages however the window stands.
    static constexpr uint32_t kPrintingLayoutViewFlag = 0x100000;
    /// State-byte flag: the view shows a vertical scroll bar.
    static constexpr uint8_t kVerticalScrollBarStateFlag = 0x10;
    /// Colours of the layout-mode selection glow.
    static constexpr igColor kSelectionGlowColor{0.333f, 0.612f, 0.949f, 0.5f};
    static constexpr igColor kLockedSelectionGlowColor{0.616f, 0.706f, 1.0f, 0.3f};

    /// A view that stands for an object outside any window.
    LayoutObjectView(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    LayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                     const Quarn::KTAbstractKey& recordKey, int16_t repetition);
    ~LayoutObjectView() override;

    /// Takes the frame (when given) and makes the view's render proxy, which
    /// the manager registers and keeps; the view's end unregisters it.
    void Init(const Quarn::CoordRect* frame, LayoutObjectRenderProxyManager* manager);
    void SetControlViewFactory(IPlatformControlViewFactory* factory) { mControlViewFactory = factory; }
    IPlatformControlViewFactory* GetControlViewFactory() const { return mControlViewFactory; }
    const std::shared_ptr<LayoutObjectBehavior>& GetBehavior() const { return mBehavior; }
    /// The behaviour names the cursor over the view; without one the views
    /// it lies in do.
    int32_t GetDefaultCursor() const override;
    ILayoutObjectViewDelegate* GetDelegate() const { return mDelegate; }

    DSDocWindow* GetWindow() const { return mWindow; }
    const Quarn::KTSerialKey<9>& GetObjectKey() const { return mObjectKey; }
    /// kNoObjectKey for a view that shows no object.
    const Quarn::KTSerialKey<9>& GetLayoutObjectKey() const { return mObjectKey; }
    /// The record shown: the row's, in a list or table row; else the one the view was made for.
    const Quarn::KTSerialKey<9>& GetRecordKey() const;
    /// The portal row the view lies in; the null key outside portals.
    const Quarn::KTSerialKey<9>& GetPortalRowKey() const { return mPortalRowKey; }
    void SetPortalRow(const Quarn::KTAbstractKey& rowKey) { mPortalRowKey = rowKey; }
    bool IsInPortalRow() const { return mPortalRowKey.GetValue() != 0; }
    /// The repetition of the field it shows (from 1).
    int16_t GetRepetition() const { return mRepetition; }
    void SetRepetition(int16_t repetition) { mRepetition = repetition; }
    /// The proxy through which the view hears of its object's changes; none
    /// until the view is registered with a render-proxy manager.
    LayoutObjectRenderProxy* GetRenderProxy() const { return mRenderProxy; }
    void SetRenderProxy(LayoutObjectRenderProxy* proxy) { mRenderProxy = proxy; }
    LayoutObjectRenderProxyManager* GetRenderProxyManager() const { return mProxyManager; }

    uint32_t GetViewFlags() const { return mViewFlags; }
    bool HasViewFlag(uint32_t bits) const { return (mViewFlags & bits) != 0; }
    void SetViewFlag(uint32_t bits, bool on) { mViewFlags = on ? (mViewFlags | bits) : (mViewFlags & ~bits); }

    /// What the builder gives each new view: extra flags, the build flag, the
    /// parts view it is built for and the row (none in form view).
    void SetBuildContext(uint32_t extraFlags, bool buildFlag, PartsView* partsView, RowContext* row);
    PartsView* GetPartsView() const;
    RowContext* GetRow() const { return mRow; }

    /// Whether the view builds its contained views even without the build flag.
    virtual bool WantsToBuildContents() const { return true; }
    /// Builds the views of the objects it holds (and a popover button's open popover).
    virtual bool BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder);
    /// The builder finished the contained views.
    virtual void OnContentsComplete() {}
    virtual void BuildPortalRows() {}
    /// Places the view at its object's bounds in its parent.
    void RecomputeFrame();

    // The view's own operations, in the order every object view knows them.
    virtual LayoutObjectView* CreateClone() { return nullptr; }
    /// The object; `refresh` forgets a cached one first. None once it is gone.
    virtual Quarn::LayoutObject* FetchLayoutObject(bool refresh);
    virtual Quarn::LayoutObject* FetchLayoutObjectIfAny(bool refresh);
    virtual const Quarn::LayoutObject* GetLayoutObjectConst() const { return GetLayoutObject(); }
    /// The object in the window's layout now; none outside a window or once it is gone.
    virtual Quarn::LayoutObject* GetLayoutObject() const;
    virtual bool IsBeingClosed() const { return false; }
    virtual void BindToRow(bool select, bool buildNow, PartsView* partsView, PortalRowView* portalRowView);
    /// Makes the two block views; answers the inner one, under which content goes.
    virtual CSSBlockView* BuildSubviews();
    virtual void BuildSubviewsIfNeeded();
    /// Only the outline counts as the object: layout mode, a box without fill,
    /// and not an object showing content all over its box (text, field, graphic).
    virtual bool IsHitOnOutlineOnly(const StyleImagedBox* box);
    virtual bool IsEnclosedByRect(const Quarn::CoordRect& rect);
    virtual bool HitTestObjectShape(Quarn::CoordPoint point);
    virtual bool IsTableViewBodyCell();
    virtual bool IsVisibleOrActive();
    virtual bool BuildContentObjectViews(bool force, LayoutViewBuilder* builder);
    virtual void MarkContentObjectViewsBuilt() { SetViewFlag(kContentsBuiltFlag, true); }
    virtual bool SetSelected(bool selected, bool exclusive);
    virtual Quarn::CoordRect GetCachedFrame();
    virtual Quarn::CoordRect GetObjectFrame() { return GetCachedFrame(); }
    virtual Quarn::CoordPoint GetBadgeAnchorPoint();
    virtual void MoveObjectBy(Quarn::CoordPoint delta, const Quarn::CoordPoint* grid);
    virtual void ResizeObjectBy(const Quarn::CoordRect& bounds, int32_t a, int32_t b, bool skip, bool keep);
    virtual void BeginInteractiveChange() {}
    virtual void EndInteractiveChange() {}
    virtual void UpdateVisibility(bool force);
    virtual void SetVisibleAndRedisplay(bool visible);
    /// The hide condition's answer.
    virtual bool ShouldBeVisible();
    virtual Quarn::CoordRect GetFrameInParent();
    virtual void DrawSelectionGlow(IGraphics& graphics);
    virtual Quarn::CoordRect GetInvalidationRect();
    virtual void RedisplayObject() { NeedsDisplay(true); }
    virtual bool RedrawsOnEveryStateChange() { return false; }
    virtual void OnRecordDataChanged() {}
    virtual IView* GetTextObject() { return nullptr; }
    virtual bool RefusesMouseEvent(const ViewEvent& event);
    virtual void SetBlockRectOverride(const Quarn::CoordRect& rect) { mBlockRectOverride = rect; }
    virtual void Restyle();
    virtual void LayoutContents(const Quarn::CoordRect& /*bounds*/) {}
    virtual void LayoutIfNeeded(bool force);
    virtual void MapStyleComponent(StyleImagedBox& /*box*/, Component /*component*/, State /*state*/) {}
    /// How printing left the view: where sliding put it, back at its object's
    /// own frame (a blank form, a part continued from the page before), or
    /// hidden (an object that does not print or whose hide condition holds).
    enum SlideState : uint8_t { kSlid = 0, kUnslid = 1, kSlidHidden = 2 };
    /// Puts the view in the state. Back at its own frame with a builder, a
    /// container that has not built its contents builds them, so that the
    /// continued part shows all of them.
    virtual void SetSlideState(uint8_t state, LayoutViewBuilder* builder);
    uint8_t GetSlideState() const { return mSlideState; }
    virtual void RegisterForSliding(SlideMgr& /*manager*/) {}
    virtual void ApplySliding(SlideMgr& /*manager*/) {}
    virtual Quarn::CoordRect GetContentRect(Quarn::CoordRect* frame, bool flag);
    /// A repetition that is not the first (last) of its field's repetitions
    /// shown leaves its box open on that side, so neighbours join.
    virtual void SetRepetitionEdges(bool first, bool last);
    virtual bool IsPrintTextAdjustable() { return false; }
    virtual void PrepareTextForPrint(bool /*a*/, bool /*b*/) {}
    virtual void AdjustForPageBreak(Quarn::Coord /*y*/) {}
    /// While its part is laid out on a page: the texts the view draws (its
    /// own and those of the views it holds, short of other object views,
    /// which take their own call) ask `breaks` about every line, in the
    /// page's coordinates, so that a line the page break would cut waits
    /// for the next page. None draws every line again.
    virtual void PrepareForPageLayout(IPageBreakFunctor* breaks);
    /// A view about to print that still waits to be shown takes its waiting
    /// messages and builds its contents now: the page is drawn once.
    void PrepareForPrintedPage();
    virtual bool IsTableView();
    virtual IView* GetComponentViewAndRect(Quarn::CoordRect& rect, Component component);
    virtual void OnObjectBoundsChanged();
    virtual IView* GetInteractiveContentView() { return this; }
    virtual IView* GetTextView() { return nullptr; }
    virtual const void* GetAuxiliaryState() { return nullptr; }
    virtual void SetAuxiliaryState(const void* /*value*/) {}
    virtual const Quarn::KTSerialKey<9>& GetRecordID() const { return GetRecordKey(); }
    virtual uint64_t GetPortalRow() const;
    virtual void GoToObject();
    virtual bool GetFocusRingColor(igColor& color);
    /// The frame in the parent and the unrotated frame (origin 0, 0) of the object.
    virtual Quarn::CoordRect ComputeFrameRect(Quarn::CoordRect* unrotated);
    virtual bool IsBlockViewSharingEnabled() const { return HasViewFlag(kBlockViewSharingFlag); }
    virtual void SetBlockViewSharingEnabled(bool on) { SetViewFlag(kBlockViewSharingFlag, on); }
    virtual void UpdateContentFrame() {}
    virtual void AttachBlockViews();
    /// With sharing on, the view that draws takes the shared blocks (and the
    /// self block's shadow) back under itself.
    virtual void RestoreSharedBlockViews();
    virtual void HandleViewMessage(uint64_t message);
    virtual void SyncFrameWithObject();
    /// Whether the view's picture may be kept and reused: it draws content
    /// and has its object; the active object's view also needs its behaviour
    /// and a box not drawn from a picture.
    virtual bool CanCacheImage();
    /// The delegate that answers the image cache for the view; none: the view
    /// is drawn directly each time.
    virtual std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() { return nullptr; }
    /// None while the blocks await layout, the view cannot be cached or has
    /// no delegate: the view is then drawn directly.
    ImageCacheEntry::Ptr CreateImageCacheForView() override;
    /// The rectangle less what the self box's effects (its drop shadow) cast
    /// beyond the block rectangle on each side.
    Quarn::CoordRect InsetByEffects(const Quarn::CoordRect& rect);
    /// The object's style over its theme's, as its boxes read it.
    const Quarn::IStyle* GetObjectStyle();
    /// The key of the object's box as drawn now: object, state, repetition
    /// edges, what the behaviour draws and the conditional colours. Held by
    /// the view until it is asked again.
    virtual const Quarn::unistring& BuildImageCacheKey();
    /// With the behaviour (none before the behaviours are made), the delegate
    /// (layout mode only) and the window's render-proxy manager.
    virtual void InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior,
                                  ILayoutObjectViewDelegate* delegate,
                                  LayoutObjectRenderProxyManager* manager);

    // The active object's operations.
    /// The view that floats above the layout while the object is edited in
    /// place; none for objects edited where they stand.
    virtual LayoutObjectView* GetEditView() { return nullptr; }
    /// Whether the view lies inside the window's active object view; `strict`
    /// also counts the original view of an object edited in an interactive copy.
    bool BelongsToActiveObject(bool strict);
    /// The window's active object view: the enclosing layout view's, else the window's own.
    IView* FindActiveObjectView();
    /// Whether an active object view shows the view while it is active; it
    /// answers `shown` unless a kind knows better.
    virtual bool ShowsWhenActive(bool shown) { return shown; }
    /// The view stops being the active view.
    virtual void OnLeaveActive() {}
    virtual void SetHoldsActiveObject(bool holds) { mHoldsActiveObject = holds; }
    bool HoldsActiveObject() const { return mHoldsActiveObject; }
    /// Readies the sub-views of an edit view inside its parts view.
    virtual void PrepareSubviewsForEditing(int32_t first, int32_t second, PartsView* partsView,
                                           int32_t third);
    /// Lays the edit view out once it floats at its place; `final` after the
    /// frame is set for good.
    virtual void FinishEntryLayout(bool final);
    void SetInPlaceRect(const Quarn::CoordRect& rect) { mInPlaceRect = rect; }
    const Quarn::CoordRect& GetInPlaceRect() const { return mInPlaceRect; }
    /// The frame of the view in the focus state: the block rect of the focused box.
    virtual void GetFocusStateFrame(Quarn::CoordRect& frame);
    /// The flag the style metrics of the view are built with.
    virtual bool GetStyleMetricsFlag(int32_t /*which*/) { return IsTableViewBodyCell(); }
    /// The engine loaded the field again: the shown text follows.
    virtual void ReloadText() { OnRecordDataChanged(); }
    /// Native views (web viewers and other platform controls) stop a growing
    /// text frame above them.
    virtual bool HostsNativeView() const { return false; }
    bool HasVerticalScrollBarFlag() const { return (mStateByte & kVerticalScrollBarStateFlag) != 0; }
    void SetVerticalScrollBarFlag(bool on) {
        mStateByte =
            on ? (mStateByte | kVerticalScrollBarStateFlag) : (mStateByte & ~kVerticalScrollBarStateFlag);
    }
    /// Takes the event itself while an object is active when the object can be entered.
    bool AcceptsActiveObjectEvent(const ViewEvent& event) override;

    CSSBlockView* GetSelfBlockView() const { return mSelfBlockView; }
    CSSBlockView* GetInnerBlockView() const { return mInnerBlockView; }
    PortalRowView* GetPortalRowView() const;
    /// The parts view's layout view, else the nearest one up the tree.
    LayoutView* GetEnclosingLayoutView();
    bool IsLayoutModeWindow() const;
    /// The messages waiting, in arrival order.
    const std::vector<uint64_t>& GetPendingMessages() const { return mPendingMessages; }
    bool IsWaitingForVisibility() const { return mVisibilityRequested; }
    /// Told (once per request) when the view shows after asking; Viewkit's
    /// drawing and the view's own visibility changes bring it.
    virtual void ViewVisibleNotification();
    void NotifyWhenVisible();
    /// Tells the views of the top-level view that asked to be told when they
    /// show, and now show inside the area (top-level coordinates), before
    /// the area is drawn: what they build on being seen is then drawn in the
    /// same pass, not in one after it. Answers whether any was told.
    static bool NotifyWaitingViewsShownIn(IView& topLevel, const Quarn::CoordRect& area);
    /// A became-visible message still on its way is lost with the window's
    /// tree: the view asks again, so that its held messages run when it shows.
    void OnViewOrphanedFromTopLevelHierarchy() override;

    /// The layout-mode badge view the factory added; none.
    LayoutObjectBadgeView* GetBadgeView() const;
    void SetBadgeView(LayoutObjectBadgeView* view);

    // Views.
    /// The badge view stays in front of every other child.
    void AddChild(IView* child) override;
    void SetFrame(const Quarn::CoordRect& frame) override;
    /// The bounds with the box's outer shadow, its shadow view and the
    /// layout-mode badge, so that none of them is clipped away.
    Quarn::CoordRect GetDisplayRect() override;
    /// What a box of the component laid over the rectangle paints, in the
    /// view's state: the rectangle and the outer shadow its style casts.
    Quarn::CoordRect GetComponentDisplayRect(const Quarn::CoordRect& rect, Component component);
    IView* HitTest(Quarn::CoordPoint point) override;
    bool HitTest(const Quarn::CoordRect& rect, bool contained);
    bool DoesIntersect(const Quarn::CoordRect& rect) const { return GetBounds().DoesIntersect(rect); }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;
    bool OnKeyDown(const ViewEvent& event) override;
    bool OnKeyUp(const ViewEvent& event) override;
    bool OnModifiersChanged(const ViewEvent& event) override;
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMouseDragEnd(const ViewEvent& event) override;
    void OnEndMouseTracking() override;
    /// A promised flavour of a drag begun on this view: the behaviour's answer.
    bool OnDragSourceDataRequest(uint32_t flavor, void* drag, uint32_t item) override;
    bool CanBeDragTarget(void* drag) override;
    void OnDragTargetEntered(void* drag) override;
    void OnDragTargetUpdated(void* drag) override;
    void OnDragTargetExited(void* drag) override;
    bool OnDragTargetDrop(void* drag) override;
    Quarn::CoordPoint GetAutoScrollDelta(Quarn::CoordPoint point) override;

    // The block views' host.
    Quarn::CoordRect GetBlockRect() override;
    State GetBlockState() override;
    void UpdateBlocks(bool recompute, bool redraw) override;
    const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& rect, Component component,
                                               State state) override;
    /// None until objects carry styles: the blocks then draw nothing of their own.
    const StyleImagedBox* GetStyleBox(const Quarn::CoordRect& rect, Component component,
                                      State state) override;
    bool DrawsComponentBox(Component component) override;
    /// The object's text style in the state: its own values over its theme's.
    ObjectTextStyle GetTextStyle(State state);
    bool DrawsContent() override { return GetLayoutObject() != nullptr; }
    void PlaceShadowView(IView* view, CSSBlockView* block) override;
    bool GetBackgroundColorOverride(Component component, State state, igColor& color) override;
    bool GetIconColorOverride(Component component, State state, igColor& color) override;
    /// Block layout is gathered: bits are set now and the manager sends one
    /// deferred-content message per view later.
    void RequestBlockLayout(bool needed, bool now);
    bool IsTableBody();
    bool IsInHeaderFooterOrNavigationPart();
    bool IsLayoutMode() { return IsLayoutModeWindow(); }
    bool HasTintColor(Component, State) override { return false; }
    bool UsesSharedBlockViews() const { return mUsesSharedBlockViews; }
    IBlockImageCacheSource* GetImageCacheSource() override;

    /// The script runtime let a frozen window go.
    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;

    /// A popover button's popover view, made with the window's builder when
    /// `build` and there is none; none for other views.
    PopoverLayoutObjectView* GetPopoverView(bool build);
    void SetPopoverView(PopoverLayoutObjectView* view);

    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;

    /// Label picking (layout mode, Design behaviour only): mode 1 hooks the
    /// view into event dispatch so that pointing at a text object highlights
    /// it and clicking it makes it the object's label; any other mode unhooks
    /// it, and mode 0 also clears the label.
    void SetLabelPickingMode(int32_t mode);
    bool OnHookedEvent(const ViewEvent& event) override;
    /// The text object's view highlighted while picking; none once that view is gone.
    static LayoutObjectView* GetLabelPickingHighlightedView();

    /// What assistive tools are told of every object (LayoutObjectAutomation):
    /// a plain view (type 0) named by its label or accessibility title, found
    /// as "Layout Object: <id>"; left out while it or its object is missing
    /// from what is shown. The kinds answer in their own way where they differ.
    int32_t Automation_GetViewType() const override { return 0; }
    bool Automation_IsIgnored() const override;
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override;

protected:
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// A new block view for the component, before it is set up; kinds whose
    /// box has a shape of its own make theirs.
    virtual CSSBlockView* NewBlockView(Component component);

private:
    /// Whether a message may be handled now (see OnMessage).
    bool CanReceiveMessages();
    bool MustWaitForFrozenWindow();
    void QueueMessage(uint64_t message, bool requestVisibility);
    void ProcessPendingMessages();
    void StopObservingScriptRuntime();
    bool HasVisibleArea() const;
    /// The behaviour's answers, with what a view without one stands for.
    State BehaviorState() const;
    bool BehaviorPassesToParent(Quarn::CoordPoint point) const;
    bool BehaviorIsActiveObject() const;
    int16_t BehaviorRepetition() const { return mRepetition; }
    igColor ColorBeneathObject();
    /// Where the self box's drop shadow falls, when it casts one.
    std::optional<Quarn::CoordRect> GetShadowCastRect();
    CSSBlockView* MakeBlockView(Component component);
    /// Holds these two as the block views (retained), letting the old ones go.
    void TakeBlockViews(CSSBlockView* self, CSSBlockView* inner);
    /// Whether conditional colours are out of the question for the state:
    /// no formats, a blank form that draws no backgrounds, or a focus state.
    bool ConditionalColorsSuppressed(State state);
    bool FocusBackgroundOverride(Component component, State state, igColor& color);
    /// The last applying format that sets the property for the component.
    bool FindConditionalColor(Component component, int32_t property, igColor& color);

    /// The block views' key source: the view's key, per component and window.
    class BlockImageCacheSource : public IBlockImageCacheSource {
    public:
        explicit BlockImageCacheSource(LayoutObjectView& view) : mView(view) {}
        Quarn::unistring GetImageCacheKey(Component component) const override;
        bool CanRenderIntoAncestorNativeView(Component) const override { return false; }
        const Quarn::IStyle* GetStyle(Component) const override { return nullptr; }
        bool UsesUniformBorder() const override { return false; }
        bool CachesFill(Component) const override { return false; }

    private:
        /// A component's key as last written, with what it was written from.
        struct ScopedKey {
            Component component{};
            ViewID layoutView{0};
            Quarn::KTSerialKey<9> object;
            /// The view's own key it was written over.
            Quarn::unistring base;
            Quarn::unistring key;
        };
        LayoutObjectView& mView;
        mutable std::vector<ScopedKey> mKeys;
    };

    /// What the picture key is written from: the key is written again only
    /// when one of these moved. Colours and sizes are kept as their bits, so
    /// that values that compare equal but print apart (0 and -0) still tell.
    struct ImageKeyInputs {
        Quarn::KTSerialKey<9> object;
        int32_t state{0};
        /// 0: not repeating; 1: a first or last repetition; 2: one between,
        /// told by its size.
        uint8_t repetition{0};
        bool first{false};
        bool last{false};
        uint32_t size[2]{};
        bool box{false};
        bool activeBorders{false};
        bool iconOrScrollbar{false};
        bool background{false};
        bool icon{false};
        uint32_t colors[8]{};
        bool operator==(const ImageKeyInputs&) const = default;
    };
    ImageKeyInputs GatherImageKeyInputs();
    std::optional<ImageKeyInputs> mImageKeyInputs;
    Quarn::unistring mImageKey;

    std::shared_ptr<LayoutObjectBehavior> mBehavior;
    ILayoutObjectViewDelegate* mDelegate{nullptr};
    /// A press that left the object unselected: the drag after it moves nothing.
    IPlatformControlViewFactory* mControlViewFactory{nullptr};
    std::vector<uint64_t> mPendingMessages;
    bool mVisibilityRequested{false};
    Quarn::NotificationSubject* mObservedRuntime{nullptr};
    CSSBlockView* mSelfBlockView{nullptr};
    CSSBlockView* mInnerBlockView{nullptr};
    ViewID mPortalRowView{0};
    Quarn::CoordRect mBlockRectOverride{kNoBlockRectOverride};
    Quarn::CoordRect mCachedFrame;
    // The reach of the outer shadow, asked for by every pass over the view and
    // every dirty rectangle that climbs through it: kept for the block rect,
    // state, parent, proxy and boxes it was worked out from, and forgotten with any
    // message the view takes.
    struct ShadowCastMemo {
        bool known{false};
        Quarn::CoordRect block;
        int32_t state{0};
        const IView* parent{nullptr};
        const LayoutObjectRenderProxy* proxy{nullptr};
        uint64_t boxGeneration{0};
        std::optional<Quarn::CoordRect> cast;
    };
    ShadowCastMemo mShadowCastMemo;
    static constexpr Quarn::CoordRect kNoBlockRectOverride{Quarn::Coord::kMaximum, Quarn::Coord::kMaximum,
                                                           Quarn::Coord::kMaximum, Quarn::Coord::kMaximum};
    DSDocWindow* mWindow{nullptr};
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::KTSerialKey<9> mRecordKey;
    Quarn::KTSerialKey<9> mPortalRowKey;
    int16_t mRepetition{1};
    LayoutObjectRenderProxy* mRenderProxy{nullptr};
    LayoutObjectRenderProxyManager* mProxyManager{nullptr};
    uint32_t mViewFlags{kPrimaryViewFlag | kNeedsBlockLayoutFlag};
    uint32_t mExtraFlags{0};
    bool mBuildFlag{false};
    ViewID mPartsView{0};
    // The enclosing layout view last found, for the hierarchy stamp and the
    // parts view it was found with.
    LayoutView* mEnclosingLayoutView{nullptr};
    uint64_t mEnclosingStamp{UINT64_MAX};
    ViewID mEnclosingPartsView{0};
    RowContext* mRow{nullptr};
    ViewID mPopoverView{0};
    ViewID mBadgeView{0};
    bool mUsesSharedBlockViews{false};
    bool mHoldsActiveObject{false};
    uint8_t mStateByte{0};
    uint8_t mSlideState{kSlid};
    Quarn::CoordRect mInPlaceRect;
    BlockImageCacheSource mImageCacheSource{*this};
};
