/*
 * Reads and writes delimited text, with ICU converting between bytes and UTF-16. On the way in,
 * bytes from a file or a string are decoded chunk by chunk, and a state machine splits the units
 * into records, values and repetitions; a faulty record is reported as bad and the next call goes
 * on behind it. On the way out, rows are quoted where needed, converted into a buffer and written
 * to a temporary file next to the target, which a rename puts in place at the end. A reader must
 * be opened before records are asked for. A writer is opened, fed rows and committed; if it is
 * destroyed before that, the temporary file is removed and the target stays as it was.
 */
#include "ovengine/DelimitedText.h"

#include "ovengine/OVTranslationData.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

namespace {

constexpr size_t kByteChunk = 64 * 1024;
constexpr size_t kUnitChunk = 16 * 1024;

// Tab is the one format with a separator of its own; the others, kMerge among them, use a comma.
char16_t SeparatorOf(DelimitedFormat format) {
    return format == DelimitedFormat::kTab ? u'\t' : u',';
}

bool IsLineEnd(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

} // namespace

// Shared between Decode and the ICU callback. Positions count UTF-16 units from the start of the
// text, not from the current chunk: Decode sets `base` and `targetStart` before each conversion,
// so with a base of 16384 a bad character 10 units into the chunk is noted at 16394.
struct DelimitedTextReader::DecodeContext {
    struct BadUnit {
        int64_t position;
        bool truncated;
    };
    const char16_t* targetStart{nullptr};
    int64_t base{0};
    std::deque<BadUnit> badUnits;
};

namespace {

// Undecodable bytes become U+FFFD like everywhere else, but their place is
// noted so that the record holding them is reported rather than imported.
void NoteBadBytes(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                  UConverterCallbackReason reason, UErrorCode* error) {
    // ICU also calls this when a converter is reset, closed or cloned, and those calls concern no
    // bytes.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    auto* decode = static_cast<DelimitedTextReader::DecodeContext*>(const_cast<void*>(context));
    // The place is taken before the replacement is written, while `target` still points to where
    // it will go. Conversion runs forward, so the queue stays in ascending order, which EndRow
    // relies on.
    decode->badUnits.push_back(
        {decode->base + (args->target - decode->targetStart), *error == U_TRUNCATED_CHAR_FOUND});
    *error = U_ZERO_ERROR;
    static const UChar kReplacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

void CountSubstitutions(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                        int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                        UErrorCode* error) {
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        ++*static_cast<int64_t*>(const_cast<void*>(context));
    // With a null context ICU substitutes for unassigned and illegal input alike instead of
    // stopping, so the conversion goes on and the count tells how much was lost.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, error);
}

} // namespace

DelimitedTextReader::DelimitedTextReader(DelimitedFormat format)
    : mSeparator(SeparatorOf(format)), mDecode(std::make_unique<DecodeContext>()) {}

DelimitedTextReader::~DelimitedTextReader() {
    if (mFile) std::fclose(mFile);
    if (mConverter) ucnv_close(mConverter);
}

DBError DelimitedTextReader::Open(const UniversalPath& path, const char* characterSet) {
    if (!path.IsLocal()) return DBError(DBError::kFileNotFound);
    mFile = std::fopen(path.GetPlatformFormat().c_str(), "rb");
    if (!mFile) return DBError(errno == ENOENT ? DBError::kFileNotFound : DBError::kFileIOError);
    // The first chunk has to be loaded before Start, which looks for a byte order mark at its
    // front.
    if (!ReadBytes()) return mError;
    return Start(characterSet);
}

DBError DelimitedTextReader::OpenBytes(std::string bytes, const char* characterSet) {
    mBytes = std::move(bytes);
    // This keeps Decode from calling ReadBytes, which needs a file.
    mBytesDone = true;
    return Start(characterSet);
}

DBError DelimitedTextReader::Start(const char* characterSet) {
    static constexpr const char* kUnicodeSets[] = {"UTF-8", "UTF-16LE", "UTF-16BE"};
    static constexpr size_t kMarkLengths[] = {3, 2, 2};
    mUnicodeHeader = OVTranslationManager::CheckForUnicodeHeader(mBytes);
    // A mark in the data overrides the character set the caller asked for, and decoding begins
    // behind it. The answer counts from 1: 1 picks UTF-8 and starts at byte 3, 2 picks UTF-16LE
    // and starts at byte 2.
    if (mUnicodeHeader != 0) {
        characterSet = kUnicodeSets[mUnicodeHeader - 1];
        mByteIndex = kMarkLengths[mUnicodeHeader - 1];
    }
    UErrorCode status = U_ZERO_ERROR;
    mConverter = ucnv_open(characterSet, &status);
    if (U_FAILURE(status)) {
        mConverter = nullptr;
        mError = DBError(DBError::kInvalidRequest);
        return mError;
    }
    ucnv_setToUCallBack(mConverter, NoteBadBytes, mDecode.get(), nullptr, nullptr, &status);
    return DBError();
}

// Replaces the chunk in mBytes, so the caller must have used up the old one.
bool DelimitedTextReader::ReadBytes() {
    mBytesBefore += int64_t(mBytes.size());
    mBytes.resize(kByteChunk);
    const size_t got = std::fread(mBytes.data(), 1, kByteChunk, mFile);
    mBytes.resize(got);
    mByteIndex = 0;
    if (std::ferror(mFile)) {
        mError = DBError(DBError::kFileIOError);
        return false;
    }
    // A short read marks the end. A file of exactly 65536 bytes isn't known to be finished until a
    // second read brings 0 bytes.
    mBytesDone = got < kByteChunk;
    return true;
}

// Replaces mUnits with the next decoded chunk, so it may be called only when the old one is used
// up. The old size is added to mUnitsBase first, which keeps positions running on across chunks.
// It loops because a chunk of bytes can yield no units, for example when it holds just part of a
// character. False means the end of the text or an error, and mError tells which.
bool DelimitedTextReader::Decode() {
    mUnitsBase += int64_t(mUnits.size());
    mUnits.clear();
    mUnitIndex = 0;
    while (mUnits.empty()) {
        if (mUnitsDone || mError.IsError() || !mConverter) return false;
        if (mByteIndex == mBytes.size() && !mBytesDone && !ReadBytes()) return false;
        std::u16string units(kUnitChunk, u'\0');
        UChar* target = units.data();
        const char* source = mBytes.data() + mByteIndex;
        mDecode->targetStart = units.data();
        mDecode->base = mUnitsBase;
        UErrorCode status = U_ZERO_ERROR;
        // The flush flag is set once the bytes are finished. Until then ICU keeps a character
        // split between two chunks and completes it with the next; at the end, an unfinished one
        // reaches NoteBadBytes as truncated.
        ucnv_toUnicode(mConverter, &target, units.data() + units.size(), &source,
                       mBytes.data() + mBytes.size(), nullptr, mBytesDone, &status);
        mByteIndex = size_t(source - mBytes.data());
        units.resize(size_t(target - units.data()));
        mUnits = std::move(units);
        // The output was full, so the converter may still hold units even if the bytes are used
        // up. Skipping the test for the end below makes the next call fetch them.
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) {
            mError = DBError(DBError::kFileIOError);
            return false;
        }
        if (mBytesDone && mByteIndex == mBytes.size()) mUnitsDone = true;
    }
    return true;
}

bool DelimitedTextReader::NextUnit(char16_t& unit) {
    if (mUnitIndex == mUnits.size() && !Decode()) return false;
    unit = mUnits[mUnitIndex++];
    return true;
}

void DelimitedTextReader::SetLimits(size_t valueLimit, size_t recordLimit, size_t countLimit) {
    mValueLimit = valueLimit;
    mRecordLimit = recordLimit;
    mCountLimit = countLimit;
}

void DelimitedTextReader::AddUnit(char16_t unit, DelimitedRow& row) {
    // Tested before the fault and the limits, as a separator isn't part of the text and a value
    // already full must still be ended by it.
    if (unit == kRepetitionSeparator) {
        EndRepetition(row);
        return;
    }
    if (mFault != Fault::kNone) return; // the record is refused: nothing of it is kept
    // Units over the limit are counted, not kept, so that EndRepetition can report the full
    // length.
    if (mValue.size() >= mValueLimit) {
        ++mValueDropped;
        return;
    }
    // A value grows no further than its limit: doubling past it would take
    // up to twice the room the longest value needs.
    if (mValue.size() == mValue.capacity())
        mValue.reserve(std::min(mValueLimit, std::max<size_t>(2 * mValue.capacity(), 64)));
    mValue.push_back(unit);
    if (++mRecordUnits > mRecordLimit) RefuseRecord(row, Fault::kRecordTooLong);
}

void DelimitedTextReader::TakePlainRun() {
    // Inside a value most units are plain text: the run of them decoded
    // already goes in at once. What needs a decision (a quote, a separator
    // where it ends the value, a line end, a repetition's end) and a run
    // that would pass a limit are left to be taken one by one.
    const bool quoted = mState == State::kQuoted;
    // Once units are being dropped they have to be counted one by one in AddUnit, and in a refused
    // record there is nothing to add.
    if ((!quoted && mState != State::kUnquoted) || mFault != Fault::kNone || mValueDropped > 0) return;
    const size_t start = mUnitIndex;
    size_t end = start;
    for (; end < mUnits.size(); ++end) {
        const char16_t unit = mUnits[end];
        if (IsLineEnd(unit) || unit == kRepetitionSeparator || (quoted ? unit == u'"' : unit == mSeparator)) break;
    }
    const size_t count = end - start;
    if (count == 0 || mValue.size() + count > mValueLimit || mRecordUnits + count > mRecordLimit) return;
    if (mValue.size() + count > mValue.capacity())
        mValue.reserve(std::min(mValueLimit, std::max(2 * mValue.capacity(), mValue.size() + count)));
    mValue.append(mUnits.data() + start, count);
    mRecordUnits += count;
    mUnitIndex = end;
    // The run holds no line end, and Next doesn't see its units. In a quoted value of CR, "abc",
    // LF, a flag left set would make the LF look like the second half of a CR LF pair, and one
    // line would be missing from the count.
    mLastWasCR = false;
}

// Gives back the record's memory at once, since a refused record may be huge. The state is left
// alone: the state machine reads on to the record's real end, so a line end inside quotes doesn't
// end it early, while AddUnit, EndRepetition and EndValue keep nothing as long as the fault is
// set.
void DelimitedTextReader::RefuseRecord(DelimitedRow& row, Fault fault) {
    mFault = fault;
    mValue.clear();
    mValue.shrink_to_fit();
    mRepetitions.clear();
    std::vector<std::vector<unistring>>().swap(row.values);
    row.cut.clear();
}

void DelimitedTextReader::EndRepetition(DelimitedRow& row) {
    if (mFault != Fault::kNone) return;
    if (mValueDropped > 0) {
        // A character outside the basic plane is kept whole or not at all.
        if (!mValue.empty() && mValue.back() >= 0xD800 && mValue.back() <= 0xDBFF) {
            mValue.pop_back();
            --mRecordUnits;
            ++mValueDropped;
        }
        // The indexes are those of the repetition being ended, which isn't stored yet. With a
        // limit of 10 and 13 units the entry reports 10 + 3 = 13; if the tenth was the first half
        // of a pair, 9 are kept and 9 + 4 is still 13.
        row.cut.push_back({row.values.size(), mRepetitions.size(), int64_t(mValue.size()) + mValueDropped});
        mValueDropped = 0;
    }
    // A record of countless empty values is refused like a long one.
    if (++mRecordValues > mCountLimit) {
        RefuseRecord(row, Fault::kTooManyValues);
        return;
    }
    mRepetitions.push_back(std::move(mValue));
    mValue.clear();
    // The text just moved away took its buffer along; one set aside by Recycle saves a new
    // allocation.
    if (!mSpareTexts.empty()) {
        mValue = std::move(mSpareTexts.back());
        mSpareTexts.pop_back();
    }
}

void DelimitedTextReader::EndValue(DelimitedRow& row) {
    EndRepetition(row);
    // EndRepetition may have refused the record just now. Storing the value anyway would put
    // something back into a row that was emptied.
    if (mFault != Fault::kNone) return;
    row.values.push_back(std::move(mRepetitions));
    mRepetitions.clear();
    if (!mSpareValues.empty()) {
        mRepetitions = std::move(mSpareValues.back());
        mSpareValues.pop_back();
    }
}

// Closes the record that ends before `endPosition`, which isn't part of it. Decoding runs ahead of
// the records, so the queue can hold bad characters of later ones: for a record at 100 to 119 with
// its line end at 120, a note at 110 spoils this record and one at 130 stays queued.
DelimitedTextReader::Result DelimitedTextReader::EndRow(DelimitedRow& row, int64_t endPosition) {
    mState = State::kRowStart;
    row.line = mRowLine;
    bool badBytes = false;
    bool truncated = false;
    auto& badUnits = mDecode->badUnits;
    while (!badUnits.empty() && badUnits.front().position < endPosition) {
        if (badUnits.front().position >= mRowStart) {
            badBytes = true;
            truncated = truncated || badUnits.front().truncated;
        }
        badUnits.pop_front();
    }
    // A fault found earlier stands. Among bad characters, a truncated one decides the fault over
    // invalid ones.
    if (mFault == Fault::kNone && badBytes)
        mFault = truncated ? Fault::kTruncatedCharacter : Fault::kInvalidCharacter;
    if (mFault == Fault::kNone) {
        ++mRowsReturned;
        return Result::kRow;
    }
    row.values.clear();
    row.cut.clear();
    mValue.clear();
    mRepetitions.clear();
    ++mRowsSkipped;
    return Result::kBadRow;
}

// Takes back the storage of the row handed in, so passing the same row to Next again and again
// reuses its buffers. Clearing a string or vector keeps its capacity, which is what makes the
// spares worth having.
void DelimitedTextReader::Recycle(DelimitedRow& row) {
    // A long text's room is let go: it would be held for every record after it.
    constexpr size_t kMaxSpareUnits = 1024;
    for (std::vector<unistring>& value : row.values) {
        for (unistring& text : value)
            if (text.capacity() > 0 && text.capacity() <= kMaxSpareUnits) {
                text.clear();
                mSpareTexts.push_back(std::move(text));
            }
        value.clear();
        mSpareValues.push_back(std::move(value));
    }
    row.values.clear();
}

// Reads one record. kRow fills `row`; kBadRow leaves it without values but with its line, and the
// next call goes on with the following record. kEnd stands for the end of the text as well as for
// a failed read, which leaves its error in mError.
DelimitedTextReader::Result DelimitedTextReader::Next(DelimitedRow& row) {
    Recycle(row);
    row.cut.clear();
    row.line = 0;
    mFault = Fault::kNone;
    mValueDropped = 0;
    mRecordUnits = 0;
    mRecordValues = 0;
    const auto addUnit = [this, &row](char16_t unit) { AddUnit(unit, row); };
    for (;;) {
        char16_t unit = 0;
        if (!NextUnit(unit)) {
            if (mError.IsError()) return Result::kEnd;
            constexpr int64_t kEndOfText = std::numeric_limits<int64_t>::max();
            // A last record needs no line end. "a," at the end of the text gives two values, the
            // second empty, while a text that ended with a line end is in kRowStart and gives no
            // further record.
            switch (mState) {
            case State::kRowStart:
                return Result::kEnd;
            case State::kQuoted:
                // An open quote takes in line ends too, so this record reached from its quote to
                // the end of the text.
                mFault = Fault::kUnclosedQuote;
                return EndRow(row, kEndOfText);
            case State::kSkipToLineEnd:
                return EndRow(row, kEndOfText);
            default:
                EndValue(row);
                return EndRow(row, kEndOfText);
            }
        }
        // NextUnit has already moved past the unit, hence the 1 taken off.
        const int64_t position = mUnitsBase + int64_t(mUnitIndex) - 1;
        const int64_t line = mLine;
        // CR, LF and CR LF each count as one line. `line` was read before this, so a line end
        // belongs to the line it closes.
        if (unit == u'\r' || (unit == u'\n' && !mLastWasCR)) ++mLine;
        // This has to last from one call to the next: a record ends at the CR, and the LF behind
        // it is read by the next call, which skips it as a blank line.
        mLastWasCR = unit == u'\r';

        if (mState == State::kRowStart) {
            // Blank lines hold no record.
            if (IsLineEnd(unit)) continue;
            mRowLine = line;
            row.line = line; // known from here, should the record go no further
            mRowStart = position;
            mState = State::kValueStart;
        }
        switch (mState) {
        case State::kRowStart:
            break;
        case State::kValueStart:
            if (unit == u'"') {
                mState = State::kQuoted;
            } else if (unit == mSeparator) {
                EndValue(row);
            } else if (IsLineEnd(unit)) {
                EndValue(row);
                return EndRow(row, position);
            } else {
                addUnit(unit);
                mState = State::kUnquoted;
            }
            break;
        case State::kUnquoted:
            if (unit == mSeparator) {
                EndValue(row);
                mState = State::kValueStart;
            } else if (IsLineEnd(unit)) {
                EndValue(row);
                return EndRow(row, position);
            } else {
                // A quote inside a value that did not begin with one is part
                // of the text, as the common readers take it.
                addUnit(unit);
            }
            break;
        case State::kQuoted:
            if (unit == u'"') {
                mState = State::kQuoteInQuoted;
            } else {
                addUnit(unit);
            }
            break;
        // Whether a quote closes the value shows only in the unit after it. In "a""b" the second
        // quote is followed by another, so one quote is added and the value goes on as a"b.
        case State::kQuoteInQuoted:
            if (unit == u'"') {
                addUnit(unit);
                mState = State::kQuoted;
            } else if (unit == mSeparator) {
                EndValue(row);
                mState = State::kValueStart;
            } else if (IsLineEnd(unit)) {
                EndValue(row);
                return EndRow(row, position);
            } else {
                // For input such as "a"b,c the rest of the line is passed over. Quotes no longer
                // count there, so the next line end finishes the record.
                mFault = Fault::kTextAfterClosingQuote;
                mState = State::kSkipToLineEnd;
            }
            break;
        case State::kSkipToLineEnd:
            if (IsLineEnd(unit)) return EndRow(row, position);
            break;
        }
        TakePlainRun();
    }
}

DelimitedTextWriter::DelimitedTextWriter(DelimitedFormat format)
    : mFormat(format), mSeparator(SeparatorOf(format)) {}

DelimitedTextWriter::~DelimitedTextWriter() {
    Abandon();
    if (mConverter) ucnv_close(mConverter);
}

// An open descriptor means that the temporary file exists and is still ours to remove. Commit sets
// it to -1 once the file is closed, which turns a later call, the destructor's included, into a
// no-op.
void DelimitedTextWriter::Abandon() {
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
        ::unlink(mTemporary.c_str());
    }
}

DBError DelimitedTextWriter::Open(const UniversalPath& path, const char* characterSet,
                                  const std::vector<unistring>& fieldNames) {
    if (!path.IsLocal()) return DBError(DBError::kFileNotFound);
    // The converter comes first so that an unknown character set fails before anything is created
    // on disk.
    UErrorCode status = U_ZERO_ERROR;
    mConverter = ucnv_open(characterSet, &status);
    if (U_FAILURE(status)) {
        mConverter = nullptr;
        return DBError(DBError::kInvalidRequest);
    }
    ucnv_setFromUCallBack(mConverter, CountSubstitutions, &mSubstituted, nullptr, nullptr, &status);

    mTarget = path.GetPlatformFormat();
    const auto failure = [&](int32_t code) {
        mError = DBError(code);
        mError.AttachFileName(path.GetName());
        return mError;
    };
    // Renaming would replace a read-only file, so its protection is honoured
    // here, even for an account that may write anything.
    struct stat existing {};
    const bool exists = ::stat(mTarget.c_str(), &existing) == 0;
    if (exists &&
        (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access(mTarget.c_str(), W_OK) != 0))
        return failure(DBError::kFileIOError);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and can replace the target in a single step.
    mTemporary = mTarget + ".XXXXXX";
    // mkstemp writes the real name over the X's in mTemporary. It creates the file for its owner
    // alone, so the mode is set afterwards: that of the file to be replaced, or 0644 for a new
    // one.
    mDescriptor = ::mkstemp(mTemporary.data());
    if (mDescriptor < 0) return failure(DBError::kFileIOError);
    ::fchmod(mDescriptor, exists ? existing.st_mode & 07777 : 0644);

    const bool unicode = ucnv_compareNames(characterSet, "UTF-8") == 0 ||
                         ucnv_compareNames(characterSet, "UTF-16LE") == 0 ||
                         ucnv_compareNames(characterSet, "UTF-16BE") == 0;
    // These converters don't write a byte order mark by themselves. Other character sets get none.
    if (unicode) mError = WriteUnits(u"\uFEFF");
    // The merge format begins with a row of field names, written like a data row with one
    // repetition per name.
    if (mFormat == DelimitedFormat::kMerge && !mError.IsError()) {
        std::vector<std::vector<unistring>> names;
        for (const unistring& name : fieldNames)
            names.push_back({name});
        return WriteRow(names);
    }
    return mError;
}

DBError DelimitedTextWriter::WriteUnits(std::u16string_view units) {
    if (mError.IsError()) return mError;
    const UChar* source = units.data();
    const UChar* end = units.data() + units.size();
    do {
        const size_t used = mBuffer.size();
        // Room for 4 bytes a unit and 16 more: 416 bytes for 100 units. Should that be too little,
        // ICU reports an overflow, `source` stays where it got to and the loop goes on with fresh
        // room.
        mBuffer.resize(used + units.size() * 4 + 16);
        char* target = mBuffer.data() + used;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(mConverter, &target, mBuffer.data() + mBuffer.size(), &source, end, nullptr, false,
                         &status);
        mBuffer.resize(size_t(target - mBuffer.data()));
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) {
            mError = DBError(DBError::kInvalidRequest);
            return mError;
        }
    } while (source != end);
    // Rows collect until 64 KiB are waiting, so a write error may first appear some rows after the
    // one that caused it, or at Commit.
    if (mBuffer.size() >= kByteChunk) return Flush();
    return DBError();
}

// A write can take fewer bytes than offered or be interrupted by a signal, hence the loop. Other
// failures are reported as kDiskFull and stay in mError, which makes later writes return at once.
DBError DelimitedTextWriter::Flush() {
    size_t written = 0;
    while (written < mBuffer.size()) {
        const ssize_t n = ::write(mDescriptor, mBuffer.data() + written, mBuffer.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            mError = DBError(DBError::kDiskFull);
            return mError;
        }
        written += size_t(n);
    }
    mBuffer.clear();
    return DBError();
}

DBError DelimitedTextWriter::WriteRow(const std::vector<std::vector<unistring>>& values) {
    if (mDescriptor < 0) return mError.IsError() ? mError : DBError(DBError::kInvalidRequest);
    // The line and a value's joined repetitions are built in buffers kept
    // from row to row: a row costs its characters, not its allocations.
    std::u16string& line = mLine;
    line.clear();
    const char16_t specials[] = {u'"', u'\r', u'\n', mSeparator};
    const std::u16string_view special(specials, std::size(specials));
    for (size_t v = 0; v < values.size(); ++v) {
        if (v > 0) line.push_back(mSeparator);
        std::u16string_view value;
        // A single repetition is viewed in place, without a copy. Several are joined in mJoined,
        // which the next such value overwrites, so the view must be used up within this pass.
        if (values[v].size() == 1) {
            value = values[v].front();
        } else {
            mJoined.clear();
            for (size_t r = 0; r < values[v].size(); ++r) {
                if (r > 0) mJoined.push_back(kRepetitionSeparator);
                mJoined += values[v][r];
            }
            value = mJoined;
        }
        // A lone empty value is quoted, or the record would read back as a blank line.
        const bool quote = value.find_first_of(special) != std::u16string_view::npos || (value.empty() && values.size() == 1);
        if (!quote) {
            line += value;
            continue;
        }
        line.push_back(u'"');
        // Quotes inside are doubled, so a"b is written as "a""b", which the reader turns back into
        // a"b.
        for (char16_t unit : value) {
            if (unit == u'"') line.push_back(u'"');
            line.push_back(unit);
        }
        line.push_back(u'"');
    }
    line += u"\r\n";
    return WriteUnits(line);
}

// Can succeed once: afterwards the descriptor is closed, and another call gives the stored error
// or kInvalidRequest. Until the rename at the end the target keeps its old contents.
DBError DelimitedTextWriter::Commit() {
    if (mDescriptor < 0) return mError.IsError() ? mError : DBError(DBError::kInvalidRequest);
    if (!mError.IsError()) {
        // Whatever the converter still holds back.
        const size_t used = mBuffer.size();
        mBuffer.resize(used + 32);
        char* target = mBuffer.data() + used;
        const UChar* source = nullptr;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(mConverter, &target, mBuffer.data() + mBuffer.size(), &source, source, nullptr, true,
                         &status);
        mBuffer.resize(size_t(target - mBuffer.data()));
        // The answer can be ignored here because Flush leaves a failure in mError, which is tested
        // next.
        Flush();
    }
    if (!mError.IsError()) {
        // The contents are forced to disk before the rename, so that the target's name doesn't
        // come to stand for data not yet stored. The close comes first in its expression so that
        // it runs even when fsync has failed.
        bool stored = ::fsync(mDescriptor) == 0;
        stored = ::close(mDescriptor) == 0 && stored;
        mDescriptor = -1;
        if (!stored) {
            ::unlink(mTemporary.c_str());
            mError = DBError(DBError::kDiskFull);
        }
    }
    if (mError.IsError()) {
        Abandon();
        DBError error = mError;
        error.AttachFileName(UniversalPath::FromPlatform(mTarget).GetName());
        return error;
    }
    mDescriptor = -1;
    if (std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        ::unlink(mTemporary.c_str());
        DBError error(DBError::kFileIOError);
        error.AttachFileName(UniversalPath::FromPlatform(mTarget).GetName());
        return error;
    }
    return DBError();
}

} // namespace Quarn
