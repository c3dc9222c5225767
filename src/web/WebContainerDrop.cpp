/*
 * Checks files that come from outside and stores them in container fields. Storing runs in a fixed
 * order: validate the file, settle the destination, load into a temporary value, then write. An
 * error in any step before the write therefore returns with the field untouched. The value goes to
 * exactly one of three places: the entered object, the window's current record or the caller's
 * function.
 */
#include "web/WebContainerDrop.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XDrag.h"
#include "ui/dialogs/ErrorReporting.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"
#include "web/ContainerFileReference.h"

#include <filesystem>

namespace WebContainerDrop {

using Quarn::DBError;
namespace Loading = ContainerFileLoading;

DBError ResolveLocalFile(const std::string& address, Quarn::UniversalPath& file) {
    // Cleared first, so that every error return leaves an empty path.
    file = Quarn::UniversalPath();
    // Only a file on this machine, named by a file address, is read: never fetched.
    const std::string path = XDrag::LocalPathOfFileAddress(address);
    if (path.empty()) return DBError(kNotLocalFile);
    // Refused paths are turned away before the file system is asked about them.
    if (ContainerFileReference::IsRefusedPath(path)) return DBError(kNotLocalFile);
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) return DBError(kNotLocalFile);
    const uintmax_t size = std::filesystem::file_size(path, failed);
    // On failure file_size gives the largest possible number, so this test must precede the size
    // limit or the error would read as a file too large.
    if (failed) return DBError(kNotLocalFile);
    if (size > kMaxFileBytes) return DBError(kFileTooLarge);
    file = Quarn::UniversalPath::FromPlatform(path);
    return DBError();
}

bool IsStorableDrop(const Quarn::unistring& path) {
    if (path.empty() || Quarn::DBBinaryData::IsPathFromContainerCache(path)) return false;
    std::error_code failed;
    // With an error code, is_directory gives false for a path it cannot examine, so a missing file
    // passes here and is left for the store to report.
    return !std::filesystem::is_directory(path.ToUTF8(), failed);
}

DBError InsertFileIntoWebContainer(Quarn::OVWindowModel& window, const Quarn::DBFieldSpec& field,
                                   const Quarn::KTSerialKey<9>& objectKey, const Quarn::KTSerialKey<9>& recordKey,
                                   const Quarn::UniversalPath& path,
                                   const std::function<DBError(const Quarn::DBData&)>& writeOtherRecord) {
    if (DBError error = ContainerDataAccessor::ValidateContainerFile(window.GetFileUser(), path, field);
        error.IsError())
        return error;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path.GetPlatformFormat(), failed);
    if (failed) return DBError(DBError::kFileNotFound);
    if (size > kMaxFileBytes) return DBError(kFileTooLarge);
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    // Both keys must match, since the same layout object can be entered for a different record.
    const bool editingThisField = active && active->IsActive() && active->GetObjKey() == objectKey &&
                                  active->GetEntryRecordKey() == recordKey;
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    const bool currentRecord = !writeOtherRecord;
    // Tested before the load, so that a record change since the drop cannot send the file to the
    // wrong record.
    if (!editingThisField && currentRecord && (!cursor || cursor->GetRowKey() != recordKey))
        return DBError(DBError::kInvalidRequest);

    Quarn::DBData value;
    ContainerDataAccessor accessor(value, nullptr);
    DBError error = accessor.ReplaceWithFile(path, Loading::GetInsertKindForFile(path), false, nullptr);
    if (error.GetError() == Loading::kNotUsablePicture || error.GetError() == Loading::kDamagedPicture) {
        ReportError(DBError(error.GetError() == Loading::kDamagedPicture ? Loading::kDamagedPicture
                                                                         : Loading::kStoredAsFile));
        // The second load replaces the first error, so from here only its own result counts.
        error = accessor.ReplaceWithFile(path, Loading::kInsertFile, false, nullptr);
    }
    if (error.IsError()) return error;
    // The entered object comes first, even when a function for another record was given.
    if (editingThisField) return active->SetContainerData(value);
    if (currentRecord) return window.SetCurrentFieldData(field, value);
    return writeOtherRecord(value);
}

} // namespace WebContainerDrop
