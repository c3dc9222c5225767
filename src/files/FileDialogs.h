#pragma once

/// True while a file dialog of the program's own is up.
bool IsFileDialogOpen();
/// The copy kind last chosen in the Save a Copy As dialog.
extern int sSaveACopyKindIndex;
