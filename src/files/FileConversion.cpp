#include "files/FileConversion.h"

#include "dbcore/KTEngine.h"
#include "files/FileDialogs.h"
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
    return AskSavePathByTemplate(kConvertedFileDialog, u"Save Converted File As", suggestion, newPath);
}

OVFileConverter::OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                                 const Quarn::UniversalPath& logPath, uint32_t options,
                                 const Quarn::UniversalPath& folder)
    : Quarn::DBFileConverter(oldPath, newPath, {logPath, &sDefaultTaskHandler, options}), mFolder(folder) {}
