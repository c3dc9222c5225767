#pragma once

// The handlers the command controller dispatches to. Each belongs to the
// subsystem that owns the work; until that subsystem builds it, its handler
// stands here under its real name and refuses with a beep, and its numbers stay
// out of the built table (commands/BuiltCommands.h), so the menus disable them
// and the controller never calls it. A subsystem that builds a handler takes
// the declaration with it and adds its numbers to the table.

#include "scripting/ScriptTriggerGate.h"

#include <cstdint>

class XMLWindow;
namespace Quarn {
class OVWindowModel;
}

/// The record and mode commands of a window: one engine operation each, its
/// questions asked unless confirm is off (also with Shift held, or when the
/// script runtime's confirmations are off). Nothing without a window.
void DoRecordCommand(Quarn::OVWindowModel* window, uint32_t command, bool confirm);
/// The file commands: closing windows, Save a Copy, Change Password. The
/// platform window is the one the command came from; none for the front one.
void DoFileCommand(XMLWindow* platformWindow, Quarn::OVWindowModel* window, uint32_t command);
void DoActiveObjectCommand(Quarn::OVWindowModel& window, uint32_t command);
void DoFontSizeCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoRulerUnitsCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoTextStyleCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoTextAlignCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoLineSpacingCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Format/Tabs...: the tab dialog of the text being typed into.
void DoTabsCommand(Quarn::OVWindowModel* window);
void DoWindowCommand(Quarn::OVWindowModel& window, uint32_t command);
void RunStatusAreaCommand(Quarn::OVWindowModel& window);
void DoInsertCommand(Quarn::OVWindowModel* window, uint32_t command);
void StepZoom(Quarn::OVWindowModel& window, uint32_t command);
void GoToRecordDialog(Quarn::OVWindowModel& window);
void DoHelpLinkCommand(Quarn::OVWindowModel* window, uint32_t command);
void OpenURLFromResource(int group, int textNumber);
void CycleRulerUnits(Quarn::OVWindowModel& window);
void DoGuideCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoTableViewCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoSortCommand(Quarn::OVWindowModel* window, uint32_t command, int fieldIndex);
/// Sorts the window's records by the field of its active object: ascending
/// for 50222, descending for 50223, in the order of the field's value list for
/// the block 0x8900 (ascending without one); nothing without an active field.
void SortByActiveField(Quarn::OVWindowModel& window, uint32_t command);
void FindMatchingRecords(Quarn::OVWindowModel& window, uint32_t command);
void ApplyTextColor(Quarn::OVWindowModel* window);
void EditLayoutPart(Quarn::OVWindowModel& window, int partIndex);
void DoPaletteCommand(Quarn::OVWindowModel* window, uint32_t command);
void PerformLayoutStyleCommand(Quarn::OVWindowModel* window, uint32_t command, bool flag);
void DoOtherTextColorCommand(Quarn::OVWindowModel* window);
void DoAboutCommand(Quarn::OVWindowModel* window);
/// Records > Send Mail: the send-mail options, then the mail for the record.
void DoSendMailCommand(Quarn::OVWindowModel* window);
void QuickFind(Quarn::OVWindowModel& window);
/// The solution's custom Help script: nothing runs while the solution offers none.
void RunCustomHelpScript(Quarn::OVWindowModel* window);

// Indexed blocks (n is the low byte).
/// Runs the script of entry `scriptNumber` (from 1) of the window's Scripts
/// menu; an entry that is no script runs nothing and shows nothing.
void DoScriptsMenuCommand(Quarn::OVWindowModel* window, int scriptNumber);
void DoFindOperatorCommand(Quarn::OVWindowModel* window, int operatorNumber);
/// Goes to layout `number` (from 1) of the window; kLastLayout: its last layout.
constexpr int kLastLayout = 0;
void GoToLayoutNumber(Quarn::OVWindowModel* window, int number);
void DoMenuSetCommand(Quarn::OVWindowModel* window, int n);
void ApplySpellingSuggestion(Quarn::OVWindowModel* window, int n);
void DoFindsMenuCommand(Quarn::OVWindowModel* window, uint32_t command);
void DoTextColorMenuCommand(Quarn::OVWindowModel* window, int n);
void DoFontMenuCommand(Quarn::OVWindowModel* window, uint32_t command);

// The finish steps: the file is told that the window changed, and the window's
// selection properties are marked stale.
void SetDirtyWindow(Quarn::OVWindowModel& window);
void MarkSelectionPropsStale(Quarn::OVWindowModel& window);
