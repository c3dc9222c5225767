#pragma once

#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}
class CCmdUI;

/// What the clipboard holds, one bit for each type of exchange the Edit
/// commands read (XScrap's flavour bits), rebuilt at every enabling query.
constexpr uint32_t kTextPasteMask = 0x6;
/// HDrop, file path, audio, video, ZLIB, FILE, TEXT, JPEG, PNG, GIF, PICT,
/// META, DIB, WAVE, XMLO2, PDF and snd.
constexpr uint32_t kContainerPasteMask = 0x7B66931A;

/// Rebuilds the clipboard availability mask from the clipboard's types; file
/// drops count only outside layout mode. Returns the new mask.
uint32_t UpdateClipboardMask(Quarn::OVWindowModel* window);
uint32_t GetClipboardMask();

/// The enabling rule of the Edit commands (undo, redo, cut, copy, paste,
/// clear, select all and their variants) and of the Insert commands, with the
/// item texts of undo, redo and paste.
void UpdateEditCommandUI(Quarn::OVWindowModel* window, CCmdUI* commandUI);
/// The rule for a document window in front; false without a window.
bool IsEditCommandEnabled(Quarn::OVWindowModel* window, uint32_t command);

// The clipboard operations behind the edit handler. Each shows the wait cursor
// while it runs and reports its own error.
/// Copies the active object's selection or content; with no object entered,
/// the current record as text. The clipboard changes only when something is
/// put on it: a copy that fails leaves it as it was.
Quarn::DBError CopyRecordOrSelection(Quarn::OVWindowModel& window, bool textOnly);
Quarn::DBError CutSelection(Quarn::OVWindowModel& window);
/// `plain` pastes text without its styles; in find mode the paste goes into a
/// find request.
Quarn::DBError PasteIntoActiveObject(Quarn::OVWindowModel& window, bool plain);
