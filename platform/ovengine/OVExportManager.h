#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/OVTranslationData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

class DBCursor;
class DBData;
class DBRelatedSet;
class DBRowSet;
class ExcelWriter2007;
class OVFileUser;
class OVLayout;
class OVWindowModel;
class Task;
struct ExcelOptions;

/// What the user chose for an export beside its fields: the format, whether
/// the chosen format differs from the one offered, and what happens to the
/// file afterwards.
struct DataExportInfo {
    QuadChar GetForeignFileType() const { return foreignFileType; }
    void SetForeignFileType(QuadChar type) { foreignFileType = type; }

    /// The new database file of an export in the program's own format, while it is written.
    OVFileUser* GetTargetFileUser() const { return targetFileUser; }

    QuadChar foreignFileType{OVTranslationData::FTCommaSep};
    bool typeChanged{false};
    bool openAfterExport{false};
    bool mailAfterExport{false};
    OVFileUser* targetFileUser{nullptr};
};

/// The writer of one export format, with the options it asks for.
class OVExportTranslator {
public:
    virtual ~OVExportTranslator() = default;
};

/// Writes an export as a workbook. It owns its writer.
class OVExportExcel : public OVExportTranslator {
public:
    OVExportExcel(OVWindowModel& window, const UniversalPath& path, std::unique_ptr<ExcelWriter2007> writer);
    ~OVExportExcel() override;
    /// The workbook's options; false when the user cancelled. The engine asks nobody.
    virtual bool AskExportOptions(ExcelOptions& options, bool flag);
    ExcelWriter2007& GetWriter() { return *mWriter; }

private:
    std::unique_ptr<ExcelWriter2007> mWriter;
};

/// The options of an XML export: the grammar (1-based, of the grammar
/// pop-up; the program writes one, its records grammar) and the style sheet
/// that transforms the written document: kind 0 none, 1 the first existing
/// file of the list, 2 an HTTP address, 3 a calculation whose result is an
/// address (evaluated by whoever asks for the options).
class OVXMLExportProfile {
public:
    enum : int16_t { kNoStyleSheet = 0, kStyleSheetFile = 1, kStyleSheetHTTP = 2, kStyleSheetCalculation = 3 };
    int16_t GetGrammar() const { return mGrammar; }
    void SetGrammar(int16_t grammar) { mGrammar = grammar; }
    int16_t GetStyleSheetKind() const { return mKind; }
    void SetStyleSheetKind(int16_t kind) { mKind = kind; }
    const std::vector<UniversalPath>& GetUniversalPathList() const { return mFiles; }
    void SetXSLFileList(std::vector<UniversalPath> files) { mFiles = std::move(files); }
    const unistring& GetHTTPRequest() const { return mHTTP; }
    void SetHTTPRequest(const unistring& request) { mHTTP = request; }
    const unistring& GetCalcFormula() const { return mFormula; }
    void SetCalcFormula(const unistring& formula) { mFormula = formula; }

private:
    int16_t mGrammar{1};
    int16_t mKind{kNoStyleSheet};
    std::vector<UniversalPath> mFiles;
    unistring mHTTP;
    unistring mFormula;
};

/// Writes an export as XML in the records grammar, through the profile's
/// style sheet when it names one.
class OVExportXML : public OVExportTranslator {
public:
    explicit OVExportXML(OVXMLExportProfile& profile) : mProfile(profile) {}
    /// The grammar and style sheet; false when the user cancelled. The engine asks nobody.
    virtual bool AskExportOptions(OVXMLExportProfile& profile, OVFileUser& file);
    OVXMLExportProfile& GetProfile() { return mProfile; }

private:
    OVXMLExportProfile& mProfile;
};

/// One column of an export: a field, and for a summary field exported once
/// per group, the field whose values make the groups (empty otherwise).
struct ExportField {
    DBFieldSpec field;
    DBFieldSpec summaryBy;
    bool IsGrouped() const { return !(summaryBy.GetFieldKey() == KTSerialKey<9>()); }
    bool operator==(const ExportField&) const = default;
};

/// A field that groups the records of an export, and whether it is used.
struct ExportGroupBy {
    DBFieldSpec field;
    bool used{true};
};

/// The fields of an export in their order, the fields that group it, whether
/// values are formatted and the character set of a text file.
class OVExportOptions {
public:
    /// Character-set codes as stored: 0-6 and 8-10 (7 is never stored).
    enum : uint8_t {
        kWindowsANSI = 0,
        kDOS = 1,
        kMacintosh = 2,
        kUnicode = 3,
        kUTF8 = 4,
        kLatin1 = 5,
        kShiftJIS = 6,
        kChineseSimplified = 8,
        kChineseTraditional = 9,
        kKorean = 10,
    };

    std::vector<ExportField>& GetFields() { return mFields; }
    const std::vector<ExportField>& GetFields() const { return mFields; }
    /// Plain fields, none grouped, in place of the list.
    void SetPlainFields(const std::vector<DBFieldSpec>& fields);

    std::vector<ExportGroupBy>& GetGroupBy() { return mGroupBy; }
    const std::vector<ExportGroupBy>& GetGroupBy() const { return mGroupBy; }
    void AddGroupByFieldSpec(const DBFieldSpec& field, bool used) { mGroupBy.push_back({field, used}); }
    /// Whether the field groups the export (is in the list and used).
    bool GroupByFieldSpecExists(const DBFieldSpec& field) const;

    bool GetFormatting() const { return mFormatting != 0; }
    void SetFormatting(bool on) { mFormatting = on ? 1 : 0; }
    uint8_t GetCharacterSet() const { return mCharacterSet; }
    void SetCharacterSet(uint8_t code) { mCharacterSet = code; }
    /// The converter of a stored code; UTF-8 for a code that is none.
    static const char* ConverterName(uint8_t code);

private:
    std::vector<ExportField> mFields;
    std::vector<ExportGroupBy> mGroupBy;
    uint8_t mFormatting{1};
    uint8_t mCharacterSet{kUTF8};
};

/// Exports the found set of a window to a file: tab, comma and merge files,
/// workbooks, and new database files of the program's own format with one
/// table of the exported fields. The program subclasses it for the file dialog, the field order, the
/// progress task and what follows a finished export. The file is written
/// beside its target and put in place only when complete, so a failed or
/// stopped export leaves an existing file as it was.
class OVExportManager : public OVTranslationManager {
public:
    /// The task an export's progress runs in, before the program names it.
    static constexpr int32_t kExportTask = 180;
    /// A format offered that no writer writes yet.
    static constexpr int32_t kNoFormatWriter = 700;

    OVExportManager() = default;
    virtual ~OVExportManager() = default;
    OVExportManager(const OVExportManager&) = delete;
    OVExportManager& operator=(const OVExportManager&) = delete;

    DBError PerformExport(OVWindowModel& window);

    DataExportInfo& GetExportInfo() { return mInfo; }
    OVExportOptions& GetExportOptions() { return mOptions; }
    /// The grammar and style sheet of XML exports made by this manager.
    OVXMLExportProfile& GetXMLProfile() { return mXMLProfile; }
    const UniversalPath& GetOutputPath() const { return mOutputPath; }
    /// Records written by the last export.
    int64_t GetRecordsExported() const { return mExported; }

    /// The fields of the window's layout in the layout's order, each once,
    /// related fields (a portal's) among them.
    static std::vector<DBFieldSpec> LayoutFields(const OVWindowModel& window);

    // The overridable steps.
    /// The file and format; false when the user cancelled.
    virtual bool AskExportFile(UniversalPath& path, DataExportInfo& info, int32_t, bool plain);
    /// The fields and their order; false when the user cancelled.
    virtual bool AskExportOrder(OVWindowModel& window, OVExportOptions& options, QuadChar type, bool definition,
                                const OVLayout* layout, bool picker);
    virtual std::unique_ptr<Task> CreateExportTask(int32_t taskId, uint32_t flags, int64_t first, int64_t second);
    /// Called once the target is ready for records: for a new database file,
    /// after its table was made (the export info names the file). False stops
    /// the export.
    virtual bool ExportHeader(OVFileUser* file, DataExportInfo& info, OVExportOptions& options, Task* task);
    /// The writer of a format; none for the delimited formats and the program's own.
    virtual std::unique_ptr<OVExportTranslator> CreateExportTranslator(QuadChar type, OVWindowModel& window);
    /// Opens a new database file the export made; the engine opens nothing.
    virtual DBError OpenExportedDatabase(const UniversalPath& path);
    virtual DBError OpenExportedFile(const UniversalPath& path);
    virtual DBError MailExportedFile(const UniversalPath& path);
    /// Whether a text file goes ahead when `count` characters of its values
    /// are not in its character set (each written as the set's substitute);
    /// false stops the export and leaves the target as it was. The engine
    /// asks nobody and goes ahead.
    virtual bool ConfirmLostCharacters(int64_t count);
    /// Characters the last text export could not write in its character set.
    int64_t GetLostCharacters() const { return mLostCharacters; }
    virtual void BeginExportWait() {}
    virtual void EndExportWait() {}

private:
    DBError WriteDelimited(OVWindowModel& window);
    DBError WriteWorkbook(OVWindowModel& window);
    DBError WriteDatabase(OVWindowModel& window);
    DBError WriteXML(OVWindowModel& window);
    /// The value of one field of a record as text, its repetitions joined by
    /// the repetition separator; `dataType` is the field's when it has one
    /// repetition, text otherwise.
    /// Whether the record at the cursor starts a group of the field: the
    /// first record, or one whose value differs from the record before.
    static bool StartsGroup(OVFileUser& file, const DBFieldSpec& groupBy, DBRowSet* rows, uint64_t offset);
    static DBError ReadJoinedValue(OVFileUser& file, const DBFieldSpec& fieldSpec, int32_t repetitions,
                                   const DBCursor& cursor, DBData& value, std::unique_ptr<DBRelatedSet>& related);
public:
    /// One repetition of a field at the cursor's record. A field of another
    /// occurrence gives the value of the first record related to it (empty
    /// when none is); `related` keeps that record's set from row to row.
    static DBError ReadExportValue(OVFileUser& file, const DBFieldSpec& fieldSpec, const DBCursor& cursor,
                                   DBData& value, std::unique_ptr<DBRelatedSet>& related);
    /// A value as a text file holds it: a container gives its file's name
    /// (empty when it keeps none).
    static unistring ExportText(const DBData& value);

private:

    DataExportInfo mInfo;
    OVExportOptions mOptions;
    OVXMLExportProfile mXMLProfile;
    UniversalPath mOutputPath;
    int64_t mExported{0};
    int64_t mLostCharacters{0};
};

} // namespace Quarn
