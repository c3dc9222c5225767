#pragma once

/// True while a file dialog of the program's own is up.
bool IsFileDialogOpen();
/// The copy kind last chosen in the Save a Copy As dialog.
extern int sSaveACopyKindIndex;

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"

#include <cstdint>
#include <vector>

/// Asks for files to open: `paths` brings the start location in its first
/// element and takes back what was chosen; `fileType` is the import/export type
/// in and out; `isNewFile` tells that the chosen local file does not exist yet.
/// `flags` are the chooser's mode bits; `promptId` (group 329) with its
/// parameter gives the prompt; `optionTarget`, when given, is the flag the open
/// dialog's second option box shows and sets. True when something was chosen.
bool ChooseFilesToOpen(std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar& fileType, bool& isNewFile,
                       uint32_t flags, int promptId, const Quarn::unistring& promptParam, bool allowMultiple,
                       bool* optionTarget, bool useReply);
/// The one-file form that nearly every caller uses.
bool ChooseFileToOpen(Quarn::UniversalPath& path, Quarn::QuadChar& fileType, bool& isNewFile, uint32_t flags,
                      int promptId, const Quarn::unistring& promptParam, bool* optionTarget = nullptr);
