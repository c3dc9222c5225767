#pragma once

#include "SolutionDescription.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovbuild {

struct RecordRow {
    Origin origin; // the line the record begins on
    std::vector<std::string> values;
};

/// The records of a CSV file read as the engine reads comma files: a header
/// line of field names, then one record a line, values separated by commas. A
/// value in double quotes may hold commas, line breaks and doubled quotes ("").
struct RecordTable {
    std::vector<std::string> columns;
    std::vector<RecordRow> rows;
};

RecordTable ParseRecords(const std::string& file, std::string_view text, std::vector<std::string>& problems);

/// A calendar date as written in records: YYYY-MM-DD.
struct CalendarDate {
    int32_t year{0};
    int32_t month{0};
    int32_t day{0};
};
std::optional<CalendarDate> ParseDate(std::string_view text);
/// Seconds since midnight, from HH:MM:SS.
std::optional<int32_t> ParseTime(std::string_view text);
/// A decimal number: an optional minus, digits, and an optional fraction.
bool IsDecimalNumber(std::string_view text);
/// A container value names a picture in the images folder beside the description.
bool IsImageName(std::string_view text);

/// A column names a field, and a repetition after the first as "Name[2]".
struct RecordColumn {
    const FieldDef* field{nullptr}; // none: the table has no such field
    int32_t repetition{1};          // 0: not a repetition the name could mean
};

/// Matches the columns to the table's fields and checks every value against
/// its field's type; an empty value is always allowed. Problems are added as
/// "file:line: problem".
void CheckRecords(const TableDef& table, const std::string& file, const RecordTable& records,
                  std::vector<std::string>& problems);

/// The field and repetition of each column, in column order; call after CheckRecords passed.
std::vector<RecordColumn> MatchColumns(const TableDef& table, const RecordTable& records);

} // namespace ovbuild
