#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class KTFile;

/// A picture of the file's library, which layout objects embed by reference
/// (a button's icon) rather than each keeping its own copy. The member keeps
/// how many references there are to it, so that the library can tell which
/// pictures nothing uses any more; undo snapshots that take objects away or
/// bring them back move the count with them.
///
/// Stored at KLibraryCatalog/<member key>: KItems the picture's bytes, KCount
/// the reference count (4 bytes, big-endian), KSerNum the last member serial.
class DBLibraryMember {
public:
    DBLibraryMember(KTFile& file, const KTAbstractKey& key);

    /// Adds a picture with no references yet and gives its key.
    static DBError Create(KTFile& file, const std::vector<uint8_t>& picture, KTSerialKey<9>& key);

    bool Exists() const;
    /// 0 for a member that is not there.
    int32_t GetReferenceCount() const;
    /// kDataMissing for a member that is not there. A count never goes below 0:
    /// more references taken away than were counted means the count was
    /// already wrong, and a negative one would keep a picture forever.
    DBError AdjustReferenceCount(int32_t delta);
    DBError GetPicture(std::vector<uint8_t>& picture) const;

private:
    KTFile& mFile;
    KTSerialKey<9> mKey;
};

} // namespace Quarn
