#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBFileConverter.h"
#include "ui/dialogs/COVDialog.h"

/// Settles where the converted copy of an older file goes. With a folder
/// (a batch open that names one) it does not ask and uses that folder.
/// Otherwise the conversion dialog asks whether the old file is first to be
/// renamed, then the save dialog where the converted file goes; `oldPath`
/// becomes the old file's name after a rename. False when the user cancels;
/// a rename is then taken back. `withoutDialogs` (a script step performed
/// without dialogs) asks nothing: the converted file goes beside the old one.
bool AskConvertedFileName(Quarn::UniversalPath& oldPath, Quarn::UniversalPath& newPath,
                          const Quarn::UniversalPath* folder, bool withoutDialogs = false);

/// The conversion dialog: the old file may first be given another name, a
/// plain name in its own folder that no file there has; then the save dialog
/// asks for the converted file's path, which may not be the old file's own.
class CConversionDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 2511;
    static constexpr int kRenameBox = 103;
    static constexpr int kNewNameItem = 104;
    static constexpr int kHelpLink = 105;
    static constexpr int kTextLimit = 30000;

    CConversionDlog(const Quarn::UniversalPath& oldPath, Quarn::UniversalPath& convertedPath);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    /// The old file's path now: its new one once it was renamed.
    const Quarn::UniversalPath& GetOldFileCurrentPath() const { return mOldFileCurrentPath; }

private:
    bool RenameOldFile();
    bool ProposeConvertedName();
    void EnableNewName();

    Quarn::UniversalPath mOldPath;
    Quarn::UniversalPath mOldFileCurrentPath;
    Quarn::UniversalPath& mConvertedPath;
    bool mRenameOldFile{false};
};

/// The program's file converter: the engine's conversion with the program's
/// task handler and log.
class OVFileConverter : public Quarn::DBFileConverter {
public:
    OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                    const Quarn::UniversalPath& logPath, uint32_t options,
                    const Quarn::UniversalPath& folder);

    const Quarn::UniversalPath& GetFolder() const { return mFolder; }

protected:
    Quarn::DBError ConvertLayoutModel(Quarn::KTPosition& sourceRoot) override;

private:
    Quarn::UniversalPath mFolder;
};
