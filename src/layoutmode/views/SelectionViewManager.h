#pragma once

#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "viewkit/Forward.h"

#include <functional>
#include <vector>

class OVDocWindow;
class ProLayoutViewController;

/// The layout-mode views' manager of a window's selection. The document view
/// controller makes one for its window in layout mode and has it rebuild its
/// views after each update pass; dialogs bring its selection listener up to
/// date before they run. As the delegate of the layout-object views it keeps
/// the selected views, moves the selection by a drag's distance and resizes
/// an object whose handle is dragged.
class SelectionViewManager : public ILayoutObjectViewDelegate {
public:
    /// The side of a handle's square, centred on a corner or an edge's middle
    /// of a selected object's frame.
    static constexpr Quarn::Coord kHandleSize{8};

    SelectionViewManager() = default;
    SelectionViewManager(OVDocWindow& window, ProLayoutViewController& layoutViewController)
        : mWindow(&window), mLayoutViewController(&layoutViewController) {}

    void Init() {}
    /// The selection's knobs and guides follow the layout views just built.
    void RebuildViews() {}
    /// The views follow the document view's scrolling.
    void FollowScroll() {}

    OVDocWindow* GetWindow() const { return mWindow; }
    ProLayoutViewController* GetLayoutViewController() const { return mLayoutViewController; }

    void SetSelectionListener(std::function<void()> listener) { mListener = std::move(listener); }
    /// Calls the selection listener's update, when one is set.
    void UpdateSelectionListener() {
        if (mListener) mListener();
    }

    /// The selected views that still exist, in the order they were selected.
    std::vector<LayoutObjectView*> GetSelectedViews() const;
    /// Posts the restyle and redisplay messages to every view whose selection
    /// changed since the last flush.
    void FlushSelectionRestyles();
    /// Where the next paste lands.
    Quarn::CoordPoint GetPasteLocation() const { return mPasteLocation; }
    void SetPasteLocation(Quarn::CoordPoint point) { mPasteLocation = point; }
    /// The state the inspector edits the selected objects in.
    void SetPickedState(Quarn::OVStyle::State state) { mPickedState = state; }

    // The layout-object views' delegate.
    bool IsActive() const override { return mWindow != nullptr; }
    bool EnsureLayoutOpen() override;
    bool SelectView(LayoutObjectView& view, bool exclusive, bool allowGrouped) override;
    void DeselectView(LayoutObjectView& view) override;
    bool SelectionFrameChanged() override;
    void RefreshSelection() override { FlushSelectionRestyles(); }
    void RefreshSelectionDisplay() override {}
    Quarn::OVStyle::State GetSelectedObjectState(const Quarn::LayoutObject& object) override;
    void ObjectMouseButton(LayoutObjectView& view, Quarn::CoordPoint point, bool down) override;
    void BeginObjectDrag(Quarn::CoordPoint point) override;
    void HandleObjectDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    void EndObjectDrag() override;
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
    std::vector<ViewID> mSelection;
    std::vector<ViewID> mRestyles;
    Quarn::OVStyle::State mPickedState{Quarn::OVStyle::kNormal};
    Quarn::CoordPoint mPasteLocation;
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
