#pragma once

/// True while a file dialog is up.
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
/// Asks for the path of a new database file in the save dialog: `path` brings
/// the start location and takes back the chosen file; the prompt is text
/// (329, promptId), its "^1" replaced by `promptParam`. True when a file was chosen.
bool AskSaveFilePath(Quarn::UniversalPath& path, const Quarn::unistring& proposedName, int promptId,
                     const Quarn::unistring& promptParam = {});
/// The same with the caller's FILTER_LIST and its entry (from 1), which
/// `typeIndex` brings and takes back as the user left it.
bool AskSaveFilePath(Quarn::UniversalPath& path, const Quarn::unistring& proposedName, int promptId,
                     uint32_t filterListId, int16_t& typeIndex);

/// A save question of the program's own template `dialogId`: on the desktop the
/// desktop's chooser titled `title`, opening at `suggestion`; headless the
/// scripted user's answer, the suggestion by default. True with `chosen` set
/// when a path was given.
bool AskSavePathByTemplate(int dialogId, const std::u16string& title, const Quarn::UniversalPath& suggestion,
                           Quarn::UniversalPath& chosen);
