#pragma once

#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace Quarn {

class DBFileUser;
class DBRowSet;
class KTFile;
class KTPosition;

/// One record of a table. Its values lie in the file's main key tree in the
/// data of the node KRecords / table key / record key, packed together
/// (DBPackedRecord), each the stored form of a DBData (DBData::Flatten); a
/// long one is kept apart below it at
///   record key / field key                repetition 1
///   record key / field key / KTInt16Key   repetition 2 and up.
/// A value never set reads as empty. Record keys are serials of their table
/// (KRecords / table key / KSerNum), so creation order is key order; the
/// table keeps the serials of deleted records beside them (DBRecordLedger).
///
/// Changes wait in the object until Commit writes them in one transaction;
/// a new record (key KUnknown) gets its key there.
class DBRecord {
public:
    DBRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey = KUnknown);

    const KTSerialKey<9>& GetTableKey() const { return mTableKey; }
    const KTSerialKey<9>& GetKey() const { return mKey; }
    bool IsNew() const { return mKey == KUnknown; }
    bool Exists() const;

    /// The value of a field of the table, with the record's uncommitted
    /// changes; a global field gives the one value the field keeps, and
    /// Commit writes it there. A calculation's value is computed from them, or read as
    /// kept with the record when it is stored and nothing changed. kDataMissing for a field that is not there, kInvalidRequest
    /// for a repetition outside the field's.
    DBError GetFieldData(const KTAbstractKey& fieldKey, DBData& data, uint16_t repetition = 1) const;
    /// As GetFieldData; besides, kInvalidRequest for a field whose values are
    /// computed, a value of another data type than the field's (empty values
    /// fit any), or a file that may not be written.
    DBError SetFieldData(const KTAbstractKey& fieldKey, const DBData& data, uint16_t repetition = 1);
    /// As above, taking the value over instead of copying it; a value the
    /// record refuses is left as it was.
    DBError SetFieldData(const KTAbstractKey& fieldKey, DBData&& data, uint16_t repetition = 1);
    bool IsDirty() const { return !mPending.empty(); }
    /// Calls visit with each change waiting for the commit (field key,
    /// repetition, value), in field order.
    void ForEachChange(
        const std::function<void(uint64_t field, uint16_t repetition, const DBData& value)>& visit) const {
        for (const auto& [place, pending] : mPending)
            visit(place.first, place.second, pending.data);
    }
    /// Writes the changes (and, for a new record, the record) in one
    /// transaction; kDataMissing when the record was deleted meanwhile.
    DBError Commit();
    /// As Commit, for a caller that writes many records in a transaction of
    /// its own and rolls all of it back when one record fails: the record's
    /// writes then go straight into that transaction, with no nested one a
    /// record. Outside any transaction it is Commit.
    DBError CommitInBatch();
    void Abort() { mPending.clear(); }
    /// Whether the commit enters what the fields' entry options enter
    /// (DBAutoEnter); on unless turned off, as an import that does not
    /// perform the options does.
    void SetAutoEnter(bool on) { mAutoEnter = on; }
    /// Whether the commit frees the files of containers kept outside whose
    /// values it replaces (DBFile::FreeOutsideFiles); on unless turned off,
    /// as a move of the containers that frees them itself does.
    void SetFreesReplacedFiles(bool on) { mFreesReplacedFiles = on; }
    /// A check of the record as the commit is about to write it, with what
    /// the fields entered by themselves (a copy's new serial number): an
    /// error it answers fails the commit, which writes nothing.
    void SetCommitCheck(std::function<DBError(const DBRecord&)> check) { mCommitCheck = std::move(check); }
    /// The record of the table the user was on before this new one: a field
    /// that enters the last visited record's value takes it from there.
    void SetLastVisitedRecord(const KTAbstractKey& recordKey) { mLastVisited = recordKey; }
    /// Removes the record and its values.
    DBError Delete();

    /// Reads one stored value as a value of the data type. The record's
    /// other values come with it in the same read, for the reads that follow.
    static DBError ReadValue(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                             const KTAbstractKey& fieldKey, uint16_t repetition, int32_t dataType,
                             DBData& data);
    /// Reads the records of the table from serial first to last (those
    /// there) with the values of the fields named (first repetitions), a
    /// query a field, for the reads that follow; worth it where most serials
    /// between them are wanted.
    static DBError ReadAhead(KTFile& file, const KTAbstractKey& tableKey, uint64_t first, uint64_t last,
                             std::span<const KTSerialKey<9>> fieldKeys);
    /// How many records of a set ReadAheadOfSet reads in one go.
    static constexpr uint64_t kReadAheadRecords = 512;
    /// ReadAhead for the records of the set from offset on (kReadAheadRecords
    /// at most, up to last) when their serials lie close together, as they
    /// do in creation order; scattered ones are left to be read one by one.
    static DBError ReadAheadOfSet(KTFile& file, const DBRowSet& rows, uint64_t offset, uint64_t last,
                                  std::span<const KTSerialKey<9>> fieldKeys);
    using Bytes = std::span<const uint8_t>;
    /// The stored bytes of a value of the record whose packed node data is
    /// given (records anchored at the table's records); false when it has none.
    static bool GetStoredValue(KTPosition& records, const KTAbstractKey& recordKey, Bytes packed, uint64_t field,
                               uint16_t repetition, std::vector<uint8_t>& stored);
    /// The same, reading the record's node first.
    static bool ReadStoredValue(KTPosition& records, const KTAbstractKey& recordKey, uint64_t field,
                                uint16_t repetition, std::vector<uint8_t>& stored);
    /// Calls visit with every value of the fields named (all fields when none
    /// are named) of the table's records, record by record in key order, in
    /// one walk of the table, until visit answers false.
    static DBError ForEachValue(KTFile& file, const KTAbstractKey& tableKey, std::span<const uint64_t> fields,
                                const std::function<bool(uint64_t record, uint64_t field, uint16_t repetition,
                                                         Bytes stored)>& visit);
    /// Calls visit with the packed node data of each of the records named
    /// that is there, in queries of many records each.
    static DBError ForEachRecordOf(KTFile& file, const KTAbstractKey& tableKey,
                                   std::span<const KTSerialKey<9>> records,
                                   const std::function<void(size_t record, Bytes packed)>& visit);
    /// The tables of the file that have records kept, by their keys.
    static DBError TablesWithRecords(KTFile& file, std::vector<KTSerialKey<9>>& tables);
    /// Brings records whose values lie each in a node of its own (the
    /// layout of files before values were packed) to the packed layout,
    /// inside the caller's transaction; records packed already stay as they are.
    static DBError PackValues(KTFile& file);
    /// A value's stored bytes as a value of the data type (no bytes: empty);
    /// kFileDamaged, and the value empty, for bytes that are no stored value.
    static DBError DecodeValue(std::span<const uint8_t> stored, int32_t dataType, DBData& data);
    /// Whether a field of the data type keeps the value without converting it.
    static bool HoldsAsIs(int32_t dataType, const DBData& data);

private:
    friend class DBAutoEnter;

    /// The calculation field's value for this record, its pending values included.
    DBError Calculate(const KTAbstractKey& fieldKey, int32_t dataType, DBData& data) const;
    /// Puts the results of the stored calculations that read a changed
    /// value among the changes to write.
    DBError RecomputeStoredCalculations();
    DBError CommitWithin(bool ownTransaction);
    /// The commit's writes, once the entered values are among the changes.
    DBError WriteChanges(bool ownTransaction);

    /// The files a commit made for containers kept outside, and those of the
    /// values they replace: the first go when the commit fails, the others
    /// are freed once it has been written (DBFile::FreeOutsideFiles).
    struct OutsideFiles {
        std::vector<std::filesystem::path> made;
        std::vector<std::filesystem::path> obsolete;
        bool kept{false};
        ~OutsideFiles();
    };
    /// Writes the pending containers of fields that keep them outside into
    /// their files: `references` gets, for each pending value in order, the
    /// reference the record keeps in its place (empty for the others).
    DBError StoreOutside(KTFile& file, std::vector<DBData>& references,
                         std::vector<std::filesystem::path>& made) const;
    /// The place of a pending change that may take `data`, or the error that
    /// refuses it; `dataType` is the field's.
    DBError PendingPlace(const KTAbstractKey& fieldKey, const DBData& data, uint16_t repetition, DBData*& place,
                         int32_t& dataType);

    /// A change waiting for the commit, with what the commit asks of its
    /// field as it was when the value was set: the commit looks it up again
    /// only when a definition changed since.
    struct PendingValue {
        DBData data;
        /// The definition count the facts below were read under; none for a
        /// value the record computed itself.
        std::optional<uint64_t> factsStamp;
        bool global{false};
        int32_t dataType{0};
        std::string_view indexLanguage;
    };

    /// The changes by field key and repetition, in that order, held side by
    /// side: a record takes a few, mostly in field order, and a map's node a
    /// change cost more than the change's own work in a bulk import.
    class PendingValues {
    public:
        using Place = std::pair<uint64_t, uint16_t>;
        using Item = std::pair<Place, PendingValue>;

        bool empty() const { return mItems.empty(); }
        size_t size() const { return mItems.size(); }
        void clear() { mItems.clear(); }
        std::vector<Item>::const_iterator begin() const { return mItems.begin(); }
        std::vector<Item>::const_iterator end() const { return mItems.end(); }
        std::vector<Item>::const_iterator find(const Place& place) const {
            const auto at = LowerBound(place);
            return at != mItems.end() && at->first == place ? at : mItems.end();
        }
        /// The change at the place, made empty when there was none.
        PendingValue& operator[](const Place& place) {
            auto at = mItems.begin() + (LowerBound(place) - mItems.cbegin());
            if (at == mItems.end() || at->first != place) {
                if (mItems.capacity() == 0) {
                    // Room for a row's worth at once, not grown change by change.
                    mItems.reserve(kFirstRoom);
                    at = mItems.end();
                }
                at = mItems.insert(at, Item{place, PendingValue{}});
            }
            return at->second;
        }

    private:
        static constexpr size_t kFirstRoom = 16;

        std::vector<Item>::const_iterator LowerBound(const Place& place) const {
            // Set in field order, a change mostly goes last.
            if (mItems.empty() || mItems.back().first < place) return mItems.end();
            return std::lower_bound(mItems.begin(), mItems.end(), place,
                                    [](const Item& item, const Place& p) { return item.first < p; });
        }

        std::vector<Item> mItems;
    };

    DBFileUser& mFileUser;
    KTSerialKey<9> mTableKey;
    KTSerialKey<9> mKey;
    PendingValues mPending;
    bool mAutoEnter{true};
    bool mFreesReplacedFiles{true};
    std::function<DBError(const DBRecord&)> mCommitCheck;
    KTSerialKey<9> mLastVisited;
};

} // namespace Quarn
