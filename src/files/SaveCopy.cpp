#include "files/SaveCopy.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTEngine.h"
#include "files/FileDialogs.h"

namespace {

Quarn::UniversalPath SuggestedCopyPath(const Quarn::UniversalPath& path) {
    return path.GetParent().Append(path.GetBaseName() + u" Copy" + Quarn::KTEngine::GetDefaultExtension());
}

} // namespace

void SaveCopyOfFile(Quarn::DBError& error, Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& path,
                    int32_t copyOption, int32_t mode) {
    error = Quarn::DBError();
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file || copyOption != kCopyAsIs) {
        error = Quarn::DBError(Quarn::DBError::kInvalidRequest);
        return;
    }
    Quarn::UniversalPath target = path;
    if (mode == kSaveCopyCommandMode) {
        const Quarn::UniversalPath suggestion = SuggestedCopyPath(path);
        if (!AskSavePathByTemplate(kSaveCopyDialog, u"Save a Copy As", suggestion, target)) {
            error = Quarn::DBError(Quarn::DBError::kUserCancel);
            return;
        }
    }
    error = file->SaveCopy(target);
}
