// Moving a container field's values to where its storage options keep them
// now, and carrying the files a file's records name along with a copy of it.
#include "dbcore/DBContainerStorage.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Quarn::DBContainerStorage {

namespace fs = std::filesystem;

namespace {

/// Records a transaction of a move: containers may be large, and a batch's
/// new files wait on disk until it is committed.
constexpr size_t kMoveBatch = 64;

// Compares sizes first, so files of different length are told apart without reading them. A failed
// size query gives the largest uintmax_t, which matches no real size, and when both fail `error`
// is still set, so either case answers false.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

/// What one repetition of a record's container becomes: unchanged, or the
/// value to store (`moves`), with the file it named before.
struct Step {
    // `external` is the destination: true for files in the field's folder, false for the database
    // file. `ownFiles` is false when references are read against a copy's original. `missing` is a
    // reference, so the const Move can still count into the caller's total.
    DBFile& file;
    const DBField& field;
    bool external;
    const fs::path& readRoot;
    bool ownFiles;
    uint64_t& missing;

    // Leaves `moves` false for an empty value, one already in its place and one whose file is
    // gone. `before` may be filled even then, so the caller must check the error and `moves`
    // before using it.
    DBError Move(DBRecord& record, const DBData& value, DBData& stored, fs::path& before, bool& moves,
                 std::vector<fs::path>& made) const {
        moves = false;
        before.clear();
        if (value.IsEmpty()) return {};
        DBData plain;
        if (IsReference(value)) {
            (void)ReferencedFileIn(readRoot, value, before);
            // The shortcut needs `ownFiles`: a copy's reference resolves in the original's tree,
            // so its bytes must be written out again even if the folder matches. An empty `before`
            // goes on to ReadBackFrom, which reports the damaged reference.
            if (external && ownFiles && !before.empty()) {
                fs::path folder;
                if (DBError error = Folder(record, folder); error.IsError()) return error;
                std::error_code error;
                // A file in the folder already stays where it is.
                if (fs::weakly_canonical(before, error).parent_path() == folder && !error) return {};
            }
            if (DBError error = ReadBackFrom(readRoot, value, plain); error.IsError()) {
                // A file gone is not made up: the reference stays, as reads report it.
                if (error != DBError::kFileNotFound) return error;
                ++missing;
                return {};
            }
        } else if (!external) {
            // The value is in the database file already and belongs there.
            return {};
        } else {
            plain = value;
        }
        moves = true;
        if (!external) {
            stored = std::move(plain);
            return {};
        }
        fs::path folder;
        if (DBError error = Folder(record, folder); error.IsError()) return error;
        fs::path written;
        if (DBError error =
                WriteOut(file, folder, field.IsSecureContainer(), plain, field.GetName(), stored, written);
            error.IsError())
            return error;
        // Noted only once WriteOut has succeeded, so that the caller can remove the file if the
        // batch is not committed.
        made.push_back(std::move(written));
        return {};
    }

    // The storage path is evaluated against the record, so records of one field can go to
    // different folders. Secure storage skips the calculation and passes an empty path.
    DBError Folder(const DBRecord& record, fs::path& folder) const {
        unistring path;
        DBError error =
            field.IsSecureContainer() ? DBError() : field.EvaluateStoragePath(&record, record.GetKey(), path);
        if (!error.IsError()) error = StorageFolder(file, field, path, folder);
        return error;
    }
};

} // namespace

// Collects the keys of the records holding the field, then moves them in batches of kMoveBatch,
// each in its own transaction. Values go through Step::Move, which writes new files before the
// records naming them are committed; replaced files are freed after that.
DBError MoveToStorage(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                      const fs::path& readRoot, const std::function<bool(uint64_t, uint64_t)>& proceed,
                      uint64_t& missing) {
    DBFile* file = fileUser.GetMainFile();
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(tableKey);
    if (!file || !fields || fileUser.IsReadOnly()) return DBError(DBError::kInvalidRequest);
    if (!fields->MemberExists(fieldKey)) return DBError(DBError::kDataMissing);
    DBField field(*fields, fieldKey);
    if (field.GetFieldType() != DBField::kFieldTypeData || field.GetDataType() != DBField::kDataContainer)
        return DBError(DBError::kInvalidRequest);
    // A global value is the field's own and always kept in the file.
    const bool external = field.HasAnyOfOptions(DBField::kOptionStoredExternally) && !field.IsGlobalData();
    const bool ownFiles = readRoot.empty();
    const fs::path root = ownFiles ? FileFolder(*file) : readRoot;
    const Step step{*file, field, external, root, ownFiles, missing};

    // The records holding a value of the field, in key order.
    std::vector<uint64_t> holding;
    // The scan for stored values takes the field as a serial number, not as a key.
    const uint64_t wanted[] = {KTSerialKey<9>(fieldKey).GetValue()};
    if (DBError error =
            DBRecord::ForEachValue(*file, tableKey, wanted,
                                   [&](uint64_t record, uint64_t, uint16_t, DBRecord::Bytes stored) {
                                       // Repetitions of one record arrive together, so comparing
                                       // with the last entry is enough: record 5 with repetitions
                                       // 1, 2 and 3 is listed once.
                                       if (!stored.empty() && (holding.empty() || holding.back() != record))
                                           holding.push_back(record);
                                       return true;
                                   });
        error.IsError())
        return error;
    KTKey<255> tablePath(KRecords);
    tablePath.Append(tableKey);
    const int32_t repetitions = std::max(field.GetMaxRepetitions(), 1);

    // With 150 records the batches start at 0, 64 and 128, the last one holding 22. `proceed` gets
    // those starts as `done`, and 150 of 150 at the end.
    for (size_t first = 0; first < holding.size(); first += kMoveBatch) {
        // Asked before the transaction opens, so a cancel leaves earlier batches committed and
        // this one untouched.
        if (proceed && !proceed(first, holding.size())) return DBError(DBError::kUserCancel);
        const size_t end = std::min(holding.size(), first + kMoveBatch);
        // `made` is what to remove if the batch fails, `freed` what to give up once it is
        // committed. Mixing them up would delete files that records still name.
        std::vector<fs::path> made;
        std::vector<fs::path> freed;
        KTTransaction batch(*file);
        DBError error = batch.GetError();
        KTPosition records;
        if (!error.IsError() && !records.GetAnchor(*file, tablePath)) error = DBError(DBError::kDataMissing);
        for (size_t at = first; at < end && !error.IsError(); ++at) {
            const KTSerialKey<9> recordKey(holding[at]);
            DBRecord record(fileUser, tableKey, recordKey);
            // The same values in another place: nothing a change enters.
            record.SetAutoEnter(false);
            // The record must not free the old files itself: until the batch is committed, the
            // stored record still names them.
            record.SetFreesReplacedFiles(false);
            std::vector<fs::path> replaced;
            for (int32_t repetition = 1; repetition <= repetitions && !error.IsError(); ++repetition) {
                std::vector<uint8_t> bytes;
                DBData value;
                if (!DBRecord::ReadStoredValue(records, recordKey, wanted[0], uint16_t(repetition), bytes))
                    continue;
                if (error = DBRecord::DecodeValue(bytes, DBData::kTypeContainer, value); error.IsError())
                    break;
                DBData stored;
                fs::path before;
                bool moves = false;
                // On an error the `continue` ends the loop too, because its condition tests
                // `error`.
                if (error = step.Move(record, value, stored, before, moves, made); error.IsError() || !moves)
                    continue;
                error = record.SetFieldData(fieldKey, std::move(stored), uint16_t(repetition));
                if (!before.empty()) replaced.push_back(std::move(before));
            }
            // A record in which no repetition moved is not dirty and is not written.
            if (!error.IsError() && record.IsDirty()) error = record.CommitInBatch();
            freed.insert(freed.end(), replaced.begin(), replaced.end());
        }
        if (!error.IsError()) error = batch.Commit();
        // No record was committed with the names of this batch's new files, so they are removed.
        // Failures to remove are ignored, to return the error that stopped the batch.
        if (error.IsError()) {
            std::error_code ignored;
            for (const fs::path& path : made)
                fs::remove(path, ignored);
            return error;
        }
        // A copy's references name its original's files: those are never its own to free.
        if (ownFiles) file->FreeOutsideFiles(std::move(freed));
    }
    // The answer no longer matters, as every batch is committed.
    if (proceed) (void)proceed(holding.size(), holding.size());
    // Reached only after the last batch; an earlier return keeps the option set, so MovePending
    // takes the field up again. References counted in `missing` do not keep it set.
    if (field.HasAnyOfOptions(DBField::kOptionTransferPending))
        return field.SetOptions(field.GetOptions() & ~uint32_t{DBField::kOptionTransferPending});
    return {};
}

// Stops at the first field that fails or is cancelled. `proceed` counts afresh for each field,
// while `missing` adds up over all of them.
DBError MovePending(DBFileUser& fileUser, const fs::path& readRoot,
                    const std::function<bool(uint64_t, uint64_t)>& proceed, uint64_t& missing) {
    for (const KTSerialKey<9>& table : fileUser.GetTableCatalog().GetOrder(KList)) {
        DBFieldCatalog* fields = fileUser.GetFieldCatalog(table);
        if (!fields) continue;
        for (const KTSerialKey<9>& key : fields->GetOrder(KList)) {
            const DBField field(*fields, key);
            if (field.GetDataType() != DBField::kDataContainer ||
                !field.HasAnyOfOptions(DBField::kOptionTransferPending))
                continue;
            if (DBError error = MoveToStorage(fileUser, table, key, readRoot, proceed, missing);
                error.IsError())
                return error;
        }
    }
    return {};
}

DBError CopyNamedFiles(KTFile& file, const fs::path& folder) {
    const fs::path root = FileFolder(file);
    std::error_code error;
    // Nothing to do without a folder on disk or when both are the same folder. If `folder` does
    // not exist yet, equivalent answers false and the copying goes on.
    if (root.empty() || folder.empty() || fs::equivalent(root, folder, error)) return {};
    std::set<fs::path> named;
    if (DBError failed = NamedFiles(file, named); failed.IsError()) return failed;
    for (const fs::path& source : named) {
        // A file already gone is skipped, so one lost container does not stop the copy.
        if (!fs::exists(source, error)) continue;
        // The path below the root is kept: with root /data and folder /copy, /data/Field/a.pdf
        // goes to /copy/Field/a.pdf.
        const fs::path target = folder / source.lexically_relative(root);
        if (fs::exists(target, error)) {
            // Another copy's file of the same name is not written over.
            if (!SameBytes(source, target)) return DBError(DBError::kFileExists);
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        if (!error) fs::copy_file(source, target, error);
        if (error)
            return DBError(error == std::errc::no_space_on_device ? DBError::kDiskFull
                                                                  : DBError::kFileIOError);
    }
    return {};
}

} // namespace Quarn::DBContainerStorage
