#pragma once

// The plain-SQLite sides of the benchmarks read the file's own rows. A
// record's values are packed into its row; ov_value(row value, field serial)
// gives one of them (its first repetition) to a query, as a blob.

#include "dbcore/DBPackedRecord.h"

#include <sqlite3.h>

namespace Bench {

inline void PackedValue(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_value_blob(arguments[0]));
    const Quarn::DBPackedRecord::Bytes packed(data, data ? size_t(sqlite3_value_bytes(arguments[0])) : 0);
    Quarn::DBPackedRecord::Value value;
    if (Quarn::DBPackedRecord::Find(packed, uint64_t(sqlite3_value_int64(arguments[1])), 1, value) && !value.apart)
        sqlite3_result_blob(context, value.bytes.data(), int(value.bytes.size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

/// Makes ov_value known to the connection.
inline void AddPackedValueFunction(sqlite3* db) {
    sqlite3_create_function(db, "ov_value", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, PackedValue, nullptr,
                            nullptr);
}

} // namespace Bench
