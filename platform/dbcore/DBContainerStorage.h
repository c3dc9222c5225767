#pragma once

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <vector>

namespace Quarn {

class DBData;
class DBField;
class DBFileUser;
class KTAbstractKey;
class KTFile;
class KTPosition;

/// Container values that a field keeps outside the database file (the
/// field's kOptionStoredExternally). The record keeps a reference in place of
/// the value: a container of kReferenceCode whose bytes name the file, relative
/// to the database file's folder, and hold what the file does not (the
/// value's type code and, for a value of several streams, every stream but
/// the first). The file holds the value's bytes, or its first stream's.
///
/// Every folder lies inside the database file's own folder tree: the base
/// directory (the file's folder when none is chosen), and below it, for open
/// storage, the folder the storage path calculation names ("Field/"), for
/// secure storage "Secure/" with an opaque name for each file. A path that
/// leads out of that tree, by ".." or a symbolic link or an absolute path
/// elsewhere, is refused (kFolderOutsideFile) and nothing is written.
namespace DBContainerStorage {

inline constexpr QuadChar kReferenceCode{"XREF"};
/// A folder for container data outside the database file's folder tree.
inline constexpr int32_t kFolderOutsideFile = 3221;
/// The folder below the base directory that secure storage writes into.
inline constexpr const char* kSecureFolder = "Secure";

/// The folder the database file lies in; empty for a file that is not on
/// this machine's disk (hosted, or not saved).
std::filesystem::path FileFolder(const KTFile& file);
/// Whether the path (relative to the root, or absolute) lies inside the
/// root's tree once symbolic links of the parts that are there are resolved.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path);
/// A base directory's path as kept, checked to lie inside the database file's
/// folder: kFolderOutsideFile when it does not, kInvalidRequest for an empty one.
DBError CheckBaseDirectoryPath(const KTFile& file, const unistring& path);

/// Where the field's containers go: the base directory's folder and, for
/// open storage, the folder the storage path calculation gave (its text as
/// evaluated: a path relative to the base directory). kFolderOutsideFile for
/// a folder outside the database file's tree, kFileNotFound for a file with
/// no folder on disk.
DBError StorageFolder(const KTFile& file, const DBField& field, const unistring& storagePath,
                      std::filesystem::path& folder);

/// Writes the container value into a new file of the folder (made when it is
/// not there, and checked again once made) and gives the reference that
/// takes its place in the record. `written` is the file made, for the caller
/// to remove when the record is not written after all.
/// Open storage names the file as the value names its file, or, for a value
/// without a name, after `fallbackName`.
DBError WriteOut(const KTFile& file, const std::filesystem::path& folder, bool secure, const DBData& value,
                 const unistring& fallbackName, DBData& reference, std::filesystem::path& written);
/// Whether the value is a reference to a file outside.
bool IsReference(const DBData& value);
/// The file a reference names, inside the database file's folder tree; false
/// for a reference that is damaged or names a path outside it.
bool ReferencedFile(const KTFile& file, const DBData& reference, std::filesystem::path& path);
/// The value a reference stands for, read from its file: kFileNotFound when
/// the file is gone, kFileDamaged for a reference that is no reference or
/// names a path outside the database file's folder tree.
DBError ReadBack(const KTFile& file, const DBData& reference, DBData& value);
/// ReferencedFile and ReadBack for references read against another folder
/// than the file's own: a copy's references, read where its original lies.
bool ReferencedFileIn(const std::filesystem::path& root, const DBData& reference,
                      std::filesystem::path& path);
DBError ReadBackFrom(const std::filesystem::path& root, const DBData& reference, DBData& value);

/// Brings every container of the field to where its storage options keep
/// them now: into the database file, or into files of the field's folder.
/// A batch of records at a time: the batch's new files are written, its
/// records committed to hold the values or name the new files, and only then
/// are the files they named before freed (DBFile::FreeOutsideFiles). Cut
/// short, by `proceed` answering false between batches or by a failure, each
/// record holds or names its value whole, moved or not: nothing is lost, and
/// a later run goes on from there. The field's kOptionTransferPending is
/// cleared once every record is done.
/// References are read against `readRoot` when one is given (a copy's,
/// where its original lies); the files they name are then left alone.
/// A reference whose file is gone stays as it is; `missing` counts them.
DBError MoveToStorage(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                      const std::filesystem::path& readRoot,
                      const std::function<bool(uint64_t done, uint64_t total)>& proceed, uint64_t& missing);
/// MoveToStorage for every container field of the file marked
/// kOptionTransferPending.
DBError MovePending(DBFileUser& fileUser, const std::filesystem::path& readRoot,
                    const std::function<bool(uint64_t done, uint64_t total)>& proceed, uint64_t& missing);
/// Copies every file a record of the file names to the same place below
/// `folder` (a copy's folder), so that the copy's references resolve there.
/// A file there already is kept when it holds the same bytes, else
/// kFileExists.
DBError CopyNamedFiles(KTFile& file, const std::filesystem::path& folder);

/// Every file a record of the file names, in any table (as ReferencedFile
/// gives it).
DBError NamedFiles(KTFile& file, std::set<std::filesystem::path>& named);
/// The files the record's stored values name (its packed node data given).
void FilesOfRecord(const KTFile& file, KTPosition& records, const KTAbstractKey& recordKey,
                   std::span<const uint8_t> packed, std::vector<std::filesystem::path>& files);

} // namespace DBContainerStorage

} // namespace Quarn
