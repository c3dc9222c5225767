#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <optional>

class OVDocWindow;
namespace Quarn {
class LayoutObject;
}

// The edit operations behind the layout commands. Those that are not built
// yet do nothing and say so: false, or the result 1 ("nothing done"), so
// that no command records a step for them and nothing reports success.

/// Aligns (codes 1 to 3) or distributes (4) the selection across and down.
bool AlignDistributeSelection(OVDocWindow& window, int32_t horizontal, int32_t vertical);
/// Selects the objects whose type has its bit (1 << type) in the mask, 0
/// taking every object, and deselects the others; with select false it only
/// deselects. Returns the bounds of the matching objects.
Quarn::CoordRect SelectObjectsByType(OVDocWindow& window, bool select, bool unused, uint32_t typeMask,
                                     const Quarn::LayoutObject* excluded);
Quarn::DBError RevertThemeChanges(OVDocWindow& window);
Quarn::DBError SaveStyleChangesToTheme(OVDocWindow& window);
/// Keeps for pasting the style of the selected part, else of the one selected
/// object (groups, tab controls and slide panels left out), else, with nothing
/// selected, of the layout's background; several objects are no one source
/// and leave nothing copied. `ofState`: only the values of the state the
/// selection is shown in. While a text is edited in place, only its
/// character settings.
Quarn::DBError CopyObjectStyle(OVDocWindow& window, bool ofState);
/// The character settings of the style copied last go to the text edited in
/// place, as one step; its box and the other objects keep theirs. Nothing
/// done (1) before a copy or without a text edited.
Quarn::DBError PasteStyleOnEditedText(OVDocWindow& window);
/// Whether a text of the layout is being edited in place.
bool IsEditingLayoutText(OVDocWindow& window);
/// The style copied last; none before a copy.
std::optional<Quarn::OVStyle> GetCopiedObjectStyle();
/// The style copied last goes to the selected part, else to every selected
/// object that is not locked (3312 once when one was; a text's frame follows
/// its text), else to the layout's background, which takes only its fill and
/// border picture. Nothing done (1) before a copy.
Quarn::DBError PasteObjectStyle(OVDocWindow& window, bool ofState);
/// Whether a style was copied in this run of the program.
bool HasCopiedObjectStyle();
bool DeleteSelection(OVDocWindow& window, bool askFirst);
bool DuplicateSelectionRun(OVDocWindow& window);
bool ApplyFormattingToSelection(OVDocWindow& window, uint8_t formatCode, uint8_t secondByte,
                                Quarn::LayoutObject* field, uint8_t option);
bool LockSelection(OVDocWindow& window, bool lock);
Quarn::DBError GroupOrUngroupSelection(OVDocWindow& window, bool group, uint8_t optionA, uint8_t optionB,
                                       Quarn::LayoutObject** groupObject);
bool ReorderSelection(OVDocWindow& window, uint32_t command);
bool ResizeSelection(OVDocWindow& window, uint32_t command);
Quarn::DBError ExportSelectedPictures(OVDocWindow& window);
Quarn::DBError ExportStyleImageOfSelection(OVDocWindow& window);
/// Gathers the objects an operation walks; none are gathered yet.
bool BuildSelectionWorkList(OVDocWindow& window, bool includeLocked, bool includeLockedInControls,
                            bool markAllInControls, bool keepControlsOut, bool dropButtonMembers,
                            bool includePopovers);

/// The file name offered when stored data is exported: the stored name comes
/// from the file, so only its last component is kept, and a name that is
/// empty, a folder reference or a device name (CON, NUL, COM1, ... with any
/// extension) gives the fallback instead.
Quarn::unistring OfferedExportName(const Quarn::unistring& stored, const Quarn::unistring& fallback);
