#pragma once

#include "win/WinUser.h"

#include <cstdint>
#include <functional>

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn
class XMLWindow;
class CWnd;
class CMDIFrameWnd;
class CMDIChildWnd;

/// Platkit's rectangle: four 16-bit values in the order top, left, bottom, right.
struct XRect16 {
    int16_t top{0};
    int16_t left{0};
    int16_t bottom{0};
    int16_t right{0};
};

/// Calls the action for the window model of every window of the platform window
/// list, from the first eligible one on, hidden windows included.
void ForEachEligibleWindowModel(const std::function<void(Quarn::OVWindowModel&)>& action);
/// The window model of the active MDI child when that child is visible; else none.
Quarn::OVWindowModel* GetVisibleActiveChildModel();
/// The model of the active MDI child, a visible one or else a hidden one; none
/// without an active document window.
Quarn::OVWindowModel* GetActiveChildWindowModel();

/// The MDI child of the frame whose window id is `id`; none when there is none.
CMDIChildWnd* FindMDIChildById(CMDIFrameWnd& frame, UINT id);
/// When the child is a document frame whose window shows a card window, shows
/// that card window and brings it to the front. True when it did.
bool ShowCardWindowOf(CMDIChildWnd& child);

/// The first eligible window of the window list from `start` on: kinds 11 and 12
/// never are, hidden ones only when `hiddenToo`, and only document windows when
/// `documentsOnly`. None for no start or at the end of the list.
XMLWindow* FindEligibleWindow(XMLWindow* start, bool documentsOnly, bool hiddenToo);
/// The front document window's model: with `activeChildOnly` the active MDI
/// child's, else that of the first eligible window from the front window on.
Quarn::OVWindowModel* GetFrontWindowModel(bool hiddenToo = false, bool activeChildOnly = false);
/// Asks the front window's active object to close its drop-down list or calendar;
/// without a front window nothing happens and the result is null.
void* CloseFrontWindowPopup(int flag);
/// The frontmost document window of a file (hidden ones only with `hiddenToo`);
/// none when the file shows no window.
XMLWindow* GetFrontWindowOfFile(const Quarn::OVFileUser& file, bool hiddenToo);
/// The first eligible visible window from the front window on.
XMLWindow* GetFrontAppWindow(bool documentsOnly);
/// The system's active window when it is a window of the program's list; else the
/// visible active MDI child; else the first eligible visible window from the one
/// holding the focus.
XMLWindow* GetActiveAppWindow();
/// The first eligible window of the whole list, hidden ones included.
XMLWindow* GetFirstAppWindow();
/// The platform window of `window` into `out` (none for a null or foreign
/// handle); true when there is one and it is visible.
bool GetVisibleXMLWindow(HWND window, XMLWindow*& out);

/// Shows the window (SW_SHOW when `showPlainly`, else SW_SHOWNORMAL) and brings it
/// to the top; while the program is the active application it also becomes the
/// active MDI child. The answer to that activation, else that of bringing it to the top.
LRESULT ShowAndActivateWindow(HWND window, bool showPlainly);
/// Shows a platform window and activates it as above; 0 for none.
LRESULT ShowWindowModelWindow(XMLWindow* window);
/// Sends the window the Cancel command.
void SendCancelCommand(HWND window);
/// True while a modeless dialog sees messages first.
bool HasModelessDialog();

/// Lets a document window set the cursor for the mouse over it, or sets the arrow
/// for any other window or none; nothing while cursor updates are not allowed
/// (WindowApplication::IsCursorUpdateAllowed).
void AdjustCursorForWindow(XMLWindow* window);
/// Whether the window takes files dropped from the shell.
void AcceptFilesOnWindow(CWnd* window, bool accept);
/// The window's rectangle in Platkit's form.
void GetWindowBounds(HWND window, XRect16& bounds);
/// Greys and enables the items of a document window's system menu for its
/// state: a running or paused script, a dialog window, the styles that allow
/// maximising, minimising and closing, and whether it is maximised. Always 1.
int UpdateChildSystemMenu(HWND window, HMENU systemMenu);

/// The platform window of a document window's model; none for other models.
HWND GetPlatformWindowOf(Quarn::OVWindowModel* window);
/// The model of a document window (kind 10); none for any other window.
Quarn::OVWindowModel* WindowModelOf(XMLWindow* window);
