#pragma once

#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

namespace Quarn {

/// What a folder import reads: the folder, whether the folders inside it are
/// read too, whether it takes pictures, movies, sounds and PDF files or text
/// files, and whether pictures are kept as references to their files.
class OVBatchFileProfile {
public:
    /// False when no folder is named or the one named is not there.
    bool GetFolderLocation(UniversalPath& folder) const {
        folder = mFolder;
        return !mFolder.IsEmpty() && Directory::IsFolder(mFolder);
    }
    void SetFolderLocation(const UniversalPath& folder) { mFolder = folder; }
    unistring GetFolderName() const { return mFolder.IsEmpty() ? unistring() : mFolder.GetName(); }
    bool IsIncludeEnclosedFolders() const { return mEnclosed; }
    void SetIncludeEnclosedFolders(bool on) { mEnclosed = on; }
    /// False: text files.
    bool IsPictureAndMovieImport() const { return mPictures; }
    void SetPictureAndMovieImport(bool on) { mPictures = on; }
    bool IsImportByReference() const { return mByReference; }
    void SetImportByReference(bool on) { mByReference = on; }

private:
    UniversalPath mFolder;
    bool mEnclosed{false};
    bool mPictures{true};
    bool mByReference{false};
};

} // namespace Quarn
