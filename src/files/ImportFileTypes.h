#pragma once

#include "basekit/QuadChar.h"

#include <cstdint>

/// The import type index: the position (from 1) of a source in the open
/// dialogs' file-type menus. Indexes 11 and 12 are plain files whose type is
/// guessed, as with the first entry.
/// The type code of a menu position; any position that names no source gives
/// the guessed type (FTAllAvailable).
Quarn::QuadChar TranslationTypeFromIndex(int16_t index);
/// The menu position of a type code; a code the menus do not offer gives 1.
int16_t TranslationTypeToIndex(Quarn::QuadChar type);
