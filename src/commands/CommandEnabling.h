#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}
class CCmdUI;

/// Sets an item's state (enabled, checked, radio, text) by the rule of its
/// number. The front window kind and the menu context are recomputed first;
/// a query that arises during another (a rule that opens or updates a menu)
/// returns at once and changes nothing, neither its item nor the outer
/// query's kind and context.
void UpdateCommandUI(Quarn::OVWindowModel* window, CCmdUI* commandUI, int forScript);
/// Whether the command may run on the window. For a script, a paused script is
/// unpaused for the query and paused again after it.
bool IsCommandEnabled(Quarn::OVWindowModel* window, uint32_t command, bool forScript);

// Guards the rules share; they read the kind and menu context of the query.
bool IsBlockedByScript();
bool HasMenuAccess(Quarn::OVWindowModel* window);
bool HasEditPrivilege(Quarn::OVWindowModel* window);
bool IsDocumentCommandAllowed(Quarn::OVWindowModel* window);
bool CanEditActiveText(Quarn::OVWindowModel* window);

/// The text of the combined undo item (57643), the undo item (49320) or the
/// redo item (49321). Verb and operation name are joined by a blank, verb first.
Quarn::unistring GetUndoRedoText(uint32_t command, Quarn::OVWindowModel* window, bool enabled);
void UpdateUndoRedoText(Quarn::OVWindowModel* window, CCmdUI* commandUI);

/// The remembered layout part of a window (0xFFFF: none).
uint16_t GetRememberedLayoutPart(Quarn::OVWindowModel& window);
void SetRememberedLayoutPart(Quarn::OVWindowModel& window, uint16_t part);
