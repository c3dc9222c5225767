/*
 * Holds the view system's waiting work in file-level variables: posted messages ordered by due
 * time, timers by id, and views to be released at the next flush. Posting a message or arming a
 * timer takes its due time from the clock and tells the wake hook, after which the delivery
 * functions pick up what has fallen due. Handlers may change these containers while they run, so
 * the loops take entries out or look them up afresh. Nothing here is locked; calls must not
 * overlap between threads.
 */
#include "viewkit/Viewkit.h"

#include "viewkit/IView.h"
#include "viewkit/ViewkitInternal.h"

#include "headless/Clock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

std::vector<IView*> sAutoReleasePool;
uint32_t sFlags = Viewkit::kDragTrackingFlag;

struct PostedMessage {
    ViewID target{IView::kNullViewID};
    void* data{nullptr};
    uint64_t message{0};
    int64_t argument{0};
};
// Keyed by (due time, posting serial): due order, and posting order among equals.
using QueueKey = std::pair<int64_t, uint64_t>;
std::map<QueueKey, PostedMessage> sPostedMessages;
uint64_t sNextPostSerial = 1;
bool sMessagesEnabled = true;

struct ViewTimer {
    ViewID view{IView::kNullViewID};
    int64_t intervalMs{1};
    int64_t dueMs{0};
};
std::map<ViewTimerID, ViewTimer> sTimers;
ViewTimerID sNextTimerID = 1;
int sTimerDepth = 0;

int64_t SecondsToMs(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(seconds * 1000);
}

} // namespace

// May run while DeliverDueTimers is firing, which looks each id up again and so passes over the
// ones erased here.
void ViewkitInternal::ForgetTimersOfView(ViewID view) {
    std::erase_if(sTimers, [view](const auto& entry) { return entry.second.view == view; });
}

void Viewkit::RetainView(IView* view) {
    if (view) view->AddReference();
}

// The pool takes no reference of its own: the flush gives up one the caller held, and a view added
// twice is released twice.
void Viewkit::AutoReleaseView(IView* view) {
    if (view) sAutoReleasePool.push_back(view);
}

void Viewkit::ForceFlushAutoReleasedViews() {
    // A view going away may auto-release others; they go in this same flush.
    while (!sAutoReleasePool.empty()) {
        // The pool is emptied before the first release, so a view added meanwhile goes into a
        // fresh vector and does not disturb this loop.
        for (IView* view : std::exchange(sAutoReleasePool, {}))
            view->Release();
    }
}

void Viewkit::SetFlag(uint32_t flag, bool on) {
    sFlags = on ? (sFlags | flag) : (sFlags & ~flag);
}

bool Viewkit::HasFlag(uint32_t flag) {
    // Every bit of the mask must be set: asking for 0x3 while only 0x2 is on gives false.
    return (sFlags & flag) == flag;
}

size_t Viewkit::GetAutoReleasedCount() {
    return sAutoReleasePool.size();
}

bool IView::SendMessage(ViewID target, void* data, uint64_t message, int64_t argument, bool flag) {
    if (!sMessagesEnabled) return false;
    IView* view = ViewByIDIfExists(target);
    if (!view) return false;
    // Keeps the view alive to the end of the call even if its handler drops the last other
    // reference.
    Quarn::RefCountedObjPtr<IView> hold(view);
    view->OnMessage(data, message, argument, flag);
    return true;
}

namespace {
std::function<void(int64_t)> sWakeHook;
void NoteDue(int64_t dueMs) {
    if (sWakeHook) sWakeHook(dueMs);
}
} // namespace

void Viewkit::SetWakeHook(std::function<void(int64_t dueMs)> hook) {
    sWakeHook = std::move(hook);
}

// Messages posted while delivery is switched off still queue up. `data` is kept as a bare pointer
// and not freed here, so it must stay valid until delivery.
void IView::PostMessage(ViewID target, void* data, uint64_t message, int64_t argument, double delaySeconds) {
    if (target == kNullViewID) return;
    const int64_t due = Testing::Clock::GetMilliseconds() + SecondsToMs(delaySeconds);
    sPostedMessages.emplace(QueueKey{due, sNextPostSerial++}, PostedMessage{target, data, message, argument});
    NoteDue(due);
}

void IView::SetMessagesEnabled(bool on) {
    sMessagesEnabled = on;
}
bool IView::GetMessagesEnabled() {
    return sMessagesEnabled;
}

size_t Viewkit::DeliverPostedMessages() {
    if (!sMessagesEnabled) return 0;
    const int64_t now = Testing::Clock::GetMilliseconds();
    // Messages posted by handlers get higher serials and are stepped over even when already due:
    // if the next serial is 8, this pass delivers up to 7.
    const uint64_t lastSerial = sNextPostSerial - 1;
    size_t delivered = 0;
    auto it = sPostedMessages.begin();
    while (it != sPostedMessages.end() && it->first.first <= now) {
        if (it->first.second > lastSerial) {
            ++it;
            continue;
        }
        // Copied and erased before sending, so a handler that delivers messages itself cannot send
        // this one again.
        const PostedMessage posted = it->second;
        sPostedMessages.erase(it);
        // A message whose target is gone is dropped without being counted.
        if (IView::SendMessage(posted.target, posted.data, posted.message, posted.argument, true)) ++delivered;
        // The handler may have posted or delivered; start again from the front.
        it = sPostedMessages.begin();
        if (!sMessagesEnabled) break;
    }
    return delivered;
}

size_t Viewkit::GetPostedMessageCount() {
    return sPostedMessages.size();
}

ViewTimerID IView::AcquireTimer(double seconds) {
    // At least 1 ms, so that a timer asked for with 0 seconds still moves forward at each firing.
    const int64_t interval = std::max<int64_t>(1, SecondsToMs(seconds));
    const ViewTimerID id = sNextTimerID++;
    sTimers.emplace(id, ViewTimer{mID, interval, Testing::Clock::GetMilliseconds() + interval});
    NoteDue(Testing::Clock::GetMilliseconds() + interval);
    return id;
}

void IView::ReleaseTimer(ViewTimerID timer) {
    const auto it = sTimers.find(timer);
    if (it != sTimers.end() && it->second.view == mID) sTimers.erase(it);
}

size_t Viewkit::DeliverDueTimers() {
    const int64_t now = Testing::Clock::GetMilliseconds();
    std::vector<std::pair<int64_t, ViewTimerID>> due;
    for (const auto& [id, timer] : sTimers)
        if (timer.dueMs <= now) due.emplace_back(timer.dueMs, id);
    std::sort(due.begin(), due.end());

    size_t fired = 0;
    for (const auto& [dueMs, id] : due) {
        // An earlier timer's handler may have released this one or its view.
        const auto it = sTimers.find(id);
        if (it == sTimers.end()) continue;
        // The next due time is set before the handler runs, since the handler may release the
        // timer and leave this reference dangling. With an interval of 10, a timer due at 100 and
        // fired at 135 is next due at max(110, 136) = 136.
        ViewTimer& timer = it->second;
        // Ticks missed while the clock jumped are not made up.
        timer.dueMs = std::max(timer.dueMs + timer.intervalMs, now + 1);
        NoteDue(timer.dueMs);
        IView* view = IView::ViewByIDIfExists(timer.view);
        if (!view) continue;
        Quarn::RefCountedObjPtr<IView> hold(view);
        // A depth and not a flag, because a handler may deliver timers itself.
        ++sTimerDepth;
        view->OnTimer(id);
        --sTimerDepth;
        ++fired;
    }
    return fired;
}

bool Viewkit::HandlingTimer() {
    return sTimerDepth > 0;
}

bool Viewkit::GetNextDueTime(int64_t& dueMs) {
    bool found = false;
    const auto consider = [&](int64_t t) {
        if (!found || t < dueMs) dueMs = t;
        found = true;
    };
    // The queue's first key is its earliest, while timers are ordered by id and must all be looked
    // at.
    if (!sPostedMessages.empty()) consider(sPostedMessages.begin()->first.first);
    for (const auto& entry : sTimers)
        consider(entry.second.dueMs);
    return found;
}
