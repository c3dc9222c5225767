#pragma once

namespace Quarn {
class OVWindowModel;
}
class XMLWindow;

/// What the layers below the application ask of its window list: the window in
/// front, the active one, the first one, the document window a platform window
/// shows, and whether the windows show in kiosk form. The program implements it
/// over its window list and installs it when its application object is made;
/// with none installed there is no window and no kiosk mode.
class AppWindowList {
public:
    /// The front document window's model: with `activeChildOnly` the active
    /// child's, else that of the first eligible window from the front on.
    virtual Quarn::OVWindowModel* GetFrontWindowModel(bool hiddenToo, bool activeChildOnly) = 0;
    /// The first eligible visible window from the front window on.
    virtual XMLWindow* GetFrontAppWindow(bool documentsOnly) = 0;
    /// The system's active window when it is one of the program's, else the
    /// visible active child, else the first eligible visible window.
    virtual XMLWindow* GetActiveAppWindow() = 0;
    /// The first eligible window of the whole list, hidden ones included.
    virtual XMLWindow* GetFirstAppWindow() = 0;
    /// The model of a document window; none for any other window.
    virtual Quarn::OVWindowModel* WindowModelOf(XMLWindow* window) = 0;
    virtual bool IsKioskModeOn() = 0;

protected:
    ~AppWindowList() = default;
};

AppWindowList* GetAppWindowList();
void SetAppWindowList(AppWindowList* list);

/// The installed list's answers; none (and no kiosk mode) while there is no list.
Quarn::OVWindowModel* FrontWindowModel(bool hiddenToo = false, bool activeChildOnly = false);
XMLWindow* FrontAppWindow(bool documentsOnly);
XMLWindow* ActiveAppWindow();
XMLWindow* FirstAppWindow();
Quarn::OVWindowModel* ModelOfAppWindow(XMLWindow* window);
bool InKioskMode();
