#include "files/FileConversion.h"

#include "dbcore/KTEngine.h"
#include "testing/ScriptedUser.h"
#include "win/WinDisplay.h"
#include "ui/dialogs/OVTaskHandler.h"

namespace {

constexpr int kConvertedFileDialog = 135;

Quarn::unistring ConvertedName(const Quarn::UniversalPath& oldPath) {
    return oldPath.GetBaseName() + u" Converted" + Quarn::KTEngine::GetDefaultExtension();
}

} // namespace

bool AskConvertedFileName(const Quarn::UniversalPath& oldPath, Quarn::UniversalPath& newPath,
                          const Quarn::UniversalPath* folder) {
    if (folder) {
        newPath = folder->Append(ConvertedName(oldPath));
        return true;
    }
    const Quarn::UniversalPath suggestion = oldPath.GetParent().Append(ConvertedName(oldPath));
    const Testing::Shown shown{Testing::ShownKind::kSaveFile, kConvertedFileDialog, {}, suggestion.GetName()};
    // On the desktop a person picks the path in the desktop's chooser.
    Testing::Answer answer = Testing::Answer::Button(IDCANCEL);
    std::string chosen = suggestion.GetPlatformFormat();
    const int onDesktop = Win::ChooseSavePath(u"Save Converted File As", chosen);
    if (onDesktop > 0)
        answer = Testing::Answer::Path(chosen);
    else if (onDesktop < 0)
        answer = Win::EndsUnseenOnDesktop(shown)
                     ? Testing::Answer::Button(IDCANCEL)
                     : Testing::ScriptedUser::Take(shown, Testing::Answer::Path(suggestion.GetPlatformFormat()));
    if (answer.button != 1 || answer.path.empty()) return false;
    newPath = Quarn::UniversalPath::FromPlatform(answer.path);
    return true;
}

OVFileConverter::OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                                 const Quarn::UniversalPath& logPath, uint32_t options,
                                 const Quarn::UniversalPath& folder)
    : Quarn::DBFileConverter(oldPath, newPath, {logPath, &sDefaultTaskHandler, options}), mFolder(folder) {}
