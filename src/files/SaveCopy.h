#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class DBFileUser;
}

/// What kind of copy Save a Copy writes: 0 a copy of the file as it is; the
/// compacted, clone and self-contained copies are not built.
constexpr int32_t kCopyAsIs = 0;
/// The mode of the Save a Copy command: the save dialog asks where the copy goes.
constexpr int32_t kSaveCopyCommandMode = 3;
/// The save dialog of Save a Copy.
constexpr int kSaveCopyDialog = 136;

/// Writes a copy of the user's file. In the command's mode the save dialog asks
/// for the copy's path, starting beside `path` under "<name> Copy"; a cancel
/// gives kUserCancel. The copy is written whole or not at all, and never over
/// the open file itself (kInvalidRequest).
void SaveCopyOfFile(Quarn::DBError& error, Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& path,
                    int32_t copyOption, int32_t mode);
