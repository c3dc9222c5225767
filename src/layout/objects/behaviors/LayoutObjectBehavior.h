#pragma once

#include "basekit/Coord.h"
#include "basekit/NotificationSubject.h"
#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "ovengine/OVStyle.h"

#include <cstdint>

class DSDocWindow;
class IBlockViewDelegate;
class IView;
class LayoutObjectView;
class LayoutView;
struct ViewEvent;
namespace Quarn {
class LayoutObject;
class OVWindowModel;
} // namespace Quarn

/// What one layout object does in its view: the view draws, the behaviour
/// decides the object's state and what clicks, drags and drops do. It is
/// chosen once, by the window's user mode when the view is made, and lives
/// as long as its view.
class LayoutObjectBehavior : public Quarn::NotificationObserver {
public:
    using State = Quarn::OVStyle::State;
    using Component = Quarn::OVStyle::Component;

    /// Render-proxy bit that says its cached images are still good.
    static constexpr uint32_t kCachedImageValidFlag = 0x2;
    /// View flag: the view is framed from its object's layout-wide bounds.
    static constexpr uint32_t kNestedViewFlag = 0x20;
    /// Active-object kind of an entry that no view stands for.
    static constexpr int32_t kViewlessEntryKind = 7;
    /// The active object's view-part code of an entry that no list or table
    /// row holds (a column header, say).
    static constexpr int32_t kOutsideRowsViewPart = 6;

    LayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window, const Quarn::LayoutObject* object);
    ~LayoutObjectBehavior() override;
    LayoutObjectBehavior(const LayoutObjectBehavior&) = delete;
    LayoutObjectBehavior& operator=(const LayoutObjectBehavior&) = delete;

    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;
    virtual LayoutObjectView* GetViewConst() const;
    /// The interactive copy while the object is edited, else the original view.
    virtual LayoutObjectView* GetView() const;
    virtual LayoutObjectView* GetOriginalView() const;
    virtual LayoutObjectView* GetInteractiveView() const;
    virtual void SetInteractiveView(LayoutObjectView* view);
    /// The object on the window's current layout, by key; none when the view
    /// shows another layout or the object is gone.
    virtual Quarn::LayoutObject* FetchLayoutObject(bool forget);
    virtual const Quarn::LayoutObject* GetLayoutObjectConst();
    virtual Quarn::LayoutObject* GetLayoutObject();
    /// Where the view shows the object: its bounds as stored, placed where
    /// the window's size puts an object anchored as it is.
    virtual Quarn::CoordRect GetBounds();
    virtual Quarn::CoordRect GetUnrotatedBounds();
    /// `rect` is stored bounds, as every change of them is.
    virtual void SetBounds(const Quarn::CoordRect& rect, bool flag);
    /// A rectangle laid out in the object's stored bounds (one repetition of
    /// a field), placed as the object stands at the window's size.
    Quarn::CoordRect AutoresizeRect(const Quarn::CoordRect& rect);
    virtual Quarn::OVWindowModel* GetWindowModel() const;
    virtual DSDocWindow* GetDocWindow() const;
    virtual int16_t GetRepetition() const { return 1; }
    virtual bool IsRepeating() const { return false; }
    virtual bool AreRepetitionsHorizontal() const { return false; }
    virtual bool IsFirstRepetition() const { return true; }
    virtual bool IsLastRepetition() const { return true; }
    virtual bool IsEmptyTableCell() const { return false; }
    virtual State GetState() const = 0;
    /// Switches one state of the object on or off and redraws the view when
    /// its look can change; `view` none means GetView.
    virtual void SetState(State state, bool on, LayoutObjectView* view = nullptr);
    virtual IBlockViewDelegate* GetComponentEventDelegate(Component /*component*/) { return nullptr; }
    virtual bool ShouldPassEventToParent(Quarn::CoordPoint point) = 0;
    virtual bool PassesEventsThrough(Quarn::CoordPoint point) = 0;
    virtual bool CanEnterObject(const ViewEvent* event) = 0;
    virtual bool EnterObject(const ViewEvent* event);
    virtual void ExitObject(const ViewEvent* event);
    virtual bool DrawsActiveBorders(bool /*strict*/) { return false; }
    virtual bool DrawsBordersAndBackground(Component /*component*/) { return true; }
    virtual bool DrawsComponent(Component component) { return DrawsBordersAndBackground(component); }
    virtual bool DrawsStateStyling(Component /*component*/) { return true; }
    virtual bool DrawsIconOrScrollbar();
    /// Whether the object's box hides what lies beneath it: a text object
    /// with a plain fill (`classicRule`: and only in a classic theme outside
    /// layout mode), a field that is not a pop-up menu and has a background,
    /// in table view or a fixed part.
    virtual bool IsOpaque(bool classicRule);
    /// The width of a field's scroll-bar track (vertical scroll bar) or icon
    /// (icon, pop-up menu) in its style; 0 for other objects or without one.
    virtual Quarn::Coord GetIconOrScrollbarWidth();
    virtual bool OnMouseDown(const ViewEvent& event) = 0;
    virtual bool OnMouseUp(const ViewEvent& event) = 0;
    virtual void HandleDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) = 0;
    virtual bool AllowsAutoScroll() { return false; }
    virtual void OnMouseDragBegin(const ViewEvent& event) = 0;
    virtual void OnMouseDragEnd(const ViewEvent& event) = 0;
    virtual void OnMouseEnter(const ViewEvent& event) = 0;
    virtual void OnMouseLeave(const ViewEvent& event) = 0;
    /// Whether the current view takes enter and leave events at the point;
    /// (-1, -1) asks without a point.
    virtual bool IsEnterLeaveEventReceived(Quarn::CoordPoint point);
    /// The cursor over the current view; -1 leaves it to the views it lies in.
    virtual int32_t GetDefaultCursor() { return -1; }
    virtual void OnEndMouseTracking();
    virtual bool OnMouseDrag(IView* view, const ViewEvent& event) = 0;
    virtual void OnDragTargetEntered(void* /*drag*/) {}
    virtual void OnDragTargetUpdated(void* /*drag*/) {}
    virtual void OnDragTargetExited(void* /*drag*/) {}
    virtual bool OnDragTargetDrop(void* /*drag*/) { return false; }
    virtual bool CanBeDragTarget() { return false; }
    virtual void SetCanBeDragTarget(bool /*on*/) {}
    virtual bool OnDragSourceDataRequest(uint32_t /*flavor*/, void* /*data*/) { return false; }
    virtual bool IsPlainTextEditBox() { return false; }
    virtual bool GetHelpText(int32_t /*kind*/, int32_t /*context*/, Quarn::unistring& /*text*/) {
        return false;
    }
    /// Whether the window's active object is this object (in this view's row,
    /// and at this repetition unless `anyRepetition`).
    virtual bool IsActiveObject(bool anyRepetition);
    virtual bool IsVisibleByHideCondition(bool /*force*/) { return true; }
    virtual bool IgnoresStateChange(State state) { return state == Quarn::OVStyle::kPlaceholder; }

    // What the active object view asks while the object is active.
    /// The rectangle whose size the edit view takes: the object's unrotated
    /// bounds, since the edit view floats upright above a turned object.
    virtual Quarn::CoordRect GetActiveFrameRect() { return GetUnrotatedBounds(); }
    /// Whether the object's visibility is refreshed in its row once it is left.
    virtual bool WantsVisibilityRefresh() { return false; }
    /// The object lost the focus through the event (none from code).
    virtual void DropFocusState(const ViewEvent* event) { ExitObject(event); }
    /// Whether a hit on the view is refused when a saved click is replayed.
    virtual bool RefusesHit() { return false; }
    /// Whether the view may become the active view again without a go-to.
    virtual bool MayBecomeActiveWithoutGoto(bool /*flag*/) { return false; }

    const Quarn::KTSerialKey<9>& GetObjectKey() const { return mObjectKey; }
    /// In form view every view is in the current record's row; in list and
    /// table view a view is when its row shows the record at the cursor's
    /// row, or when it lies in no row.
    bool IsInCurrentRecordRow() const;
    /// Whether the active object lies in the portal the object is, or lies
    /// in, in the current record's row.
    bool IsActiveObjectInPortal();
    /// Lies in a navigation part, or in a header or footer of a list or table.
    bool IsInFixedPart();

protected:
    const Quarn::OVStyle::State::Transition& GetTransition() const { return mTransition; }

private:
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::LayoutObject* mObject{nullptr};
    /// The object store's stamp when mObject was found there; 0: not found yet.
    uint64_t mObjectStamp{0};
    /// The layout view the original view lies in, as found at the view tree's
    /// mShownStamp.
    const LayoutView* mShownView{nullptr};
    uint64_t mShownStamp{~uint64_t(0)};
    LayoutObjectView* mOriginalView{nullptr};
    LayoutObjectView* mInteractiveView{nullptr};
    DSDocWindow* mWindow{nullptr};
    Quarn::OVStyle::State::Transition mTransition;
};
