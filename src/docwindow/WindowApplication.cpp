/*
 * Reaches the application's window services by casting Platkit's application object, null when it
 * lacks them.
 */
#include "docwindow/WindowApplication.h"

#include "platkit/XApp.h"

WindowApplication* GetWindowApplication() {
    return dynamic_cast<WindowApplication*>(XGetApp());
}

bool IsAppInKioskMode() {
    const WindowApplication* app = GetWindowApplication();
    return app && app->IsKioskModeActive();
}
