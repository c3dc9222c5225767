#pragma once

#include "dbcore/DBFieldIndex.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Quarn {

/// The engine's database file: the main key tree of one file on disk, made
/// and opened by the session (DBSession::OpenFileUser, CreateFileUser) and
/// held by the file user that stands for it.
class DBFile : public KTFile {
public:
    /// Records and the indexes over their values are data: writing them
    /// leaves what was read of the definitions good.
    DBFile() {
        MarkDataRoot(KRecords.GetContent()[1]);
        MarkDataRoot(KFieldIndexes.GetContent()[1]);
    }

    /// The file's open-state flags, kept for this run only; their meaning lies
    /// with the engine's callers (2 and 4 concern network access).
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }

    /// A number that differs from any it was before once a record of the
    /// table was made, changed or deleted, or once the file's definitions
    /// changed: what was read from the table's records is still good as
    /// long as it stays the same. Kept for this run only.
    uint64_t GetRecordsStamp(uint64_t tableSerial) const {
        const auto found = mRecordChanges.find(tableSerial);
        return mDefinitionChanges + (found == mRecordChanges.end() ? 0 : found->second);
    }
    /// The same for the records of every table at once.
    uint64_t GetAllRecordsStamp() const { return mDefinitionChanges + mAllRecordChanges; }
    void NoteRecordsChange(uint64_t tableSerial) {
        ++mRecordChanges[tableSerial];
        ++mAllRecordChanges;
    }
    void NoteDefinitionsChange() { ++mDefinitionChanges; }
    /// Files of containers kept outside (DBContainerStorage) that a record
    /// let go of, by a change or its deletion: each is removed once the
    /// commit is in the file for good, unless a record names it still.
    void FreeOutsideFiles(std::vector<std::filesystem::path> paths);

protected:
    /// Files before records were packed hold each value in a node of its own.
    bool UpgradesLayout() const override { return true; }
    DBError UpgradeLayout(int32_t fromFormat) override;

private:
    uint32_t mFlags{0};
    std::unordered_map<uint64_t, uint64_t> mRecordChanges;
    uint64_t mDefinitionChanges{0};
    uint64_t mAllRecordChanges{0};
    std::vector<std::filesystem::path> mFreedFiles;
    /// The removal waiting for the commit; one a transaction, whatever the
    /// number of records it frees files of.
    std::optional<uint64_t> mFreeing;
};

} // namespace Quarn
