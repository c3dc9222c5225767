#pragma once

#include <cstdint>

class IView;

/// What an assistive client hears of views: the events they raise.
class IAutomationEventListener {
public:
    virtual ~IAutomationEventListener() = default;
    virtual void OnAutomationEvent(IView& view, int32_t event) = 0;
};

/// The bridge of views to UI Automation. This platform has no automation
/// clients of its own, so loading and releasing the core services only keeps
/// count; a client that listens hears the events views raise.
class UIAutomationProxyForIView {
public:
    /// Events raised by views: 2 a view took the focus, 3 a view was
    /// invoked, 12 the selection within a view changed.
    static constexpr int32_t kFocusChangedEvent = 2;
    static constexpr int32_t kInvokedEvent = 3;
    static constexpr int32_t kSelectionChangedEvent = 12;

    static void LoadAutomationCoreServices() { sLoaded = true; }
    static void ReleaseAutomationCoreServices() { sLoaded = false; }
    static bool AreCoreServicesLoaded() { return sLoaded; }

    /// The one client listening, or none; the caller keeps it alive while set.
    static void SetEventListener(IAutomationEventListener* listener) { sListener = listener; }
    static void NotifyEvent(IView& view, int32_t event) {
        if (sListener) sListener->OnAutomationEvent(view, event);
    }

private:
    static inline bool sLoaded = false;
    static inline IAutomationEventListener* sListener = nullptr;
};
