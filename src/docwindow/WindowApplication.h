#pragma once

#include "win/WinUser.h"

#include <cstdint>

class FindsMenuCache;
class OVDocWindow;
class XMLWindow;
namespace Quarn {
class OVWindowModel;
}

/// What the document window asks of the application above it: whether the cursor
/// may follow the mouse, the program's command entry, a close the user asked for,
/// the recent finds, the format painter, the automation object of each open window
/// and kiosk mode. The
/// application object is this itself; without one (GetWindowApplication() is none)
/// the window goes by what it knows alone.
class WindowApplication {
public:
    /// Whether the cursor may follow the mouse now.
    virtual bool IsCursorUpdateAllowed() const = 0;
    /// Runs a program command; false when nothing took it.
    virtual BOOL OnAppCommand(UINT id) = 0;
    /// The user asks to close the window; false when it stayed.
    virtual bool RequestCloseWindow(XMLWindow* window) = 0;
    virtual FindsMenuCache& GetFindsMenuCache() = 0;
    /// The window's tool becomes the application's one format painter; with `pickUp`
    /// it picks up the window's selection as it is taken.
    virtual void ArmFormatPainter(OVDocWindow& window, bool sticky, bool pickUp) = 0;
    virtual void DisarmFormatPainter() = 0;
    /// A document object for a window opening while the automation objects are
    /// published; its number, 0 when there are none.
    virtual uint32_t RegisterAutomationDocument(Quarn::OVWindowModel& window) = 0;
    virtual void RemoveAutomationDocument(uint32_t number) = 0;
    /// Whether the program shows its windows in kiosk form.
    virtual bool IsKioskModeActive() const = 0;

protected:
    ~WindowApplication() = default;
};

/// The application object when there is one; none otherwise.
WindowApplication* GetWindowApplication();
/// Whether the program shows its windows in kiosk form; never without an application object.
bool IsAppInKioskMode();
