#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct UConverter;

namespace Quarn {

/// The kinds of delimited text files: comma-separated values (RFC 4180), tab
/// separated values with the same quoting, and merge files, which are comma
/// files whose first row names the fields.
enum class DelimitedFormat { kTab, kComma, kMerge };

/// Splits a field's value between repetitions.
inline constexpr char16_t kRepetitionSeparator = u'\x1D';

/// One record of a delimited file: its values in column order, each value
/// split into its repetitions (at least one, possibly empty).
struct DelimitedRow {
    /// The line the record begins on, counting from 1; CR, LF and CR LF each end a line.
    int64_t line{0};
    std::vector<std::vector<unistring>> values;
    /// A value longer than the reader's value limit: its first units are
    /// kept, and `length` says how long it was in the file.
    struct CutValue {
        size_t column{0};
        size_t repetition{0};
        int64_t length{0};
    };
    std::vector<CutValue> cut;
    /// Values that are no text (a file's bytes for a container): the
    /// column's first repetition takes the value as it stands.
    std::vector<std::pair<size_t, DBData>> data;
};

/// Reads the records of a delimited text file one at a time, however large the
/// file. The character set is the file's byte order mark when it has one
/// (UTF-8, UTF-16LE or UTF-16BE), otherwise the one the caller names. A record
/// that cannot be read faithfully is not handed out as data: it is reported as
/// a bad row with the line it begins on, and reading goes on after it.
class DelimitedTextReader {
public:
    enum class Fault {
        kNone,
        /// A quoted value still open at the end of the file.
        kUnclosedQuote,
        /// Something other than a separator or line end after a closing quote.
        kTextAfterClosingQuote,
        /// Bytes that are not a character of the file's character set.
        kInvalidCharacter,
        /// The file ends inside a character: a UTF-16 file of odd length, or a
        /// UTF-8 sequence cut short.
        kTruncatedCharacter,
        /// The record's values together pass the record limit.
        kRecordTooLong,
        /// The record holds more values than the count limit.
        kTooManyValues,
    };
    enum class Result { kRow, kBadRow, kEnd };

    explicit DelimitedTextReader(DelimitedFormat format);
    ~DelimitedTextReader();
    /// Values separated by another character than the format's own (a
    /// semicolon file under the comma-separated name); before Open.
    void SetSeparator(char16_t separator) { mSeparator = separator; }
    DelimitedTextReader(const DelimitedTextReader&) = delete;
    DelimitedTextReader& operator=(const DelimitedTextReader&) = delete;

    /// `characterSet` is an ICU converter name, used when the file has no byte order mark.
    DBError Open(const UniversalPath& path, const char* characterSet = "UTF-8");
    /// Reads bytes held in memory, as Open reads a file.
    DBError OpenBytes(std::string bytes, const char* characterSet = "UTF-8");

    /// The next record. For kBadRow, the row's line is set, its values are
    /// empty and GetFault says why. A read error of the file ends reading
    /// with kEnd and GetLastError.
    Result Next(DelimitedRow& row);

    Fault GetFault() const { return mFault; }
    DBError GetLastError() const { return mError; }
    /// What CheckForUnicodeHeader said of the file's first bytes.
    int32_t GetUnicodeHeader() const { return mUnicodeHeader; }
    /// Every record read so far is either returned or skipped as bad.
    int64_t GetRowsReturned() const { return mRowsReturned; }
    int64_t GetRowsSkipped() const { return mRowsSkipped; }
    /// How far into the source the reading has come, in bytes.
    int64_t GetBytesConsumed() const { return mBytesBefore + int64_t(mByteIndex); }

    /// However long a line of the file, a record holds no more than these:
    /// each value (each repetition) keeps its first `valueLimit` UTF-16
    /// units and is noted as cut (never inside a surrogate pair); a record
    /// whose kept values together pass `recordLimit` units, or that holds
    /// more than `countLimit` values (repetitions counted one by one), is a
    /// bad row (kRecordTooLong, kTooManyValues). What comes past a limit is read and
    /// dropped, so memory stays bounded by the limits, not by the file. The
    /// count has a limit of its own because an empty value costs far more
    /// room than its separator takes in the file.
    void SetLimits(size_t valueLimit, size_t recordLimit, size_t countLimit);

    /// What the character converter tells the reader (the source file's own).
    struct DecodeContext;

private:
    DBError Start(const char* characterSet);
    bool ReadBytes();
    bool Decode();
    bool NextUnit(char16_t& unit);
    void AddUnit(char16_t unit, DelimitedRow& row);
    /// Takes the plain units that follow inside a value, all at once.
    void TakePlainRun();
    void RefuseRecord(DelimitedRow& row, Fault fault);
    void EndRepetition(DelimitedRow& row);
    void EndValue(DelimitedRow& row);
    Result EndRow(DelimitedRow& row, int64_t endPosition);

    enum class State { kRowStart, kValueStart, kUnquoted, kQuoted, kQuoteInQuoted, kSkipToLineEnd };

    char16_t mSeparator;
    State mState{State::kRowStart};
    Fault mFault{Fault::kNone};
    DBError mError;
    int32_t mUnicodeHeader{0};

    // Where the bytes come from: a file, or a buffer given whole.
    std::FILE* mFile{nullptr};
    std::string mBytes;
    size_t mByteIndex{0};
    int64_t mBytesBefore{0}; // the bytes of the chunks read before mBytes
    bool mBytesDone{false};
    UConverter* mConverter{nullptr};

    std::u16string mUnits;
    size_t mUnitIndex{0};
    int64_t mUnitsBase{0}; // the position in the whole text of mUnits[0]
    bool mUnitsDone{false};

    std::unique_ptr<DecodeContext> mDecode;

    unistring mValue;
    std::vector<unistring> mRepetitions;
    /// The room of the record before, taken back by the next one: a record
    /// costs its characters, not its allocations.
    std::vector<unistring> mSpareTexts;
    std::vector<std::vector<unistring>> mSpareValues;
    void Recycle(DelimitedRow& row);
    size_t mValueLimit{SIZE_MAX};
    size_t mRecordLimit{SIZE_MAX};
    size_t mCountLimit{SIZE_MAX};
    /// Units of the current value read past the value limit, and the units
    /// and values the current record keeps.
    int64_t mValueDropped{0};
    size_t mRecordUnits{0};
    size_t mRecordValues{0};
    int64_t mLine{1};
    bool mLastWasCR{false};
    int64_t mRowLine{0};
    int64_t mRowStart{0};
    int64_t mRowsReturned{0};
    int64_t mRowsSkipped{0};
};

/// Writes records as a delimited text file. The records go to a temporary file
/// beside the target, which replaces the target only when everything was
/// written: a failed export leaves a file of the same name as it was.
class DelimitedTextWriter {
public:
    explicit DelimitedTextWriter(DelimitedFormat format);
    ~DelimitedTextWriter();
    DelimitedTextWriter(const DelimitedTextWriter&) = delete;
    DelimitedTextWriter& operator=(const DelimitedTextWriter&) = delete;

    /// `characterSet` is an ICU converter name; UTF-8, UTF-16LE and UTF-16BE
    /// files begin with their byte order mark, so that they read back as
    /// written. A merge file's first row names the fields. A target that
    /// cannot be replaced gives its error before anything is written.
    DBError Open(const UniversalPath& path, const char* characterSet,
                 const std::vector<unistring>& fieldNames = {});
    /// One record: each value's repetitions are joined by the repetition separator.
    DBError WriteRow(const std::vector<std::vector<unistring>>& values);
    /// Puts the written file in place of the target. A failed write gives
    /// DBError::kDiskFull and the target stays as it was.
    DBError Commit();
    /// Characters the character set could not hold, written as its substitute.
    int64_t GetSubstitutedCount() const { return mSubstituted; }

private:
    DBError WriteUnits(std::u16string_view units);
    DBError Flush();
    void Abandon();

    DelimitedFormat mFormat;
    char16_t mSeparator;
    UConverter* mConverter{nullptr};
    int mDescriptor{-1};
    std::string mTarget;
    std::string mTemporary;
    std::string mBuffer;
    std::u16string mLine;
    std::u16string mJoined;
    DBError mError;
    int64_t mSubstituted{0};
};

} // namespace Quarn
