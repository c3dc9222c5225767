#pragma once

/// The bridge of views to UI Automation. This platform has no automation
/// clients, so loading and releasing the core services only keeps count.
class UIAutomationProxyForIView {
public:
    static void LoadAutomationCoreServices() { sLoaded = true; }
    static void ReleaseAutomationCoreServices() { sLoaded = false; }
    static bool AreCoreServicesLoaded() { return sLoaded; }

private:
    static inline bool sLoaded = false;
};
