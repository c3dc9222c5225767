#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/DBError.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {

class DBFieldSpec;

/// A place in a row set: the set, an offset (from 1) and the key of the row
/// there. A cursor on no row has offset 0 and the key KUnknown. Moves that
/// would leave the set fail with kDataMissing and leave the cursor where it was.
class DBCursor : public RefCountedObj {
public:
    /// Access flags: the read is for showing the record in browse mode.
    enum : uint32_t { kAccessBrowse = 0x4000 };

    DBCursor() = default;
    /// On the row at the offset, or on no row when the set has none there.
    explicit DBCursor(DBRowSet* rowSet, uint64_t offset = 1);

    /// A new cursor on the row of the key, or on no row when the set lacks it.
    static RefCountedObjPtr<DBCursor> MakeCursor(DBRowSet* rowSet, const KTAbstractKey& rowKey);
    /// The cursor to read a field through: the related cursor when there is
    /// one over the field's table occurrence, else the record cursor.
    static DBCursor* Choose(DBCursor* recordCursor, DBCursor* relatedCursor, const DBFieldSpec& fieldSpec);

    DBRowSet* GetRowSet() const { return mRowSet.get(); }
    void SetRowSet(DBRowSet* rowSet);

    /// Moves to an offset (from 1).
    DBError Get(uint64_t offset);
    /// Moves to the row of a key.
    DBError Set(const KTAbstractKey& rowKey);
    DBError GetNext();
    DBError GetPrev();
    /// Moves to the last row.
    DBError GetEnd();

    bool IsValid() const { return mOffset != 0; }
    uint64_t GetRowOffset() const { return mOffset; }
    const KTSerialKey<9>& GetRowKey() const { return mRowKey; }

    uint32_t GetAccessFlags() const { return mAccessFlags; }
    void SetAccessFlags(uint32_t flags) { mAccessFlags = flags; }
    /// How many rows the reader expects to read next, negative when reading backwards.
    int32_t GetReadAheadHint() const { return mReadAheadHint; }
    void SetReadAheadHint(int32_t rows) { mReadAheadHint = rows; }

private:
    RefCountedObjPtr<DBRowSet> mRowSet;
    uint64_t mOffset{0};
    KTSerialKey<9> mRowKey;
    uint32_t mAccessFlags{0};
    int32_t mReadAheadHint{0};
};

/// The cursor over a window's records.
class DBRecordCursor : public DBCursor {
public:
    using DBCursor::DBCursor;
};

} // namespace Quarn
