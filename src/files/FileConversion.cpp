#include "files/FileConversion.h"

#include "dbcore/KTEngine.h"
#include "files/FileDialogs.h"
#include "ui/dialogs/UniqueNames.h"
#include "ui/dialogs/OVTaskHandler.h"

namespace {

constexpr int kConvertedFileDialog = 135;

/// The converted file's place in the folder: a name no file there has yet, so
/// that a conversion never writes over an earlier one.
Quarn::UniversalPath ConvertedPath(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& folder) {
    Quarn::UniversalPath path =
        folder.Append(oldPath.GetBaseName()).WithExtension(Quarn::KTEngine::GetDefaultExtension().substr(1));
    MakeDupFileNameWithSuffix(path, kDupSuffixGroup, kConvertedSuffix);
    return path;
}

} // namespace

bool AskConvertedFileName(const Quarn::UniversalPath& oldPath, Quarn::UniversalPath& newPath,
                          const Quarn::UniversalPath* folder) {
    if (folder) {
        newPath = ConvertedPath(oldPath, *folder);
        return true;
    }
    const Quarn::UniversalPath suggestion = ConvertedPath(oldPath, oldPath.GetParent());
    return AskSavePathByTemplate(kConvertedFileDialog, u"Save Converted File As", suggestion, newPath);
}

OVFileConverter::OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                                 const Quarn::UniversalPath& logPath, uint32_t options,
                                 const Quarn::UniversalPath& folder)
    : Quarn::DBFileConverter(oldPath, newPath, {logPath, &sDefaultTaskHandler, options}), mFolder(folder) {}
