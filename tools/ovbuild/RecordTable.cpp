/*
 * Turns comma-separated text into a header and rows of UTF-8 strings, then checks them against a
 * table's fields. ParseRecords runs first and keeps just the rows that fit the header;
 * CheckRecords then ties columns to fields through MatchColumn and tests the values with the small
 * parsers, such as ParseDate. MatchColumns repeats the tie without reporting. Faults in the input
 * go to the caller's problem list, so a caller learns the outcome by comparing its size before and
 * after.
 */
#include "RecordTable.h"

#include "basekit/unistring.h"
#include "ovengine/DelimitedText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ovbuild {

namespace {

std::string Where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// Takes digits alone, so a sign or a blank is refused. The result of from_chars is not looked at:
// callers pass at most five digits, which fit an int32_t.
std::optional<int32_t> ParseDigits(std::string_view text, size_t count) {
    if (text.size() != count || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool IsTimestamp(std::string_view text) {
    const size_t blank = text.find(' ');
    return blank != std::string_view::npos && ParseDate(text.substr(0, blank)) &&
           ParseTime(text.substr(blank + 1));
}

struct ValueRule {
    int32_t dataType;
    bool (*accepts)(std::string_view);
    std::string_view expected;
};

// Keyed by FieldDef::dataType. CheckRecords accepts every value of a type without a row here, and
// puts `expected` after "is not" in its message, so each text must read on from there.
constexpr std::array<ValueRule, 6> kValueRules{{
    {1, [](std::string_view) { return true; }, "text"},
    {2, IsDecimalNumber, "a number such as 12 or -3.25"},
    {3, [](std::string_view t) { return ParseDate(t).has_value(); }, "a date written YYYY-MM-DD"},
    {4, [](std::string_view t) { return ParseTime(t).has_value(); }, "a time written HH:MM:SS"},
    {5, IsTimestamp, "a timestamp written YYYY-MM-DD HH:MM:SS"},
    {6, IsImageName, "the name of a .png, .jpg, .jpeg or .gif file in the images folder"},
}};

} // namespace

RecordTable ParseRecords(const std::string& file, std::string_view text, std::vector<std::string>& problems) {
    using Fault = Quarn::DelimitedTextReader::Fault;
    static constexpr std::pair<Fault, const char*> kFaultTexts[] = {
        {Fault::kUnclosedQuote, "a quoted value without its closing quote"},
        {Fault::kTextAfterClosingQuote, "a closing quote must end the value"},
        {Fault::kInvalidCharacter, "the line is not UTF-8 text"},
        {Fault::kTruncatedCharacter, "the line is not UTF-8 text"},
    };
    RecordTable table;
    const size_t before = problems.size();
    Quarn::DelimitedTextReader reader(Quarn::DelimitedFormat::kComma);
    reader.OpenBytes(std::string(text));
    Quarn::DelimitedRow record;
    for (;;) {
        const auto result = reader.Next(record);
        if (result == Quarn::DelimitedTextReader::Result::kEnd) break;
        const int line = int(record.line);
        if (result == Quarn::DelimitedTextReader::Result::kBadRow) {
            const auto fault =
                std::ranges::find(kFaultTexts, reader.GetFault(), &std::pair<Fault, const char*>::first);
            problems.push_back(Where(file, line) + fault->second);
            // Without its header line the records cannot be matched to fields.
            if (table.columns.empty()) return table;
            continue;
        }
        RecordRow row{{file, line}, {}};
        for (const std::vector<Quarn::unistring>& repetitions : record.values) {
            // Records name repetitions by column, so a separator stays part of the value.
            Quarn::unistring value = repetitions[0];
            for (size_t r = 1; r < repetitions.size(); ++r)
                value += Quarn::kRepetitionSeparator + repetitions[r];
            row.values.push_back(value.ToUTF8());
        }
        // An empty column list means that no header has been read yet, so the first record becomes
        // the header.
        if (table.columns.empty()) {
            table.columns = std::move(row.values);
        } else if (row.values.size() != table.columns.size()) {
            // The record is left out, so the rows that are kept have exactly one value per column
            // and can be indexed by column.
            problems.push_back(Where(file, line) + std::to_string(row.values.size()) + " values where " +
                               std::to_string(table.columns.size()) + " columns are named");
        } else {
            table.rows.push_back(std::move(row));
        }
    }
    if (table.columns.empty() && problems.size() == before)
        problems.push_back(Where(file, 1) + "no header line of field names");
    return table;
}

std::optional<CalendarDate> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = ParseDigits(text.substr(0, 4), 4);
    const auto month = ParseDigits(text.substr(5, 2), 2);
    const auto day = ParseDigits(text.substr(8, 2), 2);
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    constexpr std::array<int32_t, 12> kDaysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 is divisible by 4 and not by 100, so 2024-02-29 passes with 29 days; 1900 leaves 300
    // when divided by 400, so 1900-02-29 is refused.
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const int32_t days = kDaysInMonth[size_t(*month - 1)] + (*month == 2 && leap ? 1 : 0);
    if (*day > days) return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

std::optional<int32_t> ParseTime(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto hours = ParseDigits(text.substr(0, 2), 2);
    const auto minutes = ParseDigits(text.substr(3, 2), 2);
    const auto seconds = ParseDigits(text.substr(6, 2), 2);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    // 01:02:03 gives 3600 + 120 + 3 = 3723. The largest result is 86399, for 23:59:59, as 24:00:00
    // and a second of 60 are refused.
    return *hours * 3600 + *minutes * 60 + *seconds;
}

bool IsDecimalNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // Without a point the fraction is taken as "0", so that whole numbers pass the digit test.
    // With a point both sides need digits: "12.", ".5" and "1.2.3" are refused.
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(fraction);
}

bool IsImageName(std::string_view text) {
    // A bare name: records never reach outside the images folder.
    const bool picture = text.ends_with(".png") || text.ends_with(".jpg") || text.ends_with(".jpeg") ||
                         text.ends_with(".gif");
    // The endings are compared exactly, so photo.PNG is refused. The leading dot rules out a name
    // that is nothing but an ending, such as .jpeg.
    return text.size() > 4 && picture && !text.starts_with('.') &&
           text.find_first_of("/\\") == std::string_view::npos;
}

namespace {

// "Name" is the first repetition, "Name[n]" the n-th.
RecordColumn MatchColumn(const TableDef& table, std::string_view column, std::string_view& name) {
    // Set even when no field matches, so that the caller can quote it. It is a view into the
    // characters of `column` and must not outlive them.
    name = column;
    int32_t repetition = 1;
    const size_t open = column.rfind('[');
    // "Phone [2]" has its bracket at index 6 of 9 characters, so the one character from index 7 is
    // the number, and the name becomes "Phone" once the blank is cut. "[2]" alone is looked up
    // whole.
    if (column.ends_with(']') && open != std::string_view::npos && open > 0) {
        const std::string_view digits = column.substr(open + 1, column.size() - open - 2);
        // More than five digits are not parsed, which keeps the number within int32_t. "Name[]",
        // "Name[x]" and "Name[123456]" all end as repetition 0, the mark for an impossible one.
        const auto number = digits.size() <= 5 ? ParseDigits(digits, digits.size()) : std::nullopt;
        repetition = number && !digits.empty() ? *number : 0;
        name = column.substr(0, open);
        while (name.ends_with(' '))
            name.remove_suffix(1);
    }
    const FieldDef* field = FindField(table, name);
    if (field && (repetition < 1 || repetition > field->repetitions)) repetition = 0;
    return {field, repetition};
}

} // namespace

void CheckRecords(const TableDef& table, const std::string& file, const RecordTable& records,
                  std::vector<std::string>& problems) {
    std::vector<RecordColumn> columns;
    std::vector<const FieldDef*> fields;
    for (const std::string& column : records.columns) {
        std::string_view name;
        const RecordColumn match = MatchColumn(table, column, name);
        // Compares field and repetition, not the text, so "Name" and "Name[1]" count as the same
        // column. It must run before the column is added, or each would match itself.
        const bool twice = std::ranges::any_of(columns, [&](const RecordColumn& other) {
            return match.field && other.field == match.field && other.repetition == match.repetition;
        });
        if (!match.field) {
            problems.push_back(Where(file, 1) + "the table \"" + table.name + "\" has no field \"" +
                               std::string(name) + "\"");
        } else if (match.repetition == 0) {
            problems.push_back(Where(file, 1) + "\"" + column + "\": the field \"" + match.field->name +
                               "\" has repetitions 1 to " + std::to_string(match.field->repetitions));
        } else if (twice) {
            problems.push_back(Where(file, 1) + "the field \"" + column + "\" is named twice");
        }
        // Added even after a problem, so that index c means the same column in `columns`, `fields`
        // and a row's values.
        columns.push_back(match);
        fields.push_back(match.field);
    }
    for (const RecordRow& row : records.rows) {
        for (size_t c = 0; c < fields.size() && c < row.values.size(); ++c) {
            const std::string& value = row.values[c];
            if (!fields[c] || value.empty()) continue;
            const auto rule = std::ranges::find(kValueRules, fields[c]->dataType, &ValueRule::dataType);
            if (rule != kValueRules.end() && !rule->accepts(value)) {
                problems.push_back(Where(file, row.origin.line) + fields[c]->name + ": \"" + value +
                                   "\" is not " + std::string(rule->expected));
            }
        }
    }
}

std::vector<RecordColumn> MatchColumns(const TableDef& table, const RecordTable& records) {
    std::vector<RecordColumn> columns;
    // The name serves only for messages and is dropped here. An unknown column would come back
    // with a null field, which LoadSolution dereferences; hence the need for a clean check first.
    std::string_view name;
    for (const std::string& column : records.columns)
        columns.push_back(MatchColumn(table, column, name));
    return columns;
}

} // namespace ovbuild
