#include "dbcore/DBFileConverter.h"

#include "basekit/File.h"
#include "basekit/Task.h"
#include "dbcore/DBRecord.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

namespace Quarn {

namespace {

DBError WithName(DBError error, const UniversalPath& path) {
    if (error.IsError() && !error.HasFileName()) error.AttachFileName(path.GetName());
    return error;
}

} // namespace

DBError DBFileConverter::Run() {
    // The new file is built under another name in its folder and moved to its
    // own name only when complete: a conversion that is stopped, fails or is
    // killed never leaves a file under that name that would open as valid.
    if (File::Exists(mNewPath)) return WithName(DBError(DBError::kFileExists), mNewPath);
    KTFile source;
    DBError error = source.Open(mOldPath, true);
    if (error.IsError()) return error;
    const UniversalPath building = KTFile::MakeBuildingPath(mNewPath);
    if (building.IsEmpty()) return WithName(DBError(DBError::kFileIOError), mNewPath);
    KTFile target;
    error = target.Create(building);
    if (error.IsError()) {
        // The building name was free a moment ago; one taken meanwhile is a failed write.
        const int32_t code =
            error.GetError() == DBError::kFileExists ? DBError::kFileIOError : error.GetError();
        return WithName(DBError(code), mNewPath);
    }

    Task task(7, nullptr, true);
    KTPosition from = source.GetRootPosition();
    KTPosition to = target.GetRootPosition();
    error = target.BeginTransaction();
    if (!error.IsError()) error = to.CopyFrom(from, KTPosition::kCopyReplace, &task);
    // A source of the layout before records were packed is copied as it lies.
    if (!error.IsError() && source.GetStoreFormat() == 1) error = DBRecord::PackValues(target);
    if (!error.IsError())
        error = to.PutSwapped(KTAbstractKey::Concat<4>(KStatus, KVersion), KTFile::kCurrentFileVersion);
    if (!error.IsError())
        error = target.CommitTransaction();
    else
        target.AbortTransaction();
    const DBError closing = target.Close();
    if (!error.IsError()) error = closing;
    source.Close();
    if (!error.IsError()) error = KTFile::MoveIntoPlace(building, mNewPath);
    if (error.IsError()) KTFile::Remove(building);
    return error;
}

} // namespace Quarn
