#include "dbcore/DBFileThumbnails.h"
#include "testing/CallTrace.h"

namespace Quarn {

DBFileThumbnails gDBFileThumbnails;

void DBFileThumbnails::Initialize(const UniversalPath* folder) {
    Testing::CallTrace::Note("DBFileThumbnails::Initialize");
    mFolder = folder ? *folder : UniversalPath();
    mInitialized = true;
}

} // namespace Quarn
