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
/// query's kind and context. A command whose handler is not built, or whose
/// privilege the window's file does not grant, is disabled whatever its rule.
void UpdateCommandUI(Quarn::OVWindowModel* window, CCmdUI* commandUI, int forScript);
/// Whether the command may run on the window. For a script, a paused script is
/// unpaused for the query and paused again after it.
bool IsCommandEnabled(Quarn::OVWindowModel* window, uint32_t command, bool forScript);

// Guards the rules share; they read the kind and menu context of the query.
bool IsBlockedByScript();
bool HasMenuAccess(Quarn::OVWindowModel* window);
/// The window's file grants editing, asked alike for the menus and for scripts.
bool HasEditPrivilege(Quarn::OVWindowModel* window);
bool IsDocumentCommandAllowed(Quarn::OVWindowModel* window);
bool CanEditActiveText(Quarn::OVWindowModel* window);

/// What the window's undo takes back: the step of the field being edited,
/// unless it was taken back already, or without one the window's own step (in
/// layout mode the window's own step first); -1 when there is nothing to undo.
/// The undo items' enabling, their texts and the commands all read it.
int32_t GetEffectiveUndoOperation(Quarn::OVWindowModel* window);
/// What the window's redo does again: the field's step once it was taken
/// back, else the window's own step; -1 when there is nothing to redo.
int32_t GetEffectiveRedoOperation(Quarn::OVWindowModel* window);

/// The text of the combined undo item (57643), the undo item (49320) or the
/// redo item (49321). Verb and operation name are joined by a blank, verb first.
Quarn::unistring GetUndoRedoText(uint32_t command, Quarn::OVWindowModel* window, bool enabled);
void UpdateUndoRedoText(Quarn::OVWindowModel* window, CCmdUI* commandUI);
/// The title of Delete All: the whole table's records, or in browse mode with
/// fewer found than the table holds, the found ones.
Quarn::unistring UpdateDeleteAllText(Quarn::OVWindowModel& window);

/// What the rules ask of parts of the program that sit above the command
/// layer: spelling, the inspector, find and replace, the
/// account in use and the system. Each owner installs its answers when it
/// starts; a query nobody installed answers false, which disables the items
/// that need it.
struct EnablingQueries {
    bool (*hasMainDictionary)(Quarn::OVWindowModel&) = nullptr;
    bool (*hasUserDictionary)(Quarn::OVWindowModel&) = nullptr;
    bool (*isCorrectWordAvailable)(Quarn::OVWindowModel&) = nullptr;
    bool (*isUserDictionaryWritable)() = nullptr;
    bool (*isInspectorVisible)() = nullptr;
    bool (*isInspectorSecondPanel)() = nullptr;
    /// The application's saved find text is not empty.
    bool (*hasSavedFindText)() = nullptr;
    bool (*hasPDFReader)() = nullptr;
    /// The script runtime's data model pauses on errors.
    bool (*pausesOnError)() = nullptr;
    /// The window's file keeps formats of another platform.
    bool (*hasForeignFormats)(Quarn::OVWindowModel&) = nullptr;
};
void SetEnablingQueries(const EnablingQueries& queries);
/// The installed answer of hasForeignFormats; false when none is installed.
bool HasForeignFormats(Quarn::OVWindowModel& window);
const EnablingQueries& GetEnablingQueries();

/// The remembered layout part of a window (0xFFFF: none).
uint16_t GetRememberedLayoutPart(Quarn::OVWindowModel& window);
void SetRememberedLayoutPart(Quarn::OVWindowModel& window, uint16_t part);
