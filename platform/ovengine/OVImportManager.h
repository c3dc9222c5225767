#pragma once

#include "basekit/QuadChar.h"
#include "basekit/RefCountedObj.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/DelimitedText.h"
#include "ovengine/OVTranslationData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarn {

class DBFieldCatalog;
class DBFileUser;
class DBSchema;
class DBTableAliasCatalog;
class OVFileUser;
class OVImportTranslatorService;
class OVSession;
class OVWindowModel;
class Task;

/// Character sets of text files as import and export options number them.
/// What an automatic import keeps so that it can be repeated: the source, the
/// names of the layout and of the script (the script's name is also its
/// button's label) made for it, the occurrence of the table it fills and
/// whether the source's first row names the fields.
struct OVImportLinkToInfo {
    UniversalPath sourcePath;
    unistring layoutName;
    unistring scriptName;
    KTSerialKey<9> tableAliasKey;
    bool firstRowHoldsNames{false};
};

struct OVCharacterSet {
    enum : int32_t { kWindowsLatin1 = 1, kDOS = 2, kUTF16LE = 3, kUTF16BE = 4, kUTF8 = 5 };
    /// The converter name of a set; UTF-8 for a number that is none.
    static const char* ConverterName(int32_t characterSet);
    /// The set a Unicode signature (CheckForUnicodeHeader's 1, 2, 3) names; 0 for none.
    static int32_t FromUnicodeHeader(int32_t header);
};

/// Reads the records of one source file for an import. The base reads tab,
/// comma and merge files; a merge file's first row names the columns, and the
/// first row of the other two is data unless told otherwise.
class OVImportTranslator {
public:
    /// A value of a delimited file keeps at most the longest text a field
    /// holds (the rest is cut, and the record says so); a record whose values
    /// together are longer than this is not read.
    static constexpr size_t kMaxRecordLength = 2 * DBData::kMaxTextLength;
    /// A record holds at most this many values, each repetition one: room
    /// for any table's columns and repetitions, while a line of countless
    /// empty values costs a few tens of megabytes before it is refused.
    static constexpr size_t kMaxRecordValues = size_t(1) << 18;
    /// The first row's values are kept this long as the columns' names.
    static constexpr size_t kMaxHeaderNameLength = 4 * 100;

    explicit OVImportTranslator(QuadChar fileType);
    virtual ~OVImportTranslator();
    OVImportTranslator(const OVImportTranslator&) = delete;
    OVImportTranslator& operator=(const OVImportTranslator&) = delete;

    /// Opens the source and reads its first row to learn the columns.
    virtual DBError OpenTranslator(const UniversalPath& path);
    virtual void CloseTranslator();
    QuadChar GetFileType() const { return mFileType; }
    /// Back to the first record (past the names when the first row holds them).
    virtual DBError RestartFile(bool);
    /// The same for a reader that only browses the records.
    DBError RestartData() { return RestartFile(true); }

    enum class Next { kRecord, kBadRecord, kEnd };
    /// The next record's values; for kBadRecord only its line is set and
    /// GetLastFault says why it could not be read.
    virtual Next GetNextRecord(DelimitedRow& record);
    DelimitedTextReader::Fault GetLastFault() const { return mLastFault; }

    int32_t GetColumnCount() const { return mColumnCount; }
    /// One name per column when the first row holds names; else empty.
    const std::vector<unistring>& GetHeaderNames() const;
    bool HasHeaderNames() const { return !GetHeaderNames().empty(); }
    /// The records of the source, known once a reading reached its end; -1 before.
    int64_t GetRecordCount() const { return mRecordCount; }
    /// The most repetitions a column's values had in the records read so far.
    int32_t GetRepetitionCount(int32_t column) const;
    /// Reads the whole source apart from the records being read, so that
    /// GetRepetitionCount knows every record's repetitions; once for a
    /// source read the same way (a table shown in the mapping dialog and made
    /// again for the import reads it once).
    virtual DBError LearnRepetitions();
    /// Whether the user may say if the first row holds field names: not of
    /// a database file, whose fields have their names.
    bool AllowsFirstRowQuestion() const { return mFileType != OVTranslationData::FTOVPro; }
    /// The first row looks like names over data: distinct texts, none of
    /// them a number or date, above a row with a number, date or empty value.
    bool AsksFirstRow() const { return mAsksFirstRow; }
    /// When the first row looks like names, asks the service whether it
    /// holds them (names proposed) and reads the source again accordingly;
    /// false when the question was refused.
    bool SpecifyFirstRowIsData(OVImportTranslatorService& service);
    /// A source whose columns are not fixed by its file; none of these is.
    bool HasFreeColumns() const { return false; }
    /// A source whose records carry values that are no text (a file's
    /// bytes), which container fields take.
    virtual bool GivesContainerData() const { return false; }
    void SetMappingDialogUp(bool up) { mMappingDialogUp = up; }
    bool IsMappingDialogUp() const { return mMappingDialogUp; }
    void ClearError() { mError = DBError(); }
    bool FirstRowIsData() const { return mFirstRowIsData; }
    void SetFirstRowIsData(bool on);
    int32_t GetCharacterSet() const { return mCharacterSet; }
    void SetCharacterSet(int32_t characterSet) { mCharacterSet = characterSet; }
    const UniversalPath& GetSourceFile() const { return mSource; }

    /// The source's file name, and that name without its extension.
    virtual unistring GetDataSourceName() const;
    virtual unistring GetDataSourceBaseName() const;
    /// Text for every column of a delimited file.
    virtual int32_t GetColumnDataType(int32_t column) const;
    /// 0: progress counts bytes of the source file.
    virtual int32_t GetProgressType() const { return 0; }
    int64_t GetProgressStart() const { return 0; }
    int64_t GetProgressCurrent() const;
    int64_t GetProgressEnd() const { return mSourceSize; }
    DBError GetLastError() const { return mError; }

protected:
    // What a source that reads its records itself keeps up to date.
    UniversalPath mSource;
    int32_t mColumnCount{0};
    std::vector<unistring> mHeaderNames;
    bool mFirstRowIsData{true};
    int64_t mRecordCount{-1};
    int64_t mRecordsSinceRestart{0};
    std::vector<int32_t> mRepetitions;
    DBError mError;
    /// A source that reads its own first row says whether it looks like names.
    void SetAsksFirstRow(bool on) { mAsksFirstRow = on; }
    /// Opens the source at `path` as the tab text (UTF-8) it was turned into:
    /// the records are read from those bytes, and the progress counts them.
    DBError OpenConverted(const UniversalPath& path, std::string text);

private:
    DBError OpenReader();
    /// A reader of the source as it is read: its character set and separator.
    DBError OpenReader(DelimitedTextReader& reader) const;
    DBError OpenRows(const UniversalPath& path);
    /// The separator the source's first rows are written with: of tab,
    /// semicolon and comma the first that splits each of them into the same
    /// number of values, more than one; else the format's own (0).
    char16_t DetectSeparator() const;
    /// The tab text a converted source is read from.
    std::optional<std::string> mConverted;
    std::unique_ptr<DelimitedTextReader> mReader;
    /// How the source was read to its end for its repetitions: whether its
    /// first row was data, and in which character set.
    std::optional<std::pair<bool, int32_t>> mRepetitionsLearned;
    QuadChar mFileType;
    int64_t mSourceSize{0};
    int32_t mCharacterSet{OVCharacterSet::kUTF8};
    /// The separator of the source's values; 0 the format's own.
    char16_t mSeparator{0};
    bool mMappingDialogUp{false};
    bool mAsksFirstRow{false};
    DelimitedTextReader::Fault mLastFault{DelimitedTextReader::Fault::kNone};
};

/// Reads the records of one table occurrence of another of the program's
/// database files: the occurrence's fields are the columns, named by their
/// names, and each record's values come as text, repetition by repetition.
/// The file is opened through the session (with no account named) and
/// closed with the translator, unless it was open before.
class OVImportOVTable_Explicit : public OVImportTranslator {
public:
    explicit OVImportOVTable_Explicit(OVSession& session);
    ~OVImportOVTable_Explicit() override;

    /// Opens the file and takes its first table occurrence.
    DBError OpenTranslator(const UniversalPath& path) override;
    void CloseTranslator() override;
    DBError RestartFile(bool) override;
    Next GetNextRecord(DelimitedRow& record) override;
    /// The occurrence's name: a table made from this source is named so.
    unistring GetDataSourceBaseName() const override;
    int32_t GetColumnDataType(int32_t column) const override;
    /// 1: progress counts records.
    int32_t GetProgressType() const override { return 1; }
    /// The source fields' own repetitions.
    DBError LearnRepetitions() override;

    /// The open source file; none before it is opened or after it closed.
    DBFileUser* GetSourceFileUser() const { return mFile.get(); }
    const KTSerialKey<9>& GetTableKey() const { return mTableAliasKey; }
    /// Takes another occurrence of the source: its fields become the columns
    /// and reading starts again. An occurrence the file does not have is refused.
    DBError ResetFieldList(const KTAbstractKey& tableAliasKey);

private:
    OVSession& mSession;
    RefCountedObjPtr<DBFileUser> mFile;
    bool mOpenedHere{false};
    KTSerialKey<9> mTableAliasKey;
    KTSerialKey<9> mBaseTableKey;
    std::vector<KTSerialKey<9>> mFields;
    std::vector<int32_t> mTypes;
    std::vector<int32_t> mMaxRepetitions;
    std::vector<KTSerialKey<9>> mRows;
    size_t mNextRow{0};
};

/// Makes the translator for a source's type.
class OVImportTranslatorService {
public:
    /// With a session the service also reads the program's own database files.
    explicit OVImportTranslatorService(OVSession* session = nullptr) : mSession(session) {}
    virtual ~OVImportTranslatorService() = default;
    /// Whether the first row of the named source holds field names; true on
    /// OK. Without a user to ask the row is data.
    virtual bool AskFirstRowOption(const unistring& sourceName, bool& firstRowIsData);
    /// Whether the first row holds names is given in advance (a script
    /// step's option): it holds for every source of rows, however its first
    /// row looks.
    virtual bool StatesFirstRow(bool& /*firstRowIsData*/) const { return false; }
    /// Tab, comma and merge files, XML in the records grammar, and database
    /// files when the service has a session; none for any other type.
    virtual std::unique_ptr<OVImportTranslator> Construct(QuadChar fileType);
    std::unique_ptr<OVImportTranslator> Create(QuadChar fileType) { return Construct(fileType); }

private:
    OVSession* mSession;
};

/// One mapping row: entry i of the map pairs source column i with a field.
struct OVImportFieldMapEntry {
    enum Kind : int32_t { kImport = 0, kDoNotImport = 1, kMatch = 2 };
    KTSerialKey<9> fieldKey;
    int32_t kind{kDoNotImport};
    /// Only a stored, non-global field that is not a container takes a value
    /// from a source.
    bool cannotTakeData{true};
};

/// What an import does: its target, its mapping, its action and character set.
class OVImportOptions {
public:
    /// The target table occurrence that stands for a table made from the source.
    static const KTSerialKey<9> KNewTable;

    /// Option flags.
    enum : uint32_t {
        kSplitRepetitions = 1, ///< each repetition of a source value goes to its own repetition
        kAutoEnter = 2,        ///< fields' auto-enter options run on the imported records
        kMatchNames = 4,       ///< the map matches field names to the source's names
        kAddRemaining = 8,     ///< an update adds the records it finds no place for
        kContainerReference = 16,
    };
    /// Import actions.
    enum : int32_t { kAddRecords = 0, kUpdateExisting = 1, kUpdateMatching = 2 };

    /// The file whose fields the map names; the manager sets it.
    void SetTargetFile(OVFileUser* file) { mFile = file; }
    /// Sets the target; with `rebuild` the map becomes every field of the
    /// table in the order they were made, each with its default mapping.
    void SetTable(const KTAbstractKey& tableAliasKey, bool rebuild);
    void SetTableAliasKey(const KTAbstractKey& key) { mTableAliasKey = key; }
    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    /// Pads the map with empty entries up to the columns.
    void SetColumnCount(int32_t count);
    int32_t GetColumnCount() const { return mColumnCount; }
    std::vector<OVImportFieldMapEntry>& GetFieldMap() { return mFieldMap; }
    const std::vector<OVImportFieldMapEntry>& GetFieldMap() const { return mFieldMap; }
    /// Orders the map's fields: 1 as they were made, 2 by name, 3 by data
    /// type (then name). Kinds go back to each field's default.
    void RebuildOrder(int32_t order);
    /// Import for a field that can take data, else do not import.
    int32_t GetDefaultMapping(const KTAbstractKey& fieldKey) const;
    bool FieldCannotTakeData(const KTAbstractKey& fieldKey) const;
    /// Container fields take data only from a source that gives it.
    void SetContainersTakeData(bool on) { mContainersTakeData = on; }
    /// The target's fields; none for a target without a table.
    DBFieldCatalog* GetFieldCatalog() const;

    int32_t GetAction() const { return mAction; }
    void SetAction(int32_t action) { mAction = action; }
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    int32_t GetCharacterSet() const { return mCharacterSet; }
    void SetCharacterSet(int32_t characterSet) { mCharacterSet = characterSet; }
    bool IsOrderChanged() const { return mOrderChanged; }
    void SetOrderChanged(bool changed) { mOrderChanged = changed; }

private:
    OVFileUser* mFile{nullptr};
    KTSerialKey<9> mTableAliasKey;
    int32_t mColumnCount{0};
    std::vector<OVImportFieldMapEntry> mFieldMap;
    int32_t mAction{kAddRecords};
    bool mContainersTakeData{false};
    uint32_t mFlags{0};
    int32_t mCharacterSet{OVCharacterSet::kUTF8};
    bool mOrderChanged{false};
};

/// Imports the records of a source file into a table of the window's file.
/// The program subclasses it for everything that needs the user: the source
/// chooser, the mapping, the progress tasks, the summary and the layout of a
/// new table. Records are committed in batches; a task refusing to go on ends
/// the import with the records committed so far kept.
class OVImportManager : public OVTranslationManager {
public:
    explicit OVImportManager(OVWindowModel& window);
    virtual ~OVImportManager();
    OVImportManager(const OVImportManager&) = delete;
    OVImportManager& operator=(const OVImportManager&) = delete;

    /// Runs a whole import of the given type: FTNone asks for the source
    /// (slot 5) unless SetupImport named one.
    DBError PerformImport(QuadChar type);
    /// Names the source, so that no chooser is shown; the target is the
    /// window's table, or a new table when `newTable` is set.
    DBError SetupImport(const UniversalPath& path, bool newTable, bool);
    /// Opens the named source for a table made from it, without asking the
    /// user anything: its first row holds the fields' names or is data, as
    /// the caller says. A source no translator reads is refused before
    /// anything is made.
    DBError OpenSourceForNewTable(const UniversalPath& path, bool firstRowHoldsNames);
    /// Everything of PerformImport before the records are read: the source
    /// opened, the map made and shown. The translator stays open for
    /// DoImportOperation, or for the caller to close.
    DBError DefineImport(QuadChar type);
    /// The import itself, once the translator and options are ready.
    DBError DoImportOperation(bool);

    OVWindowModel& GetWindowModel() const { return mWindow; }
    /// The source named or chosen.
    const UniversalPath& GetSourcePath() const { return mSourcePath; }
    OVFileUser& GetTargetFile() const;
    OVImportTranslator* GetTranslator() const { return mTranslator.get(); }
    OVImportOptions& GetOptions() { return mOptions; }
    /// The schema of the target file through which tables are made (none
    /// once the file is closed); a dialog may hold it open while it shows a
    /// table made for the user.
    DBSchema* GetSchema();
    /// Moves each field whose name a source column has (ignoring case) to
    /// that column; the columns without one take nothing.
    DBError ReorderByNameMatching();

    /// Records read from the source, records imported, records skipped as
    /// bad; read = imported + skipped.
    int64_t GetRecordsRead() const { return mRead; }
    int64_t GetRecordsImported() const { return mImported; }
    int64_t GetRecordsSkipped() const { return mSkipped; }
    /// Values longer than a field holds, imported cut (and logged by line).
    int64_t GetValuesCut() const { return mValuesCut; }
    /// Columns whose values stayed out because their field takes none from
    /// a source (a container, a calculation), each said in the log.
    int64_t GetColumnsNotImported() const { return mColumnsNotImported; }
    /// The user stopped the import; the records before stayed.
    bool WasCancelled() const { return mCancelled; }
    /// The import log beside the target file, written when a record was
    /// skipped, a value cut or a column left out, or the import stopped.
    const UniversalPath& GetLogPath() const { return mLogPath; }

    // The overridable steps, in the order of the program's table.
    virtual DBError RunMappingDialog();
    virtual DBError GenerateDefaultMapping();
    virtual DBError CreateNewTargetTable(KTSerialKey<9>& tableAliasKey);
    virtual std::unique_ptr<OVImportTranslatorService> CreateTranslatorService();
    virtual DBError ChooseSourceFile(UniversalPath& path, QuadChar& type, bool& chosen, bool* optionTarget);
    virtual DBError PerformAutoImport();
    virtual std::unique_ptr<Task> CreateImportTask();
    virtual std::unique_ptr<Task> CreatePreImportTask();
    virtual void ShowImportSummary(const unistring& logName, int64_t read, int64_t imported, int64_t skipped);
    virtual bool IgnoreScriptFilePath() const { return false; }
    /// Makes a table (with its occurrence) whose fields are the source's
    /// columns; its occurrence's key, KUnknown when none was made.
    virtual KTSerialKey<9> BuildTableFromSource(bool log);

    // Naming rules of tables and fields made from a source.
    static unistring DefaultColumnName(int32_t column);
    /// attempt 0 cleans the name; 1 puts "_" for spaces and one in front; more gives "_".
    static unistring MakeValidFieldName(const unistring& name, DBTableAliasCatalog* catalog, int32_t attempt);
    unistring MakeNewTableName(const KTAbstractKey& tableKey, const KTAbstractKey& tableAliasKey, bool unique);
    unistring MakeUniqueTableOccurrenceName(const unistring& name, const KTAbstractKey& tableAliasKey);

    /// A source of a type no translator reads.
    static constexpr int32_t kFormatNotSupported = 711;
    /// Records are committed this many at a time: every commit waits for
    /// the disk to hold it, so a batch is a few thousand records, as Replace
    /// Field Contents writes them.
    static constexpr int64_t kBatchSize = 4096;

protected:
    /// Makes the fields of a new table from the source's columns.
    DBError CreateFieldsFromColumns(DBFieldCatalog& fields);

private:
    DBError PerformImportSteps(QuadChar type);
    DBError OpenSource(QuadChar type);
    DBError ImportRecords();
    /// Ends an import that ran out of memory at the record: logs where.
    DBError OutOfMemory(DelimitedRow& row);
    void LogLine(const std::string& line);
    DBError WriteLog();

    OVWindowModel& mWindow;
    std::unique_ptr<OVImportTranslator> mTranslator;
    OVImportOptions mOptions;
    std::unique_ptr<DBSchema> mSchema;
    UniversalPath mSourcePath;
    bool mSourceGiven{false};
    int64_t mRead{0};
    int64_t mImported{0};
    int64_t mSkipped{0};
    int64_t mValuesCut{0};
    int64_t mColumnsNotImported{0};
    bool mCancelled{false};
    std::vector<std::string> mLog;
    UniversalPath mLogPath;
};

} // namespace Quarn
