#pragma once

namespace Quarn {
class OVWindowModel;
}
class XMLWindow;

/// The window model of a document window (platform window kind 10); none for other
/// windows or no window. No document window exists yet.
Quarn::OVWindowModel* WindowModelFromXMLWindow(XMLWindow* window, bool documentsOnly);
/// Releases the two process-wide cached pop-up menus of the document window.
void ReleaseCachedMenus();
/// Whether a document window has added its extra item to the Window menu.
bool HasWindowMenuExtraItem();
void ClearWindowMenuExtraItemFlag();
