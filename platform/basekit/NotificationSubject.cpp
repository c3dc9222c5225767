#include "basekit/NotificationSubject.h"

#include <algorithm>
#include <deque>

namespace Quarn {

namespace {

struct Delayed {
    NotificationSubject* subject;
    int32_t message;
};
std::deque<Delayed> sDelayed;

template <typename T> void Erase(std::vector<T*>& v, T* item) { std::erase(v, item); }

} // namespace

NotificationObserver::~NotificationObserver() {
    for (NotificationSubject* s : std::vector<NotificationSubject*>(mSubjects))
        s->RemoveObserver(*this);
}

NotificationSubject::~NotificationSubject() {
    for (NotificationObserver* o : mObservers)
        Erase(o->mSubjects, this);
    std::erase_if(sDelayed, [this](const Delayed& d) { return d.subject == this; });
}

void NotificationSubject::AddObserver(NotificationObserver& observer) {
    if (std::find(mObservers.begin(), mObservers.end(), &observer) != mObservers.end())
        return;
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
    for (NotificationObserver* o : snapshot) {
        if (std::find(mObservers.begin(), mObservers.end(), o) != mObservers.end())
            o->HandleNotification(*this, message, data);
    }
}

void NotificationSubject::NotifyDelayed(int32_t message) {
    for (const Delayed& d : sDelayed) {
        if (d.subject == this && d.message == message)
            return;
    }
    sDelayed.push_back({ this, message });
}

void NotificationSubject::DeliverDelayedNotifications() {
    // Messages queued while delivering wait for the next delivery point.
    size_t n = sDelayed.size();
    while (n-- > 0 && !sDelayed.empty()) {
        const Delayed d = sDelayed.front();
        sDelayed.pop_front();
        d.subject->Notify(d.message);
    }
}

size_t NotificationSubject::GetDelayedCount() { return sDelayed.size(); }

} // namespace Quarn
