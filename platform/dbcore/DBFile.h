#pragma once

#include "dbcore/KTFile.h"

namespace Quarn {

/// The engine's database file: the main key tree of one file on disk, made
/// and opened by the session (DBSession::OpenFileUser, CreateFileUser) and
/// held by the file user that stands for it.
class DBFile : public KTFile {};

} // namespace Quarn
