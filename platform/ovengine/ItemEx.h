#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBLogger.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Quarn {

class DBCatalog;
class DBFieldCatalog;
class DBFileUser;
class DBTableAliasCatalog;
class DBTableCatalog;
class OVThemeCatalog;
class ThemeDef;

/// The texts of schema item transfers (group 329): kind names, progress
/// phases, the item-import log's lines and the summary's status.
namespace ItemTransferText {
constexpr int32_t kGroup = 329;
constexpr int32_t kKindFields = 2800;
constexpr int32_t kKindTables = 2801;
constexpr int32_t kKindThemes = 2802;
constexpr int32_t kPhaseReadingFile = 2803;   // building a source list from another file; unlogged create
constexpr int32_t kPhaseSelecting = 2804;     // collecting a selection
constexpr int32_t kPhaseParsing = 2805;       // reading the clipboard's document
constexpr int32_t kPhasePreparing = 2806;     // building a source list for the clipboard; unlogged read
constexpr int32_t kPhaseCreating = 2807;      // creating items
constexpr int32_t kPhaseFilling = 2808;       // filling created items from their sources
constexpr int32_t kPhaseCopying = 2809;       // writing items for the clipboard
constexpr int32_t kPhasePasting = 2810;       // filling pasted items
constexpr int32_t kPhaseUndoing = 2811;       // removing what a failed transfer made
constexpr int32_t kPhaseClipboard = 2812;     // putting the document on the clipboard
constexpr int32_t kItemOfCount = 2813;        // " ^1 of ^2"
constexpr int32_t kEllipsis = 2814;           // the ending of a label without counts
constexpr int32_t kLogNewTableStarted = 2815; // the record import begins a new table
constexpr int32_t kLogNewTableEnded = 2816;
constexpr int32_t kLogNewTableOther = 2817;
constexpr int32_t kLogHeader = 2818;      // ^1 kind, ^2 source file
constexpr int32_t kLogPasteHeader = 2819; // ^1 kind
constexpr int32_t kLogSummary = 2820;     // ^1 kind, ^2 count
constexpr int32_t kLogCompleted = 2821;
constexpr int32_t kLogCancelled = 2822;
constexpr int32_t kLogNewTableExtra = 2823;
constexpr int32_t kStatusCompleted = 2824;
constexpr int32_t kStatusCancelled = 2825;
constexpr int32_t kLogRenamed = 2826;        // ^1 old name, ^2 new name
constexpr int32_t kLogError = 2827;          // ^1 error number, ^2 what failed
constexpr int32_t kLogFormulaRefused = 2828; // ^1 what the formula is for, ^2 its text
constexpr int32_t kLogRefusedDocument = 2829; // ^1 the parser's reason
} // namespace ItemTransferText

/// The item-import log of a file: the import log beside it that the record
/// import also writes, appended to. Each line carries the names of the items
/// being worked on (the file, then the table and the field). It counts the
/// errors written and the items that took another name.
class ItemImportEventLogger : public DBLogger {
public:
    explicit ItemImportEventLogger(const DBFileUser& file);

    /// The log's place beside the file.
    static UniversalPath LogPathFor(const DBFileUser& file);

    /// Names the item the next lines are about: pushed under the current
    /// one, or replacing every name.
    void SetItemName(const unistring& name, bool push);
    void PopItemName();
    /// Writes the error with what failed; counted as an error when `count`.
    void LogError(const DBError& error, const unistring& text, bool count);
    /// Writes that the item took another name, and counts it.
    void LogRenamed(const unistring& from, const unistring& to);
    /// A line of the transfer's texts.
    void Log(int32_t group, int32_t id, int32_t /*unused*/, const unistring& parameter);
    void Log(const unistring& text) { LogText(text); }
    using DBLogger::Log;

    int64_t GetErrorCount() const { return mErrors; }
    int64_t GetRenamedCount() const { return mRenamed; }

    bool cancelled{false};
    int64_t imported{0};

private:
    void UpdatePrintName();

    std::vector<unistring> mNames;
    int64_t mErrors{0};
    int64_t mRenamed{0};
};

/// One transferable item: made in a destination from a source item (Create),
/// filled from it once every item of the transfer exists (Read), removed
/// again when the transfer is rolled back (Delete).
class ItemEx {
public:
    virtual ~ItemEx() = default;
    virtual bool IsValid() const { return true; }
    virtual DBError Read(ItemEx& source) = 0;
    virtual DBError Delete() = 0;
    virtual bool IsUserVisible() const { return true; }
    virtual DBError Create(ItemEx& source) = 0;
    virtual unistring GetName() const = 0;
};

class CatalogMemberEx : public ItemEx {};

/// An item bound to a member of a catalog of an open file: a reading item
/// stands on an existing member, a creating one on the member it made.
class DBCatalogMemberEx : public CatalogMemberEx {
public:
    DBCatalogMemberEx(DBCatalog& catalog, const KTAbstractKey& key, ItemImportEventLogger* logger)
        : mCatalog(&catalog), mKey(key), mLogger(logger) {}

    bool Exists() const;
    const KTSerialKey<9>& GetKey() const { return mKey; }
    DBCatalog& GetParentCatalog() const { return *mCatalog; }
    unistring GetName() const override;
    ItemImportEventLogger* GetLogger() const { return mLogger; }
    /// Removes the member (a failed or rolled-back creation).
    DBError Delete() override;

protected:
    /// Writes the error, counted, under the item's name.
    void NoteError(const DBError& error, const unistring& what) const;

    DBCatalog* mCatalog;
    KTSerialKey<9> mKey;
    ItemImportEventLogger* mLogger;
};

/// Where the tables and fields of a transfer went: the destination names
/// and keys of source tables (by name) and of their fields. A copied
/// calculation names what it reads through it.
class DBTableFieldNameRemap {
public:
    struct Table {
        unistring name;
        KTSerialKey<9> tableKey;
        KTSerialKey<9> occurrenceKey;
    };
    virtual ~DBTableFieldNameRemap() = default;

    void AddTable(const unistring& sourceName, const Table& destination);
    void AddField(const unistring& sourceTable, const unistring& sourceField, const unistring& destinationField);
    /// The destination of the source table; none when it was not copied.
    virtual const Table* FindTable(const unistring& sourceTable) const;
    /// The destination name of the source table; empty when it was not copied.
    unistring RemapTableName(const unistring& sourceTable) const;
    /// The destination name of the source field; empty when it was not copied.
    unistring RemapFieldName(const unistring& sourceTable, const unistring& sourceField) const;
    /// Called with the source table of a field about to be made: a remap of
    /// one table takes it as the table its fields go to.
    virtual void NoteSourceTable(const unistring&) {}

private:
    std::map<unistring, Table> mTables;
    std::map<std::pair<unistring, unistring>, unistring> mFields;
};

/// The remap of a transfer of tables: every table item adds its table.
class OVTableNameRemap : public DBTableFieldNameRemap {};

/// The remap of fields copied into one existing table: their source table
/// goes to that table (seen through its first occurrence).
class OVFieldNameRemap : public DBTableFieldNameRemap {
public:
    OVFieldNameRemap(const KTAbstractKey& baseTableKey, DBTableAliasCatalog& occurrences);
    void NoteSourceTable(const unistring& sourceTable) override;

private:
    KTSerialKey<9> mBaseTableKey;
    DBTableAliasCatalog& mOccurrences;
};

/// Makes the name unique among the catalog's member names (and the second
/// catalog's, when given) by the one rule of the program: the name as it is
/// when free, else the name with the first free number after it. False when
/// none fits.
bool MakeUniqueItemName(unistring& name, const DBCatalog& catalog, const DBCatalog* alsoUnique = nullptr);

/// A base table. A creating item makes the table under a unique name, with
/// one table occurrence of the same name, and adds it to the remap; its
/// fields are made and filled through the hooks, which a list of fields
/// implements.
class DBTableExBase : public DBCatalogMemberEx {
public:
    DBTableExBase(DBTableCatalog& catalog, const KTAbstractKey& key);
    DBTableExBase(DBTableCatalog& catalog, OVTableNameRemap& remap, ItemImportEventLogger* logger);

    DBError Create(ItemEx& source) override;
    DBError Read(ItemEx& source) override;
    DBError Delete() override;
    DBTableCatalog& GetTableCatalog() const;
    OVTableNameRemap* GetRemap() const { return mRemap; }
    const KTSerialKey<9>& GetOccurrenceKey() const { return mOccurrenceKey; }

protected:
    virtual DBError CreateFields(DBTableExBase&) { return DBError(); }
    virtual DBError ReadFields(DBTableExBase&) { return DBError(); }

private:
    OVTableNameRemap* mRemap{nullptr};
    KTSerialKey<9> mOccurrenceKey;
};

/// A field with its whole definition: type, options, storage, auto-enter,
/// validation, summary and formulas. Create makes the field (name and
/// types); Read copies the rest once every table and field of the transfer
/// exists, naming what the formulas read through the remap. A formula that
/// names something the destination lacks is not kept as a formula: the
/// field keeps its text in a comment, and the fault is logged and counted.
class DBFieldEx : public DBCatalogMemberEx {
public:
    DBFieldEx(DBFieldCatalog& catalog, const KTAbstractKey& key);
    DBFieldEx(DBFieldCatalog& catalog, DBTableFieldNameRemap& remap, ItemImportEventLogger* logger);

    DBError Create(ItemEx& source) override;
    DBError Read(ItemEx& source) override;
    DBFieldCatalog& GetFieldCatalog() const;
    /// The name of the table the field is of.
    unistring GetTableName() const;

private:
    DBError CopyFormula(DBFieldEx& source, int32_t selector, const KTAbstractKey& contextKey);
    DBError CopySummary(DBFieldEx& source);

    DBTableFieldNameRemap* mRemap{nullptr};
};

/// A theme item that gives its name and styles: what a theme created from
/// it copies (a theme of a file, or one read from a document).
class ThemeSource {
public:
    virtual ~ThemeSource() = default;
    virtual unistring GetThemeName() const = 0;
    virtual DBError GetThemeDefinition(ThemeDef& theme) const = 0;
};

/// A theme with its styles. Its styles are those kept with the theme, or,
/// for a theme kept by name only, those of the first layout given it. A
/// created theme keeps its styles with itself.
class DBThemeEx : public DBCatalogMemberEx, public ThemeSource {
public:
    DBThemeEx(OVThemeCatalog& catalog, const KTAbstractKey& key, int32_t operation);
    DBThemeEx(OVThemeCatalog& catalog, ItemImportEventLogger* logger);

    /// Makes the theme under a unique name with the source's styles, in one
    /// transaction. The source is a ThemeSource.
    DBError Create(ItemEx& source) override;
    /// Nothing is left to fill: Create copied everything.
    DBError Read(ItemEx& source) override;

    unistring GetThemeName() const override { return GetName(); }
    DBError GetThemeDefinition(ThemeDef& theme) const override;
};

} // namespace Quarn
