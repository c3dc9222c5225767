#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Quarn {

class DBCursor;
class DBFileUser;
class DBRecordCursor;

/// The records related to one record through a relationship, as a window
/// keeps them for its portals and related fields: the records of the far
/// occurrence whose match field holds the record's match value (compared as
/// text; an empty value relates nothing), in the order they were created.
///
/// Only records the file user's account may see are in the set, whatever the
/// access flags of the cursors it is read through or gives out: the flags say
/// why records are read and grant nothing.
///
/// A set is read once and kept until its holder drops it; while it lives,
/// IsCached finds it, so that a change to one of its records reaches the
/// windows that show it. Setting up again over a set still held keeps it as
/// long as it is the same relationship and match value and no record of the
/// related table was made, changed or deleted since: drawing and scrolling a
/// portal cost the rows they show, not the set.
class DBRelatedSet {
public:
    /// How a holder lists the records: only those for which the filter
    /// formula is true, worked out for each record from `filterContextKey`
    /// (none: the related occurrence), in the sort order. An empty text lists
    /// every record, and so does a formula that does not compile; a record
    /// the formula cannot be worked out for is listed. An empty order, or one
    /// the records cannot be put in, keeps the relation's order.
    struct Listing {
        DBSortSpec sortSpec;
        unistring filterText;
        KTSerialKey<9> filterContextKey;
        bool operator==(const Listing& other) const = default;
    };

    DBRelatedSet(const DBRelatedSet&) = delete;
    DBRelatedSet& operator=(const DBRelatedSet&) = delete;
    ~DBRelatedSet();

    /// Reads the set of the cursor's record through the relationship between
    /// the cursor's occurrence and `relatedAliasKey`: kInvalidRequest when the
    /// two are not related directly, kDataMissing when the cursor is on no
    /// record. The cursor's access flags go with the set's cursors. A set
    /// already in `set` that is still current is kept (its parent record the
    /// cursor's); any other is read anew.
    /// The records are listed as `listing` says; a set held that was listed
    /// otherwise is read anew.
    static DBError Setup(DBFileUser& fileUser, const DBCursor& recordCursor, const KTAbstractKey& relatedAliasKey,
                         std::unique_ptr<DBRelatedSet>& set, const Listing& listing = {});

    /// Whether a related set of the cursor's record, alive now, holds the
    /// record of the table.
    static bool IsCached(const DBRecordCursor& cursor, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey);
    /// Whether a related set of the parent record, alive now, holds the
    /// record of the table: a list's rows each keep their own sets.
    static bool IsCached(const KTAbstractKey& parentTableKey, const KTAbstractKey& parentRecordKey,
                         const KTAbstractKey& tableKey, const KTAbstractKey& recordKey);

    const KTSerialKey<9>& GetParentTableKey() const { return mParentTableKey; }
    const KTSerialKey<9>& GetParentRecordKey() const { return mParentRecordKey; }
    const KTSerialKey<9>& GetRelatedAliasKey() const { return mRows->GetTableAliasKey(); }
    /// The related records in order, as a row set of the far occurrence.
    DBRowSet* GetRowSet() const { return mRows.get(); }
    uint64_t GetRecordCount() const { return mRows->GetRowCount(); }
    uint32_t GetAccessFlags() const { return mAccessFlags; }

    /// A cursor on the related record at the offset (from 1), or on no row
    /// past the last; `rowHint` is how many rows the reader means to read
    /// next (negative when reading upwards).
    RefCountedObjPtr<DBCursor> MakeCursor(uint64_t offset, int32_t rowHint = 0) const;

    /// Whether new related records may be made from the parent record: the
    /// relationship allows it and the parent has a match value to give them.
    bool CanCreateRelated() const;
    /// Makes a related record holding the parent's match value and puts it at
    /// the end of the set when the account may see it: kInvalidRequest when
    /// CanCreateRelated does not hold.
    DBError CreateRelated(KTSerialKey<9>& recordKey);

private:
    DBRelatedSet(DBFileUser& fileUser, RefCountedObjPtr<DBRowSet> rows);
    /// Leaves out the records the filter does not pass, then sorts.
    void ApplyListing();

    DBFileUser& mFileUser;
    RefCountedObjPtr<DBRowSet> mRows;
    KTSerialKey<9> mParentTableKey;
    KTSerialKey<9> mParentRecordKey;
    KTSerialKey<9> mParentAliasKey;
    KTSerialKey<9> mFarMatchField;
    /// The related table's records stamp when the set was read.
    uint64_t mRecordsStamp{0};
    DBData mMatchValue;
    /// The file user's write stamp when the match value was last read, while
    /// that value is a stored one: nothing written since, the parent record
    /// still holds it.
    std::optional<uint64_t> mMatchReadAt;
    /// Whether the relationship makes related records: asked only of a set
    /// that may make one (a portal's), not of one an export reads.
    mutable std::optional<bool> mCanCreate;
    uint32_t mAccessFlags{0};
    Listing mListing;
};

} // namespace Quarn
