#pragma once

#include "dbcore/DBError.h"

class OVDocWindow;

/// Commits the window's layout, asking first (alert 11076) when `ask` is set,
/// the window is in layout mode and the preferences do not say to save
/// without asking. 0 saved or nothing to do, 1 cancelled or a failed
/// revert, else the commit's error, which is reported and leaves the layout
/// open and dirty. A layout not saved is reverted. With keepEditing the
/// layout stays open for editing and the undo steps stay.
Quarn::DBError SaveLayoutChanges(OVDocWindow& window, bool ask, bool keepEditing);
/// Throws the layout's changes away (asking with code alert 3424 when `ask`
/// is set and the layout is dirty) and has the window read it again; the
/// undo steps that could be redone go, and with clearAll every step. True
/// when the layout was reverted.
bool DiscardLayoutChanges(OVDocWindow& window, bool ask, bool clearAll);
/// Ends the editing of a text in the window's layout view, which keeps the
/// typed text as its own undo step (before whatever step comes next).
void FinishLayoutTextEditing(OVDocWindow& window);
/// Deselects every object of the layout; with clearPart the part selection too.
void DeselectAllLayoutObjects(OVDocWindow& window, bool finishText, bool clearPart);
