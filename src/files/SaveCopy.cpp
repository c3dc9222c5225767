#include "files/SaveCopy.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTEngine.h"
#include "testing/ScriptedUser.h"
#include "win/WinDisplay.h"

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
        const Testing::Shown shown{Testing::ShownKind::kSaveFile, kSaveCopyDialog, {}, suggestion.GetName()};
        // On the desktop a person picks the path in the desktop's chooser.
        Testing::Answer answer = Testing::Answer::Button(IDCANCEL);
        std::string chosen = suggestion.GetPlatformFormat();
        const int onDesktop = Win::ChooseSavePath(u"Save a Copy As", chosen);
        if (onDesktop > 0)
            answer = Testing::Answer::Path(chosen);
        else if (onDesktop < 0)
            answer = Win::EndsUnseenOnDesktop(shown)
                         ? Testing::Answer::Button(IDCANCEL)
                         : Testing::ScriptedUser::Take(shown, Testing::Answer::Path(suggestion.GetPlatformFormat()));
        if (answer.button != 1 || answer.path.empty()) {
            error = Quarn::DBError(Quarn::DBError::kUserCancel);
            return;
        }
        target = Quarn::UniversalPath::FromPlatform(answer.path);
    }
    error = file->SaveCopy(target);
}
