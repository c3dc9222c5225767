#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarn {

class NotificationSubject;

class NotificationObserver {
public:
    NotificationObserver() = default;
    // A copy starts unattached: the subjects know only the original.
    NotificationObserver(const NotificationObserver&) {}
    NotificationObserver& operator=(const NotificationObserver&) { return *this; }
    virtual ~NotificationObserver();
    virtual void HandleNotification(NotificationSubject& subject, int32_t message, const void* data) = 0;

private:
    friend class NotificationSubject;
    std::vector<NotificationSubject*> mSubjects;
};

/// Tells its observers about changes, at once or at the next delivery point of
/// the main loop. Either side may go away first; nothing is told to the dead.
class NotificationSubject {
public:
    NotificationSubject() = default;
    NotificationSubject(const NotificationSubject&) = delete;
    NotificationSubject& operator=(const NotificationSubject&) = delete;
    virtual ~NotificationSubject();

    void AddObserver(NotificationObserver& observer);
    void RemoveObserver(NotificationObserver& observer);
    size_t GetObserverCount() const { return mObservers.size(); }

    void Notify(int32_t message, const void* data = nullptr);
    /// Queues the message; a message already queued for this subject is not queued again.
    void NotifyDelayed(int32_t message);

    /// Delivers every queued message in order; called by the main loop.
    static void ProcessDelayedNotifications();
    static size_t GetDelayedCount();

private:
    std::vector<NotificationObserver*> mObservers;
    // Set while Notify runs, so that an observer that destroys the subject stops it.
    bool* mDestroyedFlag{nullptr};
};

} // namespace Quarn
