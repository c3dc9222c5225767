#include "basekit/NotificationSubject.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace Quarn {

namespace {

struct Delayed {
    NotificationSubject* subject;
    int32_t message;
    uint64_t serial; // order of queueing; tells a delivery which messages came after it began
};
std::deque<Delayed> sDelayed;
uint64_t sNextSerial = 0;

template <typename T> void Erase(std::vector<T*>& v, T* item) {
    std::erase(v, item);
}

} // namespace

NotificationObserver::~NotificationObserver() {
    for (NotificationSubject* s : std::vector<NotificationSubject*>(mSubjects))
        s->RemoveObserver(*this);
}

NotificationSubject::~NotificationSubject() {
    if (mDestroyedFlag) *mDestroyedFlag = true;
    for (NotificationObserver* o : mObservers)
        Erase(o->mSubjects, this);
    std::erase_if(sDelayed, [this](const Delayed& d) { return d.subject == this; });
}

void NotificationSubject::AddObserver(NotificationObserver& observer) {
    if (std::find(mObservers.begin(), mObservers.end(), &observer) != mObservers.end()) return;
    mObservers.push_back(&observer);
    observer.mSubjects.push_back(this);
}

void NotificationSubject::RemoveObserver(NotificationObserver& observer) {
    Erase(mObservers, &observer);
    Erase(observer.mSubjects, this);
}

void NotificationSubject::Notify(int32_t message, const void* data) {
    // An observer may remove itself or others while being told; tell only those still attached.
    const std::vector<NotificationObserver*> snapshot = mObservers;
    bool destroyed = false;
    bool* const outer = std::exchange(mDestroyedFlag, &destroyed);
    for (NotificationObserver* o : snapshot) {
        if (std::find(mObservers.begin(), mObservers.end(), o) == mObservers.end()) continue;
        o->HandleNotification(*this, message, data);
        if (destroyed) {
            // An observer destroyed the subject: nothing of it may be touched any more.
            if (outer) *outer = true;
            return;
        }
    }
    mDestroyedFlag = outer;
}

void NotificationSubject::NotifyDelayed(int32_t message) {
    for (const Delayed& d : sDelayed) {
        if (d.subject == this && d.message == message) return;
    }
    sDelayed.push_back({this, message, sNextSerial++});
}

void NotificationSubject::ProcessDelayedNotifications() {
    // Messages queued while delivering wait for the next delivery point. Counting the
    // queue would not do: a subject destroyed meanwhile takes its messages out of it.
    const uint64_t end = sNextSerial;
    while (!sDelayed.empty() && sDelayed.front().serial < end) {
        const Delayed d = sDelayed.front();
        sDelayed.pop_front();
        d.subject->Notify(d.message);
    }
}

size_t NotificationSubject::GetDelayedCount() {
    return sDelayed.size();
}

} // namespace Quarn
