#pragma once

#include "basekit/Coord.h"
#include "basekit/Coord3x3Matrix.h"
#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "viewkit/Forward.h"

#include <vector>

/// How a view scales and shifts its content within its frame (a zoomed
/// document): a point p of the view lies at
/// frame origin + translation + scale x (p - bounds origin) in its parent.
struct ViewAffineTransform {
    double sx{1};
    double sy{1};
    Quarn::CoordPoint translation;
    bool operator==(const ViewAffineTransform&) const = default;
};

/// A node of the view tree. A parent retains its children and draws, hits and
/// converts through them; everything else keeps the view's id and looks it up
/// again, so that a message or a timer for a view that died finds nothing.
///
/// Lifetime: a new view holds one reference, its creator's. The usual pattern is
/// to hand it to Viewkit::AutoReleaseView at once and let each holder retain it;
/// the last Release deletes it, which releases its children in turn.
///
/// Geometry: the frame is in the parent's coordinates; the bounds are the view's
/// own coordinates, at its bounds origin (0, 0 unless scrolled) with the frame's
/// size, divided by the view's scale. A view turned by a quarter, half or
/// three-quarter turn (its rotation) keeps its frame as the turned footprint
/// in its parent; its bounds are the unturned size, and drawing, hit testing,
/// conversions and invalidation turn its content about the footprint.
///
/// Transform: drawing, hit testing, conversions and invalidation all go
/// through the view's affine transform.
class IView : public Quarn::RefCountedObj {
public:
    static constexpr ViewID kNullViewID = 0;

    IView();
    ~IView() override;
    IView(const IView&) = delete;
    IView& operator=(const IView&) = delete;

    // Identity and lifetime.
    ViewID ID() const { return mID; }
    static IView* ViewByIDIfExists(ViewID id);
    /// The live view, provided a window root is reachable from it.
    static IView* ViewByIDIfExistsAndIsNotInOrphanedHierarchy(ViewID id);
    static bool Exists(ViewID id) { return ViewByIDIfExists(id) != nullptr; }
    static size_t GetLiveViewCount();
    void Release() { RemoveReference(); }

    /// A window root stands for a window's content; views not under one are orphaned.
    void SetIsWindowRoot(bool on) { mIsWindowRoot = on; }
    bool IsWindowRoot() const { return mIsWindowRoot; }
    bool IsInOrphanedHierarchy() const;
    /// Device pixels per view unit on a window root; views take their root's (1
    /// without one). The root's owner sizes and redraws after changing it.
    void SetBackingScaleFactor(double scale);
    double GetBackingScaleFactor() const;

    // The tree. Children run back to front: the last child is frontmost.
    IView* GetParent() const { return mParent; }
    /// The next view on a walk up: the owner of a view that implements IOwningView
    /// and has one, else the parent. Owned views are shown away from their owner
    /// (a popover's content, a portal's rows) but belong to it.
    IView* GetOwnerOrParent() const;
    /// Changes whenever a view gains or loses a parent or is destroyed (an
    /// owner is named by its ID, so its end counts too): what a walk up the
    /// tree found stays true while this is unchanged.
    static uint64_t GetHierarchyStamp() { return sHierarchyStamp; }
    const std::vector<IView*>& GetChildren() const { return mChildren; }
    IView* GetTopLevelView();
    bool IsDescendantOf(const IView* ancestor) const;
    /// Adds the view in front of the other children, taking it from its old parent.
    virtual void AddChild(IView* child);
    void InsertChildViewBelowChildView(IView* child, IView* sibling);
    void BringChildViewToFront(IView* child);
    void SendChildViewToBack(IView* child);
    /// Drops the parent's reference, which may be the last. Views of a window's
    /// tree hear OnViewOrphanedFromTopLevelHierarchy first.
    void RemoveFromParent();
    /// Told, on the view and each of its descendants, when a view of a
    /// window's tree is removed from it (not when it moves within the tree).
    virtual void OnViewOrphanedFromTopLevelHierarchy() {}

    // Geometry.
    virtual void SetFrame(const Quarn::CoordRect& frame);
    void SetFrame(const Quarn::CoordRect& frame, const Quarn::CoordRect& unrotatedFrame,
                  double rotationDegrees);
    const Quarn::CoordRect& GetFrame() const { return mFrame; }
    const Quarn::CoordRect& GetUnrotatedFrame() const { return mUnrotatedFrame; }
    double GetRotation() const { return mRotation; }
    Quarn::CoordRect GetBounds() const {
        const bool sideways = mQuarterTurns % 2 != 0;
        return {mBoundsOrigin.x, mBoundsOrigin.y, (sideways ? mFrame.height : mFrame.width) / mTransform.sx,
                (sideways ? mFrame.width : mFrame.height) / mTransform.sy};
    }
    /// Clockwise quarter turns of the view's content on the screen (0 to 3):
    /// a rotation in degrees is counter-clockwise, and only whole quarter
    /// turns are drawn turned.
    int GetQuarterTurns() const { return mQuarterTurns; }
    /// Scrolls the view's content; the caller marks what it wants redrawn.
    void SetBoundsOrigin(Quarn::CoordPoint origin) { mBoundsOrigin = origin; }
    const ViewAffineTransform& GetAffineTransform() const { return mTransform; }
    /// A scale of 0 or below is refused; the view's area is redrawn.
    void SetAffineTransform(const ViewAffineTransform& transform);
    /// How many of its top-level view's units one unit of this view spans: the
    /// product of its own and its ancestors' scales.
    Quarn::CoordSize GetScaleToTopLevel() const;

    /// A point in this view's coordinates, in the other view's; a null view means
    /// the coordinates of this view's top-level view.
    Quarn::CoordPoint ConvertPointToView(Quarn::CoordPoint point, const IView* other) const;
    Quarn::CoordPoint ConvertPointFromView(Quarn::CoordPoint point, const IView* other) const;
    Quarn::CoordPoint GetPointInTermsOfView(Quarn::CoordPoint point, const IView* other) const {
        return ConvertPointToView(point, other);
    }
    Quarn::CoordRect GetBoundingRectOfRectInTermsOfView(const Quarn::CoordRect& rect,
                                                        const IView* other) const;
    /// A point or rectangle of this view in its parent's coordinates, and back.
    Quarn::CoordPoint ConvertPointToParent(Quarn::CoordPoint point) const;
    Quarn::CoordPoint ConvertPointFromParent(Quarn::CoordPoint point) const;
    Quarn::CoordRect ConvertRectToParent(const Quarn::CoordRect& rect) const;
    Quarn::CoordRect ConvertRectFromParent(const Quarn::CoordRect& rect) const;

    /// The part of the bounds that shows through every ancestor's bounds; empty
    /// when nothing shows (hidden here or above).
    Quarn::CoordRect GetVisibleBounds() const;
    /// The same; false when nothing shows.
    bool GetVisibleBounds_Accurate(Quarn::CoordRect& visible) const;
    /// Whether the view lies under the top-level view and some of it shows
    /// inside the area (the top-level view's coordinates).
    bool ShowsInside(const IView& topLevel, const Quarn::CoordRect& area) const;
    /// Scrolls the nearest enclosing ScrollView by the least amount that shows the
    /// rectangle (this view's coordinates), then each scroll view further out by
    /// what shows of it there; a rectangle larger than the view shows its
    /// top-left part. Before each scroll view moves, the views from this one up to
    /// it may adjust the rectangle (AdjustScrollRectOfDescendent). `animate` is
    /// accepted; scrolling here is immediate.
    void ScrollRectToVisible(const Quarn::CoordRect& rect, bool animate);
    /// A descendant (or this view) asks its scroll view to show `rect`; both
    /// rectangles are in this view's coordinates, `visibleRect` being what the
    /// scroll view shows now. The view may widen, narrow or move the rectangle.
    virtual void AdjustScrollRectOfDescendent(Quarn::CoordRect& /*rect*/, const Quarn::CoordRect& /*visibleRect*/,
                                              IView* /*view*/) {}
    /// How the view floats as a child of a scroll view's document: 0 it scrolls
    /// with the document, 1 it keeps its place when the document scrolls
    /// sideways, 2 when it scrolls up and down, 3 both.
    virtual int32_t GetFloatingViewOption() const { return 0; }
    /// The cursor kind to show while the mouse is over the view; -1 leaves it to
    /// the parent (the event system shows the arrow, 0, when no view names one).
    virtual int32_t GetDefaultCursor() const { return -1; }

    /// Moves each edge of the rectangle (this view's coordinates) to the nearest
    /// device pixel of the window, so that views sharing an edge still share it.
    void SnapRectToPhysicalPixels_ToEnsureAbuttment(Quarn::CoordRect& rect) const;
    /// The point (this view's coordinates) at the window's nearest device pixel.
    Quarn::CoordPoint SnapPointToPhysicalPixelBoundary_Nearest(Quarn::CoordPoint point) const;
    /// Makes the height a whole number of device pixels: rounded up when
    /// `roundUp`, else to the nearest; with `keepVisible` a positive height never
    /// becomes 0 (it keeps one pixel).
    void SnapHeightToPhysicalPixels_ToEnsureAbuttment(Quarn::Coord& height, bool roundUp,
                                                      bool keepVisible) const;

    /// How the view follows a change of its parent's size, for parents that
    /// lay their children out by it: the flexible parts of each axis (the
    /// margins and the size) share the change equally; 0 leaves the view alone.
    enum AutoresizingFlags : uint32_t {
        kMinXMargin = 1,
        kWidthSizable = 2,
        kMaxXMargin = 4,
        kMinYMargin = 8,
        kHeightSizable = 16,
        kMaxYMargin = 32,
    };
    void SetAutoresizingMask(uint32_t mask) { mAutoresizingMask = mask; }
    uint32_t GetAutoresizingMask() const { return mAutoresizingMask; }
    /// Moves and sizes the view by its mask after its parent was `oldSize` large.
    void ResizeWithOldSuperviewSize(Quarn::CoordSize oldSize);

    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }
    /// Visible itself and every ancestor.
    bool IsVisibleInHierarchy() const;
    /// The area the view paints, in its own coordinates: its bounds, and what
    /// it draws beyond them (a shadow, a glow). Its parent clips it to this
    /// area and invalidation reaches all of it.
    virtual Quarn::CoordRect GetDisplayRect() { return GetBounds(); }
    void SetDoesDrawContent(bool on) { mDrawsContent = on; }
    bool DoesDrawContent() const { return mDrawsContent; }
    /// Nonzero user flags keep the view's descendants out of Draw: the view
    /// stands for them itself (a cached picture of the subtree).
    void SetDescendentsExcludedFromRenderByUserFlags(uint32_t flags) { mExcludedUserFlags = flags; }
    uint32_t GetDescendentsExcludedFromRenderByUserFlags() const { return mExcludedUserFlags; }

    /// The frontmost visible view at the point (this view's coordinates): this
    /// view, a descendant, or null when the point lies outside the bounds.
    virtual IView* HitTest(Quarn::CoordPoint point);
    /// The tip shown where the pointer rests at the point (this view's
    /// coordinates); empty where the view shows none.
    virtual Quarn::unistring GetToolTipText(Quarn::CoordPoint /*point*/) const { return {}; }

    // Drawing.
    /// Draws this view and its visible children; `dirty` is in this view's coordinates.
    void Draw(IGraphics& graphics, const Quarn::CoordRect& dirty);
    virtual void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty);
    /// Told after a drawing pass has drawn the view and its children.
    virtual void ViewDidRender() {}

    /// The key of the picture this view shares with the views that answer the same
    /// key (see BaseBackedView); empty: the view keeps its own.
    virtual Quarn::unistring GetImageCacheKey() const { return {}; }

    // Invalidation. Requests gather, clipped by each ancestor's bounds, into one
    // dirty rectangle kept by the top-level view in its own coordinates; the
    // window's host draws that rectangle and clears it. A hidden view asks nothing.
    /// `contentChanged`: the view's drawing itself changed, not only what lies
    /// over it. It is for overrides that keep their drawing in an image; the
    /// dirty rectangle grows the same either way.
    virtual void NeedsDisplay(bool contentChanged = true);
    /// `rect` in this view's coordinates.
    virtual void NeedsDisplayInRect(const Quarn::CoordRect& rect, bool contentChanged = true);
    /// What the top-level view gathered; empty when nothing waits or on other views.
    const Quarn::CoordRect& GetDirtyRect() const { return mDirtyRect; }
    void ClearDirty() { mDirtyRect = {}; }

    // Messages. A message to a vanished view is dropped.
    /// Runs the target's OnMessage now; false when it did not run.
    static bool SendMessage(ViewID target, void* data, uint64_t message, int64_t argument, bool flag = false);
    /// Queues the message for Viewkit::DeliverPostedMessages, in posting order, no
    /// earlier than `delaySeconds` on the clock.
    static void PostMessage(ViewID target, void* data, uint64_t message, int64_t argument,
                            double delaySeconds = 0);
    static void SetMessagesEnabled(bool on);
    static bool GetMessagesEnabled();
    /// `flag` is true for a message that was posted and comes from the queue.
    virtual void OnMessage(void* data, uint64_t message, int64_t argument, bool flag);

    // Timers on the clock, repeating every `seconds` until released.
    ViewTimerID AcquireTimer(double seconds);
    void ReleaseTimer(ViewTimerID timer);
    virtual void OnTimer(ViewTimerID timer);

    // Events.
    /// Gives the view the event, then its ancestors until one handles it; the
    /// location is taken from this view's coordinates into the target's.
    bool PassEventToView(IView* target, const ViewEvent& event);
    /// Hooked views see every dispatched event before its target, the latest
    /// pushed first; OnHookedEvent returning true consumes it.
    void PushOntoEventHookChain();
    void RemoveFromEventHookChain();
    virtual bool OnHookedEvent(const ViewEvent& event);
    /// Mouse events go to the capturing view whatever lies under the mouse.
    void SetMouseCapture();
    void ReleaseMouseCapture();
    static IView* GetMouseCaptureView();
    /// Key events go first to the view holding the keyboard capture (then up its
    /// ancestors), else to the root of the tree the event came to.
    void SetKeyboardCapture();
    void ReleaseKeyboardCapture();
    static IView* GetKeyboardCapture();

    /// Ends what the event system tracks for mouse input (the pressed view, the
    /// mouse capture) without telling the views, after input was refused half way.
    void CleanupEventSystem();

    /// The handlers; true when the view handled the event.
    virtual bool OnMouseDown(const ViewEvent& event);
    virtual bool OnMouseUp(const ViewEvent& event);
    virtual bool OnMouseMove(const ViewEvent& event);
    virtual bool OnMouseDrag(const ViewEvent& event);
    virtual bool OnMouseEnter(const ViewEvent& event);
    virtual bool OnMouseLeave(const ViewEvent& event);
    virtual bool OnScrollWheel(const ViewEvent& event);
    /// A touch or trackpad gesture (ViewEvent::Kind::Gesture) over the view.
    virtual bool OnGesture(const ViewEvent& event);
    virtual bool OnKeyDown(const ViewEvent& event);
    virtual bool OnKeyUp(const ViewEvent& event);
    virtual bool OnModifiersChanged(const ViewEvent& event);
    /// The window holding the view tree lost or got back the keyboard focus.
    virtual void OnKeyboardFocusLost() {}
    virtual void OnKeyboardFocusRestored() {}

    // Text input. The platform's text-input and input-method requests reach
    // the view that holds the keyboard; a view that edits no text answers
    // that editing is unavailable and takes nothing.
    virtual bool TextEditingIsAvailable() { return false; }
    virtual void OnIMECompositionStart() {}
    /// True when the composition ended in a text field.
    virtual bool OnIMECompositionEnd() { return false; }
    virtual void ShouldRepositionIMECompositionWindows() {}
    virtual void OnPositionableIMECandidateWindowOpen(int32_t /*value*/) {}
    /// The kind of what is being entered (0: nothing).
    virtual int32_t OnPositionableIMECandidateWindowClose() { return 0; }
    /// The text from `start` to `end` inclusive; its length.
    virtual int32_t GetTextContentInRange(Quarn::unistring& text, int32_t /*start*/, int32_t /*end*/) {
        text.clear();
        return 0;
    }
    virtual bool HasMarkedText() { return false; }
    virtual void GetMarkedTextRange(int32_t& start, int32_t& end) { start = end = 0; }
    virtual void GetSelectedTextRange(int32_t& start, int32_t& end) { start = end = 0; }
    virtual void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) { rect = {}; }
    /// The character index at the point (this view's coordinates); -1 for none.
    virtual int32_t CharacterIndexAtPoint(Quarn::CoordPoint /*point*/) { return -1; }
    virtual void OnTextInsertion(const TextInput& /*input*/) {}
    virtual void OnSetMarkedText(const TextComposition& /*composition*/) {}
    virtual void OnUnmarkText(int32_t /*value*/) {}
    virtual bool WillDisplayTextInputCandidates() { return false; }
    /// A mouse button went down and has not come up yet.
    static bool AnyMouseButtonDown();

    // Drops. `drag` is the platform's drag reference, which the view asks for
    // the drag's location, modifiers, action and data.
    /// The view that takes a drop at the point (this view's coordinates).
    virtual IView* GetViewForDropAtPoint(Quarn::CoordPoint point) { return HitTest(point); }
    virtual bool CanBeDragTarget(void* /*drag*/) { return false; }
    virtual void OnDragTargetEntered(void* /*drag*/) {}
    virtual void OnDragTargetUpdated(void* /*drag*/) {}
    virtual void OnDragTargetExited(void* /*drag*/) {}
    /// True when the view took the drop.
    virtual bool OnDragTargetDrop(void* /*drag*/) { return false; }
    /// A drop target asks the view that began the drag for a flavour it
    /// promised: the view hands the data to the drag's item through the
    /// platform's drag calls and answers true, or answers false.
    virtual bool OnDragSourceDataRequest(uint32_t /*flavor*/, void* /*drag*/, uint32_t /*item*/) {
        return false;
    }

    /// Told by a top-level back end with which the view registered, around each
    /// presentation of its back buffer.
    virtual void OnBackBufferWillDisplay() {}
    virtual void OnBackBufferDidDisplay() {}

protected:
    /// Paints the view's own content for Draw; DrawView unless a subclass keeps
    /// its drawing elsewhere (a backing image).
    virtual void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty);
    /// Told, on the top-level view, each area its dirty rectangle took in.
    virtual void DirtyRectGrew(const Quarn::CoordRect& area);

private:
    friend class Viewkit;
    bool HandleEvent(const ViewEvent& event);
    void DetachChild(IView* child);
    void TellOrphaned();
    /// The point in the top-level view's coordinates.
    Quarn::CoordPoint ToTop(Quarn::CoordPoint point) const;
    Quarn::CoordPoint FromTop(Quarn::CoordPoint point) const;
    /// The turn of the content into the frame's footprint, in parent units
    /// from the frame's origin (identity without a turn).
    Quarn::Coord3x3Matrix GetTurnMatrix() const;
    /// The area the view covers in its parent, for a change of frame, visibility or parent.
    void InvalidateFrameInParent();
    /// The display rect in the parent's coordinates.
    Quarn::CoordRect GetDisplayRectInParent();

    static inline uint64_t sHierarchyStamp{0};

    ViewID mID{kNullViewID};
    IView* mParent{nullptr};
    std::vector<IView*> mChildren;
    Quarn::CoordRect mFrame;
    Quarn::CoordRect mUnrotatedFrame;
    double mRotation{0};
    int mQuarterTurns{0};
    Quarn::CoordPoint mBoundsOrigin;
    ViewAffineTransform mTransform;
    Quarn::CoordRect mDirtyRect;
    bool mVisible{true};
    bool mDrawsContent{true};
    uint32_t mExcludedUserFlags{0};
    bool mIsWindowRoot{false};
    double mBackingScale{1};
    uint32_t mAutoresizingMask{0};
};
