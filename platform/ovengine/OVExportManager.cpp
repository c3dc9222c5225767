/*
 * Exports a window's found records to delimited text, a workbook, XML or a new database file.
 * PerformExport asks for the target and the field order, then hands over to one writer per format.
 * Each writer first turns the chosen fields into columns, then walks the row set with one cursor,
 * counting rows from 1, and reads values through ReadExportValue or, in delimited text, straight
 * from the stored row. The source is read within one transaction in the text, workbook and XML
 * writers. mOptions, mInfo and mOutputPath carry the choices to the writers, and mExported counts
 * the records written.
 */
#include "ovengine/OVExportManager.h"

#include "basekit/File.h"
#include "basekit/Task.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/DelimitedText.h"
#include "ovengine/ExcelWriter2007.h"
#include "ovengine/FileReplacement.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/OVXMLRecords.h"
#include "ovengine/OVXMLSource.h"

#include <fstream>

#include <algorithm>
#include <map>
#include <optional>

namespace Quarn {

namespace {

/// The related set of each occurrence read through, shared by that
/// occurrence's columns: a record's related records are found once for all
/// of them, not once a column.
class RelatedSets {
public:
    // The entry starts out null and is filled by the first read through it. Columns keep its
    // address, which stays valid as other occurrences are added, because a map does not move its
    // entries.
    std::unique_ptr<DBRelatedSet>& For(const DBFieldSpec& field) { return mSets[field.GetTableAliasKey().GetValue()]; }

private:
    std::map<uint64_t, std::unique_ptr<DBRelatedSet>> mSets;
};

} // namespace

// Gives the fields in the order the layout's object store holds them; a window without a layout
// gives none.
std::vector<DBFieldSpec> OVExportManager::LayoutFields(const OVWindowModel& window) {
    std::vector<DBFieldSpec> fields;
    const OVLayout* layout = window.GetLayout();
    if (!layout) return fields;
    // Each field once, whatever occurrence it is read through: a related
    // field (a portal's) gives the first related record's value.
    for (const auto& object : layout->GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject) continue;
        const DBFieldSpec& fieldSpec = object->GetFieldSpec();
        // Built from occurrence and field key alone, so objects that show different repetitions of
        // a field give one entry; the writers add the repetitions themselves.
        const DBFieldSpec plain(fieldSpec.GetTableAliasKey(), fieldSpec.GetFieldKey());
        if (std::ranges::find(fields, plain) == fields.end()) fields.push_back(plain);
    }
    return fields;
}

// Replaces the whole list with ungrouped fields: the empty second member leaves out a summary by
// group.
void OVExportOptions::SetPlainFields(const std::vector<DBFieldSpec>& fields) {
    mFields.clear();
    for (const DBFieldSpec& field : fields)
        mFields.push_back({field, {}});
}

// Entries that are switched off stay in the list but do not count.
bool OVExportOptions::GroupByFieldSpecExists(const DBFieldSpec& field) const {
    return std::ranges::any_of(mGroupBy, [&](const ExportGroupBy& entry) { return entry.used && entry.field == field; });
}

// Gives the character set name that WriteDelimited passes to its text writer; a code not listed
// here falls back to UTF-8.
const char* OVExportOptions::ConverterName(uint8_t code) {
    switch (code) {
    case kWindowsANSI: return "windows-1252";
    case kDOS: return "ibm-437";
    case kMacintosh: return "macintosh";
    case kUnicode: return "UTF-16LE";
    case kLatin1: return "ISO-8859-1";
    case kShiftJIS: return "Shift_JIS";
    case kChineseSimplified: return "GB2312";
    case kChineseTraditional: return "Big5";
    case kKorean: return "EUC-KR";
    default: return "UTF-8";
    }
}

// Compares a record with the one just before it, so it finds groups only if the rows are sorted by
// the field. Values A, A, B start groups at offsets 1 and 3, but A, B, A starts three groups.
bool OVExportManager::StartsGroup(OVFileUser& file, const DBFieldSpec& groupBy, DBRowSet* rows, uint64_t offset) {
    if (offset <= 1) return true;
    DBData here, before;
    const bool a = !file.GetFieldData(groupBy, DBCursor(rows, offset), here).IsError();
    const bool b = !file.GetFieldData(groupBy, DBCursor(rows, offset - 1), before).IsError();
    // A readable value next to an unreadable one also starts a group; otherwise the values are
    // compared as text.
    return a != b || here.GetAsText() != before.GetAsText();
}

OVExportExcel::OVExportExcel(OVWindowModel&, const UniversalPath&, std::unique_ptr<ExcelWriter2007> writer)
    : mWriter(std::move(writer)) {}

OVExportExcel::~OVExportExcel() = default;

// Takes the options as they stand; false would make WriteWorkbook return kUserCancel before it
// writes.
bool OVExportExcel::AskExportOptions(ExcelOptions&, bool) {
    return true;
}

// WriteDatabase calls this once the new file has its table and fields but no records yet; false
// there closes the file and ends the export with kInvalidRequest.
bool OVExportManager::ExportHeader(OVFileUser*, DataExportInfo&, OVExportOptions&, Task*) {
    return true;
}

bool OVExportXML::AskExportOptions(OVXMLExportProfile&, OVFileUser&) {
    return true;
}

// Only XML and workbook exports have a translator; other types give null, which the callers catch
// with their dynamic_cast. The workbook writer is given mOutputPath here, so the path must be
// settled before this call.
std::unique_ptr<OVExportTranslator> OVExportManager::CreateExportTranslator(QuadChar type, OVWindowModel& window) {
    if (type == OVTranslationData::FTXMLExport) return std::make_unique<OVExportXML>(mXMLProfile);
    if (type != OVTranslationData::FTExcel2007Export) return nullptr;
    return std::make_unique<OVExportExcel>(window, mOutputPath,
                                           std::make_unique<ExcelWriter2007>(window, mOutputPath, nullptr));
}

// PerformExport ignores this result, since the export itself is done by then.
DBError OVExportManager::OpenExportedDatabase(const UniversalPath&) {
    return DBError(DBError::kInvalidRequest);
}

// The answer no makes PerformExport return kUserCancel before a format is looked at.
bool OVExportManager::AskExportFile(UniversalPath&, DataExportInfo&, int32_t, bool) {
    return false;
}

// On no, PerformExport returns kUserCancel and the file's remembered order stays as it was.
bool OVExportManager::AskExportOrder(OVWindowModel&, OVExportOptions&, QuadChar, bool, const OVLayout*, bool) {
    return false;
}

// The writers report a position from `first` to `second`, here from 0 to the record count. They
// test the task for null before each use, so an export can also run without one.
std::unique_ptr<Task> OVExportManager::CreateExportTask(int32_t taskId, uint32_t, int64_t first, int64_t second) {
    auto task = std::make_unique<Task>(taskId);
    task->SetRange(first, second);
    return task;
}

DBError OVExportManager::OpenExportedFile(const UniversalPath&) {
    return DBError(DBError::kInvalidRequest);
}

DBError OVExportManager::MailExportedFile(const UniversalPath&) {
    return DBError(DBError::kInvalidRequest);
}

// Called only when characters were substituted; false makes WriteDelimited return before its
// commit.
bool OVExportManager::ConfirmLostCharacters(int64_t) {
    return true;
}

// A field of the row set's own occurrence is read straight from the cursor; any other goes through
// the first related record. `related` is kept by the caller from record to record and handed to
// Setup each time with the current cursor, so it must be used for one occurrence only.
DBError OVExportManager::ReadExportValue(OVFileUser& file, const DBFieldSpec& fieldSpec, const DBCursor& cursor,
                                         DBData& value, std::unique_ptr<DBRelatedSet>& related) {
    const DBRowSet* rows = cursor.GetRowSet();
    if (!rows || fieldSpec.GetTableAliasKey() == rows->GetTableAliasKey())
        return file.GetFieldData(fieldSpec, cursor, value);
    value.Clear();
    // A related field shows, as in a portal's first row, the first related record's value.
    if (DBError error = DBRelatedSet::Setup(file, cursor, fieldSpec.GetTableAliasKey(), related); error.IsError())
        return error;
    // No related record is not an error: the value has been cleared and is exported empty.
    if (!related || related->GetRecordCount() == 0) return DBError();
    const RefCountedObjPtr<DBCursor> first = related->MakeCursor(1);
    return first ? file.GetFieldData(fieldSpec, *first, value) : DBError();
}

unistring OVExportManager::ExportText(const DBData& value) {
    if (value.GetDataType() != DBData::kTypeContainer) return value.GetAsText();
    // A file's name is kept as "<word>:<name>".
    const unistring name = DBBinaryData::FromValue(value).GetFileName();
    // Only the first colon cuts: "image:a:b.jpg" gives "a:b.jpg". A name without a colon is taken
    // whole.
    const size_t colon = name.find(u':');
    if (colon == unistring::npos) return name;
    return unistring(name.substr(colon + 1));
}

// Checks and questions come first, in an order that lets each refusal end the export before a
// writer starts. Returns the error of the writer; what opening or mailing the result gives is
// ignored.
DBError OVExportManager::PerformExport(OVWindowModel& window) {
    mExported = 0;
    if (!window.GetRowSet()) return DBError(DBError::kInvalidRequest);
    if (!AskExportFile(mOutputPath, mInfo, 0, false)) return DBError(DBError::kUserCancel);
    const QuadChar type = mInfo.GetForeignFileType();
    const bool delimited = type == OVTranslationData::FTTabSep || type == OVTranslationData::FTCommaSep ||
                           type == OVTranslationData::FTMerge;
    const bool workbook = type == OVTranslationData::FTExcel2007Export;
    const bool database = type == OVTranslationData::FTOVPro;
    const bool xml = type == OVTranslationData::FTXMLExport;
    // A format without a writer is refused, with its own word, before a file is touched.
    if (!delimited && !workbook && !database && !xml) return DBError(kNoFormatWriter);
    // The file remembers the last order chosen for each occurrence while it is open.
    OVExportOptions& kept = window.GetFileUser().GetExportOptions(window.GetRowSet()->GetTableAliasKey());
    // The questions work on a copy, so cancelling them leaves the remembered order alone.
    mOptions = kept;
    if (!AskExportOrder(window, mOptions, type, false, window.GetLayout(), false))
        return DBError(DBError::kUserCancel);
    // Remembered before anything is written, so the choice is kept even if the export then fails.
    kept = mOptions;
    // The workbook and XML writers put up the wait themselves, after asking for their own options;
    // the other two ask nothing beforehand, so the wait is put up around them below. The workbook
    // writer also opens and mails its file itself, because a workbook cut short still counts as a
    // file although it returns an error.
    if (workbook) return WriteWorkbook(window);
    if (xml) {
        const DBError result = WriteXML(window);
        if (result.IsError()) return result;
        if (mInfo.openAfterExport) (void)OpenExportedFile(mOutputPath);
        if (mInfo.mailAfterExport) (void)MailExportedFile(mOutputPath);
        return result;
    }
    BeginExportWait();
    const DBError result = database ? WriteDatabase(window) : WriteDelimited(window);
    EndExportWait();
    if (result.IsError()) return result;
    // The new file is in place whether or not it can be opened now.
    if (database) {
        (void)OpenExportedDatabase(mOutputPath);
        return result;
    }
    if (mInfo.openAfterExport) (void)OpenExportedFile(mOutputPath);
    if (mInfo.mailAfterExport) (void)MailExportedFile(mOutputPath);
    return result;
}

// Writes one row for each record and commits the text writer as the last step, so every earlier
// return leaves the text uncommitted. Values that cannot be read become empty texts instead of
// ending the export.
DBError OVExportManager::WriteDelimited(OVWindowModel& window) {
    OVFileUser& file = window.GetFileUser();
    DBRowSet* rows = window.GetRowSet();
    const QuadChar type = mInfo.GetForeignFileType();
    const DelimitedFormat format = type == OVTranslationData::FTTabSep  ? DelimitedFormat::kTab
                                   : type == OVTranslationData::FTMerge ? DelimitedFormat::kMerge
                                                                        : DelimitedFormat::kComma;
    struct Column {
        /// The field at each of its repetitions, made once for every record.
        std::vector<DBFieldSpec> repetitions;
        DBFieldSpec groupBy;
        bool grouped;
        std::unique_ptr<DBRelatedSet>* related;
        /// A value the record itself keeps (a data field of the set's own
        /// table, not global) is taken from the record's row, read once for
        /// all its values; any other is read as a window shows it.
        bool kept{false};
        uint64_t field{0};
        int32_t dataType{0};
    };
    const KTSerialKey<9> tableKey = rows->GetTableKey();
    RelatedSets related;
    std::vector<Column> columns;
    std::vector<unistring> names;
    // Cleared here so that a return before the end does not report the count of an earlier export.
    mLostCharacters = 0;
    for (const ExportField& exported : mOptions.GetFields()) {
        const DBFieldSpec& fieldSpec = exported.field;
        DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(file);
        // A field whose catalog is not found gets neither column nor name, which keeps the header
        // in step with the values.
        if (!fields) continue;
        const DBField field(*fields, fieldSpec.GetFieldKey());
        std::vector<DBFieldSpec> repetitions;
        // A field that reports fewer than one repetition still gets one. With 3 repetitions the
        // column holds specs for 1, 2 and 3.
        for (int32_t r = 1; r <= std::max(field.GetMaxRepetitions(), 1); ++r) {
            repetitions.push_back(fieldSpec);
            repetitions.back().SetRepetition(uint16_t(r));
        }
        DBFileUser::FieldFacts facts;
        const bool kept = fieldSpec.GetTableAliasKey() == rows->GetTableAliasKey() &&
                          file.GetFieldFacts(tableKey, fieldSpec.GetFieldKey(), facts) && facts.exists &&
                          facts.fieldType == DBField::kFieldTypeData && !facts.IsGlobalData();
        columns.push_back({std::move(repetitions), exported.summaryBy, exported.IsGrouped(), &related.For(fieldSpec), kept,
                           KTSerialKey<9>(fieldSpec.GetFieldKey()).GetValue(), facts.dataType});
        names.push_back(fieldSpec.GetName(file));
    }
    DelimitedTextWriter writer(format);
    if (DBError error = writer.Open(mOutputPath, OVExportOptions::ConverterName(mOptions.GetCharacterSet()), names);
        error.IsError())
        return error;
    const uint64_t count = rows->GetRowCount();
    std::unique_ptr<Task> task = CreateExportTask(kExportTask, 0, 0, int64_t(count));
    std::vector<std::vector<unistring>> values(columns.size());
    DBData value;
    DBCursor cursor(rows, 1);
    // The records are read in one transaction: a query outside one takes
    // and gives back the file's lock for itself, which cost more than the
    // read. Anything a read writes (a catalog made on first use) is kept.
    std::optional<KTTransaction> reading;
    // Without a main file there is no transaction, no reading ahead and no stored rows.
    if (DBFile* main = file.GetMainFile()) reading.emplace(*main);
    KTPosition records;
    // Anchored once at the table's records; each record is then found below it by its row key.
    // Without that node the kept columns are written empty.
    const bool anyRecords = file.GetMainFile() &&
                            records.GetAnchor(*file.GetMainFile(), KTAbstractKey::Concat(KRecords, tableKey));
    std::vector<uint8_t> packed;
    std::vector<uint8_t> stored;
    for (uint64_t offset = 1; offset <= count; ++offset) {
        if (task) {
            task->SetCurrent(int64_t(offset - 1));
            // Stopped: nothing replaces the target.
            if (!task->Continue()) return DBError(DBError::kUserCancel);
        }
        // The result may be ignored because the cursor's validity is tested before the stored row
        // is fetched.
        if (offset > 1) (void)cursor.GetNext();
        // A record's values are its row: the rows of the records that follow
        // come in one query, kept for the reads of their values.
        if (reading && (offset - 1) % DBRecord::kReadAheadRecords == 0)
            (void)DBRecord::ReadAheadOfSet(*file.GetMainFile(), *rows, offset, count, {});
        // A record deleted since the find has no values: they are written empty.
        const bool there = anyRecords && cursor.IsValid() && records.Get(cursor.GetRowKey(), packed) != 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            // The texts are written over those of the record before, keeping
            // their room.
            std::vector<unistring>& repetitions = values[c];
            // A summary by group is written once, on the group's first record.
            if (columns[c].grouped && !StartsGroup(file, columns[c].groupBy, rows, offset)) {
                // The column gets no texts at all for this record, but keeps its place in
                // `values`, so later columns do not move.
                repetitions.clear();
                continue;
            }
            repetitions.resize(columns[c].repetitions.size());
            for (size_t r = 0; r < repetitions.size(); ++r) {
                // A value that cannot be read is written empty.
                if (columns[c].kept) {
                    // `value` is shared by all columns, so what the last one left is dropped
                    // first. It gets the field's type only if the record is there, and the stored
                    // bytes are then decoded as that type.
                    value = DBData();
                    if (there) value.Clear(columns[c].dataType);
                    if (there && DBRecord::GetStoredValue(records, cursor.GetRowKey(), packed,
                                                          columns[c].field, uint16_t(r + 1), stored) &&
                        DBRecord::DecodeValue(stored, columns[c].dataType, value).IsError())
                        value = DBData();
                } else if (ReadExportValue(file, columns[c].repetitions[r], cursor, value, *columns[c].related)
                               .IsError()) {
                    value = DBData();
                }
                repetitions[r] = ExportText(value);
            }
            // Empty repetitions at the end are dropped, but one text stays: "a", "", "b", ""
            // becomes "a", "", "b", and a wholly empty field becomes one empty text. The gap in
            // the middle must stay, as it keeps "b" third.
            while (repetitions.size() > 1 && repetitions.back().empty())
                repetitions.pop_back();
        }
        if (DBError error = writer.WriteRow(values); error.IsError()) return error;
        ++mExported;
    }
    // Commits what the reads themselves wrote, but only if the transaction met no error. The reset
    // then ends it before the user may be asked about lost characters, so it is not held open
    // during the question.
    if (reading && !reading->GetError().IsError()) (void)reading->Commit();
    reading.reset();
    if (task) task->SetCurrent(int64_t(count));
    task.reset();
    // Characters the set cannot hold are not lost without a word: the user
    // may keep the target as it was.
    mLostCharacters = writer.GetSubstitutedCount();
    if (mLostCharacters > 0 && !ConfirmLostCharacters(mLostCharacters)) {
        // Nothing replaced the target, so no record counts as exported.
        mExported = 0;
        return DBError(DBError::kUserCancel);
    }
    return writer.Commit();
}

// Gives a workbook cell its one value. A plain single value keeps its own type, so a number stays
// a number; a container or a field with repetitions becomes text. WriteWorkbook chooses the
// column's data type by the same rule, and the two must agree.
DBError OVExportManager::ReadJoinedValue(OVFileUser& file, const DBFieldSpec& fieldSpec, int32_t repetitions,
                                         const DBCursor& cursor, DBData& value, std::unique_ptr<DBRelatedSet>& related) {
    if (repetitions <= 1) {
        if (DBError error = ReadExportValue(file, fieldSpec, cursor, value, related); error.IsError()) return error;
        // A cell holds no file: a container's is its name.
        if (value.GetDataType() == DBData::kTypeContainer) {
            // The name must be taken before Clear, which empties the value it comes from.
            const unistring name = ExportText(value);
            value.Clear();
            return value.SetAsText(name, DBData::kTypeText);
        }
        return DBError();
    }
    // A workbook's cell keeps the repetitions one a line.
    unistring joined;
    for (int32_t r = 1; r <= repetitions; ++r) {
        DBFieldSpec repetition = fieldSpec;
        // Counts on from the repetition the spec names: starting at 1, r = 3 reads repetition 3.
        repetition.SetRepetition(uint16_t(fieldSpec.GetRepetition() + r - 1));
        DBData one;
        // The line end is added even if the repetition is empty or cannot be read, so each value
        // keeps its line: "red", nothing, "blue" gives "red", an empty line, "blue".
        if (r > 1) joined += u'\n';
        if (!ReadExportValue(file, repetition, cursor, one, related).IsError()) joined += ExportText(one);
    }
    // Line ends after the last value say nothing.
    while (!joined.empty() && joined.back() == u'\n')
        joined.pop_back();
    value.Clear();
    return value.SetAsText(joined, DBData::kTypeText);
}

// Unlike the text export, this one may succeed in part: with too many records it writes those that
// fit and returns kTooMuchData. Once BeginExportWait has run, errors are gathered in `result` and
// the loop is left by break, so that EndDocument and EndExportWait are still reached.
DBError OVExportManager::WriteWorkbook(OVWindowModel& window) {
    OVFileUser& file = window.GetFileUser();
    DBRowSet* rows = window.GetRowSet();
    std::unique_ptr<OVExportTranslator> translator = CreateExportTranslator(mInfo.GetForeignFileType(), window);
    auto* excel = dynamic_cast<OVExportExcel*>(translator.get());
    if (!excel) return DBError(DBError::kInvalidRequest);
    ExcelOptions options;
    if (!excel->AskExportOptions(options, false)) return DBError(DBError::kUserCancel);
    ExcelWriter2007& writer = excel->GetWriter();
    writer.SetOptions(&options);

    struct Column {
        DBFieldSpec fieldSpec;
        int32_t repetitions;
        int32_t dataType;
        DBFieldSpec groupBy;
        bool grouped;
        std::unique_ptr<DBRelatedSet>* related;
    };
    RelatedSets related;
    std::vector<Column> columns;
    std::vector<FieldAndFormatting> fields;
    for (const ExportField& exported : mOptions.GetFields()) {
        const DBFieldSpec& fieldSpec = exported.field;
        DBFieldCatalog* catalog = fieldSpec.GetFieldCatalog(file);
        if (!catalog) continue;
        const DBField field(*catalog, fieldSpec.GetFieldKey());
        const int32_t repetitions = std::max(field.GetMaxRepetitions(), 1);
        // Repetitions are joined and containers give their file name, so both need a text column
        // whatever the field's type.
        const bool text = repetitions > 1 || field.GetDataType() == DBData::kTypeContainer;
        columns.push_back({fieldSpec, repetitions, text ? DBData::kTypeText : field.GetDataType(), exported.summaryBy,
                           exported.IsGrouped(), &related.For(fieldSpec)});
        fields.push_back({fieldSpec, nullptr, {}});
    }
    // Rows beyond the workbook's are left out and reported; the header takes one.
    DBError result;
    uint64_t count = rows->GetRowCount();
    // With room for 100 rows and a header, 99 records fit; of 250 records the first 99 are
    // written.
    const int64_t maxRows = writer.GetMaxSupportedRecords() - (options.noFieldNames ? 0 : 1);
    if (int64_t(count) > maxRows) {
        // Room for no rows at all, less the header, would give -1, which would turn into a huge
        // count once unsigned.
        count = uint64_t(std::max<int64_t>(maxRows, 0));
        result = DBError(ExcelWriter2007::kTooMuchData);
    }
    // Keeps a kTooMuchData already noted when a later step succeeds, but lets a real failure
    // replace it: a shortened export that the user stops reports kUserCancel.
    const auto merge = [&](const DBError& error) {
        if (result.GetError() == ExcelWriter2007::kTooMuchData && !error.IsError()) return;
        if (error.IsError() || result.GetError() != ExcelWriter2007::kTooMuchData) result = error;
    };
    BeginExportWait();
    merge(writer.BeginDocument(fields));
    std::unique_ptr<Task> task = CreateExportTask(kExportTask, 0, 0, int64_t(count));
    DBCursor cursor(rows, 1);
    DBData value;
    // As a delimited export, the records are read in one transaction: a
    // query outside one takes and gives back the file's lock for itself.
    std::optional<KTTransaction> reading;
    if (DBFile* main = file.GetMainFile()) reading.emplace(*main);
    for (uint64_t offset = 1; offset <= count && (!result.IsError() || result.GetError() == 736); ++offset) {
        if (task) {
            task->SetCurrent(int64_t(offset - 1));
            if (!task->Continue()) {
                merge(DBError(DBError::kUserCancel));
                break;
            }
        }
        // A failed step to the next record ends this export, where the text and XML writers go on
        // with empty values.
        if (offset > 1 && cursor.GetNext().IsError()) {
            merge(DBError(DBError::kDataMissing));
            break;
        }
        // Due at offset 1 and again after every kReadAheadRecords rows, so each batch is fetched
        // just before its first record is read.
        if (reading && (offset - 1) % DBRecord::kReadAheadRecords == 0)
            (void)DBRecord::ReadAheadOfSet(*file.GetMainFile(), *rows, offset, count, {});
        if (DBError error = writer.BeginRow(); error.IsError()) {
            merge(error);
            break;
        }
        for (Column& column : columns) {
            // A value that cannot be read is written empty; a summary by group
            // only on the group's first record.
            if ((column.grouped && !StartsGroup(file, column.groupBy, rows, offset)) ||
                ReadJoinedValue(file, column.fieldSpec, column.repetitions, cursor, value, *column.related).IsError())
                value.Clear();
            // A failed cell does not leave the row at once: the other cells are still tried and
            // the row is ended before the loop looks at `result`.
            if (DBError error = writer.WriteCell(value, column.dataType); error.IsError()) merge(error);
        }
        (void)writer.EndRow();
        ++mExported;
    }
    // The source's transaction is finished before the workbook is, since no more records are read.
    if (reading && !reading->GetError().IsError()) (void)reading->Commit();
    reading.reset();
    task.reset();
    // Called after a failure too, with the error so far, and what it returns is the export's final
    // result.
    result = writer.EndDocument(result);
    EndExportWait();
    // Too many records is no failure here: the count stands and the file may be opened and mailed,
    // yet the error is still returned so that the caller learns of the missing rows.
    if (result.IsError() && result.GetError() != ExcelWriter2007::kTooMuchData) {
        mExported = 0;
        return result;
    }
    if (mInfo.openAfterExport) (void)OpenExportedFile(mOutputPath);
    if (mInfo.mailAfterExport) (void)MailExportedFile(mOutputPath);
    return result;
}

// Builds the whole document in memory, runs it through the style sheet if there is one, and only
// then touches the target. Memory use therefore grows with the number of records.
DBError OVExportManager::WriteXML(OVWindowModel& window) {
    OVFileUser& file = window.GetFileUser();
    DBRowSet* rows = window.GetRowSet();
    std::unique_ptr<OVExportTranslator> translator = CreateExportTranslator(OVTranslationData::FTXMLExport, window);
    auto* xml = dynamic_cast<OVExportXML*>(translator.get());
    if (!xml) return DBError(DBError::kInvalidRequest);
    OVXMLExportProfile& profile = xml->GetProfile();
    if (!xml->AskExportOptions(profile, file)) return DBError(DBError::kUserCancel);
    // The style sheet is read before any record, so that one that cannot be
    // had ends the export with nothing written.
    std::string styleSheet;
    switch (profile.GetStyleSheetKind()) {
    case OVXMLExportProfile::kNoStyleSheet:
        break;
    case OVXMLExportProfile::kStyleSheetFile: {
        UniversalPath sheet;
        // The candidates are tried in order and the first that exists is used; if none does,
        // ReadFile gets the empty path.
        for (const UniversalPath& candidate : profile.GetUniversalPathList())
            if (File::Exists(candidate)) {
                sheet = candidate;
                break;
            }
        if (DBError error = OVXMLSource::ReadFile(sheet, styleSheet); error.IsError()) return error;
        break;
    }
    case OVXMLExportProfile::kStyleSheetHTTP:
        if (DBError error = OVXMLSource::FetchHTTP(profile.GetHTTPRequest(), styleSheet); error.IsError())
            return error;
        break;
    default:
        // A calculation is the asker's to evaluate; unevaluated it names nothing.
        return DBError(DBError::kInvalidRequest);
    }

    struct Column {
        DBFieldSpec fieldSpec;
        int32_t repetitions;
        DBFieldSpec groupBy;
        bool grouped;
        std::unique_ptr<DBRelatedSet>* related;
    };
    RelatedSets related;
    std::vector<Column> columns;
    std::vector<OVXMLRecords::Column> described;
    for (const ExportField& exported : mOptions.GetFields()) {
        const DBFieldSpec& fieldSpec = exported.field;
        DBFieldCatalog* catalog = fieldSpec.GetFieldCatalog(file);
        if (!catalog) continue;
        const DBField field(*catalog, fieldSpec.GetFieldKey());
        const int32_t repetitions = std::max(field.GetMaxRepetitions(), 1);
        columns.push_back({fieldSpec, repetitions, exported.summaryBy, exported.IsGrouped(), &related.For(fieldSpec)});
        // Filled together with `columns`, so both hold the same fields in the same order; the
        // document's description and the values of each record have to match.
        described.push_back({fieldSpec.GetName(file), field.GetDataType(), repetitions});
    }
    BeginExportWait();
    std::string document = OVXMLRecords::BeginDocument(window.GetFileUser().GetFileName(), described);
    const uint64_t count = rows->GetRowCount();
    std::unique_ptr<Task> task = CreateExportTask(kExportTask, 0, 0, int64_t(count));
    DBCursor cursor(rows, 1);
    DBData value;
    std::vector<std::vector<unistring>> values(columns.size());
    DBError result;
    std::optional<KTTransaction> reading;
    if (DBFile* main = file.GetMainFile()) reading.emplace(*main);
    for (uint64_t offset = 1; offset <= count; ++offset) {
        if (task) {
            task->SetCurrent(int64_t(offset - 1));
            if (!task->Continue()) {
                // The loop is left by break instead of a return, so the transaction, the task and
                // the wait are still ended; the document is then dropped unwritten.
                result = DBError(DBError::kUserCancel);
                break;
            }
        }
        if (offset > 1) (void)cursor.GetNext();
        if (reading && (offset - 1) % DBRecord::kReadAheadRecords == 0)
            (void)DBRecord::ReadAheadOfSet(*file.GetMainFile(), *rows, offset, count, {});
        for (size_t c = 0; c < columns.size(); ++c) {
            Column& column = columns[c];
            // Every record gets a text for each repetition, empty ones at the end included: 3
            // repetitions with one filled give "a", "", "". This also clears the record before and
            // leaves a summary empty when no group starts here.
            values[c].assign(size_t(column.repetitions), unistring());
            if (column.grouped && !StartsGroup(file, column.groupBy, rows, offset)) continue;
            for (int32_t r = 0; r < column.repetitions; ++r) {
                DBFieldSpec repetition = column.fieldSpec;
                repetition.SetRepetition(uint16_t(r + 1));
                // A value that cannot be read is written empty.
                if (ReadExportValue(file, repetition, cursor, value, *column.related).IsError()) value = DBData();
                values[c][size_t(r)] = ExportText(value);
            }
        }
        OVXMLRecords::AppendRecord(document, values);
        ++mExported;
    }
    if (reading && !reading->GetError().IsError()) (void)reading->Commit();
    reading.reset();
    task.reset();
    OVXMLRecords::EndDocument(document);
    // The transformed text takes the place of the document, so that is what gets written. After a
    // cancel the style sheet is not run.
    if (!result.IsError() && profile.GetStyleSheetKind() != OVXMLExportProfile::kNoStyleSheet) {
        std::string transformed;
        result = OVXMLSource::Transform(document, styleSheet, transformed);
        document = std::move(transformed);
    }
    if (!result.IsError()) {
        FileReplacement replacement;
        result = replacement.Begin(mOutputPath);
        if (!result.IsError()) {
            // Binary mode keeps the bytes as they were built, without changing line ends. They go
            // to the replacement's write path, not to the target.
            std::ofstream out(replacement.GetWritePath(), std::ios::binary | std::ios::trunc);
            out.write(document.data(), std::streamsize(document.size()));
            out.close();
            // Tested after the close, because buffered bytes may only be written, and fail, then.
            // Any failure of the stream, even in opening the file, is reported as kDiskFull.
            result = out ? replacement.Commit() : DBError(DBError::kDiskFull);
            // Reached for a failed write and for a failed Commit alike.
            if (result.IsError()) replacement.Abandon();
        }
    }
    EndExportWait();
    if (result.IsError()) mExported = 0;
    return result;
}

// Makes a new file with one table, fills it in one transaction, closes it and then puts it in
// place of the target. The order matters: the replacement is committed only after the new file has
// been closed without error. PerformExport holds the wait around this call.
DBError OVExportManager::WriteDatabase(OVWindowModel& window) {
    OVFileUser& source = window.GetFileUser();
    DBRowSet* rows = window.GetRowSet();
    const OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(DBError::kInvalidRequest);
    FileReplacement replacement;
    if (DBError error = replacement.Begin(mOutputPath); error.IsError()) return error;

    // The new file is made apart from the program's open files and opened
    // among them only once it is in place.
    OVSession session;
    RefCountedObjPtr<DBFileUser> made;
    DBError error;
    // Creating a file refuses a name that is taken, so the name is all it needs.
    session.CreateFileUser(error, made, UniversalPath::FromPlatform(replacement.ReleaseForExclusiveWriter()),
                           DBAuthenticationInfo::EmptyInfo());
    if (error.IsError()) return error;
    auto* target = dynamic_cast<OVFileUser*>(made.get());
    // Every way out after the file was made goes through here. It also clears
    // mInfo.targetFileUser, which would otherwise point at a released object, and `target` must
    // not be used afterwards.
    const auto close = [&] {
        DBError closeError;
        session.CloseFileUser(closeError, made.get());
        made.reset();
        mInfo.targetFileUser = nullptr;
        return closeError;
    };
    if (!target) {
        (void)close();
        return DBError(DBError::kInvalidRequest);
    }

    // One table named like the records' own, with a field for each exported one.
    const KTSerialKey<9> sourceTable = source.GetTableAliasCatalog().GetBaseTableKey(layout->GetTableAliasKey());
    unistring tableName = source.GetTableCatalog().GetMemberName(sourceTable);
    if (tableName.empty()) tableName = u"Records";
    KTSerialKey<9> tableKey;
    KTSerialKey<9> aliasKey;
    struct Column {
        DBFieldSpec fieldSpec;
        int32_t repetitions;
        KTSerialKey<9> key;
        std::unique_ptr<DBRelatedSet>* related;
    };
    RelatedSets related;
    std::vector<Column> columns;
    // From here to the table alias each step runs only while `error` is clear, so one check after
    // them all closes the file for any failure.
    error = target->GetTableCatalog().CreateTable(tableName, tableKey);
    DBFieldCatalog* targetFields = error.IsError() ? nullptr : target->GetFieldCatalog(tableKey);
    if (!error.IsError() && !targetFields) error = DBError(DBError::kDataMissing);
    for (size_t i = 0; !error.IsError() && i < mOptions.GetFields().size(); ++i) {
        // A new file holds the records' own values: summaries by group are left to it.
        if (mOptions.GetFields()[i].IsGrouped()) continue;
        const DBFieldSpec& fieldSpec = mOptions.GetFields()[i].field;
        DBFieldCatalog* catalog = fieldSpec.GetFieldCatalog(source);
        if (!catalog) continue;
        const DBField field(*catalog, fieldSpec.GetFieldKey());
        const unistring name = catalog->GetMemberName(fieldSpec.GetFieldKey());
        // Field names must differ within the one new table. If Customers::Name and Invoices::Name
        // are both exported, the first becomes the field Name and the second is left out.
        if (std::ranges::any_of(columns, [&](const Column& c) { return targetFields->GetMemberName(c.key) == name; }))
            continue;
        Column column{fieldSpec, std::max(field.GetMaxRepetitions(), 1), {}, &related.For(fieldSpec)};
        error = targetFields->CreateField(name, field.GetDataType(), column.key);
        // Only a field with more than one repetition has its number set; a failure here ends the
        // loop through `error`.
        if (!error.IsError() && column.repetitions > 1)
            error = DBField(*targetFields, column.key).SetMaxRepetitions(column.repetitions);
        columns.push_back(std::move(column));
    }
    if (!error.IsError()) error = target->GetTableAliasCatalog().CreateTableAlias(tableName, tableKey, aliasKey);
    if (error.IsError()) {
        (void)close();
        return error;
    }
    // Set before ExportHeader is called with mInfo, and valid until `close` clears it.
    mInfo.targetFileUser = target;

    const uint64_t count = rows->GetRowCount();
    std::unique_ptr<Task> task = CreateExportTask(kExportTask, 0, 0, int64_t(count));
    if (!ExportHeader(target, mInfo, mOptions, task.get())) {
        (void)close();
        return DBError(DBError::kInvalidRequest);
    }
    {
        // All records or none.
        KTTransaction transaction(*target->GetMainFile());
        error = transaction.GetError();
        DBCursor cursor(rows, 1);
        for (uint64_t offset = 1; !error.IsError() && offset <= count; ++offset) {
            if (task) {
                task->SetCurrent(int64_t(offset - 1));
                if (!task->Continue()) {
                    error = DBError(DBError::kUserCancel);
                    break;
                }
            }
            // A record that cannot be reached ends the export, as the new file is to hold all
            // records or none.
            if (offset > 1 && cursor.GetNext().IsError()) {
                error = DBError(DBError::kDataMissing);
                break;
            }
            DBRecord record(*target, tableKey);
            for (Column& column : columns) {
                for (int32_t r = 1; !error.IsError() && r <= column.repetitions; ++r) {
                    DBFieldSpec repetition = column.fieldSpec;
                    repetition.SetRepetition(uint16_t(r));
                    DBData value;
                    // Unreadable and empty values are skipped, so that repetition is simply not
                    // set in the new record. The values after it are still read, each under its
                    // own repetition number.
                    if (ReadExportValue(source, repetition, cursor, value, *column.related).IsError() ||
                        value.IsEmpty())
                        continue;
                    // An error here stops the other repetitions and columns as well, since the
                    // inner loop tests it, and the record is then not committed.
                    error = record.SetFieldData(column.key, value, uint16_t(r));
                }
            }
            if (!error.IsError()) error = record.Commit();
            if (!error.IsError()) ++mExported;
        }
        if (!error.IsError()) error = transaction.Commit();
    }
    task.reset();
    const DBError closed = close();
    // The first error is the one reported; that of closing counts only if all went well before.
    if (!error.IsError()) error = closed;
    if (error.IsError()) {
        // No record counts, however many were read, because the new file does not take the
        // target's place.
        mExported = 0;
        return error;
    }
    return replacement.Commit();
}

} // namespace Quarn
