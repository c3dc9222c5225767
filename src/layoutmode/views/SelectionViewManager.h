#pragma once

#include "dbcore/KTKey.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/PastePlacement.h"
#include "layoutmode/views/SelectionLayer.h"
#include "viewkit/Forward.h"

#include <functional>
#include <set>
#include <vector>

class OVDocWindow;
class ProLayoutViewController;

/// The layout-mode views' manager of a window's selection. The document view
/// controller makes one for its window in layout mode and tells it when the
/// layout views were built again; dialogs bring its selection listener up to
/// date before they run. As the delegate of the layout-object views it keeps
/// the selected views (by their ids, so that a view may go at any time), runs
/// the click and marquee gestures the layout view controller starts, moves
/// the selection by a drag's distance and resizes an object whose handle is
/// dragged.
class SelectionViewManager : public ILayoutObjectViewDelegate {
public:
    /// The side of a handle's square, centred on a corner or an edge's middle
    /// of a selected object's frame.
    static constexpr Quarn::Coord kHandleSize{8};
    /// The event's modifier under which a marquee takes only the objects it
    /// encloses wholly.
    static constexpr uint64_t kEnclosedHitModifier = 0x4;
    /// The grid's major spacing and its minor steps.
    static constexpr Quarn::Coord kGridMajorSpacing{104};
    static constexpr uint16_t kGridMinorSteps = 8;

    SelectionViewManager() = default;
    SelectionViewManager(OVDocWindow& window, ProLayoutViewController& layoutViewController)
        : mWindow(&window), mLayoutViewController(&layoutViewController) {}

    void Init() { mGridView.Init(kGridMajorSpacing, kGridMinorSteps); }
    /// The layout views were built again: the views selected are gone, while
    /// their objects stay selected in the layout.
    void RebuildViews();
    /// The views follow the document view's scrolling.
    void FollowScroll() {}

    OVDocWindow* GetWindow() const { return mWindow; }
    SelectionLayer& GetSelectionLayer() { return mSelectionLayer; }
    /// The layer that draws the selected objects' glow, redrawn as the selection changes.
    void SetGlowLayer(IView* layer);
    GridView& GetGridView() { return mGridView; }
    const LayoutSnapper& GetSnapper() const { return mSnapper; }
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
    Quarn::OVStyle::State GetStyleState() const { return mPickedState; }
    void SetStyleState(Quarn::OVStyle::State state) { mPickedState = state; }
    Quarn::OVStyle::Component GetObjectSubComponent() const { return mInspector.subComponent; }
    void SetObjectSubComponent(Quarn::OVStyle::Component component) { mInspector.subComponent = component; }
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
    void RefreshSelectionDisplay() override {}
    Quarn::OVStyle::State GetSelectedObjectState(const Quarn::LayoutObject& object) override;
    void ObjectMouseButton(LayoutObjectView& view, Quarn::CoordPoint point, bool down) override;
    void BeginMove(Quarn::CoordPoint point) override;
    void TrackMove(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    void EndMove() override;
    bool DragSelectedObject(LayoutObjectView&, const ViewEvent&) override { return false; }
    /// The selection is never offered as data to other programs.
    bool ProvideDragData(uint32_t, void*) override { return false; }

private:
    /// Which edges of the frame a handle moves: -1 the left (top) one, 1 the
    /// right (bottom) one, 0 neither.
    struct Handle {
        int8_t x;
        int8_t y;
    };
    /// The handle of a selected view under the point, when there is one.
    bool FindHandleAt(Quarn::CoordPoint point, ViewID& view, Handle& handle) const;
    void MoveSelectionTo(Quarn::CoordPoint offset);
    void ResizeTo(Quarn::CoordPoint offset);
    /// Records one undo point for the drag before its first change, and
    /// keeps the steps of the drag from recording points of their own.
    void BeginDragUndoPoint(int32_t kind);
    void EndDragUndoPoint();

    OVDocWindow* mWindow{nullptr};
    ProLayoutViewController* mLayoutViewController{nullptr};
    std::function<void()> mListener;
    /// Whether the view may join the selection as it stands now.
    bool MayJoin(LayoutObjectView& view) const;
    void NoteChanged(ViewID view);

    SelectionLayer mSelectionLayer;
    ViewID mGlowLayer{0};
    GridView mGridView;
    LayoutSnapper mSnapper{mGridView};
    std::set<ViewID> mSelection;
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
    bool mHasPress{false};
    Quarn::CoordPoint mPressPoint;
    Quarn::CoordPoint mMoved;
    ViewID mResizedView{0};
    Handle mHandle{0, 0};
    Quarn::CoordRect mResizeStartBounds;
    bool mFrameChanged{false};
    // The drag's undo point: recorded, and the snapshot switch as it was.
    bool mDragPointRecorded{false};
    bool mSnapshotsWereEnabled{true};
};
