#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layoutmode/views/DynamicGuideLayer.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/PastePlacement.h"
#include "layoutmode/views/SelectionLayer.h"
#include "viewkit/Forward.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class IImage;
class OVDocWindow;
class PartManager;
class ProLayoutViewController;

/// The layout-mode views' manager of a window's selection. The document view
/// controller makes one for its window in layout mode and tells it when the
/// layout views were built again; dialogs bring its selection listener up to
/// date before they run. As the delegate of the layout-object views it keeps
/// the selected views (by their ids, so that a view may go at any time), runs
/// the click and marquee gestures the layout view controller starts, moves
/// the selection by a drag's distance and resizes an object whose handle is
/// dragged.
class SelectionViewManager : public ILayoutObjectViewDelegate,
                             public ISelectionKnobViewDelegate,
                             public ISelectionLayerSource,
                             public IGradientAngleKnobViewDelegate,
                             public ISelectionGlowLayerSource,
                             public IDynamicGuideLayerSource {
public:
    const std::set<ViewID>& GetSelectedViewIDs() const override { return mSelection; }
    /// The side of a knob's square, centred on a corner or an edge's middle
    /// of the selection's bounds; small selections get small knobs.
    static constexpr Quarn::Coord kKnobSize{8};
    static constexpr Quarn::Coord kSmallKnobSize{5};
    /// The farthest right and down anything in a layout reaches.
    static constexpr Quarn::Coord kLayoutLimit{32000};
    /// Modifiers of a drag: Shift, Ctrl and Alt.
    static constexpr uint64_t kShiftModifier = 0x1, kControlModifier = 0x4, kAltModifier = 0x40;
    /// The event's modifier under which a marquee takes only the objects it
    /// encloses wholly.
    static constexpr uint64_t kEnclosedHitModifier = 0x4;
    /// The grid's major spacing and its minor steps.
    static constexpr Quarn::Coord kGridMajorSpacing{104};
    static constexpr uint16_t kGridMinorSteps = 8;

    SelectionViewManager();
    SelectionViewManager(OVDocWindow& window, ProLayoutViewController& layoutViewController);
    ~SelectionViewManager() override;
    SelectionViewManager(const SelectionViewManager&) = delete;
    SelectionViewManager& operator=(const SelectionViewManager&) = delete;

    void Init() { mGridView->Init(kGridMajorSpacing, kGridMinorSteps); }
    /// The layout views were built again: the views selected are gone, while
    /// their objects stay selected in the layout. The new views of the
    /// objects the layout holds selected (after a command, an undo or a redo)
    /// become the selection, so that the knobs and the glow show on them.
    void RebuildViews();
    /// The knobs and the glow follow the views when the document scrolls.
    void FollowScroll() { RefreshSelectionDisplay(); }

    OVDocWindow* GetWindow() const { return mWindow; }
    SelectionLayer& GetSelectionLayer() { return *mSelectionLayer; }
    /// The layer that draws the selected objects' glow, redrawn as the selection changes.
    void SetGlowLayer(IView* layer);
    GridView& GetGridView() { return *mGridView; }
    /// The parts' views and the window's part selection; none without a window.
    PartManager* GetPartManager() const { return mPartManager.get(); }
    /// The views the other objects' edges are taken from for dynamic guides:
    /// visible, unselected, not inside a group.
    std::vector<LayoutObjectView*> CollectSnapCandidateViews() const;
    /// The first text baseline of the one selected view, in the layout view's
    /// coordinates; false unless exactly one view with a baseline is selected.
    bool GetSingleTextBaseline(Quarn::Coord& y) const;
    /// The grid follows the window's grid settings.
    void UpdateGrid();
    const LayoutSnapper& GetSnapper() const { return mSnapper; }
    /// The window's guide lines, made and moved by the user.
    GuideViewManager& GetGuideViewManager() { return mSnapper.GetGuideViewManager(); }
    ProLayoutViewController* GetLayoutViewController() const { return mLayoutViewController; }

    void SetSelectionListener(std::function<void()> listener) { mListener = std::move(listener); }
    /// Calls the selection listener's update, when one is set.
    void UpdateSelectionListener() {
        if (mListener) mListener();
    }

    /// The selected views that still exist, in the order of their ids.
    std::vector<LayoutObjectView*> GetSelectedViews() const;
    /// The first selected view (the lowest id); none for an empty selection.
    LayoutObjectView* GetPrimarySelectedView() const;
    /// The union of the selected views' frames in the layout view's
    /// coordinates; the zero rectangle for an empty selection.
    Quarn::CoordRect GetSelectionBounds() const;
    /// Posts the restyle and redisplay messages to every view whose selection
    /// changed since the last flush.
    void FlushSelectionRestyles();
    /// Where the next paste lands.
    Quarn::CoordPoint GetPasteLocation() const { return mPastePlacement.GetNextPastePosition(); }
    void SetPasteLocation(Quarn::CoordPoint point) { mPastePlacement.SetNextPastePosition(point); }
    PastePlacement& GetPastePlacement() { return mPastePlacement; }
    /// The state the inspector edits the selected objects in.
    void SetPickedState(Quarn::OVStyle::State state) { mPickedState = state; }

    // The inspector's choices for the selection: they belong to the window
    // in layout mode, not to the objects.
    /// A new pick redraws the selected views, which show it.
    Quarn::OVStyle::State GetStyleState() const { return mPickedState; }
    void SetStyleState(Quarn::OVStyle::State state);
    Quarn::OVStyle::Component GetObjectSubComponent() const override { return mInspector.subComponent; }
    void SetObjectSubComponent(Quarn::OVStyle::Component component);
    int32_t GetObjectStateType() const { return mInspector.stateType; }
    void SetObjectStateType(int32_t value) { mInspector.stateType = value; }
    int32_t GetObjectSubTypeSelectedIndex() const { return mInspector.subTypeIndex; }
    void SetObjectSubTypeSelectedIndex(int32_t value) { mInspector.subTypeIndex = value; }
    int32_t GetObjectState() const { return mInspector.objectState; }
    void SetObjectState(int32_t value) { mInspector.objectState = value; }
    int32_t GetSelectedObjectTypeID() const { return mInspector.objectTypeID; }
    void SetSelectedObjectTypeID(int32_t value) { mInspector.objectTypeID = value; }
    /// The state the object is drawn and edited in (none: the style state).
    Quarn::OVStyle::State GetEffectiveStyleState(const Quarn::LayoutObject* object) const;
    bool IsSelectedSubType(int32_t id) const;
    int32_t GetObjectAccLabelState() const;
    /// Sets the inspector's label state without recording a layout undo step.
    void SetObjectAccLabelState(int32_t value);

    // The selection.
    /// Admits the view when the selection's rules let it join (see the
    /// source); a tab or slide panel brings its control along.
    bool AddViewToSelection(LayoutObjectView& view, bool force);
    void RemoveViewFromSelection(LayoutObjectView& view);
    /// Empties the selection, the layout's objects' selected marks with it.
    void ClearSelection();
    /// A click gesture on the layout, from the press to the release.
    void BeginClickSelection(Quarn::CoordPoint point);
    void EndClickSelection();
    bool IsInClickGesture() const { return mClickGesture; }
    /// A marquee: the selection it starts from, each step's rectangle, the end.
    void BeginMarquee();
    /// Toggles the objects the rectangle covers against the selection the
    /// marquee started from.
    void SelectViewsInRect(const Quarn::CoordRect& rect, uint64_t modifiers);
    void EndMarquee();
    /// Set while a press on the empty layout could start no marquee; a move
    /// never turns into a drag out of the window meanwhile.
    void SetExternalDrop(bool on) { mExternalDrop = on; }
    bool IsExternalDrop() const { return mExternalDrop; }

    // The layout-object views' delegate.
    bool IsActive() const override { return mWindow != nullptr; }
    bool ReloadLayout() override;
    bool SelectView(LayoutObjectView& view, bool clearFirst, bool force) override;
    void DeselectView(LayoutObjectView& view) override;
    bool IsViewSelected(const LayoutObjectView& view) const override;
    bool SelectionFrameChanged() override;
    void RefreshSelection() override { FlushSelectionRestyles(); }
    /// Lays the knobs out again on the selected views where they are now and
    /// redraws the glow.
    void RefreshSelectionDisplay() override;
    Quarn::OVStyle::State GetSelectedObjectState(const Quarn::LayoutObject& object) override;
    bool PreviewsLook(Quarn::OVStyle::Component component, std::optional<Quarn::OVStyle::State> state) override;
    void ObjectMouseButton(LayoutObjectView& view, Quarn::CoordPoint point, bool down) override;
    void BeginMove(Quarn::CoordPoint point) override;
    /// A move begun without a press on an object (a field dragged from its
    /// tool) measures from `point`; off, the reference goes with the move.
    void SetMoveReference(Quarn::CoordPoint point, bool on);
    void TrackMove(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    void EndMove() override;
    bool DragSelectedObject(LayoutObjectView& view, const ViewEvent& event) override {
        return BeginDragOut(view, event);
    }
    /// Turns the move under way (Ctrl held) into a drag of the selection out
    /// of the window, once per move: the objects go back where the move
    /// began, and the drag carries them as layout XML, the record by which a
    /// layout of this program knows the drag, and, promised, their picture as
    /// a Windows metafile and as a bitmap for other programs (ProvideDragData). False, the step going
    /// on as a move, before the move has begun, a second time, or while a
    /// press on the empty layout is under way.
    bool BeginDragOut(LayoutObjectView& view, const ViewEvent& event);
    /// The drag-source record of a selection's drag: 32 bytes, all 0 but the
    /// byte at 24, which is 1.
    static std::vector<uint8_t> MakeDragSourceRecord();
    /// The selection drawn in a bitmap block: a 40-byte header (width, the
    /// height negated for rows from the top, 32 bits a pixel, 2834 pixels a
    /// metre) and the pixels. False, and no block, when there is nothing to
    /// draw or the picture cannot be made; an error 2 is reported for the latter.
    bool GetSelectionDIB(std::vector<uint8_t>& block);
    /// The selected objects drawn in a Windows metafile of the selection's
    /// bounds (recorded, then written by XWinMetafileRecorder), each object
    /// where it lies and nothing else of the layout. False, and no block,
    /// when nothing is selected.
    bool GetSelectionMetafile(std::vector<uint8_t>& block);
    /// A bitmap block of the picture; false, and no block, for no picture,
    /// one without pixels or one larger than a picture object may be.
    static bool MakeDIBBlock(const IImage* image, std::vector<uint8_t>& block);
    /// Puts each selected object (not locked, its container not selected)
    /// into the portal, panel or popover it now lies over, or out of the one
    /// it left (ReparentObjects); a selection that would mix a popover's
    /// inside with its outside is emptied. True, the layout views rebuilt,
    /// when some object changed container or stayed in a popover.
    bool ReparentMovedSelection();

    // The marks that show a drag what it lines up with.
    const std::vector<GuideMark>& GetGuideMarks() const override { return mGuideMarks; }
    /// The marks made afresh for the rectangle (the zero one: the selection's
    /// bounds), and the layer drawn again when it had or has any.
    void UpdateGuideMarks(uint32_t mask, bool resizing, const Quarn::CoordRect& rect);
    /// Ends the marks of a drag; `hideTip` hides the tracking tip as well.
    void ClearGuideMarks(bool redraw, bool hideTip) override;
    /// The layer that draws the marks; a new one at each build of the views.
    void SetDynamicGuideLayer(DynamicGuideLayer* layer);

    // The knobs.
    bool IsKnobDisabled(const SelectionKnobView& knob) override;
    void OnKnobMouseDown(SelectionKnobView& knob, Quarn::CoordPoint location) override;
    void OnKnobDrag(SelectionKnobView& knob, Quarn::CoordPoint start, Quarn::CoordPoint current,
                    uint64_t modifiers) override;
    void OnKnobMouseUp(SelectionKnobView* knob, Quarn::CoordPoint start, Quarn::CoordPoint current,
                       uint64_t modifiers) override;
    IView* GetKnobEventView() override;
    bool DrawKnobsAliased() override;
    bool AreKnobsShown() override;
    SelectionKnobRecord GetKnobRecord(int32_t index) override;
    /// The knob of that index, made by the selection layer.
    SelectionKnobView* GetKnob(int32_t index) const;
    /// One resize step from the knob's start point to the current one; the
    /// final step widens single objects to whole points. The new bounds.
    Quarn::CoordRect ResizeSelection(int32_t knob, Quarn::CoordPoint start, Quarn::CoordPoint current,
                                     uint64_t modifiers, bool final);
    /// A single selected line, or a group holding one.
    bool IsSingleLineSelected() const;

    // The gradient knobs.
    /// The view whose gradient fill the knobs edit: the one selected object
    /// (a panel, panel container or button bar may bring one more along), or
    /// the only object of a selected group, or a selected popover while it
    /// is shown; none otherwise, and none for the Inspector's sub-types that
    /// have no fill of their own.
    LayoutObjectView* GetGradientTarget() const;
    /// Places the two knobs over the gradient's start and end points, or
    /// takes them away when the target has no gradient fill.
    void PositionGradientKnobs();
    Quarn::CoordRect GetGradientKnobRect(bool start) override;
    void OnGradientKnobPress(GradientAngleKnobView& knob) override;
    void OnGradientKnobDrag(GradientAngleKnobView& knob, Quarn::CoordPoint delta) override;
    void OnGradientKnobRelease(GradientAngleKnobView& knob) override;
    /// The gradient with its start (or end) moved to the point of the fill
    /// rectangle, as percentages of the box, each kept to whole hundredths.
    /// False, the gradient unchanged, for an empty rectangle or a point
    /// that is not a number.
    static bool MoveGradientPoint(Quarn::OVStyle::Gradient& gradient, bool start, Quarn::CoordPoint point,
                                  const Quarn::CoordRect& fill);

    /// The tip shown beside a drag, in the window's tracking tip: position or
    /// size, in the ruler's units.
    void ShowTrackingTip(const Quarn::CoordRect& rect, bool isMove, Quarn::Coord rowHeight);
    void HideTrackingTip();
    const Quarn::unistring& GetTrackingTip() const { return mTrackingTip; }
    /// A length in the window's ruler units, as the rulers and tips write it.
    static Quarn::unistring FormatRulerValue(const OVDocWindow& window, Quarn::Coord length, int32_t kind);
    /// Hands the drag under way (`data`, its XDragRef) the metafile or the
    /// bitmap flavour it promised; false for any other flavour or when the
    /// picture cannot be made.
    bool ProvideDragData(uint32_t flavor, void* data) override;

private:
    /// One object a resize scales, found again by its key.
    struct ResizeRecord {
        Quarn::KTSerialKey<9> key;
        int32_t repetition{1};
        Quarn::CoordRect startFrame;
        Quarn::CoordPoint reference;
        Quarn::CoordPoint offset;
        uint32_t startFlags{0};
    };
    struct MoveRecord {
        ViewID view{0};
        Quarn::CoordRect startBounds;
    };
    /// The knobs are laid out again when the layer asks next.
    void MarkKnobsDirty();
    void UpdateKnobLayout();
    /// The bottom of the parts: nothing is dragged below it.
    Quarn::Coord GetPartsBottom() const;
    void CollectResizeRecords();
    /// Collects the dynamic guides' targets for the drag that begins.
    void RefreshGuideTargets();
    /// Records one undo point for the drag before its first change, and
    /// keeps the steps of the drag from recording points of their own.
    void BeginDragUndoPoint(int32_t kind);
    /// A drag that changed nothing leaves no undo step.
    void EndDragUndoPoint(bool changed);
    /// Widens the layout to the selection's right edge when it lies beyond it.
    void GrowLayoutToSelection();

    OVDocWindow* mWindow{nullptr};
    ProLayoutViewController* mLayoutViewController{nullptr};
    std::function<void()> mListener;
    /// Whether the view may join the selection as it stands now.
    bool MayJoin(LayoutObjectView& view) const;
    void NoteChanged(ViewID view);
    void RedisplaySelectedViews();

    SelectionLayer* mSelectionLayer{nullptr};
    std::array<SelectionKnobRecord, 8> mKnobRecords{};
    bool mKnobsDirty{true};
    /// Set while many views change at once: the knobs wait for the end.
    bool mBatch{false};
    bool mHasSelection{false};
    Quarn::unistring mTrackingTip;
    std::vector<GuideMark> mGuideMarks;
    ViewID mGlowLayer{0};
    ViewID mDynamicGuideLayer{0};
    GridView* mGridView{new GridView};
    LayoutSnapper mSnapper{*mGridView};
    std::set<ViewID> mSelection;
    std::unique_ptr<PartManager> mPartManager;
    std::vector<ViewID> mRestyles;
    std::set<ViewID> mMarqueeStart;
    bool mClickGesture{false};
    /// Panels selected during the click gesture: their contents join at its end.
    std::vector<Quarn::KTSerialKey<9>> mGesturePanels;
    bool mPopoverSelected{false};
    /// How many selected views lie inside a popover.
    size_t mPopoverContentCount{0};
    bool mGestureStartsInPopover{false};
    bool mExternalDrop{false};
    Quarn::OVStyle::State mPickedState{Quarn::OVStyle::kNormal};
    PastePlacement mPastePlacement;
    struct InspectorChoices {
        Quarn::OVStyle::Component subComponent{Quarn::OVStyle::kSelf};
        int32_t stateType{0};
        int32_t subTypeIndex{0};
        int32_t objectState{-1};
        int32_t objectTypeID{0};
    } mInspector;
    // The drag under way: where the press was, how far the selection has
    // been moved so far, and the view and handle being resized.
    bool mDragging{false};
    /// The move under way became a drag out of the window.
    bool mDragOutDone{false};
    // A drag out of the window let go in this window's own layout added objects here.
    bool mDragOutLandedHere{false};
    bool mHasPress{false};
    Quarn::CoordPoint mPressPoint;
    std::vector<MoveRecord> mMoveRecords;
    Quarn::CoordPoint mMoveStartOrigin;
    bool mResizing{false};
    /// Shift's axis lock: 0 off, 1 held, 3 horizontal only, 7 vertical only.
    int32_t mAxisLock{0};
    std::vector<ResizeRecord> mResizeRecords;
    Quarn::CoordRect mDragStartBounds;
    bool mFlippedHorizontally{false};
    bool mFlippedVertically{false};
    Quarn::CoordPoint mMinimumScale;
    bool mFrameChanged{false};
    // The gradient knobs' rectangles, in the layout view's coordinates; the
    // zero rectangle when none is shown.
    Quarn::CoordRect mGradientStart;
    Quarn::CoordRect mGradientEnd;
    bool mGradientChanged{false};
    bool mGradientLockReported{false};
    /// Writes the knob's point into the selection's gradient.
    void ApplyGradientKnob(bool start);
    // The drag's undo point: recorded, and the snapshot switch as it was.
    bool mDragPointRecorded{false};
    bool mSnapshotsWereEnabled{true};
    bool mDragPointPushed{false};
};
