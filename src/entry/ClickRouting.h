#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "ovengine/TriggerAction.h"
#include "ovengine/ViewTargetDescriptor.h"
#include "viewkit/ViewEvent.h"

#include <cstdint>
#include <memory>

class ActiveObjectView;
class IView;
class DSDocWindow;

/// A click in the layout view of a window in browse or find mode: the
/// layout-object view pressed (or the one it lies in) is asked to become the
/// active object, in the record of the row it lies in, through its behaviour
/// and the window's active object view. The event's location is in the
/// window's layout view; the behaviour gets it in the object view's own.
/// True when a layout-object view took the click.
bool EnterClickedObject(DSDocWindow& window, IView* pressed, const ViewEvent& event);

/// A click kept to be made again: at its point of the top-most view, with its
/// button and modifiers. Performed by the script runtime after a trigger's
/// script, or at once when the views under the click were rebuilt.
class MouseEventTrigger : public Quarn::TriggerAction {
public:
    /// From a button-down (or button-up) event whose location is in `eventView`.
    MouseEventTrigger(IView& eventView, const ViewEvent& event);
    /// A button-down at the point, then its button-up unless a button is
    /// held; from a button-up only the up.
    void PerformAction(Quarn::OVWindowModel& window) override;
    void Perform();

    Quarn::CoordPoint GetPoint() const { return mPoint; }
    bool IsDown() const { return mIsDown; }

private:
    uint64_t mTopMostView{0};
    Quarn::CoordPoint mPoint;
    int32_t mButton{0};
    uint64_t mModifiers{0};
    bool mIsDown{false};
};

/// A go-to that a trigger's script interrupted: after the script the click is
/// made again when the same object of the same record row still lies under
/// it, else the object is gone to in the saved row. Nothing happens when the
/// window shows another layout by then.
class AOGotoObjectTrigger : public Quarn::TriggerAction {
public:
    /// The target the click at `event` in `eventView` went to; without an
    /// event nothing is replayed.
    AOGotoObjectTrigger(DSDocWindow& window, const Quarn::ViewTargetDescriptor& descriptor, IView* eventView,
                        const ViewEvent* event);
    AOGotoObjectTrigger(const AOGotoObjectTrigger&) = default;
    void PerformAction(Quarn::OVWindowModel& window) override;

    const Quarn::ViewTargetDescriptor& GetDescriptor() const { return mDescriptor; }

private:
    /// Whether the views under the saved point still show the saved object and row.
    bool IsSameTarget(IView& top) const;

    uint64_t mTopMostView{0};
    Quarn::CoordPoint mPoint;
    uint64_t mModifiers{0};
    bool mHadButtonDown{false};
    int32_t mButton{0};
    Quarn::ViewTargetDescriptor mDescriptor;
    Quarn::KTSerialKey<9> mLayoutKey;
};

/// What the event hook of the active object view asks of its window.
class IEventHookContext {
public:
    /// The view an event is for, as the hook sees it.
    struct Target {
        /// The view handles the click itself (it goes to its object on its own).
        bool takesEvents{false};
        /// The view lies inside the active object's view.
        bool belongsToActiveObject{false};
        /// A text object other than the one edited in place (layout mode).
        bool isOtherTextObject{false};
        /// The button that opened the shown popover.
        bool isPopoverButton{false};
    };
    virtual ~IEventHookContext() = default;

    virtual bool HasActiveView() const = 0;
    virtual bool IsActiveObjectViewShown() const = 0;
    virtual bool IsLayoutMode() const = 0;
    virtual bool IsTableView() const = 0;
    virtual bool IsEditingLayoutText() const = 0;
    virtual bool IsPopoverShown() const = 0;
    virtual Target FindTarget(const ViewEvent& event) = 0;
    /// The click lies in the shown popover.
    virtual bool IsInsidePopover(const ViewEvent& event) = 0;
    /// The click lies in none of the window's layout views (the status area).
    virtual bool IsOutsideLayoutViews(const ViewEvent& event) = 0;
    /// The engine's error of leaving the active object (3000: a script first).
    virtual int32_t ExitActiveObject() = 0;
    virtual int32_t ClosePopover() = 0;
    virtual std::unique_ptr<MouseEventTrigger> MakeTrigger(const ViewEvent& event) = 0;
    /// Hands the click to the script runtime, to be made again after the script.
    virtual void Capture(std::unique_ptr<MouseEventTrigger> trigger) = 0;
    /// Brings the document's views up to date and makes the click again now.
    virtual void ReplayNow(std::unique_ptr<MouseEventTrigger> trigger) = 0;
    /// Shows the window's own menu at the click once the click is over.
    virtual void ShowWindowMenuLater(const ViewEvent& event) = 0;
};

/// The rules of the active object view's event hook: a click that needs the
/// active object committed (or the popover closed) first commits it, and is
/// then let through, swallowed, or made again on the rebuilt views. A
/// swallowed button-down disarms the hook, so that the drags and the
/// button-up of that click are swallowed too.
class ActiveObjectEventHook {
public:
    /// True when the event goes on to its target, false when it is swallowed.
    bool Route(IEventHookContext& context, const ViewEvent& event);
    bool IsArmed() const { return mArmed; }

private:
    bool mArmed{true};
};

/// The event hook's questions answered by a document window and its active
/// object view; `eventView` is the view whose coordinates the event is in.
class WindowEventHookContext : public IEventHookContext {
public:
    WindowEventHookContext(DSDocWindow& window, ActiveObjectView& view, IView& eventView)
        : mWindow(window), mView(view), mEventView(eventView) {}

    bool HasActiveView() const override;
    bool IsActiveObjectViewShown() const override;
    bool IsLayoutMode() const override;
    bool IsTableView() const override;
    bool IsEditingLayoutText() const override;
    bool IsPopoverShown() const override;
    Target FindTarget(const ViewEvent& event) override;
    bool IsInsidePopover(const ViewEvent& event) override;
    bool IsOutsideLayoutViews(const ViewEvent& event) override;
    int32_t ExitActiveObject() override;
    int32_t ClosePopover() override;
    std::unique_ptr<MouseEventTrigger> MakeTrigger(const ViewEvent& event) override;
    void Capture(std::unique_ptr<MouseEventTrigger> trigger) override;
    void ReplayNow(std::unique_ptr<MouseEventTrigger> trigger) override;
    void ShowWindowMenuLater(const ViewEvent& event) override;

private:
    IView* TargetView(const ViewEvent& event) const;

    DSDocWindow& mWindow;
    ActiveObjectView& mView;
    IView& mEventView;
};
