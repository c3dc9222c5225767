#include "ovengine/OVImportManager.h"

#include "basekit/File.h"
#include "basekit/Task.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <cstdio>

namespace Quarn {

namespace {

DelimitedFormat FormatOf(QuadChar type) {
    if (type == OVTranslationData::FTTabSep) return DelimitedFormat::kTab;
    if (type == OVTranslationData::FTMerge) return DelimitedFormat::kMerge;
    return DelimitedFormat::kComma;
}

bool IsDelimited(QuadChar type) {
    return type == OVTranslationData::FTTabSep || type == OVTranslationData::FTCommaSep ||
           type == OVTranslationData::FTMerge;
}

const char* FaultText(DelimitedTextReader::Fault fault) {
    using Fault = DelimitedTextReader::Fault;
    switch (fault) {
    case Fault::kUnclosedQuote: return "a quoted value is not closed before the end of the file";
    case Fault::kTextAfterClosingQuote: return "text follows a closing quote";
    case Fault::kQuoteInUnquotedValue: return "a quote inside a value that is not quoted";
    case Fault::kInvalidCharacter: return "bytes that are not text of the file's character set";
    case Fault::kTruncatedCharacter: return "the file ends inside a character (its last byte is left over)";
    case Fault::kNone: break;
    }
    return "the record cannot be read";
}

// Characters that a calculation reads as operators or punctuation, never as
// part of a name.
bool IsIdentifierChar(char16_t c) {
    static constexpr std::u16string_view kOperators = u"+-*/^&=\u2260<>\u2264\u2265(),;\"[]{}$\\";
    if (c == u'\r' || c == u'\n') return true; // become spaces below
    if (c < 0x20) return false;
    return kOperators.find(c) == std::u16string_view::npos;
}

void StripOuterSpaces(unistring& text) {
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    text.erase(0, start);
}

void CutTo(unistring& text, size_t length) {
    if (text.size() <= length) return;
    // Never cut a character outside the basic plane in two.
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    text.resize(length);
}

} // namespace

const char* OVCharacterSet::ConverterName(int32_t characterSet) {
    switch (characterSet) {
    case kWindowsLatin1: return "windows-1252";
    case kDOS: return "ibm-437";
    case kUTF16LE: return "UTF-16LE";
    case kUTF16BE: return "UTF-16BE";
    default: return "UTF-8";
    }
}

int32_t OVCharacterSet::FromUnicodeHeader(int32_t header) {
    static constexpr int32_t kSets[] = {0, kUTF8, kUTF16LE, kUTF16BE};
    return header >= 1 && header <= 3 ? kSets[header] : 0;
}

// ---------------------------------------------------------------------------

OVImportTranslator::OVImportTranslator(QuadChar fileType)
    : mFileType(fileType), mFirstRowIsData(fileType != OVTranslationData::FTMerge) {}

OVImportTranslator::~OVImportTranslator() = default;

DBError OVImportTranslator::OpenReader() {
    mReader = std::make_unique<DelimitedTextReader>(FormatOf(mFileType));
    mError = mReader->Open(mSource, OVCharacterSet::ConverterName(mCharacterSet));
    return mError;
}

DBError OVImportTranslator::OpenTranslator(const UniversalPath& path) {
    mSource = path;
    mColumnCount = 0;
    mHeaderNames.clear();
    {
        File file;
        if (file.Open(path, File::kRead).IsError()) return mError = DBError(DBError::kFileNotFound);
        mSourceSize = file.GetSize();
    }
    if (const int32_t set = OVCharacterSet::FromUnicodeHeader(OVTranslationManager::CheckForUnicodeHeader(path, 0))) mCharacterSet = set;
    if (DBError error = OpenReader(); error.IsError()) return error;
    // The first readable row tells the number of columns.
    DelimitedRow row;
    for (;;) {
        const DelimitedTextReader::Result result = mReader->Next(row);
        if (result == DelimitedTextReader::Result::kEnd) break;
        if (result == DelimitedTextReader::Result::kBadRow) continue;
        mColumnCount = int32_t(row.values.size());
        for (const std::vector<unistring>& value : row.values)
            mHeaderNames.push_back(value.empty() ? unistring() : value.front());
        break;
    }
    if (mReader->GetLastError().IsError()) return mError = mReader->GetLastError();
    return RestartFile(true);
}

void OVImportTranslator::CloseTranslator() {
    mReader.reset();
}

void OVImportTranslator::SetFirstRowIsData(bool on) {
    mFirstRowIsData = on;
}

DBError OVImportTranslator::RestartFile(bool) {
    if (DBError error = OpenReader(); error.IsError()) return error;
    if (mFirstRowIsData) return DBError();
    // Past the names: the first row that reads, as OpenTranslator took it.
    DelimitedRow row;
    for (;;) {
        const DelimitedTextReader::Result result = mReader->Next(row);
        if (result != DelimitedTextReader::Result::kBadRow) break;
    }
    return mReader->GetLastError();
}

OVImportTranslator::Next OVImportTranslator::GetNextRecord(DelimitedRow& record) {
    if (!mReader) return Next::kEnd;
    switch (mReader->Next(record)) {
    case DelimitedTextReader::Result::kRow:
        mLastFault = DelimitedTextReader::Fault::kNone;
        return Next::kRecord;
    case DelimitedTextReader::Result::kBadRow:
        mLastFault = mReader->GetFault();
        return Next::kBadRecord;
    case DelimitedTextReader::Result::kEnd:
        break;
    }
    mError = mReader->GetLastError();
    return Next::kEnd;
}

unistring OVImportTranslator::GetDataSourceName() const {
    return mSource.GetName();
}

unistring OVImportTranslator::GetDataSourceBaseName() const {
    unistring name = mSource.GetName();
    const size_t dot = name.rfind(u'.');
    if (dot != unistring::npos && dot > 0) name.resize(dot);
    return name;
}

int32_t OVImportTranslator::GetColumnDataType(int32_t) const {
    return DBField::kDataText;
}

int64_t OVImportTranslator::GetProgressCurrent() const {
    return mReader ? std::min(mReader->GetBytesConsumed(), mSourceSize) : 0;
}

bool OVImportTranslatorService::AskFirstRowOption(const unistring&, bool&) {
    return true;
}

std::unique_ptr<OVImportTranslator> OVImportTranslatorService::Construct(QuadChar fileType) {
    if (!IsDelimited(fileType)) return nullptr;
    return std::make_unique<OVImportTranslator>(fileType);
}

// ---------------------------------------------------------------------------

const KTSerialKey<9> OVImportOptions::KNewTable{0xFFFFFFFFull};

OVImportManager::OVImportManager(OVWindowModel& window) : mWindow(window) {}

OVImportManager::~OVImportManager() = default;

OVFileUser& OVImportManager::GetTargetFile() const {
    return mWindow.GetFileUser();
}

DBError OVImportManager::SetupImport(const UniversalPath& path, bool newTable, bool) {
    mSourcePath = path;
    mSourceGiven = true;
    if (newTable) mOptions.SetTableAliasKey(OVImportOptions::KNewTable);
    return DBError();
}

DBError OVImportManager::OpenSource(QuadChar type) {
    if (!mSourceGiven) {
        bool chosen = false;
        if (DBError error = ChooseSourceFile(mSourcePath, type, chosen, nullptr); error.IsError()) return error;
        if (!chosen) return DBError(DBError::kUserCancel);
    }
    if (type == OVTranslationData::FTNone || type == OVTranslationData::FTAllAvailable)
        type = GuessFileType(mSourcePath, OVTranslationData::FTAllAvailable, false);
    std::unique_ptr<OVImportTranslatorService> service = CreateTranslatorService();
    mTranslator = service ? service->Create(type) : nullptr;
    // A source the program cannot read is refused before anything happens.
    if (!mTranslator) return DBError(DBError::kInvalidRequest);
    if (DBError error = mTranslator->OpenTranslator(mSourcePath); error.IsError()) return error;
    mOptions.SetCharacterSet(mTranslator->GetCharacterSet());
    mOptions.SetColumnCount(mTranslator->GetColumnCount());
    return DBError();
}

DBError OVImportManager::PerformImport(QuadChar type) {
    // A read-only target gives its error before any source is asked for or read.
    if (GetTargetFile().IsReadOnly()) return DBError(DBError::kAccessDenied);
    if (mOptions.GetTableAliasKey() == KUnknown) {
        const DBRowSet* rows = mWindow.GetRowSet();
        if (!rows) return DBError(DBError::kInvalidRequest);
        mOptions.SetTableAliasKey(rows->GetTableAliasKey());
    }
    if (DBError error = OpenSource(type); error.IsError()) return error;
    if (mOptions.GetTableAliasKey() != OVImportOptions::KNewTable) {
        if (DBError error = GenerateDefaultMapping(); error.IsError()) return error;
        if (DBError error = RunMappingDialog(); error.IsError()) return error;
    }
    return DoImportOperation(false);
}

DBError OVImportManager::DoImportOperation(bool) {
    if (!mTranslator) return DBError(DBError::kInvalidRequest);
    if (mOptions.GetTableAliasKey() == OVImportOptions::KNewTable) {
        KTSerialKey<9> made;
        if (DBError error = CreateNewTargetTable(made); error.IsError()) return error;
        mOptions.SetTableAliasKey(made);
        if (DBError error = GenerateDefaultMapping(); error.IsError()) return error;
    }
    const DBError result = ImportRecords();
    mTranslator->CloseTranslator();
    if (mSkipped > 0 || mCancelled) (void)WriteLog();
    ShowImportSummary(mLogPath.GetName(), mRead, mImported, mSkipped);
    return result;
}

DBError OVImportManager::GenerateDefaultMapping() {
    OVFileUser& file = GetTargetFile();
    const KTSerialKey<9> alias = mOptions.GetTableAliasKey();
    DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(alias));
    if (!fields) return DBError(DBError::kDataMissing);
    // The fields in the order the window's layout shows them, when it shows
    // this table occurrence (the order an export of that layout writes), then
    // the others in the order they were made.
    std::vector<KTSerialKey<9>> order;
    if (const OVLayout* layout = mWindow.GetLayout(); layout && layout->GetTableAliasKey() == alias) {
        for (const auto& object : layout->GetObjectStore()) {
            if (object->GetType() != LayoutObject::kFieldObject) continue;
            const DBFieldSpec& fieldSpec = object->GetFieldSpec();
            if (fieldSpec.GetTableAliasKey() == alias && std::ranges::find(order, fieldSpec.GetFieldKey()) == order.end())
                order.push_back(fieldSpec.GetFieldKey());
        }
    }
    for (const KTSerialKey<9>& key : fields->GetOrder(KList))
        if (std::ranges::find(order, key) == order.end()) order.push_back(key);
    std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    map.clear();
    const std::vector<unistring>& names = mTranslator->GetHeaderNames();
    const bool byName = !mTranslator->FirstRowIsData();
    for (int32_t column = 0; column < mTranslator->GetColumnCount(); ++column) {
        OVImportFieldMapEntry entry;
        entry.column = column;
        if (byName) {
            const unistring& name = column < int32_t(names.size()) ? names[size_t(column)] : unistring();
            KTSerialKey<9> key;
            if (!name.empty() && fields->GetKeyByName(name, key)) entry.fieldKey = key;
        } else if (size_t(column) < order.size()) {
            entry.fieldKey = order[size_t(column)];
        }
        if (!(entry.fieldKey == KUnknown)) {
            const DBField field(*fields, entry.fieldKey);
            // Only stored values take what a text file holds.
            entry.import = field.GetFieldType() == DBField::kFieldTypeData && !field.IsGlobalData() &&
                           field.GetDataType() != DBField::kDataContainer;
        } else {
            entry.import = false;
        }
        map.push_back(entry);
    }
    return DBError();
}

DBError OVImportManager::RunMappingDialog() {
    return DBError();
}

std::unique_ptr<OVImportTranslatorService> OVImportManager::CreateTranslatorService() {
    return std::make_unique<OVImportTranslatorService>();
}

DBError OVImportManager::ChooseSourceFile(UniversalPath&, QuadChar&, bool& chosen, bool*) {
    chosen = false;
    return DBError(DBError::kUserCancel);
}

DBError OVImportManager::PerformAutoImport() {
    return DBError(DBError::kInvalidRequest);
}

std::unique_ptr<Task> OVImportManager::CreateImportTask() {
    auto task = std::make_unique<Task>(mTranslator->GetProgressType() == 0 ? 2300 : 2301);
    task->SetRange(mTranslator->GetProgressStart(), mTranslator->GetProgressEnd());
    return task;
}

std::unique_ptr<Task> OVImportManager::CreatePreImportTask() {
    return std::make_unique<Task>(2301);
}

void OVImportManager::ShowImportSummary(const unistring&, int64_t, int64_t, int64_t) {}

void OVImportManager::LogLine(const std::string& line) {
    mLog.push_back(line);
}

DBError OVImportManager::WriteLog() {
    mLogPath = GetTargetFile().GetPath().GetParent().Append(u"Import.log");
    std::string text = "Import of \"" + mSourcePath.GetName().ToUTF8() + "\" into \"" +
                       GetTargetFile().GetPath().GetName().ToUTF8() + "\"\n";
    for (const std::string& line : mLog)
        text += line + "\n";
    text += std::to_string(mRead) + " records read, " + std::to_string(mImported) + " imported, " +
            std::to_string(mSkipped) + " skipped" + (mCancelled ? "; the import was stopped" : "") + "\n";
    File file;
    if (Error error = file.Open(mLogPath, File::kWrite); error.IsError()) return DBError(DBError::kFileIOError);
    if (file.Write(text.data(), text.size()).IsError()) return DBError(DBError::kFileIOError);
    return DBError();
}

DBError OVImportManager::ImportRecords() {
    OVFileUser& file = GetTargetFile();
    DBFile* storage = file.GetMainFile();
    if (!storage) return DBError(DBError::kInvalidRequest);
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    const KTSerialKey<9> alias = mOptions.GetTableAliasKey();
    const KTSerialKey<9> tableKey = file.GetTableAliasCatalog().GetBaseTableKey(alias);
    DBFieldCatalog* fields = file.GetFieldCatalog(tableKey);
    if (!fields) return DBError(DBError::kDataMissing);
    struct Target {
        size_t column;
        KTSerialKey<9> field;
        int32_t dataType;
        int32_t repetitions;
        unistring name;
    };
    std::vector<Target> targets;
    for (const OVImportFieldMapEntry& entry : mOptions.GetFieldMap()) {
        if (!entry.import || entry.fieldKey == KUnknown) continue;
        const DBField field(*fields, entry.fieldKey);
        targets.push_back({size_t(entry.column), entry.fieldKey, field.GetDataType(),
                           std::max(field.GetMaxRepetitions(), 1), fields->GetMemberName(entry.fieldKey)});
    }
    if (DBError error = mTranslator->RestartFile(true); error.IsError()) return error;
    std::unique_ptr<Task> task = CreateImportTask();
    std::vector<KTSerialKey<9>> made;
    std::vector<KTSerialKey<9>> batch;
    DBError result;
    auto transaction = std::make_unique<KTTransaction>(*storage);
    if (transaction->GetError().IsError()) return transaction->GetError();
    auto commitBatch = [&]() -> DBError {
        DBError error = transaction->Commit();
        transaction.reset();
        if (error.IsError()) {
            // The batch went back: its records were not imported.
            mImported -= int64_t(batch.size());
            mSkipped += int64_t(batch.size());
            batch.clear();
            return error;
        }
        made.insert(made.end(), batch.begin(), batch.end());
        batch.clear();
        return DBError();
    };
    DelimitedRow row;
    for (;;) {
        if (task) {
            task->SetCurrent(mTranslator->GetProgressCurrent());
            if (!task->Continue()) {
                mCancelled = true;
                LogLine("Stopped by the user after " + std::to_string(mRead) + " records");
                break;
            }
        }
        const OVImportTranslator::Next next = mTranslator->GetNextRecord(row);
        if (next == OVImportTranslator::Next::kEnd) {
            result = mTranslator->GetLastError();
            break;
        }
        ++mRead;
        if (next == OVImportTranslator::Next::kBadRecord) {
            ++mSkipped;
            LogLine("Line " + std::to_string(row.line) + ": " + FaultText(mTranslator->GetLastFault()));
            continue;
        }
        DBRecord record(file, tableKey);
        DBError error;
        std::string problem;
        for (const Target& target : targets) {
            if (target.column >= row.values.size()) continue;
            const std::vector<unistring>& repetitions = row.values[target.column];
            const size_t count = std::min(repetitions.size(), size_t(target.repetitions));
            for (size_t r = 0; r < count && !error.IsError(); ++r) {
                if (repetitions[r].empty()) continue;
                DBData value;
                error = value.SetAsText(repetitions[r], target.dataType);
                if (!error.IsError()) error = record.SetFieldData(target.field, value, uint16_t(r + 1));
                if (error.IsError())
                    problem = target.name.ToUTF8() + " does not take \"" + repetitions[r].ToUTF8() + "\"";
            }
            if (error.IsError()) break;
        }
        if (!error.IsError()) {
            error = record.Commit();
            if (error.IsError()) problem = "the record could not be saved (error " + std::to_string(error.GetError()) + ")";
        }
        if (error.IsError()) {
            ++mSkipped;
            LogLine("Line " + std::to_string(row.line) + ": " + problem);
            continue;
        }
        ++mImported;
        batch.push_back(record.GetKey());
        if (int64_t(batch.size()) >= kBatchSize) {
            if (DBError e = commitBatch(); e.IsError()) {
                result = e;
                break;
            }
            transaction = std::make_unique<KTTransaction>(*storage);
            if (transaction->GetError().IsError()) {
                result = transaction->GetError();
                transaction.reset();
                break;
            }
        }
    }
    if (transaction) {
        if (DBError e = commitBatch(); e.IsError() && !result.IsError()) result = e;
    }
    task.reset();
    if (!made.empty() && mWindow.GetRowSet() && mWindow.GetRowSet()->GetTableAliasKey() == alias)
        (void)mWindow.AddRowsToFoundSet(made);
    if (!result.IsError() && mCancelled) result = DBError(DBError::kUserCancel);
    return result;
}

// ---------------------------------------------------------------------------
// Tables and fields made from the source.

unistring OVImportManager::DefaultColumnName(int32_t column) {
    unistring text = DBResource::GetResourceString(329, 1288);
    if (text.empty()) text = u"Field";
    return text + unistring::FromUTF8(std::to_string(column + 1));
}

unistring OVImportManager::MakeValidFieldName(const unistring& name, DBTableAliasCatalog* catalog,
                                              int32_t attempt) {
    if (attempt >= 2) return u"_";
    unistring made = name;
    if (attempt == 0) {
        for (char16_t& c : made)
            if (!IsIdentifierChar(c)) c = u'_';
        for (size_t at = made.find(u"::"); at != unistring::npos; at = made.find(u"::"))
            made.erase(at, 1);
        for (char16_t& c : made)
            if (c == u'\r' || c == u'\n') c = u' ';
        StripOuterSpaces(made);
        CutTo(made, DBCatalog::kMaxNameLength);
        if (!catalog || DBCalcScan::ValidFieldName(made)) return made;
    }
    for (char16_t& c : made)
        if (c == u' ') c = u'_';
    made.insert(made.begin(), u'_');
    CutTo(made, DBCatalog::kMaxNameLength);
    return made;
}

unistring OVImportManager::MakeNewTableName(const KTAbstractKey& tableKey, const KTAbstractKey& tableAliasKey,
                                            bool unique) {
    OVFileUser& file = GetTargetFile();
    unistring name = mTranslator ? mTranslator->GetDataSourceBaseName() : unistring();
    if (name.empty()) name = DBResource::GetResourceString(329, 1295);
    if (name.empty()) name = u"Imported";
    name = MakeValidFieldName(name, &file.GetTableAliasCatalog(), 0);
    if (!unique) return name;
    DBTableCatalog& tables = file.GetTableCatalog();
    DBTableAliasCatalog& aliases = file.GetTableAliasCatalog();
    // Unique among tables and occurrences both: the occurrence takes the name too.
    for (int32_t number = 1; number < 10000; ++number) {
        unistring candidate = name;
        if (number > 1) {
            const unistring suffix = u" " + unistring::FromUTF8(std::to_string(number));
            CutTo(candidate, DBCatalog::kMaxNameLength - suffix.size());
            candidate += suffix;
        }
        if (!tables.CheckName(candidate, tableKey).IsError() && !aliases.CheckName(candidate, tableAliasKey).IsError())
            return candidate;
    }
    return {};
}

unistring OVImportManager::MakeUniqueTableOccurrenceName(const unistring& name, const KTAbstractKey& tableAliasKey) {
    return GetTargetFile().GetTableAliasCatalog().MakeUniqueName(name, tableAliasKey);
}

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

DBError OVImportManager::CreateFieldsFromColumns(DBFieldCatalog& fields) {
    std::unique_ptr<Task> task = CreatePreImportTask();
    DBTableAliasCatalog* catalog = &GetTargetFile().GetTableAliasCatalog();
    const std::vector<unistring>& names = mTranslator->GetHeaderNames();
    const bool named = !mTranslator->FirstRowIsData();
    DBError result;
    for (int32_t column = 0; column < mTranslator->GetColumnCount(); ++column) {
        if (task && !task->Continue()) return DBError(DBError::kUserCancel);
        unistring name = named && size_t(column) < names.size() ? names[size_t(column)] : unistring();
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
            CutTo(name, DBCatalog::kMaxNameLength);
            if (task && !task->Continue()) return DBError(DBError::kUserCancel);
            error = fields.CreateField(name, mTranslator->GetColumnDataType(column), key);
        }
        if (error.IsError()) {
            LogLine("The field \"" + name.ToUTF8() + "\" could not be made (error " + std::to_string(error.GetError()) + ")");
            return error;
        }
    }
    return result;
}

} // namespace Quarn
