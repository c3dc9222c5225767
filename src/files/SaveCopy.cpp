#include "files/SaveCopy.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTEngine.h"
#include "files/FileDialogs.h"
#include "ui/dialogs/UniqueNames.h"

namespace {

/// A name beside the file that no file has yet, so that accepting the
/// suggestion never asks to replace anything.
Quarn::UniversalPath SuggestedCopyPath(const Quarn::UniversalPath& path) {
    Quarn::UniversalPath suggestion = path.WithExtension(Quarn::KTEngine::GetDefaultExtension().substr(1));
    MakeDupFileNameWithSuffix(suggestion, kDupSuffixGroup, kCopySuffix);
    return suggestion;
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
