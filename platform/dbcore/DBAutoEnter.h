#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class DBRecord;

/// What the stored fields of a table enter by themselves, by their entry
/// options (DBField::kOptionEntryVariable and the rest). A record's commit
/// asks it before anything is written:
///
/// - a new record takes the creation values (date, time, timestamp, user
///   name, account name) and its serial numbers (on creation or on commit:
///   a new record is committed as it is made), both over any value it holds
///   (a duplicate takes its own), and, into fields it leaves empty, constant
///   data and the value of the record last visited;
/// - every commit that changes the record (a new one too) takes the
///   modification values, a serial number taken on commit for a field still
///   empty, and the calculated values: on a new record, and where the
///   calculation reads a value the commit changes; a calculation that does
///   not replace an existing value enters only into an empty field, and one
///   that fails enters an empty value.
///
/// A serial number advances its field's next value in the transaction that
/// writes the record, so a record never gets a number another record holds,
/// whenever the program stops.
class DBAutoEnter {
public:
    /// Whether committing the record takes a serial number: its commit then
    /// opens its transaction before Enter.
    static bool TakesSerial(DBRecord& record);
    /// Puts the values the record's fields enter among its changes.
    static DBError Enter(DBRecord& record);

    /// The serial number after `value`: its last run of digits counted up by
    /// the increment (an increment below 1 counts as 1), as wide as it was at
    /// least ("INV0099" then "INV0100"); a value without digits gets the
    /// count appended ("A" then "A1").
    static unistring NextSerialValue(const unistring& value, int32_t increment);
};

} // namespace Quarn
