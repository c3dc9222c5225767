#pragma once

/// True while a file dialog of the program's own is up.
bool IsFileDialogOpen();
/// The copy kind last chosen in the Save a Copy As dialog.
extern int sSaveACopyKindIndex;

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"

#include <vector>

/// Asks for one file to open; true when one was chosen and stored in the path.
/// The session uses dialog kind 134 with the native database file type.
bool ChooseFileToOpen(Quarn::UniversalPath& path, Quarn::QuadChar& fileType, bool& flag, int dialogKind,
                      int textId, const Quarn::unistring& name, int options);
/// Shows the open chooser; true when files were chosen (they replace the list).
bool ChooseFilesToOpen(std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar& fileType, bool& flag,
                       int flags, const Quarn::unistring& title, int first, int second);
