#include "dbcore/DBFileConverter.h"

#include "basekit/Task.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include <cstdio>

namespace Quarn {

DBError DBFileConverter::Run() {
    KTFile source;
    DBError error = source.Open(mOldPath, true);
    if (error.IsError()) return error;
    KTFile target;
    error = target.Create(mNewPath);
    if (error.IsError()) return error;

    Task task(7, nullptr, true);
    KTPosition from = source.GetRootPosition();
    KTPosition to = target.GetRootPosition();
    error = target.BeginTransaction();
    if (!error.IsError()) error = to.CopyFrom(from, KTPosition::kCopyReplace, &task);
    if (!error.IsError())
        error = to.PutSwapped(KTAbstractKey::Concat<4>(KStatus, KVersion), KTFile::kCurrentFileVersion);
    if (!error.IsError())
        error = target.CommitTransaction();
    else
        target.AbortTransaction();
    target.Close();
    source.Close();
    if (error.IsError()) std::remove(mNewPath.GetPlatformFormat().c_str());
    return error;
}

} // namespace Quarn
