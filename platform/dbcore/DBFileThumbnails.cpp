#include "dbcore/DBFileThumbnails.h"

namespace Quarn {

DBFileThumbnails gDBFileThumbnails;

void DBFileThumbnails::Initialize(const UniversalPath* folder) {
    mFolder = folder ? *folder : UniversalPath();
    mInitialized = true;
}

} // namespace Quarn
