/*
 * Brings the records of a foreign source into a table of the target file. A translator opens the
 * source and hands out rows, the options hold a map whose position is the source column and whose
 * entry is the target field, and the manager joins the two. PerformImport runs DefineImport
 * (source, first row, default map) and then DoImportOperation, which makes a new table when one is
 * wanted and lets ImportRecords write in batches. Translators are read several times, so
 * RestartFile must come before each pass over the records, and after a change of what the first
 * row means.
 */
#include "ovengine/OVImportManager.h"
#include "ovengine/OVImportExcel.h"
#include "ovengine/OVImportHTML.h"
#include "ovengine/OVImportExcel2007.h"
#include "ovengine/OVImportXML.h"

#include "basekit/File.h"
#include "basekit/Task.h"
#include "basekit/Unicode.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUniqueName.h"
#include "dbcore/DBValidation.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Quarn {

namespace {

/// Whether the file holds the byte anywhere; one it cannot read may hold it.
bool MayHoldByte(const UniversalPath& path, char byte) {
    // Failure answers true because LearnRepetitions uses false to skip parsing altogether: a wrong
    // true costs time, a wrong false would lose repetitions. False is given just when the end of
    // the file was reached without a match.
    File in;
    if (in.Open(path, File::kRead).IsError()) return true;
    std::vector<char> chunk(256 * 1024);
    for (;;) {
        size_t got = 0;
        if (in.Read(chunk.data(), chunk.size(), &got).IsError()) return true;
        if (got == 0) return false;
        if (std::memchr(chunk.data(), byte, got)) return true;
    }
}

// A type that is neither tab nor merge gets the comma format, so callers reach this with delimited
// types or rely on a separator set afterwards.
DelimitedFormat FormatOf(QuadChar type) {
    if (type == OVTranslationData::FTTabSep) return DelimitedFormat::kTab;
    if (type == OVTranslationData::FTMerge) return DelimitedFormat::kMerge;
    return DelimitedFormat::kComma;
}

bool IsDelimited(QuadChar type) {
    return type == OVTranslationData::FTTabSep || type == OVTranslationData::FTCommaSep ||
           type == OVTranslationData::FTMerge;
}

// The limits named in these texts are the constants OpenReader hands to the reader, so a changed
// limit shows up in the log by itself.
std::string FaultText(DelimitedTextReader::Fault fault) {
    using Fault = DelimitedTextReader::Fault;
    switch (fault) {
    case Fault::kUnclosedQuote: return "a quoted value is not closed before the end of the file";
    case Fault::kTextAfterClosingQuote: return "text follows a closing quote";
    case Fault::kInvalidCharacter: return "bytes that are not text of the file's character set";
    case Fault::kTruncatedCharacter: return "the file ends inside a character (its last byte is left over)";
    case Fault::kRecordTooLong:
        return "the record's values together are longer than " +
               std::to_string(OVImportTranslator::kMaxRecordLength) + " characters";
    case Fault::kTooManyValues:
        return "the record holds more than " + std::to_string(OVImportTranslator::kMaxRecordValues) + " values";
    case Fault::kNone: break;
    }
    return "the record cannot be read";
}

// Characters that a calculation reads as operators or punctuation, never as
// part of a name.
bool IsIdentifierChar(char16_t c) {
    static constexpr std::u16string_view kOperators = u"+-*/^&=\u2260<>\u2264\u2265(),;\"[]{}$\\";
    if (c == u'\r' || c == u'\n') return true; // become spaces below
    // Other control characters, a tab among them, are refused, and MakeValidFieldName puts "_" in
    // their place.
    if (c < 0x20) return false;
    return kOperators.find(c) == std::u16string_view::npos;
}

// A value that starts as a number, date or time does (digits, after a sign
// or point): such a value is data, never a field's name.
bool LooksLikeNumber(const unistring& value) {
    // Blanks go first, then any run of signs and points, then one digit decides. "  -.5" passes
    // two blanks, "-" and "." and stops at "5", so it is a number; "3rd" counts as one too, and a
    // lone "-" does not.
    size_t at = 0;
    while (at < value.size() && value[at] == u' ')
        ++at;
    while (at < value.size() && (value[at] == u'-' || value[at] == u'+' || value[at] == u'.'))
        ++at;
    return at < value.size() && value[at] >= u'0' && value[at] <= u'9';
}

// Names: one text per column, none empty, overlong, a number or repeated (ignoring
// case); the row below holds data that names never are in at least one
// column: a number, a date or nothing.
bool LooksLikeNamesOverData(const DelimitedRow& first, const DelimitedRow& second) {
    // "Name,Age" over "Ann,31" is taken for names because of the 31. "Name,City" over "Ann,Rome"
    // is not, since nothing in the second row differs in kind from a name; the first row then
    // stays what the translator had it as and no question is asked.
    if (first.values.empty()) return false;
    std::vector<unistring> seen;
    for (const std::vector<unistring>& value : first.values) {
        // A text longer than a name can be is data, and is not folded whole.
        if (value.size() != 1 || value.front().empty() ||
            value.front().size() > OVImportTranslator::kMaxHeaderNameLength || LooksLikeNumber(value.front()))
            return false;
        unistring folded = FoldCase(value.front());
        if (std::ranges::find(seen, folded) != seen.end()) return false;
        // Folded names are kept, so "Name" and "NAME" count as repeated and the row is taken for
        // data.
        seen.push_back(std::move(folded));
    }
    // A column that the second row lacks altogether gives no evidence; a column that is there but
    // empty does.
    for (const std::vector<unistring>& value : second.values)
        if (value.empty() || value.front().empty() || LooksLikeNumber(value.front())) return true;
    return false;
}

void StripOuterSpaces(unistring& text) {
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    text.erase(0, start);
}

// A value as a log line quotes it: its start, however long it is.
std::string Excerpt(const unistring& text) {
    constexpr size_t kShown = 100;
    // A text of 250 characters is shown cut to kShown and followed by "... (250 characters)",
    // which keeps one huge value from filling the log.
    if (text.size() <= kShown) return text.ToUTF8();
    return Unicode::CutToLength(text, kShown).ToUTF8() + "... (" + std::to_string(text.size()) + " characters)";
}

void CutTo(unistring& text, size_t length) {
    text = Unicode::CutToLength(text, length);
}

} // namespace

const char* OVCharacterSet::ConverterName(int32_t characterSet) {
    switch (characterSet) {
    case kWindowsLatin1: return "windows-1252";
    case kDOS: return "ibm-437";
    case kUTF16LE: return "UTF-16LE";
    case kUTF16BE: return "UTF-16BE";
    // UTF-8 is both its own answer and the one for a set not listed here.
    default: return "UTF-8";
    }
}

int32_t OVCharacterSet::FromUnicodeHeader(int32_t header) {
    static constexpr int32_t kSets[] = {0, kUTF8, kUTF16LE, kUTF16BE};
    // Header kinds 1 to 3 index the table, so 2 gives kUTF16LE. Anything else gives 0, which
    // OpenTranslator reads as "no signature".
    return header >= 1 && header <= 3 ? kSets[header] : 0;
}

// ---------------------------------------------------------------------------

OVImportTranslator::OVImportTranslator(QuadChar fileType)
    : mFirstRowIsData(fileType != OVTranslationData::FTMerge), mFileType(fileType) {}

OVImportTranslator::~OVImportTranslator() = default;

// Sets up whichever reader it is given and leaves the translator unchanged, so LearnRepetitions
// can run a reader of its own while mReader keeps its place.
DBError OVImportTranslator::OpenReader(DelimitedTextReader& reader) const {
    reader.SetLimits(DBData::kMaxTextLength, kMaxRecordLength, kMaxRecordValues);
    // Zero means no separator was detected, and the format's own one stays in force.
    if (mSeparator) reader.SetSeparator(mSeparator);
    // Converted text is UTF-8 whatever the source file was, so it is read from memory and
    // mCharacterSet plays no part.
    return mConverted ? reader.OpenBytes(*mConverted, "UTF-8")
                      : reader.Open(mSource, OVCharacterSet::ConverterName(mCharacterSet));
}

// A fresh reader stands at the start of the source, so this is also how the translator rewinds.
// The limits and separator are set again with it.
DBError OVImportTranslator::OpenReader() {
    mReader = std::make_unique<DelimitedTextReader>(FormatOf(mFileType));
    return mError = OpenReader(*mReader);
}

// Tries each candidate on a sample from the file's start and takes the first that splits the rows
// read into the same number of values, more than one. For "a;b" over "1;2" the tab gives 1 and 1
// and fails, the semicolon gives 2 and 2 and is taken. Zero is returned when none fits or the
// sample cannot be read.
char16_t OVImportTranslator::DetectSeparator() const {
    // A few rows tell, a header and some records, from the file's start
    // alone: a file of one endless line costs no more than that.
    constexpr int kRowsLooked = 20;
    constexpr size_t kBytesLooked = 64 * 1024;
    std::string start(kBytesLooked, '\0');
    size_t got = 0;
    {
        File file;
        if (file.Open(mSource, File::kRead).IsError()) return 0;
        // A read may give fewer bytes than asked for, so it goes on until the sample is full or a
        // read gives nothing. "more" starts at 1 just to let the first read happen.
        for (size_t more = 1; got < start.size() && more > 0; got += more)
            if (file.Read(start.data() + got, start.size() - got, &more).IsError()) return 0;
    }
    start.resize(got);
    const bool cut = got == kBytesLooked;
    // The order settles ties. In "1,5;2,5" the semicolon gives two values and the comma three,
    // both evenly over like rows; the semicolon comes first, so commas inside numbers do not split
    // them.
    for (const char16_t candidate : {u'\t', u';', u','}) {
        DelimitedTextReader reader(FormatOf(mFileType));
        // The limits are those of the sample: 65,536 bytes hold no more than 65,536 characters, so
        // no long value in it is refused for its length.
        reader.SetLimits(kBytesLooked, kBytesLooked, kBytesLooked);
        reader.SetSeparator(candidate);
        if (reader.OpenBytes(start, OVCharacterSet::ConverterName(mCharacterSet)).IsError()) return 0;
        // Each row's count of values; none for a row that does not read.
        std::vector<std::optional<size_t>> counts;
        DelimitedRow row;
        bool ended = false;
        while (counts.size() < size_t(kRowsLooked) + (cut ? 1 : 0)) {
            const DelimitedTextReader::Result result = reader.Next(row);
            if ((ended = result == DelimitedTextReader::Result::kEnd)) break;
            // An empty line says nothing of the separator.
            const bool empty = result == DelimitedTextReader::Result::kRow && row.values.size() == 1 &&
                               row.values.front().size() == 1 && row.values.front().front().empty();
            if (empty) continue;
            // A quote the separator leaves inside a value does not read.
            counts.push_back(result == DelimitedTextReader::Result::kRow ? std::optional(row.values.size())
                                                                         : std::nullopt);
        }
        // The row the look stopped in may be cut short.
        if (cut && ended && !counts.empty()) counts.pop_back();
        // A row that did not read has no count and so differs from the first one's, which rules
        // the candidate out. Counts of 3, 3, 2 rule it out as well.
        if (!counts.empty() && counts.front() && *counts.front() > 1 &&
            std::all_of(counts.begin(), counts.end(),
                        [&](const auto& count) { return count == counts.front(); }))
            return candidate;
    }
    return 0;
}

// The way in for a translator that turns its source into tab text. The text must be stored before
// OpenRows runs, since its presence is what keeps the separator from being guessed from the
// original file. The size becomes the text's own, because progress is counted in bytes of what the
// reader consumes.
DBError OVImportTranslator::OpenConverted(const UniversalPath& path, std::string text) {
    mSourceSize = int64_t(text.size());
    mCharacterSet = OVCharacterSet::kUTF8;
    mConverted = std::move(text);
    return OpenRows(path);
}

DBError OVImportTranslator::OpenTranslator(const UniversalPath& path) {
    // Text left from an earlier OpenConverted would otherwise be read in place of this file.
    mConverted.reset();
    {
        // The block closes the file before the checks below look at the same path.
        File file;
        if (file.Open(path, File::kRead).IsError()) return mError = DBError(DBError::kFileNotFound);
        mSourceSize = file.GetSize();
    }
    // A Unicode signature names its set; a file without one that is not
    // UTF-8 was written in the common Western set of other programs.
    if (const int32_t set = OVCharacterSet::FromUnicodeHeader(OVTranslationManager::CheckForUnicodeHeader(path, 0)))
        mCharacterSet = set;
    else if (mCharacterSet == OVCharacterSet::kUTF8 && mFileType != OVTranslationData::FTOVPro &&
             !OVTranslationManager::IsWellFormedUTF8(path))
        mCharacterSet = OVCharacterSet::kWindowsLatin1;
    return OpenRows(path);
}

// Shared by both ways of opening. It clears what was learned of an earlier source, reads a row or
// two to find the column count and names, and ends with RestartFile, because that look has used up
// rows the import needs.
DBError OVImportTranslator::OpenRows(const UniversalPath& path) {
    mSource = path;
    mSeparator = 0;
    // A text file of values is read with the separator it was written with,
    // whatever its name says; a source turned into tab text is tab text.
    if (!mConverted && IsDelimited(mFileType)) mSeparator = DetectSeparator();
    mColumnCount = 0;
    mHeaderNames.clear();
    mAsksFirstRow = false;
    // -1 stands for "not known": GetNextRecord fills in the count after a pass that reached the
    // end without an error.
    mRecordCount = -1;
    mRepetitions.clear();
    mRepetitionsLearned.reset();
    if (DBError error = OpenReader(); error.IsError()) return error;
    // The first readable row tells the number of columns.
    DelimitedRow row;
    // Rows that do not read are passed over, so the count comes from the first good one. An empty
    // source leaves zero columns and no names, which is no error here. Later rows may be shorter
    // or longer than this count.
    for (;;) {
        const DelimitedTextReader::Result result = mReader->Next(row);
        if (result == DelimitedTextReader::Result::kEnd) break;
        if (result == DelimitedTextReader::Result::kBadRow) continue;
        // Names are gathered even while the row counts as data: GetHeaderNames hides them until
        // the first row is declared to be names.
        mColumnCount = int32_t(row.values.size());
        // A name is kept as far as a field's name could come from it, not
        // as long as the value of a row that turns out to be data.
        for (const std::vector<unistring>& value : row.values)
            mHeaderNames.push_back(value.empty() ? unistring() : value.front().substr(0, kMaxHeaderNameLength));
        // A merge file's first row is its names by its format: nothing to ask.
        DelimitedRow second;
        // The type is tested first, so for a merge file the second row is not read. A second row
        // that is missing or damaged leaves mAsksFirstRow off.
        if (mFileType != OVTranslationData::FTMerge && mReader->Next(second) == DelimitedTextReader::Result::kRow)
            mAsksFirstRow = LooksLikeNamesOverData(row, second);
        break;
    }
    // kEnd comes both at the true end and after a read failure; the reader's last error tells the
    // two apart.
    if (mReader->GetLastError().IsError()) return mError = mReader->GetLastError();
    return RestartFile(true);
}

void OVImportTranslator::CloseTranslator() {
    mReader.reset();
}

// The known count drops because it changes by one with the meaning of the first row. The reader
// does not move, so the caller must call RestartFile before it reads on.
void OVImportTranslator::SetFirstRowIsData(bool on) {
    if (mFirstRowIsData != on) mRecordCount = -1;
    mFirstRowIsData = on;
}

// The result is a reference in both cases; the static empty list gives it something lasting to
// refer to while the first row is data.
const std::vector<unistring>& OVImportTranslator::GetHeaderNames() const {
    static const std::vector<unistring> kNone;
    return mFirstRowIsData ? kNone : mHeaderNames;
}

int32_t OVImportTranslator::GetRepetitionCount(int32_t column) const {
    // A column not seen yet, or out of range, answers 1, which makes CreateFieldsFromColumns leave
    // the field without repetitions.
    return column >= 0 && size_t(column) < mRepetitions.size() ? mRepetitions[size_t(column)] : 1;
}

// Reads the whole source once to find the largest number of repetitions in each column, with a
// reader of its own so that the records being handed out are not disturbed.
DBError OVImportTranslator::LearnRepetitions() {
    // What was learned holds for this meaning of the first row and this character set; a change of
    // either makes the next call read again.
    const std::pair<bool, int32_t> reading(mFirstRowIsData, mCharacterSet);
    if (mRepetitionsLearned == reading) return {};
    // The separator of repetitions is the byte 0x1D in every set a source
    // is read in (UTF-16's unit holds it too): a source without that byte
    // has one value a column everywhere, and need not be parsed for it.
    if (!MayHoldByte(mSource, char(kRepetitionSeparator))) {
        mRepetitionsLearned = reading;
        return {};
    }
    DelimitedTextReader reader(FormatOf(mFileType));
    if (DBError error = OpenReader(reader); error.IsError()) return error;
    DelimitedRow row;
    bool first = true;
    for (;;) {
        const DelimitedTextReader::Result result = reader.Next(row);
        if (result == DelimitedTextReader::Result::kEnd) break;
        if (result == DelimitedTextReader::Result::kBadRow) continue;
        // The names' row holds no repetitions of the data.
        if (std::exchange(first, false) && !mFirstRowIsData) continue;
        // A row longer than those before it widens the list, and the new columns start at 1.
        if (mRepetitions.size() < row.values.size()) mRepetitions.resize(row.values.size(), 1);
        for (size_t column = 0; column < row.values.size(); ++column)
            mRepetitions[column] = std::max(mRepetitions[column], int32_t(row.values[column].size()));
    }
    // After a failed read the result is partial, so it is not marked as learned and the next call
    // tries again.
    if (!reader.GetLastError().IsError()) mRepetitionsLearned = reading;
    return reader.GetLastError();
}

// Rewinds to the first record. While the first row holds names it is read here and dropped, so it
// neither reaches GetNextRecord nor counts in mRecordsSinceRestart.
DBError OVImportTranslator::RestartFile(bool) {
    mRecordsSinceRestart = 0;
    if (DBError error = OpenReader(); error.IsError()) return error;
    if (mFirstRowIsData) return DBError();
    // Past the names: the first row that reads, as OpenTranslator took it.
    DelimitedRow row;
    for (;;) {
        const DelimitedTextReader::Result result = mReader->Next(row);
        // Damaged rows ahead of the names are dropped with them, just as the names were found; the
        // loop ends at a good row or at the end.
        if (result != DelimitedTextReader::Result::kBadRow) break;
    }
    return mReader->GetLastError();
}

OVImportTranslator::Next OVImportTranslator::GetNextRecord(DelimitedRow& record) {
    // Before an open and after CloseTranslator there is no reader, and the source simply looks
    // exhausted.
    if (!mReader) return Next::kEnd;
    switch (mReader->Next(record)) {
    case DelimitedTextReader::Result::kRow:
        mLastFault = DelimitedTextReader::Fault::kNone;
        ++mRecordsSinceRestart;
        // Counts are widened during reading too, so they grow with the records even when
        // LearnRepetitions was not called.
        if (mRepetitions.size() < record.values.size()) mRepetitions.resize(record.values.size(), 1);
        for (size_t column = 0; column < record.values.size(); ++column)
            mRepetitions[column] = std::max(mRepetitions[column], int32_t(record.values[column].size()));
        return Next::kRecord;
    case DelimitedTextReader::Result::kBadRow:
        mLastFault = mReader->GetFault();
        // A damaged record counts as a record of the source; the caller decides what becomes of it
        // and finds the reason in GetLastFault.
        ++mRecordsSinceRestart;
        return Next::kBadRecord;
    case DelimitedTextReader::Result::kEnd:
        break;
    }
    mError = mReader->GetLastError();
    // The total becomes known just after a pass that ended without an error; after a failure the
    // old value stays.
    if (!mError.IsError()) mRecordCount = mRecordsSinceRestart;
    return Next::kEnd;
}

unistring OVImportTranslator::GetDataSourceName() const {
    return mSource.GetName();
}

unistring OVImportTranslator::GetDataSourceBaseName() const {
    unistring name = mSource.GetName();
    const size_t dot = name.rfind(u'.');
    // The last point cuts the name: "sales.north.csv" gives "sales.north". A name whose one point
    // comes first, as in ".csv", is kept whole, since cutting it would leave nothing.
    if (dot != unistring::npos && dot > 0) name.resize(dot);
    return name;
}

int32_t OVImportTranslator::GetColumnDataType(int32_t) const {
    // Delimited text states no types, so fields made from it are text fields. Translators that
    // know better override this.
    return DBField::kDataText;
}

int64_t OVImportTranslator::GetProgressCurrent() const {
    // Capped at the source's size, so the progress shown cannot pass it however the reader counts
    // its bytes.
    return mReader ? std::min(mReader->GetBytesConsumed(), mSourceSize) : 0;
}

// Settles the first row in this order: what the service states, then the user's answer if the rows
// looked like names over data, else the setting already in force. False means that the question
// was cancelled. The reader is not rewound here, so RestartFile has to follow.
bool OVImportTranslator::SpecifyFirstRowIsData(OVImportTranslatorService& service) {
    // A file of rows read as a step says: a file holding its names alone
    // gives no record. A merge file's first row is its names by its format.
    if (bool stated = true; (IsDelimited(mFileType) || mFileType == OVTranslationData::FTExcel2007) &&
                            mFileType != OVTranslationData::FTMerge && service.StatesFirstRow(stated)) {
        SetFirstRowIsData(stated);
        return true;
    }
    if (!mAsksFirstRow) return true;
    bool firstRowIsData = false;
    if (!service.AskFirstRowOption(GetDataSourceName(), firstRowIsData)) return false;
    SetFirstRowIsData(firstRowIsData);
    return true;
}

bool OVImportTranslatorService::AskFirstRowOption(const unistring&, bool& firstRowIsData) {
    // Nobody to ask: the row is read as the file's format reads it.
    firstRowIsData = true;
    // True says that the question was answered; false would be taken as a cancel and end the
    // import.
    return true;
}

std::unique_ptr<OVImportTranslator> OVImportTranslatorService::Construct(QuadChar fileType) {
    // Without a session this type falls through to the last test, which does not know it, and the
    // answer is null.
    if (fileType == OVTranslationData::FTOVPro && mSession) return std::make_unique<OVImportOVTable_Explicit>(*mSession);
    if (fileType == OVTranslationData::FTXML) return std::make_unique<OVImportXML>();
    if (fileType == OVTranslationData::FTExcel2007) return std::make_unique<OVImportExcel2007>();
    if (fileType == OVTranslationData::FTHTML) return std::make_unique<OVImportHTML>();
    if (fileType == OVTranslationData::FTExcel2003) return std::make_unique<OVImportExcel>();
    // Null means that no translator reads the type; OpenSource turns a missing translator into
    // kFormatNotSupported.
    if (!IsDelimited(fileType)) return nullptr;
    return std::make_unique<OVImportTranslator>(fileType);
}

// ---------------------------------------------------------------------------

OVImportOVTable_Explicit::OVImportOVTable_Explicit(OVSession& session)
    : OVImportTranslator(OVTranslationData::FTOVPro), mSession(session) {
    // Makes GetHeaderNames hand out the field names gathered in ResetFieldList. No record is lost
    // by it, since RestartFile here does not skip a row.
    mFirstRowIsData = false;
}

// Gives the file back if this translator opened it. The session is held by reference and used for
// that, so it must outlive the translator.
OVImportOVTable_Explicit::~OVImportOVTable_Explicit() {
    OVImportOVTable_Explicit::CloseTranslator();
}

DBError OVImportOVTable_Explicit::OpenTranslator(const UniversalPath& path) {
    CloseTranslator();
    mSource = path;
    DBError error;
    (void)mSession.OpenFileUser(error, mFile, path, nullptr, DBAuthenticationInfo(), 0);
    // A file the program has open already is read as it is, and stays open.
    mOpenedHere = !error.IsError();
    // Being in use is acceptable only if the session handed over the open file along with the
    // error; without a file, or with another error, nothing can be read.
    if (error.IsError() && !(error.GetError() == DBError::kInUse && mFile)) {
        mFile.reset();
        return mError = error;
    }
    // The first table occurrence in the file's order is the one read unless ResetFieldList is
    // called with another.
    const std::vector<KTSerialKey<9>> occurrences = mFile->GetTableAliasCatalog().GetOrder(KList);
    if (occurrences.empty()) return mError = DBError(DBError::kDataMissing);
    return ResetFieldList(occurrences.front());
}

void OVImportOVTable_Explicit::CloseTranslator() {
    // A file the program had open before stays open: mOpenedHere is set only when the open itself
    // succeeded.
    if (mFile && mOpenedHere) {
        DBError error;
        (void)mSession.CloseFileUser(error, mFile.get());
    }
    mFile.reset();
    mOpenedHere = false;
    mRows.clear();
}

// Chooses the table occurrence to read and gathers its fields. The key is checked in full before
// any member changes, so a refused key leaves the earlier choice standing.
DBError OVImportOVTable_Explicit::ResetFieldList(const KTAbstractKey& tableAliasKey) {
    if (!mFile) return DBError(DBError::kInvalidRequest);
    DBTableAliasCatalog& occurrences = mFile->GetTableAliasCatalog();
    if (tableAliasKey == KUnknown || !occurrences.MemberExists(tableAliasKey)) return DBError(DBError::kDataMissing);
    const KTSerialKey<9> baseTable = occurrences.GetBaseTableKey(tableAliasKey);
    DBFieldCatalog* fields = mFile->GetFieldCatalog(baseTable);
    if (!fields) return DBError(DBError::kDataMissing);
    mTableAliasKey = KTSerialKey<9>(tableAliasKey);
    mBaseTableKey = baseTable;
    mFields = fields->GetOrdered(DBCatalog::kOrderByCreation);
    mHeaderNames.clear();
    mTypes.clear();
    mMaxRepetitions.clear();
    // Names, types and repetition limits are filled side by side with mFields, so one column
    // number serves for all four lists.
    for (const KTSerialKey<9>& key : mFields) {
        const DBField field(*fields, key);
        mHeaderNames.push_back(fields->GetMemberName(key));
        mTypes.push_back(field.GetDataType());
        mMaxRepetitions.push_back(std::max(field.GetMaxRepetitions(), 1));
    }
    mColumnCount = int32_t(mFields.size());
    mRepetitions.clear();
    return RestartFile(true);
}

// Takes down the keys of all the occurrence's records anew. Records added to that table afterwards
// are not read in this pass, so the list cannot grow while it is being worked through.
DBError OVImportOVTable_Explicit::RestartFile(bool) {
    mRecordsSinceRestart = 0;
    mNextRow = 0;
    mRows.clear();
    if (!mFile) return mError = DBError(DBError::kInvalidRequest);
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = mFile->FindAll(mTableAliasKey, all); error.IsError()) return mError = error;
    // Row offsets count from 1 up to and including the row count.
    for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset)
        mRows.push_back(all->GetRowKey(offset));
    // The total is known at once here, as the keys are already listed.
    mRecordCount = int64_t(mRows.size());
    return DBError();
}

OVImportTranslator::Next OVImportOVTable_Explicit::GetNextRecord(DelimitedRow& record) {
    if (!mFile || mNextRow >= mRows.size()) return Next::kEnd;
    record.values.assign(mFields.size(), {});
    // "line" is the record's place counted from 1, as log lines show it. mNextRow has moved on
    // after this, hence the "- 1" where the key is fetched.
    record.line = int64_t(++mNextRow);
    ++mRecordsSinceRestart;
    const DBRecord source(*mFile, mBaseTableKey, mRows[mNextRow - 1]);
    if (mRepetitions.size() < mFields.size()) mRepetitions.resize(mFields.size(), 1);
    for (size_t column = 0; column < mFields.size(); ++column) {
        // Repetitions up to the last one that holds a value.
        std::vector<unistring>& values = record.values[column];
        for (int32_t repetition = 1; repetition <= mMaxRepetitions[column]; ++repetition) {
            DBData data;
            (void)source.GetFieldData(mFields[column], data, uint16_t(repetition));
            values.push_back(data.GetAsText());
        }
        // "a", "", "b", "" becomes "a", "", "b": gaps inside stay so that later values keep their
        // places. One value is left even when all are empty, so a column is not without an entry.
        while (values.size() > 1 && values.back().empty())
            values.pop_back();
        mRepetitions[column] = std::max(mRepetitions[column], int32_t(values.size()));
    }
    return Next::kRecord;
}

DBError OVImportOVTable_Explicit::LearnRepetitions() {
    // The fields' own definitions tell the limits, so no record is read, and a field made from a
    // column can take as many repetitions as the original.
    mRepetitions.assign(mMaxRepetitions.begin(), mMaxRepetitions.end());
    return DBError();
}

unistring OVImportOVTable_Explicit::GetDataSourceBaseName() const {
    // The occurrence's name describes the data better than the file's when there are several
    // tables; the file's name serves until one is chosen.
    if (mFile && mFile->GetTableAliasCatalog().MemberExists(mTableAliasKey))
        return mFile->GetTableAliasCatalog().GetMemberName(mTableAliasKey);
    return OVImportTranslator::GetDataSourceBaseName();
}

int32_t OVImportOVTable_Explicit::GetColumnDataType(int32_t column) const {
    return column >= 0 && size_t(column) < mTypes.size() ? mTypes[size_t(column)] : DBField::kDataText;
}

// ---------------------------------------------------------------------------

const KTSerialKey<9> OVImportOptions::KNewTable{0xFFFFFFFFull};

// Null covers no target file, no table chosen, a table not made yet and an occurrence that is
// gone. Callers have to test for it.
DBFieldCatalog* OVImportOptions::GetFieldCatalog() const {
    if (!mFile || mTableAliasKey == KUnknown || mTableAliasKey == KNewTable) return nullptr;
    DBTableAliasCatalog& aliases = mFile->GetTableAliasCatalog();
    if (!aliases.MemberExists(mTableAliasKey)) return nullptr;
    return mFile->GetFieldCatalog(aliases.GetBaseTableKey(mTableAliasKey));
}

// Computed and other fields that are not plain data, global fields, and containers that the source
// has no data for are ruled out. A key that cannot be looked up counts as unable too, which keeps
// it out of the import.
bool OVImportOptions::FieldCannotTakeData(const KTAbstractKey& fieldKey) const {
    DBFieldCatalog* fields = GetFieldCatalog();
    if (!fields || fieldKey == KUnknown || !fields->MemberExists(fieldKey)) return true;
    const DBField field(*fields, fieldKey);
    return field.GetFieldType() != DBField::kFieldTypeData || field.IsGlobalData() ||
           (field.GetDataType() == DBField::kDataContainer && !mContainersTakeData);
}

int32_t OVImportOptions::GetDefaultMapping(const KTAbstractKey& fieldKey) const {
    return FieldCannotTakeData(fieldKey) ? OVImportFieldMapEntry::kDoNotImport : OVImportFieldMapEntry::kImport;
}

void OVImportOptions::SetTable(const KTAbstractKey& tableAliasKey, bool rebuild) {
    mTableAliasKey = tableAliasKey;
    if (rebuild) RebuildOrder(1);
}

// The map only grows here. Three fields and five columns give two more entries that import
// nothing; five fields and three columns keep all five, the last two without a column to feed
// them.
void OVImportOptions::SetColumnCount(int32_t count) {
    mColumnCount = count;
    while (int32_t(mFieldMap.size()) < count)
        mFieldMap.push_back({KTSerialKey<9>(KUnknown), OVImportFieldMapEntry::kDoNotImport, true});
}

// Fills the map anew from the table's fields, so any pairing made before is lost. The order
// decides which column meets which field: the first field gets the first column, and so on. Orders
// other than 2 and 3 mean the order of creation.
void OVImportOptions::RebuildOrder(int32_t order) {
    mFieldMap.clear();
    if (DBFieldCatalog* fields = GetFieldCatalog()) {
        const int32_t ordering = order == 2   ? DBCatalog::kOrderByName
                                 : order == 3 ? DBCatalog::kOrderByTypeName
                                              : DBCatalog::kOrderByCreation;
        std::vector<KTSerialKey<9>> keys = fields->GetOrdered(ordering);
        if (order == 3) {
            // By data type, then name: the catalog's own type is the field type.
            std::stable_sort(keys.begin(), keys.end(), [&](const KTSerialKey<9>& a, const KTSerialKey<9>& b) {
                return DBField(*fields, a).GetDataType() < DBField(*fields, b).GetDataType();
            });
        }
        for (const KTSerialKey<9>& key : keys)
            mFieldMap.push_back({key, GetDefaultMapping(key), FieldCannotTakeData(key)});
    }
    SetColumnCount(mColumnCount);
}

OVImportManager::OVImportManager(OVWindowModel& window) : mWindow(window) {
    mOptions.SetTargetFile(&window.GetFileUser());
}

OVImportManager::~OVImportManager() = default;

// Made on first use and kept for later calls; null when the target has no main file.
DBSchema* OVImportManager::GetSchema() {
    if (!mSchema) {
        DBFile* storage = GetTargetFile().GetMainFile();
        if (!storage) return nullptr;
        mSchema = std::make_unique<DBSchema>(*storage);
    }
    return mSchema.get();
}

// Rebuilds the map so that columns meet the fields of their names. With fields Name, Age, City and
// columns City, Name, the map becomes City, Name, Age, and Age, having no column, is set not to
// import. It works on the entries already in the map, so the map must have been filled first.
DBError OVImportManager::ReorderByNameMatching() {
    if (!mTranslator) return DBError(DBError::kInvalidRequest);
    DBFieldCatalog* fields = mOptions.GetFieldCatalog();
    if (!fields) return DBError();
    std::vector<OVImportFieldMapEntry> old = mOptions.GetFieldMap();
    // Padding entries are dropped, since they name no field that could be placed.
    std::erase_if(old, [](const OVImportFieldMapEntry& e) { return e.fieldKey == KUnknown; });
    const std::vector<unistring>& names = mTranslator->GetHeaderNames();
    const size_t columns = size_t(mTranslator->GetColumnCount());
    // As many places as there are columns or fields, whichever is more. Since a field takes one
    // place, a free one is left for each field not yet placed, and the search for it below cannot
    // run off the end.
    std::vector<OVImportFieldMapEntry> made(std::max(columns, old.size()),
                                            {KTSerialKey<9>(KUnknown), OVImportFieldMapEntry::kDoNotImport, true});
    std::vector<bool> placed(old.size(), false);
    DBTableAliasCatalog* catalog = &GetTargetFile().GetTableAliasCatalog();
    for (size_t column = 0; column < columns && column < names.size(); ++column) {
        if (names[column].empty()) continue;
        // A field made from this column was given the name cleaned of what a
        // field's name may not hold: it matches under that name too.
        const unistring name = FoldCase(names[column]);
        const unistring cleaned = FoldCase(MakeValidFieldName(names[column], catalog, 0));
        for (size_t i = 0; i < old.size(); ++i) {
            // A field is given away once: with two columns of the same name, the second looks for
            // another matching field and otherwise stays unpaired.
            if (placed[i]) continue;
            const unistring field = FoldCase(fields->GetMemberName(old[i].fieldKey));
            if (!(field == name) && !(field == cleaned)) continue;
            made[column] = {old[i].fieldKey, mOptions.GetDefaultMapping(old[i].fieldKey),
                            mOptions.FieldCannotTakeData(old[i].fieldKey)};
            placed[i] = true;
            break;
        }
    }
    // The fields no name matched fill the places left, taking nothing.
    size_t next = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        if (placed[i]) continue;
        while (!(made[next].fieldKey == KUnknown))
            ++next;
        made[next] = {old[i].fieldKey, OVImportFieldMapEntry::kDoNotImport, mOptions.FieldCannotTakeData(old[i].fieldKey)};
    }
    while (!made.empty() && made.back().fieldKey == KUnknown && made.size() > columns)
        made.pop_back();
    mOptions.GetFieldMap() = std::move(made);
    return DBError();
}

OVFileUser& OVImportManager::GetTargetFile() const {
    return mWindow.GetFileUser();
}

DBError OVImportManager::SetupImport(const UniversalPath& path, bool newTable, bool) {
    mSourcePath = path;
    mSourceGiven = true;
    // The table is not made yet; the marker is left for DoImportOperation.
    if (newTable) mOptions.SetTableAliasKey(OVImportOptions::KNewTable);
    return DBError();
}

// Opens the source and settles what its first row means. The steps depend on their order: the type
// picks the translator, opening finds the columns and whether to ask, and the answer decides where
// the records begin.
DBError OVImportManager::OpenSource(QuadChar type) {
    if (!mSourceGiven) {
        bool chosen = false;
        // The type goes along by reference, so the chooser may settle it together with the path.
        if (DBError error = ChooseSourceFile(mSourcePath, type, chosen, nullptr); error.IsError()) return error;
        if (!chosen) return DBError(DBError::kUserCancel);
    }
    if (type == OVTranslationData::FTNone || type == OVTranslationData::FTAllAvailable)
        type = GuessFileType(mSourcePath, OVTranslationData::FTAllAvailable, false);
    std::unique_ptr<OVImportTranslatorService> service = CreateTranslatorService();
    mTranslator = service ? service->Create(type) : nullptr;
    // A source the program cannot read (a workbook, XML) is refused, with
    // its own word, before anything happens.
    if (!mTranslator) return DBError(kFormatNotSupported);
    if (DBError error = mTranslator->OpenTranslator(mSourcePath); error.IsError()) return error;
    if (!mTranslator->SpecifyFirstRowIsData(*service)) return DBError(DBError::kUserCancel);
    // The translator was rewound with the old meaning of the first row; this does it again with
    // the new one.
    if (DBError error = mTranslator->RestartFile(true); error.IsError()) return error;
    // Copied only now, because opening may have changed the character set and has just found the
    // column count.
    mOptions.SetCharacterSet(mTranslator->GetCharacterSet());
    mOptions.SetContainersTakeData(mTranslator->GivesContainerData());
    mOptions.SetColumnCount(mTranslator->GetColumnCount());
    return DBError();
}

// OpenSource without its questions: the path and the meaning of the first row come from the
// caller. The choice of target table is left as it is.
DBError OVImportManager::OpenSourceForNewTable(const UniversalPath& path, bool firstRowHoldsNames) {
    if (DBError error = SetupImport(path, false, true); error.IsError()) return error;
    const QuadChar type = GuessFileType(mSourcePath, OVTranslationData::FTAllAvailable, false);
    std::unique_ptr<OVImportTranslatorService> service = CreateTranslatorService();
    // A data source that is no file (ODBC) has no path to import again.
    if (type == OVTranslationData::FTODBC) return DBError(kFormatNotSupported);
    mTranslator = service ? service->Create(type) : nullptr;
    if (!mTranslator) return DBError(kFormatNotSupported);
    if (DBError error = mTranslator->OpenTranslator(mSourcePath); error.IsError()) return error;
    // The parameter and the setter mean opposite things, hence the negation. Where the format
    // leaves no choice, the caller's wish is ignored.
    if (mTranslator->AllowsFirstRowQuestion()) mTranslator->SetFirstRowIsData(!firstRowHoldsNames);
    if (DBError error = mTranslator->RestartFile(true); error.IsError()) return error;
    mOptions.SetCharacterSet(mTranslator->GetCharacterSet());
    mOptions.SetContainersTakeData(mTranslator->GivesContainerData());
    mOptions.SetColumnCount(mTranslator->GetColumnCount());
    return DBError();
}

DBError OVImportManager::PerformImport(QuadChar type) {
    // Whatever runs out of memory on the way ends the import with its error;
    // the import itself keeps the records it committed.
    try {
        return PerformImportSteps(type);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Reached from the two handlers alone: the source is closed here because the normal way to
    // CloseTranslator was cut off.
    if (mTranslator) mTranslator->CloseTranslator();
    return DBError(DBError::kOutOfMemory);
}

DBError OVImportManager::PerformImportSteps(QuadChar type) {
    if (DBError error = DefineImport(type); error.IsError()) return error;
    return DoImportOperation(false);
}

// Prepares everything the import needs without writing a record: the target table, the open source
// and the map.
DBError OVImportManager::DefineImport(QuadChar type) {
    // A read-only target gives its error before any source is asked for or read.
    if (GetTargetFile().IsReadOnly()) return DBError(DBError::kAccessDenied);
    // With no table named, the import goes into the one the window shows; a window without a row
    // set has none to offer.
    if (mOptions.GetTableAliasKey() == KUnknown) {
        const DBRowSet* rows = mWindow.GetRowSet();
        if (!rows) return DBError(DBError::kInvalidRequest);
        mOptions.SetTableAliasKey(rows->GetTableAliasKey());
    }
    if (DBError error = OpenSource(type); error.IsError()) return error;
    if (DBError error = GenerateDefaultMapping(); error.IsError()) return error;
    return RunMappingDialog();
}

// Writes the records once source and map stand. For a new table, the table is made first, because
// the map needs its fields. The source is closed after the import whether or not it failed, and
// the log is written just when there is something to tell.
DBError OVImportManager::DoImportOperation(bool) {
    if (!mTranslator) return DBError(DBError::kInvalidRequest);
    if (mOptions.GetTableAliasKey() == OVImportOptions::KNewTable) {
        // The map chosen for a table shown before it was made names the
        // fields it will have: the table is made again in the same steps.
        const std::vector<OVImportFieldMapEntry> chosen = mOptions.GetFieldMap();
        KTSerialKey<9> made;
        if (DBError error = CreateNewTargetTable(made); error.IsError()) return error;
        mOptions.SetTable(made, true);
        mOptions.SetColumnCount(mTranslator->GetColumnCount());
        DBFieldCatalog* fields = mOptions.GetFieldCatalog();
        // The earlier map is taken back if it names at least one field and all the fields it names
        // exist in the new table. Otherwise the pairing by position that SetTable made stands.
        const bool same =
            fields &&
            std::ranges::any_of(chosen, [](const OVImportFieldMapEntry& e) { return !(e.fieldKey == KUnknown); }) &&
            std::ranges::all_of(chosen, [&](const OVImportFieldMapEntry& e) {
                return e.fieldKey == KUnknown || fields->MemberExists(e.fieldKey);
            });
        if (same) mOptions.GetFieldMap() = chosen;
    }
    DBError result;
    try {
        result = ImportRecords();
    } catch (const std::bad_alloc&) {
        result = DBError(DBError::kOutOfMemory);
    } catch (const std::length_error&) {
        result = DBError(DBError::kOutOfMemory);
    }
    mTranslator->CloseTranslator();
    // OutOfMemory has logged its own line in most such cases; this one is for a failure that left
    // the log empty.
    if (result.GetError() == DBError::kOutOfMemory && mLog.empty())
        LogLine("Not enough memory to go on: the import stopped");
    if (mSkipped > 0 || mCancelled || mValuesCut > 0 || mColumnsNotImported > 0 ||
        result.GetError() == DBError::kOutOfMemory)
        (void)WriteLog();
    ShowImportSummary(mLogPath.GetName(), mRead, mImported, mSkipped);
    return result;
}

// Pairs columns with fields before the user sees the map: by name when the source has names, else
// by position. Without names, a layout showing A, a related field and B, in a table that also
// holds C, gives the order A, nothing, B, C for columns one to four.
DBError OVImportManager::GenerateDefaultMapping() {
    if (!mTranslator) return DBError(DBError::kInvalidRequest);
    const KTSerialKey<9> alias = mOptions.GetTableAliasKey();
    if (alias == OVImportOptions::KNewTable) {
        // A table not yet made has no fields to pair, so the map gets one empty entry for each
        // column.
        mOptions.GetFieldMap().clear();
        mOptions.SetColumnCount(mTranslator->GetColumnCount());
        return DBError();
    }
    DBFieldCatalog* fields = mOptions.GetFieldCatalog();
    if (!fields) return DBError(DBError::kDataMissing);
    // The fields must be in the map before ReorderByNameMatching runs, as it moves entries that
    // are there already.
    mOptions.SetTable(alias, true);
    mOptions.SetColumnCount(mTranslator->GetColumnCount());
    if (!mTranslator->FirstRowIsData()) return ReorderByNameMatching();
    // The fields in the order the window's layout shows them, when it shows
    // this table occurrence (the order an export of that layout writes), then
    // the others in the order they were made. A related field's column (an
    // export writes the first related record's value) takes nothing here,
    // so that the columns after it still meet their own fields.
    std::vector<KTSerialKey<9>> order; // KUnknown: a related field's column
    std::vector<DBFieldSpec> related;
    if (const OVLayout* layout = mWindow.GetLayout(); layout && layout->GetTableAliasKey() == alias) {
        for (const auto& object : layout->GetObjectStore()) {
            if (object->GetType() != LayoutObject::kFieldObject) continue;
            const DBFieldSpec& fieldSpec = object->GetFieldSpec();
            if (!(fieldSpec.GetTableAliasKey() == alias)) {
                // Compared by occurrence and field alone, so a related field placed on the layout
                // more than once takes a single column.
                const DBFieldSpec plain(fieldSpec.GetTableAliasKey(), fieldSpec.GetFieldKey());
                if (std::ranges::find(related, plain) != related.end()) continue;
                related.push_back(plain);
                order.push_back(KTSerialKey<9>(KUnknown));
            } else if (std::ranges::find(order, fieldSpec.GetFieldKey()) == order.end()) {
                order.push_back(fieldSpec.GetFieldKey());
            }
        }
    }
    // Fields the layout does not show follow at the end, where columns beyond the layout's own
    // will meet them.
    for (const KTSerialKey<9>& key : fields->GetOrder(KList))
        if (std::ranges::find(order, key) == order.end()) order.push_back(key);
    std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    map.clear();
    for (const KTSerialKey<9>& key : order)
        map.push_back(key == KUnknown ? OVImportFieldMapEntry{key, OVImportFieldMapEntry::kDoNotImport, true}
                                      : OVImportFieldMapEntry{key, mOptions.GetDefaultMapping(key),
                                                              mOptions.FieldCannotTakeData(key)});
    mOptions.SetColumnCount(mTranslator->GetColumnCount());
    return DBError();
}

DBError OVImportManager::RunMappingDialog() {
    // No error means that the map stands as GenerateDefaultMapping left it; an error returned from
    // here would end the import before anything is written.
    return DBError();
}

std::unique_ptr<OVImportTranslatorService> OVImportManager::CreateTranslatorService() {
    return std::make_unique<OVImportTranslatorService>();
}

DBError OVImportManager::ChooseSourceFile(UniversalPath&, QuadChar&, bool& chosen, bool*) {
    chosen = false;
    // With no path from SetupImport and nobody to choose one, OpenSource ends with this cancel.
    return DBError(DBError::kUserCancel);
}

DBError OVImportManager::PerformAutoImport() {
    return DBError(DBError::kInvalidRequest);
}

// Needs an open translator, whose range the progress takes on. ImportRecords also accepts a null
// task and then runs without progress or a way to stop.
std::unique_ptr<Task> OVImportManager::CreateImportTask() {
    auto task = std::make_unique<Task>(mTranslator->GetProgressType() == 0 ? 2300 : 2301);
    task->SetRange(mTranslator->GetProgressStart(), mTranslator->GetProgressEnd());
    return task;
}

std::unique_ptr<Task> OVImportManager::CreatePreImportTask() {
    return std::make_unique<Task>(2301);
}

void OVImportManager::ShowImportSummary(const unistring&, int64_t, int64_t, int64_t) {}

// Closes the account of a record that memory ran out on. The row is emptied before the log line is
// built, because building the line needs memory itself; the line number is saved first.
DBError OVImportManager::OutOfMemory(DelimitedRow& row) {
    const int64_t line = row.line;
    row = DelimitedRow(); // gives back what the record held
    // The record was read but went nowhere.
    if (mRead > mImported + mSkipped) ++mSkipped;
    LogLine((line > 0 ? "Line " + std::to_string(line) : "After " + std::to_string(mRead) + " records") +
            ": not enough memory to read or store the record; the import stopped there");
    return DBError(DBError::kOutOfMemory);
}

void OVImportManager::LogLine(const std::string& line) {
    mLog.push_back(line);
}

// Adds this import's lines and its totals to Import.log in the target file's own folder.
// DoImportOperation ignores a failure here, so an unwritable log does not change the import's
// result.
DBError OVImportManager::WriteLog() {
    mLogPath = GetTargetFile().GetPath().GetParent().Append(u"Import.log");
    std::string text = "Import of \"" + mSourcePath.GetName().ToUTF8() + "\" into \"" +
                       GetTargetFile().GetPath().GetName().ToUTF8() + "\"\n";
    for (const std::string& line : mLog)
        text += line + "\n";
    text += std::to_string(mRead) + " records read, " + std::to_string(mImported) + " imported, " +
            std::to_string(mSkipped) + " skipped" + (mCancelled ? "; the import was stopped" : "") + "\n";
    // Added to what the log holds: a copy of the table made for this import
    // wrote its lines there first, and earlier imports' lines stay readable.
    File file;
    Error error = file.Open(mLogPath, File::kReadWrite);
    // The first open expects the file to exist; only when it is not found is it opened in the mode
    // meant to make it.
    if (error.GetError() == File::kFileNotFound) error = file.Open(mLogPath, File::kWrite);
    // Writing starts at the old end, which leaves the earlier lines untouched.
    if (!error.IsError()) error = file.Seek(file.GetSize());
    if (error.IsError()) return DBError(DBError::kFileIOError);
    if (file.Write(text.data(), text.size()).IsError()) return DBError(DBError::kFileIOError);
    return DBError();
}

// Reads the source from its start and writes the records in batches, one transaction a batch. A
// record that does not read or is refused is logged and skipped, and the import goes on; a stop, a
// read error or lack of memory ends the loop, and what the open batch holds is still committed.
// The counters satisfy one rule after each finished record: what was read is either imported or
// skipped.
DBError OVImportManager::ImportRecords() {
    OVFileUser& file = GetTargetFile();
    DBFile* storage = file.GetMainFile();
    if (!storage) return DBError(DBError::kInvalidRequest);
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    const KTSerialKey<9> alias = mOptions.GetTableAliasKey();
    const KTSerialKey<9> tableKey = file.GetTableAliasCatalog().GetBaseTableKey(alias);
    DBFieldCatalog* fields = file.GetFieldCatalog(tableKey);
    if (!fields) return DBError(DBError::kDataMissing);
    // A column paired with a field, with what is needed of the field looked up once instead of for
    // each record. "column" indexes the row's values.
    struct Target {
        size_t column;
        KTSerialKey<9> field;
        int32_t dataType;
        int32_t repetitions;
        unistring name;
    };
    std::vector<Target> targets;
    std::vector<Target> matches;
    const std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    const int32_t action = mOptions.GetAction();
    for (size_t column = 0; column < map.size(); ++column) {
        const OVImportFieldMapEntry& entry = map[column];
        // Padding entries and fields that no longer exist are passed over.
        if (entry.fieldKey == KUnknown || !fields->MemberExists(entry.fieldKey)) continue;
        const DBField field(*fields, entry.fieldKey);
        const Target target{column, entry.fieldKey, field.GetDataType(), std::max(field.GetMaxRepetitions(), 1),
                            fields->GetMemberName(entry.fieldKey)};
        // The field is tested again, whatever the map says, since an entry may be set to import
        // although its field takes no data. Match entries count just for an update by matching.
        if (entry.kind == OVImportFieldMapEntry::kImport && !mOptions.FieldCannotTakeData(entry.fieldKey))
            targets.push_back(target);
        else if (entry.kind == OVImportFieldMapEntry::kMatch && action == OVImportOptions::kUpdateMatching)
            matches.push_back(target);
    }
    // Without a match field every key would be the same empty text, so this ends before anything
    // is read.
    if (action == OVImportOptions::kUpdateMatching && matches.empty()) return DBError(2020);
    // Columns paired with a field that takes no value from a source: the log
    // says why their values stayed out, once a column that held any.
    struct Refused {
        size_t column;
        std::string line;
        bool held{false};
    };
    std::vector<Refused> refused;
    for (size_t column = 0; column < map.size(); ++column) {
        const OVImportFieldMapEntry& entry = map[column];
        if (entry.fieldKey == KUnknown || !fields->MemberExists(entry.fieldKey) ||
            !mOptions.FieldCannotTakeData(entry.fieldKey))
            continue;
        const DBField field(*fields, entry.fieldKey);
        // The same tests as in FieldCannotTakeData, in the same order; what gets past the first
        // two can only be a container.
        const std::string why = field.GetFieldType() != DBField::kFieldTypeData ? "its values are computed"
                                : field.IsGlobalData() ? "a global field holds one value for all records"
                                                       : "a container field takes no value from a text file";
        refused.push_back({column, "Column " + std::to_string(column + 1) + " was not imported into " +
                                       fields->GetMemberName(entry.fieldKey).ToUTF8() + ": " + why});
    }
    // The records an update replaces: the found set when the window shows
    // the target, else every record of the table.
    std::vector<KTSerialKey<9>> existing;
    if (action != OVImportOptions::kAddRecords) {
        // Holds the found records for as long as "rows" points at them.
        RefCountedObjPtr<DBRowSet> all;
        const DBRowSet* rows = mWindow.GetRowSet();
        if (!rows || !(rows->GetTableAliasKey() == alias)) {
            if (DBError error = file.FindAll(alias, all); error.IsError()) return error;
            rows = all.get();
        }
        for (uint64_t offset = 1; rows && offset <= rows->GetRowCount(); ++offset)
            existing.push_back(rows->GetRowKey(offset));
    }
    // Matching compares the values' texts, each match field's in map order.
    auto matchText = [&](const std::vector<unistring>& values) {
        unistring joined;
        for (const unistring& value : values)
            joined += FoldCase(value) + u'\u001F';
        return joined;
    };
    // Several records may share the same values, and a source record then updates all of them. The
    // index is built once, ahead of the loop, so records added by this import are not matched by
    // later source records.
    std::multimap<unistring, KTSerialKey<9>> byMatch;
    for (const KTSerialKey<9>& key : action == OVImportOptions::kUpdateMatching ? existing : std::vector<KTSerialKey<9>>{}) {
        DBRecord record(file, tableKey, key);
        std::vector<unistring> values;
        for (const Target& match : matches) {
            DBData data;
            (void)record.GetFieldData(match.field, data);
            values.push_back(data.GetAsText());
        }
        byMatch.emplace(matchText(values), key);
    }
    size_t nextExisting = 0;
    DBValidation validation(file, tableKey, DBValidation::kOutsideEntry);
    // The source may have been read before the import, so the pass starts again at the first
    // record. It precedes the task, which takes its range from the translator.
    if (DBError error = mTranslator->RestartFile(true); error.IsError()) return error;
    std::unique_ptr<Task> task = CreateImportTask();
    // "made" holds new records that are committed, "batch" those of the open transaction. Keeping
    // them apart means that a batch that failed does not reach the found set.
    std::vector<KTSerialKey<9>> made;
    std::vector<KTSerialKey<9>> batch;
    int64_t batchRecords = 0; // source records in the batch, added or updated
    DBError result;
    auto transaction = std::make_unique<KTTransaction>(*storage);
    if (transaction->GetError().IsError()) return transaction->GetError();
    // Commits the open transaction and settles the counters with it. If 300 records count as
    // imported and a batch of 100 fails, 200 stay imported and 100 move to skipped.
    auto commitBatch = [&]() -> DBError {
        DBError error = transaction->Commit();
        // Dropped whether or not the commit worked, so the code after the loop does not commit it
        // a second time.
        transaction.reset();
        if (error.IsError()) {
            // The batch went back: its records were not imported.
            mImported -= batchRecords;
            mSkipped += batchRecords;
            batch.clear();
            batchRecords = 0;
            return error;
        }
        made.insert(made.end(), batch.begin(), batch.end());
        batch.clear();
        batchRecords = 0;
        return DBError();
    };
    DelimitedRow row;
    for (;;) {
        if (task) {
            task->SetCurrent(mTranslator->GetProgressCurrent());
            if (!task->Continue()) {
                mCancelled = true;
                LogLine("Stopped by the user after " + std::to_string(mRead) + " records");
                // Leaves the loop with the transaction open; the commit after the loop keeps the
                // records stored before the stop.
                break;
            }
        }
        // Memory running out while a record is read or stored ends the
        // import as a stop would: that record is not written (its own
        // transaction went back as the error left it), those before it stay.
        std::vector<KTSerialKey<9>> written;
        try {
            const OVImportTranslator::Next next = mTranslator->GetNextRecord(row);
            if (next == OVImportTranslator::Next::kEnd) {
                // The end of the source and a failed read both arrive as kEnd; the translator's
                // last error is empty in the first case.
                result = mTranslator->GetLastError();
                break;
            }
            ++mRead;
            if (next == OVImportTranslator::Next::kBadRecord) {
                ++mSkipped;
                LogLine("Line " + std::to_string(row.line) + ": " + FaultText(mTranslator->GetLastFault()));
                continue;
            }
            // One value that is not empty is enough, so a column is not looked at again after
            // that.
            for (Refused& column : refused)
                if (!column.held && column.column < row.values.size())
                    column.held = std::ranges::any_of(row.values[column.column],
                                                      [](const unistring& value) { return !value.empty(); });
            for (const DelimitedRow::CutValue& cut : row.cut) {
                const auto target = std::ranges::find(targets, cut.column, &Target::column);
                // A cut value is reported only if it would be stored: its column must feed a
                // field, and its repetition must be one the field has.
                if (target == targets.end() || cut.repetition >= size_t(target->repetitions)) continue;
                ++mValuesCut;
                LogLine("Line " + std::to_string(row.line) + ": the value for " + target->name.ToUTF8() +
                        " is cut to its first " + std::to_string(DBData::kMaxTextLength) + " of " +
                        std::to_string(cut.length) + " characters");
            }
            // The records this one goes into: a new one, the next of the found
            // set, or every record whose match fields hold its values.
            std::vector<KTSerialKey<9>> into;
            if (action == OVImportOptions::kUpdateExisting) {
                // The first source record goes into the first existing record, the second into the
                // second, and so on. When they run out, either the rest are added as new records
                // or the import ends here.
                if (nextExisting < existing.size())
                    into.push_back(existing[nextExisting++]);
                else if (!mOptions.HasFlag(OVImportOptions::kAddRemaining))
                    break;
                else
                    into.push_back(KTSerialKey<9>(KUnknown));
            } else if (action == OVImportOptions::kUpdateMatching) {
                std::vector<unistring> values;
                for (const Target& match : matches)
                    values.push_back(match.column < row.values.size() && !row.values[match.column].empty()
                                         ? row.values[match.column].front()
                                         : unistring());
                const auto [first, last] = byMatch.equal_range(matchText(values));
                for (auto it = first; it != last; ++it)
                    into.push_back(it->second);
                if (into.empty() && mOptions.HasFlag(OVImportOptions::kAddRemaining))
                    into.push_back(KTSerialKey<9>(KUnknown));
                if (into.empty()) {
                    ++mSkipped;
                    LogLine("Line " + std::to_string(row.line) + ": no record matches it");
                    continue;
                }
            } else {
                // An unknown key asks for a new record; "adding" below is read off it.
                into.push_back(KTSerialKey<9>(KUnknown));
            }
            DBError error;
            std::string problem;
            for (const KTSerialKey<9>& recordKey : into) {
                DBRecord record(file, tableKey, recordKey);
                record.SetAutoEnter(mOptions.HasFlag(OVImportOptions::kAutoEnter));
                const bool adding = recordKey == KUnknown;
                for (const Target& target : targets) {
                    // A row that ends before this column says nothing about the field, so the
                    // field is left alone, in an update too.
                    if (target.column >= row.values.size()) continue;
                    std::vector<unistring>& repetitions = row.values[target.column];
                    // An update empties what the source leaves empty.
                    const size_t count = std::min(adding ? repetitions.size() : size_t(target.repetitions),
                                                  size_t(target.repetitions));
                    const auto given = std::ranges::find(row.data, target.column,
                                                         &std::pair<size_t, DBData>::first);
                    if (given != row.data.end()) {
                        // A value that is no text goes in as it stands.
                        if (!given->second.IsEmpty()) error = record.SetFieldData(target.field, given->second, 1);
                        if (error.IsError()) problem = target.name.ToUTF8() + " does not take the file's contents";
                        if (error.IsError()) break;
                        continue;
                    }
                    for (size_t r = 0; r < count && !error.IsError(); ++r) {
                        static const unistring kEmpty;
                        const unistring& text = r < repetitions.size() ? repetitions[r] : kEmpty;
                        // A new record's field is left untouched rather than set to an empty
                        // value.
                        if (text.empty() && adding) continue;
                        DBData value;
                        // Empty text is not converted, so an empty cell does not fail in a number
                        // or date field.
                        if (!text.empty()) error = value.SetAsText(text, target.dataType);
                        if (error.IsError()) {
                            problem = target.name.ToUTF8() + " does not take \"" + Excerpt(text) + "\"";
                            break;
                        }
                        // A value going into one record alone is let go once
                        // taken: a long one is held as few times as can be.
                        if (into.size() == 1) unistring().swap(repetitions[r]);
                        error = record.SetFieldData(target.field, std::move(value), uint16_t(r + 1));
                        if (error.IsError())
                            problem = target.name.ToUTF8() + " does not take \"" + Excerpt(value.GetAsText()) + "\"";
                    }
                    // The first value refused ends the work on this record, and "problem" keeps
                    // the reason for the log.
                    if (error.IsError()) break;
                }
                // Checked after all values are in and before the commit, so rules see the finished
                // record and a failing one is not saved.
                if (!error.IsError()) {
                    // The fields whose rules hold always take only what meets them.
                    if (const DBValidation::Failure failure = validation.Check(record)) {
                        error = failure.error;
                        const ErrorString* why = ErrorString::Retrieve(failure.error);
                        problem = "the value for " + failure.fieldName.ToUTF8() + " fails its validation" +
                                  (why ? ": " + why->GetText().ToUTF8() : std::string());
                        break;
                    }
                    error = record.Commit();
                    // Told to the validation only after the record was saved, so a refused record
                    // leaves no trace there.
                    if (!error.IsError()) validation.NoteWritten(record.GetKey());
                    if (error.IsError())
                        problem =
                            "the record could not be saved (error " + std::to_string(error.GetError()) + ")";
                }
                if (error.IsError()) break;
                // Updated records stay out of the list, which serves to add new ones to the found
                // set.
                if (adding) written.push_back(record.GetKey());
            }
            if (error.IsError()) {
                ++mSkipped;
                LogLine("Line " + std::to_string(row.line) + ": " + problem);
                // One refused record costs one skip; the transaction stays open for those after
                // it.
                continue;
            }
        } catch (const std::bad_alloc&) {
            result = OutOfMemory(row);
            break;
        } catch (const std::length_error&) {
            result = OutOfMemory(row);
            break;
        }
        // Counts source records, so one that updated three records in the table still adds 1.
        ++mImported;
        ++batchRecords;
        batch.insert(batch.end(), written.begin(), written.end());
        // Committing in portions bounds what a failed commit can cost: no more than kBatchSize
        // source records go back.
        if (batchRecords >= kBatchSize) {
            if (DBError e = commitBatch(); e.IsError()) {
                result = e;
                break;
            }
            transaction = std::make_unique<KTTransaction>(*storage);
            if (transaction->GetError().IsError()) {
                result = transaction->GetError();
                // A transaction that did not start must not be committed below, so it is dropped.
                transaction.reset();
                break;
            }
        }
    }
    // Commits the last, partly filled batch. It runs after a stop, a read error or lack of memory
    // as well; an error found earlier is kept in preference to one from this commit.
    if (transaction) {
        if (DBError e = commitBatch(); e.IsError() && !result.IsError()) result = e;
    }
    task.reset();
    for (const Refused& column : refused) {
        if (!column.held) continue;
        ++mColumnsNotImported;
        LogLine(column.line);
    }
    // New records show up in the window only if it displays the table they went into.
    if (!made.empty() && mWindow.GetRowSet() && mWindow.GetRowSet()->GetTableAliasKey() == alias)
        (void)mWindow.AddRowsToFoundSet(made);
    // A cancel is reported when nothing worse happened; the records already committed remain.
    if (!result.IsError() && mCancelled) result = DBError(DBError::kUserCancel);
    return result;
}

// ---------------------------------------------------------------------------
// Tables and fields made from the source.

unistring OVImportManager::DefaultColumnName(int32_t column) {
    unistring text = DBResource::GetResourceString(329, 1288);
    if (text.empty()) text = u"Field";
    // Columns count from 0 and names from 1, so the first column becomes "Field1" when no resource
    // text is found.
    return text + unistring::FromUTF8(std::to_string(column + 1));
}

// Turns any text into something a field or table can be called, harder with each attempt: 0
// replaces the characters a calculation would misread, 1 also turns blanks into "_" and puts one
// in front, 2 and above give up on the text and return "_". "Price (EUR)" becomes "Price _EUR_" at
// attempt 0.
unistring OVImportManager::MakeValidFieldName(const unistring& name, DBTableAliasCatalog* catalog,
                                              int32_t attempt) {
    if (attempt >= 2) return u"_";
    // Only a name's start can become a name: a value of any length is not
    // cleaned whole (the cleaning below takes time by its length).
    unistring made = name.substr(0, 4 * DBCatalog::kMaxNameLength);
    if (attempt == 0) {
        for (char16_t& c : made)
            if (!IsIdentifierChar(c)) c = u'_';
        // One colon of a pair is removed and the search starts over, so ":::" shrinks to a single
        // ":".
        for (size_t at = made.find(u"::"); at != unistring::npos; at = made.find(u"::"))
            made.erase(at, 1);
        for (char16_t& c : made)
            if (c == u'\r' || c == u'\n') c = u' ';
        StripOuterSpaces(made);
        CutTo(made, DBCatalog::kMaxNameLength);
        // Without a catalog the cleaned name is returned unchecked. With one, a name that is still
        // not valid goes on to the stricter form below, which would make "a b" into "_a_b".
        if (!catalog || DBCalcScan::ValidFieldName(made)) return made;
    }
    for (char16_t& c : made)
        if (c == u' ') c = u'_';
    made.insert(made.begin(), u'_');
    // The character put in front may have made the name one too long.
    CutTo(made, DBCatalog::kMaxNameLength);
    return made;
}

// Names the new table after the source, or after a stock word when the source has no name. With
// "unique" set, the result differs from the names of tables and of occurrences; an empty result
// means that no such name was found.
unistring OVImportManager::MakeNewTableName(const KTAbstractKey& tableKey, const KTAbstractKey& tableAliasKey,
                                            bool unique) {
    OVFileUser& file = GetTargetFile();
    unistring name = mTranslator ? mTranslator->GetDataSourceBaseName() : unistring();
    if (name.empty()) name = DBResource::GetResourceString(329, 1295);
    if (name.empty()) name = u"Imported";
    name = MakeValidFieldName(name, &file.GetTableAliasCatalog(), 0);
    if (!unique) return name;
    // Unique among tables and occurrences both: the occurrence takes the name too.
    class TableNamer : public DBUniqueName {
    public:
        // The keys and catalogs are kept by reference, so a namer must not outlive the call it is
        // made in.
        TableNamer(const DBTableCatalog& tables, const KTAbstractKey& tableKey, const DBTableAliasCatalog& aliases,
                   const KTAbstractKey& aliasKey)
            : DBUniqueName(DBCatalog::kMaxNameLength), mTables(tables), mAliases(aliases), mTableKey(tableKey),
              mAliasKey(aliasKey) {}
        bool IsUniqueName(const unistring& candidate) const override {
            return !mTables.CheckName(candidate, mTableKey).IsError() &&
                   !mAliases.CheckName(candidate, mAliasKey).IsError();
        }

    private:
        const DBTableCatalog& mTables;
        const DBTableAliasCatalog& mAliases;
        const KTAbstractKey& mTableKey;
        const KTAbstractKey& mAliasKey;
    };
    TableNamer namer(file.GetTableCatalog(), tableKey, file.GetTableAliasCatalog(), tableAliasKey);
    return namer.MakeName(name, false) ? name : unistring();
}

unistring OVImportManager::MakeUniqueTableOccurrenceName(const unistring& name, const KTAbstractKey& tableAliasKey) {
    return GetTargetFile().GetTableAliasCatalog().MakeUniqueName(name, tableAliasKey);
}

// Makes the table, its fields and its occurrence inside one schema change: either all three are
// committed or, on any failure in between, the change is aborted.
DBError OVImportManager::CreateNewTargetTable(KTSerialKey<9>& tableAliasKey) {
    OVFileUser& file = GetTargetFile();
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    DBFile* storage = file.GetMainFile();
    if (!storage) return DBError(DBError::kInvalidRequest);
    DBSchema schema(*storage);
    if (DBError error = schema.Begin(); error.IsError()) return error;
    tableAliasKey = BuildTableFromSource(true);
    if (tableAliasKey == KUnknown) {
        (void)schema.Abort();
        return DBError(106);
    }
    return schema.Commit();
}

// Must run inside a schema change that the caller has begun. Its early returns leave behind what
// was already made and rely on the caller's Abort to remove it. Fields come before the occurrence,
// and the occurrence needs the table's key.
KTSerialKey<9> OVImportManager::BuildTableFromSource(bool log) {
    OVFileUser& file = GetTargetFile();
    const unistring name = MakeNewTableName(KUnknown, KUnknown, true);
    if (name.empty()) {
        if (log) LogLine("No name could be made for the new table");
        return KTSerialKey<9>(KUnknown);
    }
    KTSerialKey<9> tableKey;
    if (DBError error = file.GetTableCatalog().CreateTable(name, tableKey); error.IsError()) {
        if (log) LogLine("The table \"" + name.ToUTF8() + "\" could not be made (error " + std::to_string(error.GetError()) + ")");
        return KTSerialKey<9>(KUnknown);
    }
    DBFieldCatalog* fields = file.GetFieldCatalog(tableKey);
    if (!fields || CreateFieldsFromColumns(*fields).IsError()) return KTSerialKey<9>(KUnknown);
    KTSerialKey<9> aliasKey;
    if (file.GetTableAliasCatalog().CreateTableAlias(MakeUniqueTableOccurrenceName(name, KUnknown), tableKey, aliasKey)
            .IsError())
        return KTSerialKey<9>(KUnknown);
    return aliasKey;
}

// Makes one field for each column, in column order, so that the order of creation pairs columns
// and fields by position afterwards.
DBError OVImportManager::CreateFieldsFromColumns(DBFieldCatalog& fields) {
    std::unique_ptr<Task> task = CreatePreImportTask();
    DBTableAliasCatalog* catalog = &GetTargetFile().GetTableAliasCatalog();
    const std::vector<unistring>& names = mTranslator->GetHeaderNames();
    const bool named = !mTranslator->FirstRowIsData();
    // A field takes as many repetitions as its column's values have anywhere in the source.
    if (DBError error = mTranslator->LearnRepetitions(); error.IsError()) {
        LogLine("The source could not be read to the end (error " + std::to_string(error.GetError()) + ")");
        return error;
    }
    DBError result;
    for (int32_t column = 0; column < mTranslator->GetColumnCount(); ++column) {
        if (task && !task->Continue()) return DBError(DBError::kUserCancel);
        unistring name = named && size_t(column) < names.size() ? names[size_t(column)] : unistring();
        // A column without a name, or a source without names, gets a numbered one.
        name = name.empty() ? DefaultColumnName(column) : MakeValidFieldName(name, catalog, 0);
        KTSerialKey<9> key;
        DBError error = fields.CreateField(name, mTranslator->GetColumnDataType(column), key);
        // A name another field has gets one more "_" in front each time, 99
        // times at most; a name the catalog refuses is cleaned harder.
        for (int32_t attempt = 1; error.IsError() && attempt < 1000; ++attempt) {
            if (error.GetError() == DBError::kNameInUse)
                name = attempt < 100 ? u"_" + name : DefaultColumnName(column);
            else if (error.GetError() == DBError::kInvalidRequest)
                name = MakeValidFieldName(name, catalog, attempt);
            else
                name = DefaultColumnName(column);
            // The end is cut, not the "_" just added, so a name at full length still changes from
            // one attempt to the next.
            CutTo(name, DBCatalog::kMaxNameLength);
            if (task && !task->Continue()) return DBError(DBError::kUserCancel);
            error = fields.CreateField(name, mTranslator->GetColumnDataType(column), key);
        }
        // Set only after the field exists; a failure here is logged and returned like a failure to
        // make the field.
        if (const int32_t repetitions = mTranslator->GetRepetitionCount(column); !error.IsError() && repetitions > 1)
            error = DBField(fields, key).SetMaxRepetitions(repetitions);
        if (error.IsError()) {
            LogLine("The field \"" + name.ToUTF8() + "\" could not be made (error " + std::to_string(error.GetError()) + ")");
            return error;
        }
    }
    return result;
}

} // namespace Quarn
