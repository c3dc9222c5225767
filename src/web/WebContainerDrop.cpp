#include "web/WebContainerDrop.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ui/dialogs/ErrorReporting.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"
#include "web/ContainerFileReference.h"

#include <cctype>
#include <filesystem>

namespace WebContainerDrop {

using Quarn::DBError;
namespace Loading = ContainerFileLoading;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

DBError ResolveLocalFile(const std::string& address, Quarn::UniversalPath& file) {
    file = Quarn::UniversalPath();
    if (!StartsWithNoCase(address, "file://")) return DBError(kNotLocalFile);
    std::string rest = address.substr(7);
    // "file:///path" has no host; "file://localhost/path" names this machine.
    if (StartsWithNoCase(rest, "localhost/")) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return DBError(kNotLocalFile);
    // A query or fragment is no part of a file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0) return DBError(kNotLocalFile);
        path += char(high * 16 + low);
        i += 2;
    }
    if (path.find('\0') != std::string::npos || ContainerFileReference::IsRefusedPath(path))
        return DBError(kNotLocalFile);
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) return DBError(kNotLocalFile);
    const uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed) return DBError(kNotLocalFile);
    if (size > kMaxFileBytes) return DBError(kFileTooLarge);
    file = Quarn::UniversalPath::FromPlatform(path);
    return DBError();
}

bool IsStorableDrop(const Quarn::unistring& path) {
    if (path.empty() || Quarn::DBBinaryData::IsPathFromContainerCache(path)) return false;
    std::error_code failed;
    return !std::filesystem::is_directory(path.ToUTF8(), failed);
}

DBError InsertFileIntoWebContainer(Quarn::OVWindowModel& window, const Quarn::DBFieldSpec& field,
                                   const Quarn::KTSerialKey<9>& objectKey, const Quarn::KTSerialKey<9>& recordKey,
                                   const Quarn::UniversalPath& path) {
    if (DBError error = ContainerDataAccessor::ValidateContainerFile(window.GetFileUser(), path, field);
        error.IsError())
        return error;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path.GetPlatformFormat(), failed);
    if (failed) return DBError(DBError::kFileNotFound);
    if (size > kMaxFileBytes) return DBError(kFileTooLarge);
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    const bool editingThisField = active && active->IsActive() && active->GetObjKey() == objectKey &&
                                  active->GetEntryRecordKey() == recordKey;
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    if (!editingThisField && (!cursor || cursor->GetRowKey() != recordKey)) return DBError(DBError::kInvalidRequest);

    Quarn::DBData value;
    ContainerDataAccessor accessor(value, nullptr);
    DBError error = accessor.ReplaceWithFile(path, Loading::GetInsertKindForFile(path), false, nullptr);
    if (error.GetError() == Loading::kNotUsablePicture || error.GetError() == Loading::kDamagedPicture) {
        ReportError(DBError(error.GetError() == Loading::kDamagedPicture ? Loading::kDamagedPicture
                                                                         : Loading::kStoredAsFile));
        error = accessor.ReplaceWithFile(path, Loading::kInsertFile, false, nullptr);
    }
    if (error.IsError()) return error;
    if (editingThisField) return active->SetContainerData(value);
    return window.SetCurrentFieldData(field, value);
}

} // namespace WebContainerDrop
