#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBError.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/KTBytesLess.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn {

class DBCalcFormula;
struct DBCompiledFunction;
class DBCursor;
class DBData;
class DBFieldCatalog;
class DBFieldSpec;
class DBFieldSpec;
class DBField;
class DBFile;
class DBRecordViews;
class DBRequestSet;
class DBRowSet;
class DBSession;
class DBSortSpec;
class DBTableAliasCatalog;
class DBTableCatalog;
class DBUserAccountCatalog;
class DBValueListCatalog;
class KTFile;
class KTPosition;

/// One open database file as a session sees it: its main key tree, a
/// temporary store that is never saved, the account it was opened with and
/// its catalogs. The session's file-user list and the windows of the file hold
/// references; the files close when the session closes the file user, or
/// with the last reference.
///
/// The file's document preferences are one 32-bit word at the root key
/// KProfile of the main file.
class DBFileUser : public RefCountedObj {
public:
    DBFileUser(DBSession& session, DBFile& file, KTFile& tempFile);
    ~DBFileUser() override;
    DBFileUser(const DBFileUser&) = delete;
    DBFileUser& operator=(const DBFileUser&) = delete;

    DBSession& GetSession() const { return mSession; }
    /// None once the file user is closed.
    DBFile* GetMainFile() const;
    KTFile* GetTempFile() const;
    /// A position at the root of the temporary store.
    KTPosition GetTempFilePos() const;

    const UniversalPath& GetPath() const { return mPath; }
    /// The file's name with its extension, and without.
    unistring GetFileName() const { return mPath.GetName(); }
    unistring GetBaseName() const { return mPath.GetBaseName(); }
    bool IsOpen() const;
    /// A hosted file is remote (its main file is the host's); every other file is local.
    bool IsRemote() const;
    bool IsLocal() const { return !IsRemote(); }
    bool IsReadOnly() const;
    /// Whether the key names one of the file's external data sources; files
    /// here have none.
    bool GetForeignDataSource(const KTAbstractKey&) const { return false; }

    /// The credentials the file was opened with, and the account they name
    /// (KUnknown for a file without accounts).
    const DBAuthenticationInfo& GetAuthenticationInfo() const { return mAuthentication; }
    const KTSerialKey<9>& GetUserAccountKey() const { return mAccountKey; }
    /// Whether the account the file was opened with grants every one of the
    /// bits (DBPrivileges). A file without accounts grants everything, and so
    /// does the full-access set.
    bool HasAccess(uint32_t bits) const;
    /// Whether the account the file was opened with may do everything.
    bool HasGlobalAccess() const { return HasAccess(0xFFFFFFFF); }
    bool HasNormalMenuAccess() const;
    /// What the account's privilege set allows on the layout and on the
    /// records shown through it; everything in a file without accounts.
    DBPrivileges::LayoutAccess GetLayoutAccess(const KTAbstractKey& layoutKey) const;
    /// The engine's own guard of an operation that needs the bits: 0, or
    /// kAccessDenied with nothing done.
    DBError CheckAccess(uint32_t bits) const;

    /// Whether the account's privilege set limits which records of the table
    /// it sees (DBPrivileges::GetRecordViewRule). Never in a file without
    /// accounts, with the full-access set, or while a rule is evaluated: a
    /// rule reads every record it needs.
    bool LimitsRecordView(const KTAbstractKey& tableKey) const;
    /// Whether the account may see the record: its set's rule for the table
    /// holds on it. A rule that cannot be evaluated shows nothing.
    bool CanViewRecord(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey);
    /// Takes the records the account may not see out of the set, the others
    /// keeping their order. Costs nothing for an account that sees every record.
    DBError KeepViewableRecords(DBRowSet& rows);

    uint32_t GetPreferences() const;
    DBError SetPreferences(uint32_t preferences);
    bool HasDocumentPref(uint32_t bits) const { return (GetPreferences() & bits) == bits; }

    /// The pictures that stand for the file: three PNG thumbnails made from
    /// one source picture, kept in the main file under KStatus / KThumbNails.
    enum ThumbnailSize : int { kLargeThumbnail = 1, kSmallThumbnail = 2, kMiniThumbnail = 3 };
    /// Stored thumbnails larger than this are damage and read as none.
    static constexpr uint32_t kMaxThumbnailBytes = 4 * 1024 * 1024;
    /// What the file's icon was made from: 100 nothing chosen, 999 a picture
    /// from a file, any other value one of the program's own icons; and the
    /// scaling (1 keeps the picture's proportions, 2 fills the square).
    struct IconChoice {
        uint16_t icon{100};
        uint16_t scaling{1};
    };
    IconChoice GetIconChoice() const;
    DBError SetIconChoice(IconChoice choice);
    /// False (and no bytes) when the file has no thumbnail of the size.
    bool GetDocumentThumbnail(int size, std::vector<uint8_t>& png) const;
    DBError SaveDocumentThumbnail(int size, const std::vector<uint8_t>& png);
    /// The picture the thumbnails were made from, as PNG (under KOrigThumbImg).
    bool GetThumbnailSource(std::vector<uint8_t>& png) const;
    DBError SaveThumbnailSource(const std::vector<uint8_t>& png);
    /// The stored thumbnails take effect wherever the program shows the file;
    /// the engine itself shows them nowhere.
    virtual void ApplyDocumentThumbnails() {}

    DBTableCatalog& GetTableCatalog() { return *mTables; }
    DBTableAliasCatalog& GetTableAliasCatalog() { return *mTableAliases; }
    DBValueListCatalog& GetValueListCatalog() { return *mValueLists; }
    DBUserAccountCatalog& GetUserAccountCatalog() { return *mAccounts; }
    DBPrivilegesCatalog& GetPrivilegesCatalog() { return *mPrivileges; }
    /// The fields of a table; none for a table that is not there.
    DBFieldCatalog* GetFieldCatalog(const KTAbstractKey& tableKey);

    /// What reading a field's value asks of its definition.
    struct FieldFacts {
        bool exists{false};
        int32_t fieldType{0};
        int32_t dataType{0};
        int32_t maxRepetitions{0};
        uint32_t options{0};
        int32_t indexingChoice{0};
        /// The ICU locale its index orders text by. The text lives as long as
        /// the program (one for each locale named), so that facts are copied
        /// as a few numbers on every value read and written.
        std::string_view indexLanguage;
        bool IsGlobalData() const;
    };
    /// The facts of a field of a table, as its definition says; false when the
    /// table is not there. Every value read and written asks them, so they
    /// are kept while the file's definitions stay as they were: writing
    /// records keeps them, any change of a definition (from any window of
    /// the file) or a roll-back drops them.
    bool GetFieldFacts(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey, FieldFacts& facts);
    /// The count of definition writes and roll-backs of the file; it only
    /// grows. Facts read under one count hold while it stays.
    uint64_t GetDefinitionStamp() const;
    /// The table an occurrence shows, kept like the field facts; kDataMissing
    /// when the occurrence or its table is not there.
    DBError GetOccurrenceTable(const KTAbstractKey& tableAliasKey, KTSerialKey<9>& tableKey) {
        return ResolveTable(tableAliasKey, tableKey);
    }
    /// The compiled formula of a calculation field, kept like the field
    /// facts; kDataMissing for a field without one, the check's error for a
    /// formula that does not compile.
    DBError GetFieldFormula(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                            std::shared_ptr<const DBCalcFormula>& formula);
    /// A custom function compiled for the formulas of a context occurrence,
    /// kept like the field facts (a formula calling it for every record of a
    /// set compiles it once). False when the file has no such function;
    /// `compiled` is empty when its formula does not compile.
    bool GetCompiledFunction(const KTAbstractKey& functionKey, const KTAbstractKey& contextAliasKey,
                             std::shared_ptr<const DBCompiledFunction>& compiled);
    /// A calculation field of a table, as a record's commit asks for it.
    struct CalcFieldFacts {
        KTSerialKey<9> key;
        int32_t dataType{0};
        /// Its result is kept with the record.
        bool stored{false};
        /// The fields of its own table that it reads.
        std::vector<KTSerialKey<9>> reads;
    };
    /// The calculation fields of a table whose formulas compile, in the
    /// order of creation; kept like the field facts.
    std::shared_ptr<const std::vector<CalcFieldFacts>> GetCalcFields(const KTAbstractKey& tableKey);
    /// A stored field of a table that enters values by itself, as a
    /// record's commit asks for it (DBAutoEnter).
    struct EntryFieldFacts {
        KTSerialKey<9> key;
        int32_t dataType{0};
        uint32_t options{0};
        int32_t entryVariable{0};
        /// The auto-enter calculation; none when it does not compile.
        std::shared_ptr<const DBCalcFormula> formula;
        /// The fields of its own table that the calculation reads.
        std::vector<KTSerialKey<9>> reads;
    };
    /// The data fields of a table with entry options that enter values, in
    /// the order of creation; kept like the field facts.
    std::shared_ptr<const std::vector<EntryFieldFacts>> GetEntryFields(const KTAbstractKey& tableKey);

    /// A change of one of the file's catalogs: the catalog's root key, and the
    /// member's key (KNull for the catalog as a whole). The engine does nothing more.
    virtual void OnCatalogChange(const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey);

    /// Switches network sharing of the file. No host serves files here, so no
    /// guest is ever connected and the switch cannot fail on their account.
    virtual DBError SetShareable(bool on);

    /// A value of the program around the file that Get asks for by its value
    /// id (GetCalcParameterWords' client values): screen and window sizes, the
    /// keys held and the like. The engine keeps none of them: it answers an
    /// empty value; the program's file user answers the ids it knows.
    virtual DBError GetValue(int32_t valueId, DBData& value);

    /// What GetLayoutObjectAttribute reads of a layout object, by kind: the
    /// bounds (kinds 3 to 9, 11 and 12, in points of the window the object is
    /// shown in) and a button bar segment's checked state (20).
    enum LayoutObjectAttribute : int32_t {
        kObjectType = 1,
        kObjectBounds = 3, // "left top right bottom rotation"
        kObjectLeft = 4,
        kObjectRight = 5,
        kObjectTop = 6,
        kObjectBottom = 7,
        kObjectWidth = 8,
        kObjectHeight = 9,
        kObjectStartPoint = 11, // "left top"
        kObjectEndPoint = 12,   // "right bottom"
        kObjectChecked = 20,
    };
    /// The attribute of the object of that name in the window the file shows
    /// now (the record's views only, when `recordId` is not 0; a repetition
    /// above 0 takes that repetition's view). The engine shows no window: it
    /// answers an empty value; the program's file users answer from theirs.
    virtual DBError QueryLayoutObjectAttribute(const unistring& objectName, int32_t kind, uint64_t recordId,
                                               int32_t repetition, DBData& value);
    bool IsShareable() const { return mShareable; }
    /// The connection to the file's host is gone (kind, the host's notice). The
    /// engine does nothing more.
    virtual void OnDisconnect(int32_t kind, const unistring& notification);

    /// The value of a field at the cursor's row: the DBFieldSpec's table
    /// occurrence must be one of the cursor's table (kInvalidRequest), the
    /// cursor on a row of it whose record is there (kDataMissing), the field
    /// one of the table's (kDataMissing). An empty value has the field's data type.
    /// A summary field's value is computed over the cursor's set (and, for
    /// a running total or a fraction, at the cursor's row).
    DBError GetFieldData(const DBFieldSpec& fieldSpec, const DBCursor& cursor, DBData& data);
    /// The values of a field of the set's table for every row of the set, in
    /// row order: stored values in one walk of the table, a calculation's
    /// computed record by record, a global field's one value in every row.
    /// kDataMissing for a field that is not there.
    DBError ReadFieldColumn(const DBRowSet& rows, const KTAbstractKey& fieldKey, uint16_t repetition,
                            std::vector<DBData>& column);
    /// Every record of the table occurrence's table that the account may see,
    /// in the order of creation.
    DBError FindAll(const KTAbstractKey& tableAliasKey, RefCountedObjPtr<DBRowSet>& rowSet);
    /// The records of an occurrence whose field holds the value (compared as
    /// text; an empty value matches nothing) and that the account may see, in
    /// the order of creation; the field's values are read in one query.
    DBError FindRelatedRecords(const KTAbstractKey& tableAliasKey, const KTAbstractKey& matchFieldKey,
                               const unistring& matchValue, RefCountedObjPtr<DBRowSet>& rowSet);
    /// The records that meet the requests, in the order of creation;
    /// kNoRecordsMatch with an empty row set when none does, kNoFindCriteria
    /// for a request without criteria.
    DBError FindRecords(const DBRequestSet& requests, RefCountedObjPtr<DBRowSet>& rowSet);
    /// The records in which every word of the text begins a word of one of the
    /// fields, each field's value compared by the collation of the field's
    /// own index language; kNoRecordsMatch (401) when none does,
    /// kNoFindCriteria for a blank text.
    DBError QuickFindRecords(const KTAbstractKey& tableAliasKey, const std::vector<DBFieldSpec>& fields,
                             const unistring& text, RefCountedObjPtr<DBRowSet>& rowSet);

    /// The different values of a field's repetition as its index holds them,
    /// for the records the account may view: each value once, or with
    /// byWord each word of a text once, texts ordered by the collation of the
    /// language given (the field's own when empty), the other types by value
    /// as the index orders them. The index is made first when it is not there
    /// and may be. kIndexListFailed for a field that has no index and may not
    /// get one (a calculation, a summary, a global field, a container, one
    /// kept from indexing, or a read-only file without it); kDataMissing for a
    /// field that is not there.
    DBError GetIndexValues(const DBFieldSpec& field, bool byWord, const std::string& language,
                           std::vector<unistring>& values);
    static constexpr int32_t kIndexListFailed = 8206;
    /// Brings the index of a field of the table in line with the field's
    /// storage options as `field` reads them (an open field's changes
    /// included): minimal or all indexing makes the first repetition's index
    /// when it is not there (in the field's index language); no indexing with
    /// automatic indexing off drops every index of the field, and so does a
    /// field that cannot be indexed (a container, a global field, a
    /// calculation). A read-only file is left as it is.
    DBError ApplyIndexing(const KTAbstractKey& tableKey, const DBField& field);

    /// Claims the definition at the key path (a layout's: KLayoutDefs, KItems,
    /// its key) for changes by the claimant, a window: kDefinitionInUse while
    /// another claimant holds it (with a DBLockError whose flag says the holder
    /// is another window of this user). A claim writes nothing to the file; it lasts
    /// until its claimant releases it or the file user ends.
    DBError ClaimDefinition(const KTAbstractKey& path, const void* claimant);
    void ReleaseDefinition(const KTAbstractKey& path, const void* claimant);

    /// Puts the rows of a set of this file in the sort order, which the set
    /// then carries: values compared as their field's data type has them
    /// (texts in the English collation), an empty value before any other in
    /// an ascending entry, rows of equal values in the order they had. An
    /// empty order puts the rows back in the order of creation. The fields
    /// must be of the set's table occurrence (kInvalidRequest) and there
    /// (kDataMissing); orders by a value list, or with options, are not built
    /// (kInvalidRequest). The table's values are read in one query.
    DBError SortRecords(DBRowSet& rowSet, const DBSortSpec& sortSpec);

    /// Closes the main file and the temporary store; the catalogs are then of no use.
    DBError Close();

private:
    friend class DBSession;

    void SetLogin(const DBAuthenticationInfo& info, const KTAbstractKey& accountKey);
    template <typename Catalog> std::unique_ptr<Catalog> Watched(std::unique_ptr<Catalog> catalog);
    DBError ResolveTable(const KTAbstractKey& tableAliasKey, KTSerialKey<9>& tableKey);
    /// The count of writes and roll-backs of both stores; it only grows.
    uint64_t GetWriteStamp() const;
    /// Forgets every kept record read once either store was written since it was kept.
    void ForgetKeptReadsIfWritten();
    /// Forgets every kept definition read once a definition was written since.
    void ForgetKeptDefinitionsIfChanged();
    /// Whether a record of a row is there, kept like the field facts.
    bool RecordExists(const KTSerialKey<9>& tableKey, const KTSerialKey<9>& rowKey);
    /// Every record of the table, whoever may see it.
    DBError FindAllRecords(const KTAbstractKey& tableAliasKey, RefCountedObjPtr<DBRowSet>& rowSet);
    DBError AllRecordsOfTable(const KTAbstractKey& tableAliasKey, const KTSerialKey<9>& tableKey,
                              RefCountedObjPtr<DBRowSet>& rowSet);
    /// The account's verdicts on some records of a table, one a serial.
    DBError JudgeRecords(const KTAbstractKey& tableKey, const std::vector<uint64_t>& serials,
                         std::vector<char>& viewable);

    DBSession& mSession;
    RefCountedObjPtr<DBFile> mFile;
    RefCountedObjPtr<KTFile> mTempFile;
    UniversalPath mPath;
    DBAuthenticationInfo mAuthentication;
    KTSerialKey<9> mAccountKey;
    std::unique_ptr<DBTableCatalog> mTables;
    std::unique_ptr<DBTableAliasCatalog> mTableAliases;
    std::unique_ptr<DBValueListCatalog> mValueLists;
    std::unique_ptr<DBUserAccountCatalog> mAccounts;
    std::unique_ptr<DBPrivilegesCatalog> mPrivileges;
    std::map<uint64_t, std::unique_ptr<DBFieldCatalog>> mFieldCatalogs;
    struct KeptFieldFacts {
        bool tableExists{false};
        FieldFacts facts;
    };
    /// Reads kept for the definition writes counted in mKeptDefinitionStamp:
    /// field facts, compiled formulas by table and field serial, compiled
    /// custom functions (mFunctions), the table
    /// behind an occurrence by the occurrence's serial, the calculation
    /// fields of a table by its serial; and for the writes counted in
    /// mKeptStamp, whether a record is there by table and record serial.
    std::map<std::pair<uint64_t, uint64_t>, KeptFieldFacts> mFieldFacts;
    struct KeptTable {
        bool there{false};
        KTSerialKey<9> tableKey;
    };
    std::map<uint64_t, KeptTable> mTableOfAlias;
    std::map<std::pair<uint64_t, uint64_t>, bool> mRecordThere;
    uint64_t mKeptStamp{0};
    struct KeptFormula {
        DBError error;
        std::shared_ptr<const DBCalcFormula> formula;
    };
    std::map<std::pair<uint64_t, uint64_t>, KeptFormula> mFormulas;
    std::map<uint64_t, std::shared_ptr<const std::vector<CalcFieldFacts>>> mCalcFields;
    std::map<uint64_t, std::shared_ptr<const std::vector<EntryFieldFacts>>> mEntryFields;
    struct KeptFunction {
        bool there{false};
        std::shared_ptr<const DBCompiledFunction> compiled;
    };
    /// By function serial and context occurrence serial.
    std::map<std::pair<uint64_t, uint64_t>, KeptFunction> mFunctions;
    /// What `read` makes of the definitions, kept in `store` by the two
    /// serials while the definitions stay as they were; read afresh, and not
    /// kept, for keys that are no serials.
    template <typename Kept, typename Read>
    Kept ReadKept(std::map<std::pair<uint64_t, uint64_t>, Kept>& store, const KTSerialKey<9>& first,
                  const KTSerialKey<9>& second, const Read& read);
    uint64_t mKeptDefinitionStamp{0};
    std::map<std::vector<uint8_t>, const void*, KTBytesLess> mClaims;
    bool mShareable{false};
    /// The rules of the account's set as compiled, with the verdicts they gave
    /// while no record and no definition of the file changed.
    std::unique_ptr<DBRecordViews> mRecordViews;
    int32_t mRuleDepth{0};
};

} // namespace Quarn
