#pragma once

#include "win/WinUser.h"

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn
class XMLWindow;

/// The window model behind a platform window: a document window's (kind 10)
/// own; for other kinds, unless only document windows are wanted, the default
/// window of the platform window's file. None for a null window.
Quarn::OVWindowModel* WindowModelFromXMLWindow(XMLWindow* window, bool documentsOnly);
/// The document window behind a native window; none for any other window.
Quarn::OVWindowModel* WindowModelFromHWND(HWND window);
/// The file user behind a platform window: a document window's file, or the
/// file that windows of kinds 20011 to 20014 carry; none otherwise.
Quarn::OVFileUser* FileUserFromXMLWindow(XMLWindow* window);
/// While a script runs or is paused a document window other than the front
/// one is not brought forward: the system beeps and the answer is false.
bool SelectWindowUnlessScriptBusy(XMLWindow* window);

/// Releases the two process-wide cached pop-up menus of the document window.
void ReleaseCachedMenus();
/// Whether a document window has added its extra item to the Window menu.
bool HasWindowMenuExtraItem();
void ClearWindowMenuExtraItemFlag();

/// Every document window lays its records out again at the screen scale its
/// preference asks for; with `redraw` it also drops every picture it keeps of
/// its objects and draws them anew (how text is drawn changed).
void InvalidateAllRecordDisplays(bool redraw);
