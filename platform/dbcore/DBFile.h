#pragma once

#include "dbcore/KTFile.h"

#include <cstdint>

namespace Quarn {

/// The engine's database file: the main key tree of one file on disk, made
/// and opened by the session (DBSession::OpenFileUser, CreateFileUser) and
/// held by the file user that stands for it.
class DBFile : public KTFile {
public:
    /// The file's open-state flags, kept for this run only; their meaning lies
    /// with the engine's callers (2 and 4 concern network access).
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }

private:
    uint32_t mFlags{0};
};

} // namespace Quarn
