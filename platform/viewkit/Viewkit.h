#pragma once

#include "viewkit/Forward.h"

#include <cstddef>
#include <cstdint>
#include <functional>

/// The view system's process-wide state. The main loop calls the delivery
/// functions on each turn, in its fixed order: DeliverPostedMessages,
/// DeliverDueTimers, ForceFlushAutoReleasedViews.
class Viewkit {
public:
    static void RetainView(IView* view);
    /// Releases the view at the next flush.
    static void AutoReleaseView(IView* view);
    /// Releases every auto-released view now, including those released meanwhile.
    static void ForceFlushAutoReleasedViews();
    static size_t GetAutoReleasedCount();

    /// The view system's state word. With kDragTrackingFlag clear, a drag
    /// held near the edge of the visible area does not scroll it: a pressed
    /// control clears it while its press lasts.
    static constexpr uint32_t kDragTrackingFlag = 0x2;
    static void SetFlag(uint32_t flag, bool on);
    static bool HasFlag(uint32_t flag);

    /// Delivers the posted messages that are due, in order; messages posted while
    /// delivering wait for the next pass. Returns how many reached a view.
    static size_t DeliverPostedMessages();
    static size_t GetPostedMessageCount();
    /// Fires each timer that is due once, in due order. Returns how many fired.
    static size_t DeliverDueTimers();
    /// True while a view timer's OnTimer runs.
    static bool HandlingTimer();
    /// The earliest time a posted message or timer falls due; false when none waits.
    static bool GetNextDueTime(int64_t& dueMs);
    /// Told the clock time at which a posted message or timer falls due, so that
    /// a waiting main loop wakes then and calls the delivery functions.
    static void SetWakeHook(std::function<void(int64_t dueMs)> hook);

    /// Hands an event to the hook chain and then to the target and its ancestors.
    /// The event's location is in the target's coordinates. True when consumed.
    static bool DispatchEvent(IView* target, const ViewEvent& event);
    /// Routes a mouse event whose location is in the root's coordinates: to the
    /// capturing view if any, else to the view hit under it.
    static bool DispatchMouseEvent(IView* root, const ViewEvent& event);
    /// The view that should receive a mouse event aimed at the target (its
    /// location in the target's coordinates): the nearest of the target and
    /// its ancestors that claims it (IEventPriorityView), else the target.
    static IView* FindEventPriorityView(IView* target, const ViewEvent& event);
};
